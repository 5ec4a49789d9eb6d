// SPDX-License-Identifier: GPL-3.0-or-later
// The firmware download through vantacorv-cli: the file-name checks by the
// attached model, the result texts in both languages, images the keyboard
// does not take refused by their line before anything is sent, and the
// download itself, done only once the keyboard has restarted and answers.
#include "model/firmware/FirmwareFile.h"
#include "tests/cli/cli_fixture.h"

#include <filesystem>

using namespace cli_test;

namespace {

const char* kNotConfirmedEn = "The firmware was sent, but the keyboard did not confirm it";

// Two data records and the end-of-file record, every checksum right.
const char* kImage = ":0400000001020304F2\r\n:02000400ABCD82\r\n:00000001FF\r\n";

struct NameCase {
    const char* name;
    int exitCode;
    const char* text; // on standard error for a refusal
};

// The names each model's keyboard takes and the refusals of the others.
std::vector<NameCase> NameCasesOf(hwi::Model model) {
    const char* vantaMismatch = "The firmware does not match,please select 731RV(XRGB)WP";
    const char* corvMismatch = "The firmware does not match,please select 731RV(XLED)WP";
    const char* notAtDownload = "The firmware does not match\n";
    if (model == hwi::Model::Corv)
        return {
            {"731RV(XLED)WP_2.bin", 0, ""},
            {"new_731RV(XLED)WP_.bin", 3, corvMismatch},
            {"731RV(XLED)WP2.bin", 3, corvMismatch},
            {"731RV(XRGB)WP_2.bin", 3, corvMismatch},
        };
    return {
        {"731RV(XRGB)WP_1.0.bin", 0, ""},
        // Passes the check at choosing time, not the one before the download.
        {"731RV(XRGB)WP1.0.bin", 3, notAtDownload},
        {"731RV(XLED)WP_1.0.bin", 3, vantaMismatch},
        {"731rv(xrgb)wp_1.0.bin", 3, vantaMismatch},
    };
}

using CliFirmwareOfProduct = CliPerProduct;

TEST_P(CliFirmwareOfProduct, FirmwareFileNamesAreCheckedByTheAttachedModel) {
    BackgroundProcess sim;
    const std::string socket = startProduct(sim, "s", {"--restart-ms", "100"});
    for (const auto& k : NameCasesOf(GetParam().model)) {
        const std::string path = dir.file(k.name);
        testing_support::writeFile(path, kImage);
        const auto result = cli({"firmware", path}, socket);
        EXPECT_EQ(result.exitCode, k.exitCode) << k.name << ": " << result.err;
        if (k.exitCode == 0) {
            EXPECT_EQ(result.out.rfind("The Firmware is downloaded successfully.\n"
                                       "Please keep the USB plug in until Update complete.\n"
                                       "Keyboard will be restarted.\n"
                                       "The keyboard kept its configuration. The copy taken "
                                       "before the update: ",
                                       0),
                      0u)
                << result.out;
            EXPECT_NE(result.err.find("Downloading firmware 100%"), std::string::npos);
            // The keyboard restarts: wait until it is back before the next case.
            for (int i = 0; i < 100 && cli({"version"}, socket).exitCode != 0; ++i)
                ;
        } else {
            EXPECT_NE(result.err.find(k.text), std::string::npos) << k.name << ": " << result.err;
            // The refusal names the model.
            EXPECT_EQ(result.err.rfind(std::string(GetParam().name) + ": ", 0), 0u) << result.err;
        }
    }
    sim.stop();
    EXPECT_EQ(readState("s").at("firmware").at("complete"), true);
}

INSTANTIATE_TEST_SUITE_P(EveryProduct, CliFirmwareOfProduct, testing::ValuesIn(hwi::kDeviceTraits),
                         testing_support::productName);

TEST_F(CliTest, FirmwareResultsInBothLanguages) {
    BackgroundProcess sim;
    const std::string socket = startSim(sim, "v", {"--model", "vanta"});
    const std::string missing = dir.file("731RV(XRGB)WP_gone.bin");
    const std::string malformed = dir.file("731RV(XRGB)WP_bad.bin");
    testing_support::writeFile(malformed, "this is not a firmware image\r\n");
    struct Case {
        std::string path;
        const char* lang;
        int exitCode;
        const char* err;
    };
    const Case cases[] = {
        {missing, "en-US", 3, "Can't open firmware file"},
        {missing, "zh-CN", 3, "펌웨어 파일을 열지 못했습니다"},
        {malformed, "en-US", 3, "line 1: the line does not start with ':'"},
        {malformed, "zh-CN", 3, "line 1: 줄이 ':'로 시작하지 않습니다"},
    };
    for (const auto& c : cases) {
        const auto result = cli({"firmware", "--lang", c.lang, c.path}, socket);
        EXPECT_EQ(result.exitCode, c.exitCode) << c.path << " " << c.lang;
        EXPECT_NE(result.err.find(c.err), std::string::npos) << result.err;
    }
}

// An image the keyboard would refuse, or restart on with nothing, is refused
// with its line and reason (exit 3) before the keyboard is opened.
TEST_F(CliTest, ImagesTheKeyboardDoesNotTakeAreRefusedByTheirLine) {
    BackgroundProcess sim;
    const std::string socket = startSim(sim, "v", {"--model", "vanta"});
    const std::string data = ":0400000001020304F2\r\n";
    struct Case {
        const char* what;
        std::string image;
        const char* err;
    };
    const Case cases[] = {
        {"record type 06", data + ":0400000601020304EC\r\n:00000001FF\r\n",
         "line 2: a record type the keyboard does not take (it takes 00 to 05)"},
        {"only the end-of-file record", ":00000001FF\r\n",
         "line 1: no data record before the end-of-file record"},
        // Byte count 05 over four data bytes, the checksum made to fit it.
        {"wrong count, checksum recomputed", ":0500000001020304F1\r\n:00000001FF\r\n",
         "line 1: its byte count does not match its data"},
        {"checksum off by 0x10", data + ":04001000DEADBEEFC4\r\n:00000001FF\r\n",
         "line 2: wrong checksum"},
        {"empty", "", "line 1: the image holds no record"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string path = dir.file("731RV(XRGB)WP_bad.bin");
        testing_support::writeFile(path, c.image);
        const auto result = cli({"firmware", path}, socket);
        EXPECT_EQ(result.exitCode, 3) << result.err;
        EXPECT_NE(result.err.find(path + ": " + c.err), std::string::npos) << result.err;
        EXPECT_NE(result.err.find("nothing was sent to the keyboard"), std::string::npos);
        EXPECT_TRUE(result.out.empty()) << result.out;
    }
    // Over the size limit: "too large", not "Can't open".
    const std::string big = dir.file("731RV(XRGB)WP_big.bin");
    testing_support::writeFile(big, data + data);
    std::filesystem::resize_file(big, firmware::kMaxImageBytes + 1); // sparse
    const auto result = cli({"firmware", big}, socket);
    EXPECT_EQ(result.exitCode, 3) << result.err;
    EXPECT_NE(result.err.find(big + ": line 3: too large"), std::string::npos) << result.err;
    sim.stop();
    EXPECT_EQ(readState("v").at("firmware").at("lines"), 0);
}

// The download reads no reply: only the keyboard's restart and its answer
// afterwards make it done. Every other end is "not confirmed", exit 1, with
// what to do next.
TEST_F(CliTest, ADownloadIsDoneOnlyWhenTheKeyboardHasRestartedAndAnswers) {
    struct Case {
        const char* what;
        const char* sim;
        std::vector<std::string> options;
        int exitCode;
        bool complete; // the keyboard took the image
    };
    const Case cases[] = {
        {"restarts and answers", "s1", {"--restart-ms", "300"}, 0, true},
        {"takes nothing", "s2", {"--fault", "ignore-firmware"}, 1, false},
        {"away longer than the wait", "s3", {"--restart-ms", "4000"}, 1, true},
    };
    const std::string path = dir.file("731RV(XLED)WP_1.bin");
    testing_support::writeFile(path, kImage);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        BackgroundProcess sim;
        std::vector<std::string> options = {"--model", "corv"};
        options.insert(options.end(), c.options.begin(), c.options.end());
        const std::string socket = startSim(sim, c.sim, options);
        const auto result = runProcess({binPath("vantacorv-cli"), "firmware", path},
                                       {{"VANTACORV_SIM", socket},
                                        {"VANTACORV_SIM_ONLY", "1"},
                                        {"VANTACORV_READ_TIMEOUT_MS", "300"},
                                        {"VANTACORV_FIRMWARE_CONFIRM_MS", "1500"}});
        EXPECT_EQ(result.exitCode, c.exitCode) << result.err;
        EXPECT_NE(result.err.find("Waiting for the keyboard to restart..."), std::string::npos)
            << result.err;
        if (c.exitCode == 0) {
            EXPECT_EQ(result.out.rfind("The Firmware is downloaded successfully.", 0), 0u);
        } else {
            EXPECT_TRUE(result.out.empty()) << result.out;
            EXPECT_NE(result.err.find(kNotConfirmedEn), std::string::npos) << result.err;
            EXPECT_NE(result.err.find("Unplug the keyboard and plug it in again, read its "
                                      "version"),
                      std::string::npos)
                << result.err;
        }
        sim.stop();
        EXPECT_EQ(readState(c.sim).at("firmware").at("complete"), c.complete);
    }
}

// Two keyboards of one model and no --device: which one to update is not
// guessed. The command lists them and asks (exit 2); nothing is sent to
// either, and no backup is read.
TEST_F(CliTest, TwoKeyboardsOfAModelWithoutDeviceAreRefusedWithTheirList) {
    BackgroundProcess first;
    BackgroundProcess second;
    const std::string s1 = startSim(first, "a", {"--model", "vanta"});
    const std::string s2 = startSim(second, "b", {"--model", "522b"}); // behaves as a Vanta
    const std::string path = dir.file("731RV(XRGB)WP_1.bin");
    testing_support::writeFile(path, kImage);
    const auto result = cli({"firmware", path}, s1 + ":" + s2);
    EXPECT_EQ(result.exitCode, 2) << result.err;
    EXPECT_NE(result.err.find("--device"), std::string::npos) << result.err;
    EXPECT_NE(result.err.find("sim:" + s1), std::string::npos) << result.err;
    EXPECT_NE(result.err.find("sim:" + s2), std::string::npos) << result.err;
    EXPECT_TRUE(result.out.empty()) << result.out;
    first.stop();
    second.stop();
    EXPECT_EQ(readState("a").at("firmware").at("lines"), 0);
    EXPECT_EQ(readState("b").at("firmware").at("lines"), 0);
}

// Named with --device, the update, its wait and its restore concern that
// keyboard alone: the other of its model keeps what it holds.
TEST_F(CliTest, TheKeyboardNamedIsTheOneUpdatedAndRestored) {
    BackgroundProcess first;
    BackgroundProcess second;
    const std::string s1 = startSim(first, "a", {"--model", "corv"});
    const std::string s2 = startSim(
        second, "b", {"--model", "corv", "--restart-ms", "300", "--fault", "wipe-on-update"});
    auto profile = NewModel(2);
    Assign(*profile, 5, 0, MODE_SINGLE, 43);
    const std::string pro = saveProfile(*profile, "keys.pro");
    ASSERT_EQ(cli({"write-keys", "--device", "1", pro}, s1 + ":" + s2).exitCode, 0);
    const std::string path = dir.file("731RV(XLED)WP_1.bin");
    testing_support::writeFile(path, kImage);
    const auto listed = cli({"list"}, s1 + ":" + s2);
    const auto result = cli({"firmware", "--device", "1", path}, s1 + ":" + s2);
    EXPECT_EQ(result.exitCode, 0) << result.err << listed.out;
    EXPECT_NE(result.out.find("it was written back from the backup and checked"), std::string::npos)
        << result.out;
    first.stop();
    second.stop();
    EXPECT_EQ(readState("a").at("firmware").at("lines"), 0);
    EXPECT_EQ(readState("b").at("firmware").at("complete"), true);
    const nlohmann::json state = readState("a"); // held: the loop walks into it
    for (const auto& slot : state.at("slots"))
        EXPECT_EQ(slot, "");
}

// At the keyboard's real link speed the lines are written ahead of it; a
// keyboard that leaves before it has taken the end-of-file record comes back
// on its old firmware. Whichever report it leaves on, success is said exactly
// when it took the whole image.
TEST_F(CliTest, ADownloadCutShortIsNeverReportedDone) {
    const std::string path = dir.file("731RV(XLED)WP_1.bin");
    testing_support::writeFile(path, kImage); // three lines
    // The version read, the three lines, and one report after the download.
    for (int n = 1; n <= 5; ++n) {
        SCOPED_TRACE("leave-after=" + std::to_string(n));
        BackgroundProcess sim;
        const std::string name = "s" + std::to_string(n);
        const std::string socket =
            startSim(sim, name,
                     {"--model", "corv", "--latency-us", "1000", "--restart-ms", "200", "--fault",
                      "leave-after=" + std::to_string(n)});
        const auto result = runProcess({binPath("vantacorv-cli"), "firmware", "--no-backup", path},
                                       {{"VANTACORV_SIM", socket},
                                        {"VANTACORV_SIM_ONLY", "1"},
                                        {"VANTACORV_READ_TIMEOUT_MS", "300"},
                                        {"VANTACORV_FIRMWARE_CONFIRM_MS", "3000"}});
        sim.stop();
        const bool taken = readState(name).at("firmware").at("complete");
        EXPECT_EQ(result.exitCode == 0, taken) << result.err;
        EXPECT_EQ(result.exitCode, n <= 3 ? 1 : 0) << result.err;
        if (n == 2 || n == 3) {
            EXPECT_NE(result.err.find("the download was cut short"), std::string::npos)
                << result.err;
        }
        if (result.exitCode != 0) {
            EXPECT_EQ(result.out.find("downloaded successfully"), std::string::npos);
        }
    }
}

// The keyboard never sees line ends: an image with any of them is taken; and
// after the end-of-file record nothing is, wherever it stands.
TEST_F(CliTest, ImagesAreTakenWhateverTheirLineEndsAndNothingAfterTheirEnd) {
    const std::string lines[] = {":0400000001020304F2", ":02000400ABCD82", ":00000001FF"};
    for (const char* end : {"\n", "\r", "\r\n"}) {
        SCOPED_TRACE(testing::PrintToString(std::string(end)));
        BackgroundProcess sim;
        const std::string socket = startSim(sim, "le", {"--model", "corv", "--restart-ms", "100"});
        std::string image;
        for (const auto& line : lines)
            image += line + end;
        const std::string path = dir.file("731RV(XLED)WP_1.bin");
        testing_support::writeFile(path, image + end); // a final empty line too
        const auto result = cli({"firmware", "--no-backup", path}, socket);
        EXPECT_EQ(result.exitCode, 0) << result.err;
        sim.stop();
        EXPECT_EQ(readState("le").at("firmware").at("lines"), 3);
    }
    BackgroundProcess sim;
    const std::string socket = startSim(sim, "ae", {"--model", "corv"});
    const std::string image = std::string(kImage);
    const struct {
        std::string text;
        const char* err;
    } refused[] = {
        {image + "\r\nnot a record\r\n", "line 5: a line after the end-of-file record"},
        {image + std::string(1, '\0'), "line 4: a line after the end-of-file record"},
        {image + "\r\n" + std::string(1, '\0'), "line 5: a line after the end-of-file record"},
        {image + ":00000001FF\r\n", "line 4: a line after the end-of-file record"},
    };
    for (const auto& c : refused) {
        const std::string path = dir.file("731RV(XLED)WP_2.bin");
        testing_support::writeFile(path, c.text);
        const auto result = cli({"firmware", path}, socket);
        EXPECT_EQ(result.exitCode, 3) << result.err;
        EXPECT_NE(result.err.find(c.err), std::string::npos) << result.err;
    }
    sim.stop();
    EXPECT_EQ(readState("ae").at("firmware").at("lines"), 0);
}

// Ctrl-C while the command waits for the keyboard's restart: it says that the
// update is not confirmed and where the backup is, then ends (exit 1).
TEST_F(CliTest, InterruptedWhileWaitingItSaysWhereTheBackupIs) {
    BackgroundProcess sim;
    const std::string socket = startSim(sim, "w", {"--model", "corv", "--restart-ms", "20000"});
    const std::string path = dir.file("731RV(XLED)WP_1.bin");
    testing_support::writeFile(path, kImage);
    const std::string data = dir.file("data");
    // SIGINT after four seconds: the lines are sent by then, the keyboard is
    // away for twenty.
    const auto result = runProcess({"/usr/bin/timeout", "--preserve-status", "-s", "INT", "4",
                                    binPath("vantacorv-cli"), "firmware", path},
                                   {{"VANTACORV_SIM", socket},
                                    {"VANTACORV_SIM_ONLY", "1"},
                                    {"VANTACORV_DATA_DIR", data},
                                    {"VANTACORV_FIRMWARE_CONFIRM_MS", "60000"}});
    const std::string& err = result.err;
    EXPECT_NE(err.find("Waiting for the keyboard to restart"), std::string::npos) << err;
    EXPECT_EQ(result.exitCode, 1) << err;
    EXPECT_NE(err.find("Interrupted"), std::string::npos) << err;
    EXPECT_NE(err.find("is kept in: " + data + "/backups/corv-"), std::string::npos) << err;
}

// Paths in messages show their control characters escaped, as every other
// name the command line prints.
TEST_F(CliTest, PathsInFirmwareMessagesAreEscaped) {
    BackgroundProcess sim;
    const std::string socket = startSim(sim, "e", {"--model", "corv"});
    const std::string folder = dir.file("x\x1b[2Jy");
    std::filesystem::create_directories(folder);
    const std::string bad = folder + "/731RV(XLED)WP_1.bin";
    testing_support::writeFile(bad, "not an image\r\n");
    auto result = cli({"firmware", bad}, socket);
    EXPECT_EQ(result.exitCode, 3);
    EXPECT_EQ(result.err.find('\x1b'), std::string::npos) << result.err;
    EXPECT_NE(result.err.find("x\\x1b[2Jy"), std::string::npos) << result.err;
    result = cli({"firmware", folder + "/731RV(XLED)WP_gone.bin"}, socket);
    EXPECT_EQ(result.exitCode, 3);
    EXPECT_EQ(result.err.find('\x1b'), std::string::npos) << result.err;

    // The backup folder from the environment: a file in its place.
    const std::string blocked = dir.file("d\x1b]0;t\x07");
    testing_support::writeFile(blocked, "x");
    const std::string good = dir.file("731RV(XLED)WP_2.bin");
    testing_support::writeFile(good, kImage);
    result = runProcess(
        {binPath("vantacorv-cli"), "firmware", good},
        {{"VANTACORV_SIM", socket}, {"VANTACORV_SIM_ONLY", "1"}, {"VANTACORV_DATA_DIR", blocked}});
    EXPECT_EQ(result.exitCode, 1) << result.err;
    EXPECT_EQ(result.err.find('\x1b'), std::string::npos) << result.err;
    EXPECT_EQ(result.err.find('\x07'), std::string::npos) << result.err;
    EXPECT_NE(result.err.find("d\\x1b]0;t\\x07"), std::string::npos) << result.err;
}

} // namespace
