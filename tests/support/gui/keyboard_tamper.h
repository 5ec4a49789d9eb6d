// SPDX-License-Identifier: GPL-3.0-or-later
// Changing what the simulated keyboard holds behind the program's back, at
// the pause a device operation takes after a write and before reading it
// back: as a keyboard that lost or changed what it took would.
#pragma once

#include "sim/sim_keyboard.h"

#include <cstddef>
#include <cstdint>
#include <functional>

namespace tamper_test {

// Key key (1..104) on layer (0 top, 1 Fn) as the keyboard stores it.
int slotOf(int key, int layer);
// Slot s goes back to never written; false when the state would not load.
bool forgetSlot(sim::SimKeyboard& keyboard, int s);
// Byte i of the light area (key k's red is 3 * (k - 1)) takes value.
bool setLightByte(sim::SimKeyboard& keyboard, std::size_t i, std::uint8_t value);

// While one lives, the workers' pauses take no time and the first one runs
// act on the worker's thread (a later one again after rearm); the pause
// before it is put back at its end.
class InFirstPause {
  public:
    explicit InFirstPause(std::function<void()> act);
    ~InFirstPause();
    InFirstPause(const InFirstPause&) = delete;
    InFirstPause& operator=(const InFirstPause&) = delete;
    void rearm(std::function<void()> act);
    // How many pauses there were.
    int pauses() const;
};

} // namespace tamper_test
