// SPDX-License-Identifier: GPL-3.0-or-later
#include "cli/commands.h"

#include "cli/arguments.h"
#include "cli/command_runs.h"
#include "cli/exit_codes.h"
#include "cli/terminal_text.h"
#include "platform/output_check.h"

namespace cli {

namespace {

using Value = platform::manual::Value;

// Appended by string-literal concatenation to the descriptions of the commands that write to the
// keyboard, so they share one paragraph about the read-back check; it is undefined right after the
// table so the name goes no further. Its "exits with 1" is kDeviceFailed.
#define WRITE_CHECK                                                                                \
    "\n\nAfterwards it reads back what it wrote and compares; keys or colours that read back "     \
    "different are named, and it exits with 1."

// The option set of every writing command (write-keys, write-lights, write, set-all, set): all the
// common options plus the one that turns off the read-back check.
constexpr unsigned kWriting = kAllOptions | kNoVerifyOption;

// The commands, in the order the overview lists them.
const std::vector<Command> kCommands = {
    {"list",
     "",
     "list the keyboard interfaces present",
     "Prints one line per keyboard interface present, in discovery order:\n"
     "  <index> <device type 1..3> <model Vanta|Corv> <interface path>\n"
     "The index is the interface's position among all HID interfaces; the program uses the "
     "first line. Exits with 4 when there is none.",
     kNoOptions,
     {},
     runList},
    {"version",
     "",
     "print the keyboard's firmware version",
     "Opens the keyboard and prints its firmware version text.",
     kAllOptions,
     {},
     runVersion},
    {"write-keys",
     "FILE.pro",
     "write a profile's key assignments to the keyboard",
     "Loads the profile and writes the assignments of all 208 slots (104 keys on the top and "
     "the Fn layer; slots the profile leaves unset become empty). A profile that cannot be "
     "read exits with 3 before anything is sent." WRITE_CHECK,
     kWriting,
     {Value::Profile},
     runWriteKeys},
    {"write-lights",
     "FILE.pro",
     "write a profile's key colours to a Vanta",
     "Loads the profile and writes the backlight colours of the 104 keys. A Corv's lighting "
     "is left alone: on a Corv the command is refused (exit 2)." WRITE_CHECK,
     kWriting,
     {Value::Profile},
     runWriteLights},
    {"write",
     "FILE.pro",
     "write a profile's keys, then its colours",
     "write-keys, then write-lights; on a Corv only the keys are written." WRITE_CHECK,
     kWriting,
     {Value::Profile},
     runWrite},
    {"read",
     "FILE.pro",
     "read the keyboard's keys and colours into a profile",
     "Reads every key definition and the colours from the keyboard and saves them as a "
     "profile. The file is written only when the whole read succeeded; a file it replaces "
     "is kept as FILE.pro.bak.\n"
     "\n"
     "Over an existing profile, the keys and colours are the keyboard's and the profile's "
     "combination, macro and emulation libraries are kept, since the keyboard does not hold "
     "them; the command says how many it kept. A file there that cannot be read as a "
     "profile is refused (exit 3), as are a folder, a pipe or a device, and a folder that "
     "takes no new file: all before the keyboard is read.",
     kAllOptions,
     {Value::Profile},
     runRead},
    {"verify",
     "FILE.pro",
     "compare the keyboard with a profile",
     "Reads the keyboard and compares, slot by slot, the key definitions it holds with the "
     "ones the profile writes (on a Vanta also the colours, key by key). Prints each "
     "difference with both assignments; exits with 6 when there is any. When the comparison "
     "could not be made (no keyboard, a bad profile, a read that failed) the exit code says "
     "why, as for any command: 1 is a failed read, never a difference.",
     kAllOptions | kJsonOption,
     {Value::Profile},
     runVerify},
    {"set-all",
     "RRGGBB",
     "give every key of a Vanta one colour",
     "Sets the backlight of all 104 keys to the colour RRGGBB (hexadecimal, e.g. ff8000). "
     "Refused on a Corv (exit 2)." WRITE_CHECK,
     kWriting,
     {Value::Text},
     runSetAll},
    {"set",
     "KEY RRGGBB",
     "give one key of a Vanta a colour",
     "Sets the backlight of one key; the other keys keep the colours the keyboard holds. KEY "
     "is a key index 1..104 or the label on the key's cap (Esc, F1, A, Space, KPEnter, ...); "
     "the digit keys and the keys whose label appears twice (Shift, Ctrl, Alt) are given by "
     "their index. Refused on a Corv (exit 2)." WRITE_CHECK,
     kWriting,
     {Value::Text, Value::Text},
     runSet},
    {"counters",
     "",
     "print the press counters of all keys",
     "Reads the keyboard's press counters and prints one line per key, then the most and the "
     "least pressed key (keys never pressed are not the least pressed).",
     kAllOptions,
     {},
     runCounters},
    {"show",
     "FILE.pro",
     "print a profile's assignments",
     "Prints one line per assigned slot: the key, the layer (top or Fn), the mode and the "
     "assignment as the main window describes it, separated by tabs. No keyboard is needed. "
     "Values the keyboard cannot hold, and what the profile does not give as it should (a "
     "section or element a profile does not have, a value that is not a whole decimal number, "
     "a key or colour given twice), are named after it on standard error and make the exit "
     "code 3; the commands that write or verify the profile name them and send nothing.",
     kLanguageOption,
     {Value::Profile},
     runShow},
    {"firmware",
     "FILE.bin",
     "download a firmware image to the keyboard",
     "Downloads the firmware image (Intel HEX text) with a progress display. The file's name "
     "must begin with the attached model's family: 731RV(XRGB)WP_ for a Vanta, "
     "731RV(XLED)WP_ for a Corv (exit 3 otherwise). With two keyboards of one model attached, "
     "name the one to update with --device: the command does not guess (exit 2, with their "
     "list). The keyboard restarts after a successful download; the download is done only when "
     "the keyboard took every line before it left and came back (exit 1 otherwise, also when it "
     "came back on its old version and the image carries another).\n"
     "\n"
     "Before the first line is sent, the keyboard's keys (and a Vanta's colours) are read and "
     "kept as a profile named by the moment in UTC (vanta-20261213T211500Z.pro) in "
     "~/.local/share/vantacorv/backups (the five newest are kept, and always the one just "
     "made). Once the keyboard is back it is compared with that backup; what the update wiped "
     "is written back and checked. When keeping fails, or Ctrl-C ends the wait for the "
     "restart, the message names the backup and how to write it back, and the exit code is 1.",
     kAllOptions | kNoBackupOption,
     {Value::Firmware},
     runFirmware},
};

#undef WRITE_CHECK

// Looks for a help request among a command's own arguments, anywhere before "--". For example,
// {"x.pro", "--help"} gives true, but {"--", "--help"} gives false, so "--help" reaches the
// command as a value.
bool wantsHelp(const Arguments& args) {
    for (const auto& arg : args) {
        // After "--" everything is a value, "--help" too.
        if (arg == "--")
            return false;
        // Only the exact words count: "--help=1" or "-hx" are left to the command's own parser.
        if (arg == "--help" || arg == "-h")
            return true;
    }
    // No arguments, or none asking for help, means the command runs.
    return false;
}

// Builds the whole overview in one string and writes it with a single fputs. That text is the
// usage line, the command table, the options, a pointer to per-command help and the exit codes.
void printOverview(std::FILE* to) {
    const platform::manual::Page& page = manual();
    std::string text = "usage: " + page.program + ' ' + page.synopsis + "\n\ncommands:\n";
    for (const auto& command : kCommands) {
        char row[128];
        // The name is padded to 12 columns so the summaries line up. snprintf cuts a row longer
        // than 127 characters instead of overrunning the buffer.
        std::snprintf(row, sizeof row, "  %-12s %s\n", command.name, command.summary);
        text += row;
    }
    text += "\noptions:\n" + platform::manual::optionRows(page.options);
    text += "\n'vantacorv-cli <command> --help' tells more about a command.\n\nexit status:\n";
    // The exit codes are turned into option rows with an empty middle field, so they are laid out
    // by the same routine as the options.
    std::vector<platform::manual::Option> codes;
    for (const auto& item : page.exitStatus)
        codes.push_back({item.term, "", item.description});
    text += platform::manual::optionRows(codes, 6);
    std::fputs(text.c_str(), to);
}

} // namespace

// Gives other files the same table the dispatcher below walks, so a command listed here is both
// runnable and described.
const std::vector<Command>& commands() {
    return kCommands;
}

namespace {

// The order of the checks matters. With no arguments, the overview goes to standard error and the
// exit is kUsage. "--help", "-h", "help" and "--version" are recognised only as the first
// argument. Any other first argument must match a command name exactly.
int runArguments(const Arguments& args, Output& io) {
    if (args.empty()) {
        printOverview(io.err);
        return kUsage;
    }
    // "help" is accepted here as a word without being a command in the table, so it never gets its
    // own --help page.
    if (args[0] == "--help" || args[0] == "-h" || args[0] == "help") {
        printOverview(io.out);
        return kDone;
    }
    if (args[0] == "--version") {
        std::fputs(platform::manual::versionLine("vantacorv-cli").c_str(), io.out);
        return kDone;
    }
    // The command names are unique in the table, so the first match is the only one.
    for (const auto& command : kCommands) {
        if (args[0] != command.name)
            continue;
        // Drops the command name. For example, {"set", "A", "ff0000"} leaves {"A", "ff0000"},
        // which the command parses with its own options.
        const Arguments rest(args.begin() + 1, args.end());
        // A help request anywhere before "--" wins over running the command. Nothing is parsed or
        // opened in that case.
        if (wantsHelp(rest)) {
            std::fputs(commandHelp(command).c_str(), io.out);
            return kDone;
        }
        return command.run(rest, io);
    }
    // An unknown name is reported and followed by the overview, both on standard error, with exit
    // code 2 (kUsage).
    std::fprintf(io.err, "vantacorv-cli: unknown command '%s'\n\n", shown(args[0]).c_str());
    printOverview(io.err);
    return kUsage;
}

} // namespace

// Runs the command, then checks that standard output actually reached its destination before the
// exit code is returned.
int runCommandLine(const Arguments& args, Output& io) {
    const int code = runArguments(args, io);
    // What a command printed is its result: output lost on the way (a full
    // disk, a closed pipe's reader gone) makes the command fail, whatever
    // it did besides.
    if (std::string reason; !platform::outputWritten(io.out, reason)) {
        std::fprintf(io.err, "vantacorv-cli: standard output could not be written: %s\n",
                     shown(reason).c_str());
        // Only the codes that claim a result are turned into kDeviceFailed (1). For example,
        // verify finding differences (6) while its reader has gone exits with 1. Codes that
        // already report a failure, such as 4 for no keyboard, are kept, so the first reason stays
        // visible.
        return code == kDone || code == kDiffers ? kDeviceFailed : code;
    }
    // The output was written, so the command's own code stands.
    return code;
}

} // namespace cli
