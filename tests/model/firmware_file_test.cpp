// Firmware files: the name checks by model and the reading of a file whole,
// which never waits on something that is not a regular file.
#include "FirmwareFile.h"
#include "support/process.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

namespace {

using testing_support::TempDir;

TEST(FirmwareFile, NamesAreCheckedAgainstTheModelsPrefixes) {
    struct Case {
        int deviceType;
        const wchar_t* name;
        bool atChoosing;
        bool atDownload;
    };
    const Case cases[] = {
        {1, L"731RV(XRGB)WP_1.0.bin", true, true},
        {3, L"731RV(XRGB)WP1.0.bin", true, false}, // no underscore: only at choosing time
        {0, L"731RV(XRGB)WP", true, false},
        {1, L"731rv(xrgb)wp_1.0.bin", false, false},
        {1, L"731RV(XLED)WP_1.0.bin", false, false},
        {2, L"731RV(XLED)WP_2.bin", true, true},
        {2, L"new_731RV(XLED)WP_.bin", false, false},
        {2, L"731RV(XLED)WP2.bin", false, false},
        {2, L"731RV(XLED)WP", false, false}, // shorter than the prefix
        {2, L"", false, false},
    };
    for (const auto& c : cases) {
        const firmware::Family& family = firmware::familyOf(c.deviceType);
        EXPECT_EQ(firmware::nameMatches(std::wstring_view(c.name), family.choosePrefix),
                  c.atChoosing)
            << c.deviceType << " " << c.name;
        EXPECT_EQ(firmware::nameMatches(std::wstring_view(c.name), family.downloadPrefix),
                  c.atDownload)
            << c.deviceType << " " << c.name;
    }
    EXPECT_STREQ(firmware::familyOf(2).model, "Corv");
    EXPECT_STREQ(firmware::familyOf(1).model, "Vanta");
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
