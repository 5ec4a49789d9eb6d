// SPDX-License-Identifier: GPL-3.0-or-later
#include "hwi/pathmatch/pathmatch.h"
#include "tests/support/traits_param.h"

#include <gtest/gtest.h>

#include <cwctype>
#include <string>

namespace {

// Three product IDs map to types 1 to 3. Everything else must give 0: a wrong or missing
// interface, any change of case, another vendor or product, an ID that is cut short, or an empty
// path.
TEST(KeyboardPath, MatchesVendorProductAndInterfaceExactly) {
    struct Case {
        const wchar_t* path;
        int type;
    };
    const Case cases[] = {
        {L"\\\\?\\hid#vid_0483&pid_512b&mi_00#7&1", 0}, // wrong interface
        {L"\\\\?\\hid#vid_0483&pid_512b&mi_01#7&1", 2},
        {L"\\\\?\\hid#vid_0483&pid_502b&mi_01#7&1", 1},
        {L"\\\\?\\hid#vid_0483&pid_522b&mi_01#7&1", 3},
        {L"\\\\?\\hid#vid_0483&pid_512B&mi_01#7&1", 0},      // upper-case B
        {L"\\\\?\\HID#VID_0483&PID_502B&MI_01#7&1", 0},      // no case folding
        {L"\\\\?\\hid#vid_0484&pid_502b&mi_01#7&1", 0},      // other vendor
        {L"\\\\?\\hid#vid_0483&pid_532b&mi_01#7&1", 0},      // other product
        {L"\\\\?\\hid#vid_1234&pid_502b&mi_01#vid_0483", 0}, // the first vid_ counts
        {L"\\\\?\\hid#vid_0483&pid_1111&mi_01#pid_502b", 0}, // the first pid_ counts
        {L"mi_01#vid_0483&pid_502b", 0},                     // mi_01 only at the start
        {L"xmi_01#vid_0483&pid_502b", 1},                    // order of the parts is free
        {L"\\\\?\\hid#vid_0483&pid_502b", 0},                // no interface
        {L"\\\\?\\hid#vid_0483&pid_50&mi_01", 0},            // cut short
        {L"vid_04", 0},
        {L"", 0},
    };
    for (const auto& c : cases)
        EXPECT_EQ(hwi::keyboardTypeOfPath(c.path), c.type) << std::wstring(c.path).size();
    // A null path is accepted and gives 0.
    EXPECT_EQ(hwi::keyboardTypeOfPath(nullptr), 0);
}

class KeyboardPathOfProduct : public testing::TestWithParam<hwi::DeviceTraits> {};

// For each product in the traits table, the path shapes from the table above must give that
// product's deviceType, while the mi_00 interface or another vendor ID must give 0.
TEST_P(KeyboardPathOfProduct, GivesTheProductsDeviceTypeOnTheConfigurationInterfaceOnly) {
    const hwi::DeviceTraits& product = GetParam();
    const std::wstring pid = product.productIdText;
    EXPECT_EQ(hwi::keyboardTypeOfPath((L"\\\\?\\hid#vid_0483&pid_" + pid + L"&mi_01#7&1").c_str()),
              product.deviceType);
    EXPECT_EQ(hwi::keyboardTypeOfPath((L"xmi_01#vid_0483&pid_" + pid).c_str()), product.deviceType);
    EXPECT_EQ(hwi::keyboardTypeOfPath((L"\\\\?\\hid#vid_0483&pid_" + pid + L"&mi_00#7&1").c_str()),
              0);
    EXPECT_EQ(hwi::keyboardTypeOfPath((L"\\\\?\\hid#vid_0484&pid_" + pid + L"&mi_01#7&1").c_str()),
              0);
    // No case folding: the product's text in upper case is another product.
    std::wstring upper = pid;
    for (wchar_t& c : upper)
        c = static_cast<wchar_t>(std::towupper(static_cast<wint_t>(c)));
    // The check is skipped when upper-casing changes nothing, as for an ID of digits only, because
    // the path would then be the valid one and should match.
    if (upper != pid) {
        EXPECT_EQ(
            hwi::keyboardTypeOfPath((L"\\\\?\\hid#vid_0483&pid_" + upper + L"&mi_01#7&1").c_str()),
            0);
    }
}

// One instance runs per entry of kDeviceTraits, each named by productName.
INSTANTIATE_TEST_SUITE_P(EveryProduct, KeyboardPathOfProduct, testing::ValuesIn(hwi::kDeviceTraits),
                         testing_support::productName);

} // namespace
