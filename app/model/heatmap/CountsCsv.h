// SPDX-License-Identifier: GPL-3.0-or-later
// The press counters as a CSV file (RFC 4180): the header line
// "key,name,count", then one line per key 1..104 in key order with the key
// index, its name and its count; the count is left empty for a key whose
// count was never read. UTF-8 without a byte-order mark, lines ending in
// CR LF; a name with a comma, a double quote or a line break is quoted, its
// double quotes doubled.
#pragma once

#include "model/heatmap/PressRanking.h"

#include <array>
#include <string>

namespace heatmap {

// Key names by key index 1..104 (entry 0 unused), as the windows show them.
using KeyNames = std::array<std::wstring, kKeys + 1>;

std::string countsCsv(const KeyCounts& counts, const KeyNames& names);

// Writes the CSV text to path through the profile's safe save: a temporary
// file read back before it is renamed over the old one, a link followed to its
// file, anything but a regular file (a folder, a pipe, a device) refused and
// left alone. False with the reason in error when nothing was written.
bool saveCountsCsv(const std::wstring& path, const std::string& csv, std::wstring& error);

} // namespace heatmap
