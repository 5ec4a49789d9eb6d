// SPDX-License-Identifier: GPL-3.0-or-later
// File names that are not UTF-8 on the command line: every command reaches
// the file named, byte for byte, and never the one a text conversion would
// make of the name; the simulator's socket and state file keep their bytes.
#include "cli/terminal_text.h"
#include "tests/cli/cli_fixture.h"
#include "tests/support/byte_names.h"

#include <filesystem>
#include <set>

using namespace cli_test;

namespace fs = std::filesystem;

namespace {

using testing_support::byteNames;
using testing_support::replacedName;

// The names a folder holds now.
std::set<std::string> namesIn(const std::string& folder) {
    std::set<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder))
        names.insert(entry.path().filename().native());
    return names;
}

class CliNames : public CliTest {
  protected:
    // Saves model as `path` without giving the model the name: the test
    // must not depend on the conversions it checks.
    void saveAs(CTavoModel& model, const std::string& path) {
        const std::string plain = dir.file("plain-save.pro");
        ASSERT_TRUE(model.SaveProfile(std::wstring(plain.begin(), plain.end())));
        fs::rename(plain, path);
        fs::remove(plain + ".bak");
    }
};

TEST_F(CliNames, ReadShowWriteAndVerifyReachTheFileNamedByteForByte) {
    BackgroundProcess sim;
    const std::string socket = startSim(sim, "s", {"--model", "vanta"});
    int round = 0;
    for (const auto& name : byteNames()) {
        SCOPED_TRACE(name.what);
        const std::string folder = dir.file("n" + std::to_string(round++));
        fs::create_directory(folder);
        const std::string path = folder + "/" + name.bytes + ".pro";
        const std::string decoy = folder + "/" + replacedName(name.bytes) + ".pro";

        // Another profile under the name the bytes would turn into.
        std::set<std::string> expected = {name.bytes + ".pro"};
        std::string decoyBytes;
        if (decoy != path) {
            auto other = NewModel();
            other->keyColour[43] = {9, 9, 9};
            saveAs(*other, decoy);
            decoyBytes = testing_support::readFile(decoy);
            expected.insert(replacedName(name.bytes) + ".pro");
        }
        auto model = NewModel();
        Assign(*model, 2, 0, MODE_SINGLE, 43);
        model->keyColour[43] = {1, 2, 3};
        saveAs(*model, path);

        const auto write = cli({"write", path}, socket);
        EXPECT_EQ(write.exitCode, 0) << write.err;
        if (decoy != path) { // what was written is the named file, not the other one
            EXPECT_EQ(cli({"verify", decoy}, socket).exitCode, 6);
        }
        const auto verify = cli({"verify", path}, socket);
        EXPECT_EQ(verify.exitCode, 0) << verify.err;
        EXPECT_EQ(verify.out, "The keyboard holds " + cli::shown(path) + ".\n");
        const auto show = cli({"show", path}, socket);
        EXPECT_EQ(show.exitCode, 0) << show.err;
        EXPECT_NE(show.out.find("key 2 F1"), std::string::npos) << show.out;

        // A read over the profile replaces it, its backup beside it.
        for (int pass = 0; pass < 2; ++pass) {
            const auto read = cli({"read", path}, socket);
            EXPECT_EQ(read.exitCode, 0) << read.err;
            EXPECT_EQ(read.out, "Keys and colours read into " + cli::shown(path) + ".\n");
            expected.insert(name.bytes + ".pro.bak");
            EXPECT_EQ(namesIn(folder), expected);
            const auto again = cli({"verify", path}, socket);
            EXPECT_EQ(again.exitCode, 0) << again.out << again.err;
        }
        // A new file is made under the name, too.
        fs::remove(path);
        fs::remove(path + ".bak");
        const auto fresh = cli({"read", path}, socket);
        EXPECT_EQ(fresh.exitCode, 0) << fresh.err;
        EXPECT_TRUE(fs::is_regular_file(path));
        if (decoy != path) {
            EXPECT_EQ(testing_support::readFile(decoy), decoyBytes);
        }
    }
}

TEST_F(CliNames, MessagesShowTheBytesOfAName) {
    BackgroundProcess sim;
    const std::string socket = startSim(sim, "s", {"--model", "vanta"});
    for (const auto& name : byteNames()) {
        SCOPED_TRACE(name.what);
        // A file that is not a profile: the reason follows the name as shown.
        const std::string path = dir.file(name.bytes + ".pro");
        testing_support::writeFile(path, "<VantaCorv><CurrentSettings>");
        const auto show = cli({"show", path}, socket);
        EXPECT_EQ(show.exitCode, 3);
        EXPECT_EQ(show.err.rfind("vantacorv-cli: " + cli::shown(path) + ": ", 0), 0u) << show.err;
        EXPECT_EQ(show.err.find("No such file"), std::string::npos) << show.err;
    }
}

// The simulator serves on a socket and keeps its state under names that
// are not UTF-8; the command line finds the keyboard by that socket and
// takes the interface path `list` gives back with --device.
TEST_F(CliNames, TheSimulatorsSocketAndStateKeepTheirBytes) {
    const std::string simName = "sim\xff\xe9";
    auto model = NewModel();
    model->keyColour[43] = {4, 5, 6};
    const std::string plain = dir.file("plain.pro");
    ASSERT_TRUE(model->SaveProfile(std::wstring(plain.begin(), plain.end())));
    {
        BackgroundProcess sim;
        const std::string socket = startSim(sim, simName, {"--model", "vanta"});
        const auto write = cli({"write", plain}, socket);
        EXPECT_EQ(write.exitCode, 0) << write.err;
        const std::string device = "\\\\?\\hid#vid_0483&pid_" +
                                   testing_support::productIdText(*hwi::traitsOfSimName("vanta")) +
                                   "&mi_01#sim:" + socket;
        const auto list = cli({"list"}, socket);
        EXPECT_NE(list.out.find(cli::shown(device)), std::string::npos) << list.out;
        const auto version = cli({"version", "--device", device}, socket);
        EXPECT_EQ(version.exitCode, 0) << version.err;
        ASSERT_EQ(sim.stop(), 0);
    }
    EXPECT_TRUE(fs::is_regular_file(statePath(simName)));
    EXPECT_FALSE(fs::exists(statePath(replacedName(simName))));
    EXPECT_EQ(readState(simName).at("light").get<std::string>().substr(6 * 42, 6), "040506");

    // Started again, it takes its state from the same file.
    BackgroundProcess sim;
    const std::string socket = startSim(sim, simName, {"--model", "vanta"});
    const auto verify = cli({"verify", plain}, socket);
    EXPECT_EQ(verify.exitCode, 0) << verify.out << verify.err;

    // A state file it cannot take is named with its bytes written out.
    const std::string bad = dir.file("bad\xff.state");
    testing_support::writeFile(bad, "not a state");
    const auto refused = runProcess(
        {binPath("vantacorv-sim"), "--model", "vanta", "--socket", dir.file("b"), "--state", bad});
    EXPECT_EQ(refused.exitCode, 3);
    EXPECT_EQ(refused.err.rfind("vantacorv-sim: " + cli::shown(bad) + ": ", 0), 0u) << refused.err;
    EXPECT_EQ(testing_support::readFile(bad), "not a state");
}

// The firmware image and the backup folder from the environment, named with
// bytes that are not UTF-8.
TEST_F(CliNames, FirmwareTakesAnImageAndKeepsItsBackupUnderNamesThatAreNotUtf8) {
    const char* image = ":0400000001020304F2\r\n:02000400ABCD82\r\n:00000001FF\r\n";
    int round = 0;
    for (const auto& name : byteNames()) {
        SCOPED_TRACE(name.what);
        const std::string sim = "f" + std::to_string(round++);
        BackgroundProcess process;
        const std::string socket =
            startSim(process, sim, {"--model", "vanta", "--restart-ms", "100"});
        const std::string path = dir.file("731RV(XRGB)WP_" + name.bytes + ".bin");
        testing_support::writeFile(path, image);
        const std::string data = dir.file("data-" + sim + name.bytes);
        const auto result = runProcess({binPath("vantacorv-cli"), "firmware", path},
                                       {{"VANTACORV_SIM", socket},
                                        {"VANTACORV_SIM_ONLY", "1"},
                                        {"VANTACORV_READ_TIMEOUT_MS", "300"},
                                        {"VANTACORV_DATA_DIR", data}});
        EXPECT_EQ(result.exitCode, 0) << result.err;
        EXPECT_EQ(result.out.rfind("The Firmware is downloaded successfully.", 0), 0u)
            << result.out;
        ASSERT_TRUE(fs::is_directory(data + "/backups"));
        EXPECT_EQ(
            std::distance(fs::directory_iterator(data + "/backups"), fs::directory_iterator()), 1);
        if (replacedName(name.bytes) != name.bytes) {
            EXPECT_FALSE(fs::exists(dir.file("data-" + sim + replacedName(name.bytes))));
        }
        ASSERT_EQ(process.stop(), 0);
        EXPECT_EQ(readState(sim).at("firmware").at("complete"), true);
    }
}

} // namespace
