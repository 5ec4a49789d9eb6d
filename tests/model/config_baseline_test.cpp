// SPDX-License-Identifier: GPL-3.0-or-later
// What the keyboard and the open profile hold beside the configuration being
// edited: a write counts for what it sent, a read for what it brought, a
// profile for what was opened or saved; list views never count as changes.
#include "TavoModel.h"
#include "inprocess.h"
#include "model_fixture.h"
#include "sim_keyboard.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>

namespace {

TEST(ConfigState, ComparesContentDeeplyButNotTheView) {
    auto model = NewModel();
    model->predefinedMacros.SetItem(0, L"one");
    model->predefinedMacros.SetSubList(0, List(9, {L"A Down", L"A UP"}));
    const ConfigState base = ConfigState::of(*model);

    const struct Case {
        const char* change;
        void (*apply)(CTavoModel&);
        bool same;
    } cases[] = {
        {"the view of a list moves",
         [](CTavoModel& m) {
             m.predefinedMacros.CursorPos = 0;
             m.predefinedMacros.ViewStartAt = 0;
         },
         true},
        {"a library entry's content",
         [](CTavoModel& m) { m.predefinedMacros.subLists[0].SetItem(2, L"B Down"); }, false},
        {"a slot's list", [](CTavoModel& m) { m.keyList[7][1].SetItem(0, L"C"); }, false},
        {"a slot's HW code", [](CTavoModel& m) { m.keyHWCode[104][0] = 3; }, false},
        {"a colour", [](CTavoModel& m) { m.keyColour[1][2] = 9; }, false},
        {"a macro's play count", [](CTavoModel& m) { m.keyList[5][0].Cycles = 4; }, false},
    };
    for (const Case& c : cases) {
        base.applyTo(*model);
        c.apply(*model);
        EXPECT_EQ(ConfigState::of(*model) == base, c.same) << c.change;
    }
    base.applyTo(*model);
    EXPECT_TRUE(ConfigState::of(*model) == base);
}

struct Simulated {
    sim::SimKeyboard keyboard{sim::Model::Vanta};
    sim::InProcessKeyboard attached{keyboard};
    std::unique_ptr<CTavoModel> model = NewModel();
    Simulated() {
        EXPECT_TRUE(model->device.__createDev());
        model->keyboardHoldsCurrent();
    }
};

TEST(KeyboardBaseline, AWriteCountsForWhatItSentNotForEditsMadeSince) {
    Simulated s;
    CTavoModel& m = *s.model;
    m.keyMode[30][0] = MODE_SINGLE;
    m.keyHWCode[30][0] = 5;
    m.keyColour[30] = {10, 20, 30};
    EXPECT_TRUE(m.slotNotOnKeyboard(30, 0));
    EXPECT_FALSE(m.slotNotOnKeyboard(30, 1));
    EXPECT_TRUE(m.colourNotOnKeyboard(30));

    ASSERT_TRUE(m.writeKeysToDevice(nullptr));
    // Edited while the write was on its way, before it was known to be whole.
    m.keyHWCode[31][1] = 6;
    m.keyMode[31][1] = MODE_SINGLE;
    m.keysNotWritten = 1;
    m.keyboardTookKeysWrite();
    EXPECT_FALSE(m.slotNotOnKeyboard(30, 0));
    EXPECT_TRUE(m.slotNotOnKeyboard(31, 1));
    EXPECT_EQ(m.keysNotWritten, 1);
    // A key write sends no colours.
    EXPECT_TRUE(m.colourNotOnKeyboard(30));

    ASSERT_TRUE(m.writeLightToDevice());
    m.keyboardTookColoursWrite();
    EXPECT_FALSE(m.colourNotOnKeyboard(30));
    EXPECT_EQ(m.coloursNotWritten, 0);
}

TEST(KeyboardBaseline, AReadMakesTheConfigurationWhatTheKeyboardHolds) {
    Simulated s;
    CTavoModel& m = *s.model;
    m.keyMode[12][1] = MODE_SINGLE;
    m.keyHWCode[12][1] = 44;
    m.keyColour[12] = {1, 2, 3};
    ASSERT_TRUE(m.writeKeysToDevice(nullptr));
    ASSERT_TRUE(m.writeLightToDevice());
    m.keyboardTookKeysWrite();
    m.keyboardTookColoursWrite();
    m.ResetKeySettings();
    EXPECT_TRUE(m.slotNotOnKeyboard(12, 1));
    EXPECT_TRUE(m.colourNotOnKeyboard(12));

    ASSERT_TRUE(m.readKeysFromDevice(nullptr));
    ASSERT_TRUE(m.readLightFromDevice());
    for (int k = 1; k <= 104; ++k) {
        EXPECT_FALSE(m.slotNotOnKeyboard(k, 0)) << k;
        EXPECT_FALSE(m.slotNotOnKeyboard(k, 1)) << k;
        EXPECT_FALSE(m.colourNotOnKeyboard(k)) << k;
    }
    EXPECT_EQ(m.keyHWCode[12][1], 44);
}

TEST(ProfileBaseline, OpenAndSaveSetWhatTheProfileHolds) {
    testing_support::TempDir dir;
    const std::wstring a = (dir.folder() / "a.pro").wstring();
    const std::wstring b = (dir.folder() / "b.pro").wstring();
    auto m = NewModel();
    m->inProfile = ConfigState::of(*m);
    EXPECT_FALSE(m->differsFromProfile());

    m->keyMode[3][0] = MODE_SINGLE;
    m->keyHWCode[3][0] = 7;
    EXPECT_TRUE(m->differsFromProfile());
    ASSERT_TRUE(m->SaveProfile(a));
    EXPECT_FALSE(m->differsFromProfile());
    EXPECT_EQ(m->profilePath, a);

    m->keyColour[3] = {4, 5, 6};
    EXPECT_TRUE(m->differsFromProfile());
    // Taking the edit back by hand is no change either.
    m->keyColour[3] = {0, 0, 0};
    EXPECT_FALSE(m->differsFromProfile());

    m->keyColour[3] = {4, 5, 6};
    ASSERT_TRUE(m->SaveProfile(b));
    ASSERT_TRUE(m->LoadProfile(a));
    EXPECT_FALSE(m->differsFromProfile());
    EXPECT_EQ(m->profilePath, a);
    // A file that does not open changes neither the profile nor its path.
    EXPECT_FALSE(m->LoadProfile((dir.folder() / "missing.pro").wstring()));
    EXPECT_EQ(m->profilePath, a);
    EXPECT_FALSE(m->differsFromProfile());
}

} // namespace
