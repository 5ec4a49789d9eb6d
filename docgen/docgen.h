// SPDX-License-Identifier: GPL-3.0-or-later
// The build's writers of manual pages and shell completions, from the
// programs' manuals (platform/manual.h).
#pragma once

#include "platform/manual.h"

#include <string>

namespace docgen {

// The manual page in roff (man(7)); date as YYYY-MM-DD.
std::string roffPage(const platform::manual::Page& page, const std::string& version,
                     const std::string& date);

// Completion scripts: bash (completions/PROGRAM) and fish (PROGRAM.fish).
std::string bashCompletion(const platform::manual::Page& page);
std::string fishCompletion(const platform::manual::Page& page);

// Helpers the writers share.
// The shell word a value of an option completes to when the option takes a
// fixed word ("--fault busy", "--fault silent-after=N" gives "silent-after=").
std::string fixedWord(const platform::manual::Option& option);
// The options of the whole program and of every command, each name once.
std::vector<platform::manual::Option> everyOption(const platform::manual::Page& page);
// A program's name as a shell function name: vantacorv-cli -> vantacorv_cli.
std::string identifier(const std::string& program);

} // namespace docgen
