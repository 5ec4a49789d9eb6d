// SPDX-License-Identifier: GPL-3.0-or-later
// The vantacorv program's manual: --help prints from here and the build
// writes the manual page from it. The options themselves are read in
// StartOptions.cpp.
#include "startup/StartManual.h"

namespace shell {

namespace {

using platform::manual::Option;
using platform::manual::Value;

// Fills every field from fixed text and lists, so the page never depends on the run; startManual
// calls this only once.
platform::manual::Page makeManual() {
    platform::manual::Page page;
    page.program = "vantacorv";
    page.summary = "configurator for Vanta and Corv programmable keyboards";
    // The two adjacent literals join at compile time into one line. The brackets nest --counters
    // inside --simulate, as parseStartOptions does: it rejects --counters when no --simulate was
    // given.
    page.synopsis = "[--simulate vanta|corv [--counters FILE]] [--screenshot FILE.png] "
                    "[--screenshot-window WINDOW] [--lang zh-CN|en-US] [--first-paint-exit] "
                    "[[--profile] FILE.pro]";
    // Paragraphs are separated by an empty line ("\n\n") inside one string; how they are wrapped
    // is left to platform::manual.
    page.description =
        "VantaCorv remaps the keys of a Vanta or Corv keyboard on both layers, records and "
        "edits macros, colours the keys of a Vanta, keeps profiles (.pro) as files, shows the "
        "press counters and updates the firmware.\n"
        "\n"
        "The program needs a display (X11 or Wayland), except with --screenshot: without one "
        "the window is drawn off screen. Qt's own options (-platform, -style, ...) are taken "
        "as well.";
    // Each entry gives the name, the value placeholder and the help text, then, if the option
    // takes a value, its Value kind and, for Value::Choice, the allowed words separated by spaces.
    // "key:" stands for the key:N form that screenshotKey accepts for N from 1 to 104. The last
    // three entries have an empty placeholder and no kind.
    page.options = {
        {"--profile", "FILE.pro",
         "open this profile once the main window is up (the same as a bare FILE.pro)",
         Value::Profile},
        {"--simulate", "MODEL", "run on a simulated keyboard inside the program: vanta or corv",
         Value::Choice, "vanta corv"},
        {"--counters", "FILE",
         "the simulated keyboard's 104 press counters, key 1 first, whole numbers separated by "
         "white space or commas",
         Value::File},
        {"--screenshot", "FILE",
         "write the main window as first shown to a PNG file and quit (needs no display)",
         Value::File},
        {"--screenshot-window", "WINDOW",
         "the window --screenshot shows: main, key:N (the key editor of key N, 1..104), light "
         "(backlight settings), firmware, or counts (the press counts window after a counter "
         "read)",
         Value::Choice, "main light firmware counts key:"},
        {"--lang", "LANGUAGE",
         "start with the local texts (zh-CN: Korean in most places) or the English ones "
         "(en-US); else the language chosen last time, at first the desktop's",
         Value::Choice, "zh-CN en-US"},
        {"--first-paint-exit", "", "print the time to the main window's first paint and quit"},
        {"--help", "", "print this help and exit"},
        {"--version", "", "print the program's version and exit"},
    };
    // A bare argument is a profile path, as parseStartOptions reads any argument not starting with
    // '-'. The parser takes at most one such path.
    page.positionals = {Value::Profile};
    // The codes are given as text, in the order the page lists them.
    page.exitStatus = {
        {"0", "the program ended normally, or the screenshot was written"},
        {"1", "no display to show the window on, a screenshot run could not do what it was "
              "asked (the reason is printed), or what the program prints could not be written"},
        {"2", "wrong usage"},
    };
    // Each entry pairs a variable with its help text. The numbers in parentheses are the
    // documented defaults and are not read by this code.
    page.environment = {
        {"DISPLAY", "the X11 display to show the windows on"},
        {"WAYLAND_DISPLAY", "the Wayland display to show the windows on"},
        {"QT_QPA_PLATFORM", "Qt's window system plugin (xcb, wayland, offscreen, ...)"},
        {"VANTACORV_SIM",
         "simulated keyboards (vantacorv-sim sockets) to list after the real ones, separated by "
         "':'"},
        {"VANTACORV_SIM_ONLY", "when set and not empty, real keyboards are not listed"},
        {"VANTACORV_CONFIG_DIR",
         "the folder of VantaCorv.conf, in place of $XDG_CONFIG_HOME/VantaCorv"},
        {"VANTACORV_DATA_DIR",
         "the folder for the backups kept before a firmware update, in place of "
         "$XDG_DATA_HOME/vantacorv"},
        {"XDG_CONFIG_HOME", "the user's configuration folder (default ~/.config)"},
        {"XDG_DATA_HOME", "the user's data folder (default ~/.local/share)"},
        {"VANTACORV_READ_TIMEOUT_MS",
         "the longest wait for one answer from the keyboard, in milliseconds (2000)"},
        {"VANTACORV_FIRMWARE_CONFIRM_MS",
         "how long a firmware update waits for the keyboard to answer on its new firmware, in "
         "milliseconds (15000)"},
    };
    // Paths are written in their default places; VANTACORV_CONFIG_DIR, VANTACORV_DATA_DIR and the
    // XDG variables above move them.
    page.files = {
        {"~/.config/VantaCorv/VantaCorv.conf",
         "the language last chosen, the profiles last opened or saved, the key cap labels"},
        {"~/.local/share/vantacorv/backups/",
         "the keyboard's configuration kept before a firmware update, the five newest"},
    };
    page.examples = {
        {"vantacorv /usr/share/doc/vantacorv/examples/gaming.pro",
         "start with an example profile open"},
        {"vantacorv --simulate vanta", "try the program without a keyboard"},
        {"vantacorv --simulate corv --lang en-US --screenshot main.png",
         "a picture of the main window, without a display"},
    };
    // References in manual-page style, with section numbers.
    page.seeAlso = {"vantacorv-cli(1)", "vantacorv-sim(1)"};
    return page;
}

} // namespace

// The function-local static is built on the first call, once and thread-safely under C++11 rules.
// Every later call, for --help or the usage text, returns a reference to the same page, which
// lives until the program exits.
const platform::manual::Page& startManual() {
    static const platform::manual::Page page = makeManual();
    return page;
}

} // namespace shell
