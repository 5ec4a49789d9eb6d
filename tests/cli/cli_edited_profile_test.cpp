// SPDX-License-Identifier: GPL-3.0-or-later
// Profiles edited by hand through vantacorv-cli against the simulator:
// sections moved about are read whole; what cannot be read as it stands
// (a misnamed section, a number that is not one, an entry given twice) is
// named by every command that takes the profile, and nothing is sent.
#include "tests/cli/cli_fixture.h"

#include <filesystem>

using namespace cli_test;

namespace {

// The hand-edited fixtures of the profile loader's tests, one copy for all.
std::string edited(const char* name) {
    return (std::filesystem::path(VANTACORV_TEST_DIR) / ".." / "model" / "profile" / "data" /
            "edited" / name)
        .string();
}

class CliEditedProfile : public CliTest {
  protected:
    // The slots a keyboard holds after `write` of profile, and what `show`
    // printed of it.
    std::pair<std::vector<std::string>, std::string> writeAndShow(const std::string& profile,
                                                                  const std::string& name) {
        BackgroundProcess sim;
        const std::string socket = startSim(sim, name, {"--model", "vanta"});
        const auto shown = cli({"show", profile}, socket);
        EXPECT_EQ(shown.exitCode, 0) << profile << ": " << shown.err;
        EXPECT_EQ(shown.err, "") << profile;
        const auto written = cli({"write", profile}, socket);
        EXPECT_EQ(written.exitCode, 0) << profile << ": " << written.err;
        EXPECT_EQ(cli({"verify", profile}, socket).exitCode, 0) << profile;
        EXPECT_EQ(sim.stop(), 0);
        std::vector<std::string> slots;
        const nlohmann::json state = readState(name); // held: the loop walks into it
        for (const auto& slot : state.at("slots"))
            slots.push_back(slot.get<std::string>());
        return {slots, shown.out};
    }
};

// They used to lose every key: `show` printed nothing and `write` sent 208
// empty slots, saying "Keys written".
TEST_F(CliEditedProfile, SectionsInAnotherOrderAreReadAndWrittenWhole) {
    const auto [slots, shown] = writeAndShow(edited("as_written.pro"), "written");
    ASSERT_EQ(shown, "key 3 F2\ttop\tMacro\tA,A\n"
                     "key 30 W\tFn\tSingle\tA\n");
    for (const char* file : {"keys_first.pro", "libraries_last.pro"}) {
        const auto [movedSlots, movedShown] = writeAndShow(edited(file), "moved");
        EXPECT_EQ(movedShown, shown) << file;
        EXPECT_EQ(movedSlots, slots) << file;
    }
}

TEST_F(CliEditedProfile, WhatAHandEditedProfileCannotSayWholeIsNamedAndNothingIsSent) {
    struct Case {
        const char* file;
        std::vector<std::string> lines;
    };
    const Case cases[] = {
        {"misnamed_section.pro",
         {"profile: 1 element(s) a profile does not have left out (the first: <CurrentSetting> in "
          "<VantaCorv>)"}},
        {"not_numbers.pro",
         {"key 9 F8: Red \"ff\" is not a whole decimal number",
          "key 9 F8: Green \"0x10\" is not a whole decimal number",
          "key 9 F8: Blue \"1e1\" is not a whole decimal number",
          "key 12 F11: Red \"10abc\" is not a whole decimal number",
          "key 3 F2, top layer: Mode \"1.9\" is not a whole decimal number",
          "key 31 E: Level \"1.0\" is not a whole decimal number",
          "profile: KEY ID \"30abc\" is not a whole decimal number"}},
        {"given_twice.pro",
         {"key 9 F8: AREA entry given 2 times; the last one was read",
          "key 3 F2, top layer: 1 item ID(s) given more than once; the last of each was read (the "
          "first: ID 1)",
          "key 30 W, Fn layer: KEY entry given 2 times; the last one was read"}},
    };
    BackgroundProcess sim;
    const std::string socket = startSim(sim, "s", {"--model", "vanta"});
    for (const Case& c : cases) {
        const std::string profile = edited(c.file);
        std::string err;
        for (const auto& line : c.lines)
            err += "vantacorv-cli: " + profile + ": " + line + "\n";
        for (const char* command : {"write", "write-keys", "write-lights", "verify", "show"}) {
            const auto result = cli({command, profile}, socket);
            EXPECT_EQ(result.exitCode, 3) << command << " " << c.file;
            EXPECT_EQ(result.err, err) << command << " " << c.file;
        }
    }
    ASSERT_EQ(sim.stop(), 0);
    const auto state = readState("s");
    for (const auto& slot : state.at("slots"))
        EXPECT_EQ(slot.get<std::string>(), "");
    EXPECT_EQ(state.value("light", std::string(624, '0')), std::string(624, '0'));
}

} // namespace
