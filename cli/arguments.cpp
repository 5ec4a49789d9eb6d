// SPDX-License-Identifier: GPL-3.0-or-later
#include "cli/arguments.h"

#include "cli/exit_codes.h"
#include "cli/terminal_text.h"
#include "keytables/KeyTables.h"
#include "platform/codepage.h"
#include "platform/hex.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <cwctype>
#include <utility>

namespace cli {

namespace {

const Command* findCommand(const char* name) {
    for (const auto& command : commands())
        if (std::strcmp(command.name, name) == 0)
            return &command;
    return nullptr;
}

bool equalsIgnoringCase(const std::wstring& a, const std::wstring& b) {
    return a.size() == b.size() &&
           std::equal(a.begin(), a.end(), b.begin(), [](wchar_t x, wchar_t y) {
               return std::towlower(static_cast<wint_t>(x)) ==
                      std::towlower(static_cast<wint_t>(y));
           });
}

// The key indexes whose cap label or second name is text.
std::vector<int> keysLabelled(const std::wstring& text, bool ignoreCase) {
    std::vector<int> found;
    for (const auto& key : keytables::kCatalogue) {
        const bool cap = ignoreCase ? equalsIgnoringCase(key.cap, text) : text == key.cap;
        const bool name = ignoreCase ? equalsIgnoringCase(key.name, text) : text == key.name;
        if (cap || name)
            found.push_back(key.index);
    }
    return found;
}

// A file argument of "-" would be standard input or output to most tools.
// Profiles and firmware images are files: a profile is replaced whole, with
// a backup, which standard output cannot be, and a run that read one from
// standard input could not say what it wrote. So "-" is refused rather than
// taken as a file of that name; "./-" names such a file.
bool isFileValue(platform::manual::Value value) {
    return value == platform::manual::Value::Profile || value == platform::manual::Value::Firmware;
}

int takePositional(const char* commandName, const Command* command, const std::string& arg,
                   Invocation& into, Output& io) {
    const std::size_t positionals = command ? command->positionals.size() : 0;
    if (into.positional.size() == positionals)
        return usageError(commandName, "unexpected argument " + arg, io);
    if (arg == "-" && isFileValue(command->positionals[into.positional.size()]))
        return usageError(commandName,
                          "'-' is not taken for standard input or output: give a file name "
                          "(./- for a file named -)",
                          io);
    into.positional.push_back(arg);
    return kDone;
}

} // namespace

int usageError(const char* commandName, const std::string& message, Output& io) {
    const Command* command = findCommand(commandName);
    std::fprintf(io.err, "vantacorv-cli %s: %s\n\n%s", commandName, shown(message).c_str(),
                 command ? commandHelp(*command).c_str() : "");
    return kUsage;
}

int parseInvocation(const char* commandName, const Arguments& args, Invocation& into, Output& io) {
    const Command* command = findCommand(commandName);
    const std::size_t positionals = command ? command->positionals.size() : 0;
    const unsigned options = command ? command->options : kNoOptions;
    bool optionsEnded = false;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& arg = args[i];
        // "--" ends the options: what follows is a value, whatever it looks
        // like (a file named "--json" or "-x.pro").
        if (!optionsEnded && arg == "--") {
            optionsEnded = true;
            continue;
        }
        if (optionsEnded) {
            if (const int code = takePositional(commandName, command, arg, into, io); code != kDone)
                return code;
            continue;
        }
        std::string name = arg;
        std::optional<std::string> value;
        if (arg.rfind("--", 0) == 0) {
            if (const auto eq = arg.find('='); eq != std::string::npos) {
                name = arg.substr(0, eq);
                value = arg.substr(eq + 1);
            }
        }
        // Switches without a value.
        const std::pair<const char*, std::pair<unsigned, bool Invocation::*>> switches[] = {
            {"--no-verify", {kNoVerifyOption, &Invocation::verify}},
            {"--json", {kJsonOption, &Invocation::json}},
            {"--no-backup", {kNoBackupOption, &Invocation::backup}},
        };
        bool switched = false;
        for (const auto& [text, what] : switches) {
            if (arg != text || !(options & what.first))
                continue;
            // --json switches on; the others switch their default off.
            into.*what.second = what.first == kJsonOption;
            switched = true;
        }
        if (switched)
            continue;
        const bool isDevice = name == "--device" && (options & kDeviceOption);
        const bool isLanguage = name == "--lang" && (options & kLanguageOption);
        if (isDevice || isLanguage) {
            if (!value) {
                if (i + 1 >= args.size())
                    return usageError(commandName, name + " needs a value", io);
                value = args[++i];
            }
            if (isDevice) {
                if (value->empty())
                    return usageError(commandName, "--device needs a path", io);
                into.device = *value;
            } else {
                if (*value != "en-US" && *value != "zh-CN")
                    return usageError(commandName,
                                      "--lang takes en-US or zh-CN, not '" + *value + "'", io);
                into.language = *value;
            }
            continue;
        }
        // A lone "-" and negative numbers are values; other dashes are options.
        if (arg.size() > 1 && arg[0] == '-' && !std::isdigit(static_cast<unsigned char>(arg[1])))
            return usageError(commandName, "unknown option " + arg, io);
        if (const int code = takePositional(commandName, command, arg, into, io); code != kDone)
            return code;
    }
    if (into.positional.size() < positionals)
        return usageError(commandName, "missing argument", io);
    return kDone;
}

std::optional<std::array<int, 3>> parseColour(const std::string& text) {
    const std::string digits = !text.empty() && text[0] == '#' ? text.substr(1) : text;
    if (digits.size() != 6)
        return std::nullopt;
    std::array<int, 3> colour{};
    for (std::size_t c = 0; c < 3; ++c) {
        const int high = platform::hexDigitValue(digits[2 * c]);
        const int low = platform::hexDigitValue(digits[2 * c + 1]);
        if (high < 0 || low < 0)
            return std::nullopt;
        colour[c] = high * 16 + low;
    }
    return colour;
}

std::optional<int> parseKey(const std::string& text, std::string& why) {
    if (!text.empty() && std::all_of(text.begin(), text.end(), [](char c) {
            return std::isdigit(static_cast<unsigned char>(c));
        })) {
        // A cap label that is a digit ("1".."0") is a key index all the same;
        // the digit keys are reached by their index 15..24.
        const long index = text.size() <= 3 ? std::stol(text) : 0;
        if (index >= 1 && index <= keytables::kKeyCount)
            return static_cast<int>(index);
        why = "key index " + text + " is not 1..104";
        return std::nullopt;
    }
    const std::wstring label = platform::utf8ToWide(text);
    std::vector<int> found = keysLabelled(label, false);
    if (found.empty())
        found = keysLabelled(label, true);
    if (found.size() == 1)
        return found[0];
    if (found.empty()) {
        why = "no key is labelled '" + text + "'";
    } else {
        // Appended piece by piece: replacing a string's text with a short
        // literal trips a false -Wrestrict in GCC 12's optimised code.
        why.clear();
        why += '\'';
        why += text;
        why += "' labels the keys";
        for (const int index : found) {
            why += ' ';
            why += std::to_string(index);
        }
        why += "; give the key index";
    }
    return std::nullopt;
}

} // namespace cli
