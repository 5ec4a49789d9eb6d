// SPDX-License-Identifier: GPL-3.0-or-later
// Firmware files: the name checks by model and the reading of a file whole,
// which never waits on something that is not a regular file.
#include "model/firmware/FirmwareFile.h"
#include "tests/support/process.h"
#include "tests/support/traits_param.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <sys/stat.h>
#include <vector>

namespace {

using testing_support::TempDir;

struct NameCase {
    const wchar_t* name;
    bool atChoosing;
    bool atDownload;
};

// The names each model's check takes, at choosing time and before the download.
std::vector<NameCase> NameCasesOf(hwi::Model model) {
    if (model == hwi::Model::Corv)
        return {
            {L"731RV(XLED)WP_2.bin", true, true},
            {L"new_731RV(XLED)WP_.bin", false, false},
            {L"731RV(XLED)WP2.bin", false, false},
            {L"731RV(XLED)WP", false, false}, // shorter than the prefix
            {L"731RV(XRGB)WP_2.bin", false, false},
            {L"", false, false},
        };
    return {
        {L"731RV(XRGB)WP_1.0.bin", true, true},
        {L"731RV(XRGB)WP1.0.bin", true, false}, // no underscore: only at choosing time
        {L"731RV(XRGB)WP", true, false},
        {L"731rv(xrgb)wp_1.0.bin", false, false},
        {L"731RV(XLED)WP_1.0.bin", false, false},
        {L"", false, false},
    };
}

void ExpectNamesChecked(const hwi::FirmwareNames& accepted, hwi::Model model) {
    for (const NameCase& c : NameCasesOf(model)) {
        EXPECT_EQ(firmware::nameMatches(std::wstring_view(c.name), accepted.choosePrefix),
                  c.atChoosing)
            << c.name;
        EXPECT_EQ(firmware::nameMatches(std::wstring_view(c.name), accepted.downloadPrefix),
                  c.atDownload)
            << c.name;
    }
}

class FirmwareFileOfProduct : public testing::TestWithParam<hwi::DeviceTraits> {};

TEST_P(FirmwareFileOfProduct, NamesAreCheckedAgainstTheModelsPrefixes) {
    const hwi::DeviceTraits& product = GetParam();
    ExpectNamesChecked(product.firmware, product.model);
}

INSTANTIATE_TEST_SUITE_P(EveryProduct, FirmwareFileOfProduct, testing::ValuesIn(hwi::kDeviceTraits),
                         testing_support::productName);

TEST(FirmwareFile, WithoutAKeyboardTheVantasNamesAreChecked) {
    ExpectNamesChecked(hwi::traitsOrDefault(0).firmware, hwi::Model::Vanta);
}

TEST(FirmwareFile, FileNameOfDropsTheFolder) {
    EXPECT_EQ(firmware::fileNameOf(std::wstring(L"/a/b/731RV(XRGB)WP_1.bin")),
              L"731RV(XRGB)WP_1.bin");
    EXPECT_EQ(firmware::fileNameOf(std::string("name.bin")), "name.bin");
}

TEST(FirmwareFile, AFileIsReadWholeWithAZeroAfterIt) {
    TempDir dir;
    const std::string text = ":00000001FF\r\n";
    testing_support::writeFile(dir.file("a.bin"), text);
    testing_support::writeFile(dir.file("empty.bin"), "");
    std::vector<char> image{'x'};
    ASSERT_TRUE(firmware::readImageFile(dir.file("a.bin"), image));
    EXPECT_EQ(std::string(image.data(), image.size()), text + '\0');
    ASSERT_TRUE(firmware::readImageFile(dir.file("empty.bin"), image));
    EXPECT_EQ(image, std::vector<char>{'\0'});
}

// Not "cannot open": the file is read to just past the limit, and the check
// names it too large at the line in which the limit falls.
TEST(FirmwareFile, AFileOverTheSizeLimitIsReadToJustPastItAndRefusedAsTooLarge) {
    TempDir dir;
    const std::string path = dir.file("big.bin");
    testing_support::writeFile(path, ":0400000001020304F2\r\n:00000001FF\r\n");
    std::filesystem::resize_file(path, firmware::kMaxImageBytes + 4096); // sparse
    std::vector<char> image;
    ASSERT_TRUE(firmware::readImageFile(path, image));
    ASSERT_EQ(image.size(), firmware::kMaxImageBytes + 2);
    EXPECT_EQ(image.back(), '\0');
    const hwi::FirmwareImageCheck check = hwi::checkFirmwareImage(image.data(), image.size() - 1);
    EXPECT_EQ(check.fault, hwi::FirmwareFault::TooLarge);
    EXPECT_EQ(check.badLine, 3u);
    EXPECT_EQ(firmware::imageFaultText(check.fault).in("en-US"), L"too large (more than 64 MiB)");
}

// A refusal always says why, in both languages.
TEST(FirmwareFile, EveryReasonOfTheImageCheckHasItsText) {
    for (int f = static_cast<int>(hwi::FirmwareFault::Empty);
         f <= static_cast<int>(hwi::FirmwareFault::NoData); ++f) {
        const firmware::Text& text = firmware::imageFaultText(static_cast<hwi::FirmwareFault>(f));
        EXPECT_NE(std::wstring(text.english), L"") << f;
        EXPECT_NE(std::wstring(text.local), L"") << f;
    }
}

TEST(FirmwareFile, WhatIsNotARegularFileIsNotRead) {
    TempDir dir;
    // A pipe without a writer would keep a reader waiting for ever.
    ASSERT_EQ(::mkfifo(dir.file("pipe.bin").c_str(), 0600), 0);
    ASSERT_EQ(::mkdir(dir.file("folder.bin").c_str(), 0700), 0);
    for (const char* name : {"pipe.bin", "folder.bin", "missing.bin"}) {
        std::vector<char> image{'x'};
        EXPECT_FALSE(firmware::readImageFile(dir.file(name), image)) << name;
        EXPECT_EQ(image, std::vector<char>{'x'}) << name;
    }
    // A device would never end.
    std::vector<char> image;
    EXPECT_FALSE(firmware::readImageFile("/dev/zero", image));
}

} // namespace
