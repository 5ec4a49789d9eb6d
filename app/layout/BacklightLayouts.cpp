// SPDX-License-Identifier: GPL-3.0-or-later
// The element tables of the backlight settings and the multi-key selection:
// the same keyboard picture (their own key rectangles, with room between keys
// for the colour frames drawn around them) under different buttons.
#include "keytables/KeyTables.h"
#include "layout/ElementBuilders.h"
#include "layout/ElementIds.h"
#include "layout/WindowLayouts.h"

#include <array>

namespace layout {
namespace {

using detail::image;
using detail::label;

// Key index k at row k - 1.
constexpr std::array<Rect, keytables::kKeyCount> kKeyRects{{
    {113, 105, 157, 150},   {205, 105, 247, 150},   {251, 105, 293, 150},   {297, 105, 339, 150},
    {343, 105, 385, 150},   {411, 105, 453, 150},   {457, 105, 499, 150},   {503, 105, 545, 150},
    {549, 105, 591, 150},   {617, 105, 659, 150},   {663, 105, 705, 150},   {709, 105, 751, 150},
    {755, 105, 797, 150},   {113, 161, 155, 204},   {159, 161, 201, 204},   {205, 161, 247, 204},
    {251, 161, 293, 204},   {297, 161, 339, 204},   {343, 161, 385, 204},   {389, 161, 431, 204},
    {435, 161, 476, 204},   {480, 161, 521, 204},   {525, 161, 567, 204},   {571, 161, 613, 204},
    {617, 161, 659, 204},   {663, 161, 705, 204},   {709, 161, 797, 204},   {113, 208, 180, 251},
    {184, 208, 226, 251},   {230, 208, 272, 251},   {276, 208, 318, 251},   {322, 208, 364, 251},
    {368, 208, 410, 251},   {414, 208, 456, 251},   {460, 208, 502, 251},   {506, 208, 548, 251},
    {552, 208, 594, 251},   {598, 208, 640, 251},   {644, 208, 686, 251},   {690, 208, 732, 251},
    {736, 208, 797, 251},   {113, 255, 196, 298},   {200, 255, 242, 298},   {246, 255, 288, 298},
    {292, 255, 334, 298},   {338, 255, 380, 298},   {384, 255, 426, 298},   {430, 255, 472, 298},
    {476, 255, 518, 298},   {522, 255, 564, 298},   {568, 255, 610, 298},   {614, 255, 656, 298},
    {660, 255, 702, 298},   {706, 255, 797, 298},   {113, 302, 222, 345},   {226, 302, 268, 345},
    {272, 302, 314, 345},   {318, 302, 360, 345},   {364, 302, 406, 345},   {410, 302, 452, 345},
    {456, 302, 498, 345},   {502, 302, 544, 345},   {548, 302, 590, 345},   {594, 302, 636, 345},
    {640, 302, 682, 345},   {686, 302, 797, 345},   {113, 349, 166, 395},   {170, 349, 223, 395},
    {227, 349, 280, 395},   {284, 349, 573, 395},   {577, 349, 629, 395},   {633, 349, 685, 395},
    {689, 349, 741, 395},   {745, 349, 797, 395},   {810, 105, 853, 150},   {857, 105, 900, 150},
    {904, 105, 947, 150},   {810, 161, 853, 204},   {857, 161, 900, 204},   {904, 161, 947, 204},
    {810, 208, 853, 251},   {857, 208, 900, 251},   {904, 208, 947, 251},   {857, 302, 900, 345},
    {810, 349, 853, 394},   {857, 349, 900, 394},   {904, 349, 947, 394},   {956, 161, 999, 204},
    {1003, 161, 1046, 204}, {1050, 161, 1093, 204}, {1097, 161, 1140, 204}, {956, 208, 999, 251},
    {1003, 208, 1046, 251}, {1050, 208, 1093, 251}, {1097, 208, 1140, 298}, {956, 255, 999, 298},
    {1003, 255, 1046, 298}, {1050, 255, 1093, 298}, {956, 302, 999, 345},   {1003, 302, 1046, 345},
    {1050, 302, 1093, 345}, {956, 349, 1046, 392},  {1050, 349, 1093, 392}, {1097, 302, 1140, 392},
}};

// Adds one image element per catalogue row, in catalogue order, each tagged with its key index so
// the key can be picked out later; both windows call this after their own buttons, so the keys
// always follow the fixed elements.
void appendKeys(std::vector<SkinElement>& table) {
    for (const keytables::CatalogueKey& key : keytables::kCatalogue) {
        // Catalogue indexes run 1..104 while the rectangles start at row 0, hence the minus one:
        // key index 1 takes {113, 105, 157, 150}, key index 104 the last row {1097, 302, 1140,
        // 392}.
        SkinElement e =
            image(keyElementId(key.index), kKeyRects[static_cast<std::size_t>(key.index - 1)]);
        e.keyIndex = key.index;
        // The cap is the same in both languages, so both text entries hold the same string.
        e.text = {{"zh-CN", key.cap}, {"en-US", key.cap}};
        // Only the zh-CN tip carries the catalogue's second label; no en-US tip is set here.
        e.tip = {{"zh-CN", key.name}};
        table.push_back(std::move(e));
    }
}

} // namespace

// Each button appears twice with the same id: an image for its face and a label for its caption,
// the label nudged inside it, e.g. Read's image {516, 420, 601, 454} and its label {521, 428, 603,
// 454}, five pixels right and eight down at the top-left.
std::vector<SkinElement> backlightElements() {
    std::vector<SkinElement> table{
        image(backlightwin::kCloseButton, {1218, 12, 1238, 37}),
        image(backlightwin::kReadButton, {516, 420, 601, 454}),
        image(backlightwin::kDefaultButton, {223, 420, 308, 454}),
        image(backlightwin::kWriteButton, {614, 420, 699, 454}),
        image(backlightwin::kCancelButton, {809, 420, 894, 454}),
        image(backlightwin::kOkButton, {712, 420, 797, 454}),
        image(backlightwin::kSetAllButton, {321, 420, 406, 454}),
        image(backlightwin::kMultiKeyButton, {419, 420, 504, 454}),
        label(backlightwin::kTitleLabel, {550, 13, 702, 45}, L"LED 관리패널",
              L"BackLight Settings"),
        label(backlightwin::kReadButton, {521, 428, 603, 454}, L"불러오기", L"Read"),
        label(backlightwin::kDefaultButton, {228, 428, 310, 454}, L"초기화", L"Default"),
        label(backlightwin::kWriteButton, {619, 428, 701, 454}, L"배색적용", L"Write"),
        label(backlightwin::kCancelButton, {814, 428, 896, 454}, L"취소", L"Cancel"),
        label(backlightwin::kOkButton, {717, 428, 799, 454}, L"확인", L"OK"),
        label(backlightwin::kSetAllButton, {326, 428, 408, 454}, L"전체키 설정", L"Set All"),
        label(backlightwin::kMultiKeyButton, {424, 428, 506, 454}, L"멀티키 설정", L"Multi Key"),
    };
    // The 16 fixed elements come first, so the 104 key elements take the slots after them.
    appendKeys(table);
    // The table is resized to the window's element count: a larger count leaves default slots at
    // the end, a smaller one would drop trailing key elements.
    return detail::padded(std::move(table), windowInfo(Window::Backlight, 0).elementCount);
}

// The same key picture as the backlight settings, under a close button and a colour button only.
std::vector<SkinElement> multiSelectElements() {
    // The colour button's label keeps its image's left and right edges and starts seven pixels
    // lower, {570, 53, 682, 80} inside {570, 46, 682, 80}.
    std::vector<SkinElement> table{
        image(multiselectwin::kCloseButton, {1205, 9, 1238, 45}),
        image(multiselectwin::kSetColourButton, {570, 46, 682, 80}),
        label(multiselectwin::kTitleLabel, {550, 13, 702, 45}, L"멀티키 설정패널",
              L"Set Multi Key"),
        label(multiselectwin::kSetColourButton, {570, 53, 682, 80}, L"색상선택", L"Set Color"),
    };
    // Keys follow the four fixed elements here, so each key's slot differs from its slot in the
    // backlight table.
    appendKeys(table);
    // Sized by the MultiSelect window's own element count, not the backlight one.
    return detail::padded(std::move(table), windowInfo(Window::MultiSelect, 0).elementCount);
}

} // namespace layout
