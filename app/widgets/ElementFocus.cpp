// SPDX-License-Identifier: GPL-3.0-or-later
#include "widgets/ElementFocus.h"

#include <algorithm>
#include <cstdlib>
#include <tuple>

namespace shell {

namespace {

// Both elements must agree on being a key (keyIndex > 0) and on having a hwCode (hwCode >= 0). For
// example, keyIndex 3 with hwCode 5 never pairs with keyIndex 0 with hwCode 5.
bool sameKind(const layout::SkinElement& a, const layout::SkinElement& b) {
    return (a.keyIndex > 0) == (b.keyIndex > 0) && (a.hwCode >= 0) == (b.hwCode >= 0);
}

// The spans [from, to) overlap.
bool overlap(int from1, int to1, int from2, int to2) {
    // Half-open spans: [0,10) and [10,20) share an edge but do not overlap.
    return std::min(to1, to2) > std::max(from1, from2);
}

} // namespace

bool focusableElement(const layout::SkinElement& e, const std::vector<int>& unfocusable) {
    return e.id > 0 && !e.isLabel &&
           std::find(unfocusable.begin(), unfocusable.end(), e.id) == unfocusable.end();
}

// Touching counts as above: a.bottom == b.top is enough. Two overlapping rects that are not in one
// row read before each other in neither order.
bool readsBefore(const layout::Rect& a, const layout::Rect& b) {
    if (a.bottom <= b.top)
        return true;
    // Centres at twice their size: whole numbers.
    const int ca = a.top + a.bottom;
    const int cb = b.top + b.bottom;
    // Example: a spans top 0 to bottom 20 (ca 20) and b spans 5 to 25 (cb 30). 20 lies in [10,50]
    // and 30 lies in [0,40], so they share a row, and a comes first only if a.right <= b.left.
    const bool oneRow =
        ca >= 2 * b.top && ca <= 2 * b.bottom && cb >= 2 * a.top && cb <= 2 * a.bottom;
    return oneRow && a.right <= b.left;
}

// A topological sort by counting. Each step places the rect with no unplaced predecessor that
// comes first by doubled centre height, then left edge, then index. The counts of rects it reads
// before then go down by one. Each of the n steps scans all n rects.
std::vector<int> readingOrder(const std::vector<layout::Rect>& rects) {
    const std::size_t n = rects.size();
    // How many unplaced rects read before each one.
    std::vector<int> before(n, 0);
    for (std::size_t i = 0; i < n; ++i)
        for (std::size_t j = 0; j < n; ++j)
            if (i != j && readsBefore(rects[j], rects[i]))
                ++before[i];
    std::vector<bool> placed(n, false);
    const auto earlier = [&](std::size_t i, std::size_t j) {
        const int ci = rects[i].top + rects[i].bottom;
        const int cj = rects[j].top + rects[j].bottom;
        // The comparison is lexicographic. The index, compared last, makes the order strict, so
        // equal rects keep their input order.
        return std::tie(ci, rects[i].left, i) < std::tie(cj, rects[j].left, j);
    };
    std::vector<int> order;
    order.reserve(n);
    while (order.size() < n) {
        // The first rect nothing unplaced reads before; should the rule ever
        // go round in a circle, the first unplaced rect breaks it.
        std::size_t best = n;
        std::size_t fallback = n;
        for (std::size_t i = 0; i < n; ++i) {
            if (placed[i])
                continue;
            if (fallback == n || earlier(i, fallback))
                fallback = i;
            if (before[i] == 0 && (best == n || earlier(i, best)))
                best = i;
        }
        // The fallback is used only when every unplaced rect still has an unplaced rect reading
        // before it.
        const std::size_t next = best != n ? best : fallback;
        placed[next] = true;
        order.push_back(static_cast<int>(next));
        for (std::size_t j = 0; j < n; ++j)
            if (!placed[j] && readsBefore(rects[next], rects[j]))
                --before[j];
    }
    return order;
}

std::vector<int> elementFocusOrder(const std::vector<layout::SkinElement>& elements,
                                   const std::vector<int>& unfocusable) {
    std::vector<int> focusable;
    std::vector<layout::Rect> rects;
    for (std::size_t i = 0; i < elements.size(); ++i)
        if (focusableElement(elements[i], unfocusable)) {
            focusable.push_back(static_cast<int>(i));
            rects.push_back(elements[i].rect);
        }
    std::vector<int> order;
    // readingOrder returns positions in rects. focusable maps those positions back to indexes into
    // elements.
    for (int at : readingOrder(rects))
        order.push_back(focusable[static_cast<std::size_t>(at)]);
    return order;
}

bool arrowNavigable(const layout::SkinElement& e) {
    return e.keyIndex > 0 || e.hwCode >= 0;
}

int nearestInDirection(const std::vector<layout::SkinElement>& elements, int from, int dx, int dy,
                       const std::vector<int>& unfocusable) {
    // Returns -1 for a from that is out of range, and for one that is neither a key nor an icon.
    if (from < 0 || from >= static_cast<int>(elements.size()))
        return -1;
    const auto& origin = elements[static_cast<std::size_t>(from)];
    if (!arrowNavigable(origin))
        return -1;
    // Centres at twice their size: whole numbers.
    const int cx = origin.rect.left + origin.rect.right;
    const int cy = origin.rect.top + origin.rect.bottom;
    int best = -1;
    std::tuple<int, int, int> bestScore;
    for (std::size_t i = 0; i < elements.size(); ++i) {
        const auto& e = elements[i];
        if (static_cast<int>(i) == from || !focusableElement(e, unfocusable) ||
            !arrowNavigable(e) || !sameKind(e, origin))
            continue;
        const int ex = e.rect.left + e.rect.right - cx;
        const int ey = e.rect.top + e.rect.bottom - cy;
        // Uses the doubled distance between centres along the direction. Multiplying by dx or dy
        // (±1) flips the sign, so only elements strictly ahead survive the next test.
        const int ahead = dx != 0 ? ex * dx : ey * dy;
        if (ahead <= 0)
            continue;
        const int aside = std::abs(dx != 0 ? ey : ex);
        const bool inLine =
            dx != 0 ? overlap(e.rect.top, e.rect.bottom, origin.rect.top, origin.rect.bottom)
                    : overlap(e.rect.left, e.rect.right, origin.rect.left, origin.rect.right);
        // Off the line, a step aside costs twice a step ahead.
        const std::tuple<int, int, int> score{inLine ? 0 : 1, inLine ? ahead : ahead + 2 * aside,
                                              aside};
        if (best < 0 || score < bestScore) {
            best = static_cast<int>(i);
            bestScore = score;
        }
    }
    return best;
}

} // namespace shell
