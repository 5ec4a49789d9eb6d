// SPDX-License-Identifier: GPL-3.0-or-later
// vantacorv-sim against clients that misbehave: one that never reads its
// replies, callers that never say what they want, and a link planted where
// the state file's temporary would be. None of them may hold the simulator
// up, keep it from ending on SIGTERM, or redirect its writes.
#include "hwi/TavoHWI.h"
#include "platform/sim_wire.h"
#include "tests/sim/daemon_fixture.h"
#include "tests/support/process.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <sys/socket.h>
#include <sys/un.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

// A connection to the simulator's socket, closed with the object.
struct Connection {
    int fd = -1;
    explicit Connection(const std::string& path) {
        sockaddr_un addr;
        if (!platform::simwire::socketAddress(path, addr))
            return;
        fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
        if (fd >= 0 && ::connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0) {
            ::close(fd);
            fd = -1;
        }
    }
    ~Connection() {
        if (fd >= 0)
            ::close(fd);
    }
    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;
};

class SimFairness : public DaemonFixture {};

// A holder that keeps asking and never reads fills its socket with replies;
// the simulator still answers others at once and ends on SIGTERM.
TEST_F(SimFairness, AClientThatNeverReadsHoldsNothingUp) {
    start({});
    Connection holder(socket);
    ASSERT_GE(holder.fd, 0);
    ASSERT_EQ(::send(holder.fd, &platform::simwire::kOpen, 1, MSG_NOSIGNAL), 1);
    // Version requests, far more than the socket's buffers hold as replies.
    std::vector<std::uint8_t> report(65, 0);
    report[2] = 0xF9; // the version request
    const auto begin = Clock::now();
    for (int sent = 0; sent < 20000 && msSince(begin) < 1000;) {
        if (::send(holder.fd, report.data(), report.size(), MSG_DONTWAIT | MSG_NOSIGNAL) > 0)
            ++sent;
        else
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }

    const auto asked = Clock::now();
    CTavoHWI probe;
    EXPECT_TRUE(probe.DetectDevice());
    EXPECT_LT(msSince(asked), 1000);

    const auto stopping = Clock::now();
    EXPECT_EQ(sim.stop(3000), 0) << sim.errText();
    EXPECT_LT(msSince(stopping), 1000);
}

// Callers that connect and say nothing are each dropped in time, but never
// make the others wait for them.
TEST_F(SimFairness, SilentCallersDoNotStallTheOthers) {
    start({});
    std::vector<std::unique_ptr<Connection>> silent;
    for (int i = 0; i < 8; ++i) {
        silent.push_back(std::make_unique<Connection>(socket));
        ASSERT_GE(silent.back()->fd, 0);
    }
    const auto asked = Clock::now();
    CTavoHWI hwi;
    ASSERT_TRUE(hwi.__createDev());
    wchar_t text[64];
    EXPECT_TRUE(hwi.ReadKeyboardVersion(text));
    EXPECT_LT(msSince(asked), 400);
    hwi.__closeDev();
    EXPECT_EQ(sim.stop(), 0) << sim.errText();
}

// A link where a predictable temporary would be is left alone: the state is
// written through a file the simulator made itself, and no temporary stays.
TEST_F(SimFairness, TheStateFileIsNeverWrittenThroughAPlantedLink) {
    const std::string victim = dir.file("victim");
    testing_support::writeFile(victim, "untouched");
    std::filesystem::create_symlink(victim, state + ".tmp");
    start({});
    CTavoHWI hwi;
    ASSERT_TRUE(hwi.__createDev());
    std::vector<int> light(312, 9);
    ASSERT_TRUE(hwi.setKeyboardLightArea(light.data()));
    wchar_t text[64];
    ASSERT_TRUE(hwi.ReadKeyboardVersion(text));
    hwi.__closeDev();
    EXPECT_EQ(sim.stop(), 0) << sim.errText();

    EXPECT_EQ(testing_support::readFile(victim), "untouched");
    EXPECT_TRUE(std::filesystem::is_symlink(state + ".tmp"));
    EXPECT_NE(testing_support::readFile(state).find("light"), std::string::npos);
    for (const auto& entry : std::filesystem::directory_iterator(dir.folder()))
        EXPECT_EQ(entry.path().filename().string().find(".vantacorv-sim-"), std::string::npos)
            << entry.path();
}

} // namespace
