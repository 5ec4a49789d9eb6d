// SPDX-License-Identifier: GPL-3.0-or-later
// The judge of a configuration against a simulated keyboard: every value the
// wire form cannot hold is named with its place, value and limit, and nothing
// is sent; every value at a limit passes and arrives as it stands, so that a
// write and a comparison of what the keyboard holds agree.
#include "model/ConfigJudge.h"
#include "model/SlotArray.h"
#include "model/TavoModel.h"

#include "sim/inprocess.h"
#include "sim/sim_keyboard.h"

#include "tests/model/model_fixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

namespace {

// Layer indexes as the expected texts name them: 0 is the top layer and 1 the Fn layer.
constexpr int kTop = 0;
constexpr int kFn = 1;

// Sets one key on one layer in one go: its mode, its HW code and its item list. The list is moved
// in, and defaults to empty for modes that carry none.
void Set(CTavoModel& m, int key, int layer, int mode, int hw, CItemList list = CItemList()) {
    m.keyMode[key][layer] = mode;
    m.keyHWCode[key][layer] = hw;
    m.keyList[key][layer] = std::move(list);
}

// The flag picks how a macro is timed. Set, its steps run at the list's Delay, which then travels
// and is judged against 0..65535 with up to 65535 steps. Unset, the recorded pauses carry the
// timing, the Delay is not judged, and 16384 steps is the limit.
CItemList Macro(std::vector<std::wstring> items, bool automatic) {
    CItemList list = List(9, items);
    list.IsAutoInterval = automatic;
    return list;
}

// n steps of a macro: "A Down" alone, or with recorded pauses between them.
std::vector<std::wstring> Steps(int n, bool pauses) {
    std::vector<std::wstring> items;
    for (int i = 0; i < n; ++i) {
        // Pauses go only between steps, never before the first or after the last; a trailing pause
        // is judged "out of place". With pauses, n steps give 2n-1 items, e.g. n = 3 gives A Down,
        // <1 ms>, A Down, <1 ms>, A Down.
        if (pauses && i > 0)
            items.push_back(L"<1 ms>");
        items.push_back(L"A Down");
    }
    return items;
}

// Members are built in declaration order, so the keyboard exists before the in-process attachment
// that refers to it, and both exist before the model opens its device in the constructor.
struct Simulated {
    sim::SimKeyboard keyboard{sim::Model::Vanta};
    sim::InProcessKeyboard attached{keyboard};
    std::unique_ptr<CTavoModel> model = NewModel();

    Simulated() { EXPECT_TRUE(model->device.__createDev()); }
};

using Change = std::function<void(CTavoModel&)>;

// Each bad configuration must yield exactly one finding, with the exact English text. A colour
// finding blocks only the light write and any other finding blocks only the key write. The blocked
// write returns false while the keyboard's count of taken reports stays unchanged.
TEST(ValueJudge, EveryValueTheWireCannotHoldIsNamedAndNothingIsSent) {
    struct Case {
        Change setup;
        const char* text;
    };
    // clang-format off
    const Case cases[] = {
        {[](CTavoModel& m) { Set(m, 5, kTop, 99, 5); }, "key 5 F4, top layer: mode 99 is not 0..8"},
        {[](CTavoModel& m) { Set(m, 5, kFn, -3, 5); }, "key 5 F4, Fn layer: mode -3 is not 0..8"},
        // 300 would arrive as 44, another key.
        {[](CTavoModel& m) { Set(m, 30, kTop, MODE_SINGLE, 300); }, "key 30 W, top layer: HW code 300 is not 1..204"},
        {[](CTavoModel& m) { Set(m, 30, kTop, MODE_MULTIMEDIA, -7); }, "key 30 W, top layer: HW code -7 is not 1..204"},
        {[](CTavoModel& m) { Set(m, 30, kTop, MODE_FUNCTION, 99999); }, "key 30 W, top layer: HW code 99999 is not 1..204"},
        {[](CTavoModel& m) { Set(m, 30, kTop, MODE_SINGLE, 0); }, "key 30 W, top layer: HW code 0 is not 1..204"},
        {[](CTavoModel& m) { Set(m, 2, kFn, MODE_COMBO, 0, List(6, std::vector<std::wstring>(59, L"A"))); },
         "key 2 F1, Fn layer: 59 keys in a combination; a key holds 58 at most"},
        {[](CTavoModel& m) { Set(m, 2, kFn, MODE_EMULATE, 0, List(9, std::vector<std::wstring>(57, L"A"))); },
         "key 2 F1, Fn layer: 57 keys in an emulation; a key holds 56 at most"},
        {[](CTavoModel& m) { CItemList l = List(9, {L"A"}); l.Delay = 70000; Set(m, 3, kTop, MODE_EMULATE, 0, l); },
         "key 3 F2, top layer: delay 70000 ms is not 0..65535"},
        {[](CTavoModel& m) { CItemList l = List(9, {L"A"}); l.Delay = -1; Set(m, 3, kTop, MODE_EMULATE, 0, l); },
         "key 3 F2, top layer: delay -1 ms is not 0..65535"},
        // 300 cycles would arrive as 44.
        {[](CTavoModel& m) { CItemList l = Macro({L"A Down"}, false); l.Cycles = 300; Set(m, 3, kTop, MODE_MACRO, 0, l); },
         "key 3 F2, top layer: cycles 300 is not 0..255"},
        {[](CTavoModel& m) { CItemList l = Macro({L"A Down"}, false); l.PlayMode = 3; Set(m, 3, kTop, MODE_MACRO, 0, l); },
         "key 3 F2, top layer: play mode 3 is not 0..2"},
        {[](CTavoModel& m) { CItemList l = Macro({L"A Down"}, true); l.Delay = 65536; Set(m, 3, kTop, MODE_MACRO, 0, l); },
         "key 3 F2, top layer: delay 65536 ms is not 0..65535"},
        // 70000 ms would arrive as 4464.
        {[](CTavoModel& m) { Set(m, 3, kTop, MODE_MACRO, 0, Macro({L"A Down", L"<70000 ms>", L"A UP"}, false)); },
         "key 3 F2, top layer: item 1 '<70000 ms>': pause 70000 ms is not 0..65535"},
        {[](CTavoModel& m) { Set(m, 3, kTop, MODE_MACRO, 0, Macro({L"A Down", L"<-5 ms>", L"A UP"}, false)); },
         "key 3 F2, top layer: item 1 '<-5 ms>': pause -5 ms is not 0..65535"},
        {[](CTavoModel& m) { Set(m, 104, kFn, MODE_MACRO, 0, Macro(Steps(65536, false), true)); },
         "key 104 KPEnter, Fn layer: a macro of 65536 steps; a key holds 65535 at most"},
        {[](CTavoModel& m) { Set(m, 104, kFn, MODE_MACRO, 0, Macro(Steps(16385, true), false)); },
         "key 104 KPEnter, Fn layer: a macro of 16385 steps with recorded pauses; a key holds 16384 at most"},
        // Names that would travel as code 0.
        {[](CTavoModel& m) { Set(m, 58, kTop, MODE_COMBO, 0, List(6, {L"Ctrl", L"C"})); },
         "key 58 C, top layer: item 0 'Ctrl' is not a key name the keyboard knows"},
        {[](CTavoModel& m) { Set(m, 58, kTop, MODE_EMULATE, 0, List(9, {L"A", L"Left CTRL"})); },
         "key 58 C, top layer: item 1 'Left CTRL' is not a key name the keyboard knows"},
        {[](CTavoModel& m) { Set(m, 58, kTop, MODE_MACRO, 0, Macro({L"A Down", L"<5 ms>", L""}, false)); },
         "key 58 C, top layer: item 2 '' is not a key name the keyboard knows"},
        // A pause where a key code travels, and a key where a pause does.
        {[](CTavoModel& m) { Set(m, 58, kTop, MODE_EMULATE, 0, List(9, {L"A", L"<30 ms>"})); },
         "key 58 C, top layer: item 1 '<30 ms>' is a pause out of place"},
        {[](CTavoModel& m) { Set(m, 58, kTop, MODE_MACRO, 0, Macro({L"A Down", L"B Down", L"A UP"}, false)); },
         "key 58 C, top layer: item 1 'B Down' should be a pause between two steps"},
        {[](CTavoModel& m) { Set(m, 58, kTop, MODE_MACRO, 0, Macro({L"A Down", L"<30 ms>"}, false)); },
         "key 58 C, top layer: item 1 '<30 ms>' is a pause out of place"},
        {[](CTavoModel& m) { m.keyColour[9] = {0, 300, 0}; }, "key 9 F8: colour value 300 is not 0..255"},
        {[](CTavoModel& m) { m.keyColour[9] = {-1, 0, 0}; }, "key 9 F8: colour value -1 is not 0..255"},
    };
    // clang-format on
    for (const auto& c : cases) {
        // A fresh keyboard and model for each case, so that one case's change or reports cannot
        // reach the next.
        Simulated s;
        c.setup(*s.model);
        const auto findings = JudgeConfiguration(*s.model);
        ASSERT_EQ(findings.size(), 1u) << c.text;
        EXPECT_EQ(FindingText(findings[0], "en-US"),
                  std::wstring(c.text, c.text + std::strlen(c.text)));
        // The finding's rule decides which write is tried below: a colour finding is checked
        // against writeLightToDevice, and any other finding against writeKeysToDevice.
        const bool colour = findings[0].rule == ValueRule::Colour;
        EXPECT_EQ(findings[0].blocksKeys, !colour) << c.text;
        EXPECT_EQ(findings[0].blocksColours, colour) << c.text;

        // Comparing the taken-report count before and after shows the write stopped before sending
        // anything, not partway through.
        const auto before = s.keyboard.reportsTaken();
        EXPECT_FALSE(colour ? s.model->writeLightToDevice() : s.model->writeKeysToDevice(nullptr))
            << c.text;
        EXPECT_EQ(s.keyboard.reportsTaken(), before) << c.text;
    }
}

// Findings are rendered per language from the same place, value and limit. A long list is capped
// at a given number of lines plus a count of the rest.
TEST(ValueJudge, AFindingIsNamedInTheLocalLanguageToo) {
    auto m = NewModel();
    Set(*m, 30, kFn, MODE_SINGLE, 300);
    const auto findings = JudgeKeys(*m);
    ASSERT_EQ(findings.size(), 1u);
    // The language code only selects the template; the key number, key name, layer and values come
    // from the finding itself.
    EXPECT_EQ(FindingText(findings[0], "zh-CN"),
              L"키 30 W, Fn 레이어: HW 코드 300은(는) 1..204 범위가 아닙니다");
    // A long list of findings is cut to its first lines and a count.
    for (int k = 1; k <= 104; ++k)
        Set(*m, k, kTop, MODE_SINGLE, 0);
    // The model holds 105 findings: the 104 top-layer HW codes of 0 plus the earlier Fn-layer 300
    // on key 30. With 3 lines shown, the text is three lines each ending in a newline and then
    // "... and 102 more", because 105 - 3 = 102.
    const std::wstring lines = FindingLines(JudgeKeys(*m), "en-US", 3);
    EXPECT_EQ(std::count(lines.begin(), lines.end(), L'\n'), 3);
    EXPECT_TRUE(lines.ends_with(L"\n... and 102 more")) << std::string(lines.begin(), lines.end());
}

// Values at the limits, and values that do not travel, pass the judge; what
// is written then reads back as the array the slot was written as, so that a
// write and a comparison agree.
TEST(ValueJudge, ValuesAtTheLimitsPassAndArriveAsTheyStand) {
    // key names the one key whose slots are read back and compared on every layer. setup may
    // change other values the judge must let through.
    struct Case {
        const char* name;
        int key;
        Change setup;
    };
    // clang-format off
    const Case cases[] = {
        {"HW codes 1, 204 and 199", 1, [](CTavoModel& m) { Set(m, 1, kTop, MODE_SINGLE, 1); Set(m, 1, kFn, MODE_SINGLE, 204); }},
        {"double click", 2, [](CTavoModel& m) { Set(m, 2, kTop, MODE_MOUSE, 199); }},
        {"58 keys in a combination", 3, [](CTavoModel& m) { Set(m, 3, kTop, MODE_COMBO, 0, List(6, std::vector<std::wstring>(58, L"Z"))); }},
        {"56 keys in an emulation at 65535 ms", 4, [](CTavoModel& m) {
             CItemList l = List(9, std::vector<std::wstring>(56, L"Z")); l.Delay = 65535; Set(m, 4, kTop, MODE_EMULATE, 0, l); }},
        {"255 cycles, pause 65535 ms", 5, [](CTavoModel& m) {
             CItemList l = Macro({L"A Down", L"<65535 ms>", L"A UP"}, false); l.Cycles = 255; Set(m, 5, kTop, MODE_MACRO, 0, l); }},
        {"0 cycles, pause 0 ms, play mode 2", 6, [](CTavoModel& m) {
             CItemList l = Macro({L"A Down", L"<0 ms>", L"A UP"}, false); l.Cycles = 0; l.PlayMode = 2; Set(m, 6, kTop, MODE_MACRO, 0, l); }},
        {"cycles that do not travel with play mode 1", 7, [](CTavoModel& m) {
             // With play mode 1 the cycle count does not travel, so 300 is not judged, although it
             // would be refused with play modes 0 and 2.
             CItemList l = Macro({L"A Down"}, true); l.Cycles = 300; l.PlayMode = 1; Set(m, 7, kTop, MODE_MACRO, 0, l); }},
        {"a delay that does not travel with recorded pauses", 8, [](CTavoModel& m) {
             // Without the automatic interval the list's Delay does not travel, so 70000 ms passes
             // here. The same value is refused for an emulation or an automatic macro.
             CItemList l = Macro({L"A Down"}, false); l.Delay = 70000; Set(m, 8, kTop, MODE_MACRO, 0, l); }},
        {"16384 steps with recorded pauses", 9, [](CTavoModel& m) { Set(m, 9, kTop, MODE_MACRO, 0, Macro(Steps(16384, true), false)); }},
        {"65535 steps at the interval", 10, [](CTavoModel& m) { Set(m, 10, kTop, MODE_MACRO, 0, Macro(Steps(65535, false), true)); }},
        // Goes out as the empty slot it reads back as: an emulation of no
        // keys used to travel as a record that returned with delay 0.
        {"an emulation without keys", 11, [](CTavoModel& m) { CItemList l = List(9, {}); l.Delay = 70000; Set(m, 11, kTop, MODE_EMULATE, 0, l); }},
        {"a macro without steps", 12, [](CTavoModel& m) { CItemList l = List(9, {}); l.Cycles = 300; Set(m, 12, kTop, MODE_MACRO, 0, l); }},
        {"a slot not set keeps any values", 13, [](CTavoModel& m) { Set(m, 13, kTop, MODE_NOT_SET, 300, List(6, {L"Ctrl"})); }},
    };
    // clang-format on
    for (const auto& c : cases) {
        Simulated s;
        c.setup(*s.model);
        // The judge must find nothing, and the write must then succeed. A failure here means a
        // limit was judged one step too tight.
        EXPECT_TRUE(JudgeConfiguration(*s.model).empty()) << c.name;
        ASSERT_TRUE(s.model->writeKeysToDevice(nullptr)) << c.name;

        // A second model reads back from the keyboard itself after the writer's device is closed.
        // The comparison then rests on what the keyboard holds and not on the writer's memory.
        s.model->device.__closeDev();
        auto reader = NewModel();
        ASSERT_TRUE(reader->device.__createDev());
        // All key definitions are read from the device first; getKeyConfiguration below then
        // fetches one slot of what was read.
        ASSERT_TRUE(reader->device.readKeyDefinationFromDev(nullptr));
        // Both layers are compared, including the one the case left untouched, so that a write
        // that spills into the other layer shows up.
        for (int l = 0; l < CTavoModel::kLayers; ++l) {
            // SlotDefinitionArray gives the array the slot is written as. An empty one, as for a
            // slot not set or a list without items, reads back as the two zeros of an empty slot.
            std::vector<int> expected = SlotDefinitionArray(*s.model, c.key, l);
            if (expected.empty())
                expected = {0, 0};
            // The buffer has 8 spare cells filled with -7. DefinitionLength then trims to the
            // length the definition itself states, and any cells the read left untouched stay
            // visibly distinct from written zeros.
            std::vector<int> held(expected.size() + 8, -7);
            ASSERT_TRUE(reader->device.getKeyConfiguration(l, c.key, held.data(),
                                                           static_cast<int>(held.size())));
            held.resize(DefinitionLength(held));
            // Equality here is what keeps a later comparison of the keyboard against the model
            // from reporting a difference right after a successful write.
            EXPECT_EQ(held, expected) << c.name << ", layer " << l;
        }
    }
}

} // namespace
