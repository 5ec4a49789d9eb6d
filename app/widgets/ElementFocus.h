// SPDX-License-Identifier: GPL-3.0-or-later
// Where the keyboard focus of a skinned window may rest and where the arrow
// keys take it: the clickable elements in the order the screen shows them
// (left to right, top to bottom), and among the keys of the keyboard picture
// (or the icons of a picker) the nearest one in a direction, by the elements'
// rectangles.
#pragma once

#include "layout/SkinElement.h"

#include <vector>

namespace shell {

// A drawn element a click reaches (not a label), shown, and not one of
// unfocusable.
bool focusableElement(const layout::SkinElement& e, const std::vector<int>& unfocusable);

// Whether a comes before b as the screen is read: a lies wholly above b, or
// the two share a row (each one's vertical centre within the other's height)
// and a lies wholly left of b. A tall element (a scroll bar) shares a row
// only with what spans its middle, so that two columns beside it never make
// a circle.
bool readsBefore(const layout::Rect& a, const layout::Rect& b);

// The indexes of rects in reading order: every pair readsBefore names comes
// in that order; among the rects free to come next, the one whose centre is
// highest (then leftmost) comes first.
std::vector<int> readingOrder(const std::vector<layout::Rect>& rects);

// The indexes of the focusable elements in reading order.
std::vector<int> elementFocusOrder(const std::vector<layout::SkinElement>& elements,
                                   const std::vector<int>& unfocusable);

// Whether arrows move between this element and others of its kind: a key of
// the keyboard picture, or a picker icon.
bool arrowNavigable(const layout::SkinElement& e);

// From element `from`, the focusable element of the same kind (keys among
// keys, icons among icons) nearest in direction (dx, dy), one of them 0 and
// the other -1 or 1; -1 for none. One that shares the row (or column) of
// `from` comes before any that does not; then the nearest, then the one
// least off the line, then the first in table order.
int nearestInDirection(const std::vector<layout::SkinElement>& elements, int from, int dx, int dy,
                       const std::vector<int>& unfocusable);

} // namespace shell
