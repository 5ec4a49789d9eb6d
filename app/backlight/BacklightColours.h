// SPDX-License-Identifier: GPL-3.0-or-later
// What the two backlight windows share apart from any widget: the per-key
// colour table, the frame drawn around each key, the frame colour of the
// multi-key window, which element a click hits, and the colour picker with
// the custom colours it keeps for the run of the program.
#pragma once

#include "layout/SkinElement.h"

#include <array>
#include <optional>
#include <vector>

namespace shell {

class Prompts;

// Red, green, blue, each 0..255.
using KeyRgb = std::array<int, 3>;
// Indexed by key index; row 0 is never used.
constexpr int kKeyColourRows = 105;
using KeyColours = std::array<KeyRgb, kKeyColourRows>;

constexpr KeyRgb kBlack{0, 0, 0};

constexpr layout::ColorRef toColorRef(const KeyRgb& c) {
    return layout::rgb(c[0], c[1], c[2]);
}
constexpr KeyRgb toKeyRgb(layout::ColorRef c) {
    return {int(c & 0xFF), int((c >> 8) & 0xFF), int((c >> 16) & 0xFF)};
}

// The 2-pixel frame just outside a key: left, right, top and bottom bars.
constexpr std::array<layout::Rect, 4> keyFrameRects(const layout::Rect& r) {
    return {{{r.left - 2, r.top - 2, r.left, r.bottom + 2},
             {r.right, r.top - 2, r.right + 2, r.bottom + 2},
             {r.left, r.top - 2, r.right, r.top},
             {r.left, r.bottom, r.right, r.bottom + 2}}};
}

// The multi-key window draws pure red as 255, 1, 0; every other colour as
// it is.
constexpr KeyRgb multiSelectFrameColour(const KeyRgb& c) {
    return c == KeyRgb{255, 0, 0} ? KeyRgb{255, 1, 0} : c;
}

// The element a click at (x, y) selects: the first in array order with id
// >= 1 whose rect holds the point. A label counts only where it lies over a
// button of its own id, so that the pixels by which a button's label reaches
// past it act like the button, while a title (whose id is the close button's,
// far away) stays a place to drag the window by. -1 for none.
int backlightElementAt(const std::vector<layout::SkinElement>& elements, int x, int y);

// Opens the colour picker on initial; the chosen colour, nothing when
// cancelled. The picker's custom colours are kept from one pick to the next.
std::optional<KeyRgb> pickKeyColour(Prompts& prompts, const KeyRgb& initial);

} // namespace shell
