// SPDX-License-Identifier: GPL-3.0-or-later
// Comparing a configuration with what a keyboard gave back: the form a
// definition reads back in, which differences count, and how they are named.
#include "model/backup/KeyboardComparison.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

// Builds the tables, then sets the language and resets the key settings; unlike Bench, it leaves
// deviceType at its default.
std::unique_ptr<CTavoModel> NewModel(const std::string& language = "en-US") {
    auto model = std::make_unique<CTavoModel>();
    model->BuildKeyTables();
    model->language = language;
    model->ResetKeySettings();
    return model;
}

// A three-step macro, key down, a 20 ms pause and key up, played cycles times; SetItem at Count()
// appends each step.
CItemList Macro(int cycles) {
    CItemList list(9);
    for (const wchar_t* item : {L"A Down", L"<20 ms>", L"A UP"})
        list.SetItem(list.Count(), item);
    list.Cycles = cycles;
    return list;
}

TEST(KeyboardComparison, DefinitionsReadBackAsTheyTravel) {
    using V = std::vector<int>;
    // Each case pairs a definition as sent with the form it reads back in from the keyboard.
    const struct {
        V sent, travels;
    } cases[] = {
        {{}, {0, 0}},
        {{0, 1, 43}, {0, 1, 43}},
        {{0, 0}, {0, 0}},
        // A macro without steps goes out as an empty slot.
        {{2, 0, 1, 1, 0, 0}, {0, 0}},
        // An emulation without codes is still sent as its block.
        {{1, 30, 0}, {1, 30, 0}},
        // With step delays an even list ends in a pause that is not sent.
        {{2, 0, 1, 1, 0, 2, 43, 50, 60, 70}, {2, 0, 1, 1, 0, 2, 43, 50, 60}},
        // Elements after the definition do not count.
        {{0, 1, 43, 99, 98}, {0, 1, 43}},
        // An array shorter than its header names no definition.
        {{0, 3, 43}, {0, 0}},
        {{7, 1, 2}, {0, 0}},
    };
    // On failure each case prints the array that was sent.
    for (const auto& c : cases)
        EXPECT_EQ(TravelledForm(c.sent), c.travels) << ::testing::PrintToString(c.sent);
}

TEST(KeyboardComparison, SameTextsButOtherSettingsAreADifference) {
    auto profile = NewModel();
    auto keyboard = NewModel();
    // Both sides assign a macro to key 9 on the Fn layer, with the same steps.
    profile->keyMode[9][1] = keyboard->keyMode[9][1] = MODE_MACRO;
    profile->keyList[9][1] = Macro(3);
    keyboard->keyList[9][1] = Macro(5);
    ConfigImage held = KeysImageOf(*keyboard);
    // An arrays index is 104 times the layer plus the key minus 1, so key 9 on the Fn layer is 104
    // + 8 = 112; the 5 at position 2 is the keyboard's cycle count.
    held.arrays[104 + 8] = {2, 0, 5, 1, 0, 2, 43, 20, 43};
    const KeyboardDifferences found = CompareImages(KeysImageOf(*profile), held);
    // Both texts read the same, so the line says the difference lies in the settings.
    EXPECT_EQ(DifferenceLines(found, "en-US", L"profile"),
              std::vector<std::wstring>{
                  L"key 9 F8, Fn layer: profile Macro \"A,20,A\", keyboard Macro \"A,20,A\" "
                  L"(settings differ)"});
    ASSERT_EQ(found.slots.size(), 1u);
    EXPECT_EQ(found.slots[0].key, 9);
    EXPECT_EQ(found.slots[0].layer, 1);
    // The keyboard's own cycles: nothing left to tell.
    held.arrays[104 + 8][2] = 3;
    EXPECT_TRUE(CompareImages(KeysImageOf(*profile), held).none());
}

TEST(KeyboardComparison, ColoursCountOnlyWhereBothSidesHoldThem) {
    auto profile = NewModel();
    auto keyboard = NewModel();
    // Key 9 is red in the profile alone; key 104 has the same colour on both sides.
    profile->keyColour[9] = {255, 0, 0};
    profile->keyColour[104] = {1, 2, 3};
    keyboard->keyColour[104] = {1, 2, 3};
    ConfigImage meant = KeysImageOf(*profile);
    ConfigImage held = KeysImageOf(*keyboard);
    // The comparison includes colours only when both images had colours added to them.
    EXPECT_TRUE(CompareImages(meant, held).none()) << "colours of neither side compared";
    AddColoursOf(*profile, meant);
    EXPECT_TRUE(CompareImages(meant, held).none()) << "the keyboard's side holds no colours";
    AddColoursOf(*keyboard, held);
    const KeyboardDifferences found = CompareImages(meant, held);
    EXPECT_TRUE(found.keysCompared && found.coloursCompared);
    EXPECT_EQ(DifferenceLines(found, "en-US", L"written"),
              std::vector<std::wstring>{L"key 9 F8: colour written ff0000, keyboard 000000"});
    // keysMarked is indexed by key number, and only key 9 is marked.
    const auto marked = found.keysMarked();
    EXPECT_EQ(std::count(marked.begin(), marked.end(), true), 1);
    EXPECT_TRUE(marked[9]);
}

TEST(KeyboardComparison, AReadOfTheKeysOnlyComparesNoColours) {
    auto profile = NewModel();
    profile->keyMode[43][0] = MODE_SINGLE;
    profile->keyHWCode[43][0] = 5;
    ConfigImage meant = KeysImageOf(*profile);
    AddColoursOf(*profile, meant);
    CTavoModel::DeviceRead read;
    // 208 slots, 104 keys on 2 layers, each read back empty as {0, 0}.
    read.arrays.assign(208, {0, 0});
    read.slots.resize(208);
    // Index 42 is key 43 on the top layer; it holds code 4 while the profile has 5, which makes
    // one difference.
    read.arrays[42] = {0, 1, 4};
    read.slots[42].mode = MODE_SINGLE;
    read.slots[42].setsHWCode = true;
    read.slots[42].hwCode = 4;
    const KeyboardDifferences found = CompareImages(meant, ImageOfRead(*profile, read));
    // The read carries no colours, so colours are not compared even though the profile added its
    // own.
    EXPECT_FALSE(found.coloursCompared);
    ASSERT_EQ(found.slots.size(), 1u);
    EXPECT_EQ(found.slots[0].held, (std::vector<int>{0, 1, 4}));
    EXPECT_EQ(found.slots[0].heldText, profile->HWCodeName(4));
}

TEST(KeyboardComparison, ALongListIsCutWithACountInEitherLanguage) {
    auto profile = NewModel();
    ConfigImage meant = KeysImageOf(*profile);
    ConfigImage held = meant;
    for (int s = 0; s < 30; ++s)
        held.arrays[static_cast<std::size_t>(s)] = {0, 1, 4};
    const KeyboardDifferences found = CompareImages(meant, held);
    ASSERT_EQ(found.count(), 30u);
    // With a limit of 20, the 10 differences left over are counted in a closing line.
    const std::wstring english = DifferenceText(found, "en-US", L"written", 20);
    EXPECT_EQ(std::count(english.begin(), english.end(), L'\n'), 20);
    EXPECT_NE(english.find(L"\n... and 10 more"), std::wstring::npos);
    // The local text uses its own words for the keyboard and the count.
    const std::wstring local = DifferenceText(found, "zh-CN", L"기록", 20);
    EXPECT_NE(local.find(L"키보드"), std::wstring::npos);
    EXPECT_NE(local.find(L"\n... 외 10개"), std::wstring::npos);
}

} // namespace
