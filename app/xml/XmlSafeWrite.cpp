// SPDX-License-Identifier: GPL-3.0-or-later
#include "xml/XmlSafeWrite.h"

#include "platform/codepage.h"
#include "platform/native_path.h"
#include "xml/XmlOpen.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <climits>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <unistd.h>

namespace xmlfile {

namespace {

std::atomic<WriteFunction> g_write{&::write};

// The hidden temporary names: "." + the file's name + kTempMark + a random
// suffix. Only this code makes such names, so clearing them cannot touch a
// file of the user's.
constexpr char kTempMark[] = ".vantacorv-save.";
constexpr std::size_t kSuffixLength = 6;
constexpr char kSuffixChars[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
// As many links as the system itself follows in one path.
constexpr int kMaxLinks = 40;

std::wstring lastError() {
    return systemReason(errno);
}

// Every byte or false: a write that takes less than it was given goes on
// with the rest, one that takes nothing or claims more than it was given is
// a failure.
bool writeAll(int fd, const char* data, std::size_t size) {
    const WriteFunction write = g_write.load();
    while (size > 0) {
        const ssize_t n = write(fd, data, size);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        if (n == 0 || static_cast<std::size_t>(n) > size) {
            errno = n == 0 ? ENOSPC : EIO;
            return false;
        }
        data += n;
        size -= static_cast<std::size_t>(n);
    }
    return true;
}

// Up to n bytes from offset `at`, fewer only at the end of the file.
std::size_t readFull(int fd, char* into, std::size_t n, off_t at) {
    std::size_t got = 0;
    while (got < n) {
        const ssize_t r = ::pread(fd, into + got, n - got, at + static_cast<off_t>(got));
        if (r < 0 && errno == EINTR)
            continue;
        if (r <= 0)
            break;
        got += static_cast<std::size_t>(r);
    }
    return got;
}

// Hands the file's bytes to sink in order, the body in pieces of at most
// 64 KiB: a write that fails does so within one piece.
template <class Sink> bool forEachChunk(const Content& content, Sink&& sink) {
    if (!content.prefix.empty() && !sink(content.prefix.data(), content.prefix.size()))
        return false;
    constexpr std::size_t kPiece = 65536;
    for (std::size_t at = 0; at < content.body.size(); at += kPiece)
        if (!sink(content.body.data() + at, std::min(kPiece, content.body.size() - at)))
            return false;
    return true;
}

// Whether the file open as fd holds exactly the content: what the disk gives
// back is compared, not what the writes said they took.
bool readsBackAs(int fd, const Content& content) {
    char got[65536];
    off_t at = 0;
    const bool same = forEachChunk(content, [&](const char* p, std::size_t n) {
        while (n > 0) {
            const std::size_t want = std::min(n, sizeof got);
            if (readFull(fd, got, want, at) != want || std::memcmp(got, p, want) != 0)
                return false;
            p += want;
            n -= want;
            at += static_cast<off_t>(want);
        }
        return true;
    });
    // And nothing after it.
    return same && readFull(fd, got, 1, at) == 0;
}

std::string folderOf(const std::string& file) {
    const std::size_t slash = file.rfind('/');
    if (slash == std::string::npos)
        return ".";
    return slash == 0 ? std::string("/") : file.substr(0, slash);
}

std::string nameOf(const std::string& file) {
    const std::size_t slash = file.rfind('/');
    return slash == std::string::npos ? file : file.substr(slash + 1);
}

// The temporary names' common part for a file of this name, cut so that a
// whole name stays within what a folder takes.
std::string tempPrefix(const std::string& name) {
    constexpr std::size_t kRoom = NAME_MAX - 1 - (sizeof kTempMark - 1) - kSuffixLength;
    return "." + name.substr(0, kRoom) + kTempMark;
}

bool isSuffix(std::string_view s) {
    return s.size() == kSuffixLength && std::all_of(s.begin(), s.end(), [](char c) {
               return std::strchr(kSuffixChars, c) != nullptr && c != '\0';
           });
}

// The name a save writes: symbolic links at `file` are followed (each
// relative one from its own folder), so that a link stays a link and its
// file gets the new content.
bool followLinks(const std::string& file, std::string& target, std::wstring& error) {
    target = file;
    for (int hop = 0; hop < kMaxLinks; ++hop) {
        struct stat st {};
        if (::lstat(target.c_str(), &st) != 0 || !S_ISLNK(st.st_mode))
            return true; // a new file, or an error the save itself will name
        char to[PATH_MAX];
        const ssize_t n = ::readlink(target.c_str(), to, sizeof to);
        if (n < 0 || static_cast<std::size_t>(n) >= sizeof to) {
            error = n < 0 ? lastError() : systemReason(ENAMETOOLONG);
            return false;
        }
        const std::string next(to, static_cast<std::size_t>(n));
        target = next.front() == '/' ? next : folderOf(target) + "/" + next;
    }
    error = systemReason(ELOOP);
    return false;
}

// Removes what earlier saves of the same name left when they were killed:
// files with the program's temporary names that no living save holds
// locked. A save holds its temporary files locked from the moment it makes
// them.
void clearLeftovers(const std::string& folder, const std::string& prefix) {
    DIR* dir = ::opendir(folder.c_str());
    if (!dir)
        return;
    while (const dirent* entry = ::readdir(dir)) {
        const std::string_view name = entry->d_name;
        if (entry->d_type != DT_REG && entry->d_type != DT_UNKNOWN)
            continue;
        if (name.size() != prefix.size() + kSuffixLength ||
            name.substr(0, prefix.size()) != prefix || !isSuffix(name.substr(prefix.size())))
            continue;
        const std::string path = folder + "/" + std::string(name);
        const int fd =
            ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOFOLLOW | O_NOCTTY | O_CLOEXEC);
        if (fd < 0)
            continue;
        struct stat st {};
        if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && ::flock(fd, LOCK_EX | LOCK_NB) == 0)
            ::unlink(path.c_str());
        ::close(fd);
    }
    ::closedir(dir);
}

std::string randomSuffix() {
    unsigned char bytes[kSuffixLength];
    if (::getrandom(bytes, sizeof bytes, GRND_NONBLOCK) != static_cast<ssize_t>(sizeof bytes)) {
        // Only needs to differ from names in use: the clock and the process do.
        auto seed = static_cast<std::uint64_t>(
                        std::chrono::steady_clock::now().time_since_epoch().count()) ^
                    (static_cast<std::uint64_t>(::getpid()) << 32);
        for (unsigned char& b : bytes) {
            seed = seed * 6364136223846793005ull + 1442695040888963407ull;
            b = static_cast<unsigned char>(seed >> 56);
        }
    }
    std::string suffix;
    for (unsigned char b : bytes)
        suffix += kSuffixChars[b % (sizeof kSuffixChars - 1)];
    return suffix;
}

// Creates a new temporary file in folder, locked; `mode` goes through the
// umask as for any new file.
int createTemp(const std::string& folder, const std::string& prefix, mode_t mode,
               std::string& path) {
    for (int attempt = 0; attempt < 100; ++attempt) {
        path = folder + "/" + prefix + randomSuffix();
        const int fd =
            ::open(path.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, mode);
        if (fd >= 0) {
            (void)::flock(fd, LOCK_EX | LOCK_NB);
            return fd;
        }
        if (errno != EEXIST)
            return -1;
    }
    errno = EEXIST;
    return -1;
}

bool sameFile(const struct stat& a, const struct stat& b) {
    return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

// Whether the name still is what the save found there: the file it opened,
// or nothing. Something put there since is never replaced.
bool stillThere(const std::string& target, bool existed, const struct stat& found) {
    struct stat now {};
    if (::lstat(target.c_str(), &now) != 0)
        return !existed && errno == ENOENT;
    return existed && S_ISREG(now.st_mode) && sameFile(now, found);
}

// Copies the open file `from` into the new file `to`, flushed.
bool copyInto(int from, int to) {
    char buf[65536];
    off_t at = 0;
    for (std::size_t n; (n = readFull(from, buf, sizeof buf, at)) > 0; at += static_cast<off_t>(n))
        if (!writeAll(to, buf, n))
            return false;
    return ::fsync(to) == 0;
}

// The longest file name the folder takes.
std::size_t longestName(const std::string& folder) {
    const long most = ::pathconf(folder.c_str(), _PC_NAME_MAX);
    return most > 0 ? static_cast<std::size_t>(most) : NAME_MAX;
}

// The backup's name in its folder: as given when the folder takes it; a name
// too long for the folder keeps its leading bytes (whole UTF-8 characters),
// then "~" and eight hexadecimal digits of a hash of the whole name, then
// its last extension, so that two long names sharing their leading bytes
// still get backups of their own.
std::string fittedBackupName(const std::string& folder, const std::string& name) {
    const std::size_t most = longestName(folder);
    if (name.size() <= most)
        return name;
    std::uint32_t hash = 2166136261u;
    for (const unsigned char c : name)
        hash = (hash ^ c) * 16777619u;
    char mark[16];
    std::snprintf(mark, sizeof mark, "~%08x", static_cast<unsigned>(hash));
    std::string extension;
    if (const std::size_t dot = name.rfind('.'); dot != std::string::npos && dot > 0)
        extension = name.substr(dot);
    if (extension.size() > 16)
        extension.clear();
    std::size_t keep = most - std::strlen(mark) - extension.size();
    // Never half a character: a cut before a continuation byte moves back.
    while (keep > 0 && (static_cast<unsigned char>(name[keep]) & 0xC0) == 0x80)
        --keep;
    return name.substr(0, keep) + mark + extension;
}

// Makes the file at `file` (open as `old` when it could be read, described
// by `found`) the new backup: a second name for the old file itself where
// the file system has hard links, else a flushed copy. The backup appears
// whole under its name or not at all. Whatever stands at the backup's name
// as a symbolic link is replaced by the backup, never written through: the
// file it points to is not the backup's.
// The backup's path: its name fitted to its folder.
std::string backupPath(const std::string& backupName) {
    const std::string folder = folderOf(backupName);
    return (backupName.find('/') == std::string::npos ? std::string() : folder + "/") +
           fittedBackupName(folder, nameOf(backupName));
}

std::wstring backupError(const std::string& backup, const std::wstring& reason) {
    return L"the backup " + platform::widePath(backup) + L" could not be made (" + reason + L")";
}

// What may stand at the backup's name: nothing, a regular file or a link,
// all of which the backup replaces.
bool backupReplaceable(const struct stat& st) {
    return S_ISREG(st.st_mode) || S_ISLNK(st.st_mode);
}

bool keepBackup(const std::string& file, int old, const struct stat& found,
                const std::string& backupName, std::wstring& error) {
    const std::string folder = folderOf(backupName);
    const std::string backup = backupPath(backupName);
    auto fail = [&](const std::wstring& reason) {
        error = backupError(backup, reason);
        return false;
    };
    struct stat st {};
    if (::lstat(backup.c_str(), &st) == 0) {
        if (!backupReplaceable(st))
            return fail(notRegularReason(st.st_mode));
        // Already a second name of this very file (a save killed before its
        // last rename leaves that): a rename between two names of one file
        // would do nothing and leave the temporary name behind.
        if (sameFile(st, found))
            return true;
    }
    const std::string prefix = tempPrefix(nameOf(backup));
    clearLeftovers(folder, prefix);
    // The old file is held locked, and with it the second name it gets.
    if (old >= 0)
        (void)::flock(old, LOCK_EX | LOCK_NB);
    // The temporary name gets a suffix of its own: cut to fit, a long
    // backup's temporary name can start as the new file's does.
    std::string tmp;
    bool linked = false;
    for (int attempt = 0; attempt < 100; ++attempt) {
        tmp = folder + "/" + prefix + randomSuffix();
        linked = ::link(file.c_str(), tmp.c_str()) == 0;
        if (linked || errno != EEXIST)
            break;
    }
    if (linked) {
        if (::lstat(tmp.c_str(), &st) != 0 || !sameFile(st, found)) {
            ::unlink(tmp.c_str());
            return fail(L"the file was replaced during the save");
        }
    } else {
        if (old < 0)
            return fail(lastError());
        int fd = -1;
        for (int attempt = 0; attempt < 100 && fd < 0; ++attempt) {
            tmp = folder + "/" + prefix + randomSuffix();
            fd = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC,
                        found.st_mode & 0777);
            if (fd < 0 && errno != EEXIST)
                break;
        }
        if (fd < 0)
            return fail(lastError());
        (void)::flock(fd, LOCK_EX | LOCK_NB);
        bool ok = copyInto(old, fd);
        std::wstring reason = ok ? std::wstring() : lastError();
        if (::close(fd) != 0 && ok) {
            ok = false;
            reason = lastError();
        }
        if (!ok) {
            ::unlink(tmp.c_str());
            return fail(reason);
        }
    }
    // A rename replaces a link at the backup's name, not the link's file.
    if (::rename(tmp.c_str(), backup.c_str()) != 0) {
        const std::wstring reason = lastError();
        ::unlink(tmp.c_str());
        return fail(reason);
    }
    return true;
}

// Moves the temporary file to the name; a name that was free must still be
// free, where the system can promise that.
bool moveInto(const std::string& tmp, const std::string& target, bool existed) {
#ifdef RENAME_NOREPLACE
    if (!existed) {
        if (::renameat2(AT_FDCWD, tmp.c_str(), AT_FDCWD, target.c_str(), RENAME_NOREPLACE) == 0)
            return true;
        if (errno != EINVAL && errno != ENOSYS)
            return false;
    }
#else
    (void)existed;
#endif
    return ::rename(tmp.c_str(), target.c_str()) == 0;
}

void syncFolder(const std::string& folder) {
    const int dfd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dfd >= 0) {
        ::fsync(dfd);
        ::close(dfd);
    }
}

// What the name finally stands for must be a regular file or nothing. Both
// the links as read and the name as the system opens it are looked at: some
// links (those of /proc, such as /dev/stdout) name no path a look at their
// text could follow.
bool isRegularOrAbsent(const std::string& file, const std::string& target, std::wstring& error) {
    for (const std::string* name : {&target, &file}) {
        struct stat st {};
        const int got = name == &target ? ::lstat(name->c_str(), &st) : ::stat(name->c_str(), &st);
        if (got == 0 && !S_ISREG(st.st_mode)) {
            error = notRegularReason(st.st_mode);
            return false;
        }
    }
    return true;
}

// Whether a new file can be made in folder: one is made and removed again,
// the surest test of what the save itself will need (a folder that is not
// there, one this user may not write to, a file system mounted read-only).
bool folderTakesFiles(const std::string& folder, const std::string& name, std::wstring& error) {
    std::string probe;
    const int fd = createTemp(folder, tempPrefix(name), 0600, probe);
    if (fd < 0) {
        error = L"no file can be made in its folder " + platform::widePath(folder) + L" (" +
                lastError() + L")";
        return false;
    }
    ::unlink(probe.c_str());
    ::close(fd);
    return true;
}

} // namespace

WriteFunction SetWriteFunction(WriteFunction write) {
    return g_write.exchange(write ? write : &::write);
}

bool checkReplaceable(const std::string& file, std::wstring& error, const std::string& backup) {
    std::string target;
    if (!followLinks(file, target, error))
        return false;
    if (!isRegularOrAbsent(file, target, error))
        return false;
    if (!folderTakesFiles(folderOf(target), nameOf(target), error))
        return false;
    if (backup.empty())
        return true;
    const std::string kept = backupPath(backup);
    if (struct stat st{}; ::lstat(kept.c_str(), &st) == 0 && !backupReplaceable(st)) {
        error = backupError(kept, notRegularReason(st.st_mode));
        return false;
    }
    std::wstring why;
    if (folderOf(kept) != folderOf(target) &&
        !folderTakesFiles(folderOf(kept), nameOf(kept), why)) {
        error = backupError(kept, why);
        return false;
    }
    return true;
}

bool replaceFile(const std::string& file, const Content& content, const std::string& backup,
                 std::wstring& error, std::size_t& written) {
    written = 0;
    std::string target;
    if (!followLinks(file, target, error) || !isRegularOrAbsent(file, target, error))
        return false;

    // What is there now: nothing, or a regular file, opened without waiting
    // and checked as opened. Anything else stays as it is.
    struct stat found {};
    bool existed = false;
    int old = -1;
    if (::lstat(target.c_str(), &found) == 0) {
        existed = true;
        if (!S_ISREG(found.st_mode)) {
            error = notRegularReason(found.st_mode);
            return false;
        }
        old = ::open(target.c_str(), O_RDONLY | O_NONBLOCK | O_NOFOLLOW | O_NOCTTY | O_CLOEXEC);
        struct stat opened {};
        if (old >= 0 &&
            (::fstat(old, &opened) != 0 || !S_ISREG(opened.st_mode) || !sameFile(opened, found))) {
            ::close(old);
            error = L"the file was replaced during the save";
            return false;
        }
        // One that may be replaced but not read is saved all the same; only
        // its backup then needs the file system's hard links.
        if (old < 0 && errno != EACCES) {
            error = lastError();
            return false;
        }
    } else if (errno != ENOENT) {
        error = lastError();
        return false;
    }

    const std::string folder = folderOf(target);
    const std::string prefix = tempPrefix(nameOf(target));
    clearLeftovers(folder, prefix);
    std::string tmp;
    // A new file is made as any other (0666 less the umask); a replaced one
    // keeps its owner, as far as this user may give it, and its mode.
    const int fd = createTemp(folder, prefix, existed ? 0600 : 0666, tmp);
    if (fd < 0) {
        error = lastError();
        if (old >= 0)
            ::close(old);
        return false;
    }
    if (existed) {
        (void)::fchown(fd, found.st_uid, found.st_gid);
        (void)::fchmod(fd, found.st_mode & 07777);
    }

    std::wstring err;
    bool ok = forEachChunk(content,
                           [&](const char* p, std::size_t n) {
                               if (!writeAll(fd, p, n))
                                   return false;
                               written += n;
                               return true;
                           }) &&
              ::fsync(fd) == 0;
    if (!ok)
        err = lastError();
    if (ok && !readsBackAs(fd, content)) {
        ok = false;
        err = L"the file did not read back as it was written";
    }
    if (ok && !stillThere(target, existed, found)) {
        ok = false;
        err = L"the file was replaced during the save";
    }
    if (ok && existed && !backup.empty() && !keepBackup(target, old, found, backup, err))
        ok = false;
    if (::close(fd) != 0 && ok) {
        ok = false;
        err = lastError();
    }
    if (ok && !moveInto(tmp, target, existed)) {
        ok = false;
        err = lastError();
    }
    if (old >= 0)
        ::close(old);
    if (!ok) {
        ::unlink(tmp.c_str());
        error = err;
        return false;
    }
    // Make the renames themselves durable.
    syncFolder(folder);
    if (existed && !backup.empty() && folderOf(backup) != folder)
        syncFolder(folderOf(backup));
    return true;
}

} // namespace xmlfile
