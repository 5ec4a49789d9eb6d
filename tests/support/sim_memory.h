// SPDX-License-Identifier: GPL-3.0-or-later
// What a simulated keyboard keeps of a configuration (every slot's record
// blocks and the light area), for tests that check it came through a
// transfer whole.
#pragma once

#include "sim/sim_keyboard.h"

#include <array>
#include <cstdint>
#include <vector>

namespace testing_support {

struct SimMemory {
    std::vector<std::vector<std::uint8_t>> slots;
    std::array<std::uint8_t, sim::SimKeyboard::kLightBytes> light{};
    bool operator==(const SimMemory&) const = default;
};

inline SimMemory memoryOf(const sim::SimKeyboard& keyboard) {
    SimMemory memory;
    for (int i = 0; i < sim::SimKeyboard::kSlots; ++i)
        memory.slots.push_back(keyboard.slot(i));
    memory.light = keyboard.light();
    return memory;
}

} // namespace testing_support
