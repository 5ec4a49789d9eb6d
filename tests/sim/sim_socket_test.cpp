// SPDX-License-Identifier: GPL-3.0-or-later
// The simulator served on a socket inside the test process, reached through
// the HID list exactly as a program reaches it.
#include "hwi/TavoHWI.h"
#include "platform/hid.h"
#include "sim/sim_server.h"
#include "tests/support/process.h"
#include "tests/support/traits_param.h"

#include <cstdlib>
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <thread>
#include <unistd.h>

using testing_support::TempDir;

namespace {

// Owns a simulated keyboard and the server built from it; keyboard is declared before server, so
// it is constructed first. Faults and timing are set before listen and before the server thread
// starts, and the thread runs only if listen succeeded.
class ServedKeyboard {
  public:
    ServedKeyboard(sim::Model model, const std::string& socketPath, sim::Faults faults = {},
                   sim::LinkTiming timing = {})
        : keyboard(model), server(keyboard) {
        keyboard.setFaults(faults);
        keyboard.setTiming(timing);
        std::string error;
        listening = server.listen(socketPath, error);
        EXPECT_TRUE(listening) << error;
        if (listening)
            thread = std::thread([this] { server.run(); });
    }
    // Stops the server and joins its thread before the members are destroyed. A test that has
    // already joined leaves the thread unjoinable, and the join is skipped.
    ~ServedKeyboard() {
        server.requestStop();
        if (thread.joinable())
            thread.join();
    }

    sim::SimKeyboard keyboard;
    sim::SimServer server;
    bool listening = false;
    std::thread thread;
};

// The socket list reaches the HID layer through VANTACORV_SIM, and TearDown removes it so no later
// test sees this test's sockets. Each test gets its own temporary directory.
class SimSocket : public ::testing::Test {
  protected:
    void TearDown() override { ::unsetenv("VANTACORV_SIM"); }
    // The overwrite flag 1 replaces any list set earlier in the same test.
    void useSockets(const std::string& list) { ::setenv("VANTACORV_SIM", list.c_str(), 1); }
    TempDir dir;
};

class SimSocketOfProduct : public SimSocket,
                           public testing::WithParamInterface<hwi::DeviceTraits> {};

TEST_P(SimSocketOfProduct, ListedInWindowsFormAndAnswersThroughTheLibrary) {
    const hwi::DeviceTraits& product = GetParam();
    const std::string socket = dir.file("s");
    // Each product from kDeviceTraits is served as the model that sim::modelOf gives for it.
    ServedKeyboard served(sim::modelOf(product), socket);
    served.keyboard.setVersion("V1.0");
    useSockets(socket);

    const auto entries = platform::hidEnumerate();
    ASSERT_EQ(entries.size(), 1u);
    // The entry is listed under the Windows-form path built from vendor 0x0483, the product ID, 1,
    // and "sim:" plus the socket path.
    EXPECT_EQ(entries[0].path,
              platform::hidWindowsPath(0x0483, product.productId, 1, "sim:" + socket));

    // Detection, opening and the version read go through the library as for real hardware,
    // answered with the version set above.
    CTavoHWI hwi;
    EXPECT_EQ(hwi.DetectDeviceType(), product.deviceType);
    ASSERT_TRUE(hwi.__createDev());
    wchar_t text[64];
    ASSERT_TRUE(hwi.ReadKeyboardVersion(text));
    EXPECT_EQ(std::wstring(text), L"V1.0");
}

INSTANTIATE_TEST_SUITE_P(EveryProduct, SimSocketOfProduct, testing::ValuesIn(hwi::kDeviceTraits),
                         testing_support::productName);

TEST_F(SimSocket, OneHolderAtATimeAndFreeAgainAfterClose) {
    const std::string socket = dir.file("s");
    ServedKeyboard served(sim::Model::Vanta, socket);
    useSockets(socket);
    const std::wstring path = platform::hidEnumerate().at(0).path;
    {
        // While the first handle is open, a second open reports Busy, yet enumeration still lists
        // the keyboard. Once the first handle leaves scope, the keyboard opens again.
        auto first = platform::hidOpen(path);
        ASSERT_TRUE(first.device);
        auto second = platform::hidOpen(path);
        EXPECT_EQ(second.error, platform::OpenError::Busy);
        EXPECT_EQ(platform::hidEnumerate().size(), 1u); // still listed while held
    }
    EXPECT_TRUE(platform::hidOpen(path).device);
}

// The library writes without waiting for the keyboard, so a program can
// close with most of a transfer still on its way; a slow keyboard must take
// it all and be free for the next program at once.
TEST_F(SimSocket, ReportsLeftOnTheWireAtCloseAreTakenAndTheKeyboardIsFree) {
    const std::string socket = dir.file("s");
    // At 2000 microseconds per report, 210 reports need about 0.4 s, so much of the write is still
    // on its way when hwi is destroyed.
    ServedKeyboard served(sim::Model::Vanta, socket, {}, {.latencyUs = 2000, .restartMs = 2000});
    useSockets(socket);
    {
        CTavoHWI hwi;
        ASSERT_TRUE(hwi.__createDev());
        ASSERT_TRUE(hwi.prepare());
        int last[] = {0, 2, 0x04, 0x05};
        ASSERT_TRUE(hwi.setKeyConfiguration(1, 104, last, 4));
        ASSERT_TRUE(hwi.writeKeyConfigurationToDev(nullptr)); // 210 reports, ~0.4 s of frames
    }
    // The keyboard is opened at once after the close, while earlier reports may still be in
    // transit.
    auto next = platform::hidOpen(platform::hidEnumerate().at(0).path);
    EXPECT_TRUE(next.device) << static_cast<int>(next.error);
    next.device.reset();
    // The server thread is stopped and joined before the slot is read, so the read does not race
    // the thread that stores blocks. The destructor then finds the thread already joined.
    served.server.requestStop();
    served.thread.join();
    // Slot 207 is layer 2, key 104, the last slot of the write. Bytes 2..7 show its layer, key,
    // type 0, two codes, and the codes 0x04 and 0x05.
    const auto block = served.keyboard.slot(207);
    ASSERT_GE(block.size(), 8u);
    EXPECT_EQ(std::vector<std::uint8_t>(block.begin() + 2, block.begin() + 8),
              (std::vector<std::uint8_t>{2, 104, 0, 2, 0x04, 0x05})); // the slot written last
}

// The socket holds only a few reports besides the link's 64, so a long
// write returns about when the keyboard has taken all but those, and the
// version read after it is answered within its time-out.
TEST_F(SimSocket, AKeyWriteOnASlowLinkIsConfirmedByTheVersionReadAfterIt) {
    const std::string socket = dir.file("s");
    // At 5000 microseconds per report, 210 reports take about a second of frames.
    ServedKeyboard served(sim::Model::Vanta, socket, {}, {.latencyUs = 5000, .restartMs = 2000});
    useSockets(socket);
    CTavoHWI hwi;
    ASSERT_TRUE(hwi.__createDev());
    ASSERT_TRUE(hwi.prepare());
    int last[] = {0, 1, 0x2C};
    ASSERT_TRUE(hwi.setKeyConfiguration(1, 104, last, 3));
    ASSERT_TRUE(hwi.writeKeyConfigurationToDev(nullptr)); // 210 reports, 1 s of frames
    wchar_t text[64];
    ASSERT_TRUE(hwi.ReadKeyboardVersion(text));
    EXPECT_EQ(std::wstring(text), L"XRGB V1.00");
    // The block for slot 207 is already stored when the version reply arrives, so the reply came
    // after the whole write was taken.
    EXPECT_EQ(served.keyboard.slot(207).size(), 64u); // taken before the answer
}

TEST_F(SimSocket, EntriesThatNameNoSimulatorAreSkipped) {
    const std::string good = dir.file("good");
    const std::string regular = dir.file("regular");
    testing_support::writeFile(regular, "not a socket");
    // A socket file whose simulator is gone.
    const std::string stale = dir.file("stale");
    { ServedKeyboard gone(sim::Model::Vanta, stale); }
    ServedKeyboard served(sim::Model::Third, good);
    // Entries are separated by ':'. A missing path, an empty entry, a regular file and a socket
    // left by a stopped simulator are all skipped, leaving only the good socket.
    useSockets(dir.file("nothing-here") + "::" + regular + ":" + stale + ":" + good);
    const auto entries = platform::hidEnumerate();
    ASSERT_EQ(entries.size(), 1u);
    // The one listed keyboard is the Third model, detected as type 3.
    EXPECT_EQ(CTavoHWI().DetectDeviceType(), 3);
}

TEST_F(SimSocket, BusyFaultIsOccupiedAndSilentFaultTimesOut) {
    const std::string busySocket = dir.file("busy");
    // With busy set, __createDev succeeds but the version read fails, with Busy as the last open
    // error.
    ServedKeyboard busy(sim::Model::Vanta, busySocket, {.busy = true, .silent = false});
    useSockets(busySocket);
    {
        CTavoHWI hwi;
        EXPECT_TRUE(hwi.__createDev());
        wchar_t text[64];
        EXPECT_FALSE(hwi.ReadKeyboardVersion(text));
        EXPECT_EQ(platform::hidLastOpenError(), platform::OpenError::Busy);
    }
    const std::string silentSocket = dir.file("silent");
    // With silent set, the device opens with no open error and the read times out; the keyboard
    // has taken the one report sent.
    ServedKeyboard silent(sim::Model::Vanta, silentSocket, {.busy = false, .silent = true});
    useSockets(silentSocket);
    CTavoHWI hwi;
    ASSERT_TRUE(hwi.__createDev());
    wchar_t text[64];
    EXPECT_FALSE(hwi.ReadKeyboardVersion(text));
    EXPECT_EQ(platform::hidLastOpenError(), platform::OpenError::None);
    EXPECT_EQ(silent.keyboard.reportsTaken(), 1u);
}

TEST_F(SimSocket, ClientThatSaysNothingDoesNotStopDiscovery) {
    const std::string socket = dir.file("s");
    ServedKeyboard served(sim::Model::Corv, socket);
    useSockets(socket);
    // A raw client connects to the simulator's socket and sends nothing while enumeration runs,
    // yet the one keyboard is still listed.
    const int mute = ::socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un addr{};
    addr.sun_family = AF_UNIX;
    // snprintf cuts a path too long for sun_path and keeps it null-terminated.
    std::snprintf(addr.sun_path, sizeof addr.sun_path, "%s", socket.c_str());
    ASSERT_EQ(::connect(mute, reinterpret_cast<sockaddr*>(&addr), sizeof addr), 0);
    EXPECT_EQ(platform::hidEnumerate().size(), 1u);
    ::close(mute);
}

TEST_F(SimSocket, ListenRefusesALiveSimulatorAndReplacesAStaleSocket) {
    const std::string socket = dir.file("s");
    {
        ServedKeyboard first(sim::Model::Corv, socket);
        sim::SimKeyboard other(sim::Model::Corv);
        sim::SimServer second(other);
        std::string error;
        // A second server refuses a socket that a live simulator listens on, and its error says
        // so.
        EXPECT_FALSE(second.listen(socket, error));
        EXPECT_NE(error.find("another simulator"), std::string::npos) << error;
    }
    // Leave a socket file without a server behind it.
    const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un addr{};
    addr.sun_family = AF_UNIX;
    std::snprintf(addr.sun_path, sizeof addr.sun_path, "%s", socket.c_str());
    // bind creates the socket file, and closing without listen leaves a file with no server behind
    // it, which the replacement then takes over.
    ASSERT_EQ(::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr), 0);
    ::close(fd);
    ServedKeyboard replacement(sim::Model::Corv, socket);
    EXPECT_TRUE(replacement.listening);

    const std::string regular = dir.file("file");
    testing_support::writeFile(regular, "keep me");
    sim::SimKeyboard keyboard(sim::Model::Corv);
    sim::SimServer server(keyboard);
    std::string error;
    // A path that is a regular file is refused, and the file keeps its contents.
    EXPECT_FALSE(server.listen(regular, error));
    EXPECT_EQ(testing_support::readFile(regular), "keep me");
}

} // namespace
