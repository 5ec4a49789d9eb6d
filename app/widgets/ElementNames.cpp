// SPDX-License-Identifier: GPL-3.0-or-later
#include "widgets/ElementNames.h"

namespace shell {

namespace {

using layout::SkinElement;

// A label that draws its text now.
bool showsText(const SkinElement& e, const std::string& language) {
    return e.id > 0 && e.isLabel && e.textVisible && !textIn(e.text, language).empty();
}

// The caption a button is drawn with: a label over its middle, else one that
// starts just right of it on its line (radio and check buttons).
const SkinElement* captionOf(const std::vector<SkinElement>& elements, const SkinElement& button,
                             const std::string& language) {
    constexpr int kGap = 10; // at most this far right of the button
    const int cx = (button.rect.left + button.rect.right) / 2;
    const int cy = (button.rect.top + button.rect.bottom) / 2;
    for (const auto& e : elements)
        if (showsText(e, language) && e.rect.contains(cx, cy))
            return &e;
    for (const auto& e : elements)
        if (showsText(e, language) && e.rect.left >= button.rect.right - 2 &&
            e.rect.left <= button.rect.right + kGap &&
            (e.rect.top + e.rect.bottom) / 2 >= button.rect.top &&
            (e.rect.top + e.rect.bottom) / 2 < button.rect.bottom)
            return &e;
    return nullptr;
}

// A list's heading: the nearest label above the row that spans part of it.
const SkinElement* headingOf(const std::vector<SkinElement>& elements, const SkinElement& row,
                             const std::string& language) {
    const SkinElement* heading = nullptr;
    for (const auto& e : elements)
        if (showsText(e, language) && e.rect.bottom <= row.rect.top &&
            e.rect.left < row.rect.right && e.rect.right > row.rect.left &&
            (!heading || e.rect.bottom > heading->rect.bottom))
            heading = &e;
    return heading;
}

// The row's place in its list, from 1: rows of a list share their left and
// right edges.
int placeInList(const std::vector<SkinElement>& elements, const SkinElement& row) {
    int place = 1;
    for (const auto& e : elements)
        if (e.id > 0 && e.hasText && !e.isLabel && e.rect.left == row.rect.left &&
            e.rect.right == row.rect.right && e.rect.top < row.rect.top)
            ++place;
    return place;
}

} // namespace

std::wstring textIn(const layout::LocalText& text, const std::string& language) {
    const auto found = text.find(language);
    return found == text.end() ? std::wstring() : found->second;
}

std::wstring elementNameIn(const std::vector<SkinElement>& elements, std::size_t index,
                           const std::string& language) {
    if (index >= elements.size())
        return {};
    const SkinElement& e = elements[index];
    std::wstring own = textIn(e.text, language);
    if (e.hasText && !e.isLabel) {
        // A list row: its text alone would not say which list, nor an empty
        // row anything at all.
        if (const SkinElement* heading = headingOf(elements, e, language)) {
            std::wstring name =
                textIn(heading->text, language) + L" " + std::to_wstring(placeInList(elements, e));
            if (!own.empty())
                name += L": " + own;
            return name;
        }
    }
    if (!own.empty())
        return own;
    if (std::wstring tip = textIn(e.tip, language); !tip.empty())
        return tip;
    if (!e.isLabel)
        if (const SkinElement* caption = captionOf(elements, e, language))
            return textIn(caption->text, language);
    return {};
}

} // namespace shell
