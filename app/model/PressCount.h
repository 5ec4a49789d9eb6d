// SPDX-License-Identifier: GPL-3.0-or-later
// One key's press counter as the program keeps it. The keyboard counts in 32
// unsigned bits, so every value 0..4294967295 is a count; the counter is held
// in a wider signed type, and "not read" is a value no keyboard can send.
#pragma once

#include <cstdint>

using PressCount = std::int64_t;

// A counter never read from the keyboard.
constexpr PressCount kCountNotRead = -1;

// The highest count the keyboard can hold.
constexpr PressCount kHighestCount = 0xFFFFFFFF;

constexpr bool countRead(PressCount count) {
    return count >= 0;
}

// A counter as the library hands it over: its 32 bits in an int (the library's
// form), whatever the sign they read as.
constexpr PressCount countFromDevice(int counter) {
    return static_cast<PressCount>(static_cast<std::uint32_t>(counter));
}
