// SPDX-License-Identifier: GPL-3.0-or-later
// Reading a profile for the command line: the file must be a whole, well-formed
// profile whose values the keyboard can take, or the command stops with exit
// code 3 before the keyboard is touched.
#pragma once

#include "cli/commands.h"
#include "model/TavoModel.h"

#include <string>

namespace cli {

// Loads path into model and judges it as the program does when it opens a
// profile. A file that cannot be loaded, or whose values the keyboard cannot
// hold, is refused: "vantacorv-cli: PATH: reason", one line per finding, and
// kBadInput. Findings that refuse nothing (a name cut to what the program
// shows) are printed the same way and the profile is taken. kDone otherwise.
int loadProfile(CTavoModel& model, const std::string& path, Output& io);

// The two halves of loadProfile, for show, which shows a profile before it
// says what is wrong with it: reading the file (kBadInput when it cannot be
// read), and judging what was read (every finding printed; kBadInput when one
// keeps the keys or the colours from being written).
int readProfile(CTavoModel& model, const std::string& path, Output& io);
int judgeProfile(const CTavoModel& model, const std::string& path, Output& io);

// "key 43 A, Fn layer" and the like, for messages about one slot.
std::string slotName(int keyIndex, int layer);
std::string keyName(int keyIndex);

} // namespace cli
