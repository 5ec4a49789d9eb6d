// SPDX-License-Identifier: GPL-3.0-or-later
#include "backlight/BacklightColours.h"

#include "shell/Prompts.h"

namespace shell {

namespace {

// Hit-testing and colour picking for the backlight windows. backlightElementAt walks the element
// array in order and, for a label, asks labelOverItsButton whether a non-label element with the
// same id overlaps it. The overlap test uses strict comparisons, so rects that only share an edge
// do not overlap. pickKeyColour hands the file-level custom colour array to the prompt and copies
// it back afterwards, so every pick in the run shares one set.
bool overlaps(const layout::Rect& a, const layout::Rect& b) {
    return a.left < b.right && b.left < a.right && a.top < b.bottom && b.top < a.bottom;
}

bool labelOverItsButton(const std::vector<layout::SkinElement>& elements,
                        const layout::SkinElement& label) {
    for (const auto& e : elements)
        if (!e.isLabel && e.id == label.id && overlaps(e.rect, label.rect))
            return true;
    return false;
}

// Only the user-interface thread picks colours.
std::array<layout::ColorRef, 16> g_customColours{};

} // namespace

int backlightElementAt(const std::vector<layout::SkinElement>& elements, int x, int y) {
    for (std::size_t i = 0; i < elements.size(); ++i) {
        const auto& e = elements[i];
        if (e.id < 1 || !e.rect.contains(x, y))
            continue;
        if (e.isLabel && !labelOverItsButton(elements, e))
            continue;
        return static_cast<int>(i);
    }
    return -1;
}

std::optional<KeyRgb> pickKeyColour(Prompts& prompts, const KeyRgb& initial) {
    ColourRequest request;
    request.initial = toColorRef(initial);
    request.custom = g_customColours;
    const auto chosen = prompts.colour(request);
    // This copy-back happens before the cancel check, so custom colours the user edited in a
    // cancelled picker are still kept.
    g_customColours = request.custom;
    if (!chosen)
        return std::nullopt;
    return toKeyRgb(*chosen);
}

} // namespace shell
