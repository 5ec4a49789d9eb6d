// SPDX-License-Identifier: GPL-3.0-or-later
// Comparing what a keyboard holds with what was meant: the verify command's
// profile, and what a write just sent (every writing command reads its write
// back unless told --no-verify).
#pragma once

#include "cli/arguments.h"
#include "cli/commands.h"
#include "model/TavoModel.h"

namespace cli {

// After a key write: reads the keys back and compares them with what the
// write sent. kDone when the keyboard holds them; otherwise the differences
// and the reason on standard error and kDeviceFailed.
int checkKeysWritten(CTavoModel& model, Output& io);
// Sends the model's colours, confirms them and, with verify, checks them the
// same way.
int writeColours(CTavoModel& model, bool verify, Output& io);

// " (not read back)" after a write's success line under --no-verify, else "".
const char* notReadBack(const Invocation& inv);

} // namespace cli
