// SPDX-License-Identifier: GPL-3.0-or-later
// The look of the windows that are not skinned (message boxes, file and colour
// dialogs, the key list, the press counts, the help): the skins' dark colour
// behind light text, so that no window of the program flashes white over the
// dark ones.
#pragma once

#include <QPalette>

class QWidget;

namespace shell {

// The one palette of those windows: #141414 behind light text, in every state.
QPalette darkPalette();
// Gives window and everything in it that palette.
void darken(QWidget& window);

} // namespace shell
