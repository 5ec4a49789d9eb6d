// SPDX-License-Identifier: GPL-3.0-or-later
// Firmware images for tests: sound Intel HEX text the library and the
// simulated keyboard both accept.
#pragma once

#include <string>

namespace testing_support {

// An Intel HEX image of `lines` records, the last the end-of-file record,
// each line ended by CR LF.
std::string hexImage(int lines);

} // namespace testing_support
