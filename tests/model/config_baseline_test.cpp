// SPDX-License-Identifier: GPL-3.0-or-later
// What the keyboard and the open profile hold beside the configuration being
// edited: a write counts for what it sent, a read for what it brought, a
// profile for what was opened or saved; list views never count as changes.
#include "model/TavoModel.h"
#include "sim/inprocess.h"
#include "sim/sim_keyboard.h"
#include "tests/model/model_fixture.h"
#include "tests/support/temp_dir.h"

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

// A slot is compared with the keyboard by what it travels as: a slot not set
// keeps the code and list it had aside (a read leaves them), which the
// keyboard never sees. The marks on leaving follow the slots, and colours
// count only where the model has a backlight.
TEST(KeyboardBaseline, SlotsCompareByWhatTravelsAndTheMarksFollowThem) {
    Simulated s;
    CTavoModel& m = *s.model;
    m.keyHWCode[12][0] = 99;
    m.keyList[12][0] = List(6, {L"A", L"B"});
    m.settleNotWritten();
    EXPECT_FALSE(m.slotNotOnKeyboard(12, 0));
    EXPECT_EQ(m.keysNotWritten, 0);

    m.keyMode[12][0] = MODE_COMBO;
    m.settleNotWritten();
    EXPECT_TRUE(m.slotNotOnKeyboard(12, 0));
    EXPECT_EQ(m.keysNotWritten, 1);
    // Back by hand to what travels as the keyboard's: no longer marked.
    m.keyMode[12][0] = MODE_NOT_SET;
    m.settleNotWritten();
    EXPECT_EQ(m.keysNotWritten, 0);

    m.keyColour[7] = {1, 1, 1};
    m.settleNotWritten();
    EXPECT_EQ(m.coloursNotWritten, 1);
    m.deviceType = 2; // a Corv holds no colours
    ASSERT_FALSE(m.traits().backlight);
    m.settleNotWritten();
    EXPECT_EQ(m.coloursNotWritten, 0);
}

// A write that failed: with a read-back, the keyboard holds what was sent
// except where the read-back says otherwise; without one, nothing of that
// part is known until the next write or read.
TEST(KeyboardBaseline, AFailedWriteCountsForWhatItsReadBackProved) {
    Simulated s;
    CTavoModel& m = *s.model;
    m.keyMode[3][0] = MODE_SINGLE;
    m.keyHWCode[3][0] = 5;
    m.keyMode[4][1] = MODE_SINGLE;
    m.keyHWCode[4][1] = 6;
    ASSERT_TRUE(m.writeKeysToDevice(nullptr));
    KeyboardDifferences found;
    found.keysCompared = true;
    SlotDifference lost;
    lost.key = 3;
    lost.layer = 0;
    lost.held = {0, 0};
    found.slots.push_back(lost);
    m.keyboardTookWriteExcept(found);
    EXPECT_TRUE(m.slotNotOnKeyboard(3, 0));
    EXPECT_FALSE(m.slotNotOnKeyboard(4, 1));
    EXPECT_FALSE(m.slotNotOnKeyboard(5, 0));
    EXPECT_TRUE(m.slotHeldOtherwise(3, 0));
    EXPECT_EQ(m.keysNotWritten, 1);
    EXPECT_EQ(m.coloursNotWritten, 0) << "a key write leaves the colours";

    m.keyboardHoldsUnknown(true);
    for (int k = 1; k <= 104; ++k)
        EXPECT_TRUE(m.slotNotOnKeyboard(k, 0)) << k;
    EXPECT_FALSE(m.colourNotOnKeyboard(3));
    ASSERT_TRUE(m.readKeysFromDevice(nullptr));
    EXPECT_FALSE(m.slotNotOnKeyboard(4, 1));
    EXPECT_FALSE(m.slotNotOnKeyboard(5, 0));
    EXPECT_EQ(m.keysNotWritten, 0);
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
