// SPDX-License-Identifier: GPL-3.0-or-later
// A program's command line described once: its options, commands, exit codes,
// environment and files. The program prints --help from it and the build
// writes the manual page and the shell completion from it, so that the three
// cannot tell different stories.
#pragma once

#include <string>
#include <utility>
#include <vector>

namespace platform::manual {

// What a value on the command line is, for the shell's completion: free text
// (nothing to offer), one of the option's choices, a profile (*.pro), a
// firmware image (*.bin) or any file.
enum class Value { None, Text, Choice, Profile, Firmware, File };

struct Option {
    Option(std::string name, std::string argument, std::string description,
           Value value = Value::None, std::string choices = {})
        : name(std::move(name)), argument(std::move(argument)), description(std::move(description)),
          value(value), choices(std::move(choices)) {}

    std::string name;        // "--device"
    std::string argument;    // "PATH"; empty for a switch
    std::string description; // one paragraph
    Value value = Value::None;
    std::string choices; // for Value::Choice: the words, separated by spaces
};

struct Command {
    std::string name;      // "write-keys"
    std::string arguments; // "FILE.pro" (positional values), may be empty
    std::string summary;   // one line for the overview
    // Paragraphs separated by a blank line; a line that begins with two
    // spaces is kept as it stands (a table, an example).
    std::string description;
    std::vector<Option> options;
    std::vector<Value> positionals; // what each positional value is
};

struct Item {
    std::string term;
    std::string description;
};

struct Page {
    std::string program;  // "vantacorv-cli"
    std::string summary;  // the NAME line after the dash
    std::string synopsis; // what follows the program name on a usage line
    std::string description;
    std::vector<Option> options;
    std::vector<Command> commands;
    std::vector<Value> positionals; // of a program without commands
    std::vector<Item> exitStatus;
    std::vector<Item> environment;
    std::vector<Item> files;
    std::vector<Item> examples;       // a command line and what it does
    std::vector<std::string> seeAlso; // "vantacorv-sim(1)"
};

// Text laid out for a terminal of 80 columns: paragraphs filled, kept lines
// kept, each line indented by `indent`.
std::string filled(const std::string& text, std::size_t indent);

// "  --device PATH   the keyboard ...": one row per option, the description
// filled from `column` on, beside the names.
std::string optionRows(const std::vector<Option>& options, std::size_t column = 20);

// "usage: PROGRAM SYNOPSIS", the description and the options.
std::string usageText(const Page& page);

// A command's help: its usage line, description and options.
std::string commandText(const Page& page, const Command& command);

// "vantacorv-cli 0.1.0": the program's name and the project's version.
std::string versionLine(const std::string& program);

} // namespace platform::manual
