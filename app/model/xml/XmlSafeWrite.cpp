#include "XmlSafeWrite.h"

#include "platform/codepage.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace xmlfile {

namespace {

std::atomic<WriteFunction> g_write{&::write};

std::wstring lastError() {
    return platform::utf8ToWide(std::strerror(errno));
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

// Up to n bytes, fewer only at the end of the file.
std::size_t readFull(int fd, char* into, std::size_t n) {
    std::size_t got = 0;
    while (got < n) {
        const ssize_t r = ::read(fd, into + got, n - got);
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

// Whether the file at path holds exactly the content: what the disk gives
// back is compared, not what the writes said they took.
bool readsBackAs(const std::string& path, const Content& content) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return false;
    char got[65536];
    bool same = forEachChunk(content, [&](const char* p, std::size_t n) {
        while (n > 0) {
            const std::size_t want = std::min(n, sizeof got);
            if (readFull(fd, got, want) != want || std::memcmp(got, p, want) != 0)
                return false;
            p += want;
            n -= want;
        }
        return true;
    });
    // And nothing after it.
    same = same && readFull(fd, got, 1) == 0;
    ::close(fd);
    return same;
}

std::string folderOf(const std::string& file) {
    const std::size_t slash = file.rfind('/');
    if (slash == std::string::npos)
        return ".";
    return slash == 0 ? std::string("/") : file.substr(0, slash);
}

// A name beside `base` that nothing uses yet, created empty.
int createUnique(const std::string& base, std::string& name) {
    name = base + ".XXXXXX";
    return ::mkstemp(name.data());
}

// Makes the regular file at `file`, if there is one, the new `backup`: a
// second name for the old file itself where the file system has hard links,
// else a flushed copy. The backup appears whole or not at all.
bool keepBackup(const std::string& file, const std::string& backup, std::wstring& error) {
    struct stat st {};
    if (::lstat(file.c_str(), &st) != 0 || !S_ISREG(st.st_mode))
        return true; // nothing to keep
    std::string tmp;
    int fd = createUnique(backup, tmp);
    if (fd < 0) {
        error = lastError();
        return false;
    }
    ::close(fd);
    ::unlink(tmp.c_str());
    if (::link(file.c_str(), tmp.c_str()) != 0) {
        fd = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, st.st_mode & 07777);
        const int in = ::open(file.c_str(), O_RDONLY | O_CLOEXEC);
        bool ok = fd >= 0 && in >= 0;
        char buf[65536];
        for (std::size_t n; ok && (n = readFull(in, buf, sizeof buf)) > 0;)
            ok = writeAll(fd, buf, n);
        ok = ok && ::fsync(fd) == 0;
        if (!ok)
            error = lastError();
        if (in >= 0)
            ::close(in);
        if (fd >= 0 && ::close(fd) != 0 && ok) {
            ok = false;
            error = lastError();
        }
        if (!ok) {
            ::unlink(tmp.c_str());
            return false;
        }
    }
    if (::rename(tmp.c_str(), backup.c_str()) != 0) {
        error = lastError();
        ::unlink(tmp.c_str());
        return false;
    }
    return true;
}

} // namespace

WriteFunction SetWriteFunction(WriteFunction write) {
    return g_write.exchange(write ? write : &::write);
}

bool replaceFile(const std::string& file, const Content& content, const std::string& backup,
                 std::wstring& error, std::size_t& written) {
    written = 0;
    std::string tmp;
    const int fd = createUnique(file, tmp);
    if (fd < 0) {
        error = lastError();
        return false;
    }
    struct stat st {};
    mode_t mode;
    if (::stat(file.c_str(), &st) == 0) {
        mode = st.st_mode & 07777;
    } else {
        const mode_t mask = ::umask(0);
        ::umask(mask);
        mode = 0666 & ~mask;
    }
    (void)::fchmod(fd, mode); // best effort: a file we cannot chmod still saves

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
    if (::close(fd) != 0 && ok) {
        ok = false;
        err = lastError();
    }
    if (ok && !readsBackAs(tmp, content)) {
        ok = false;
        err = L"the file did not read back as it was written";
    }
    if (ok && !backup.empty() && !keepBackup(file, backup, err))
        ok = false;
    if (ok && ::rename(tmp.c_str(), file.c_str()) != 0) {
        ok = false;
        err = lastError();
    }
    if (!ok) {
        ::unlink(tmp.c_str());
        error = err;
        return false;
    }
    // Make the renames themselves durable.
    const int dfd = ::open(folderOf(file).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dfd >= 0) {
        ::fsync(dfd);
        ::close(dfd);
    }
    return true;
}

} // namespace xmlfile
