// SPDX-License-Identifier: GPL-3.0-or-later
// Firmware images: Intel HEX text, one output report per line.
#pragma once

#include "hwi/firmwareimage/firmwareimage.h"
#include "platform/window.h"

#include <cstddef>

class CKeyboardUtil;

namespace hwi {

// Checks the image, then sends it line by line and posts the progress value
// (150 * lines sent / lines, each new value once). False, with nothing sent,
// for a malformed image; false at the first failed write.
bool downloadFirmware(CKeyboardUtil& link, const char* image, std::size_t length, HWND progress);

} // namespace hwi
