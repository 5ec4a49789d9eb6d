// SPDX-License-Identifier: GPL-3.0-or-later
// Every operation through the real hidapi path gives what it gives through
// the simulator's socket: the same output, the same files read back, the same
// keyboard memory afterwards. The node holds hidraw's framing: whole reports
// with their report ID written, 64-byte reports read, poll() ready exactly
// while one waits.
#include "tests/umockdev/bus_fixture.h"

#include "tests/support/hex_image.h"
#include "tests/support/traits_param.h"

#include <array>
#include <filesystem>
#include <regex>

namespace umockdev_test {
namespace {

using testing_support::BackgroundProcess;
using testing_support::binPath;
using testing_support::readFile;

constexpr int kRestartMs = 300;

class NodeIo : public BusTest, public testing::WithParamInterface<std::size_t> {
  protected:
    const BusKeyboard& target() const { return kBusKeyboards[GetParam()]; }
    const hwi::DeviceTraits& traits() const { return sim::traitsOf(target().model); }
    // The index `list` prints for the keyboard on the bus.
    std::string busIndex() const { return std::to_string(GetParam() * 2 + 1); }
};

std::array<std::uint32_t, sim::SimKeyboard::kKeys> someCounters() {
    std::array<std::uint32_t, sim::SimKeyboard::kKeys> counters{};
    for (std::size_t i = 0; i < counters.size(); ++i)
        counters[i] = static_cast<std::uint32_t>((i * 7919) % 5000);
    return counters;
}

// Output about the bus's file, written as about the socket's; the firmware
// backups of the two runs are named after their own moments.
std::string sameNames(std::string text) {
    for (std::size_t at; (at = text.find("bus.pro")) != std::string::npos;)
        text.replace(at, 7, "socket.pro");
    return std::regex_replace(text, std::regex("/backups/[^/\n]*\\.pro"), "/backups/*.pro");
}

TEST_P(NodeIo, EveryOperationGivesWhatTheSimulatorSocketGives) {
    // The simulator daemon, of the same product, with the same counters.
    sim::SimKeyboard reference(target().model);
    reference.setCounters(someCounters());
    std::string error;
    ASSERT_TRUE(reference.saveStateFile(dir.file("sim.state"), error)) << error;
    BackgroundProcess daemon;
    const std::string socket = dir.file("sim");
    ASSERT_TRUE(daemon.start({binPath("vantacorv-sim"), "--model", traits().simName, "--socket",
                              socket, "--state", dir.file("sim.state"), "--restart-ms",
                              std::to_string(kRestartMs)}));
    ASSERT_TRUE(testing_support::waitForSocket(socket)) << daemon.errText();

    sim::SimKeyboard& onBus = bus->keyboard(GetParam());
    onBus.setCounters(someCounters());
    onBus.setTiming({0, kRestartMs});

    const std::string profile = std::string(VANTACORV_SOURCE_DIR) + "/docs/examples/gaming.pro";
    const std::string image = dir.file(std::string(traits().firmware.downloadPrefix) + "1.0.bin");
    testing_support::writeFile(image, testing_support::hexImage(40));

    struct Step {
        std::vector<std::string> args; // "{out}" stands for a file of each path's own
        bool backlightOnly = false;
    };
    const std::vector<Step> steps = {
        {{"version"}},
        {{"write", profile}},
        {{"verify", profile}},
        {{"read", "{out}"}},
        {{"set-all", "204060"}, true},
        {{"set", "Esc", "ff8000"}, true},
        {{"read", "{out}"}},
        {{"counters"}},
        {{"firmware", image}},
        {{"version"}},
    };
    for (const Step& step : steps) {
        if (step.backlightOnly && !traits().backlight)
            continue;
        std::vector<std::string> viaBus = step.args;
        std::vector<std::string> viaSocket = step.args;
        for (std::size_t a = 0; a < step.args.size(); ++a)
            if (step.args[a] == "{out}") {
                viaBus[a] = dir.file("bus.pro");
                viaSocket[a] = dir.file("socket.pro");
            }
        viaBus.insert(viaBus.begin() + 1, {"--device", busIndex()});
        const auto fromBus = cli(viaBus);
        viaSocket.insert(viaSocket.begin(), binPath("vantacorv-cli"));
        const auto fromSocket = testing_support::runProcess(
            viaSocket, {{"VANTACORV_SIM", socket}, {"VANTACORV_SIM_ONLY", "1"}});
        const std::string what = step.args.front();
        EXPECT_EQ(fromBus.exitCode, 0) << what << ": " << fromBus.err;
        EXPECT_EQ(fromBus.exitCode, fromSocket.exitCode) << what << ": " << fromSocket.err;
        EXPECT_EQ(sameNames(fromBus.out), sameNames(fromSocket.out)) << what;
        if (what == "read") {
            EXPECT_EQ(readFile(dir.file("bus.pro")), readFile(dir.file("socket.pro")));
        }
    }
    ASSERT_EQ(daemon.stop(), 0);

    sim::SimKeyboard viaSocket(target().model);
    ASSERT_TRUE(viaSocket.loadStateFile(dir.file("sim.state"), error)) << error;
    for (int s = 0; s < sim::SimKeyboard::kSlots; ++s)
        ASSERT_EQ(onBus.slot(s), viaSocket.slot(s)) << "slot " << s;
    EXPECT_EQ(onBus.light(), viaSocket.light());
    EXPECT_TRUE(onBus.firmware().complete);
    EXPECT_EQ(onBus.firmware().lines, viaSocket.firmware().lines);

    // What crossed the node was hidraw's framing throughout.
    EXPECT_EQ(bus->malformedWrites(GetParam()), 0u);
    EXPECT_EQ(bus->emptyReads(GetParam()), 0u);
    EXPECT_GT(bus->written(GetParam()).size(), 208u);
}

INSTANTIATE_TEST_SUITE_P(EveryKeyboard, NodeIo, everyBusKeyboard(), busKeyboardName);

} // namespace
} // namespace umockdev_test
