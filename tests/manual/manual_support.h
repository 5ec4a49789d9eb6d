// SPDX-License-Identifier: GPL-3.0-or-later
// What the manual tests share: the programs' help texts and manual pages,
// and the tools found on the PATH.
#pragma once

#include "tests/support/process.h"

#include <set>
#include <string>
#include <vector>

namespace manual_test {

const char* const kPrograms[] = {"vantacorv", "vantacorv-cli", "vantacorv-sim"};

// A program's environment with no display and no keyboard at all.
testing_support::Environment bareEnvironment();

// Everything --help prints: for vantacorv-cli the overview and every
// command's help.
std::string helpText(const std::string& program);

// vantacorv-cli's commands as its overview lists them.
std::vector<std::string> overviewCommands();

// The manual page as written by the build, and as plain text (escapes and
// font changes taken out).
std::string manualPage(const std::string& program);
std::string plainRoff(const std::string& roff);

// Every --option named in a text.
std::set<std::string> optionsIn(const std::string& text);

using testing_support::onPath;

} // namespace manual_test
