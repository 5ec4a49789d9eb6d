// SPDX-License-Identifier: GPL-3.0-or-later
#include "widgets/HitTest.h"

namespace shell {

namespace {
bool clickable(const layout::SkinElement& e) {
    return e.id > 0 && !e.isLabel;
}
} // namespace

HitArea hitTestArea(const std::vector<layout::SkinElement>& elements, int x, int y, int width,
                    int height) {
    // Clickable elements win over the sizing band, so a button in the bottom-right corner still
    // takes clicks.
    for (const auto& e : elements)
        if (clickable(e) && e.rect.contains(x, y))
            return HitArea::Client;
    // Strictly greater: with height 100, y from 95 to 99 is the band and y 94 is not.
    const bool bottom = y > height - kSizingBand;
    // A point in both bands is BottomRight; anything outside elements and bands is Caption, so
    // empty space drags the window.
    if (x > width - kSizingBand)
        return bottom ? HitArea::BottomRight : HitArea::Right;
    return bottom ? HitArea::Bottom : HitArea::Caption;
}

int hitTestElement(const std::vector<layout::SkinElement>& elements, int x, int y,
                   bool withLabels) {
    for (std::size_t i = 0; i < elements.size(); ++i) {
        const auto& e = elements[i];
        if (e.id > 0 && (withLabels || !e.isLabel) && e.rect.contains(x, y))
            return static_cast<int>(i);
    }
    return -1;
}

std::vector<int> trackHover(std::vector<layout::SkinElement>& elements, int x, int y) {
    std::vector<int> changed;
    for (std::size_t i = 0; i < elements.size(); ++i) {
        auto& e = elements[i];
        if (!clickable(e))
            continue;
        // Only clickable elements are visited, so a label's hover flag is never set or cleared
        // here.
        const std::uint8_t inside = e.rect.contains(x, y) ? 1 : 0;
        if (inside != e.hover) {
            e.hover = inside;
            changed.push_back(static_cast<int>(i));
        }
    }
    return changed;
}

} // namespace shell
