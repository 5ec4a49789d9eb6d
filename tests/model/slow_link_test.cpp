// SPDX-License-Identifier: GPL-3.0-or-later
// Transfers over a slow link: the link holds written reports ahead of the
// keyboard, so a request written after a write is answered only once the
// keyboard has taken everything before it. That wait is the link's, not a
// silent keyboard's: the exchange succeeds, with the keyboard's own answer.
#include "model/TavoModel.h"

#include "hwi/TavoHWI.h"
#include "sim/inprocess.h"
#include "sim/sim_keyboard.h"

#include <gtest/gtest.h>

#include <array>
#include <functional>
#include <memory>

namespace {

std::unique_ptr<CTavoModel> newModel() {
    auto m = std::make_unique<CTavoModel>();
    m->BuildKeyTables();
    m->language = "en-US";
    m->ResetKeySettings();
    return m;
}

using Colours = decltype(CTavoModel::keyColour);

Colours colours(int seed) {
    Colours c{};
    for (int k = 1; k < CTavoModel::kKeyRows; ++k)
        c[static_cast<std::size_t>(k)] = {(k * 7 + seed) % 256, seed, (255 - k) % 256};
    return c;
}

TEST(SlowLink, WritesAreConfirmedAndReadsAfterThemAnswered) {
    // Each row's link is slower per report than the reply time-out (300 ms
    // in tests) allows for the reports written ahead of its request, and as
    // fast as the row allows, so that the table stays quick.
    const struct {
        const char* name;
        int latencyUs;
        std::function<bool(CTavoModel&)> run;
        std::function<void(const CTavoModel&, const sim::SimKeyboard&)> check;
    } cases[] = {
        {"write keys, confirm", 8000,
         [](CTavoModel& m) {
             m.keyMode[5][0] = MODE_SINGLE;
             m.keyHWCode[5][0] = 44;
             return m.writeKeysToDevice(nullptr) && m.confirmWritesTaken();
         },
         [](const CTavoModel&, const sim::SimKeyboard& k) {
             // Key 5 of the first layer holds one code.
             const auto slot = k.slot(4);
             ASSERT_EQ(slot.size(), 64u);
             EXPECT_EQ(slot[4], 0);
             EXPECT_EQ(slot[5], 1);
         }},
        {"write light, confirm", 35000,
         [](CTavoModel& m) {
             m.keyColour = colours(3);
             return m.writeLightToDevice() && m.confirmWritesTaken();
         },
         [](const CTavoModel&, const sim::SimKeyboard& k) {
             const auto light = k.light();
             EXPECT_EQ(light[3 * 6], colours(3)[7][0]);
             EXPECT_EQ(light[311], colours(3)[104][2]);
         }},
        {"write light, read it back", 35000,
         [](CTavoModel& m) {
             m.keyColour = colours(9);
             if (!m.writeLightToDevice())
                 return false;
             m.keyColour = {};
             return m.readLightFromDevice();
         },
         [](const CTavoModel& m, const sim::SimKeyboard&) { EXPECT_EQ(m.keyColour, colours(9)); }},
        {"write light, read the counters", 35000,
         [](CTavoModel& m) { return m.writeLightToDevice() && m.readPressCounters(); },
         [](const CTavoModel& m, const sim::SimKeyboard&) {
             EXPECT_EQ(m.pressCount[1], 11);
             EXPECT_EQ(m.pressCount[104], 1040);
             EXPECT_EQ(m.mostPressedKey, 104);
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        sim::SimKeyboard keyboard(sim::Model::Vanta);
        keyboard.setTiming({.latencyUs = c.latencyUs});
        std::array<std::uint32_t, 104> counters{};
        for (std::size_t i = 0; i < counters.size(); ++i)
            counters[i] = static_cast<std::uint32_t>(10 * (i + 1) + (i == 0 ? 1 : 0));
        keyboard.setCounters(counters);
        sim::InProcessKeyboard attached(keyboard);
        auto model = newModel();
        ASSERT_TRUE(model->device.__createDev());
        EXPECT_TRUE(c.run(*model));
        c.check(*model, keyboard);
    }
}

} // namespace
