// SPDX-License-Identifier: GPL-3.0-or-later
// vantacorv-sim's manual: --help prints from here and the build writes the
// manual page from it.
#include "sim/manual.h"

#include "sim/sim_options.h"

namespace sim {

namespace {

// The synopsis separates models with '|', while the Choice value list wants them separated by
// spaces, so "a|b" becomes "a b".
std::string modelWords() {
    std::string words = modelChoices();
    for (char& c : words)
        if (c == '|')
            c = ' ';
    return words;
}

using platform::manual::Option;
using platform::manual::Value;

// Every text here has to agree with main.cpp: the option names, the 62-byte version limit and the
// exit statuses are checked or returned there.
platform::manual::Page makeManual() {
    platform::manual::Page page;
    page.program = "vantacorv-sim";
    page.summary = "a simulated Vanta or Corv keyboard on a Unix socket";
    // The models come from the traits table (modelChoices, modelDescription).
    page.synopsis = "--model " + modelChoices() + " --socket PATH --state FILE [options]";
    // Saving after every change rests on main's onChange handler. Options winning over the state
    // file rests on main loading the file before applying them.
    page.description =
        "Serves a simulated keyboard on the Unix socket PATH until SIGTERM or SIGINT. Loads "
        "its memory from FILE when FILE exists, saves it there after every finished transfer "
        "and on exit. Programs find it through VANTACORV_SIM=PATH (several paths separated by "
        "':'). sim/README.md describes the state file.\n"
        "\n"
        "Options given after the state file is read win over what it holds.";
    // Each --fault form is its own row, with the fault's spelling shown where a value name would
    // go; these rows give no Value kind, unlike the options before them.
    page.options = {
        {"--model", "MODEL", modelDescription(), Value::Choice, modelWords()},
        {"--socket", "PATH", "the socket to serve on", Value::File},
        {"--state", "FILE", "the state file (JSON)", Value::File},
        {"--firmware-version", "TEXT", "firmware version text, at most 62 bytes", Value::Text},
        {"--next-version", "TEXT",
         "firmware version text after a firmware download restarted the keyboard (without it "
         "the version stays)",
         Value::Text},
        {"--counter", "KEY=N", "press counter of key 1..104 (may be repeated)", Value::Text},
        {"--counters", "FILE",
         "all 104 press counters, key 1 first, as numbers separated by white space or commas",
         Value::File},
        {"--latency-us", "N",
         "every report takes N microseconds each way (1000: a full-speed USB interrupt "
         "endpoint)",
         Value::Text},
        {"--restart-ms", "N", "time away from discovery on a restart (2000)", Value::Text},
        {"--fault", "busy", "refuse every open, as a keyboard held by another program"},
        {"--fault", "denied", "refuse every open, as a keyboard this user may not open"},
        {"--fault", "silent", "take every report and never answer"},
        {"--fault", "silent-after=N", "answer the first N reports, then none"},
        {"--fault", "disconnect-after=N",
         "unplug as report N arrives (its answer is lost), then be present again"},
        {"--fault", "leave-after=N",
         "leave as report N arrives (its answer is lost), stay away for the restart time, then "
         "come back"},
        {"--fault", "garbage-every=N", "send bytes of no meaning in place of every Nth reply"},
        {"--fault", "ignore-firmware",
         "take firmware lines without acting on them: store nothing, never restart"},
        {"--fault", "drop-record=N",
         "in every key write, store nothing of the Nth slot record (a macro of several reports "
         "counts once): that slot keeps what it held"},
        {"--fault", "flip-slot=N",
         "slot N (1..208, layer 1 keys then layer 2) reads back with its first code changed (4 "
         "to 5, others to 4; an empty slot as code 4); its memory keeps the true record"},
        {"--fault", "wipe-on-update",
         "a firmware download that completes restarts the keyboard with no key definitions and "
         "a dark light area (counters and version as ever)"},
        {"--help", "", "print this help and exit"},
        {"--version", "", "print the program's version and exit"},
    };
    // Status 1 covers failures of listen, of the state-folder check and of saving, plus unwritable
    // --help or --version output. Status 3 covers only reading or using the state and counters
    // files, and 2 is every usageError.
    page.exitStatus = {
        {"0", "stopped by SIGTERM or SIGINT, the state saved"},
        {"1", "the socket could not be served, the state could not be saved (its folder is "
              "checked before the keyboard serves), or --help or --version could not be "
              "written"},
        {"2", "wrong usage"},
        {"3", "the state file or the counters file cannot be read or used (it is left as it is)"},
    };
    // vantacorv-sim itself never reads this variable; it is listed so that the page tells where
    // the client programs look.
    page.environment = {
        {"VANTACORV_SIM",
         "not read by vantacorv-sim: the programs that use a simulated keyboard (vantacorv, "
         "vantacorv-cli) find its socket there"},
    };
    // The rename over the old file is the step saveStateFile ends with, after the temporary is
    // written and synced.
    page.files = {
        {"FILE",
         "the state file: the simulated keyboard's memory (key definitions, light area, press "
         "counters, version texts) as JSON, written to a temporary file renamed over the old "
         "one"},
    };
    // The first example runs in the background with &, so the second can list the keyboard from
    // the same shell.
    page.examples = {
        {"vantacorv-sim --model corv --socket /tmp/kbd --state /tmp/kbd.json &",
         "a Corv on /tmp/kbd"},
        {"VANTACORV_SIM=/tmp/kbd vantacorv-cli list", "the programs see it"},
        {"vantacorv-sim --model vanta --socket /tmp/kbd2 --state /tmp/kbd2.json --fault busy",
         "beside it, a Vanta that another program holds"},
    };
    page.seeAlso = {"vantacorv(1)", "vantacorv-cli(1)"};
    return page;
}

} // namespace

// A function-local static is built on first call. That lets kUsage in main.cpp use it during
// static initialisation without depending on the order in which the files' statics start.
const platform::manual::Page& manual() {
    static const platform::manual::Page page = makeManual();
    return page;
}

} // namespace sim
