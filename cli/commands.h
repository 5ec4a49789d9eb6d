// SPDX-License-Identifier: GPL-3.0-or-later
// The commands of vantacorv-cli.
#pragma once

#include "platform/manual.h"

#include <cstdio>
#include <string>
#include <vector>

namespace cli {

struct Output {
    std::FILE* out;
    std::FILE* err;
};

using Arguments = std::vector<std::string>;

struct Command {
    const char* name;
    const char* arguments; // the positional values on the usage line
    const char* summary;
    const char* description; // paragraphs, as platform::manual lays them out
    unsigned options;        // the OptionSet the command takes (arguments.h)
    std::vector<platform::manual::Value> positionals;
    int (*run)(const Arguments& args, Output& io);
};

const std::vector<Command>& commands();

// The program's manual: the commands with their options, exit codes,
// environment, files and examples (--help and the manual page).
const platform::manual::Page& manual();

// A command's help text, as --help after it prints it.
std::string commandHelp(const Command& command);

// Runs the command line (argv without the program name).
int runCommandLine(const Arguments& args, Output& io);

} // namespace cli
