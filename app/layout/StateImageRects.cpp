// SPDX-License-Identifier: GPL-3.0-or-later
#include "layout/WindowLayouts.h"

#include <algorithm>

namespace layout {

namespace {

// Which image of its window a role is: 0 the background, 1 and 2 the state
// images that follow it in role order.
int placeInWindow(SkinImage role, SkinImage background) {
    return static_cast<int>(role) - static_cast<int>(background);
}

std::vector<Rect> elementRects(const std::vector<SkinElement>& elements) {
    std::vector<Rect> rects;
    for (const SkinElement& e : elements) {
        // Labels too: a selected label is copied from the selected image.
        if (e.id < 1 || e.rect.width() <= 0 || e.rect.height() <= 0)
            continue;
        const bool seen = std::any_of(rects.begin(), rects.end(), [&](const Rect& r) {
            return r.left == e.rect.left && r.top == e.rect.top && r.right == e.rect.right &&
                   r.bottom == e.rect.bottom;
        });
        if (!seen)
            rects.push_back(e.rect);
    }
    return rects;
}

} // namespace

std::vector<Rect> stateImageRects(SkinImage role, int deviceType) {
    using S = SkinImage;
    if (role == S::MainHover || role == S::MainSelected)
        return elementRects(mainWindowElements(deviceType));
    if (role >= S::Page1Background && role <= S::Page7Selected) {
        const int offset = placeInWindow(role, S::Page1Background);
        if (offset % 3 == 0)
            return {};
        return elementRects(keyEditorElements(offset / 3 + 1, deviceType));
    }
    if (role == S::BacklightState)
        return elementRects(backlightElements());
    if (role == S::MultiSelectState)
        return elementRects(multiSelectElements());
    return {};
}

} // namespace layout
