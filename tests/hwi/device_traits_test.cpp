// SPDX-License-Identifier: GPL-3.0-or-later
// The device traits table: its rows as the system has them, the invariants
// every row keeps, and lookups that never read outside the table.
#include "hwi/DeviceTraits.h"
#include "tests/support/traits_param.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstdio>
#include <set>
#include <string>

namespace {

using hwi::DeviceTraits;
using hwi::Model;

// The rows as the keyboards, the program and the simulator know them: any
// change here is a change of behaviour.
TEST(DeviceTraits, TheTableAsTheSystemHasIt) {
    // Row repeats the fields of DeviceTraits, with the nested firmware names flattened, so each
    // expected row can be compared field by field with the table entry at the same index.
    struct Row {
        int deviceType;
        Model model;
        const char* name;
        std::uint16_t productId;
        const wchar_t* productIdText;
        bool backlight;
        const char* choosePrefix;
        const char* downloadPrefix;
        const char* mismatchText;
        const char* simName;
        const char* simVersion;
    };
    // Rows are in table order, and index i holds device type i+1. Rows 1 and 3 share the model,
    // backlight and firmware names, and differ only in product id, its text and the simulator
    // name.
    const Row expected[] = {
        {1, Model::Vanta, "Vanta", 0x502b, L"502b", true, "731RV(XRGB)WP", "731RV(XRGB)WP_",
         "The firmware does not match,please select 731RV(XRGB)WP", "vanta", "XRGB V1.00"},
        {2, Model::Corv, "Corv", 0x512b, L"512b", false, "731RV(XLED)WP_", "731RV(XLED)WP_",
         "The firmware does not match,please select 731RV(XLED)WP", "corv", "XLED V1.00"},
        {3, Model::Vanta, "Vanta", 0x522b, L"522b", true, "731RV(XRGB)WP", "731RV(XRGB)WP_",
         "The firmware does not match,please select 731RV(XRGB)WP", "522b", "XRGB V1.00"},
    };
    // The count is checked with ASSERT so that the loop below stops before it indexes past the end
    // of kDeviceTraits when the table holds fewer rows than expected.
    ASSERT_EQ(hwi::kDeviceTraitsCount, std::size(expected));
    for (std::size_t i = 0; i < std::size(expected); ++i) {
        const Row& e = expected[i];
        const DeviceTraits& t = hwi::kDeviceTraits[i];
        // SCOPED_TRACE tags every failure raised inside the loop with the row index, because the
        // field checks themselves do not name the row.
        SCOPED_TRACE(i);
        EXPECT_EQ(t.deviceType, e.deviceType);
        EXPECT_EQ(t.model, e.model);
        EXPECT_STREQ(t.name, e.name);
        EXPECT_EQ(t.productId, e.productId);
        // productIdText is a wide string, and EXPECT_STREQ also compares wchar_t strings by
        // content rather than by pointer.
        EXPECT_STREQ(t.productIdText, e.productIdText);
        EXPECT_EQ(t.backlight, e.backlight);
        EXPECT_STREQ(t.firmware.choosePrefix, e.choosePrefix);
        EXPECT_STREQ(t.firmware.downloadPrefix, e.downloadPrefix);
        EXPECT_STREQ(t.firmware.mismatchText, e.mismatchText);
        EXPECT_STREQ(t.simName, e.simName);
        EXPECT_STREQ(t.simVersion, e.simVersion);
    }
}

// A row's device type comes from its position: row i must carry i+1, which is what lets
// indexOfDeviceType(2) give 1 in the constant-expression test.
TEST(DeviceTraits, DeviceTypesCountFromOneAndProductsAndSimulatorNamesAreUnique) {
    std::set<std::uint16_t> products;
    std::set<std::string> simNames;
    for (std::size_t i = 0; i < hwi::kDeviceTraitsCount; ++i) {
        const DeviceTraits& t = hwi::kDeviceTraits[i];
        EXPECT_EQ(t.deviceType, static_cast<int>(i) + 1) << i;
        // insert returns false in .second when the value is already in the set, so a repeated
        // product id or simulator name fails at the later of the two rows.
        EXPECT_TRUE(products.insert(t.productId).second) << i;
        EXPECT_TRUE(simNames.insert(t.simName).second) << i;
    }
}

TEST(DeviceTraits, EveryModelHasAProductAndOneBacklight) {
    for (std::size_t m = 0; m < hwi::kModelCount; ++m) {
        // The cast walks every Model value from 0 to kModelCount-1, so it relies on the
        // enumerators being numbered in that range.
        const Model model = static_cast<Model>(m);
        const DeviceTraits& own = hwi::traitsOfModel(model);
        EXPECT_EQ(own.model, model) << m;
        // The model's own product is its first row.
        for (const DeviceTraits& t : hwi::kDeviceTraits) {
            if (t.model != model)
                continue;
            // Addresses are compared, not contents, so traitsOfModel must return the table row
            // itself. With this table Vanta resolves to row 0 and Corv to row 1, never to row 2.
            EXPECT_EQ(&own, &t) << m;
            break;
        }
        for (const DeviceTraits& t : hwi::kDeviceTraits) {
            if (t.model == model) {
                // Every row of a model must agree with the model's first row on backlight, so a
                // model has exactly one backlight setting.
                EXPECT_EQ(t.backlight, own.backlight) << t.deviceType;
            }
        }
    }
}

TEST(DeviceTraits, UnknownTypesProductsAndNamesFindNoRow) {
    // The cases are zero, a negative value, one past the last type (4 with three rows) and both
    // int extremes.
    for (int type : {0, -1, static_cast<int>(hwi::kDeviceTraitsCount) + 1, INT_MIN, INT_MAX}) {
        EXPECT_EQ(hwi::traitsOfDeviceType(type), nullptr) << type;
        // The program and the command line behave as the first row then.
        EXPECT_EQ(&hwi::traitsOrDefault(type), &hwi::kDeviceTraits[0]) << type;
        // modelOf falls back in the same way: Vanta is row 0's model.
        EXPECT_EQ(hwi::modelOf(type), Model::Vanta) << type;
    }
    // The ids lie just beside known ones (0x532b, 0x502c) or at the extremes, and none of them is
    // in the table.
    for (std::uint16_t product : {0x0000, 0x532b, 0x502c, 0xffff, 0x0483})
        EXPECT_EQ(hwi::traitsOfProductId(product), nullptr) << std::hex << product;
    // Simulator names match exactly and with case: a model name, upper case, a trailing space or
    // newline, and product texts whose row has a different simName ("502b" goes with "vanta",
    // "512b" with "corv") all fail.
    for (const char* name : {"", "Vanta", "VANTA", "corv ", "502b", "512b", "vanta\n"})
        EXPECT_EQ(hwi::traitsOfSimName(name), nullptr) << name;
    // A Model value past the enumerators, including 0xFF, gives row 0 instead of a read outside
    // the table.
    EXPECT_EQ(&hwi::traitsOfModel(static_cast<Model>(hwi::kModelCount)), &hwi::kDeviceTraits[0]);
    EXPECT_EQ(&hwi::traitsOfModel(static_cast<Model>(0xFF)), &hwi::kDeviceTraits[0]);
}

// The lookups by device type and model serve in constant expressions (the
// simulator's static checks), in every build, sanitizers included.
TEST(DeviceTraits, LookupsAreConstantExpressions) {
    // static_assert forces evaluation at compile time, so a lookup that is not constexpr breaks
    // the build rather than failing at run time.
    static_assert(!hwi::hasDeviceType(0));
    static_assert(hwi::hasDeviceType(3));
    static_assert(hwi::indexOfDeviceType(2) == 1);
    static_assert(hwi::modelOf(2) == Model::Corv);
    static_assert(hwi::traitsOrDefault(0).deviceType == 1);
    static_assert(hwi::traitsOfModel(Model::Corv).productId == 0x512b);
    // The pointer-returning lookups by type and product are checked only at run time here.
    EXPECT_EQ(hwi::traitsOfDeviceType(0), nullptr);
    ASSERT_NE(hwi::traitsOfProductId(0x512b), nullptr);
    EXPECT_EQ(hwi::traitsOfProductId(0x512b)->model, Model::Corv);
}

// The fixture is value-parameterised and instantiated once per table row at the end of the file.
class EveryProduct : public testing::TestWithParam<DeviceTraits> {};

TEST_P(EveryProduct, PathTextIsTheProductIdInLowerCaseHex) {
    const DeviceTraits& product = GetParam();
    // Eight chars hold the four digits plus the terminator. %04x pads with zeros in lower case, so
    // 0x502b gives "502b".
    char text[8] = {};
    std::snprintf(text, sizeof text, "%04x", product.productId);
    EXPECT_EQ(testing_support::productIdText(product), text);
}

TEST_P(EveryProduct, EveryLookupFindsTheRow) {
    const DeviceTraits& product = GetParam();
    using testing_support::isRow;
    EXPECT_TRUE(isRow(hwi::traitsOfDeviceType(product.deviceType), product));
    EXPECT_TRUE(isRow(hwi::traitsOfProductId(product.productId), product));
    EXPECT_TRUE(isRow(hwi::traitsOfSimName(product.simName), product));
    // For a known type, traitsOrDefault must return that type's own row, not the fallback row 0.
    EXPECT_TRUE(isRow(&hwi::traitsOrDefault(product.deviceType), product));
    EXPECT_EQ(hwi::modelOf(product.deviceType), product.model);
    // Only the model is compared, because a model shared by several rows resolves to its first:
    // row 3's Vanta gives row 1.
    EXPECT_EQ(hwi::traitsOfModel(product.model).model, product.model);
}

// With row 1 as the example, choose is "731RV(XRGB)WP" and download is "731RV(XRGB)WP_". Download
// starts with choose, the family is download without its underscore, and the mismatch text is the
// fixed sentence followed by that family.
TEST_P(EveryProduct, FirmwareNamesFitTogether) {
    const hwi::FirmwareNames& names = GetParam().firmware;
    const std::string choose = names.choosePrefix, download = names.downloadPrefix;
    // A name the download takes was taken when it was chosen.
    EXPECT_EQ(download.rfind(choose, 0), 0u);
    // The mismatch text names the family without the underscore.
    std::string family = download;
    // The empty() check guards back(), which is undefined on an empty string.
    if (!family.empty() && family.back() == '_')
        family.pop_back();
    EXPECT_EQ(std::string(names.mismatchText),
              "The firmware does not match,please select " + family);
}

TEST_P(EveryProduct, SimulatorVersionFitsTheReply) {
    const std::string version = GetParam().simVersion;
    EXPECT_FALSE(version.empty());
    // 62 is the room the version reply gives: versionPayload in the discovery test writes text
    // from index 2 of a 64-byte payload.
    EXPECT_LE(version.size(), 62u);
}

// ValuesIn takes every row of kDeviceTraits, and productName names each instance.
INSTANTIATE_TEST_SUITE_P(Table, EveryProduct, testing::ValuesIn(hwi::kDeviceTraits),
                         testing_support::productName);

} // namespace
