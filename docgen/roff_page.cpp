// SPDX-License-Identifier: GPL-3.0-or-later
// A program's manual as a manual page (man(7) macros, plain ASCII).
#include "docgen/docgen.h"

#include <set>
#include <sstream>

namespace docgen {

namespace {

using platform::manual::Item;
using platform::manual::Option;
using platform::manual::Page;

// Text safe on a roff text line: backslashes and minus signs escaped, a
// control character at the start defused.
std::string escaped(const std::string& text) {
    std::string out;
    for (char c : text) {
        if (c == '\\')
            out += "\\e";
        else if (c == '-')
            out += "\\-";
        else
            out += c;
    }
    if (!out.empty() && (out[0] == '.' || out[0] == '\''))
        out.insert(0, "\\&");
    return out;
}

std::string upper(std::string text) {
    for (char& c : text)
        if (c >= 'a' && c <= 'z')
            c = static_cast<char>(c - 'a' + 'A');
    return text;
}

// Paragraphs: filled lines become one roff paragraph each, lines that begin
// with two spaces are kept as they stand. `paragraph` is the macro that
// starts a paragraph (.PP, or .IP inside a tagged paragraph).
std::string paragraphs(const std::string& text, const std::string& paragraph) {
    enum { Gap, Filled, Kept } mode = Gap;
    bool any = false;
    std::ostringstream out;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) {
        if (line.empty()) {
            if (mode == Kept)
                out << ".fi\n";
            mode = Gap;
            continue;
        }
        if (line.rfind("  ", 0) == 0) {
            if (mode != Kept) {
                if (any)
                    out << paragraph << '\n';
                out << ".nf\n";
                mode = Kept;
            }
            out << "\\&" << escaped(line.substr(2)) << '\n';
        } else {
            if (mode == Kept)
                out << ".fi\n";
            if (mode != Filled && any)
                out << paragraph << '\n';
            mode = Filled;
            out << escaped(line) << '\n';
        }
        any = true;
    }
    if (mode == Kept)
        out << ".fi\n";
    return out.str();
}

std::string optionTag(const Option& option) {
    std::string tag = "\\fB" + escaped(option.name) + "\\fR";
    if (!option.argument.empty())
        tag += " \\fI" + escaped(option.argument) + "\\fR";
    return tag;
}

std::string tagged(const std::string& tag, const std::string& description) {
    return ".TP\n" + tag + '\n' + paragraphs(description, ".IP");
}

std::string items(const std::vector<Item>& list, const char* font) {
    std::string out;
    for (const Item& item : list)
        out += tagged(std::string("\\f") + font + escaped(item.term) + "\\fR", item.description);
    return out;
}

} // namespace

std::string roffPage(const Page& page, const std::string& version, const std::string& date) {
    std::ostringstream out;
    out << ".\\\" Written by the build from the program's manual table; edit that, not this.\n";
    out << ".TH " << escaped(upper(page.program)) << " 1 " << date << " \"VantaCorv " << version
        << "\" \"User Commands\"\n";
    // Paths and option names are not to be broken at a hyphen, nor lines
    // stretched around them.
    out << ".nh\n.ad l\n";
    out << ".SH NAME\n" << escaped(page.program) << " \\- " << escaped(page.summary) << '\n';

    // One synopsis per way to call the program, each wrapped with a hanging
    // indent (.SY/.YS).
    out << ".SH SYNOPSIS\n";
    const auto synopsis = [&](const std::string& command, const std::string& rest) {
        out << ".SY " << escaped(page.program) << '\n';
        if (!command.empty())
            out << "\\fB" << escaped(command) << "\\fR" << (rest.empty() ? "" : " ");
        out << escaped(rest) << "\n.YS\n";
    };
    synopsis("", page.synopsis);
    for (const auto& command : page.commands) {
        std::string rest = command.arguments;
        if (!command.options.empty())
            rest += (rest.empty() ? "" : " ") + std::string("[options]");
        synopsis(command.name, rest);
    }
    synopsis("", "--help");
    synopsis("", "--version");

    out << ".SH DESCRIPTION\n" << paragraphs(page.description, ".PP");

    if (!page.commands.empty()) {
        out << ".SH COMMANDS\n";
        for (const auto& command : page.commands) {
            std::string tag = "\\fB" + escaped(command.name) + "\\fR";
            if (!command.arguments.empty())
                tag += " \\fI" + escaped(command.arguments) + "\\fR";
            std::string text = command.description;
            if (!command.options.empty()) {
                text += "\n\nOptions:";
                for (std::size_t i = 0; i < command.options.size(); ++i)
                    text += (i ? ", " : " ") + command.options[i].name;
                text += '.';
            }
            out << tagged(tag, text);
        }
    }

    out << ".SH OPTIONS\n";
    for (const Option& option : everyOption(page))
        out << tagged(optionTag(option), option.description);

    out << ".SH \"EXIT STATUS\"\n" << items(page.exitStatus, "B");
    out << ".SH ENVIRONMENT\n" << items(page.environment, "B");
    out << ".SH FILES\n" << items(page.files, "I");
    out << ".SH EXAMPLES\n";
    for (const Item& example : page.examples)
        out << ".PP\n"
            << escaped(example.description) << ":\n.PP\n.RS 4\n\\fB" << escaped(example.term)
            << "\\fR\n.RE\n";
    out << ".SH \"SEE ALSO\"\n";
    for (std::size_t i = 0; i < page.seeAlso.size(); ++i) {
        const std::string& ref = page.seeAlso[i];
        const std::size_t paren = ref.find('(');
        out << ".BR " << escaped(ref.substr(0, paren)) << ' ' << ref.substr(paren)
            << (i + 1 < page.seeAlso.size() ? "," : "") << '\n';
    }
    return out.str();
}

std::vector<Option> everyOption(const Page& page) {
    std::vector<Option> all;
    std::set<std::string> seen;
    const auto add = [&](const Option& option) {
        // The fixed words of one option (--fault busy, --fault silent) are
        // rows of their own; an option with a value is listed once.
        const std::string key =
            option.name + (option.value == platform::manual::Value::None ? option.argument : "");
        if (seen.insert(key).second)
            all.push_back(option);
    };
    for (const auto& command : page.commands)
        for (const Option& option : command.options)
            add(option);
    for (const Option& option : page.options)
        add(option);
    return all;
}

std::string fixedWord(const Option& option) {
    if (option.value != platform::manual::Value::None || option.argument.empty())
        return {};
    const std::size_t eq = option.argument.find('=');
    return eq == std::string::npos ? option.argument : option.argument.substr(0, eq + 1);
}

std::string identifier(const std::string& program) {
    std::string name = program;
    for (char& c : name)
        if (c == '-')
            c = '_';
    return name;
}

} // namespace docgen
