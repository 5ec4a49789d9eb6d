// SPDX-License-Identifier: GPL-3.0-or-later
// vantacorv-cli's manual: the options of its commands, its exit codes,
// environment, files and examples. --help prints from here and the build
// writes the manual page and the shell completion from it.
#include "cli/arguments.h"
#include "cli/commands.h"

namespace cli {

namespace {

using platform::manual::Option;
using platform::manual::Value;

// The options the commands take, in the order a command's help lists them.
const std::pair<unsigned, Option> kCommandOptions[] = {
    {kDeviceOption,
     {"--device", "PATH",
      "the keyboard interface to use, as 'list' prints it (its path or its index); without it "
      "the first keyboard is used",
      Value::Text}},
    {kLanguageOption,
     {"--lang", "LANG",
      "en-US (default) or zh-CN (the local texts: Korean in most places), for the texts that "
      "exist in both",
      Value::Choice, "en-US zh-CN"}},
    {kNoVerifyOption, {"--no-verify", "", "do not read the write back (faster, unchecked)"}},
    {kJsonOption,
     {"--json", "",
      "print the differences as one JSON object: profile, equal, keysCompared, "
      "coloursCompared and differences, a list of {kind slot, key, name, layer top|fn, "
      "profile, keyboard} (each side {mode, text, definition}) and {kind colour, key, name, "
      "profile RRGGBB, keyboard RRGGBB}; when it could not compare, {profile, equal null, "
      "error} with the reason"}},
    {kNoBackupOption, {"--no-backup", "", "download without keeping the configuration"}},
};

// Builds the whole page in one pass; it runs only through manual(), which keeps the result, so the
// text and the loops below are evaluated once per process.
platform::manual::Page makeManual() {
    platform::manual::Page page;
    page.program = "vantacorv-cli";
    page.summary = "configure Vanta and Corv keyboards from the command line";
    page.synopsis = "<command> [options]";
    page.description =
        "vantacorv-cli writes profiles to a Vanta or Corv keyboard, reads the keyboard back "
        "into a profile, compares the two, colours the keys of a Vanta, reads the press "
        "counters and downloads firmware. Profiles (.pro) are the files the vantacorv program "
        "opens and saves.\n"
        "\n"
        "Each command opens the first keyboard present unless --device names another; "
        "'vantacorv-cli COMMAND --help' prints the command's help. '--' ends the options: "
        "what follows is a value even when it begins with '-'. A file argument of '-' is "
        "refused, not taken as standard input or output (a profile is replaced whole, with a "
        "backup, which standard output cannot be): './-' names a file called '-'.";
    // The options taken before any command; --help is among them, so the completion's names()
    // finds it and does not add it a second time.
    page.options = {
        {"--help", "", "print the commands, or with a command its help, and exit"},
        {"--version", "", "print the program's version and exit"},
    };
    // Each command gets an entry whose option list starts empty ({}) and is filled from
    // kCommandOptions by bit test. The help therefore lists options in the table's order, not in
    // the order of the command's bits: a command holding kJsonOption and kDeviceOption lists
    // --device, then --json.
    for (const Command& command : commands()) {
        platform::manual::Command entry{
            command.name, command.arguments,  command.summary, command.description,
            {},           command.positionals};
        // Each table row is a (bit, option) pair; an option whose bit the command lacks is left
        // out of its help and of its completion.
        for (const auto& [bit, option] : kCommandOptions)
            if (command.options & bit)
                entry.options.push_back(option);
        page.commands.push_back(entry);
    }
    // Exit codes are written as text and printed as they stand; nothing here ties them to the
    // values the commands return.
    page.exitStatus = {
        {"0", "done"},
        {"1", "the operation failed: the keyboard did not complete it, or standard output "
              "could not be written"},
        {"2", "wrong usage"},
        {"3", "a bad input file"},
        {"4", "no keyboard"},
        {"5", "keyboard occupied (another program holds it)"},
        {"6", "verify compared, and the keyboard differs from the profile"},
    };
    // The defaults in parentheses are descriptive text only; these entries read no environment.
    page.environment = {
        {"VANTACORV_SIM",
         "simulated keyboards (vantacorv-sim sockets) to list after the real ones, separated by "
         "':'"},
        {"VANTACORV_SIM_ONLY", "when set and not empty, real keyboards are not listed"},
        {"VANTACORV_DATA_DIR", "the folder for the firmware command's backups, in place of "
                               "$XDG_DATA_HOME/vantacorv"},
        {"XDG_DATA_HOME", "the user's data folder (default ~/.local/share)"},
        {"VANTACORV_READ_TIMEOUT_MS",
         "the longest wait for one answer from the keyboard, in milliseconds (2000)"},
        {"VANTACORV_FIRMWARE_CONFIRM_MS",
         "how long the firmware command waits for the keyboard to answer on its new firmware, "
         "in milliseconds (15000)"},
    };
    // The path is written with its default folder, the one the environment entries above describe
    // for VANTACORV_DATA_DIR and XDG_DATA_HOME unset.
    page.files = {
        {"~/.local/share/vantacorv/backups/",
         "the keyboard's configuration kept before a firmware download, the five newest"},
    };
    page.examples = {
        {"vantacorv-cli list", "the keyboards present"},
        {"vantacorv-cli write /usr/share/doc/vantacorv/examples/gaming.pro",
         "write an example profile's keys and colours, then check them"},
        {"vantacorv-cli verify --json /usr/share/doc/vantacorv/examples/gaming.pro",
         "the differences between keyboard and profile"},
        {"vantacorv-cli set Esc ff0000", "colour the Esc key of a Vanta red"},
        {"vantacorv-cli read --device 3 mine.pro", "save the keyboard at index 3 as a profile"},
    };
    page.seeAlso = {"vantacorv(1)", "vantacorv-sim(1)"};
    return page;
}

} // namespace

// A function-local static is initialised on the first call, and C++ makes that initialisation
// happen once even with several threads; every later call returns the same page.
const platform::manual::Page& manual() {
    static const platform::manual::Page page = makeManual();
    return page;
}

// A linear search by name. Since makeManual pushes one entry per command that commands() returns,
// the empty string comes back only for a Command not in that list.
std::string commandHelp(const Command& command) {
    for (const auto& entry : manual().commands)
        if (entry.name == command.name)
            return platform::manual::commandText(manual(), entry);
    return {};
}

} // namespace cli
