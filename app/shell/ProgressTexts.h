// SPDX-License-Identifier: GPL-3.0-or-later
// The messages of the device operation runner, in both languages.
#pragma once

#include "model/KeyboardDifferences.h"
#include "shell/ProgressWorker.h"

#include <string>

namespace shell {

// Another operation still holds the keyboard.
std::wstring deviceBusyText(const std::string& language);
// The keyboard stayed away: "Keyboard is not connected", and that the work is
// kept until one is back.
std::wstring keyboardGoneText(const std::string& language);
// What failed; empty for DeviceStep::None, the unknown operation's text for
// a value that names no step.
std::wstring deviceFailedText(DeviceStep step, const std::string& language);
// The same, a write read back holding something else followed by what
// differs (at most kDifferenceLines lines of found).
std::wstring deviceFailedText(DeviceStep step, const std::string& language,
                              const KeyboardDifferences& found);
constexpr std::size_t kDifferenceLines = 20;
// The side of a difference that the write sent ("written").
std::wstring writtenSide(const std::string& language);
// A write whose window the user closed has run to its end and succeeded.
std::wstring cancelledWriteDoneText(DeviceOp op, const std::string& language);

} // namespace shell
