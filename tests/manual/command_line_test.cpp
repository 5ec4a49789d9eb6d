// SPDX-License-Identifier: GPL-3.0-or-later
// The conventions of a command-line program on all three: --version, every
// option --help names is one the program takes, help that fits a terminal,
// help that could not be written is a failure, and vantacorv judging its
// command line before it needs a display.
#include "tests/manual/manual_support.h"

#include <gtest/gtest.h>
#include <regex>
#include <sstream>

namespace {

using namespace manual_test;
using testing_support::binPath;
using testing_support::runProcess;

TEST(CommandLine, VersionAlonePrintsTheProgramsVersion) {
    for (const char* program : kPrograms) {
        SCOPED_TRACE(program);
        const auto r = runProcess({binPath(program), "--version"}, bareEnvironment());
        EXPECT_EQ(r.exitCode, 0) << r.err;
        EXPECT_TRUE(std::regex_match(
            r.out, std::regex(std::string(program) + R"( [0-9]+\.[0-9]+\.[0-9]+\n)")))
            << r.out;
        EXPECT_EQ(r.err, "");
    }
    // All three are one project's, of one version.
    const auto a = runProcess({binPath("vantacorv"), "--version"}, bareEnvironment());
    const auto b = runProcess({binPath("vantacorv-sim"), "--version"}, bareEnvironment());
    EXPECT_EQ(a.out.substr(a.out.find(' ')), b.out.substr(b.out.find(' ')));
}

TEST(CommandLine, HelpAndVersionThatCannotBeWrittenAreAFailure) {
    // Standard output on a full device, and closed.
    const struct {
        const char* redirect;
        const char* reason;
    } outputs[] = {{">/dev/full", "No space left on device"}, {">&-", "Bad file descriptor"}};
    for (const char* program : kPrograms) {
        for (const char* option : {"--help", "--version"}) {
            for (const auto& output : outputs) {
                SCOPED_TRACE(std::string(program) + " " + option + " " + output.redirect);
                const auto r = runProcess({"/bin/sh", "-c",
                                           std::string("exec \"$0\" \"$1\" ") + output.redirect,
                                           binPath(program), option},
                                          bareEnvironment());
                EXPECT_EQ(r.exitCode, 1);
                EXPECT_EQ(r.err, std::string(program) + ": standard output could not be written: " +
                                     output.reason + "\n");
            }
        }
    }
}

TEST(CommandLine, HelpFitsAnEightyColumnTerminal) {
    for (const char* program : kPrograms) {
        std::istringstream in(helpText(program));
        for (std::string line; std::getline(in, line);)
            EXPECT_LE(line.size(), 79u) << program << ": " << line;
    }
}

// A value an option's argument stands for, as the help writes it.
std::string valueFor(const std::string& argument) {
    if (argument == "MODEL")
        return "corv";
    if (argument == "LANG" || argument == "LANGUAGE")
        return "en-US";
    if (argument == "WINDOW")
        return "main";
    if (argument == "KEY=N")
        return "1=5";
    return std::regex_replace(argument, std::regex("N$"), "3");
}

// Each "--option [ARGUMENT]" row of a help text.
std::vector<std::vector<std::string>> optionRows(const std::string& help) {
    std::vector<std::vector<std::string>> rows;
    const std::regex row(R"(^  (--[a-z-]+)( [A-Za-z.=-]+)?)");
    std::istringstream in(help);
    for (std::string line; std::getline(in, line);) {
        std::smatch m;
        if (!std::regex_search(line, m, row) || m[1] == "--help" || m[1] == "--version")
            continue;
        std::vector<std::string> words = {m[1]};
        if (m[2].matched)
            words.push_back(valueFor(m[2].str().substr(1)));
        rows.push_back(words);
    }
    return rows;
}

// Every option a help text names is taken: the program goes on to a later
// mistake (a model that does not exist, a file that does not) instead of
// refusing the option.
TEST(CommandLine, EveryOptionTheHelpNamesIsTaken) {
    struct Program {
        const char* name;
        std::vector<std::string> before, after;
        const char* laterMistake;
    };
    const Program programs[] = {
        {"vantacorv", {}, {"--simulate", "k65"}, "unknown model for --simulate: k65"},
        {"vantacorv-sim", {}, {"--model", "k65"}, "unknown model k65"},
    };
    for (const Program& p : programs) {
        const auto rows = optionRows(runProcess({binPath(p.name), "--help"}).out);
        EXPECT_GE(rows.size(), 7u) << p.name;
        for (const auto& row : rows) {
            std::vector<std::string> argv = {binPath(p.name)};
            argv.insert(argv.end(), row.begin(), row.end());
            argv.insert(argv.end(), p.after.begin(), p.after.end());
            const auto r = runProcess(argv, bareEnvironment());
            EXPECT_EQ(r.exitCode, 2) << p.name << " " << row[0];
            EXPECT_NE(r.err.find(p.laterMistake), std::string::npos)
                << p.name << " " << row[0] << ": " << r.err;
        }
    }
    // vantacorv-cli's commands: each with the options its own help names,
    // then a file that is not there (or no keyboard).
    const std::pair<const char*, std::vector<std::string>> commands[] = {
        {"version", {}},
        {"write-keys", {"/no/such/a.pro"}},
        {"write-lights", {"/no/such/a.pro"}},
        {"write", {"/no/such/a.pro"}},
        {"read", {"/no/such/a.pro"}},
        {"verify", {"/no/such/a.pro"}},
        {"set-all", {"ff8000"}},
        {"set", {"1", "ff8000"}},
        {"counters", {}},
        {"show", {"/no/such/a.pro"}},
        {"firmware", {"/no/such/731RV(XRGB)WP_1.bin"}},
    };
    for (const auto& [command, positionals] : commands) {
        const auto rows = optionRows(runProcess({binPath("vantacorv-cli"), command, "--help"}).out);
        EXPECT_FALSE(rows.empty()) << command;
        for (const auto& row : rows) {
            std::vector<std::string> argv = {binPath("vantacorv-cli"), command};
            argv.insert(argv.end(), positionals.begin(), positionals.end());
            argv.insert(argv.end(), row.begin(), row.end());
            const auto r = runProcess(argv, bareEnvironment());
            EXPECT_TRUE(r.exitCode == 3 || r.exitCode == 4)
                << command << " " << row[0] << ": " << r.exitCode << " " << r.err;
        }
    }
}

// vantacorv's command line is judged before the window system is opened:
// without a display help, version and mistakes still answer; a run that
// needs a window says what is missing.
TEST(CommandLine, VantacorvJudgesItsCommandLineBeforeItNeedsADisplay) {
    struct Case {
        std::vector<std::string> args;
        int exitCode;
        const char* out;
        const char* err;
    };
    const Case cases[] = {
        {{"--help"}, 0, "usage: vantacorv ", ""},
        {{"--version"}, 0, "vantacorv ", ""},
        {{"--frobnicate"}, 2, "", "unknown argument: --frobnicate"},
        {{"-platform"}, 2, "", "-platform needs a value"},
        {{"--simulate", "corv"},
         1,
         "",
         "vantacorv: no display to show the window on: set DISPLAY or WAYLAND_DISPLAY, or use "
         "--screenshot, which needs none\n"},
        {{}, 1, "", "set DISPLAY or WAYLAND_DISPLAY"},
    };
    for (const Case& c : cases) {
        std::vector<std::string> argv = {binPath("vantacorv")};
        argv.insert(argv.end(), c.args.begin(), c.args.end());
        const auto r = runProcess(argv, bareEnvironment());
        const std::string what = c.args.empty() ? "(nothing)" : c.args[0];
        EXPECT_EQ(r.exitCode, c.exitCode) << what << ": " << r.err;
        EXPECT_EQ(r.out.rfind(c.out, 0), 0u) << what << ": " << r.out;
        EXPECT_NE(r.err.find(c.err), std::string::npos) << what << ": " << r.err;
        if (c.exitCode == 2) {
            EXPECT_NE(r.err.find("usage: vantacorv "), std::string::npos) << r.err;
        }
        if (c.exitCode == 1) {
            EXPECT_EQ(r.err.find('\n'), r.err.size() - 1) << "one line: " << r.err;
        }
    }
}

// Qt's own options are passed over, and a platform named with one counts
// as a display.
TEST(CommandLine, VantacorvTakesQtsOwnOptions) {
    testing_support::TempDir dir;
    const auto r = runProcess({binPath("vantacorv"), "-platform", "offscreen", "--simulate", "corv",
                               "-style", "fusion", "--first-paint-exit"},
                              bareEnvironment(), 60000);
    EXPECT_EQ(r.exitCode, 0) << r.err;
    EXPECT_NE(r.out.find("first-paint ms="), std::string::npos) << r.out;
}

// The simulated firmware's version moved to --firmware-version; --version
// with a value says where.
TEST(CommandLine, TheSimulatorsFirmwareVersionHasItsOwnOption) {
    const auto old = runProcess({binPath("vantacorv-sim"), "--model", "corv", "--version", "V1"});
    EXPECT_EQ(old.exitCode, 2);
    EXPECT_NE(old.err.find("--firmware-version TEXT"), std::string::npos) << old.err;
}

} // namespace
