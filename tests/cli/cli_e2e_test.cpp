// SPDX-License-Identifier: GPL-3.0-or-later
// vantacorv-cli against vantacorv-sim, both as separate processes.
#include "platform/hid.h"
#include "tests/cli/cli_fixture.h"

#include <cstdlib>
#include <gtest/gtest.h>

using namespace cli_test;

namespace {

using CliAgainstSim = CliTest;

// "<index> <device type> <model> <path>", the model by the name of the
// product's row.
TEST_P(CliPerProduct, ListsTheProductAndReadsItsVersion) {
    // One row of hwi::kDeviceTraits, since the suite is instantiated over the whole table below.
    const hwi::DeviceTraits& product = GetParam();
    BackgroundProcess sim;
    // The returned socket path is what cli() is pointed at, so the CLI finds only this one
    // simulated keyboard.
    const std::string socket = startProduct(sim, "s", {"--firmware-version", "V1.0"});

    const auto list = cli({"list"}, socket);
    EXPECT_EQ(list.exitCode, 0) << list.err;
    // A lone keyboard is index 0, so the whole output is one line; a row with deviceType 1 named
    // Vanta, for example, gives "0 1 Vanta <path>\n".
    EXPECT_EQ(list.out, "0 " + std::to_string(product.deviceType) + " " + product.name + " " +
                            listedPath(socket) + "\n");

    const auto version = cli({"version"}, socket);
    EXPECT_EQ(version.exitCode, 0) << version.err;
    EXPECT_EQ(version.out, "V1.0\n");
}

// Without --firmware-version the simulator answers with the product's own version text.
TEST_P(CliPerProduct, TheSimulatorStartsWithTheProductsVersion) {
    BackgroundProcess sim;
    const std::string socket = startProduct(sim, "s");
    const auto version = cli({"version"}, socket);
    EXPECT_EQ(version.exitCode, 0) << version.err;
    EXPECT_EQ(version.out, std::string(GetParam().simVersion) + "\n");
}

// Each test above runs once per row of the traits table, named by testing_support::productName.
INSTANTIATE_TEST_SUITE_P(EveryProduct, CliPerProduct, testing::ValuesIn(hwi::kDeviceTraits),
                         testing_support::productName);

// The help texts name what the traits table holds: the device types, the
// models and each model's firmware family.
TEST_F(CliAgainstSim, HelpNamesTheProductsOfTheTraitsTable) {
    const auto list = runProcess({binPath("vantacorv-cli"), "list", "--help"});
    // The device type range ends at the table's row count; with three rows, for example, the text
    // must hold "<device type 1..3>".
    EXPECT_NE(list.out.find("<device type 1.." + std::to_string(hwi::kDeviceTraitsCount) + ">"),
              std::string::npos)
        << list.out;
    const auto firmware = runProcess({binPath("vantacorv-cli"), "firmware", "--help"});
    // Help text comes straight from the binaries, with no simulator started.
    for (const hwi::DeviceTraits& product : hwi::kDeviceTraits) {
        EXPECT_NE(list.out.find(product.name), std::string::npos) << product.name;
        // The firmware help must pair each row's download prefix with the words " for a", so every
        // model's firmware family is named.
        EXPECT_NE(firmware.out.find(std::string(product.firmware.downloadPrefix) + " for a"),
                  std::string::npos)
            << product.name;
        EXPECT_NE(firmware.out.find(product.name), std::string::npos) << product.name;
    }
    const auto sim = runProcess({binPath("vantacorv-sim"), "--help"});
    // rfind with position 0 matches only at the start, so the usage line must open the simulator's
    // help.
    EXPECT_EQ(sim.out.rfind("usage: vantacorv-sim --model vanta|corv|522b --socket PATH", 0), 0u)
        << sim.out;
    EXPECT_NE(sim.out.find("\n  --model MODEL     vanta (product 502b), corv (512b) or 522b\n"
                           "  --socket PATH"),
              std::string::npos)
        << sim.out;
    // Each row's simulator name must appear somewhere in the help, so a model added to the table
    // is offered by --model too.
    for (const hwi::DeviceTraits& product : hwi::kDeviceTraits)
        EXPECT_NE(sim.out.find(product.simName), std::string::npos) << product.simName;
}

TEST_F(CliAgainstSim, ListsEveryKeyboardInDiscoveryOrder) {
    BackgroundProcess vanta, third;
    const std::string a = startSim(vanta, "a", {"--model", "vanta"});
    const std::string b = startSim(third, "b", {"--model", "522b"});
    // Joining the two sockets with ':' lets the CLI see both keyboards, in the order given.
    const auto list = cli({"list"}, a + ":" + b);
    EXPECT_EQ(list.exitCode, 0) << list.err;
    // In the C++ literal, "\\\\?\\hid" prints as \\?\hid; each path ends in "sim:" and its own
    // socket, and the index follows the socket order.
    EXPECT_EQ(list.out, "0 1 Vanta \\\\?\\hid#vid_0483&pid_502b&mi_01#sim:" + a + "\n" +
                            "1 3 Vanta \\\\?\\hid#vid_0483&pid_522b&mi_01#sim:" + b + "\n");
    // The first keyboard is the one that is used.
    EXPECT_EQ(cli({"version"}, a + ":" + b).out, "XRGB V1.00\n");
}

TEST_F(CliAgainstSim, NoKeyboardIsExitCode4) {
    for (const char* command : {"list", "version"}) {
        // No socket exists at this path in the fresh folder, so discovery finds nothing.
        const auto result = cli({command}, dir.file("nothing"));
        EXPECT_EQ(result.exitCode, 4) << command;
        EXPECT_EQ(result.err, "Keyboard is not connected!\n") << command;
        // The refusal goes to standard error only; standard output stays empty.
        EXPECT_TRUE(result.out.empty()) << command;
    }
}

TEST_F(CliAgainstSim, BusyOrForbiddenKeyboardIsExitCode5) {
    // A keyboard this user may not open reads as occupied too, and the
    // message names the fix; a busy one needs none.
    const struct {
        const char* fault;
        const char* reason;
        bool advice;
    } cases[] = {
        {"busy", "(another program holds the keyboard)\n", false},
        {"denied", "(no permission to open the keyboard)\n", true},
    };
    // A readable profile makes verify and write reach the keyboard; a missing file would end them
    // with exit 3 before any keyboard is opened.
    const std::string profile = saveProfile(*NewModel(), "p.pro");
    const std::vector<std::vector<std::string>> commands = {
        {"version"},         {"counters"},       {"read", dir.file("new.pro")},
        {"verify", profile}, {"write", profile}, {"set-all", "ffffff"}};
    for (const auto& c : cases) {
        BackgroundProcess sim;
        // The fault name doubles as the socket name, so each case gets its own simulator.
        const std::string socket = startSim(sim, c.fault, {"--model", "vanta", "--fault", c.fault});
        EXPECT_EQ(cli({"list"}, socket).exitCode, 0) << c.fault; // present all the same
        for (const auto& args : commands) {
            const std::string& command = args[0];
            const auto result = cli(args, socket);
            EXPECT_EQ(result.exitCode, 5) << c.fault << " " << command << ": " << result.err;
            // Standard error must open with the occupied line, and the case's reason line must
            // follow it at once.
            EXPECT_EQ(result.err.rfind(std::string("Keyboard has be occupied!\n") + c.reason, 0),
                      0u)
                << result.err;
            // The rules file is named exactly when the case needs advice: on a denied open, never
            // on a busy one.
            EXPECT_EQ(result.err.find("60-vantacorv.rules") != std::string::npos, c.advice)
                << result.err;
        }
    }
}

TEST_F(CliAgainstSim, OpenIsExclusiveBetweenProcesses) {
    BackgroundProcess sim;
    // The environment variable lets this test's own platform::hidEnumerate find the simulator, as
    // the CLI does.
    const std::string socket = startSim(sim, "s", {"--model", "corv"});
    ::setenv("VANTACORV_SIM", socket.c_str(), 1);
    {
        // at(0) throws if no keyboard is found; the handle stays open until the block ends, which
        // is what makes the CLI's open fail with exit 5.
        auto held = platform::hidOpen(platform::hidEnumerate().at(0).path);
        ASSERT_TRUE(held.device);
        EXPECT_EQ(cli({"version"}, socket).exitCode, 5);
    }
    ::unsetenv("VANTACORV_SIM");
    // With the handle gone at the block's end, the same keyboard opens for the CLI.
    EXPECT_EQ(cli({"version"}, socket).exitCode, 0);
}

TEST_F(CliAgainstSim, SilentKeyboardIsExitCode1WithoutHanging) {
    BackgroundProcess sim;
    const std::string socket = startSim(sim, "s", {"--model", "corv", "--fault", "silent"});
    const auto version = cli({"version"}, socket);
    // The CLI must end on its own rather than be stopped by the harness's time limit.
    EXPECT_FALSE(version.timedOut);
    EXPECT_EQ(version.exitCode, 1);
    EXPECT_NE(version.err.find("did not complete"), std::string::npos) << version.err;
}

TEST_F(CliAgainstSim, SimulatorKeepsItsStateAcrossRestarts) {
    // startSim named "s" keeps its state in s.state in the same folder, which the test reads after
    // the simulator stops.
    const std::string state = dir.file("s.state");
    {
        BackgroundProcess sim;
        startSim(sim, "s", {"--model", "corv", "--firmware-version", "V7.1"});
        // A clean stop returns 0, and the state file is written by then.
        EXPECT_EQ(sim.stop(), 0);
    }
    EXPECT_NE(testing_support::readFile(state).find("\"V7.1\""), std::string::npos);
    BackgroundProcess sim;
    // No --firmware-version this time, so "V7.1" can only come from the saved state.
    const std::string socket = startSim(sim, "s", {"--model", "corv"});
    EXPECT_EQ(cli({"version"}, socket).out, "V7.1\n");
}

TEST_F(CliAgainstSim, SimulatorRefusesABadStateAndLeavesItAlone) {
    const std::string state = dir.file("bad.state");
    // One text is not parseable JSON; the other parses but is still refused.
    const char* states[] = {"{ truncated", R"({"format": 1, "model": "vanta", "version": "V1"})"};
    for (const char* text : states) {
        testing_support::writeFile(state, text);
        const auto result = runProcess({binPath("vantacorv-sim"), "--model", "corv", "--socket",
                                        dir.file("bad"), "--state", state});
        EXPECT_EQ(result.exitCode, 3) << text;
        EXPECT_NE(result.err.find(state), std::string::npos) << result.err;
        // The file must be left byte for byte as it was written.
        EXPECT_EQ(testing_support::readFile(state), text);
    }
}

TEST(CliUsage, WrongUsageIsExitCode2AndHelpIsOffered) {
    struct Case {
        std::vector<std::string> args;
        int exitCode;
        // Exit code 0 selects standard output for this text; any other code selects standard
        // error.
        const char* inOut; // text expected on standard output, or on standard error for errors
    };
    const Case cases[] = {
        {{}, 2, "usage: vantacorv-cli"},
        {{"frobnicate"}, 2, "unknown command 'frobnicate'"},
        {{"--help"}, 0, "list"},
        {{"list", "--help"}, 0, "usage: vantacorv-cli list"},
        {{"version", "--help"}, 0, "usage: vantacorv-cli version"},
        {{"list", "extra"}, 2, "unexpected argument extra"},
        {{"version", "extra"}, 2, "unexpected argument extra"},
        {{"write-keys"}, 2, "missing argument"},
        {{"write", "a.pro", "b.pro"}, 2, "unexpected argument b.pro"},
        {{"read", "--lang"}, 2, "--lang needs a value"},
        {{"verify", "a.pro", "--lang", "fr-FR"}, 2, "--lang takes en-US or zh-CN, not 'fr-FR'"},
        {{"write-lights", "a.pro", "--device="}, 2, "--device needs a path"},
        {{"show", "a.pro", "--device", "x"}, 2, "unknown option --device"},
        {{"list", "--lang", "en-US"}, 2, "unknown option --lang"},
        {{"counters", "-v"}, 2, "unknown option -v"},
        {{"set-all", "red"}, 2, "'red' is not a colour RRGGBB"},
        {{"set-all"}, 2, "missing argument"},
        {{"set", "Shift", "ffffff"}, 2, "'Shift' labels the keys 55 66; give the key index"},
        {{"set", "Hyper", "ffffff"}, 2, "no key is labelled 'Hyper'"},
        {{"set", "A", "fffffff"}, 2, "'fffffff' is not a colour RRGGBB"},
        {{"set", "A"}, 2, "missing argument"},
        {{"firmware"}, 2, "missing argument"},
        // Without a keyboard the file is still looked at first.
        {{"show", "/nonexistent/p.pro"}, 3, "/nonexistent/p.pro: No such file or directory"},
        {{"write", "/nonexistent/p.pro"}, 3, "/nonexistent/p.pro: No such file or directory"},
        {{"read", "new.pro"}, 4, "Keyboard is not connected!"},
        {{"counters"}, 4, "Keyboard is not connected!"},
    };
    for (const auto& c : cases) {
        std::vector<std::string> argv = {binPath("vantacorv-cli")};
        argv.insert(argv.end(), c.args.begin(), c.args.end());
        // SIM_ONLY with an empty SIM variable leaves no keyboard to find, so commands that reach
        // the keyboard end with exit 4.
        const auto result = runProcess(argv, {{"VANTACORV_SIM_ONLY", "1"}, {"VANTACORV_SIM", ""}});
        EXPECT_EQ(result.exitCode, c.exitCode) << c.inOut;
        const std::string& text = c.exitCode == 0 ? result.out : result.err;
        EXPECT_NE(text.find(c.inOut), std::string::npos) << text;
    }
}

TEST(CliUsage, EveryCommandHasItsHelp) {
    const char* names[] = {"list",   "version", "write-keys", "write-lights", "write", "read",
                           "verify", "set-all", "set",        "counters",     "show",  "firmware"};
    const auto overview = runProcess({binPath("vantacorv-cli"), "--help"});
    for (const char* name : names) {
        for (const char* help : {"--help", "-h"}) {
            // The stray "x" before the help flag shows that help wins over an unexpected argument,
            // so the exit stays 0.
            const auto result = runProcess({binPath("vantacorv-cli"), name, "x", help});
            EXPECT_EQ(result.exitCode, 0) << name;
            EXPECT_EQ(result.out.rfind(std::string("usage: vantacorv-cli ") + name, 0), 0u)
                << result.out;
        }
        // The overview lists each command indented by two spaces and followed by a space.
        EXPECT_NE(overview.out.find(std::string("  ") + name + " "), std::string::npos) << name;
    }
}

TEST(SimUsage, WrongUsageIsExitCode2) {
    // Names in a fresh folder, where nothing stands: a usage error must not
    // depend on what happens to lie at a fixed path.
    const TempDir dir;
    const std::string socket = dir.file("s"), state = dir.file("st");
    // Each case is refused on its arguments alone, before any socket or state file is touched.
    const std::vector<std::vector<std::string>> cases = {
        {},
        {"--model", "k65"},
        {"--model", "corv", "--state", socket},
        {"--model", "corv", "--socket", socket},
        {"--model", "corv", "--socket", socket, "--state", state, "--fault", "loud"},
        {"--model", "corv", "--socket", socket, "--state", state, "--fault", "flip-slot=209"},
        {"--model", "corv", "--socket", socket, "--state", state, "--firmware-version",
         std::string(63, 'v')},
        {"--model"},
    };
    for (const auto& args : cases) {
        std::vector<std::string> argv = {binPath("vantacorv-sim")};
        argv.insert(argv.end(), args.begin(), args.end());
        const auto result = runProcess(argv);
        EXPECT_EQ(result.exitCode, 2) << result.err;
        // Every refusal repeats the usage line on standard error.
        EXPECT_NE(result.err.find("usage: vantacorv-sim"), std::string::npos);
    }
}

} // namespace
