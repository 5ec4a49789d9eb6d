// SPDX-License-Identifier: GPL-3.0-or-later
// What hidapi and libudev find on the bus, and what the program makes of it.
#include "tests/umockdev/bus_fixture.h"

#include "hwi/TavoHWI.h"

#include <algorithm>
#include <tuple>

namespace umockdev_test {
namespace {

using Interface = std::tuple<std::uint16_t, std::uint16_t, int, std::string>;

TEST_F(BusTest, HidapiListsEveryInterfaceWithWhatUdevSays) {
    std::vector<Interface> seen;
    for (const platform::HidEntry& e : platform::hidEnumerate())
        seen.emplace_back(e.vendorId, e.productId, e.interfaceNumber,
                          platform::hidNativePath(e.path));
    // Sorting by the native node path makes the comparison independent of the order hidapi
    // enumerates in.
    std::sort(seen.begin(), seen.end(), [](const Interface& a, const Interface& b) {
        return std::get<3>(a) < std::get<3>(b);
    });
    // Each keyboard shows its typing interface 0 on an even node and its configuration interface 1
    // on the next odd one; the 0x1d50 pair on hidraw6 and hidraw7 is not among kBusKeyboards.
    const std::vector<Interface> expected = {
        {0x0483, 0x502b, 0, "/dev/hidraw0"}, {0x0483, 0x502b, 1, "/dev/hidraw1"},
        {0x0483, 0x512b, 0, "/dev/hidraw2"}, {0x0483, 0x512b, 1, "/dev/hidraw3"},
        {0x0483, 0x522b, 0, "/dev/hidraw4"}, {0x0483, 0x522b, 1, "/dev/hidraw5"},
        {0x1d50, 0x502b, 0, "/dev/hidraw6"}, {0x1d50, 0x502b, 1, "/dev/hidraw7"},
    };
    EXPECT_EQ(seen, expected);
}

TEST_F(BusTest, TheCommandLineListsTheThreeConfigurationInterfacesOnly) {
    const auto result = cli({"list"});
    ASSERT_EQ(result.exitCode, 0) << result.err;
    // The first column is the configuration node's number (1, 3, 5), which `--device` takes;
    // interface 0 nodes and the 0x1d50 device are left out.
    EXPECT_EQ(result.out, "1 1 Vanta \\\\?\\hid#vid_0483&pid_502b&mi_01#/dev/hidraw1\n"
                          "3 2 Corv \\\\?\\hid#vid_0483&pid_512b&mi_01#/dev/hidraw3\n"
                          "5 3 Vanta \\\\?\\hid#vid_0483&pid_522b&mi_01#/dev/hidraw5\n");
}

TEST_F(BusTest, TheDeviceLibraryTakesTheFirstKeyboardAndTalksToIt) {
    CTavoHWI hwi;
    ASSERT_EQ(hwi.DetectDeviceType(), 1);
    ASSERT_TRUE(hwi.__createDev());
    wchar_t version[64] = {};
    ASSERT_TRUE(hwi.ReadKeyboardVersion(version));
    EXPECT_EQ(std::wstring(version), L"XRGB V1.00");
    // Keyboard 0 owns /dev/hidraw1, so these two checks show the version exchange crossed that
    // node, every write framed as one 65-byte report.
    EXPECT_EQ(bus->malformedWrites(0), 0u);
    EXPECT_FALSE(bus->written(0).empty());
}

} // namespace
} // namespace umockdev_test
