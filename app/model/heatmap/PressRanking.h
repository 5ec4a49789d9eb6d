// SPDX-License-Identifier: GPL-3.0-or-later
// The press counters ranked: the keys used most and least, as the counts
// window lists them beside its picture of the keyboard.
#pragma once

#include "model/PressCount.h"

#include <array>
#include <cstddef>
#include <vector>

namespace heatmap {

constexpr int kKeys = 104;

// Press count per key index 1..104 (entry 0 unused), as CTavoModel::pressCount
// holds them: kCountNotRead for a key whose count was never read.
using KeyCounts = std::array<PressCount, kKeys + 1>;

struct RankedKey {
    int key;
    PressCount count;
    friend bool operator==(const RankedKey&, const RankedKey&) = default;
};

struct Ranking {
    // Keys pressed at least once, the highest count first. A key never
    // pressed is not among the most used, however few keys were pressed.
    std::vector<RankedKey> most;
    // Keys whose count was read, the lowest count first; keys never pressed
    // (count 0) are the least used of all.
    std::vector<RankedKey> least;
};

// At most `places` keys in each list; equal counts in key order. Keys whose
// count was never read are in neither list.
Ranking rankKeys(const KeyCounts& counts, std::size_t places = 10);

// The highest count read, 0 when no key was read or pressed.
PressCount hottestCount(const KeyCounts& counts);

} // namespace heatmap
