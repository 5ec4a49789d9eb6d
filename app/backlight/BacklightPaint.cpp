// SPDX-License-Identifier: GPL-3.0-or-later
#include "backlight/BacklightPaint.h"

#include "layout/ElementIds.h"
#include "widgets/ColorRef.h"

#include <QPainter>

namespace shell {

namespace {

// Draws a backlight window's elements. paintFrame returns early when no colour table is given or
// when the key index falls outside 1..kKeyColourRows-1. Otherwise it looks up the key's colour,
// applies the multi-key rule that turns pure red into 255, 1, 0, and fills the four bars just
// outside the key. paintBacklightWindow calls it only for elements with keyIndex > 0, then copies
// the selected or hover picture over the element's own rect, which leaves the frame outside that
// rect visible.
void paintFrame(QPainter& painter, const layout::SkinElement& key, const BacklightPaintState& s) {
    if (!s.colours || key.keyIndex < 1 || key.keyIndex >= kKeyColourRows)
        return;
    KeyRgb colour = (*s.colours)[static_cast<std::size_t>(key.keyIndex)];
    if (s.multiSelect)
        colour = multiSelectFrameColour(colour);
    const QColor c = fromColorRef(toColorRef(colour));
    for (const layout::Rect& bar : keyFrameRects(key.rect))
        painter.fillRect(toQRect(bar), c);
}

} // namespace

void paintBacklightWindow(QPainter& painter, const BacklightPaintState& state) {
    const SkinPaintState& skin = state.skin;
    paintBackground(painter, skin);
    // With no element list, only the background is drawn.
    if (!skin.elements)
        return;
    for (const auto& e : *skin.elements) {
        if (e.id < 1)
            continue;
        const bool key = e.keyIndex > 0;
        if (key)
            paintFrame(painter, e, state);
        // A selected element shows its picture wherever the mouse is; hover applies only to
        // non-label elements with ids below kFirstKeyElement.
        if (e.selected)
            copyRect(painter, skin.images.selected, toQRect(e.rect));
        else if (!e.isLabel && e.id < layout::kFirstKeyElement &&
                 e.rect.contains(skin.mouse.x(), skin.mouse.y()))
            copyRect(painter, skin.images.hover, toQRect(e.rect));
        if (e.isLabel)
            paintElementText(painter, e, skin);
    }
}

} // namespace shell
