// SPDX-License-Identifier: GPL-3.0-or-later
// Writing, verifying and reading whole configurations through vantacorv-cli
// against the simulator daemon, and what a failed transfer or a damaged
// profile does.
#include "tests/cli/cli_fixture.h"

#include <chrono>
#include <filesystem>
#include <functional>

using namespace cli_test;

namespace {

// Drives the command-line tool against simulator daemons and checks both what the tool reports and
// what the simulator stored. Each simulator is started on its own named socket by startSim. Its
// saved state is read with readState once sim.stop() has returned 0. Profiles are built in memory
// with NewModel and Assign, saved with saveProfile and passed to the tool by path. Some tests edit
// a saved state with writeState and start a fresh simulator on the same name. Exit codes checked:
// 0 success, 1 broken transfer, 2 refused on a Corv, 3 bad profile, 5 keyboard busy, 6 differences
// found.
constexpr int kHW_A = 43;
constexpr int kHW_B = 60;
// Layer indices as the model arrays and StateSlot use them. The blocks number layers one higher,
// so EmptyBlock is called with layer + 1: top is 1, Fn is 2.
constexpr int kTop = 0;
constexpr int kFn = 1;

// Every mode on both layers, a macro of several blocks, and a few colours.
std::unique_ptr<CTavoModel> EveryModeProfile() {
    // Several tests rely on this exact content. Examples are top key 2 as Single kHW_A, key 43's
    // colour 010203, and at least one slot that needs two blocks.
    auto m = NewModel();
    Assign(*m, 2, kTop, MODE_SINGLE, kHW_A);
    Assign(*m, 3, kTop, MODE_COMBO, 0, List(6, {L"A", L"B"}));
    CItemList recorded = List(9, {L"A Down", L"<50 ms>", L"A UP"});
    // Cycles 3 and the recorded pause are expected back unchanged by the read test.
    recorded.Cycles = 3;
    Assign(*m, 4, kTop, MODE_MACRO, 0, recorded);
    CItemList automatic = List(9, {L"B Down", L"B UP", L"C Down", L"C UP"});
    // Automatic interval, delay 40 and play mode 1 are all checked again after reading back.
    automatic.IsAutoInterval = true;
    automatic.Delay = 40;
    automatic.PlayMode = 1;
    Assign(*m, 5, kTop, MODE_MACRO, 0, automatic);
    CItemList emulation = List(9, {L"A", L"B", L"C"});
    emulation.Delay = 300;
    Assign(*m, 6, kTop, MODE_EMULATE, 0, emulation);
    Assign(*m, 7, kTop, MODE_MULTIMEDIA, 110);
    Assign(*m, 8, kTop, MODE_MOUSE, 199);
    Assign(*m, 9, kTop, MODE_FUNCTION, 140);
    Assign(*m, 10, kTop, MODE_POWER, 76);

    Assign(*m, 2, kFn, MODE_SINGLE, kHW_B);
    Assign(*m, 12, kFn, MODE_COMBO, 0, List(6, {L"C", L"A", L"B"}));
    std::vector<std::wstring> steps;
    // 30 down/up pairs give 60 items, the Count the read test expects on Fn key 13.
    for (int i = 0; i < 30; ++i) {
        steps.push_back(L"C Down");
        steps.push_back(L"C UP");
    }
    CItemList longMacro = List(9, steps);
    longMacro.IsAutoInterval = true;
    longMacro.PlayMode = 2;
    Assign(*m, 13, kFn, MODE_MACRO, 0, longMacro);
    Assign(*m, 14, kFn, MODE_EMULATE, 0, List(9, {L"B"}));
    Assign(*m, 15, kFn, MODE_POWER, 75);
    Assign(*m, 16, kFn, MODE_MULTIMEDIA, 120);
    Assign(*m, 17, kFn, MODE_MOUSE, 131);
    Assign(*m, 18, kFn, MODE_FUNCTION, 150);

    // Indices are key numbers 1..104. Key 43 here is the colour the verify test later alters from
    // 010203.
    m->keyColour[1] = {255, 0, 0};
    m->keyColour[43] = {1, 2, 3};
    m->keyColour[104] = {0, 128, 255};
    return m;
}

// Two hex digits per byte, so Zeros(60) is 120 characters.
std::string Zeros(std::size_t bytes) {
    return std::string(2 * bytes, '0');
}

// The block of a slot never assigned: type 0 without codes.
std::string EmptyBlock(int layer, int key) {
    // 8 head digits plus 120 zeros make the 128 digits of one block. For example, layer 2, key 5
    // gives 00f00205 followed by zeros.
    char head[16];
    std::snprintf(head, sizeof head, "00f0%02x%02x", layer, key);
    return head + Zeros(60);
}

int StateSlot(int layerIndex, int key) {
    // Position in the state's slots array: 104 per layer, keys counted from 1. Top key 3 maps to
    // 2, Fn key 5 to 104 + 4 = 108, and the array holds 208 entries.
    return layerIndex * 104 + key - 1;
}

TEST_F(CliTest, WritePutsExactlyTheBlocksOfTheProfileIntoTheKeyboard) {
    auto m = NewModel();
    Assign(*m, 5, kFn, MODE_SINGLE, 0x41);
    Assign(*m, 8, kTop, MODE_MOUSE, 199);
    Assign(*m, 3, kTop, MODE_MACRO, 0,
           List(9, {L"A Down", L"<100 ms>", L"B Down", L"<50 ms>", L"C UP"}));
    CItemList emulation = List(9, {L"A", L"B"});
    emulation.Delay = 300;
    Assign(*m, 4, kTop, MODE_EMULATE, 0, emulation);
    // Only four slots are assigned, yet every other slot must come back as EmptyBlock. A fresh
    // simulator holds empty strings, so each of those blocks was actually written.
    const std::string profile = saveProfile(*m, "blocks.pro");

    BackgroundProcess sim;
    const std::string socket = startSim(sim, "s", {"--model", "vanta"});
    const auto write = cli({"write-keys", profile}, socket);
    ASSERT_EQ(write.exitCode, 0) << write.err;
    // Progress is reported on stderr, not stdout.
    EXPECT_NE(write.err.find("Writing keys 100%"), std::string::npos) << write.err;
    ASSERT_EQ(sim.stop(), 0);

    const auto slots = readState("s").at("slots");
    ASSERT_EQ(slots.size(), 208u);
    struct Expected {
        int layerIndex, key;
        std::string blocks;
    };
    // Each expected block is 128 hex digits. The Fn key 5 single, for example, is 12 head digits,
    // 2 code digits and 114 zeros.
    const Expected expected[] = {
        {kFn, 5,
         "00f002050001"
         "41" +
             Zeros(57)},
        // The double click as two left clicks.
        {kTop, 8,
         "00f001080002"
         "8282" +
             Zeros(56)},
        // Recorded pauses: cycles 1, step delays on, L = 9, code C8 delay.
        {kTop, 3,
         "00f0010302"
         "01"
         "01"
         "0000"
         "0009"
         "2bc80064"
         "3cc80032"
         "3a" +
             Zeros(44)},
        // An emulation: type 1, delay 300, two codes.
        {kTop, 4,
         "00f0010401"
         "012c"
         "02"
         "2b3c" +
             Zeros(54)},
    };
    // Walks all 104 keys of both layers. An entry in expected overrides the EmptyBlock default, so
    // a stray write to any other slot fails here.
    for (int layer = 0; layer < 2; ++layer) {
        for (int key = 1; key <= 104; ++key) {
            std::string want = EmptyBlock(layer + 1, key);
            for (const auto& e : expected)
                if (e.layerIndex == layer && e.key == key)
                    want = e.blocks;
            EXPECT_EQ(slots.at(StateSlot(layer, key)).get<std::string>(), want)
                << "layer " << layer << " key " << key;
        }
    }
}

TEST_F(CliTest, WrittenProfileVerifiesAndAChangedSlotIsNamed) {
    auto m = EveryModeProfile();
    const std::string profile = saveProfile(*m, "every.pro");
    {
        // This simulator lives only in this block. It writes and verifies the unaltered profile,
        // and its stop saves the state edited below.
        BackgroundProcess sim;
        const std::string socket = startSim(sim, "s", {"--model", "vanta"});
        const auto write = cli({"write", profile}, socket);
        ASSERT_EQ(write.exitCode, 0) << write.err;
        const auto verify = cli({"verify", profile}, socket);
        EXPECT_EQ(verify.exitCode, 0) << verify.out << verify.err;
        // Plain verify prints one line naming the profile on stdout.
        EXPECT_EQ(verify.out, "The keyboard holds " + profile + ".\n");
        const auto same = cli({"verify", profile, "--json"}, socket);
        EXPECT_EQ(same.exitCode, 0) << same.err;
        // With exceptions off, bad output parses to a discarded value instead of throwing.
        const auto document = nlohmann::json::parse(same.out, nullptr, false);
        EXPECT_EQ(document.value("equal", false), true) << same.out;
        EXPECT_EQ(document.value("coloursCompared", false), true) << same.out;
        EXPECT_TRUE(document.at("differences").empty()) << same.out;
        ASSERT_EQ(sim.stop(), 0);
    }
    // The combo on key 3 (F2) of the top layer now sends A, C instead of A, B;
    // key 43's blue changes too.
    auto state = readState("s");
    // Digits 12..15 of the saved block hold the combo's codes. The assert guards that offset
    // before the replace changes them.
    std::string block = state["slots"][StateSlot(kTop, 3)];
    ASSERT_EQ(block.substr(12, 4), "2b3c");
    block.replace(12, 4, "2b3a");
    state["slots"][StateSlot(kTop, 3)] = block;
    std::string light = state["light"];
    // Six hex digits per key colour. Key 43 starts at 6 * 42 = 252, and +4 selects its last two
    // digits, so 010203 becomes 010209.
    light.replace(6 * 42 + 4, 2, "09");
    state["light"] = light;
    writeState("s", state);

    BackgroundProcess sim;
    // A new simulator on the same name starts from the edited state.
    const std::string socket = startSim(sim, "s", {"--model", "vanta"});
    const auto verify = cli({"verify", profile}, socket);
    // Exit 6 means differences. The text lists the slot difference, then the colour difference,
    // then the count.
    EXPECT_EQ(verify.exitCode, 6);
    EXPECT_EQ(verify.out, "key 3 F2, top layer: profile Combo \"A | B\", keyboard Combo \"A | C\"\n"
                          "key 43 A: colour profile 010203, keyboard 010209\n"
                          "2 differences between " +
                              profile + " and the keyboard.\n");

    // The same differences for a program to read.
    const auto json = cli({"verify", "--json", profile}, socket);
    EXPECT_EQ(json.exitCode, 6);
    const auto document = nlohmann::json::parse(json.out, nullptr, false);
    ASSERT_FALSE(document.is_discarded()) << json.out;
    EXPECT_EQ(document.at("profile"), profile);
    EXPECT_EQ(document.at("equal"), false);
    const auto& list = document.at("differences");
    ASSERT_EQ(list.size(), 2u) << json.out;
    EXPECT_EQ(list[0].at("kind"), "slot");
    EXPECT_EQ(list[0].at("key"), 3);
    EXPECT_EQ(list[0].at("name"), "key 3 F2");
    EXPECT_EQ(list[0].at("layer"), "top");
    EXPECT_EQ(list[0].at("profile").at("mode"), "Combo");
    EXPECT_EQ(list[0].at("profile").at("text"), "A | B");
    EXPECT_EQ(list[0].at("keyboard").at("text"), "A | C");
    // The definitions are only required to differ; their text is not pinned down.
    EXPECT_NE(list[0].at("profile").at("definition"), list[0].at("keyboard").at("definition"));
    EXPECT_EQ(list[1], (nlohmann::json{{"kind", "colour"},
                                       {"key", 43},
                                       {"name", "key 43 A"},
                                       {"profile", "010203"},
                                       {"keyboard", "010209"}}));
}

TEST_F(CliTest, ReadGivesTheConfigurationReadAllGives) {
    auto m = EveryModeProfile();
    const std::string profile = saveProfile(*m, "every.pro");
    BackgroundProcess sim;
    const std::string socket = startSim(sim, "s", {"--model", "vanta"});
    ASSERT_EQ(cli({"write", profile}, socket).exitCode, 0);

    // read writes the keyboard's configuration to this path inside the test directory.
    const std::string readBack = dir.file("read.pro");
    const auto read = cli({"read", readBack}, socket);
    ASSERT_EQ(read.exitCode, 0) << read.err;

    auto r = NewModel();
    // The path is widened one byte at a time, which keeps ASCII paths intact.
    ASSERT_TRUE(r->LoadProfile(std::wstring(readBack.begin(), readBack.end())));
    struct Slot {
        int key, layer, mode, hw;
        std::vector<std::wstring> items;
    };
    // Lists come back as plain key names; codes read back take the mode
    // their range gives; not-set slots keep their key index as HW code.
    const Slot slots[] = {
        {2, kTop, MODE_SINGLE, kHW_A, {}},
        {3, kTop, MODE_COMBO, 3, {L"A", L"B"}},
        {4, kTop, MODE_MACRO, 4, {L"A", L"<50 ms>", L"A"}},
        {5, kTop, MODE_MACRO, 5, {L"B", L"B", L"C", L"C"}},
        {6, kTop, MODE_EMULATE, 6, {L"A", L"B", L"C"}},
        {7, kTop, MODE_MULTIMEDIA, 110, {}},
        {8, kTop, MODE_MOUSE, 199, {}},
        {9, kTop, MODE_FUNCTION, 140, {}},
        {10, kTop, MODE_POWER, 76, {}},
        {11, kTop, MODE_NOT_SET, 11, {}},
        {2, kFn, MODE_SINGLE, kHW_B, {}},
        {14, kFn, MODE_EMULATE, 14, {L"B"}},
        {17, kFn, MODE_MOUSE, 131, {}},
        {104, kFn, MODE_NOT_SET, 104, {}},
    };
    // Each row checks mode, HW code and items. The recorded macro on top key 4 returns as A, <50
    // ms>, A with HW code 4, and untouched keys 11 (top) and 104 (Fn) read as not set.
    for (const auto& s : slots) {
        EXPECT_EQ(r->keyMode[s.key][s.layer], s.mode) << s.key << "/" << s.layer;
        EXPECT_EQ(r->keyHWCode[s.key][s.layer], s.hw) << s.key << "/" << s.layer;
        EXPECT_EQ(r->keyList[s.key][s.layer].items, s.items) << s.key << "/" << s.layer;
    }
    // Macro settings survive the round trip. The recorded one keeps Cycles 3 and no auto interval;
    // the automatic one keeps delay 40 and play mode 1.
    const CItemList& recorded = r->keyList[4][kTop];
    EXPECT_EQ(recorded.Cycles, 3);
    EXPECT_FALSE(recorded.IsAutoInterval);
    EXPECT_EQ(recorded.SizeOfView, 9);
    const CItemList& automatic = r->keyList[5][kTop];
    EXPECT_TRUE(automatic.IsAutoInterval);
    EXPECT_EQ(automatic.Delay, 40);
    EXPECT_EQ(automatic.PlayMode, 1);
    // 60 items, from the 30 down/up pairs written on Fn key 13.
    EXPECT_EQ(r->keyList[13][kFn].Count(), 60);
    EXPECT_EQ(r->keyList[13][kFn].PlayMode, 2);
    EXPECT_EQ(r->keyList[6][kTop].Delay, 300);
    // The first argument given to List returns as SizeOfView: 6 for the combo, 9 for the macros.
    EXPECT_EQ(r->keyList[3][kTop].SizeOfView, 6);
    // The colours are compared as a whole array against the model that was written.
    EXPECT_EQ(r->keyColour, m->keyColour);

    // What was read holds what was written.
    const auto verify = cli({"verify", readBack}, socket);
    // The file read back is itself a profile the keyboard matches, closing the loop.
    EXPECT_EQ(verify.exitCode, 0) << verify.out;
}

TEST_F(CliTest, TransferThatBreaksOffIsExitCode1WithinTheTimeOut) {
    auto m = EveryModeProfile();
    const std::string profile = saveProfile(*m, "every.pro");
    struct Case {
        const char* fault;
        std::vector<std::string> args;
        const char* step;
    };
    // Target of the read case; the last check asserts the file was never created.
    const std::string readInto = dir.file("never.pro");
    // Each case pairs a simulator fault with a command and the step expected after "did not
    // complete". The disconnect counts place the break inside the key phase or the colour phase.
    // For example, 215 lies past the 211 key reports, among the 8 colour ones.
    const Case cases[] = {
        {"disconnect-after=50", {"write-keys", profile}, "writing the keys"},
        {"disconnect-after=120", {"write", profile}, "writing the keys"},
        // Keys take 211 reports, the colours the 8 after them.
        {"disconnect-after=215", {"write", profile}, "writing the colours"},
        {"disconnect-after=3", {"set-all", "ffffff"}, "writing the colours"},
        // The key read is answered, the colours' read after it no longer.
        {"silent-after=1", {"read", readInto}, "reading the colours"},
        {"silent", {"verify", profile}, "reading the keys"},
        {"silent", {"counters"}, "reading the press counters"},
        // A keyboard that opens and never answers is not "occupied".
        {"silent", {"version"}, "the version request"},
        {"silent", {"set", "Esc", "ff0000"}, "reading the colours"},
    };
    // Each case gets its own simulator name (f0, f1, …) so no state carries over between cases.
    int n = 0;
    for (const auto& c : cases) {
        BackgroundProcess sim;
        const std::string socket =
            startSim(sim, "f" + std::to_string(n++), {"--model", "vanta", "--fault", c.fault});
        // Measures the whole command, including any read time-outs it sits through.
        const auto started = std::chrono::steady_clock::now();
        const auto result = cli(c.args, socket);
        const auto took = std::chrono::steady_clock::now() - started;
        // The tool must end by itself rather than be cut off by the harness.
        EXPECT_FALSE(result.timedOut) << c.fault;
        EXPECT_EQ(result.exitCode, 1)
            << c.fault << " " << c.args[0] << ": " << result.err << result.out;
        EXPECT_NE(result.err.find(std::string("did not complete ") + c.step), std::string::npos)
            << c.fault << ": " << result.err;
        // A silent keyboard must not get the "occupied" message that a busy one gets.
        EXPECT_EQ(result.err.find("occupied"), std::string::npos) << c.fault << ": " << result.err;
        // A handful of read time-outs at most, never an endless wait.
        EXPECT_LT(took, std::chrono::seconds(10)) << c.fault;
    }
    EXPECT_FALSE(std::filesystem::exists(readInto));
}

// A read whose reply stream holds a reply that cannot be placed fails as a
// whole: exit 1, a message that says the keyboard's reply was damaged, and
// the output file as it was. The keyboard holds every mode, a macro of two
// blocks among them; its garbage fault spoils the reply named.
TEST_F(CliTest, AReadWithADamagedReplyFailsWholeAndLeavesTheFileAlone) {
    auto m = EveryModeProfile();
    const std::string profile = saveProfile(*m, "every.pro");
    {
        BackgroundProcess sim;
        const std::string socket = startSim(sim, "w", {"--model", "vanta"});
        ASSERT_EQ(cli({"write", profile}, socket).exitCode, 0);
        ASSERT_EQ(sim.stop(), 0);
    }
    // Which reply carries what: the slots' blocks in slot order, the end.
    const auto state = readState("w");
    // blocks counts the blocks of all slots in order. macroSecondBlock becomes the reply number of
    // the second block of the first slot with two blocks.
    std::uint64_t blocks = 0, macroSecondBlock = 0;
    for (const auto& slot : state["slots"]) {
        const std::uint64_t n = slot.get<std::string>().size() / 128; // 128 digits a block
        // Replies count from 1. With 10 blocks before such a slot, its blocks are replies 11 and
        // 12, and blocks + 2 gives 12.
        if (n == 2 && macroSecondBlock == 0)
            macroSecondBlock = blocks + 2;
        blocks += n;
    }
    ASSERT_GT(macroSecondBlock, 0u);
    // The reply after the last block, which closes the key read.
    const std::uint64_t keyEnd = blocks + 1;
    const struct {
        std::uint64_t reply;
        const char* step;
    } cases[] = {
        {1, "reading the keys"},
        {macroSecondBlock - 1, "reading the keys"},
        {macroSecondBlock, "reading the keys"},
        {keyEnd - 1, "reading the keys"},
        {keyEnd, "reading the keys"},
        {keyEnd + 2, "reading the colours"}, // the key read went well
    };
    // What the user had: a profile of their own (a file that is no profile
    // is refused before the keyboard is read).
    auto mine = NewModel();
    // The user's own profile holds one single-key assignment. Its saved bytes are the content the
    // file must still have after every failed read.
    Assign(*mine, 43, 0, MODE_SINGLE, 5);
    const std::string old = testing_support::readFile(saveProfile(*mine, "mine.pro"));
    int n = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::Message() << "reply " << c.reply);
        const std::string name = "g" + std::to_string(n++);
        // Every case starts from the same written state under a new name, so only the damaged
        // reply differs.
        writeState(name, state);
        BackgroundProcess sim;
        const std::string socket = startSim(
            sim, name, {"--model", "vanta", "--fault", "garbage-every=" + std::to_string(c.reply)});
        const std::string readInto = dir.file(name + ".pro");
        // The file holds the old profile before the read, so any overwrite or truncation would
        // show.
        testing_support::writeFile(readInto, old);
        const auto result = cli({"read", readInto}, socket);
        EXPECT_EQ(result.exitCode, 1) << result.err << result.out;
        EXPECT_NE(
            result.err.find(std::string("did not complete ") + c.step + ": its reply was damaged"),
            std::string::npos)
            << result.err;
        EXPECT_EQ(testing_support::readFile(readInto), old);
    }
}

TEST_F(CliTest, DamagedProfileIsExitCode3AndReachesNoKeyboard) {
    auto good = EveryModeProfile();
    // Half of a good profile's bytes gives the cut-short case.
    const std::string whole = testing_support::readFile(saveProfile(*good, "good.pro"));

    auto badMode = NewModel();
    Assign(*badMode, 7, kFn, 12, 0);
    auto badColour = NewModel();
    badColour->keyColour[9] = {0, 300, 0};
    auto pauseFirst = NewModel();
    Assign(*pauseFirst, 4, kTop, MODE_MACRO, 0, List(9, {L"<50 ms>", L"A Down"}));
    auto noCode = NewModel();
    Assign(*noCode, 4, kTop, MODE_SINGLE, 0);

    struct Case {
        std::string path;
        const char* reason;
    };
    // A directory whose name looks like a profile; it must be refused as a folder.
    std::filesystem::create_directory(dir.file("folder.pro"));
    testing_support::writeFile(dir.file("cut.pro"), whole.substr(0, whole.size() / 2));
    testing_support::writeFile(dir.file("text.pro"), "not a profile at all");
    testing_support::writeFile(dir.file("other.pro"), "<?xml version=\"1.0\"?>\r\n<Other/>\r\n");
    // Nine bad inputs, each tried with five commands against one simulator: 45 runs that must all
    // exit with 3.
    const Case cases[] = {
        {dir.file("missing.pro"), "No such file or directory"},
        {dir.file("folder.pro"), "is a folder"},
        {dir.file("cut.pro"), "damaged or cut short (not well-formed XML)"},
        {dir.file("text.pro"), "not a profile (no well-formed VantaCorv document)"},
        {dir.file("other.pro"), "not a profile (no well-formed VantaCorv document)"},
        {saveProfile(*badMode, "mode.pro"), "key 7 F6, Fn layer: mode 12 is not 0..8"},
        {saveProfile(*badColour, "colour.pro"), "key 9 F8: colour value 300 is not 0..255"},
        {saveProfile(*pauseFirst, "pause.pro"),
         "key 4 F3, top layer: item 0 '<50 ms>' is a pause out of place"},
        {saveProfile(*noCode, "code.pro"), "key 4 F3, top layer: HW code 0 is not 1..204"},
    };
    BackgroundProcess sim;
    const std::string socket = startSim(sim, "s", {"--model", "vanta"});
    for (const auto& c : cases) {
        for (const char* command : {"write", "write-keys", "write-lights", "verify", "show"}) {
            const auto result = cli({command, c.path}, socket);
            EXPECT_EQ(result.exitCode, 3) << command << " " << c.path << ": " << result.err;
            // rfind at position 0 checks that stderr starts with the program name and the path.
            EXPECT_EQ(result.err.rfind("vantacorv-cli: " + c.path + ": ", 0), 0u) << result.err;
            EXPECT_NE(result.err.find(c.reason), std::string::npos)
                << c.reason << " / " << result.err;
            // The first newline must be the last character, so the message is a single line.
            EXPECT_EQ(result.err.find('\n'), result.err.size() - 1) << "one line: " << result.err;
        }
    }
    // The shared simulator stops only after all 45 runs, so its state reflects every one of them.
    ASSERT_EQ(sim.stop(), 0);
    // Not one key or colour arrived: the slots were never written.
    const auto state = readState("s");
    for (const auto& slot : state.at("slots"))
        EXPECT_EQ(slot.get<std::string>(), "");
    // 312 bytes are 104 keys times 3 colour bytes; all zeros means no colour arrived.
    EXPECT_EQ(state.at("light").get<std::string>(), Zeros(312));
}

TEST_F(CliTest, ACorvTakesKeysButNoColours) {
    auto m = EveryModeProfile();
    const std::string profile = saveProfile(*m, "every.pro");
    BackgroundProcess sim;
    const std::string socket = startSim(sim, "c", {"--model", "corv"});
    // Lighting commands on a Corv are refused with exit 2 before anything is sent.
    const std::vector<std::vector<std::string>> refused = {
        {"write-lights", profile}, {"set-all", "ff0000"}, {"set", "A", "00ff00"}};
    for (const auto& args : refused) {
        const auto result = cli(args, socket);
        EXPECT_EQ(result.exitCode, 2) << args[0];
        EXPECT_NE(result.err.find("is a Corv, whose lighting is left alone"), std::string::npos)
            << result.err;
    }
    const auto write = cli({"write", profile}, socket);
    EXPECT_EQ(write.exitCode, 0) << write.err;
    // On a Corv, write reports keys only.
    EXPECT_EQ(write.out, "Keys written from " + profile + ".\n");
    // Keys only: the colours are not compared on a Corv.
    EXPECT_EQ(cli({"verify", profile}, socket).exitCode, 0);
    ASSERT_EQ(sim.stop(), 0);
    const auto state = readState("c");
    EXPECT_NE(state.at("slots").at(StateSlot(kTop, 2)).get<std::string>(), "");
    // The default lets a state with no light entry pass, as well as one that is all zeros.
    EXPECT_EQ(state.value("light", Zeros(312)), Zeros(312));
}

TEST_F(CliTest, TransfersGoToTheChosenInterface) {
    auto m = EveryModeProfile();
    const std::string profile = saveProfile(*m, "every.pro");
    // Four simulators: two healthy, one that disconnects after 50 reports, one that reports busy.
    BackgroundProcess first, second, broken, busy;
    const std::string a = startSim(first, "a", {"--model", "vanta"});
    const std::string b = startSim(second, "b", {"--model", "vanta"});
    const std::string c =
        startSim(broken, "c", {"--model", "vanta", "--fault", "disconnect-after=50"});
    const std::string d = startSim(busy, "d", {"--model", "vanta", "--fault", "busy"});
    // The tool sees all four sockets joined by ':'. --device then picks one, either by the path
    // form below or by index.
    const std::string all = a + ":" + b + ":" + c + ":" + d;
    // Device path ending in the simulator's socket; only that suffix differs between the four.
    auto path = [](const std::string& socket) {
        return "\\\\?\\hid#vid_0483&pid_502b&mi_01#sim:" + socket;
    };

    const auto write = cli({"write", profile, "--device", path(b)}, all);
    ASSERT_EQ(write.exitCode, 0) << write.err;
    // Only b holds the profile, so index 1 must select b, the second in the list.
    EXPECT_EQ(cli({"verify", profile, "--device", "1"}, all).exitCode, 0);
    // The first keyboard was left alone.
    const auto untouched = cli({"verify", profile}, all);
    EXPECT_EQ(untouched.exitCode, 6);
    EXPECT_NE(
        untouched.out.find("key 2 F1, top layer: profile Single \"A\", keyboard Not set \"\""),
        std::string::npos)
        << untouched.out;

    const auto cut = cli({"write-keys", profile, "--device", path(c)}, all);
    EXPECT_FALSE(cut.timedOut);
    EXPECT_EQ(cut.exitCode, 1);
    EXPECT_NE(cut.err.find("did not complete writing the keys"), std::string::npos) << cut.err;

    const auto held = cli({"version", "--device", path(d)}, all);
    EXPECT_EQ(held.exitCode, 5);
    // Busy is exit 5, and stderr must begin with this exact text.
    EXPECT_EQ(held.err.rfind("Keyboard has be occupied!\n", 0), 0u) << held.err;
}

TEST_F(CliTest, AnAssignmentBeyondTheWireFormIsABadFileAndNothingIsSent) {
    // A combo of 59 keys: one block holds 58 codes.
    auto m = NewModel();
    // Top key 2 is valid, so the refusal comes from the oversized combo alone.
    Assign(*m, 2, kTop, MODE_SINGLE, kHW_A);
    Assign(*m, 30, kFn, MODE_COMBO, 0, List(6, std::vector<std::wstring>(59, L"A")));
    const std::string profile = saveProfile(*m, "wide.pro");
    BackgroundProcess sim;
    const std::string socket = startSim(sim, "s", {"--model", "vanta"});
    const auto result = cli({"write-keys", profile}, socket);
    EXPECT_EQ(result.exitCode, 3);
    EXPECT_EQ(result.err, "vantacorv-cli: " + profile +
                              ": key 30 W, Fn layer: 59 keys in a combination; a key holds 58 at "
                              "most\n");
    ASSERT_EQ(sim.stop(), 0);
    const auto state = readState("s");
    // No slot was written, not even the valid key 2.
    for (const auto& slot : state.at("slots"))
        EXPECT_EQ(slot.get<std::string>(), "");
}

// The window opens these and WriteKeys used to say "OK!!" while the keyboard
// stored other values (300 as 44, 70000 ms as 4464, an unknown name as 0).
// Every command that takes a profile names each one and sends nothing; show
// shows the profile as the window opens it and says the same.
TEST_F(CliTest, ValuesTheKeyboardCannotHoldAreNamedAndNeverSent) {
    struct Case {
        const char* name;
        std::function<void(CTavoModel&)> change;
        const char* line;
    };
    // clang-format off
    const Case cases[] = {
        {"mode", [](CTavoModel& m) { Assign(m, 5, kTop, 99, 5); }, "key 5 F4, top layer: mode 99 is not 0..8"},
        {"code", [](CTavoModel& m) { Assign(m, 30, kTop, MODE_SINGLE, 300); }, "key 30 W, top layer: HW code 300 is not 1..204"},
        {"cycles", [](CTavoModel& m) { CItemList l = List(9, {L"A Down"}); l.Cycles = 300; Assign(m, 3, kTop, MODE_MACRO, 0, l); },
         "key 3 F2, top layer: cycles 300 is not 0..255"},
        {"delay", [](CTavoModel& m) { CItemList l = List(9, {L"A"}); l.Delay = 70000; Assign(m, 4, kFn, MODE_EMULATE, 0, l); },
         "key 4 F3, Fn layer: delay 70000 ms is not 0..65535"},
        {"pause", [](CTavoModel& m) { Assign(m, 4, kFn, MODE_MACRO, 0, List(9, {L"A Down", L"<-1 ms>", L"A UP"})); },
         "key 4 F3, Fn layer: item 1 '<-1 ms>': pause -1 ms is not 0..65535"},
        {"name", [](CTavoModel& m) { Assign(m, 75, kTop, MODE_COMBO, 0, List(6, {L"Ctrl", L"C"})); },
         "key 75 PrtScreen, top layer: item 0 'Ctrl' is not a key name the keyboard knows"},
        {"long macro", [](CTavoModel& m) {
             // 32769 items: B Down at each even index and <1 ms> in between. That makes 16385 key
             // steps with 16384 pauses.
             std::vector<std::wstring> steps(2 * 16385 - 1, L"<1 ms>");
             for (std::size_t i = 0; i < steps.size(); i += 2)
                 steps[i] = L"B Down";
             Assign(m, 13, kFn, MODE_MACRO, 0, List(9, steps)); },
         "key 13 F12, Fn layer: a macro of 16385 steps with recorded pauses; a key holds 16384 at most"},
    };
    // clang-format on
    BackgroundProcess sim;
    const std::string socket = startSim(sim, "s", {"--model", "vanta"});
    // Each case adds one bad value to a profile whose top key 2 is valid. Every command must print
    // the same single error line.
    for (const auto& c : cases) {
        auto m = NewModel();
        Assign(*m, 2, kTop, MODE_SINGLE, kHW_A);
        c.change(*m);
        const std::string profile = saveProfile(*m, std::string(c.name) + ".pro");
        const std::string line = "vantacorv-cli: " + profile + ": " + c.line + "\n";
        // write-lights refuses too, although every bad value sits in a key slot.
        for (const char* command : {"write", "write-keys", "write-lights", "verify"}) {
            const auto result = cli({command, profile}, socket);
            EXPECT_EQ(result.exitCode, 3) << command << " " << c.name;
            EXPECT_EQ(result.err, line) << command;
        }
        const auto shown = cli({"show", profile}, socket);
        EXPECT_EQ(shown.exitCode, 3) << c.name;
        EXPECT_EQ(shown.err, line);
        // show still prints the valid slot first, then fails with exit 3.
        EXPECT_EQ(shown.out.rfind("key 2 F1\ttop\tSingle\tA\n", 0), 0u) << shown.out;
    }
    ASSERT_EQ(sim.stop(), 0);
    // Held by name: the loop must not run over a temporary's member.
    const auto state = readState("s");
    // None of the 35 refused runs (7 cases, 5 commands) wrote a slot.
    for (const auto& slot : state.at("slots"))
        EXPECT_EQ(slot.get<std::string>(), "");
}

// A list that lost an item on loading (an ID no list can hold) is refused
// for writing as the program refuses it; a name cut to what the program shows
// in a library is only said.
TEST_F(CliTest, WhatTheLoaderLeftOutIsNamedAndAKeyThatLostItIsNotWritten) {
    // Profiles written by hand, holding content saveProfile would not produce.
    const std::string head = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n<VantaCorv>";
    const std::string longName(200000, 'n');
    // The second item's ID 100001 is one past 0..100000. The loader leaves it out, and writing key
    // 5 is refused.
    const std::string lost = dir.write(
        "lost.pro",
        head + "<CurrentSettings><KEY ID=\"5\" Level=\"1\" Mode=\"2\" HWCode=\"0\"><ComboKey>"
               "<List><x ID=\"0\" t1=\"A\"/><x ID=\"100001\" t1=\"B\"/></List>"
               "</ComboKey></KEY></CurrentSettings></VantaCorv>\r\n");
    // A 200000-character macro library name. It is cut to 300 on loading, which is only a warning.
    const std::string cut = dir.write(
        "cut.pro", head + "<PredefinedMacro><List><x ID=\"0\" t1=\"" + longName +
                       "\"/></List></PredefinedMacro><CurrentSettings><KEY ID=\"5\" "
                       "Level=\"1\" Mode=\"1\" HWCode=\"43\"/></CurrentSettings></VantaCorv>\r\n");
    BackgroundProcess sim;
    const std::string socket = startSim(sim, "s", {"--model", "vanta"});
    const auto refused = cli({"write", lost}, socket);
    EXPECT_EQ(refused.exitCode, 3);
    EXPECT_EQ(refused.err, "vantacorv-cli: " + lost +
                               ": key 5 F4, Fn layer: 1 item(s) with an ID outside 0..100000 left "
                               "out (the first: ID 100001)\n");
    const std::string said = "vantacorv-cli: " + cut +
                             ": macro library: 1 name(s) longer than 300 characters cut to 300 "
                             "(the longest had 200000)\n";
    const auto written = cli({"write", cut}, socket);
    // The warning does not stop the write; it still exits 0.
    EXPECT_EQ(written.exitCode, 0) << written.err;
    // Before the progress lines.
    EXPECT_EQ(written.err.rfind(said, 0), 0u) << written.err;
    const auto shown = cli({"show", cut}, socket);
    EXPECT_EQ(shown.exitCode, 0);
    // show prints the same warning on stderr and nothing else there.
    EXPECT_EQ(shown.err, said);
}

// An emulation without keys goes out as the empty slot it reads back as:
// write and verify agree on it (it used to write, then verify as different).
TEST_F(CliTest, WriteAndVerifyAgreeOnListsWithoutItems) {
    // Three list modes with no items: an emulation with a delay, a macro and a combo.
    auto m = NewModel();
    CItemList emulation = List(9, {});
    emulation.Delay = 250;
    Assign(*m, 6, kTop, MODE_EMULATE, 0, emulation);
    Assign(*m, 7, kFn, MODE_MACRO, 0, List(9, {}));
    Assign(*m, 8, kTop, MODE_COMBO, 0, List(6, {}));
    const std::string profile = saveProfile(*m, "empty-lists.pro");
    BackgroundProcess sim;
    const std::string socket = startSim(sim, "s", {"--model", "vanta"});
    const auto write = cli({"write-keys", profile}, socket);
    ASSERT_EQ(write.exitCode, 0) << write.err;
    const auto verify = cli({"verify", profile}, socket);
    EXPECT_EQ(verify.exitCode, 0) << verify.out;
    ASSERT_EQ(sim.stop(), 0);
    // The emulation's delay of 250 is not kept. Its slot holds the same block as a key never
    // assigned.
    EXPECT_EQ(readState("s").at("slots").at(StateSlot(kTop, 6)).get<std::string>(),
              EmptyBlock(1, 6));
}

} // namespace
