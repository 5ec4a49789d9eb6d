// SPDX-License-Identifier: GPL-3.0-or-later
// The manual pages against the programs: every option and command --help
// names is on the page and the other way round, the sections a manual page
// has, a page man renders without a warning, and the compressed copy the
// package installs.
#include "tests/manual/manual_support.h"

#include <gtest/gtest.h>
#include <regex>

namespace {

using namespace manual_test;
using testing_support::binPath;
using testing_support::runProcess;

TEST(ManualPage, NamesTheOptionsAndCommandsHelpNames) {
    for (const char* program : kPrograms) {
        SCOPED_TRACE(program);
        const std::string help = helpText(program);
        const std::string page = plainRoff(manualPage(program));
        ASSERT_FALSE(page.empty());
        const auto helpOptions = optionsIn(help), pageOptions = optionsIn(page);
        EXPECT_GE(helpOptions.size(), 5u);
        EXPECT_EQ(helpOptions, pageOptions);
        EXPECT_TRUE(helpOptions.count("--version"));
    }
    // vantacorv-cli's commands, each a tagged paragraph of COMMANDS.
    const std::string page = plainRoff(manualPage("vantacorv-cli"));
    const auto at = page.find(".SH COMMANDS"), end = page.find(".SH", at + 1);
    ASSERT_NE(at, std::string::npos);
    std::set<std::string> onPage;
    const std::regex tag(R"(\.TP\n([a-z-]+))");
    const std::string section = page.substr(at, end - at);
    for (auto it = std::sregex_iterator(section.begin(), section.end(), tag);
         it != std::sregex_iterator(); ++it)
        onPage.insert((*it)[1]);
    const auto commands = overviewCommands();
    EXPECT_EQ(std::set<std::string>(commands.begin(), commands.end()), onPage);
    EXPECT_EQ(commands.size(), 12u);
}

TEST(ManualPage, HasTheSectionsOfAManualPageInPlainAscii) {
    for (const char* program : kPrograms) {
        SCOPED_TRACE(program);
        const std::string page = manualPage(program);
        std::vector<std::string> sections;
        const std::regex heading(R"re(\n\.SH "?([A-Z ]+)"?\n)re");
        for (auto it = std::sregex_iterator(page.begin(), page.end(), heading);
             it != std::sregex_iterator(); ++it)
            sections.push_back((*it)[1]);
        std::vector<std::string> expected = {"NAME",    "SYNOPSIS",    "DESCRIPTION",
                                             "OPTIONS", "EXIT STATUS", "ENVIRONMENT",
                                             "FILES",   "EXAMPLES",    "SEE ALSO"};
        if (std::string(program) == "vantacorv-cli")
            expected.insert(expected.begin() + 3, "COMMANDS");
        EXPECT_EQ(sections, expected);
        // The first line man and apropos read: the name, a dash, the summary.
        EXPECT_NE(
            page.find(".SH NAME\n" + std::regex_replace(program, std::regex("-"), "\\-") + " \\- "),
            std::string::npos);
        // The footer names the version --version prints.
        std::string version = runProcess({binPath(program), "--version"}, bareEnvironment()).out;
        version = version.substr(version.find(' ') + 1);
        version.pop_back(); // the line's end
        EXPECT_NE(page.find("\"VantaCorv " + version + "\""), std::string::npos) << version;
        for (const char c : page)
            ASSERT_TRUE(c == '\n' || (c >= 32 && c < 127)) << "byte " << int(c);
    }
}

// man renders with groff; lintian runs man --warnings. Each tool present
// checks every page.
TEST(ManualPage, RendersWithoutAWarning) {
    struct Checker {
        const char* tool;
        std::vector<std::string> args;
    };
    const Checker checkers[] = {
        {"groff", {"-man", "-ww", "-z", "-Tutf8"}},
        {"mandoc", {"-Tlint", "-Wwarning"}},
    };
    int ran = 0;
    for (const Checker& checker : checkers) {
        const std::string tool = onPath(checker.tool);
        if (tool.empty())
            continue;
        for (const char* program : kPrograms) {
            std::vector<std::string> argv = {tool};
            argv.insert(argv.end(), checker.args.begin(), checker.args.end());
            argv.push_back(std::string(VANTACORV_MAN_DIR) + "/" + program + ".1");
            const auto r = runProcess(argv);
            EXPECT_EQ(r.exitCode, 0) << checker.tool << " " << program << ": " << r.err;
            EXPECT_EQ(r.err + r.out, "") << checker.tool << " " << program;
            ++ran;
        }
    }
    if (ran == 0)
        GTEST_SKIP() << "neither groff nor mandoc is installed";
}

// The page as man shows it: the options in OPTIONS, the text filled.
TEST(ManualPage, ManShowsTheOptionsWithTheirDescriptions) {
    const std::string groff = onPath("groff");
    if (groff.empty())
        GTEST_SKIP() << "groff is not installed";
    const auto r = runProcess(
        {groff, "-man", "-Tascii", "-P-cbou", std::string(VANTACORV_MAN_DIR) + "/vantacorv-sim.1"});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    EXPECT_NE(r.out.find("--firmware-version TEXT"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("--fault flip-slot=N"), std::string::npos);
    EXPECT_NE(r.out.find("EXIT STATUS"), std::string::npos);
    EXPECT_EQ(r.out.find("\\-"), std::string::npos) << "an escape shown as it stands";
}

// What the package installs: gzip -9n, no name and no time in the header,
// the page itself inside.
TEST(ManualPage, IsCompressedWithoutNameOrTime) {
    const std::string gzip = onPath("gzip");
    ASSERT_FALSE(gzip.empty());
    for (const char* program : kPrograms) {
        SCOPED_TRACE(program);
        const std::string packed = std::string(VANTACORV_MAN_DIR) + "/man1/" + program + ".1.gz";
        const std::string bytes = testing_support::readFile(packed);
        ASSERT_GE(bytes.size(), 18u);
        EXPECT_EQ(static_cast<unsigned char>(bytes[0]), 0x1f);
        EXPECT_EQ(static_cast<unsigned char>(bytes[1]), 0x8b);
        EXPECT_EQ(bytes[3] & 0x08, 0) << "a file name in the header";
        EXPECT_EQ(bytes.substr(4, 4), std::string(4, '\0')) << "a time in the header";
        EXPECT_EQ(static_cast<unsigned char>(bytes[8]), 2) << "not the best compression";
        const auto unpacked = runProcess({gzip, "-dc", packed});
        EXPECT_EQ(unpacked.out, manualPage(program));
    }
}

} // namespace
