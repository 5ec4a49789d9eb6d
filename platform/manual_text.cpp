// SPDX-License-Identifier: GPL-3.0-or-later
// The terminal's side of a program's manual: --help and --version.
#include "platform/manual.h"
#include "platform/version.h"

#include <sstream>

namespace platform::manual {

namespace {

// Filled lines hold at most 79 characters, one fewer than the 80 columns the header lays text out
// for.
constexpr std::size_t kWidth = 79;

// Splits on newlines: a final newline adds no empty line, and a blank line inside the text comes
// back as an empty string, which filled() takes as a paragraph break.
std::vector<std::string> linesOf(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    return lines;
}

// The words of a text; a bracketed group ("[--counters FILE]") is one word.
std::vector<std::string> wordsOf(const std::string& text) {
    std::vector<std::string> words;
    std::string word;
    // Bracket depth keeps a space inside brackets within the word, and a stray ']' at depth 0
    // stays a plain character without making the depth negative; for "[--counters FILE] PATH" the
    // words are "[--counters FILE]" and "PATH".
    int depth = 0;
    for (char c : text) {
        if (c == '[')
            ++depth;
        else if (c == ']' && depth > 0)
            --depth;
        // A run of spaces splits once and gives no empty words.
        if (c == ' ' && depth == 0) {
            if (!word.empty())
                words.push_back(word);
            word.clear();
        } else {
            word += c;
        }
    }
    if (!word.empty())
        words.push_back(word);
    return words;
}

// Words filled into lines of at most kWidth columns; the first line starts at
// column `first`, the others at `indent`.
std::string fill(const std::string& text, std::size_t first, std::size_t indent) {
    std::string out;
    std::size_t column = first;
    bool lineEmpty = true;
    for (const std::string& word : wordsOf(text)) {
        // Breaks before a word that would pass column 79 with its space: at column 75 a 6-letter
        // word gives 75+1+6 = 82 and moves to the next line. A word on an empty line is always
        // placed, so one longer than the line stands alone past the width.
        if (!lineEmpty && column + 1 + word.size() > kWidth) {
            out += '\n' + std::string(indent, ' ');
            column = indent;
            lineEmpty = true;
        }
        if (!lineEmpty) {
            out += ' ';
            ++column;
        }
        out += word;
        column += word.size();
        lineEmpty = false;
    }
    return out;
}

} // namespace

std::string filled(const std::string& text, std::size_t indent) {
    std::string out, paragraph;
    const auto flush = [&] {
        // fill() writes no spaces before its first word, so the paragraph's indent is put in front
        // here; empty text adds nothing.
        if (!paragraph.empty())
            out += std::string(indent, ' ') + fill(paragraph, indent, indent) + '\n';
        paragraph.clear();
    };
    for (const std::string& line : linesOf(text)) {
        if (line.empty()) {
            flush();
            out += '\n';
        } else if (line.rfind("  ", 0) == 0) {
            flush();
            // A kept line gets the indent in front of its own two leading spaces and is never
            // joined or broken.
            out += std::string(indent, ' ') + line + '\n';
        } else {
            paragraph += (paragraph.empty() ? "" : " ") + line;
        }
    }
    flush();
    return out;
}

std::string optionRows(const std::vector<Option>& options, std::size_t column) {
    std::string out;
    for (const Option& option : options) {
        std::string names = "  " + option.name;
        if (!option.argument.empty())
            names += ' ' + option.argument;
        // At least two spaces must part names and description: with column 20, "  --device PATH"
        // (15 characters) is padded out to column 20, while 19 characters would put the
        // description on the next line.
        if (names.size() + 2 > column) {
            out += names + '\n' + std::string(column, ' ');
        } else {
            out += names + std::string(column - names.size(), ' ');
        }
        out += fill(option.description, column, column) + '\n';
    }
    return out;
}

std::string usageText(const Page& page) {
    const std::string head = "usage: " + page.program + ' ';
    // Synopsis lines after the first line up under the first word after "usage: PROGRAM ".
    std::string out = head + fill(page.synopsis, head.size(), head.size()) + "\n\n";
    out += filled(page.description, 0);
    if (!page.options.empty())
        out += "\noptions:\n" + optionRows(page.options);
    return out;
}

std::string commandText(const Page& page, const Command& command) {
    std::string out = "usage: " + page.program + ' ' + command.name;
    if (!command.arguments.empty())
        out += ' ' + command.arguments;
    if (!command.options.empty())
        out += " [options]";
    out += "\n\n" + filled(command.description, 0);
    if (!command.options.empty())
        out += "\noptions:\n" + optionRows(command.options);
    return out;
}

std::string versionLine(const std::string& program) {
    return program + ' ' + projectVersion() + '\n';
}

} // namespace platform::manual
