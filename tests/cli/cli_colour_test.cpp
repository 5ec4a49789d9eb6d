// SPDX-License-Identifier: GPL-3.0-or-later
// Colours, press counters, the profile listing and the choice of a keyboard
// through vantacorv-cli against the simulator daemon.
#include "tests/cli/cli_fixture.h"

using namespace cli_test;

namespace {

// Reads one key's colour from the state's light string, which holds six hex digits per key with
// keys counted from 1; for key 3 the slice starts at 6 * 2 = 12 and takes 12..17.
std::string LightOf(const nlohmann::json& state, int key) {
    return state.at("light").get<std::string>().substr(6 * static_cast<std::size_t>(key - 1), 6);
}

// set-all first paints every key, so any key that no later set touches must still show 102030 in
// the saved state.
TEST_F(CliTest, SetAllAndSetChangeTheColoursOnTheKeyboard) {
    BackgroundProcess sim;
    const std::string socket = startSim(sim, "s", {"--model", "vanta"});
    const auto all = cli({"set-all", "102030"}, socket);
    ASSERT_EQ(all.exitCode, 0) << all.err;
    EXPECT_EQ(all.out, "Every key set to 102030.\n");
    // By cap label (any case), by the second name and by index; the others
    // keep what the keyboard holds.
    const struct {
        const char* key;
        const char* colour;
        const char* said;
    } sets[] = {{"Esc", "#FF0000", "key 1 Esc set to ff0000.\n"},
                {"kpenter", "00ff00", "key 104 KPEnter set to 00ff00.\n"},
                {"RCtrl", "0000ff", "key 74 Ctrl set to 0000ff.\n"},
                {"43", "abcdef", "key 43 A set to abcdef.\n"}};
    // Each set reply names the key by index and its stored name and prints the colour in lower
    // case without '#', whatever form was passed.
    for (const auto& s : sets) {
        const auto result = cli({"set", s.key, s.colour}, socket);
        EXPECT_EQ(result.exitCode, 0) << s.key << ": " << result.err;
        EXPECT_EQ(result.out, s.said);
    }
    // The state is read only after the simulator has exited with status 0.
    ASSERT_EQ(sim.stop(), 0);
    const auto state = readState("s");
    EXPECT_EQ(LightOf(state, 1), "ff0000");
    EXPECT_EQ(LightOf(state, 104), "00ff00");
    EXPECT_EQ(LightOf(state, 74), "0000ff");
    EXPECT_EQ(LightOf(state, 43), "abcdef");
    // Keys 2 and 103 were never named by set, so they keep the set-all colour.
    EXPECT_EQ(LightOf(state, 2), "102030");
    EXPECT_EQ(LightOf(state, 103), "102030");
}

using CliColoursOfProduct = CliPerProduct;

// A keyboard with the backlight takes colours; one without refuses every
// colour command by the model's name and keeps its light area untouched.
TEST_P(CliColoursOfProduct, ColourCommandsFollowTheBacklight) {
    // Each instance gets one entry of hwi::kDeviceTraits; its backlight flag decides which branch
    // of expectations applies.
    const hwi::DeviceTraits& product = GetParam();
    BackgroundProcess sim;
    const std::string socket = startProduct(sim, "s");
    const auto all = cli({"set-all", "102030"}, socket);
    const auto one = cli({"set", "Esc", "ff0000"}, socket);
    // Both commands run before the branch, so a keyboard without a backlight is asked for colours
    // too and must refuse both.
    if (product.backlight) {
        EXPECT_EQ(all.exitCode, 0) << all.err;
        EXPECT_EQ(all.out, "Every key set to 102030.\n");
        EXPECT_EQ(one.exitCode, 0) << one.err;
    } else {
        // Pairs each result with its command name so that the expected error text and any failure
        // message name the right command.
        for (const auto& [result, command] : {std::pair{&all, "set-all"}, {&one, "set"}}) {
            EXPECT_EQ(result->exitCode, 2) << command;
            EXPECT_EQ(result->out, "") << command;
            EXPECT_EQ(result->err, std::string("vantacorv-cli ") + command +
                                       ": the attached keyboard is a " + product.name +
                                       ", whose lighting is left alone; only a Vanta takes "
                                       "colours\n");
        }
    }
    ASSERT_EQ(sim.stop(), 0);
    const auto state = readState("s");
    // Without a backlight the light area stays all zeros, showing that neither refused command
    // reached the keyboard.
    EXPECT_EQ(LightOf(state, 1), product.backlight ? "ff0000" : "000000");
    EXPECT_EQ(LightOf(state, 2), product.backlight ? "102030" : "000000");
}

// One test per listed product, named by testing_support::productName.
INSTANTIATE_TEST_SUITE_P(EveryProduct, CliColoursOfProduct, testing::ValuesIn(hwi::kDeviceTraits),
                         testing_support::productName);

// The --counter options give keys 2, 3 and 104 starting counts; every other key starts at 0.
TEST_F(CliTest, CountersNameTheMostAndLeastPressedKeys) {
    BackgroundProcess sim;
    const std::string socket = startSim(sim, "s",
                                        {"--model", "vanta", "--counter", "2=5", "--counter", "3=3",
                                         "--counter", "104=4294967295"});
    const auto result = cli({"counters"}, socket);
    ASSERT_EQ(result.exitCode, 0) << result.err;
    // rfind with position 0 only matches at the start, so this checks that the output begins with
    // keys 1 to 4 in order.
    EXPECT_EQ(result.out.rfind("key 1 Esc: 0\nkey 2 F1: 5\nkey 3 F2: 3\nkey 4 F3: 0\n", 0), 0u)
        << result.out;
    // The counters are unsigned 32-bit: key 104's is the highest.
    EXPECT_NE(result.out.find("key 104 KPEnter: 4294967295\n"
                              "most pressed: key 104 KPEnter (4294967295)\n"
                              "least pressed: key 3 F2 (3)\n"),
              std::string::npos)
        << result.out;

    // A second keyboard started with no counters; with nothing pressed, both summary lines read
    // none.
    BackgroundProcess quiet;
    const std::string none = startSim(quiet, "q", {"--model", "corv"});
    const auto zero = cli({"counters"}, none);
    EXPECT_NE(zero.out.find("most pressed: none\nleast pressed: none\n"), std::string::npos);
}

// Counts of 2^31 and more, set in the simulator's state file: each is a
// count, printed whole and ranked above every smaller one.
TEST_F(CliTest, CountersOf2To31AndMoreAreCountsLikeAnyOther) {
    // counts overrides single keys and every other key gets rest; lines are fragments that must
    // each appear somewhere in the output.
    struct Case {
        const char* name;
        std::vector<std::pair<int, std::uint32_t>> counts; // key, count; rest as `rest`
        std::uint32_t rest;
        std::vector<std::string> lines;
    };
    const Case cases[] = {
        {"2^31, 2^32 - 1 and 0",
         {{2, 2147483648u}, {3, 4294967295u}},
         0,
         {"key 1 Esc: 0\n", "key 2 F1: 2147483648\n", "key 3 F2: 4294967295\n",
          "most pressed: key 3 F2 (4294967295)\nleast pressed: key 2 F1 (2147483648)\n"}},
        {"2^31 above 2^31 - 1",
         {{5, 2147483647u}, {6, 2147483648u}},
         0,
         {"most pressed: key 6 F5 (2147483648)\nleast pressed: key 5 F4 (2147483647)\n"}},
        {"every counter at 2^32 - 1",
         {},
         4294967295u,
         {"key 1 Esc: 4294967295\n", "key 104 KPEnter: 4294967295\n",
          "most pressed: key 1 Esc (4294967295)\nleast pressed: key 1 Esc (4294967295)\n"}},
    };
    // n gives each case its own state name (c0, c1, c2), so no case reads another's file.
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string name = "c" + std::to_string(n++);
        // 104 counters, key k at index k - 1; in the first case key 2 gets index 1 and key 3 gets
        // index 2, and the rest stay 0.
        std::vector<std::uint32_t> counters(104, c.rest);
        for (const auto& [key, count] : c.counts)
            counters[static_cast<std::size_t>(key - 1)] = count;
        // The state is written before the simulator with the same name starts, so the counts come
        // from this file rather than from --counter options.
        writeState(name, {{"model", "vanta"}, {"version", "V1.0"}, {"counters", counters}});
        BackgroundProcess sim;
        const std::string socket = startSim(sim, name, {"--model", "vanta"});
        const auto result = cli({"counters"}, socket);
        ASSERT_EQ(result.exitCode, 0) << result.err;
        // In the all-equal case key 1 is named both most and least pressed, so on a tie the lowest
        // key wins both.
        for (const std::string& line : c.lines)
            EXPECT_NE(result.out.find(line), std::string::npos) << line << "in\n" << result.out;
    }
}

// The second argument of Assign picks the layer: 0 is listed as top and 1 as Fn. Key 2's top slot
// is listed before its Fn slot even though Fn was assigned first.
TEST_F(CliTest, ShowListsTheAssignedSlotsInEitherLanguage) {
    auto m = NewModel();
    Assign(*m, 2, 1, MODE_SINGLE, 43);
    Assign(*m, 2, 0, MODE_COMBO, 0, List(6, {L"A", L"B"}));
    // The macro steps print as A,30,A: the key name of each step and the bare number of the delay.
    Assign(*m, 70, 0, MODE_MACRO, 0, List(9, {L"A Down", L"<30 ms>", L"A UP"}));
    const std::string profile = saveProfile(*m, "p.pro");
    const auto en = runProcess({binPath("vantacorv-cli"), "show", profile});
    EXPECT_EQ(en.exitCode, 0) << en.err;
    EXPECT_EQ(en.out, "key 2 F1\ttop\tCombo\tA | B\n"
                      "key 2 F1\tFn\tSingle\tA\n"
                      "key 70 Space\ttop\tMacro\tA,30,A\n");
    // Only the Fn line for key 2 is checked in this language.
    const auto zh = runProcess({binPath("vantacorv-cli"), "show", "--lang", "zh-CN", profile});
    EXPECT_EQ(zh.exitCode, 0) << zh.err;
    EXPECT_NE(zh.out.find("key 2 F1\tFn\t단일 매크로\tA\n"), std::string::npos) << zh.out;
}

TEST_F(CliTest, DeviceOptionPicksAListedKeyboard) {
    BackgroundProcess vanta, corv;
    const std::string a = startSim(vanta, "a", {"--model", "vanta"});
    const std::string b = startSim(corv, "b", {"--model", "corv"});
    // Both sockets joined with ':' are passed as one list; index 0 is the vanta and index 1 the
    // corv.
    const std::string sockets = a + ":" + b;
    const std::string corvPath = "\\\\?\\hid#vid_0483&pid_512b&mi_01#sim:" + b;
    struct Case {
        std::vector<std::string> args;
        int exitCode;
        const char* out;
    };
    // With no --device the first keyboard answers. The corv can be picked by its listed path, in
    // either option form, or by index 1. An index or path that matches nothing exits 4 with no
    // output, and set-all on the corv exits 2.
    const Case cases[] = {
        {{"version"}, 0, "XRGB V1.00\n"},
        {{"version", "--device", corvPath}, 0, "XLED V1.00\n"},
        {{"version", "--device=" + corvPath}, 0, "XLED V1.00\n"},
        {{"version", "--device", "1"}, 0, "XLED V1.00\n"},
        {{"version", "--device", "0"}, 0, "XRGB V1.00\n"},
        {{"version", "--device", "7"}, 4, ""},
        {{"version", "--device", "/dev/hidraw99"}, 4, ""},
        {{"set-all", "ffffff", "--device", corvPath}, 2, ""},
    };
    for (const auto& c : cases) {
        const auto result = cli(c.args, sockets);
        // c.args.back() is the device argument, or the command when no option is given, and serves
        // as the case label.
        EXPECT_EQ(result.exitCode, c.exitCode) << c.args.back() << ": " << result.err;
        EXPECT_EQ(result.out, c.out) << c.args.back();
    }
}

} // namespace
