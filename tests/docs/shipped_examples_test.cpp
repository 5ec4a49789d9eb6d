// SPDX-License-Identifier: GPL-3.0-or-later
// Every example profile the repository ships: each name in it is one the
// program knows, and written to a simulated keyboard with vantacorv-cli it
// puts on the keyboard what the guide says it does. The expected bytes are
// written out from the key record format, not taken from the program.
#include "tests/support/process.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <filesystem>
#include <map>
#include <string>
#include <vector>

namespace {

using testing_support::binPath;
using testing_support::runProcess;

// Slot = (wire layer - 1) * 104 + key - 1; a key record block starts
// 00 F0 <layer> <key> <type> and, for type 0, <n> <codes...>.
struct SlotStart {
    int slot;
    std::string hex; // the block's first bytes
};

struct Example {
    const char* file;
    std::vector<SlotStart> slots;
    // Key number and its colour as "rrggbb".
    std::map<int, std::string> colours;
};

const Example kExamples[] = {
    {"gaming.pro",
     {
         {41, "00f0012a000101"},       // Caps Lock: Esc
         {74, "00f0014b0002433a"},     // Print Screen: Left Control + C
         {104 + 29, "00f0021e000157"}, // Fn W: up arrow
         {104 + 42, "00f0022b000158"}, // Fn A: left arrow
         {104 + 43, "00f0022c000159"}, // Fn S: down arrow
         {104 + 44, "00f0022d00015a"}, // Fn D: right arrow
     },
     {{1, "ff8c00"}, {2, "963cff"}, {14, "00aadc"}, {30, "ff2828"}}},
    // The same keys with a rainbow across the keyboard, for the colour pictures.
    {"rainbow.pro",
     {
         {41, "00f0012a000101"},
         {74, "00f0014b0002433a"},
         {104 + 29, "00f0021e000157"},
         {104 + 42, "00f0022b000158"},
         {104 + 43, "00f0022c000159"},
         {104 + 44, "00f0022d00015a"},
     },
     {{1, "ff2626"}, {30, "6dff26"}, {50, "26ffd9"}, {104, "ff2632"}}},
};

std::vector<std::string> shippedFiles() {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(VANTACORV_EXAMPLES_DIR))
        if (entry.path().extension() == ".pro")
            names.push_back(entry.path().filename().string());
    return names;
}

std::string path(const std::string& name) {
    return std::string(VANTACORV_EXAMPLES_DIR) + "/" + name;
}

TEST(ShippedExamples, EveryNameInThemIsOneTheProgramKnows) {
    const auto files = shippedFiles();
    ASSERT_FALSE(files.empty());
    for (const auto& name : files) {
        const auto r = runProcess({binPath("vantacorv-cli"), "show", path(name)});
        EXPECT_EQ(r.exitCode, 0) << name << ": " << r.err;
        EXPECT_EQ(r.out.find("-- --"), std::string::npos) << name << ":\n" << r.out;
    }
}

TEST(ShippedExamples, WrittenToAKeyboardTheyDoWhatTheGuideSays) {
    std::vector<std::string> covered;
    for (const Example& example : kExamples) {
        SCOPED_TRACE(example.file);
        covered.push_back(example.file);
        testing_support::TempDir dir;
        const std::string socket = dir.file("kb"), state = dir.file("kb.json");
        testing_support::BackgroundProcess sim;
        ASSERT_TRUE(sim.start(
            {binPath("vantacorv-sim"), "--model", "vanta", "--socket", socket, "--state", state}));
        ASSERT_TRUE(testing_support::waitForSocket(socket)) << sim.errText();
        const auto r = runProcess({binPath("vantacorv-cli"), "write", path(example.file)},
                                  {{"VANTACORV_SIM", socket}, {"VANTACORV_SIM_ONLY", "1"}});
        ASSERT_EQ(r.exitCode, 0) << r.err;
        ASSERT_EQ(sim.stop(), 0) << sim.errText();

        const auto held = nlohmann::json::parse(testing_support::readFile(state));
        for (const SlotStart& s : example.slots) {
            const std::string block = held["slots"][s.slot].get<std::string>();
            EXPECT_EQ(block.substr(0, s.hex.size()), s.hex) << "slot " << s.slot;
        }
        const std::string light = held["light"].get<std::string>();
        for (const auto& [key, rgb] : example.colours)
            EXPECT_EQ(light.substr(static_cast<std::size_t>(key - 1) * 6, 6), rgb) << "key " << key;
    }
    // A new example needs its row above.
    auto files = shippedFiles();
    std::sort(files.begin(), files.end());
    std::sort(covered.begin(), covered.end());
    EXPECT_EQ(files, covered);
}

} // namespace
