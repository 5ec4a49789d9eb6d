// SPDX-License-Identifier: GPL-3.0-or-later
// Transfers between the configuration model and a simulated keyboard: the
// arrays each kind of assignment becomes, what reading them back makes of the
// slots, colours and press counters, and what a failed transfer leaves.
#include "model/TavoModel.h"

#include "hwi/TavoHWI.h"
#include "platform/hid_memory.h"
#include "platform/window.h"
#include "sim/inprocess.h"
#include "sim/sim_keyboard.h"

#include "tests/model/model_fixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdint>
#include <memory>
#include <numeric>
#include <ostream>
#include <string>
#include <vector>

namespace {

using Array = std::vector<int>;

constexpr int kHW_A = 43; // the HW code of the key named "A"
constexpr int kHW_B = 60; // "B"
constexpr int kHW_C = 58; // "C"

// Members are initialised in declaration order. The simulated keyboard is therefore attached
// before the model exists, and the constructor's __createDev can open it.
struct Simulated {
    sim::SimKeyboard keyboard{sim::Model::Vanta};
    sim::InProcessKeyboard attached{keyboard};
    // Collects the messages a transfer posts to the window handle; Progress reads them back.
    platform::MessageQueueWindow window;
    std::unique_ptr<CTavoModel> model = NewModel();

    Simulated() { EXPECT_TRUE(model->device.__createDev()); }

    // A second model that reads the keyboard on its own: the first one's
    // device is closed so that the keyboard is free.
    std::unique_ptr<CTavoModel> Reader() {
        // From here on, the tests read only through the returned model, because the first model's
        // device stays closed.
        model->device.__closeDev();
        auto reader = NewModel();
        EXPECT_TRUE(reader->device.__createDev());
        return reader;
    }

    Array Slot(CTavoModel& m, int layer, int key) {
        // Every element starts at -7, so any element the library does not fill shows as -7, just
        // as in Padded. The library is given room for 128 elements.
        Array v(128, -7);
        EXPECT_TRUE(m.device.getKeyConfiguration(layer, key, v.data(), static_cast<int>(v.size())));
        return v;
    }

    // Keeps the wParam of each UM_DEVICE_PROGRESS message in the order take() returns them; all
    // other messages are dropped.
    std::vector<std::uintptr_t> Progress() {
        std::vector<std::uintptr_t> steps;
        for (const auto& message : window.take())
            if (message.message == platform::UM_DEVICE_PROGRESS)
                steps.push_back(message.wParam);
        return steps;
    }

    // Sends arrays straight through the library, as a keyboard programmed
    // elsewhere would hold them.
    void Program(const std::vector<std::pair<int, Array>>& slotsOfLayer0) {
        // A failed ASSERT in this void helper ends only the helper, not the calling test. Nothing
        // is sent until the whole layer-0 table has been set.
        ASSERT_TRUE(model->device.prepare());
        // Each pair is copied, so the library gets data() of a local copy of the array.
        for (auto [key, v] : slotsOfLayer0)
            ASSERT_TRUE(
                model->device.setKeyConfiguration(0, key, v.data(), static_cast<int>(v.size())))
                << key;
        ASSERT_TRUE(model->device.writeKeyConfigurationToDev(nullptr));
    }
};

// The array the library was left with; elements after it are -7.
Array Padded(Array v, std::size_t size = 128) {
    // A shorter array is filled up with -7 and a longer one is cut. Example: {0, 1, 0x41} becomes
    // those 3 values followed by 125 elements of -7.
    v.resize(size, -7);
    return v;
}

// Everything a transfer may change in the model, to check that a failed one
// changed nothing.
struct Snapshot {
    std::vector<int> values;
    std::vector<std::wstring> texts;

    explicit Snapshot(const CTavoModel& m) {
        // The snapshot covers every row up to kKeyRows, row 0 included, and always in the same
        // order. Comparing the two vectors then compares the snapshots field by field.
        for (int k = 0; k < CTavoModel::kKeyRows; ++k) {
            for (int l = 0; l < CTavoModel::kLayers; ++l) {
                const CItemList& list = m.keyList[k][l];
                values.insert(values.end(),
                              {m.keyMode[k][l], m.keyHWCode[k][l], list.SizeOfView,
                               list.ViewStartAt, list.CursorPos, list.Cycles, list.IsAutoInterval,
                               list.Delay, list.PlayMode, list.Count()});
                texts.insert(texts.end(), list.items.begin(), list.items.end());
            }
            values.insert(values.end(), m.keyColour[k].begin(), m.keyColour[k].end());
            values.push_back(m.pressCount[k]);
        }
        values.push_back(m.mostPressedKey);
        values.push_back(m.leastPressedKey);
    }
    // The failure output gives only the sizes and a sum of the values, so two different snapshots
    // can print the same. The sum uses long long so that counts near 2^32 do not overflow it.
    bool operator==(const Snapshot&) const = default;
    // Where two snapshots part, for the failure message.
    friend void PrintTo(const Snapshot& s, std::ostream* out) {
        *out << s.values.size() << " values, " << s.texts.size() << " texts, sum "
             << std::accumulate(s.values.begin(), s.values.end(), 0LL);
    }
};

// A configuration that uses every kind of assignment on both layers.
void AssignEveryMode(CTavoModel& m) {
    // The list defaults to an empty CItemList, so the single-code assignments leave their slot's
    // list empty.
    auto set = [&m](int key, int layer, int mode, int hw, CItemList list = CItemList()) {
        m.keyMode[key][layer] = mode;
        m.keyHWCode[key][layer] = hw;
        m.keyList[key][layer] = list;
    };
    set(1, 0, MODE_SINGLE, kHW_A);
    set(2, 1, MODE_COMBO, 0, List(6, {L"A", L"B", L"C"}));
    // Pauses of 50 and 20 ms sit between the events. The macro plays 3 times.
    CItemList macro =
        List(9, {L"A Down", DelayItemText(50), L"A UP", DelayItemText(20), L"B Down"});
    macro.Cycles = 3;
    set(3, 0, MODE_MACRO, 0, macro);
    CItemList emulate = List(9, {L"C", L"B"});
    emulate.Delay = 250;
    set(4, 1, MODE_EMULATE, 0, emulate);
    set(5, 0, MODE_MULTIMEDIA, 110);
    set(6, 1, MODE_MOUSE, 199);
    set(7, 0, MODE_FUNCTION, 140);
    set(104, 1, MODE_POWER, 76);
}

// --- Writing the keys -------------------------------------------------------

TEST(WriteKeys, EachKindOfAssignmentBecomesItsArray) {
    // The expected arrays show the three layouts. A code list is {0, count, codes…}. An emulation
    // is {1, delay, count, codes…}. A macro is {2, play mode, cycles, recorded flag, delay, count,
    // codes and pauses}. The double click code 199 travels as two left clicks, 130 and 130. A Down
    // and an UP event of A both send code A.
    struct Case {
        const char* name;
        int layer, key, mode, hw;
        CItemList list;
        Array expected;
    };
    CItemList autoMacro = List(9, {L"A Down", L"A UP"});
    autoMacro.IsAutoInterval = true;
    autoMacro.PlayMode = 1;
    autoMacro.Cycles = 5;
    autoMacro.Delay = 40;
    // With play mode 0 the cycles are sent (5); with play mode 1 they go out as 0.
    CItemList autoMacroOnce = autoMacro;
    autoMacroOnce.PlayMode = 0;
    // Expected array: {2, 0, 2, 1, 0, 2, A, 50, A}. The flag 1 marks recorded pauses, the delay
    // goes out as 0, and count 2 counts only the codes, with the pause of 50 between them.
    CItemList recorded = List(9, {L"A Down", DelayItemText(50), L"A UP"});
    recorded.Cycles = 2;
    recorded.Delay = 99; // not sent when the recorded pauses play
    CItemList emulate = List(9, {L"B", L"C"});
    emulate.Delay = 300;
    // clang-format off
    const Case cases[] = {
        {"single on the Fn layer", 1, 3, MODE_SINGLE, 0x41, {}, {0, 1, 0x41}},
        {"double click", 0, 10, MODE_MOUSE, 199, {}, {0, 2, 130, 130}},
        {"other mouse function", 0, 11, MODE_MOUSE, 128, {}, {0, 1, 128}},
        {"multimedia", 1, 12, MODE_MULTIMEDIA, 110, {}, {0, 1, 110}},
        {"function", 0, 13, MODE_FUNCTION, 140, {}, {0, 1, 140}},
        {"power", 0, 14, MODE_POWER, 76, {}, {0, 1, 76}},
        {"combo", 0, 15, MODE_COMBO, 0, List(6, {L"A", L"B", L"C"}), {0, 3, kHW_A, kHW_B, kHW_C}},
        {"emulation", 1, 16, MODE_EMULATE, 0, emulate, {1, 300, 2, kHW_B, kHW_C}},
        {"macro at the interval, play mode 1", 0, 17, MODE_MACRO, 0, autoMacro, {2, 1, 0, 0, 40, 2, kHW_A, kHW_A}},
        {"macro at the interval, play mode 0", 0, 18, MODE_MACRO, 0, autoMacroOnce, {2, 0, 5, 0, 40, 2, kHW_A, kHW_A}},
        {"macro with recorded pauses", 1, 104, MODE_MACRO, 0, recorded, {2, 0, 2, 1, 0, 2, kHW_A, 50, kHW_A}},
    };
    // clang-format on
    Simulated s;
    // Every case uses its own key and layer, so one write carries all of them.
    for (const auto& c : cases) {
        s.model->keyMode[c.key][c.layer] = c.mode;
        s.model->keyHWCode[c.key][c.layer] = c.hw;
        s.model->keyList[c.key][c.layer] = c.list;
    }
    // A slot not set keeps whatever HW code and list it has out of the array.
    s.model->keyHWCode[20][0] = 0x41;
    // Even with a HW code and a list, a slot whose mode is not set goes out as {0, 0}.
    s.model->keyList[20][0] = List(6, {L"A"});
    ASSERT_TRUE(s.model->writeKeysToDevice(s.window.handle()));

    for (const auto& c : cases)
        EXPECT_EQ(s.Slot(*s.model, c.layer, c.key), Padded(c.expected)) << c.name;
    EXPECT_EQ(s.Slot(*s.model, 0, 20), Padded({0, 0}));
    // 104 keys on 2 layers make 208 slots, reported as steps 0 to 207 in order.
    std::vector<std::uintptr_t> all(208);
    std::iota(all.begin(), all.end(), 0);
    EXPECT_EQ(s.Progress(), all);

    // What the keyboard holds is what the library sent: reading it back with
    // another device object gives the same arrays.
    auto reader = s.Reader();
    ASSERT_TRUE(reader->device.readKeyDefinationFromDev(nullptr));
    for (const auto& c : cases)
        EXPECT_EQ(s.Slot(*reader, c.layer, c.key), Padded(c.expected)) << c.name;
}

TEST(WriteKeys, ANewConfigurationWritesOnlyEmptySlots) {
    // Key 1 holds a single code and key 50 an emulation, both written before the fresh model
    // exists.
    Simulated s;
    // Left on the keyboard by an earlier write, and in the library's table.
    s.Program({{1, {0, 1, 0x41}}, {50, {1, 30, 1, 0x42}}});
    auto fresh = NewModel();
    // The keyboard is freed so that the fresh model can open it.
    s.model->device.__closeDev();
    ASSERT_TRUE(fresh->device.__createDev());
    // Nothing is assigned in the fresh model, so its write puts {0, 0} into all 208 slots and
    // replaces what Program left.
    ASSERT_TRUE(fresh->writeKeysToDevice(nullptr));

    fresh->device.__closeDev();
    auto reader = NewModel();
    ASSERT_TRUE(reader->device.__createDev());
    ASSERT_TRUE(reader->device.readKeyDefinationFromDev(nullptr));
    for (int l = 0; l < 2; ++l)
        for (int k = 1; k <= 104; ++k)
            ASSERT_EQ(s.Slot(*reader, l, k), Padded({0, 0})) << l << " " << k;
}

TEST(WriteKeys, AnAssignmentTheLibraryRefusesSendsNothing) {
    Simulated s;
    s.model->keyMode[1][0] = MODE_SINGLE;
    s.model->keyHWCode[1][0] = kHW_A;
    // More codes than one definition block carries.
    s.model->keyMode[2][0] = MODE_COMBO;
    // 59 codes is one more than the 58 that the long-list test shows a block can carry.
    s.model->keyList[2][0] = List(6, std::vector<std::wstring>(59, L"A"));
    const auto before = s.keyboard.reportsTaken();
    // The refusal comes before any report is sent. Key 1's valid assignment does not reach the
    // keyboard either, and no progress is posted.
    EXPECT_FALSE(s.model->writeKeysToDevice(s.window.handle()));
    EXPECT_EQ(s.keyboard.reportsTaken(), before);
    EXPECT_TRUE(s.Progress().empty());
}

// --- Reading the keys back ---------------------------------------------------

TEST(ReadKeys, EveryKindOfAssignmentComesBack) {
    Simulated s;
    AssignEveryMode(*s.model);
    ASSERT_TRUE(s.model->writeKeysToDevice(nullptr));
    auto r = s.Reader();
    ASSERT_TRUE(r->readKeysFromDevice(s.window.handle()));
    EXPECT_EQ(s.Progress().size(), 208u);

    EXPECT_EQ(r->keyMode[1][0], MODE_SINGLE);
    EXPECT_EQ(r->keyHWCode[1][0], kHW_A);

    // Lists come back as plain key names with fresh view and play settings.
    const CItemList& combo = r->keyList[2][1];
    EXPECT_EQ(r->keyMode[2][1], MODE_COMBO);
    EXPECT_EQ(combo.items, (std::vector<std::wstring>{L"A", L"B", L"C"}));
    EXPECT_EQ(combo.SizeOfView, 6);
    EXPECT_EQ(combo.subLists.size(), 3u);

    const CItemList& macro = r->keyList[3][0];
    EXPECT_EQ(r->keyMode[3][0], MODE_MACRO);
    // Down and UP events come back as plain key names, while pauses keep their "<n ms>" text. The
    // delay reads 0 because a macro with recorded pauses sends none.
    EXPECT_EQ(macro.items, (std::vector<std::wstring>{L"A", L"<50 ms>", L"A", L"<20 ms>", L"B"}));
    EXPECT_EQ(macro.SizeOfView, 9);
    EXPECT_FALSE(macro.IsAutoInterval);
    EXPECT_EQ(macro.Cycles, 3);
    EXPECT_EQ(macro.PlayMode, 0);
    EXPECT_EQ(macro.Delay, 0);

    const CItemList& emulate = r->keyList[4][1];
    EXPECT_EQ(r->keyMode[4][1], MODE_EMULATE);
    EXPECT_EQ(emulate.items, (std::vector<std::wstring>{L"C", L"B"}));
    EXPECT_EQ(emulate.SizeOfView, 9);
    EXPECT_EQ(emulate.Delay, 250);
    EXPECT_EQ(emulate.Cycles, 1);

    const std::tuple<int, int, int, int> codes[] = {{5, 0, MODE_MULTIMEDIA, 110},
                                                    {6, 1, MODE_MOUSE, 199},
                                                    {7, 0, MODE_FUNCTION, 140},
                                                    {104, 1, MODE_POWER, 76}};
    for (const auto& [key, layer, mode, hw] : codes) {
        EXPECT_EQ(r->keyMode[key][layer], mode) << key;
        EXPECT_EQ(r->keyHWCode[key][layer], hw) << key;
    }

    // Everything else is not set, on both layers.
    int assigned = 0;
    for (int k = 1; k <= 104; ++k)
        for (int l = 0; l < 2; ++l)
            assigned += r->keyMode[k][l] != MODE_NOT_SET;
    // The eight slots are exactly those AssignEveryMode sets.
    EXPECT_EQ(assigned, 8);
}

TEST(ReadKeys, MacroSettingsComeBackAsTheyTravel) {
    struct Case {
        const char* name;
        Array sent;
        int playMode, cycles, delay;
        bool autoInterval;
        std::vector<std::wstring> items;
    };
    const Case cases[] = {
        // Play modes other than 0 travel without their cycles.
        {"interval, play mode 1", {2, 1, 0, 0, 40, 2, kHW_A, kHW_B}, 1, 0, 40, true, {L"A", L"B"}},
        {"interval, play mode 0", {2, 0, 5, 0, 40, 1, kHW_C}, 0, 5, 40, true, {L"C"}},
        {"one recorded step", {2, 2, 0, 1, 0, 1, kHW_A}, 2, 0, 0, false, {L"A"}},
        {"recorded pauses",
         {2, 0, 1, 1, 0, 3, kHW_A, 7, kHW_B, 1000, kHW_C},
         0,
         1,
         0,
         false,
         {L"A", L"<7 ms>", L"B", L"<1000 ms>", L"C"}},
    };
    Simulated s;
    std::vector<std::pair<int, Array>> slots;
    // Case i goes to key i + 1 on layer 0.
    for (std::size_t i = 0; i < std::size(cases); ++i)
        slots.emplace_back(static_cast<int>(i) + 1, cases[i].sent);
    s.Program(slots);
    ASSERT_TRUE(s.model->readKeysFromDevice(nullptr));
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        const auto& c = cases[i];
        const CItemList& list = s.model->keyList[i + 1][0];
        EXPECT_EQ(s.model->keyMode[i + 1][0], MODE_MACRO) << c.name;
        EXPECT_EQ(list.PlayMode, c.playMode) << c.name;
        EXPECT_EQ(list.Cycles, c.cycles) << c.name;
        EXPECT_EQ(list.Delay, c.delay) << c.name;
        EXPECT_EQ(list.IsAutoInterval, c.autoInterval) << c.name;
        EXPECT_EQ(list.items, c.items) << c.name;
    }
}

// The list holds 120 events and 119 pauses, 239 items in all, so the last index is 238.
TEST(ReadKeys, LongListsSpanningSeveralBlocksComeBackWhole) {
    // A recorded macro of 120 events and 119 pauses, and the largest combo a
    // definition block carries.
    const wchar_t* const names[] = {L"A", L"B", L"C"};
    std::vector<std::wstring> events, expected;
    for (int i = 0; i < 120; ++i) {
        if (i > 0) {
            events.push_back(DelayItemText(i * 3));
            expected.push_back(DelayItemText(i * 3));
        }
        // The names cycle A, B, C while the events alternate Down and UP. The read gives back only
        // the name.
        events.push_back(std::wstring(names[i % 3]) + (i % 2 ? L" UP" : L" Down"));
        expected.push_back(names[i % 3]);
    }
    // 58 codes is the most one block carries; 59 are refused above.
    std::vector<std::wstring> combo(58, L"B");
    Simulated s;
    s.model->keyMode[9][1] = MODE_MACRO;
    s.model->keyList[9][1] = List(9, events);
    s.model->keyMode[10][1] = MODE_COMBO;
    s.model->keyList[10][1] = List(6, combo);
    ASSERT_TRUE(s.model->writeKeysToDevice(nullptr));
    auto r = s.Reader();
    ASSERT_TRUE(r->readKeysFromDevice(nullptr));
    EXPECT_EQ(r->keyMode[9][1], MODE_MACRO);
    EXPECT_EQ(r->keyList[9][1].items, expected);
    EXPECT_EQ(r->keyMode[10][1], MODE_COMBO);
    EXPECT_EQ(r->keyList[10][1].items, combo);
    // Appended one by one, the lists end selected on their last item.
    EXPECT_EQ(r->keyList[9][1].SelectedIndex(), 238);
}

TEST(ReadKeys, AMacroLongerThanTheShortReadRoomComesBackWhole) {
    // 300 recorded events and their pauses: about 600 array elements, more
    // than most slots need, next to slots that need only a few.
    std::vector<std::wstring> events, expected;
    // 300 events and 299 pauses make 599 items. The short combo on the next key checks that the
    // long slot does not run into its neighbour.
    for (int i = 0; i < 300; ++i) {
        if (i > 0) {
            events.push_back(DelayItemText(i));
            expected.push_back(DelayItemText(i));
        }
        events.push_back(i % 2 ? L"C UP" : L"C Down");
        expected.push_back(L"C");
    }
    Simulated s;
    s.model->keyMode[20][0] = MODE_MACRO;
    s.model->keyList[20][0] = List(9, events);
    s.model->keyMode[21][0] = MODE_COMBO;
    s.model->keyList[21][0] = List(6, {L"A", L"B"});
    ASSERT_TRUE(s.model->writeKeysToDevice(nullptr));
    auto r = s.Reader();
    ASSERT_TRUE(r->readKeysFromDevice(nullptr));
    EXPECT_EQ(r->keyMode[20][0], MODE_MACRO);
    EXPECT_EQ(r->keyList[20][0].items, expected);
    EXPECT_EQ(r->keyMode[21][0], MODE_COMBO);
    EXPECT_EQ(r->keyList[21][0].items, (std::vector<std::wstring>{L"A", L"B"}));
}

// Only these values are checked. Among them, 75–77 read as power, 108–125 as multimedia, 126–134,
// 157, 158 and 173 as mouse, and 135–156, 159 and 198 as function. All others, including 0, 199
// and 255, read as single. A lone 199 is single, while the pair {130, 130} reads as 199. The HW
// code always comes back as sent.
TEST(ReadKeys, TheModeOfOneCodeFollowsItsRange) {
    const std::pair<int, int> cases[] = {
        {1, MODE_SINGLE},       {74, MODE_SINGLE},      {75, MODE_POWER},
        {76, MODE_POWER},       {77, MODE_POWER},       {78, MODE_SINGLE},
        {107, MODE_SINGLE},     {108, MODE_MULTIMEDIA}, {110, MODE_MULTIMEDIA},
        {125, MODE_MULTIMEDIA}, {126, MODE_MOUSE},      {130, MODE_MOUSE},
        {134, MODE_MOUSE},      {135, MODE_FUNCTION},   {156, MODE_FUNCTION},
        {157, MODE_MOUSE},      {158, MODE_MOUSE},      {159, MODE_FUNCTION},
        {173, MODE_MOUSE},      {198, MODE_FUNCTION},   {199, MODE_SINGLE},
        {200, MODE_SINGLE},     {0, MODE_SINGLE},       {255, MODE_SINGLE},
    };
    Simulated s;
    std::vector<std::pair<int, Array>> slots;
    for (std::size_t i = 0; i < std::size(cases); ++i)
        slots.emplace_back(static_cast<int>(i) + 1, Array{0, 1, cases[i].first});
    s.Program(slots);
    ASSERT_TRUE(s.model->readKeysFromDevice(nullptr));
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        EXPECT_EQ(s.model->keyMode[i + 1][0], cases[i].second) << cases[i].first;
        EXPECT_EQ(s.model->keyHWCode[i + 1][0], cases[i].first) << cases[i].first;
    }
}

TEST(ReadKeys, TwoCodeArraysAreADoubleClickOnlyWhenBothAreLeftClicks) {
    Simulated s;
    // Only {130, 130} reads as a double click; {130, 131} and {A, B} are two-item combos.
    // Emulations and macros with a count of 0 carry no assignment.
    s.Program({{1, {0, 2, 130, 130}},
               {2, {0, 2, 130, 131}},
               {3, {0, 2, kHW_A, kHW_B}},
               {4, {1, 30, 0}},
               {5, {2, 0, 1, 0, 30, 0}},
               {6, {2, 0, 1, 1, 0, 0}}});
    ASSERT_TRUE(s.model->readKeysFromDevice(nullptr));
    EXPECT_EQ(s.model->keyMode[1][0], MODE_MOUSE);
    EXPECT_EQ(s.model->keyHWCode[1][0], 199);
    EXPECT_EQ(s.model->keyMode[2][0], MODE_COMBO);
    EXPECT_EQ(s.model->keyList[2][0].items.size(), 2u);
    EXPECT_EQ(s.model->keyMode[3][0], MODE_COMBO);
    EXPECT_EQ(s.model->keyList[3][0].items, (std::vector<std::wstring>{L"A", L"B"}));
    // Lists without codes are no assignment.
    for (int key : {4, 5, 6})
        EXPECT_EQ(s.model->keyMode[key][0], MODE_NOT_SET) << key;
}

TEST(ReadKeys, WhatTheReadDoesNotSetStaysAsItWas) {
    struct Case {
        const char* name;
        Array sent;
        int mode;
        bool hwCodeStays, listStays;
    };
    const Case cases[] = {
        {"not set", {0, 0}, MODE_NOT_SET, true, true},
        {"one code", {0, 1, 0x41}, MODE_SINGLE, false, true},
        {"double click", {0, 2, 130, 130}, MODE_MOUSE, false, true},
        {"combo", {0, 2, kHW_A, kHW_B}, MODE_COMBO, true, false},
        {"emulation", {1, 30, 1, kHW_A}, MODE_EMULATE, true, false},
        {"macro", {2, 0, 1, 0, 30, 1, kHW_A}, MODE_MACRO, true, false},
        {"emulation without codes", {1, 30, 0}, MODE_NOT_SET, true, true},
    };
    Simulated s;
    std::vector<std::pair<int, Array>> slots;
    for (std::size_t i = 0; i < std::size(cases); ++i)
        slots.emplace_back(static_cast<int>(i) + 1, cases[i].sent);
    s.Program(slots);

    // Every slot starts as function 150 with the list Q, W, so the test shows which fields the
    // read overwrites.
    CItemList previous = List(6, {L"Q", L"W"});
    previous.Delay = 77;
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        s.model->keyMode[i + 1][0] = MODE_FUNCTION;
        s.model->keyHWCode[i + 1][0] = 150;
        s.model->keyList[i + 1][0] = previous;
    }
    ASSERT_TRUE(s.model->readKeysFromDevice(nullptr));
    // The mode is always replaced. Single-code forms replace the HW code but keep the list. List
    // forms replace the list but keep the HW code. A slot that is not set keeps both.
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        const auto& c = cases[i];
        EXPECT_EQ(s.model->keyMode[i + 1][0], c.mode) << c.name;
        EXPECT_EQ(s.model->keyHWCode[i + 1][0] == 150, c.hwCodeStays) << c.name;
        EXPECT_EQ(s.model->keyList[i + 1][0].SameContent(previous), c.listStays) << c.name;
    }
}

// --- Colours -------------------------------------------------------------------

TEST(Light, ColoursGoOutInKeyOrderAndComeBack) {
    Simulated s;
    // Each key gets a distinct triple, so a shifted or reordered area fails. Key 1 sits at 0–2 and
    // key 104 at 309–311.
    for (int k = 1; k <= 104; ++k)
        s.model->keyColour[k] = {k, 255 - k, (k * 7) % 256};
    ASSERT_TRUE(s.model->writeLightToDevice());
    const auto area = s.keyboard.light();
    for (int k = 1; k <= 104; ++k) {
        EXPECT_EQ(area[3 * (k - 1)], k);
        EXPECT_EQ(area[3 * (k - 1) + 1], 255 - k);
        EXPECT_EQ(area[3 * (k - 1) + 2], (k * 7) % 256);
    }
    auto r = s.Reader();
    ASSERT_TRUE(r->readLightFromDevice());
    for (int k = 1; k <= 104; ++k)
        EXPECT_EQ(r->keyColour[k], s.model->keyColour[k]) << k;
    // Row 0 is no key and stays 0, 0, 0.
    EXPECT_EQ(r->keyColour[0], (std::array<int, 3>{0, 0, 0}));
}

// --- Press counters ------------------------------------------------------------

TEST(PressCounters, MostAndLeastPressedKeys) {
    struct Case {
        const char* name;
        std::vector<std::pair<int, std::uint32_t>> counts; // key, count; 0 elsewhere
        int most, least;
    };
    // When all counters are zero, both results are -1. Zero counts never count as least: for "0,
    // 5, 3" the least is key 3. In a tie the lower key number wins, so keys 10 and 4, both at 9,
    // give 4.
    const Case cases[] = {
        {"all zero", {}, -1, -1},
        {"0, 5, 3", {{2, 5}, {3, 3}}, 2, 3},
        {"tie for most", {{10, 9}, {4, 9}, {50, 1}}, 4, 50},
        {"tie for least", {{30, 2}, {20, 2}, {40, 8}}, 40, 20},
        {"only key 1", {{1, 6}}, 1, 1},
        {"only the last key", {{104, 1}}, 104, 104},
        // The counters are unsigned 32-bit: 2^31 and more are counts like any.
        {"2^32 - 1, 2^31 and 4", {{1, 0xFFFFFFFFu}, {5, 0x80000000u}, {6, 4}}, 1, 6},
        {"2^31 is more than 2^31 - 1", {{3, 0x7FFFFFFFu}, {9, 0x80000000u}}, 9, 3},
        {"2^31 alone", {{70, 0x80000000u}}, 70, 70},
    };
    for (const auto& c : cases) {
        Simulated s;
        // Index 0 holds key 1's counter.
        std::array<std::uint32_t, 104> counters{};
        for (auto [key, count] : c.counts)
            counters[static_cast<std::size_t>(key - 1)] = count;
        s.keyboard.setCounters(counters);
        ASSERT_TRUE(s.model->readPressCounters()) << c.name;
        for (int k = 1; k <= 104; ++k)
            ASSERT_EQ(s.model->pressCount[k],
                      static_cast<PressCount>(counters[static_cast<std::size_t>(k - 1)]))
                << c.name;
        EXPECT_EQ(s.model->mostPressedKey, c.most) << c.name;
        EXPECT_EQ(s.model->leastPressedKey, c.least) << c.name;
    }

    // Every counter at the keyboard's highest count: each one is read, key 1
    // is both the most and the least pressed.
    Simulated full;
    // All counters are equal here, so the lowest key, 1, wins both ties.
    std::array<std::uint32_t, 104> highest;
    highest.fill(0xFFFFFFFFu);
    full.keyboard.setCounters(highest);
    ASSERT_TRUE(full.model->readPressCounters());
    for (int k = 1; k <= 104; ++k)
        ASSERT_EQ(full.model->pressCount[k], kHighestCount) << k;
    EXPECT_EQ(full.model->mostPressedKey, 1);
    EXPECT_EQ(full.model->leastPressedKey, 1);
}

// --- Failed transfers -------------------------------------------------------

// Each operation, run on a model whose configuration and counters are set.
struct Operation {
    const char* name;
    bool (*run)(CTavoModel&, HWND);
    // Only operations with reads set bring keyboard data into the model, and only those are
    // checked for an unchanged snapshot.
    bool reads;
};
const Operation kOperations[] = {
    {"write keys", [](CTavoModel& m, HWND w) { return m.writeKeysToDevice(w); }, false},
    {"write light", [](CTavoModel& m, HWND) { return m.writeLightToDevice(); }, false},
    {"read counters", [](CTavoModel& m, HWND) { return m.readPressCounters(); }, true},
    {"read keys", [](CTavoModel& m, HWND w) { return m.readKeysFromDevice(w); }, true},
    {"read light", [](CTavoModel& m, HWND) { return m.readLightFromDevice(); }, true},
};

void FillModel(CTavoModel& m) {
    AssignEveryMode(m);
    for (int k = 1; k <= 104; ++k) {
        // Counts 1 to 104 agree with the most and least set below, so the snapshot holds a
        // consistent state.
        m.keyColour[k] = {k, k, k};
        m.pressCount[k] = k;
    }
    m.mostPressedKey = 104;
    m.leastPressedKey = 1;
}

TEST(FailedTransfers, NoOperationSucceedsWithoutAnOpenDevice) {
    for (const auto& op : kOperations) {
        // NewModel alone never calls __createDev, so the device is not open.
        auto m = NewModel();
        FillModel(*m);
        const Snapshot before(*m);
        EXPECT_FALSE(op.run(*m, nullptr)) << op.name;
        EXPECT_EQ(Snapshot(*m), before) << op.name;
    }
}

TEST(FailedTransfers, AKeyboardUnpluggedDuringATransferFailsIt) {
    for (const auto& op : kOperations) {
        Simulated s;
        FillModel(*s.model);
        const Snapshot before(*s.model);
        // A write loses the cable after its first reports, a read with its
        // request.
        s.keyboard.setFaults({.disconnectAfter = s.keyboard.reportsTaken() + (op.reads ? 1 : 3)});
        EXPECT_FALSE(op.run(*s.model, nullptr)) << op.name;
        if (op.reads) {
            EXPECT_EQ(Snapshot(*s.model), before) << op.name;
        }
    }
}

TEST(FailedTransfers, AReadTheKeyboardDoesNotAnswerTimesOutAndChangesNothing) {
    for (const auto& op : kOperations) {
        if (!op.reads)
            continue;
        Simulated s;
        FillModel(*s.model);
        const Snapshot before(*s.model);
        // The keyboard takes reports but sends no replies. The read has to give up by itself
        // within 5 seconds of steady time.
        s.keyboard.setFaults({.silent = true});
        const auto start = std::chrono::steady_clock::now();
        EXPECT_FALSE(op.run(*s.model, s.window.handle())) << op.name;
        EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(5)) << op.name;
        EXPECT_EQ(Snapshot(*s.model), before) << op.name;
    }
}

// A keyboard whose answers break off: every reply of the simulated keyboard
// up to a limit arrives, the rest never does.
struct BrokenOff {
    sim::SimKeyboard keyboard{sim::Model::Vanta};
    // The bare memory device stands in for the in-process attachment, so the responder below
    // controls every reply.
    std::shared_ptr<platform::MemoryHidDevice> device =
        std::make_shared<platform::MemoryHidDevice>(0x0483, 0x502b, 1);
    platform::MemoryHidAttachment attachment{device};
    std::shared_ptr<std::size_t> limit = std::make_shared<std::size_t>(SIZE_MAX);
    std::unique_ptr<CTavoModel> model = NewModel();

    BrokenOff() {
        // The lambda captures this to reach the keyboard, so the object must stay where it was
        // constructed. It holds its own copy of the limit pointer, and SIZE_MAX means no replies
        // are cut.
        device->setResponder([this, limit = limit](const platform::Report& out,
                                                   std::vector<platform::Report>& replies) {
            std::vector<platform::Report> all;
            keyboard.handleReport(out, all);
            // For each outgoing report, at most *limit of the keyboard's replies pass.
            all.resize(std::min(all.size(), *limit));
            replies.insert(replies.end(), all.begin(), all.end());
        });
        EXPECT_TRUE(model->device.__createDev());
    }
};

TEST(FailedTransfers, AReadThatBreaksOffChangesNothingInTheModelOrTheLibrary) {
    BrokenOff b;
    // The keyboard holds keys, colours and counts that differ from the model.
    AssignEveryMode(*b.model);
    for (int k = 1; k <= 104; ++k)
        b.model->keyColour[k] = {1, 2, 3};
    ASSERT_TRUE(b.model->writeKeysToDevice(nullptr));
    ASSERT_TRUE(b.model->writeLightToDevice());
    std::array<std::uint32_t, 104> counters{};
    counters.fill(9);
    b.keyboard.setCounters(counters);

    // A fresh device object: its tables hold nothing of what was written.
    b.model->device.__closeDev();
    ASSERT_TRUE(b.model->device.__createDev());
    b.model->ResetKeySettings();
    b.model->markPressCountsNotRead();
    const Snapshot before(*b.model);
    *b.limit = 3; // the first slots, the first light and counter pieces
    for (const auto& op : kOperations) {
        if (op.reads) {
            // Each read gets only part of its answer and has to fail.
            EXPECT_FALSE(op.run(*b.model, nullptr)) << op.name;
        }
    }
    EXPECT_EQ(Snapshot(*b.model), before);

    // The first slot (key 1 of the top layer) and the first colours arrived,
    // but neither the library nor the model took them.
    Array v(8, -7);
    ASSERT_TRUE(b.model->device.getKeyConfiguration(0, 1, v.data(), 8));
    // Key 1 is still {0, 0} in the library, so the partial answer never reached the library's
    // table.
    EXPECT_EQ(v, Padded({0, 0}, 8));
    // 312 is 3 values for each of the 104 keys.
    int light[312] = {};
    ASSERT_TRUE(b.model->device.getKeyboardLightArea(light));
    EXPECT_EQ(light[0], 0);
    EXPECT_EQ(light[311], 0);

    // Once the keyboard answers in full, the same read goes through.
    *b.limit = SIZE_MAX;
    // The same device object now reads everything AssignEveryMode wrote, from key 1 on the top
    // layer to key 104 on the Fn layer.
    ASSERT_TRUE(b.model->readKeysFromDevice(nullptr));
    EXPECT_EQ(b.model->keyMode[1][0], MODE_SINGLE);
    EXPECT_EQ(b.model->keyMode[104][1], MODE_POWER);
}

} // namespace
