// SPDX-License-Identifier: GPL-3.0-or-later
// Paints a backlight window: the background, then each element in array
// order: a key's colour frame, the state picture of a marked key, the hover
// picture of a button under the mouse (keys have none), a label's text.
#pragma once

#include "backlight/BacklightColours.h"
#include "widgets/SkinPainter.h"

namespace shell {

struct BacklightPaintState {
    SkinPaintState skin;
    const KeyColours* colours = nullptr;
    // The multi-key window's frame colour rule.
    bool multiSelect = false;
};

void paintBacklightWindow(QPainter& painter, const BacklightPaintState& state);

} // namespace shell
