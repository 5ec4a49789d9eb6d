// SPDX-License-Identifier: GPL-3.0-or-later
#include "tests/manual/manual_support.h"

#include <cstdlib>
#include <filesystem>
#include <regex>
#include <sstream>
#include <unistd.h>

namespace manual_test {

using testing_support::binPath;
using testing_support::runProcess;

// Each entry pairs a variable with the value the programs run with. The three display variables
// and VANTACORV_SIM get empty values, and VANTACORV_SIM_ONLY gets "1".
testing_support::Environment bareEnvironment() {
    return {{"DISPLAY", ""},
            {"WAYLAND_DISPLAY", ""},
            {"QT_QPA_PLATFORM", ""},
            {"VANTACORV_SIM", ""},
            {"VANTACORV_SIM_ONLY", "1"}};
}

std::vector<std::string> overviewCommands() {
    const auto overview = runProcess({binPath("vantacorv-cli"), "--help"}, bareEnvironment());
    std::vector<std::string> names;
    std::istringstream in(overview.out);
    bool inCommands = false;
    // Command names are the lines after an exact "commands:" line, up to the next empty line. The
    // first word of each such line is the name, so "  list   shows the slots" gives "list". If the
    // overview has no "commands:" line, the result is empty.
    for (std::string line; std::getline(in, line);) {
        if (line == "commands:") {
            inCommands = true;
        } else if (line.empty()) {
            inCommands = false;
        } else if (inCommands) {
            std::istringstream words(line);
            std::string name;
            words >> name;
            names.push_back(name);
        }
    }
    return names;
}

std::string helpText(const std::string& program) {
    std::string text = runProcess({binPath(program), "--help"}, bareEnvironment()).out;
    // Only vantacorv-cli gets each command's own --help output appended after its overview, in the
    // order the overview lists the commands. Only the standard output of each run is kept.
    if (program == "vantacorv-cli")
        for (const std::string& command : overviewCommands())
            text += runProcess({binPath(program), command, "--help"}, bareEnvironment()).out;
    return text;
}

std::string manualPage(const std::string& program) {
    // The build supplies VANTACORV_MAN_DIR, so "vantacorv-cli" reads that folder's
    // vantacorv-cli.1.
    return testing_support::readFile(std::string(VANTACORV_MAN_DIR) + "/" + program + ".1");
}

std::string plainRoff(const std::string& roff) {
    // The font escapes \fB, \fI, \fR and \fP go first. Turning \e into a backslash comes last, so
    // no backslash it produces can start an escape for an earlier pass. Example: "\fB\-\-help\fR"
    // becomes "--help".
    std::string text = std::regex_replace(roff, std::regex(R"(\\f[BIRP])"), "");
    text = std::regex_replace(text, std::regex(R"(\\-)"), "-");
    text = std::regex_replace(text, std::regex(R"(\\&)"), "");
    return std::regex_replace(text, std::regex(R"(\\e)"), "\\");
}

std::set<std::string> optionsIn(const std::string& text) {
    std::set<std::string> options;
    // Group 1 must be the start of the text or a character that is neither a letter, a digit nor a
    // hyphen, so "a--b" and "---x" give nothing. The name needs at least two lowercase letters and
    // ends on a letter, so "--dry-run=" gives "--dry-run" and "--x" gives nothing. The set sorts
    // the names and keeps each one once.
    const std::regex option(R"((^|[^A-Za-z0-9-])(--[a-z][a-z-]*[a-z]))");
    for (auto it = std::sregex_iterator(text.begin(), text.end(), option);
         it != std::sregex_iterator(); ++it)
        options.insert((*it)[2]);
    return options;
}

} // namespace manual_test
