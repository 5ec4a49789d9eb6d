// SPDX-License-Identifier: GPL-3.0-or-later
// Moving the slot table to and from the keyboard.
#pragma once

#include "hwi/TavoHWI.h"
#include "hwi/protocol.h"
#include "platform/window.h"

#include <array>

class CKeyboardUtil;
class CKeyDefine;
class CTavo;

namespace hwi {

// Begin report, every slot 0..207 in its blocks (an empty slot, and a macro
// without steps, as the empty-slot block), end report. Posts the slot index
// after each slot. Stops at the first failed write and returns false.
bool writeKeyDefinitions(CKeyboardUtil& link, const CTavo& device, HWND progress);

// Asks for every definition, posting the slot index of each record as it
// arrives, and stores the records into their slots once the end marker came.
// A read fails whole and changes no slot: NoAnswer at a failed write or read
// (a read times out), DamagedReply at a reply it cannot place (anything but
// a record block of a slot not yet answered whose count or length fits, or a
// macro's further block repeating its first one's header) or a stream that
// never ends.
TransferFailure readKeyDefinitions(CKeyboardUtil& link, CTavo& device, HWND progress);

} // namespace hwi
