// SPDX-License-Identifier: GPL-3.0-or-later
// The files vantacorv-cli writes, and the text from files and the keyboard it
// prints: a link's file is written and the link kept, a folder, pipe or
// device is refused and left as it is, and control characters reach the
// terminal written out.
#include "tests/cli/cli_fixture.h"

#include <filesystem>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

using namespace cli_test;

namespace fs = std::filesystem;

namespace {

using CliFiles = CliTest;

mode_t typeAt(const std::string& path) {
    struct stat st {};
    return ::lstat(path.c_str(), &st) == 0 ? (st.st_mode & S_IFMT) : 0;
}

TEST_F(CliFiles, ReadWritesALinksFileAndRefusesWhatIsNotARegularFile) {
    BackgroundProcess sim;
    const std::string socket = startSim(sim, "s", {"--model", "vanta"});

    fs::create_directory(dir.file("real"));
    const std::string link = dir.file("via.pro");
    fs::create_symlink("real/p.pro", link);
    for (int round = 0; round < 2; ++round) { // a new file, then over the old one
        const auto read = cli({"read", link}, socket);
        EXPECT_EQ(read.exitCode, 0) << read.err;
        EXPECT_TRUE(fs::is_symlink(link));
        auto model = NewModel();
        EXPECT_TRUE(model->LoadProfile(fs::path(dir.file("real/p.pro")).wstring()));
    }

    // A backup that cannot be made is named before the keyboard is read.
    fs::create_directory(dir.file("real/p.pro.bak"));
    const auto blocked = cli({"read", dir.file("real/p.pro")}, socket);
    EXPECT_EQ(blocked.exitCode, 3);
    EXPECT_EQ(blocked.err, "vantacorv-cli: " + dir.file("real/p.pro") + ": the backup " +
                               dir.file("real/p.pro.bak") +
                               " could not be made (it is a folder, not a file)\n");

    ASSERT_EQ(::mkfifo(dir.file("pipe.pro").c_str(), 0600), 0);
    fs::create_directory(dir.file("folder.pro"));
    // Never the machine's own /dev/null: CI runs as root.
    const bool device = ::mknod(dir.file("null.pro").c_str(), S_IFCHR | 0666, ::makedev(1, 3)) == 0;
    const struct {
        const char* name;
        const char* reason;
    } cases[] = {{"pipe.pro", "it is a named pipe, not a regular file"},
                 {"folder.pro", "it is a folder, not a file"},
                 {"null.pro", "it is a device, not a regular file"}};
    for (const auto& c : cases) {
        if (!device && std::string(c.name) == "null.pro") {
            std::printf("no device node case: mknod is not permitted here\n");
            continue;
        }
        const std::string path = dir.file(c.name);
        const mode_t type = typeAt(path);
        const auto read = cli({"read", path}, socket);
        EXPECT_FALSE(read.timedOut) << c.name;
        EXPECT_EQ(read.exitCode, 3) << c.name;
        EXPECT_EQ(read.err, "vantacorv-cli: " + path + ": " + c.reason + "\n") << c.name;
        EXPECT_EQ(typeAt(path), type) << c.name;
    }
}

TEST_F(CliFiles, ControlCharactersFromFilesAndTheKeyboardAreWrittenOut) {
    // A name in a profile that would clear the screen and retitle the window.
    auto model = NewModel();
    Assign(*model, 2, 0, MODE_COMBO, 0, List(6, {L"\x1b[2J", L"\x1b]0;owned\x07", L"\u009b1m"}));
    const std::string path = saveProfile(*model, "names.pro");
    const auto show = cli({"show", path}, "");
    // Shown, then refused: they are no key names the keyboard knows.
    EXPECT_EQ(show.exitCode, 3) << show.err;
    EXPECT_NE(show.err.find("item 0 '\\x1b[2J' is not a key name"), std::string::npos) << show.err;
    EXPECT_NE(show.out.find("\\x1b[2J | \\x1b]0;owned\\x07 | \\u009b1m\n"), std::string::npos)
        << show.out;

    // A version text from the keyboard.
    BackgroundProcess sim;
    const std::string socket =
        startSim(sim, "s", {"--model", "vanta", "--firmware-version", "V1\x1b[2J"});
    const auto version = cli({"version"}, socket);
    EXPECT_EQ(version.exitCode, 0) << version.err;
    EXPECT_EQ(version.out, "V1\\x1b[2J\n");

    // A file name, in a message about it.
    const std::string missing = dir.file("no\nsuch\x1b[1A.pro");
    const auto refused = cli({"show", missing}, "");
    EXPECT_EQ(refused.exitCode, 3);
    EXPECT_EQ(refused.err, "vantacorv-cli: " + dir.file("no\\x0asuch\\x1b[1A.pro") +
                               ": No such file or directory\n");
    for (const std::string* text : {&show.out, &show.err, &version.out, &refused.err})
        for (char c : *text)
            EXPECT_TRUE(static_cast<unsigned char>(c) >= 0x20 || c == '\n' || c == '\t')
                << static_cast<int>(c);
}

} // namespace
