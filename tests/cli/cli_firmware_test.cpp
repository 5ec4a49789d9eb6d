// The firmware download through vantacorv-cli: the file-name checks by the
// attached model, the result texts in both languages, and the download itself.
#include "cli_fixture.h"

using namespace cli_test;

namespace {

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
            EXPECT_EQ(result.out, "The Firmware is downloaded successfully.\n"
                                  "Please keep the USB plug in until Update complete.\n"
                                  "Keyboard will be restarted.\n");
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
        {malformed, "en-US", 1, "Firmware download failed.\n"},
        {malformed, "zh-CN", 1, "펌웨어 다운로드 실패!\n"},
    };
    for (const auto& c : cases) {
        const auto result = cli({"firmware", "--lang", c.lang, c.path}, socket);
        EXPECT_EQ(result.exitCode, c.exitCode) << c.path << " " << c.lang;
        EXPECT_NE(result.err.find(c.err), std::string::npos) << result.err;
    }
}

} // namespace
