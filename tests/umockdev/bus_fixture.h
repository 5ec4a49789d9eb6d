// SPDX-License-Identifier: GPL-3.0-or-later
// What the emulated-kernel tests share: a fresh bus per test, and the
// command line run against it.
#pragma once

#include "tests/support/process.h"
#include "tests/umockdev/emulated_bus.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace umockdev_test {

class BusTest : public ::testing::Test {
  protected:
    void SetUp() override {
        if (!EmulatedBus::available())
            GTEST_SKIP() << "SKIP: umockdev's preload is not in this process (is "
                            "/usr/bin/umockdev-wrapper installed? scripts/setup installs it)";
        bus = std::make_unique<EmulatedBus>();
    }

    testing_support::ProcessResult cli(std::vector<std::string> args,
                                       testing_support::Environment env = {},
                                       int timeoutMs = 30000) {
        args.insert(args.begin(), testing_support::binPath("vantacorv-cli"));
        for (auto& variable : bus->environment())
            env.push_back(variable);
        env.push_back({"VANTACORV_SIM", ""});
        env.push_back({"VANTACORV_SIM_ONLY", ""});
        return testing_support::runProcess(args, env, timeoutMs);
    }

    std::unique_ptr<EmulatedBus> bus;
    testing_support::TempDir dir;
};

// Tests run once per keyboard of the bus take its index as their parameter:
//   INSTANTIATE_TEST_SUITE_P(EveryKeyboard, Suite, everyBusKeyboard(), busKeyboardName);
inline auto everyBusKeyboard() {
    return testing::Range<std::size_t>(0, std::size(kBusKeyboards));
}
// "Vanta0", "Corv1", "Vanta2".
inline std::string busKeyboardName(const testing::TestParamInfo<std::size_t>& info) {
    return std::string(sim::traitsOf(kBusKeyboards[info.param].model).name) +
           std::to_string(info.param);
}

} // namespace umockdev_test
