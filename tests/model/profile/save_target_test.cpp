// SPDX-License-Identifier: GPL-3.0-or-later
// What a profile save writes to: a symbolic link's file (the link stays), never
// a folder, pipe, device or socket, a backup that is made or named as the
// reason the save stopped, temporary files that a later save clears, and the
// file's mode.
#include "model/TavoModel.h"
#include "tests/support/temp_dir.h"
#include "xml/XmlSafeWrite.h"

#include <algorithm>
#include <csignal>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <memory>
#include <set>
#include <sstream>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

using testing_support::TempDir;

std::string readBytes(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

std::string narrow(const std::wstring& w) {
    std::string s;
    for (wchar_t c : w)
        s += c < 0x80 ? static_cast<char>(c) : '?';
    return s;
}

std::wstring wide(const std::string& s) {
    return std::wstring(s.begin(), s.end());
}

std::unique_ptr<CTavoModel> modelWith(int seed) {
    auto m = std::make_unique<CTavoModel>();
    m->ResetKeySettings();
    for (int k = 1; k < CTavoModel::kKeyRows; ++k)
        m->keyColour[k] = {(k * seed) % 256, seed, 255 - seed};
    return m;
}

// The bytes a model saves as.
std::string bytesOf(CTavoModel& model) {
    TempDir scratch;
    const fs::path file = scratch.folder() / "x.pro";
    EXPECT_TRUE(model.SaveProfile(file.wstring()));
    return readBytes(file);
}

std::set<std::string> listing(const fs::path& folder) {
    std::set<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder))
        names.insert(entry.path().filename().string());
    return names;
}

// The type bits of what stands at path itself (a link is a link).
mode_t typeAt(const fs::path& path) {
    struct stat st {};
    return ::lstat(path.c_str(), &st) == 0 ? (st.st_mode & S_IFMT) : 0;
}

bool makeDevice(const fs::path& path) {
    return ::mknod(path.c_str(), S_IFCHR | 0666, ::makedev(1, 3)) == 0;
}

bool makeSocket(const fs::path& path) {
    const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    if (fd < 0 || path.string().size() >= sizeof address.sun_path)
        return false;
    std::snprintf(address.sun_path, sizeof address.sun_path, "%s", path.c_str());
    const bool made = ::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
    ::close(fd);
    return made;
}

TEST(SaveTarget, ALinkIsFollowedToItsFileAndStaysALink) {
    TempDir dir;
    const fs::path d = dir.folder();
    fs::create_directory(d / "real");
    auto a = modelWith(1), b = modelWith(2);
    const std::string bytesA = bytesOf(*a), bytesB = bytesOf(*b);
    const struct {
        const char* what;
        fs::path link; // saved to
        fs::path to;   // what the link says
        fs::path file; // where the profile ends up
        bool existed;  // a profile was there before
    } cases[] = {
        {"absolute", d / "abs.pro", d / "real/a.pro", d / "real/a.pro", true},
        {"relative", d / "rel.pro", "real/b.pro", d / "real/b.pro", true},
        {"relative from its own folder", d / "real/up.pro", "../c.pro", d / "c.pro", true},
        {"to a file not made yet", d / "new.pro", "real/e.pro", d / "real/e.pro", false},
    };
    for (const auto& c : cases) {
        if (c.existed) {
            ASSERT_TRUE(a->SaveProfile(c.file.wstring())) << c.what;
        }
        fs::create_symlink(c.to, c.link);
        ASSERT_TRUE(b->SaveProfile(c.link.wstring())) << c.what << ": " << narrow(b->profileError);
        EXPECT_TRUE(fs::is_symlink(c.link)) << c.what;
        EXPECT_EQ(fs::read_symlink(c.link), c.to) << c.what;
        EXPECT_TRUE(readBytes(c.file) == bytesB) << c.what;
        // The old content is kept beside the name the user saved to.
        EXPECT_EQ(fs::exists(c.link.string() + ".bak"), c.existed) << c.what;
        if (c.existed) {
            EXPECT_TRUE(readBytes(c.link.string() + ".bak") == bytesA) << c.what;
        }
    }

    // A link to a link, and two links that point at each other.
    fs::create_symlink("abs.pro", d / "chain.pro");
    ASSERT_TRUE(a->SaveProfile((d / "chain.pro").wstring()));
    EXPECT_TRUE(fs::is_symlink(d / "chain.pro") && fs::is_symlink(d / "abs.pro"));
    EXPECT_TRUE(readBytes(d / "real/a.pro") == bytesA);
    fs::create_symlink("loop2.pro", d / "loop1.pro");
    fs::create_symlink("loop1.pro", d / "loop2.pro");
    const auto before = listing(d);
    EXPECT_FALSE(a->SaveProfile((d / "loop1.pro").wstring()));
    EXPECT_EQ(a->profileError, L"Too many levels of symbolic links");
    EXPECT_EQ(listing(d), before);
    EXPECT_EQ(fs::read_symlink(d / "loop1.pro"), "loop2.pro");
}

TEST(SaveTarget, WhatIsNotARegularFileIsRefusedAndLeftAsItIs) {
    TempDir dir;
    const fs::path d = dir.folder();
    ASSERT_EQ(::mkfifo((d / "pipe.pro").c_str(), 0600), 0);
    fs::create_directory(d / "folder.pro");
    std::ofstream(d / "folder.pro" / "inside") << "mine";
    const bool device = makeDevice(d / "null.pro");
    ASSERT_TRUE(makeSocket(d / "socket.pro"));
    fs::create_symlink("pipe.pro", d / "to-pipe.pro");
    const struct {
        const char* name;
        const wchar_t* reason;
    } cases[] = {
        {"pipe.pro", L"it is a named pipe, not a regular file"},
        {"folder.pro", L"it is a folder, not a file"},
        {"null.pro", L"it is a device, not a regular file"},
        {"socket.pro", L"it is a socket, not a regular file"},
        {"to-pipe.pro", L"it is a named pipe, not a regular file"},
    };
    auto m = modelWith(3);
    const auto before = listing(d);
    for (const auto& c : cases) {
        if (!device && std::string(c.name) == "null.pro") {
            std::printf("no device node case: mknod is not permitted here\n");
            continue;
        }
        const fs::path path = d / c.name;
        const mode_t type = typeAt(path);
        EXPECT_FALSE(m->SaveProfile(path.wstring())) << c.name;
        EXPECT_EQ(m->profileError, c.reason) << c.name;
        EXPECT_EQ(typeAt(path), type) << c.name;
        EXPECT_EQ(listing(d), before) << c.name;
    }
    EXPECT_EQ(readBytes(d / "folder.pro" / "inside"), "mine");
}

// Set by the test below: the name that becomes a pipe at the save's first write.
const char* g_swapAt = nullptr;

ssize_t swapThenWrite(int fd, const void* data, std::size_t size) {
    if (g_swapAt) {
        ::rename(g_swapAt, (std::string(g_swapAt) + ".moved").c_str());
        ::mkfifo(g_swapAt, 0600);
        g_swapAt = nullptr;
    }
    return ::write(fd, data, size);
}

TEST(SaveTarget, AFileSwappedForAPipeDuringTheSaveIsNeitherWaitedOnNorReplaced) {
    TempDir dir;
    const fs::path file = dir.folder() / "p.pro";
    auto a = modelWith(1), b = modelWith(2);
    ASSERT_TRUE(a->SaveProfile(file.wstring()));
    const std::string name = file.string();
    g_swapAt = name.c_str();
    const auto previous = xmlfile::SetWriteFunction(&swapThenWrite);
    // A save that waited on the pipe would never end: the alarm ends the test.
    ::alarm(30);
    EXPECT_FALSE(b->SaveProfile(file.wstring()));
    ::alarm(0);
    xmlfile::SetWriteFunction(previous);
    EXPECT_EQ(b->profileError, L"the file was replaced during the save");
    EXPECT_EQ(typeAt(file), static_cast<mode_t>(S_IFIFO));
    EXPECT_EQ(listing(dir.folder()), (std::set<std::string>{"p.pro", "p.pro.moved"}));
}

TEST(SaveTarget, ABackupThatCannotBeMadeIsNamedAndTheProfileStaysAsItWas) {
    TempDir dir;
    auto a = modelWith(1), b = modelWith(2);
    const std::string bytesA = bytesOf(*a);
    const struct {
        const char* what;
        void (*obstacle)(const fs::path& backup);
        const wchar_t* reason;
    } cases[] = {
        {"an empty folder", [](const fs::path& p) { fs::create_directory(p); },
         L"it is a folder, not a file"},
        {"a folder with a file",
         [](const fs::path& p) {
             fs::create_directory(p);
             std::ofstream(p / "inside") << "mine";
         },
         L"it is a folder, not a file"},
        {"a pipe", [](const fs::path& p) { ::mkfifo(p.c_str(), 0600); },
         L"it is a named pipe, not a regular file"},
    };
    int n = 0;
    for (const auto& c : cases) {
        // A folder whose name the message must give back exactly.
        const fs::path folder = dir.folder() / ("a&b \"" + std::to_string(n++) + "\"");
        fs::create_directory(folder);
        const fs::path file = folder / "p.pro";
        const fs::path backup = folder / "p.pro.bak";
        ASSERT_TRUE(a->SaveProfile(file.wstring())) << c.what;
        c.obstacle(backup);
        const mode_t type = typeAt(backup);
        const auto before = listing(folder);
        EXPECT_FALSE(b->SaveProfile(file.wstring())) << c.what;
        EXPECT_EQ(b->profileError, L"the backup " + wide(backup.string()) +
                                       L" could not be made (" + c.reason + L")")
            << c.what << ": " << narrow(b->profileError);
        EXPECT_TRUE(readBytes(file) == bytesA) << c.what;
        EXPECT_EQ(typeAt(backup), type) << c.what;
        EXPECT_EQ(listing(folder), before) << c.what;
    }
}

// For the children below: a write that kills its own process at byte 1000
// of the save, or one that stops it there until the test ends it.
ssize_t dieMidway(int fd, const void* data, std::size_t size) {
    if (size > 1000) {
        (void)::write(fd, data, 1000);
        ::kill(::getpid(), SIGKILL);
    }
    return ::write(fd, data, size);
}
int g_stoppedSignal = -1;
ssize_t stopMidway(int fd, const void* data, std::size_t size) {
    (void)::write(fd, data, size / 2);
    const char c = 's';
    (void)::write(g_stoppedSignal, &c, 1);
    for (;;)
        ::pause();
}

// Runs a save of model to file in a child whose writes go through `write`.
pid_t saveInChild(CTavoModel& model, const fs::path& file, xmlfile::WriteFunction write) {
    const pid_t pid = ::fork();
    if (pid == 0) {
        xmlfile::SetWriteFunction(write);
        model.SaveProfile(file.wstring());
        ::_exit(0);
    }
    return pid;
}

TEST(SaveTarget, TheNextSaveClearsWhatAKilledSaveLeftAndNothingElse) {
    TempDir dir;
    const fs::path d = dir.folder();
    const fs::path file = d / "p.pro";
    auto a = modelWith(1), b = modelWith(2);
    ASSERT_TRUE(a->SaveProfile(file.wstring()));
    // The user's own files, some of them named much like a temporary file.
    const char* mine[] = {"p.pro.AbC123",
                          "p.pro~",
                          ".p.pro.vantacorv-save.abc",
                          ".p.pro.vantacorv-save.abcdefg",
                          ".p.pro.vantacorv-save.ab-123",
                          ".q.pro.vantacorv-save.AbC123"};
    for (const char* name : mine)
        std::ofstream(d / name) << "mine";
    const auto users = listing(d);

    // One save stopped while it writes, then one killed while it writes
    // (which leaves the living one's file alone).
    int signal[2];
    ASSERT_EQ(::pipe(signal), 0);
    g_stoppedSignal = signal[1];
    const pid_t stopped = saveInChild(*b, file, &stopMidway);
    char c = 0;
    ASSERT_EQ(::read(signal[0], &c, 1), 1);
    const pid_t killed = saveInChild(*b, file, &dieMidway);
    int status = 0;
    ASSERT_EQ(::waitpid(killed, &status, 0), killed);
    ASSERT_TRUE(WIFSIGNALED(status));

    // What the two left: hidden names with the program's mark.
    std::set<std::string> left;
    for (const std::string& name : listing(d))
        if (!users.count(name))
            left.insert(name);
    EXPECT_EQ(left.size(), 2u);
    for (const std::string& name : left)
        EXPECT_EQ(name.rfind(".p.pro.vantacorv-save.", 0), 0u) << name;

    // The killed save's file goes; the one still being written stays.
    ASSERT_TRUE(a->SaveProfile(file.wstring())) << narrow(a->profileError);
    auto now = listing(d);
    for (const std::string& name : users)
        now.erase(name);
    now.erase("p.pro.bak");
    EXPECT_EQ(now.size(), 1u);
    EXPECT_TRUE(now.size() == 1 && left.count(*now.begin()));

    ::kill(stopped, SIGKILL);
    ASSERT_EQ(::waitpid(stopped, &status, 0), stopped);
    ::close(signal[0]);
    ::close(signal[1]);
    ASSERT_TRUE(a->SaveProfile(file.wstring()));
    auto after = users;
    after.insert("p.pro.bak");
    EXPECT_EQ(listing(d), after);
    for (const char* name : mine)
        EXPECT_EQ(readBytes(d / name), "mine") << name;
}

TEST(SaveTarget, AReplacedFileKeepsItsModeAndANewOneGetsTheUmask) {
    TempDir dir;
    auto m = modelWith(1);
    const struct {
        mode_t existing; // 0: no file before
        mode_t umask;
        bool viaLink;
        mode_t expected;
    } cases[] = {
        {0644, 077, false, 0644}, {0600, 022, false, 0600}, {0755, 0, false, 0755},
        {0604, 022, true, 0604},  {0, 022, false, 0644},    {0, 077, false, 0600},
        {0, 027, false, 0640},    {0, 002, true, 0664},
    };
    int n = 0;
    for (const auto& c : cases) {
        const fs::path file = dir.folder() / ("f" + std::to_string(n) + ".pro");
        const fs::path link = dir.folder() / ("l" + std::to_string(n++) + ".pro");
        if (c.existing) {
            ASSERT_TRUE(m->SaveProfile(file.wstring()));
            ASSERT_EQ(::chmod(file.c_str(), c.existing), 0);
        }
        if (c.viaLink)
            fs::create_symlink(file, link);
        const mode_t previous = ::umask(c.umask);
        const bool saved = m->SaveProfile((c.viaLink ? link : file).wstring());
        ::umask(previous);
        ASSERT_TRUE(saved) << narrow(m->profileError);
        struct stat st {};
        ASSERT_EQ(::stat(file.c_str(), &st), 0);
        EXPECT_EQ(st.st_mode & 07777, c.expected)
            << "existing " << std::oct << c.existing << ", umask " << c.umask;
    }
}

} // namespace
