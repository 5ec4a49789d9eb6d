// SPDX-License-Identifier: GPL-3.0-or-later
// The colours of the press-count heat map. The ramp runs from dark indigo
// through magenta, red and orange to pale yellow, and its lightness rises
// evenly along it (OKLab lightness 0.27 to 0.96), so that a hotter key always
// looks lighter, in colour, to a colour-blind eye and in grey print alike.
// Counts are placed on it by their logarithm: a keyboard's counts run from a
// handful to hundreds of thousands, and on a linear scale every key but the
// busiest few would sit at the cold end.
#pragma once

#include "model/PressCount.h"

#include <cstdint>

namespace heatmap {

struct Rgb {
    std::uint8_t r;
    std::uint8_t g;
    std::uint8_t b;
    friend bool operator==(const Rgb&, const Rgb&) = default;
};

// Where a count lies on the ramp: 0 for a count of 0 (and for every count
// while the hottest is 0), 1 for the hottest count; clamped to 0..1.
double heatLevel(PressCount count, PressCount hottest);

// The ramp's colour at a level, clamped to 0..1.
Rgb rampColour(double level);

// The colour of a key pressed `count` times when the busiest key was pressed
// `hottest` times.
Rgb heatColour(PressCount count, PressCount hottest);

// Keys whose count was never read: a neutral grey, a colour the ramp never
// takes (the window also hatches them).
constexpr Rgb kNotReadColour{128, 128, 128};

} // namespace heatmap
