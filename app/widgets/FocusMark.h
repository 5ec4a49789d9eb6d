// SPDX-License-Identifier: GPL-3.0-or-later
// The mark around whatever has the keyboard focus in a skinned window (a
// drawn element, the skinned scroll bar): a dark line along the edge and a
// light one inside it, so that one of them stands out on any skin.
#pragma once

#include <QRect>

class QPainter;

namespace shell {

// The inner line's colour (ARGB).
constexpr unsigned kFocusMarkColour = 0xFFFFC400;

// Draws the mark inside rect, over what is drawn there.
void drawFocusMark(QPainter& painter, const QRect& rect);

} // namespace shell
