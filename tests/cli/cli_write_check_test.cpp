// SPDX-License-Identifier: GPL-3.0-or-later
// Every writing command reads its write back: a keyboard that stores something
// else is named and the command fails (--no-verify skips the read). A firmware
// download keeps the keyboard's configuration: what the update wiped is
// written back from a dated backup and checked, and when that fails the
// message says where the backup is and how to write it back.
#include "tests/cli/cli_fixture.h"

#include <cstdlib>
#include <filesystem>

using namespace cli_test;

namespace {

constexpr int kTop = 0;
constexpr int kFn = 1;
constexpr int kHW_B = 60;

// Two data records and the end-of-file record, every checksum right.
const char* kImage = ":0400000001020304F2\r\n:02000400ABCD82\r\n:00000001FF\r\n";

std::string ImageName(const hwi::DeviceTraits& traits) {
    return traits.model == hwi::Model::Corv ? "731RV(XLED)WP_2.bin" : "731RV(XRGB)WP_2.bin";
}

std::filesystem::path BackupFolder() {
    const char* data = std::getenv("VANTACORV_DATA_DIR");
    return std::filesystem::path(data ? data : "") / "backups";
}

bool Contains(const std::string& text, const std::string& part) {
    return text.find(part) != std::string::npos;
}

TEST_F(CliTest, AWriteTheKeyboardDidNotStoreIsNamedAndFails) {
    auto m = NewModel();
    Assign(*m, 43, kTop, MODE_SINGLE, kHW_B);
    Assign(*m, 2, kFn, MODE_COMBO, 0, List(6, {L"A", L"B"}));
    const std::string profile = saveProfile(*m, "p.pro");
    const struct {
        const char* fault;
        std::vector<std::string> command;
        const char* named; // the slot the message names
    } cases[] = {
        // Slot records go out key by key, the top layer first: the 43rd is A's.
        {"drop-record=43",
         {"write-keys"},
         "key 43 A, top layer: written Single \"B\", keyboard Not set \"\""},
        {"drop-record=43", {"write"}, "key 43 A, top layer: written "},
        // Slot 106 is key 2 on the Fn layer.
        {"flip-slot=106",
         {"write-keys"},
         "key 2 F1, Fn layer: written Combo \"A | B\", keyboard Combo \"F3 | B\""},
        // An empty slot reads back as one code.
        {"flip-slot=113", {"write"}, "key 9 F8, Fn layer: written "},
    };
    int run = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.fault) + " " + c.command[0]);
        BackgroundProcess sim;
        // A keyboard of its own for each case: no state left by the one before.
        const std::string socket =
            startSim(sim, "s" + std::to_string(++run), {"--model", "vanta", "--fault", c.fault});
        std::vector<std::string> args = c.command;
        args.push_back(profile);
        const auto checked = cli(args, socket);
        EXPECT_EQ(checked.exitCode, 1) << checked.out << checked.err;
        EXPECT_TRUE(Contains(checked.err, c.named)) << checked.err;
        EXPECT_TRUE(Contains(checked.err, "The keyboard does not hold the keys that were written: "
                                          "1 difference (read back after the write)."))
            << checked.err;
        EXPECT_FALSE(Contains(checked.out, "written")) << "success said: " << checked.out;

        // Told not to look, the command says that it did not.
        args.push_back("--no-verify");
        const auto unchecked = cli(args, socket);
        EXPECT_EQ(unchecked.exitCode, 0) << unchecked.err;
        EXPECT_TRUE(Contains(unchecked.out, "Keys written from " + profile + " (not read back).\n"))
            << unchecked.out;
    }
}

TEST_F(CliTest, ColourCommandsReadTheirWriteBack) {
    BackgroundProcess sim;
    const std::string socket = startSim(sim, "s", {"--model", "vanta"});
    const auto all = cli({"set-all", "102030"}, socket);
    EXPECT_EQ(all.exitCode, 0) << all.err;
    const auto one = cli({"set", "Esc", "ff0000", "--no-verify"}, socket);
    EXPECT_EQ(one.exitCode, 0) << one.err;
    EXPECT_EQ(one.out, "key 1 Esc set to ff0000 (not read back).\n");
    // --no-verify belongs to the writing commands only.
    EXPECT_EQ(cli({"read", dir.file("r.pro"), "--no-verify"}, socket).exitCode, 2);
    EXPECT_EQ(cli({"version", "--json"}, socket).exitCode, 2);
}

using CliKeepingOfProduct = CliPerProduct;

// Keys of every kind and, where the keyboard has the backlight, colours.
std::unique_ptr<CTavoModel> KeptProfile(int deviceType) {
    auto m = NewModel(deviceType);
    Assign(*m, 43, kTop, MODE_SINGLE, kHW_B);
    Assign(*m, 3, kTop, MODE_COMBO, 0, List(6, {L"A", L"B"}));
    CItemList macro = List(9, {L"A Down", L"<50 ms>", L"A UP"});
    for (int i = 0; i < 20; ++i) // several blocks
        for (const wchar_t* step : {L"<10 ms>", L"B Down", L"<10 ms>", L"B UP"})
            macro.SetItem(macro.Count(), step);
    macro.Cycles = 2;
    Assign(*m, 4, kFn, MODE_MACRO, 0, macro);
    m->keyColour[1] = {255, 0, 0};
    m->keyColour[104] = {1, 2, 3};
    return m;
}

TEST_P(CliKeepingOfProduct, AnUpdateThatWipesTheKeyboardEndsWithItsConfigurationRestored) {
    auto m = KeptProfile(GetParam().deviceType);
    const std::string profile = saveProfile(*m, "kept.pro");
    const std::string image = dir.file(ImageName(GetParam()));
    testing_support::writeFile(image, kImage);
    BackgroundProcess sim;
    const std::string socket =
        startProduct(sim, "s", {"--restart-ms", "100", "--fault", "wipe-on-update"});
    const auto written = cli({"write", profile}, socket);
    ASSERT_EQ(written.exitCode, 0) << written.err;

    const auto update = cli({"firmware", image}, socket);
    EXPECT_EQ(update.exitCode, 0) << update.out << update.err;
    const std::string restored = "The update had wiped the keyboard's configuration: it was "
                                 "written back from the backup and checked: " +
                                 BackupFolder().string() + "/" + GetParam().simName + "-";
    EXPECT_TRUE(Contains(update.out, restored)) << update.out;
    const auto verify = cli({"verify", profile}, socket);
    EXPECT_EQ(verify.exitCode, 0) << verify.out;

    // The backup named is a profile of what the keyboard held.
    const std::string out = update.out;
    const std::size_t at = out.find(BackupFolder().string());
    const std::string backup = out.substr(at, out.find('\n', at) - at);
    ASSERT_TRUE(std::filesystem::is_regular_file(backup)) << backup;
    EXPECT_EQ(cli({"verify", backup}, socket).exitCode, 0);

    // Without a backup the wipe stays, and nothing claims otherwise.
    const auto bare = cli({"firmware", image, "--no-backup"}, socket);
    EXPECT_EQ(bare.exitCode, 0) << bare.err;
    EXPECT_FALSE(Contains(bare.out, "backup")) << bare.out;
    EXPECT_EQ(cli({"verify", profile}, socket).exitCode, 6);
}

TEST_P(CliKeepingOfProduct, ARestoreThatFailsNamesTheBackupAndHowToWriteItBack) {
    auto m = KeptProfile(GetParam().deviceType);
    const std::string profile = saveProfile(*m, "kept.pro");
    const std::string image = dir.file(ImageName(GetParam()));
    testing_support::writeFile(image, kImage);
    BackgroundProcess sim;
    // Slot 3 never reads back as it was written, so no write-back can pass.
    const std::string socket = startProduct(
        sim, "s", {"--restart-ms", "100", "--fault", "wipe-on-update", "--fault", "flip-slot=3"});
    ASSERT_EQ(cli({"write", profile, "--no-verify"}, socket).exitCode, 0);

    const auto update = cli({"firmware", image}, socket);
    EXPECT_EQ(update.exitCode, 1) << update.out << update.err;
    EXPECT_TRUE(Contains(update.out, "The Firmware is downloaded successfully.")) << update.out;
    EXPECT_TRUE(Contains(update.err, "The update changed the keyboard's configuration and it could "
                                     "not be written back. The backup: " +
                                         BackupFolder().string()))
        << update.err;
    EXPECT_TRUE(Contains(update.err, "or run: vantacorv-cli write " + BackupFolder().string()))
        << update.err;
}

INSTANTIATE_TEST_SUITE_P(EveryProduct, CliKeepingOfProduct, testing::ValuesIn(hwi::kDeviceTraits),
                         testing_support::productName);

} // namespace
