// SPDX-License-Identifier: GPL-3.0-or-later
// bash completion of a program, from its manual: commands, options, the
// values options take and the files its positional values name.
#include "docgen/docgen.h"

#include <set>
#include <sstream>

namespace docgen {

namespace {

using platform::manual::Option;
using platform::manual::Page;
using platform::manual::Value;

// Maps a value kind to the word the generated _value function switches on; each kind not named
// here becomes "text", for which _value completes nothing.
const char* kindOf(Value value) {
    switch (value) {
    case Value::Profile:
        return "profile";
    case Value::Firmware:
        return "firmware";
    case Value::File:
        return "file";
    default:
        return "text";
    }
}

// One word per positional value, in order, for the bash array kind that is indexed by the
// positional position.
std::string kinds(const std::vector<Value>& values) {
    std::string out;
    for (Value value : values)
        out += (out.empty() ? "" : " ") + std::string(kindOf(value));
    return out;
}

// The option names, each once, and --help, which every command takes.
std::string names(const std::vector<Option>& options) {
    // The set drops repeated names while out keeps the first-seen order: {--device, --json} gives
    // "--device --json --help". When --help is present, the trailing space is cut off instead.
    std::set<std::string> seen;
    std::string out;
    for (const Option& option : options)
        if (seen.insert(option.name).second)
            out += option.name + ' ';
    return seen.count("--help") ? out.substr(0, out.size() - 1) : out + "--help";
}

} // namespace

std::string bashCompletion(const Page& page) {
    const std::string fn = "_" + identifier(page.program);
    const std::vector<Option> all = everyOption(page);
    std::ostringstream out;
    out << "# bash completion for " << page.program
        << ", written by the build from the program's manual table.\n\n";

    // Values: files by kind.
    out << fn << "_value() {\n"
        << "    local cur=$2\n"
        << "    case $1 in\n"
        << "    profile) mapfile -t COMPREPLY < <(compgen -f -X '!*.[pP][rR][oO]' -- \"$cur\"; "
           "compgen -d -- \"$cur\") ;;\n"
        << "    firmware) mapfile -t COMPREPLY < <(compgen -f -X '!*.[bB][iI][nN]' -- \"$cur\"; "
           "compgen -d -- \"$cur\") ;;\n"
        << "    file) mapfile -t COMPREPLY < <(compgen -f -- \"$cur\") ;;\n"
        << "    *) COMPREPLY=() ;;\n"
        << "    esac\n"
        << "    [[ $1 == text ]] || compopt -o filenames 2>/dev/null\n"
        << "}\n\n";

    // The completion entry point; prev stays empty when the cursor is on the first word.
    out << fn << "() {\n"
        << "    local cur=${COMP_WORDS[COMP_CWORD]} prev=\n"
        << "    ((COMP_CWORD > 0)) && prev=${COMP_WORDS[COMP_CWORD - 1]}\n"
        << "    COMPREPLY=()\n";

    // The value of the option before the cursor.
    std::string valued; // options that take the next word, as a case pattern
    // done emits each valued option once even when several commands list it, while the inner loop
    // still collects the fixed words from every option of that name.
    std::set<std::string> done;
    std::ostringstream values;
    for (const Option& option : all) {
        // Options without an argument never take the next word, so they get no value case.
        if (option.argument.empty() || !done.insert(option.name).second)
            continue;
        valued += (valued.empty() ? "" : "|") + option.name;
        std::string words;
        // A choice completes from its listed words, e.g. "en-US zh-CN" for --lang.
        if (option.value == Value::Choice)
            words = option.choices;
        for (const Option& same : all)
            if (same.name == option.name && !fixedWord(same).empty())
                words += (words.empty() ? "" : " ") + fixedWord(same);
        values << "    " << option.name << ")\n";
        if (!words.empty())
            values << "        mapfile -t COMPREPLY < <(compgen -W '" << words
                   << "' -- \"$cur\")\n";
        else
            values << "        " << fn << "_value " << kindOf(option.value) << " \"$cur\"\n";
        // A completion ending in '=' gets no trailing space, so the value can be typed right after
        // it.
        values << "        [[ ${COMPREPLY[0]} == *= ]] && compopt -o nospace 2>/dev/null\n"
               << "        return ;;\n";
    }
    // When the word before the cursor is a valued option, its value is completed and the function
    // returns before any command or positional logic.
    out << "    case $prev in\n" << values.str() << "    esac\n";

    // Where the cursor is: after which command, at which positional value.
    const bool commands = !page.commands.empty();
    // Walks the words before the cursor: the first bare word is the command, later bare words
    // count as positionals. For "read --device 3 mine.pro x", command is read and position is 1,
    // since ((i++)) skips the 3.
    out << "    local i word command= position=0\n"
        << "    for ((i = 1; i < COMP_CWORD; i++)); do\n"
        << "        word=${COMP_WORDS[i]}\n"
        << "        case $word in\n";
    if (!valued.empty())
        out << "        " << valued << ") ((i++)) ;;\n";
    // Any other word starting with '-' is a flag and counts as neither command nor positional.
    out << "        -*) ;;\n";
    if (commands)
        out << "        *) if [[ -z $command ]]; then command=$word; else ((position++)); fi ;;\n";
    else
        out << "        *) ((position++)) ;;\n";
    out << "        esac\n"
        << "    done\n";

    out << "    local options kinds\n";
    // Before a command is typed, a dash word completes the top-level options and any other word
    // completes command names.
    if (commands) {
        std::string commandNames;
        for (const auto& command : page.commands)
            commandNames += (commandNames.empty() ? "" : " ") + command.name;
        out << "    if [[ -z $command ]]; then\n"
            << "        if [[ $cur == -* ]]; then\n"
            << "            mapfile -t COMPREPLY < <(compgen -W '" << names(page.options)
            << "' -- \"$cur\")\n"
            << "        else\n"
            << "            mapfile -t COMPREPLY < <(compgen -W '" << commandNames
            << "' -- \"$cur\")\n"
            << "        fi\n"
            << "        return\n"
            << "    fi\n"
            << "    case $command in\n";
        for (const auto& command : page.commands)
            out << "    " << command.name << ") options='" << names(command.options) << "' kinds='"
                << kinds(command.positionals) << "' ;;\n";
        // An unknown command word gets no completion.
        out << "    *) return ;;\n"
            << "    esac\n";
    } else {
        out << "    options='" << names(page.options) << "' kinds='" << kinds(page.positionals)
            << "'\n";
    }
    // Past the last listed positional, kind[position] does not exist and nothing is offered.
    out << "    if [[ $cur == -* ]]; then\n"
        << "        mapfile -t COMPREPLY < <(compgen -W \"$options\" -- \"$cur\")\n"
        << "        return\n"
        << "    fi\n"
        << "    local -a kind=($kinds)\n"
        << "    ((position < ${#kind[@]})) && " << fn << "_value \"${kind[position]}\" \"$cur\"\n"
        << "    return 0\n"
        << "}\n\n"
        << "complete -F " << fn << ' ' << page.program << '\n';
    return out.str();
}

} // namespace docgen
