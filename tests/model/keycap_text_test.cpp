// SPDX-License-Identifier: GPL-3.0-or-later
// What a keycap says about its slot: the short label of each mode in both
// languages, macros and emulations by their library names, the tooltip with
// what the keyboard does not hold yet, and the names of a key on a layer.
#include "keytables/KeyTables.h"
#include "model/KeycapText.h"
#include "tests/model/model_fixture.h"
#include "tests/support/traits_param.h"

#include <gtest/gtest.h>

namespace {

constexpr int kKey = 43; // A
constexpr int kFn = 1;

// Built with the fixture's List; kLoginMacro is also the library's Login entry, which lets a slot
// match it.
const CItemList kLoginMacro = List(9, {L"A Down", L"<30 ms>", L"A UP"});
const CItemList kGreeting = List(9, {L"H", L"I"});

// A model with a macro "Login" and an emulation "Greeting" in its libraries,
// and the keyboard holding what it holds now.
std::unique_ptr<CTavoModel> ModelWithLibraries() {
    auto model = NewModel();
    model->predefinedMacros.SetItem(0, L"Login");
    model->predefinedMacros.SetSubList(0, kLoginMacro);
    model->predefinedEmulations.SetItem(0, L"Greeting");
    model->predefinedEmulations.SetSubList(0, kGreeting);
    model->keyboardHoldsCurrent();
    return model;
}

// Writes all three fields of key kKey on the Fn layer, so no case inherits the mode, code or list
// of the one before.
void Assign(CTavoModel& m, int mode, int hw, const CItemList& list) {
    m.keyMode[kKey][kFn] = mode;
    m.keyHWCode[kKey][kFn] = hw;
    m.keyList[kKey][kFn] = list;
}

// The list is taken by value, so the library's own entry keeps its cycle count.
CItemList WithCycles(CItemList list, int cycles) {
    list.Cycles = cycles;
    return list;
}

TEST(KeycapLabel, NamesEachModesAssignmentInBothLanguages) {
    const struct Case {
        const char* what;
        int mode;
        int hw;
        CItemList list;
        const wchar_t* english;
        const wchar_t* local;
    } cases[] = {
        {"not set", MODE_NOT_SET, kKey, {}, L"", L""},
        {"a letter", MODE_SINGLE, 58, {}, L"C", L"C"},
        {"a long key name, shortened", MODE_SINGLE, 74, {}, L"RCtrl", L"RCtrl"},
        {"an arrow", MODE_SINGLE, 88, {}, L"\u2190", L"\u2190"},
        {"a code without a name", MODE_SINGLE, 300, {}, L"-- --", L"-- --"},
        {"a combination", MODE_COMBO, 0, List(6, {L"Left CONTROL", L"C"}), L"Ctrl+C", L"Ctrl+C"},
        {"a combination of three", MODE_COMBO, 0, List(6, {L"Left SHIFT", L"Left Alt", L"DEL"}),
         L"Shift+Alt+Del", L"Shift+Alt+Del"},
        {"an empty combination", MODE_COMBO, 0, List(6, {}), L"Combo", L"키 조합"},
        {"a macro of the library", MODE_MACRO, 0, kLoginMacro, L"Login", L"Login"},
        {"the library's steps played another number of times", MODE_MACRO, 0,
         WithCycles(kLoginMacro, 3), L"Macro", L"매크로"},
        {"a macro no library entry holds", MODE_MACRO, 0, List(9, {L"B Down", L"B UP"}), L"Macro",
         L"매크로"},
        {"an emulation of the library", MODE_EMULATE, 0, kGreeting, L"Greeting", L"Greeting"},
        {"an emulation no entry holds", MODE_EMULATE, 0, List(9, {L"X"}), L"Emulate",
         L"애뮬레이터"},
        {"multimedia", MODE_MULTIMEDIA, 113, {}, L"Vol+", L"Vol+"},
        {"mouse", MODE_MOUSE, 133, {}, L"Mouse Wheel Up", L"Mouse Wheel Up"},
        {"a function", MODE_FUNCTION, 156, {}, L"FN", L"FN"},
        {"power", MODE_POWER, 77, {}, L"Power", L"Power"},
        {"a mode outside the table", 99, 5, {}, L"", L""},
    };
    // One model serves every case; Assign overwrites the slot each time and the language is
    // switched around each label.
    auto model = ModelWithLibraries();
    for (const Case& c : cases) {
        Assign(*model, c.mode, c.hw, c.list);
        model->language = "en-US";
        EXPECT_EQ(KeycapLabel(*model, kKey, kFn), c.english) << c.what;
        model->language = "zh-CN";
        EXPECT_EQ(KeycapLabel(*model, kKey, kFn), c.local) << c.what;
        // The label belongs to its slot alone.
        EXPECT_EQ(KeycapLabel(*model, kKey, 0), L"") << c.what;
    }
}

TEST(KeycapLabel, FollowsTheLibraryEntrysName) {
    auto model = ModelWithLibraries();
    Assign(*model, MODE_MACRO, 0, kLoginMacro);
    // A renamed entry renames the label; once the entry is deleted, the label falls back to Macro.
    model->predefinedMacros.SetItem(0, L"Sign in");
    EXPECT_EQ(KeycapLabel(*model, kKey, kFn), L"Sign in");
    model->predefinedMacros.DeleteItem(0);
    EXPECT_EQ(KeycapLabel(*model, kKey, kFn), L"Macro");
}

TEST(KeycapLabel, NothingOutsideTheKeysAndLayers) {
    auto model = ModelWithLibraries();
    // Keys 0, 105 and -1 lie outside 1 to 104; giving slot 0 a mode still yields no label or
    // tooltip.
    for (int key : {0, 105, -1})
        for (int layer : {0, 1}) {
            model->keyMode[0][layer] = MODE_SINGLE;
            EXPECT_EQ(KeycapLabel(*model, key, layer), L"") << key;
            EXPECT_EQ(KeycapTip(*model, key, layer), L"") << key;
        }
    // Layers 2 and -1 lie outside the two layers and give nothing.
    EXPECT_EQ(KeycapLabel(*model, 1, 2), L"");
    EXPECT_EQ(KeycapLabel(*model, 1, -1), L"");
}

// A row whose name the key name table does not spell would never be used; a
// short form no shorter than its name would gain nothing.
TEST(ShortKeyName, EveryRowStandsForANameOfTheTableAndIsShorter) {
    ASSERT_FALSE(ShortKeyNames().empty());
    for (const ShortKeyNameRow& row : ShortKeyNames()) {
        const std::wstring name = row.name, cap = row.cap;
        int spelled = 0;
        // Counts how many entries of the key name table spell this row's name.
        for (const auto& entry : keytables::kKeyNames)
            spelled += name == entry.name;
        EXPECT_GE(spelled, 1) << std::string(name.begin(), name.end());
        EXPECT_LE(cap.size(), name.size()) << std::string(name.begin(), name.end());
        EXPECT_FALSE(cap.empty());
        EXPECT_EQ(ShortKeyName(name), cap);
    }
    // A name with no row comes back unchanged.
    EXPECT_EQ(ShortKeyName(L"not a key"), L"not a key");
}

class KeycapTipOfProduct : public testing::TestWithParam<hwi::DeviceTraits> {};

// One instance for each product in kDeviceTraits, named by productName.
INSTANTIATE_TEST_SUITE_P(EveryProduct, KeycapTipOfProduct, testing::ValuesIn(hwi::kDeviceTraits),
                         testing_support::productName);

// The tooltip: the key and layer, the whole assignment, and what is not on
// the keyboard yet; the colour only where the keyboard has a backlight.
TEST_P(KeycapTipOfProduct, SaysWhatTheKeyDoesAndWhatIsNotWritten) {
    const hwi::DeviceTraits product = GetParam();
    // The colour line appears only for a product with a backlight.
    const std::wstring colourLine =
        product.backlight ? L"\nIts colour is not on the keyboard yet (LightSet)" : L"";
    const std::wstring colourLocal =
        product.backlight ? L"\n색상이 아직 키보드에 기록되지 않았습니다 (LED설정)" : L"";
    const struct Case {
        const char* what;
        void (*change)(CTavoModel&);
        const wchar_t* english;
        std::wstring englishAfter; // appended to english
        const wchar_t* local;
        std::wstring localAfter;
    } cases[] = {
        {"nothing set, nothing changed", [](CTavoModel&) {}, L"", L"", L"", L""},
        {"a combination, written",
         [](CTavoModel& m) {
             Assign(m, MODE_COMBO, 0, List(6, {L"Left CONTROL", L"C"}));
             // Marked as held after the assignment, so the tooltip adds no line about writing.
             m.keyboardHoldsCurrent();
         },
         L"A, Fn layer\nCombo: Left CONTROL | C", L"", L"A, Fn 레이어\n키 조합: Left CONTROL | C",
         L""},
        {"a named macro, not written", [](CTavoModel& m) { Assign(m, MODE_MACRO, 0, kLoginMacro); },
         L"A, Fn layer\nMacro \"Login\": A,30,A\nNot written to the keyboard yet (WriteKeys)", L"",
         L"A, Fn 레이어\n매크로 \"Login\": A,30,A\n아직 키보드에 기록되지 않았습니다 (설정적용)",
         L""},
        {"a slot cleared and not written",
         [](CTavoModel& m) {
             // First set and marked as held, then cleared: the tooltip keeps only the line that
             // says the change is not written.
             Assign(m, MODE_SINGLE, 58, {});
             m.keyboardHoldsCurrent();
             Assign(m, MODE_NOT_SET, kKey, {});
         },
         L"A, Fn layer\nNot written to the keyboard yet (WriteKeys)", L"",
         L"A, Fn 레이어\n아직 키보드에 기록되지 않았습니다 (설정적용)", L""},
        {"a colour not written",
         [](CTavoModel& m) {
             // The colour changes after the slot is marked as held, so only the colour is pending,
             // and only a product with a backlight says so.
             Assign(m, MODE_POWER, 77, {});
             m.keyboardHoldsCurrent();
             m.keyColour[kKey] = {255, 0, 0};
         },
         L"A, Fn layer\nPower: Power", colourLine, L"A, Fn 레이어\n전원 기능: Power", colourLocal},
    };
    for (const Case& c : cases) {
        // A fresh model for each case, so earlier changes never carry over; deviceType is set
        // before the change runs.
        auto model = ModelWithLibraries();
        model->deviceType = product.deviceType;
        c.change(*model);
        model->language = "en-US";
        EXPECT_EQ(KeycapTip(*model, kKey, kFn), c.english + c.englishAfter) << c.what;
        model->language = "zh-CN";
        EXPECT_EQ(KeycapTip(*model, kKey, kFn), c.local + c.localAfter) << c.what;
    }
}

TEST(KeyOnLayerName, NamesTheCapAndTheLayer) {
    const struct {
        int key;
        int layer;
        const char* language;
        const wchar_t* name;
    } cases[] = {
        {43, 1, "en-US", L"A, Fn layer"},        {43, 0, "en-US", L"A, top layer"},
        {70, 0, "zh-CN", L"Space, 기본 레이어"}, {104, 1, "zh-CN", L"KPEnter, Fn 레이어"},
        {1, 1, "de-DE", L"Esc, Fn layer"},
    };
    // A language outside the two, such as de-DE, gets the English layer name.
    for (const auto& c : cases)
        EXPECT_EQ(KeyOnLayerName(c.key, c.layer, c.language), c.name) << c.key;
    // Layer 2 is outside the two layers and gets an empty name.
    EXPECT_EQ(LayerName(2, "en-US"), L"");
}

} // namespace
