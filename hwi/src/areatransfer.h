// SPDX-License-Identifier: GPL-3.0-or-later
// Moving the light area and the press counters.
#pragma once

#include "hwi/TavoHWI.h"

#include <cstddef>
#include <cstdint>

class CKeyboardUtil;

namespace hwi {

// Begin report, six data pieces, end report. False at the first failed write.
bool writeLightArea(CKeyboardUtil& link, const std::uint8_t* area, std::size_t size);

// Asks for the light area (command CMD_LIGHT_READ) or the counters
// (CMD_COUNTERS_READ); the pieces that arrive, marked with pieceCode, fill the
// area one after another, and other replies are skipped. The area is
// replaced only when the end marker came after pieces that filled it
// exactly; a read that fails changes none of it: NoAnswer at a failed write
// or read, DamagedReply at a piece that cannot be placed (longer than a reply
// holds or reaching beyond the area), an end marker before the area is full
// (a piece was lost or spoiled on the way) or a stream that never ends.
TransferFailure readArea(CKeyboardUtil& link, std::uint8_t request, std::uint8_t pieceCode,
                         std::uint8_t* area, std::size_t size);

} // namespace hwi
