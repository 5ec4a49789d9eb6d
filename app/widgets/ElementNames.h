// SPDX-License-Identifier: GPL-3.0-or-later
// What a screen reader calls a drawn element of a skinned window, found in
// its table: its own text or tooltip in the language, else the caption drawn
// over it (an image button's label) or just right of it (a radio button's),
// and for a list row the list's heading with the row's place and text.
#pragma once

#include "layout/SkinElement.h"

#include <string>
#include <vector>

namespace shell {

// The text of a table in the language; empty when it has none.
std::wstring textIn(const layout::LocalText& text, const std::string& language);

// The element's name; empty when the table says nothing about it.
std::wstring elementNameIn(const std::vector<layout::SkinElement>& elements, std::size_t index,
                           const std::string& language);

} // namespace shell
