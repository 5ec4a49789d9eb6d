// SPDX-License-Identifier: GPL-3.0-or-later
// The program's command line.
#pragma once

#include <string>
#include <vector>

namespace shell {

struct StartOptions {
    // "vanta" or "corv": run on an in-process simulated keyboard of that model.
    std::string simulate;
    // A file of the simulated keyboard's 104 press counters, key 1 first, as
    // vantacorv-sim --counters reads it; only with simulate.
    std::string counters;
    // Print the time from start to the main window's first paint and the
    // resident memory then, and quit.
    bool firstPaintExit = false;
    // A profile to open once the main window is up, as its Open command would:
    // --profile PATH or a bare PATH.
    std::string profile;
    // Write the main window, as first painted, to this PNG file and quit.
    std::string screenshot;
    // Which window the screenshot shows: "main", "key:N" (the key editor of
    // key N on the top layer), "light" (backlight settings), "firmware" or
    // "counts" (the press counts window after a counter read).
    std::string screenshotWindow = "main";
    // "zh-CN" or "en-US": the language to start in; empty keeps the default.
    std::string language;
    bool help = false;
    bool version = false;
    // -platform NAME was given: Qt's window system is chosen on the command
    // line.
    bool platformNamed = false;
    // Set when the command line is wrong.
    std::string error;
};

// Reads the arguments after the program name, before Qt has seen them:
// Qt's own options (-platform NAME, -style NAME, ...) are passed over.
StartOptions parseStartOptions(const std::vector<std::string>& args);

// --help's text (StartManual.cpp).
std::string startUsage();

// The key of a "key:N" screenshot window, 0 for any other text.
int screenshotKey(const std::string& window);
bool screenshotWindowValid(const std::string& window);

} // namespace shell
