// SPDX-License-Identifier: GPL-3.0-or-later
// vantacorv-sim started as its own process for one test, with its socket and
// state file in a fresh folder and discovery pointed at it.
#pragma once

#include "tests/support/process.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <chrono>
#include <cstdlib>
#include <string>
#include <vector>

using Clock = std::chrono::steady_clock;

inline long long msSince(Clock::time_point start) {
    return std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start).count();
}

class DaemonFixture : public ::testing::Test {
  protected:
    void TearDown() override { ::unsetenv("VANTACORV_SIM"); }

    // Starts vantacorv-sim on its socket and points discovery at it.
    void start(std::vector<std::string> options) {
        std::vector<std::string> argv = {testing_support::binPath("vantacorv-sim"),
                                         "--model",
                                         "vanta",
                                         "--socket",
                                         socket,
                                         "--state",
                                         state};
        argv.insert(argv.end(), options.begin(), options.end());
        ASSERT_TRUE(sim.start(argv));
        ASSERT_TRUE(testing_support::waitForSocket(socket)) << sim.errText();
        ::setenv("VANTACORV_SIM", socket.c_str(), 1);
    }

    nlohmann::json stateAfterStop() {
        EXPECT_EQ(sim.stop(), 0) << sim.errText();
        return nlohmann::json::parse(testing_support::readFile(state));
    }

    testing_support::TempDir dir;
    std::string socket = dir.file("kb");
    std::string state = dir.file("kb.json");
    testing_support::BackgroundProcess sim;
};
