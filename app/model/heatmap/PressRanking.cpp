// SPDX-License-Identifier: GPL-3.0-or-later
#include "model/heatmap/PressRanking.h"

#include <algorithm>
#include <iterator>

namespace heatmap {

Ranking rankKeys(const KeyCounts& counts, std::size_t places) {
    std::vector<RankedKey> read;
    // Unread counts are dropped here, so neither list can hold them.
    for (int k = 1; k <= kKeys; ++k)
        if (const PressCount c = counts[static_cast<std::size_t>(k)]; countRead(c))
            read.push_back({k, c});
    // The keys start in key order; a stable sort keeps it among equal counts.
    std::vector<RankedKey> most;
    // Counts above 0 are copied in key order before read is sorted, so both stable sorts start
    // from key order: keys 3 and 9, both at 50, stay 3 then 9.
    std::copy_if(read.begin(), read.end(), std::back_inserter(most),
                 [](const RankedKey& r) { return r.count > 0; });
    std::stable_sort(most.begin(), most.end(),
                     [](const RankedKey& a, const RankedKey& b) { return a.count > b.count; });
    std::stable_sort(read.begin(), read.end(),
                     [](const RankedKey& a, const RankedKey& b) { return a.count < b.count; });
    // The lists are cut after sorting, so the top places survive; a places of 0 empties both
    // lists.
    most.resize(std::min(most.size(), places));
    read.resize(std::min(read.size(), places));
    return {std::move(most), std::move(read)};
}

PressCount hottestCount(const KeyCounts& counts) {
    // Starting at 0 makes the result 0 whenever no count exceeds 0.
    PressCount hottest = 0;
    for (int k = 1; k <= kKeys; ++k)
        hottest = std::max(hottest, counts[static_cast<std::size_t>(k)]);
    return hottest;
}

} // namespace heatmap
