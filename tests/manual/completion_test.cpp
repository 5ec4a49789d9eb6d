// SPDX-License-Identifier: GPL-3.0-or-later
// The shell completions the build writes, loaded into bash and fish and
// asked as the shells ask them on Tab: commands, options, option values and
// files by type.
#include "tests/manual/manual_support.h"

#include <algorithm>
#include <gtest/gtest.h>
#include <sstream>

namespace {

using namespace manual_test;
using testing_support::binPath;
using testing_support::runProcess;

// Each test gets a fresh temporary folder holding two profiles whose extensions differ only in
// case, a firmware image whose name has parentheses, a text file that matches neither type, and a
// "profiles" folder that the file cases expect to be offered as well.
struct Completions : ::testing::Test {
    testing_support::TempDir dir;
    std::string bash = onPath("bash");

    void SetUp() override {
        // An empty path means bash was not found on PATH, and the test stops here.
        ASSERT_FALSE(bash.empty());
        for (const char* file : {"gaming.pro", "LOUD.PRO", "731RV(XRGB)WP_1.bin", "notes.txt"})
            testing_support::writeFile(dir.file(file), "x");
        std::filesystem::create_directory(dir.file("profiles"));
    }

    // What Tab offers after `words` (the last one the word being typed),
    // sorted, from the folder with the files above.
    std::vector<std::string> complete(const std::vector<std::string>& words) {
        const std::string program = words.at(0);
        // The completion script is called through its function directly, not through complete; the
        // name comes from the program's, e.g. "vantacorv-cli" gives "_vantacorv_cli".
        std::string function = "_" + program;
        std::replace(function.begin(), function.end(), '-', '_');
        // A failed source or cd exits 9, so it shows as a nonzero status rather than an empty
        // answer.
        std::string script = "source '" + std::string(VANTACORV_COMPLETION_DIR) + "/" + program +
                             "' || exit 9\ncd '" + dir.path() + "' || exit 9\nCOMP_WORDS=(";
        // Each word is single-quoted, so an empty last word still counts as the word being typed.
        for (const std::string& word : words)
            script += " '" + word + "'";
        // COMP_CWORD points at the last word: {"vantacorv-cli", "write", "--"} gives 2.
        script += " )\nCOMP_CWORD=" + std::to_string(words.size() - 1) + "\n" + function +
                  "\nprintf '%s\\n' \"${COMPREPLY[@]}\"\n";
        // Without --norc and --noprofile, the user's startup files could add output or change
        // completion.
        const auto r = runProcess({bash, "--norc", "--noprofile", "-c", script});
        EXPECT_EQ(r.exitCode, 0) << r.err;
        EXPECT_EQ(r.err, "");
        std::vector<std::string> offered;
        std::istringstream in(r.out);
        // With nothing offered, printf still prints one empty line; dropping empty lines turns
        // that into an empty list.
        for (std::string line; std::getline(in, line);)
            if (!line.empty())
                offered.push_back(line);
        // Sorting makes the comparison independent of the order the script offers things in.
        std::sort(offered.begin(), offered.end());
        return offered;
    }
};

using Offered = std::vector<std::string>;

TEST_F(Completions, OfferCommandsOptionsValuesAndFilesByType) {
    const struct {
        std::vector<std::string> words;
        Offered offered;
    } cases[] = {
        {{"vantacorv-cli", "wri"}, {"write", "write-keys", "write-lights"}},
        {{"vantacorv-cli", "--"}, {"--help", "--version"}},
        {{"vantacorv-cli", "write", "--"}, {"--device", "--help", "--lang", "--no-verify"}},
        {{"vantacorv-cli", "verify", "--j"}, {"--json"}},
        {{"vantacorv-cli", "show", ""}, {"LOUD.PRO", "gaming.pro", "profiles"}},
        {{"vantacorv-cli", "firmware", ""}, {"731RV(XRGB)WP_1.bin", "profiles"}},
        {{"vantacorv-cli", "read", "--lang", ""}, {"en-US", "zh-CN"}},
        // The value of --device is not taken for the profile.
        {{"vantacorv-cli", "write", "--device", "3", "g"}, {"gaming.pro"}},
        {{"vantacorv-cli", "write", "gaming.pro", ""}, {}},
        {{"vantacorv-cli", "set", "1", ""}, {}},
        {{"vantacorv-cli", "frobnicate", ""}, {}},
        {{"vantacorv", "--simulate", ""}, {"corv", "vanta"}},
        {{"vantacorv", "--lang", "zh"}, {"zh-CN"}},
        {{"vantacorv", "--simulate", "vanta", "g"}, {"gaming.pro"}},
        {{"vantacorv", "--counters", "n"}, {"notes.txt"}},
        {{"vantacorv-sim", "--model", ""}, {"522b", "corv", "vanta"}},
        {{"vantacorv-sim", "--fault", "sil"}, {"silent", "silent-after="}},
        {{"vantacorv-sim", "--state", "no"}, {"notes.txt"}},
    };
    // The typed line is used only to label a failing case.
    for (const auto& c : cases) {
        std::string typed;
        for (const auto& word : c.words)
            typed += word + ' ';
        EXPECT_EQ(complete(c.words), c.offered) << typed;
    }
}

// The options offered are the ones --help names, command by command.
TEST_F(Completions, OfferTheOptionsHelpNames) {
    for (const std::string& command : overviewCommands()) {
        const auto help = runProcess({binPath("vantacorv-cli"), command, "--help"}).out;
        std::set<std::string> named = optionsIn(help);
        // Each command's completion offers --help as well, so it is added to the options its help
        // names.
        named.insert("--help");
        const Offered offered = complete({"vantacorv-cli", command, "--"});
        EXPECT_EQ(std::set<std::string>(offered.begin(), offered.end()), named) << command;
    }
    // For the two programs, the options named by --help are compared as they stand, with nothing
    // added.
    for (const char* program : {"vantacorv", "vantacorv-sim"}) {
        const Offered offered = complete({program, "--"});
        EXPECT_EQ(std::set<std::string>(offered.begin(), offered.end()),
                  optionsIn(runProcess({binPath(program), "--help"}).out))
            << program;
    }
}

// fish, asked for the completions of a whole command line.
TEST_F(Completions, FishOffersCommandsOptionsValuesAndFiles) {
    const std::string fish = onPath("fish");
    // fish is optional, unlike bash, which the fixture requires.
    if (fish.empty())
        GTEST_SKIP() << "fish is not installed";
    // This lambda hides the fixture's bash-based complete for the rest of this test.
    const auto complete = [&](const std::string& program, const std::string& line) {
        const std::string script = "source '" + std::string(VANTACORV_COMPLETION_DIR) +
                                   "/../fish/" + program + ".fish'; or exit 9; cd '" + dir.path() +
                                   "'; complete -C '" + line + "'";
        // HOME is pointed at the temporary folder so that no files in the user's real home are
        // used.
        const auto r = runProcess({fish, "--no-config", "-c", script}, {{"HOME", dir.path()}});
        EXPECT_EQ(r.exitCode, 0) << line << ": " << r.err;
        std::vector<std::string> offered;
        std::istringstream in(r.out);
        for (std::string row; std::getline(in, row);)
            offered.push_back(row.substr(0, row.find('\t')));
        std::sort(offered.begin(), offered.end());
        return offered;
    };
    const struct {
        const char* program;
        const char* line;
        Offered offered;
    } cases[] = {
        {"vantacorv-cli", "vantacorv-cli wri", {"write", "write-keys", "write-lights"}},
        {"vantacorv-cli", "vantacorv-cli verify --", {"--device", "--help", "--json", "--lang"}},
        {"vantacorv-cli", "vantacorv-cli show ", {"LOUD.PRO", "gaming.pro", "profiles/"}},
        {"vantacorv-cli", "vantacorv-cli firmware ", {"731RV(XRGB)WP_1.bin", "profiles/"}},
        {"vantacorv-cli", "vantacorv-cli read --lang ", {"en-US", "zh-CN"}},
        {"vantacorv", "vantacorv --simulate ", {"corv", "vanta"}},
        {"vantacorv-sim", "vantacorv-sim --fault sil", {"silent", "silent-after="}},
    };
    // The command line is passed whole to complete -C, so a trailing space asks for the next word.
    for (const auto& c : cases)
        EXPECT_EQ(complete(c.program, c.line), c.offered) << c.line;
}

} // namespace
