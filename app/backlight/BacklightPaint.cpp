#include "BacklightPaint.h"

#include "ColorRef.h"
#include "ElementIds.h"

#include <QPainter>

namespace shell {

namespace {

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

void paintLabel(QPainter& painter, const layout::SkinElement& e, const SkinPaintState& s) {
    const auto it = e.text.find(s.language);
    const QRect rect = toQRect(e.rect);
    if (it == e.text.end() || it->second.empty() || rect.isEmpty())
        return;
    painter.save();
    if (s.fonts)
        painter.setFont(s.fonts->at(e.fontIndex));
    painter.setPen(fromColorRef(e.selected ? e.selectedColor : e.normalColor));
    painter.setClipRect(rect);
    painter.drawText(rect, textAlignment(e.textFormat), QString::fromStdWString(it->second));
    painter.restore();
}

} // namespace

void paintBacklightWindow(QPainter& painter, const BacklightPaintState& state) {
    const SkinPaintState& skin = state.skin;
    paintBackground(painter, skin);
    if (!skin.elements)
        return;
    for (const auto& e : *skin.elements) {
        if (e.id < 1)
            continue;
        const bool key = e.keyIndex > 0;
        if (key)
            paintFrame(painter, e, state);
        if (e.selected)
            copyRect(painter, skin.images.selected, toQRect(e.rect));
        else if (!e.isLabel && e.id < layout::kFirstKeyElement &&
                 e.rect.contains(skin.mouse.x(), skin.mouse.y()))
            copyRect(painter, skin.images.hover, toQRect(e.rect));
        if (e.isLabel)
            paintLabel(painter, e, skin);
    }
}

} // namespace shell
