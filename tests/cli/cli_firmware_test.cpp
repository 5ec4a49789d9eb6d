// SPDX-License-Identifier: GPL-3.0-or-later
// The firmware download through vantacorv-cli: the file-name checks by the
// attached model, the result texts in both languages, images the keyboard
// does not take refused by their line before anything is sent, and the
// download itself, done only once the keyboard has restarted and answers.
#include "FirmwareFile.h"
#include "cli_fixture.h"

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

} // namespace
