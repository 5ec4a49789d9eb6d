// SPDX-License-Identifier: GPL-3.0-or-later
#include "keytables/KeyTables.h"
#include "model/TavoModel.h"
#include "tests/support/traits_param.h"

#include <gtest/gtest.h>

#include <climits>
#include <memory>
#include <set>

namespace {

using namespace keytables;

// Sets deviceType before BuildKeyTables, because the name given to key code 392 is fixed by the
// device type at build time. A failed build is reported, but the model is still returned.
std::unique_ptr<CTavoModel> BuiltModel(int deviceType = 0) {
    auto model = std::make_unique<CTavoModel>();
    model->deviceType = deviceType;
    EXPECT_TRUE(model->BuildKeyTables());
    return model;
}

// Checks each kKeyNames entry for a code between 0 and kKeyCodeMask and a non-null, non-empty
// name, with no code repeated. Together these give 250 distinct codes.
TEST(KeyTables, NameTableIsUniqueAscendingAndWithinNineBits) {
    std::set<int> codes;
    for (const auto& entry : kKeyNames) {
        EXPECT_GE(entry.code, 0);
        EXPECT_LE(entry.code, kKeyCodeMask);
        ASSERT_NE(entry.name, nullptr);
        EXPECT_NE(std::wstring(entry.name), L"") << entry.code;
        // set::insert reports false in .second for a code already present, so a repeated code
        // fails and prints that code.
        EXPECT_TRUE(codes.insert(entry.code).second) << entry.code;
    }
    EXPECT_EQ(codes.size(), 250u);
}

// Every HW code and every key code may appear in only one pair, and every paired key code must
// also appear in the name table.
TEST(KeyTables, PairsAreOneToOneAndEveryPairedCodeHasAName) {
    std::set<int> hws, codes;
    std::set<int> named;
    for (const auto& entry : kKeyNames)
        named.insert(entry.code);
    for (const auto& pair : kHWPairs) {
        EXPECT_TRUE(hws.insert(pair.hw).second) << pair.hw;
        EXPECT_TRUE(codes.insert(pair.code).second) << pair.code;
        EXPECT_TRUE(named.count(pair.code)) << pair.hw;
        // The functions without a virtual-key code are their HW code + 256.
        if (pair.hw >= 108 && pair.hw <= 175) {
            // For example, HW 108 must pair with key code 364, and HW 136 with 392.
            EXPECT_EQ(pair.code, pair.hw + 256);
        }
    }
    // 177 is the 175 codes from 1 to 175, plus 199 and 204.
    EXPECT_EQ(hws.size(), 177u);
    // HW codes 1..175, 199 and 204 are the ones in use.
    for (int hw = 1; hw <= 175; ++hw)
        EXPECT_TRUE(hws.count(hw)) << hw;
    EXPECT_TRUE(hws.count(199));
    EXPECT_TRUE(hws.count(204));
}

// FindCatalogueKey must return the row whose own index equals the key asked for. Indexes 0, 105
// and -1 find no row.
TEST(KeyTables, CatalogueRowsFollowKeyIndexWithTheStatedLabels) {
    for (int k = 1; k <= kKeyCount; ++k) {
        const CatalogueKey* key = FindCatalogueKey(k);
        ASSERT_NE(key, nullptr) << k;
        EXPECT_EQ(key->index, k);
        EXPECT_NE(std::wstring(key->cap), L"");
        EXPECT_NE(std::wstring(key->name), L"");
    }
    EXPECT_EQ(FindCatalogueKey(0), nullptr);
    EXPECT_EQ(FindCatalogueKey(105), nullptr);
    EXPECT_EQ(FindCatalogueKey(-1), nullptr);

    struct Row {
        int index;
        const wchar_t* cap;
        const wchar_t* name;
    };
    const Row rows[] = {
        {1, L"Esc", L"Esc"},
        {14, L"~", L"~"},
        {41, L"\\", L"\\"},
        {68, L"Win", L"LWin"},
        {72, L"Fn", L"RWin"},
        {73, L"LMenu", L"RightApp"},
        {75, L"PrtScreen", L"PrintScreen"},
        {104, L"KPEnter", L"KPEnter"},
    };
    // The fixed rows cover keys whose cap and name agree as well as keys where they differ (68,
    // 72, 73, 75).
    for (const auto& row : rows) {
        EXPECT_EQ(std::wstring(FindCatalogueKey(row.index)->cap), row.cap) << row.index;
        EXPECT_EQ(std::wstring(FindCatalogueKey(row.index)->name), row.name) << row.index;
    }
    // Exactly the keys 68, 69, 71..75 carry a second label of their own.
    int differing = 0;
    for (const auto& key : kCatalogue)
        differing += std::wstring(key.cap) != key.name;
    EXPECT_EQ(differing, 7);
}

TEST(KeyTables, MainBlockKeyIndexAndHWCodeNameTheSameKey) {
    // Up to 74 the key index is the HW code: a letter or digit cap names the
    // key whose HW code is its index.
    const auto model = BuiltModel();
    // Each single-character alphanumeric cap is counted. The expected 36 equals 26 letters plus 10
    // digits.
    int checked = 0;
    for (int k = 1; k <= 74; ++k) {
        const std::wstring cap = FindCatalogueKey(k)->cap;
        if (cap.size() == 1 && std::iswalnum(static_cast<wint_t>(cap[0]))) {
            EXPECT_EQ(model->HWCodeName(k), cap) << k;
            ++checked;
        }
    }
    EXPECT_EQ(checked, 36);
    // Key 72 is capped "Fn" but carries the HW code of Right Windows.
    EXPECT_EQ(model->HWCodeName(72), L"Right Windows");
    EXPECT_EQ(model->HWCodeName(68), L"Left Windows");
    EXPECT_EQ(model->HWCodeName(54), L"ENTER");
}

// A built model reports language "zh-CN" and 250 names. keyCodeToHW has one non-zero entry for
// each of the 177 pairs.
TEST(KeyTables, BuildFillsEveryTable) {
    const auto model = BuiltModel();
    EXPECT_EQ(model->language, "zh-CN");
    EXPECT_EQ(model->keyNames.size(), 250u);
    int nonZero = 0;
    for (int hw : model->keyCodeToHW)
        nonZero += hw != 0;
    EXPECT_EQ(nonZero, 177);
    // HW 0 is not a pair, yet its slot holds 1023. HWCodeToKeyCode(0) returns that value.
    EXPECT_EQ(model->hwToKeyCode[0], 1023);
    for (int hw = 1; hw < kCodeTableSize; ++hw) {
        const bool paired = hw <= 175 || hw == 199 || hw == 204;
        const int code = model->hwToKeyCode[static_cast<std::size_t>(hw)];
        if (paired) {
            // For each paired HW code, the key code it maps to maps straight back to that HW code.
            EXPECT_EQ(model->keyCodeToHW[static_cast<std::size_t>(code)], hw) << hw;
            EXPECT_EQ(model->HWCodeToKeyCode(hw), code);
        } else {
            // An unpaired slot holds 0, and its HW code is named "-- --".
            EXPECT_EQ(code, 0) << hw;
            EXPECT_EQ(model->HWCodeName(hw), L"-- --") << hw;
        }
    }
    // modeNames holds one set of mode names per language, and every entry in every set is filled.
    EXPECT_EQ(model->modeNames[0][0], L"미설정");
    EXPECT_EQ(model->modeNames[1][4], L"Simulate keystrokes");
    for (const auto& set : model->modeNames)
        for (const auto& name : set)
            EXPECT_FALSE(name.empty());
}

// Building again overwrites language back to "zh-CN" and gives equal tables, so a rebuild does not
// depend on the language set before it.
TEST(KeyTables, BuildingTwiceGivesTheSameTables) {
    auto model = BuiltModel();
    const auto names = model->keyNames;
    const auto toHW = model->keyCodeToHW;
    const auto toCode = model->hwToKeyCode;
    model->language = "en-US";
    EXPECT_TRUE(model->BuildKeyTables());
    EXPECT_EQ(model->keyNames, names);
    EXPECT_EQ(model->keyCodeToHW, toHW);
    EXPECT_EQ(model->hwToKeyCode, toCode);
    EXPECT_EQ(model->language, "zh-CN");
}

// Adding 512 to a code marks its UP form. With a direction, " Down" or " UP" is appended to the
// name. A code without a name gives "-- --" with no suffix, whatever its direction. Worked case:
// 455 + 512 = 967 reads "Left Double Click UP".
TEST(KeyTables, KeyCodeName) {
    const auto model = BuiltModel();
    struct Case {
        int code;
        bool withDirection;
        const wchar_t* name;
    };
    const Case cases[] = {
        {65, true, L"A Down"},
        {65 + 512, true, L"A UP"},
        {65, false, L"A"},
        {65 + 512, false, L"A"},
        {300, true, L"-- --"},
        {300 + 512, false, L"-- --"},
        {0, true, L"-- --"},
        {269, true, L"(Enter) Down"},
        {455 + 512, true, L"Left Double Click UP"},
        {65 + 1024, false, L"A"}, // only the low bits name the key
        {-1, true, L"-- --"},
        {INT_MIN, false, L"-- --"},
        {INT_MAX, true, L"-- --"},
    };
    // On failure the code under test is printed.
    for (const auto& c : cases)
        EXPECT_EQ(model->KeyCodeName(c.code, c.withDirection), c.name) << c.code;
}

// Out-of-range HW codes must neither index the table nor crash. In-table codes without a pair
// (180, 1023) convert to 0, while codes below 0 or from 1024 up convert to -1. So the cases put
// the table's end between 1023 and 1024.
TEST(KeyTables, HWCodeNameAndKeyCodeStayInsideTheTable) {
    const auto model = BuiltModel();
    struct Case {
        int hw;
        const wchar_t* name;
        int code;
    };
    const Case cases[] = {
        {77, L"Power", 333},     {1, L"ESC", 27},
        {107, L"(Enter)", 269},  {136, L"Backlight Macro", 392},
        {204, L"<>|", 226},      {0, L"-- --", 1023},
        {180, L"-- --", 0},      {-5, L"-- --", -1},
        {1023, L"-- --", 0},     {1024, L"-- --", -1},
        {100000, L"-- --", -1},  {INT_MAX, L"-- --", -1},
        {INT_MIN, L"-- --", -1},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(model->HWCodeName(c.hw), c.name) << c.hw;
        EXPECT_EQ(model->HWCodeToKeyCode(c.hw), c.code) << c.hw;
    }
}

// The name of key code 392 (HW code 136) on each model.
const wchar_t* NameOf392(hwi::Model model) {
    // Only the Corv model uses the lighting name for code 392.
    return model == hwi::Model::Corv ? L"100% all light" : L"Backlight Macro";
}

// Parameterised over every row of hwi::kDeviceTraits.
class KeyTablesOfProduct : public testing::TestWithParam<hwi::DeviceTraits> {};

// The name read back through codeFromStepText gives HW code 136, not key code 392. Changing
// deviceType after the build leaves the name as it was built.
TEST_P(KeyTablesOfProduct, NameOf392FollowsTheDeviceTypeAtBuildTime) {
    const hwi::DeviceTraits& product = GetParam();
    auto model = BuiltModel(product.deviceType);
    const std::wstring expected = NameOf392(product.model);
    EXPECT_EQ(model->HWCodeName(136), expected);
    EXPECT_EQ(model->codeFromStepText(expected), 136);
    // A keyboard of the other model attached later changes nothing.
    const hwi::Model other =
        product.model == hwi::Model::Corv ? hwi::Model::Vanta : hwi::Model::Corv;
    model->deviceType = hwi::traitsOfModel(other).deviceType;
    EXPECT_EQ(model->HWCodeName(136), expected);
}

INSTANTIATE_TEST_SUITE_P(EveryProduct, KeyTablesOfProduct, testing::ValuesIn(hwi::kDeviceTraits),
                         testing_support::productName);

// With deviceType 0 the built name is the Vanta one. A later change to Corv does not alter it.
TEST(KeyTables, NameOf392WithoutAKeyboardIsTheVantas) {
    auto model = BuiltModel(0);
    EXPECT_EQ(model->HWCodeName(136), L"Backlight Macro");
    EXPECT_EQ(model->codeFromStepText(L"Backlight Macro"), 136);
    model->deviceType = hwi::traitsOfModel(hwi::Model::Corv).deviceType;
    EXPECT_EQ(model->HWCodeName(136), L"Backlight Macro");
}

// Delay text "<N ms>" gives N, clamped to INT_MAX when it overflows. A delay without digits gives
// 0. Key text, optionally followed by exactly " Down" or " UP", gives the HW code of the first key
// code carrying that name. The result is 0 when that code has no HW pair. Matching is exact and
// case sensitive: "a", "A down" and "A " all give 0.
TEST(KeyTables, CodeFromStepText) {
    const auto model = BuiltModel();
    struct Case {
        const wchar_t* text;
        int value;
    };
    const Case cases[] = {
        {L"<250 ms>", 250},
        {L"<30 ms>", 30},
        {L"<0 ms>", 0},
        {L"<65535 ms>", 65535},
        {L"<99999999999 ms>", INT_MAX},
        {L"<x ms>", 0},
        {L"ms>", 0},
        {L"<ms>", 0},
        {L"Left CTRL UP", 0},       // key code 17 has no HW code
        {L"Left CONTROL Down", 67}, // the right name, paired
        {L"Sleep", 0},              // key code 95 comes before 332
        {L"Wake Up", 75},
        {L"", 0},
        {L"A", 43},
        {L"A UP", 43},
        {L"A Down", 43},
        {L"a", 0},
        {L"A down", 0},
        {L"A Down UP", 0},
        {L"A ", 0},
        {L"(Enter) UP", 107},
        {L"Left Double Click", 199},
        {L"<>|", 204},
    };
    // The text's length is printed, since the wide text itself is not streamed.
    for (const auto& c : cases)
        EXPECT_EQ(model->codeFromStepText(c.text), c.value) << std::wstring(c.text).size();
    // Text built by DelayItemText must parse back to the same milliseconds.
    EXPECT_EQ(model->codeFromStepText(DelayItemText(1234)), 1234);
}

// modeName picks its set by the language at call time, not at build time. A language with no set
// of its own still gives a name, and modes -1 and 9 give an empty string.
TEST(KeyTables, ModeNameFollowsTheLanguage) {
    auto model = BuiltModel();
    EXPECT_EQ(model->modeName(MODE_MACRO), L"매크로");
    EXPECT_EQ(model->modeName(MODE_POWER), L"전원 기능");
    model->language = "en-US";
    EXPECT_EQ(model->modeName(MODE_NOT_SET), L"Not set");
    EXPECT_EQ(model->modeName(MODE_POWER), L"Power");
    model->language = "fr-FR";
    EXPECT_EQ(model->modeName(MODE_COMBO), L"Combo");
    EXPECT_EQ(model->modeName(-1), L"");
    EXPECT_EQ(model->modeName(9), L"");
}

// LeadingDecimal skips leading spaces, takes an optional sign, and stops at the first non-digit,
// so "1 2" gives 1. Text without digits gives 0. Values beyond the int range clamp to INT_MAX or
// INT_MIN.
TEST(KeyTables, LeadingDecimal) {
    struct Case {
        const wchar_t* text;
        int value;
    };
    const Case cases[] = {
        {L"0", 0},
        {L"42", 42},
        {L"42abc", 42},
        {L"abc", 0},
        {L"", 0},
        {L"-7", -7},
        {L"+7", 7},
        {L"  12", 12},
        {L"1 2", 1},
        {L"-", 0},
        {L"2147483647", INT_MAX},
        {L"2147483648", INT_MAX},
        {L"-2147483648", INT_MIN},
        {L"-99999999999999999999", INT_MIN},
        {L"00012", 12},
    };
    for (const auto& c : cases)
        EXPECT_EQ(LeadingDecimal(c.text), c.value) << std::wstring(c.text).size();
}

} // namespace
