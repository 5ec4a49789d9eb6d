// SPDX-License-Identifier: GPL-3.0-or-later
// The one line every benchmark prints per figure, for scripts/bench and any
// other script to read:
//   BENCH <name> value=<v><unit> ratio=<r> budget=<b>
// ratio and budget are left out where the figure has none; a figure held to
// both a limit and a ratio gives both as the budget, comma-separated
// ("150ms,3").
#pragma once

#include <cstdio>
#include <string>

namespace bench {

struct Line {
    std::string name;
    double value = 0;
    std::string unit;   // "ms", "MB", "" ...
    double ratio = -1;  // below 0: none
    std::string budget; // with its unit, e.g. "1.05" or "150ms"; empty: none
    int valueDecimals = 2;
};

inline void print(const Line& line) {
    std::printf("BENCH %s value=%.*f%s", line.name.c_str(), line.valueDecimals, line.value,
                line.unit.c_str());
    if (line.ratio >= 0)
        std::printf(" ratio=%.3f", line.ratio);
    if (!line.budget.empty())
        std::printf(" budget=%s", line.budget.c_str());
    std::printf("\n");
}

} // namespace bench
