// SPDX-License-Identifier: GPL-3.0-or-later
// Where vantacorv-cli's results go, and that they got there: standard output
// that could not be written is a failure, verify tells a difference from a
// comparison it could not make (and its JSON says which), read checks where
// it will write before it reads the keyboard and keeps what the keyboard does
// not hold, and "--" and "-" mean one thing in every command.
#include "cli/commands.h"
#include "tests/cli/cli_fixture.h"

#include <algorithm>
#include <filesystem>
#include <sys/stat.h>
#include <unistd.h>

using namespace cli_test;

namespace fs = std::filesystem;

namespace {

using CliOutput = CliTest;

bool Contains(const std::string& text, const std::string& part) {
    return text.find(part) != std::string::npos;
}

// vantacorv-cli with args, its standard output redirected by the shell
// (`redirect`, e.g. ">/dev/full") and its directory `cwd`.
ProcessResult cliRedirected(const std::vector<std::string>& args, const std::string& redirect,
                            const std::string& sockets, const std::string& cwd = "/") {
    std::vector<std::string> argv = {"/bin/sh", "-c",
                                     "cd \"$1\" && shift && exec \"$0\" \"$@\" " + redirect,
                                     binPath("vantacorv-cli"), cwd};
    argv.insert(argv.end(), args.begin(), args.end());
    const Environment env = {{"VANTACORV_SIM", sockets},
                             {"VANTACORV_SIM_ONLY", "1"},
                             {"VANTACORV_READ_TIMEOUT_MS", "300"}};
    return runProcess(argv, env);
}

// A profile with something in every library and a key of its own.
std::unique_ptr<CTavoModel> LibraryProfile() {
    auto m = NewModel();
    CItemList combo = List(6, {L"Ctrl", L"C"});
    m->predefinedCombos.SelectOrAddSubList(combo);
    m->predefinedCombos.SetItem(0, L"copy");
    CItemList macro = List(9, {L"A Down", L"A UP"});
    macro.Cycles = 3;
    m->predefinedMacros.SelectOrAddSubList(macro);
    m->predefinedMacros.SetItem(0, L"tap a");
    m->predefinedMacros.SelectOrAddSubList(List(9, {L"B Down", L"B UP"}));
    m->predefinedMacros.SetItem(1, L"tap b");
    m->predefinedEmulations.SelectOrAddSubList(List(9, {L"Win", L"R"}));
    m->predefinedEmulations.SetItem(0, L"run");
    Assign(*m, 43, 0, MODE_SINGLE, 5);
    return m;
}

void ExpectSameLibraries(const CTavoModel& a, const CTavoModel& b) {
    const std::pair<const CItemList*, const CItemList*> lists[] = {
        {&a.predefinedCombos, &b.predefinedCombos},
        {&a.predefinedMacros, &b.predefinedMacros},
        {&a.predefinedEmulations, &b.predefinedEmulations}};
    for (const auto& [x, y] : lists) {
        EXPECT_EQ(x->items, y->items);
        ASSERT_EQ(x->subLists.size(), y->subLists.size());
        for (std::size_t i = 0; i < x->subLists.size(); ++i) {
            EXPECT_EQ(x->subLists[i].items, y->subLists[i].items);
            EXPECT_EQ(x->subLists[i].Cycles, y->subLists[i].Cycles);
        }
    }
}

std::unique_ptr<CTavoModel> Load(const std::string& path) {
    auto m = NewModel();
    EXPECT_TRUE(m->LoadProfile(std::wstring(path.begin(), path.end())));
    return m;
}

TEST_F(CliOutput, OutputThatCannotBeWrittenIsAFailureWithItsReason) {
    BackgroundProcess sim;
    const std::string socket = startSim(sim, "s", {"--model", "vanta"});
    auto m = LibraryProfile();
    const std::string profile = saveProfile(*m, "p.pro");
    ASSERT_EQ(cli({"write", profile}, socket).exitCode, 0);
    const struct {
        std::vector<std::string> args;
        int codeWhenWritten;
    } cases[] = {
        {{"show", profile}, 0},   {{"list"}, 0},
        {{"counters"}, 0},        {{"version"}, 0},
        {{"verify", profile}, 0}, {{"verify", "--json", profile}, 0},
        {{"--help"}, 0},          {{"--version"}, 0},
        {{"show", "--help"}, 0},  {{"read", dir.file("r.pro")}, 0},
    };
    const struct {
        const char* redirect;
        const char* reason;
    } outputs[] = {
        {">/dev/full", "No space left on device"},
        {">&-", "Bad file descriptor"},
    };
    for (const auto& c : cases) {
        const auto written = cliRedirected(c.args, ">/dev/null", socket);
        EXPECT_EQ(written.exitCode, c.codeWhenWritten) << c.args[0] << ": " << written.err;
        for (const auto& output : outputs) {
            SCOPED_TRACE(c.args[0] + (c.args.size() > 1 ? " " + c.args[1] : "") + " " +
                         output.redirect);
            const auto lost = cliRedirected(c.args, output.redirect, socket);
            EXPECT_EQ(lost.exitCode, 1) << lost.err;
            const std::string line =
                std::string("vantacorv-cli: standard output could not be written: ") +
                output.reason + "\n";
            EXPECT_TRUE(lost.err.size() >= line.size() &&
                        lost.err.compare(lost.err.size() - line.size(), line.size(), line) == 0)
                << lost.err;
            EXPECT_EQ(lost.err.find(line), lost.err.rfind(line)) << "said twice: " << lost.err;
        }
    }
}

// A closed standard output or error keeps its number: the connection to the
// keyboard, opened later, would take it, and progress text would reach the
// keyboard as reports.
TEST_F(CliOutput, AClosedStandardStreamNeverReachesTheKeyboard) {
    BackgroundProcess sim;
    const std::string socket = startSim(sim, "s", {"--model", "vanta"});
    auto m = LibraryProfile();
    const std::string profile = saveProfile(*m, "p.pro");
    for (const char* closed : {"2>&-", ">&- 2>&-", "<&- >&- 2>&-"}) {
        SCOPED_TRACE(closed);
        const auto write = cliRedirected({"write", profile}, closed, socket);
        // What it would print is lost (exit 1 once standard output is
        // closed); what it sends is not.
        EXPECT_EQ(write.exitCode, std::string(closed) == "2>&-" ? 0 : 1);
        EXPECT_EQ(cli({"verify", profile}, socket).exitCode, 0);
        const std::string into = dir.file("r.pro");
        std::filesystem::remove(into);
        const auto read = cliRedirected({"read", into}, closed, socket);
        EXPECT_EQ(read.exitCode, std::string(closed) == "2>&-" ? 0 : 1);
        EXPECT_EQ(cli({"verify", into}, socket).exitCode, 0);
    }
}

TEST_F(CliOutput, VerifyTellsADifferenceFromAComparisonThatCouldNotBeMade) {
    auto m = LibraryProfile();
    const std::string profile = saveProfile(*m, "p.pro");
    auto other = LibraryProfile();
    Assign(*other, 44, 0, MODE_SINGLE, 6);
    const std::string differing = saveProfile(*other, "q.pro");
    BackgroundProcess good, silent;
    const std::string socket = startSim(good, "s", {"--model", "vanta"});
    const std::string mute = startSim(silent, "m", {"--model", "vanta", "--fault", "silent"});
    ASSERT_EQ(cli({"write", profile}, socket).exitCode, 0);
    const std::string missing = dir.file("missing.pro");

    const struct {
        const char* what;
        std::vector<std::string> args;
        std::string sockets;
        int code;
        const char* equal; // "true", "false", or "null" with `error`
        std::string error;
    } cases[] = {
        {"the keyboard holds the profile", {"verify", profile}, socket, 0, "true", ""},
        {"the keyboard differs", {"verify", differing}, socket, 6, "false", ""},
        {"no keyboard", {"verify", profile}, "", 4, "null", "Keyboard is not connected!"},
        {"no such profile",
         {"verify", missing},
         socket,
         3,
         "null",
         "vantacorv-cli: " + missing + ": No such file or directory"},
        {"a keyboard that does not answer",
         {"verify", profile},
         mute,
         1,
         "null",
         "The keyboard did not complete reading the keys."},
        {"no such keyboard",
         {"verify", profile, "--device", "/no/such"},
         socket,
         4,
         "null",
         "Keyboard is not connected! (no keyboard interface /no/such is listed)"},
        {"wrong usage",
         {"verify", profile, "--bogus"},
         socket,
         2,
         "null",
         "vantacorv-cli verify: unknown option --bogus"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const auto plain = cli(c.args, c.sockets);
        EXPECT_EQ(plain.exitCode, c.code) << plain.err;

        auto args = c.args;
        args.insert(args.begin() + 1, "--json");
        const auto json = cli(args, c.sockets);
        EXPECT_EQ(json.exitCode, c.code) << json.err;
        // One JSON object on standard output, whatever happened.
        const auto document = nlohmann::json::parse(json.out, nullptr, false);
        ASSERT_TRUE(document.is_object()) << json.out;
        EXPECT_EQ(document.at("equal").dump(), c.equal) << json.out;
        if (c.error.empty()) {
            EXPECT_FALSE(document.contains("error")) << json.out;
            EXPECT_EQ(document.at("profile"), c.args[1]);
        } else {
            EXPECT_EQ(document.value("error", ""), c.error) << json.out;
            // The reason is on standard error as without --json.
            EXPECT_TRUE(Contains(json.err, c.error.substr(0, 20))) << json.err;
        }
    }
}

TEST_F(CliOutput, ReadChecksWhereItWritesBeforeItReadsTheKeyboard) {
    BackgroundProcess sim;
    const std::string socket = startSim(sim, "s", {"--model", "vanta"});
    testing_support::writeFile(dir.file("plain"), "mine");
    auto m = LibraryProfile();
    saveProfile(*m, "kept.pro");
    ASSERT_EQ(::mkfifo(dir.file("kept.pro.bak").c_str(), 0600), 0);
    fs::create_directory(dir.file("locked"));
    ::chmod(dir.file("locked").c_str(), 0500);
    // Root writes into any folder: that case needs another user.
    const bool locked = ::access(dir.file("locked").c_str(), W_OK) != 0;
    const struct {
        const char* what;
        std::string output;
        const char* redirect;
        std::string reason;
    } cases[] = {
        {"a folder that is not there", dir.file("none/p.pro"), "",
         "no file can be made in its folder " + dir.file("none") + " (No such file or directory)"},
        {"a file where the folder should be", dir.file("plain/p.pro"), "",
         "no file can be made in its folder " + dir.file("plain") + " (Not a directory)"},
        {"a folder this user may not write to", dir.file("locked/p.pro"), "",
         "no file can be made in its folder " + dir.file("locked") + " (Permission denied)"},
        {"standard output on a pipe", "/dev/stdout", "| cat",
         "it is a named pipe, not a regular file"},
        {"a pipe at the backup's name", dir.file("kept.pro"), "",
         "the backup " + dir.file("kept.pro.bak") +
             " could not be made (it is a named pipe, not a regular file)"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        if (!locked && Contains(c.what, "may not write")) {
            std::printf("no unwritable folder case: this user writes everywhere\n");
            continue;
        }
        const auto r = c.redirect[0] ? cliRedirected({"read", c.output}, c.redirect, socket)
                                     : cli({"read", c.output}, socket);
        if (!c.redirect[0]) {
            EXPECT_EQ(r.exitCode, 3);
        }
        // The one line that says why, and no read of the keyboard before it.
        EXPECT_EQ(r.err, "vantacorv-cli: " + c.output + ": " + c.reason + "\n");
    }
    EXPECT_EQ(testing_support::readFile(dir.file("plain")), "mine");
    EXPECT_FALSE(fs::exists(dir.file("none")));
    EXPECT_TRUE(fs::is_empty(dir.file("locked")));
}

TEST_F(CliOutput, ReadOverAProfileKeepsItsLibrariesAndSaysSo) {
    BackgroundProcess sim;
    const std::string socket = startSim(sim, "s", {"--model", "vanta"});
    auto m = LibraryProfile();
    const std::string profile = saveProfile(*m, "p.pro");
    // The keyboard holds other keys than the profile.
    auto other = NewModel();
    Assign(*other, 44, 0, MODE_SINGLE, 6);
    ASSERT_EQ(cli({"write-keys", saveProfile(*other, "other.pro")}, socket).exitCode, 0);

    // Twice: the second read must not lose what the first kept.
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        const auto read = cli({"read", profile}, socket);
        EXPECT_EQ(read.exitCode, 0) << read.err;
        EXPECT_EQ(read.out, "Keys and colours read into " + profile +
                                ".\nKept from the profile it replaced (the keyboard does not "
                                "hold them): 1 combination, 2 macros, 1 emulation.\n");
        auto now = Load(profile);
        ExpectSameLibraries(*now, *m);
        // The keys are the keyboard's.
        EXPECT_EQ(now->keyMode[43][0], MODE_NOT_SET);
        EXPECT_EQ(now->keyMode[44][0], MODE_SINGLE);
    }

    // A new file has nothing to keep, and says nothing of it.
    const auto fresh = cli({"read", dir.file("new.pro")}, socket);
    EXPECT_EQ(fresh.exitCode, 0) << fresh.err;
    EXPECT_EQ(fresh.out, "Keys and colours read into " + dir.file("new.pro") + ".\n");

    // A file there that is not a profile is refused before the keyboard is
    // read, and stays as it is.
    testing_support::writeFile(dir.file("notes.pro"), "my notes, not a profile\n");
    const auto refused = cli({"read", dir.file("notes.pro")}, socket);
    EXPECT_EQ(refused.exitCode, 3);
    EXPECT_TRUE(Contains(refused.err, "vantacorv-cli: " + dir.file("notes.pro") +
                                          ": the file there cannot be read as a profile ("))
        << refused.err;
    EXPECT_FALSE(Contains(refused.err, "Reading keys")) << refused.err;
    EXPECT_EQ(testing_support::readFile(dir.file("notes.pro")), "my notes, not a profile\n");
    EXPECT_FALSE(fs::exists(dir.file("notes.pro.bak")));
}

TEST_F(CliOutput, DoubleDashEndsTheOptionsAndADashIsNoFileInEveryCommand) {
    // No keyboard at all: what matters is how the arguments are taken.
    const std::string none;
    for (const auto& command : cli::commands()) {
        SCOPED_TRACE(command.name);
        // After "--", "--help" is a value, never the help.
        std::vector<std::string> args = {command.name, "--"};
        for (std::size_t i = 0; i < std::max<std::size_t>(command.positionals.size(), 1); ++i)
            args.push_back("--help");
        const auto r = cli(args, none);
        EXPECT_NE(r.exitCode, 0);
        EXPECT_FALSE(Contains(r.out, "usage:")) << r.out;
        EXPECT_FALSE(Contains(r.err, "unknown option")) << r.err;
        if (command.positionals.empty()) {
            EXPECT_EQ(r.exitCode, 2);
            EXPECT_TRUE(Contains(r.err, "unexpected argument --help")) << r.err;
        }

        // "-" names no file: refused as wrong usage where a file is taken.
        const auto file = std::find_if(command.positionals.begin(), command.positionals.end(),
                                       [](platform::manual::Value v) {
                                           return v == platform::manual::Value::Profile ||
                                                  v == platform::manual::Value::Firmware;
                                       });
        if (file == command.positionals.end())
            continue;
        const auto dash = cli({command.name, "-"}, none);
        EXPECT_EQ(dash.exitCode, 2);
        EXPECT_TRUE(Contains(dash.err, std::string("vantacorv-cli ") + command.name +
                                           ": '-' is not taken for standard input or output"))
            << dash.err;
    }

    // Values that look like options, after "--", are the files they name.
    auto m = LibraryProfile();
    saveProfile(*m, "-x.pro");
    saveProfile(*m, "-");
    for (const char* name : {"-x.pro", "./-"}) {
        const auto shown = cliRedirected({"show", "--", name}, "", "", dir.path());
        EXPECT_EQ(shown.exitCode, 0) << name << ": " << shown.err;
        EXPECT_TRUE(Contains(shown.out, "key 43 A\ttop")) << name << ": " << shown.out;
    }
    const auto asFile = cliRedirected({"show", "--", "--lang"}, "", "", dir.path());
    EXPECT_EQ(asFile.exitCode, 3);
    EXPECT_EQ(asFile.err, "vantacorv-cli: --lang: No such file or directory\n");
}

} // namespace
