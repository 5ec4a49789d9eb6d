// SPDX-License-Identifier: GPL-3.0-or-later
// fish completion of a program, from its manual: commands, options, the
// values options take and the files its positional values name.
#include "docgen/docgen.h"

#include <set>
#include <sstream>

namespace docgen {

namespace {

using platform::manual::Option;
using platform::manual::Page;
using platform::manual::Value;

// A description cut to its first clause and at most 60 characters, quoted
// for fish.
std::string described(const std::string& text) {
    std::string cut = text.substr(0, text.find_first_of(",;:"));
    if (cut.size() > 60)
        cut = cut.substr(0, cut.rfind(' ', 60));
    while (!cut.empty() && cut.back() == ' ')
        cut.pop_back();
    std::string quoted = "'";
    for (char c : cut) {
        if (c == '\'' || c == '\\')
            quoted += '\\';
        quoted += c;
    }
    return quoted + "'";
}

// Files of one type and folders (__fish_complete_suffix would offer every
// file, the matching ones first).
std::string filesEndingIn(const char* suffix) {
    return std::string("-a '(__fish_complete_path (commandline -ct) | string match -ier -- "
                       "\"(?:\\.") +
           suffix + "|/)(?:\\t|\\$)\")'";
}

std::string filesOf(Value value) {
    switch (value) {
    case Value::Profile:
        return filesEndingIn("pro");
    case Value::Firmware:
        return filesEndingIn("bin");
    case Value::File:
        return "-F";
    default:
        return "";
    }
}

// One line per option name: how its value completes.
void optionLines(std::ostringstream& out, const std::string& head,
                 const std::vector<Option>& options, const std::vector<Option>& all) {
    std::set<std::string> done;
    for (const Option& option : options) {
        if (!done.insert(option.name).second)
            continue;
        out << head << " -l " << option.name.substr(2);
        std::string words = option.value == Value::Choice ? option.choices : "";
        for (const Option& same : all)
            if (same.name == option.name && !fixedWord(same).empty())
                words += (words.empty() ? "" : " ") + fixedWord(same);
        if (!words.empty())
            out << " -x -a '" << words << "'";
        else if (option.value == Value::File)
            out << " -r -F";
        else if (option.value == Value::Profile || option.value == Value::Firmware)
            out << " -r " << filesOf(option.value);
        else if (!option.argument.empty())
            out << " -x";
        // Rows of fixed words (--fault busy) describe a word, not the option.
        if (fixedWord(option).empty())
            out << " -d " << described(option.description);
        out << '\n';
    }
}

} // namespace

std::string fishCompletion(const Page& page) {
    const std::vector<Option> all = everyOption(page);
    const std::string base = "complete -c " + page.program;
    std::ostringstream out;
    out << "# fish completion for " << page.program
        << ", written by the build from the program's manual table.\n\n"
        << base << " -f\n";
    if (page.commands.empty()) {
        optionLines(out, base, page.options, all);
        for (Value value : page.positionals)
            if (!filesOf(value).empty())
                out << base << ' ' << filesOf(value) << '\n';
        return out.str();
    }
    const std::string first = base + " -n __fish_use_subcommand";
    for (const auto& command : page.commands)
        out << first << " -a " << command.name << " -d " << described(command.summary) << '\n';
    optionLines(out, first, page.options, all);
    for (const auto& command : page.commands) {
        const std::string after = base + " -n '__fish_seen_subcommand_from " + command.name + "'";
        std::vector<Option> options = command.options;
        options.push_back({"--help", "", "print the command's help"});
        optionLines(out, after, options, all);
        std::set<Value> kinds(command.positionals.begin(), command.positionals.end());
        for (Value value : kinds)
            if (!filesOf(value).empty())
                out << after << ' ' << filesOf(value) << '\n';
    }
    return out.str();
}

} // namespace docgen
