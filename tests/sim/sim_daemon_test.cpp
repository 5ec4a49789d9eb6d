// SPDX-License-Identifier: GPL-3.0-or-later
// vantacorv-sim as a separate process and the in-process keyboard, driven
// through the device library as the program drives them.
#include "hwi/TavoHWI.h"
#include "platform/hid.h"
#include "sim/inprocess.h"
#include "tests/sim/daemon_fixture.h"
#include "tests/support/process.h"

#include <chrono>
#include <cstdlib>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>
#include <thread>

using testing_support::binPath;

namespace {

// A configuration with every record type, as the library's arrays.
struct Definition {
    int layer, key;
    std::vector<int> values;
};

std::vector<Definition> everyRecordType() {
    std::vector<int> long_macro = {2, 2, 1, 0, 10, 60};
    for (int i = 0; i < 60; ++i)
        long_macro.push_back(4 + i);
    return {
        {0, 1, {0, 2, 0x04, 0x05}},
        {0, 2, {1, 300, 1, 0x1E}},
        {1, 3, {2, 0, 5, 1, 0, 3, 0x04, 100, 0x05, 50, 0x06}},
        {1, 104, {2, 1, 5, 0, 30, 2, 0x07, 0x08}},
        {0, 104, long_macro}, // two blocks
    };
}

std::vector<int> readBack(CTavoHWI& hwi, int layer, int key, std::size_t size) {
    std::vector<int> values(std::max<std::size_t>(size, 2) + 8, -1);
    EXPECT_TRUE(
        hwi.getKeyConfiguration(layer, key, values.data(), static_cast<int>(values.size())));
    values.resize(std::max<std::size_t>(size, 2));
    return values;
}

// An Intel HEX line with its checksum.
std::string hexLine(std::vector<int> bytes) {
    int sum = 0;
    for (int b : bytes)
        sum += b;
    bytes.push_back((0x100 - (sum & 0xFF)) & 0xFF);
    std::string text = ":";
    char digits[3];
    for (int b : bytes) {
        std::snprintf(digits, sizeof digits, "%02X", b);
        text += digits;
    }
    return text + "\r\n";
}

std::string smallImage() {
    return hexLine({0x04, 0x00, 0x00, 0x00, 0xDE, 0xAD, 0xBE, 0xEF}) +
           hexLine({0x02, 0x00, 0x04, 0x00, 0x12, 0x34}) + hexLine({0x00, 0x00, 0x00, 0x01});
}

bool downloadFirmware(CTavoHWI& hwi, std::string image) {
    return hwi.WriteFirmwareToKeyboard(image.data(), static_cast<int>(image.size()), nullptr);
}

class SimDaemon : public DaemonFixture {};

TEST_F(SimDaemon, KeyConfigurationWithEveryRecordTypeComesBackTheSame) {
    start({});
    const auto definitions = everyRecordType();
    {
        CTavoHWI hwi;
        ASSERT_TRUE(hwi.__createDev());
        ASSERT_TRUE(hwi.prepare());
        for (auto d : definitions)
            ASSERT_TRUE(hwi.setKeyConfiguration(d.layer, d.key, d.values.data(),
                                                static_cast<int>(d.values.size())));
        ASSERT_TRUE(hwi.writeKeyConfigurationToDev(nullptr));
    }
    CTavoHWI hwi; // a fresh library state: everything comes from the keyboard
    ASSERT_TRUE(hwi.__createDev());
    ASSERT_TRUE(hwi.readKeyDefinationFromDev(nullptr));
    for (const auto& d : definitions)
        EXPECT_EQ(readBack(hwi, d.layer, d.key, d.values.size()), d.values)
            << d.layer << "/" << d.key;
    EXPECT_EQ(readBack(hwi, 0, 50, 2), (std::vector<int>{0, 0}));

    const auto saved = stateAfterStop();
    EXPECT_EQ(saved["slots"][0], "00f0010100020405" + std::string(112, '0'));
    EXPECT_EQ(saved["slots"][1], "00f0010201012c011e" + std::string(110, '0'));
    EXPECT_EQ(saved["slots"][103].get<std::string>().size(), 2u * 128);  // the two-block macro
    EXPECT_EQ(saved["slots"][49], "00f0013200" + std::string(118, '0')); // written empty
}

TEST_F(SimDaemon, LightAndCountersFromTheCommandLine) {
    std::string counters;
    for (int i = 1; i <= 104; ++i)
        counters += std::to_string(i) + "\n";
    testing_support::writeFile(dir.file("counters"), counters);
    start({"--counters", dir.file("counters"), "--counter", "1=528", "--counter", "104=70000"});
    CTavoHWI hwi;
    ASSERT_TRUE(hwi.__createDev());
    std::vector<int> read(104, -1);
    ASSERT_TRUE(hwi.getPressCounterFromDev(read.data()));
    EXPECT_EQ(read[0], 528);
    EXPECT_EQ(read[1], 2);
    EXPECT_EQ(read[102], 103);
    EXPECT_EQ(read[103], 70000);

    std::vector<int> light(312), back(312, -1);
    for (int i = 0; i < 312; ++i)
        light[std::size_t(i)] = (i * 13) & 0xFF;
    ASSERT_TRUE(hwi.setKeyboardLightArea(light.data()));
    hwi.__closeDev();
    CTavoHWI fresh;
    ASSERT_TRUE(fresh.__createDev());
    ASSERT_TRUE(fresh.readKeyLightFromDev());
    ASSERT_TRUE(fresh.getKeyboardLightArea(back.data()));
    EXPECT_EQ(back, light);
    fresh.__closeDev();
    const auto saved = stateAfterStop();
    EXPECT_EQ(saved["counters"][0], 528);
    EXPECT_EQ(saved["light"].get<std::string>().substr(0, 6), "000d1a");
}

TEST_F(SimDaemon, EachFaultEndsTheTransferWithFalseWithinTheTimeOut) {
    const char* faults[] = {
        "silent-after=1", "disconnect-after=2", "garbage-every=1", "busy", "denied", "silent"};
    for (const char* fault : faults) {
        start({"--fault", fault});
        CTavoHWI hwi;
        ASSERT_TRUE(hwi.__createDev()) << fault;
        wchar_t text[64];
        hwi.ReadKeyboardVersion(text); // report 1
        const auto begin = Clock::now();
        EXPECT_FALSE(hwi.readKeyDefinationFromDev(nullptr)) << fault;
        EXPECT_LT(msSince(begin), 3000) << fault;
        hwi.__closeDev();
        EXPECT_EQ(sim.stop(), 0) << fault;
    }
}

TEST_F(SimDaemon, RestartsAfterFirmwareAndComesBackWithTheNextVersion) {
    start({"--next-version", "XRGB V2.00"});
    {
        CTavoHWI hwi;
        ASSERT_TRUE(hwi.__createDev());
        ASSERT_TRUE(downloadFirmware(hwi, smallImage()));
    }
    const auto start = Clock::now();
    CTavoHWI probe;
    while (probe.DetectDevice() && msSince(start) < 2000)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    const auto gone = Clock::now();
    EXPECT_FALSE(probe.DetectDevice());
    while (!probe.DetectDevice() && msSince(start) < 6000)
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    ASSERT_TRUE(probe.DetectDevice());
    EXPECT_GE(msSince(gone), 1500);
    CTavoHWI hwi;
    ASSERT_TRUE(hwi.__createDev());
    wchar_t text[64];
    ASSERT_TRUE(hwi.ReadKeyboardVersion(text));
    EXPECT_EQ(std::wstring(text), L"XRGB V2.00");
    hwi.__closeDev();
    const auto saved = stateAfterStop();
    EXPECT_EQ(saved["version"], "XRGB V2.00");
    EXPECT_EQ(saved["firmware"]["lines"], 3);
    EXPECT_EQ(saved["firmware"]["complete"], true);
}

// Faults that spoil the data and not the link, from the command line: every
// transfer succeeds, and only what reads back (never the state file) shows
// the dropped record and the changed code.
TEST_F(SimDaemon, DataFaultsShowInWhatReadsBackAndTheStateKeepsWhatTheKeyboardHolds) {
    start({"--restart-ms", "200", "--fault", "drop-record=1", "--fault", "flip-slot=2", "--fault",
           "wipe-on-update"});
    const auto definitions = everyRecordType(); // layer 0 keys 1 and 2 first
    {
        CTavoHWI hwi;
        ASSERT_TRUE(hwi.__createDev());
        ASSERT_TRUE(hwi.prepare());
        for (auto d : definitions)
            ASSERT_TRUE(hwi.setKeyConfiguration(d.layer, d.key, d.values.data(),
                                                static_cast<int>(d.values.size())));
        ASSERT_TRUE(hwi.writeKeyConfigurationToDev(nullptr));
        std::vector<int> light(312, 0x22);
        ASSERT_TRUE(hwi.setKeyboardLightArea(light.data()));
    }
    {
        CTavoHWI hwi;
        ASSERT_TRUE(hwi.__createDev());
        ASSERT_TRUE(hwi.readKeyDefinationFromDev(nullptr));
        EXPECT_EQ(readBack(hwi, 0, 1, 2), (std::vector<int>{0, 0})) << "dropped, never written";
        EXPECT_EQ(readBack(hwi, 0, 2, 4), (std::vector<int>{1, 300, 1, 0x04})) << "flipped";
        for (std::size_t i = 2; i < definitions.size(); ++i) {
            const auto& d = definitions[i];
            EXPECT_EQ(readBack(hwi, d.layer, d.key, d.values.size()), d.values)
                << d.layer << "/" << d.key;
        }
        const auto held = nlohmann::json::parse(testing_support::readFile(state));
        EXPECT_EQ(held["slots"][0], "");
        EXPECT_EQ(held["slots"][1], "00f0010201012c011e" + std::string(110, '0'));
        ASSERT_TRUE(downloadFirmware(hwi, smallImage()));
    }
    const auto begin = Clock::now();
    CTavoHWI probe;
    while (probe.DetectDevice() && msSince(begin) < 2000)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    while (!probe.DetectDevice() && msSince(begin) < 6000)
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    ASSERT_TRUE(probe.DetectDevice());
    {
        CTavoHWI hwi;
        ASSERT_TRUE(hwi.__createDev());
        ASSERT_TRUE(hwi.readKeyDefinationFromDev(nullptr));
        EXPECT_EQ(readBack(hwi, 0, 2, 3), (std::vector<int>{0, 1, 0x04})) << "flipped, wiped";
        for (const auto& d : definitions) {
            if (d.layer == 0 && d.key == 2)
                continue;
            EXPECT_EQ(readBack(hwi, d.layer, d.key, 2), (std::vector<int>{0, 0}))
                << d.layer << "/" << d.key;
        }
        ASSERT_TRUE(hwi.readKeyLightFromDev());
        std::vector<int> light(312, -1);
        ASSERT_TRUE(hwi.getKeyboardLightArea(light.data()));
        EXPECT_EQ(light, std::vector<int>(312, 0));
    }
    const auto saved = stateAfterStop();
    for (const auto& slot : saved["slots"])
        ASSERT_EQ(slot, "");
    EXPECT_EQ(saved["light"], std::string(624, '0'));
}

// A keyboard that leaves part-way through a read (a pulled cable, a hub that
// resets) fails that read, is gone from the list for the restart time, and
// comes back with its memory: a new connection reads what it held.
TEST_F(SimDaemon, LeavesPartWayAndComesBackWithItsMemory) {
    start({"--restart-ms", "600", "--counter", "5=77", "--fault", "leave-after=3"});
    CTavoHWI hwi;
    ASSERT_TRUE(hwi.__createDev());
    wchar_t text[64];
    ASSERT_TRUE(hwi.ReadKeyboardVersion(text)); // reports 1 and 2 are answered
    ASSERT_TRUE(hwi.ReadKeyboardVersion(text));
    const auto begin = Clock::now();
    EXPECT_FALSE(hwi.ReadKeyboardVersion(text)); // it leaves as report 3 arrives
    CTavoHWI probe;
    EXPECT_FALSE(probe.DetectDevice()) << "gone from the list";
    EXPECT_FALSE(hwi.reopenIfStale()) << "nothing to open while it is away";
    while (!probe.DetectDevice() && msSince(begin) < 6000)
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    ASSERT_TRUE(probe.DetectDevice());
    EXPECT_GE(msSince(begin), 400);
    // Back under the same socket path: the failed read marked the handle as
    // dead, so the object opens a new connection, which finds what the
    // keyboard held; the fault was spent.
    ASSERT_TRUE(hwi.reopenIfStale());
    ASSERT_TRUE(hwi.ReadKeyboardVersion(text));
    EXPECT_EQ(std::wstring(text), L"XRGB V1.00");
    int counters[104] = {};
    ASSERT_TRUE(hwi.getPressCounterFromDev(counters));
    EXPECT_EQ(counters[4], 77);
    hwi.__closeDev();
    EXPECT_EQ(sim.stop(), 0) << sim.errText();
}

// A handle marked as possibly dead while the keyboard stayed (a device
// change elsewhere on the bus) is replaced by one that works: the old one
// is let go first, or the keyboard would refuse the second.
TEST_F(SimDaemon, AHandleMarkedStaleIsReplacedWhileTheKeyboardStays) {
    start({});
    CTavoHWI hwi;
    ASSERT_TRUE(hwi.__createDev());
    wchar_t text[64];
    ASSERT_TRUE(hwi.ReadKeyboardVersion(text));
    for (int round = 0; round < 3; ++round) {
        hwi.markLinkStale();
        EXPECT_TRUE(hwi.reopenIfStale());
        EXPECT_TRUE(hwi.ReadKeyboardVersion(text));
        EXPECT_EQ(std::wstring(text), L"XRGB V1.00");
    }
    hwi.__closeDev();
    EXPECT_EQ(sim.stop(), 0) << sim.errText();
}

TEST_F(SimDaemon, LatencyPacesEveryReport) {
    // 10 ms frames: the light write's 8 reports and the version request go
    // out one a frame, the answer comes a frame later. The first report may
    // start in a frame already under way.
    start({"--latency-us", "10000"});
    CTavoHWI hwi;
    ASSERT_TRUE(hwi.__createDev());
    std::vector<int> light(312, 0);
    const auto begin = Clock::now();
    ASSERT_TRUE(hwi.setKeyboardLightArea(light.data()));
    wchar_t text[64];
    ASSERT_TRUE(hwi.ReadKeyboardVersion(text)); // answered once the light write has been taken
    EXPECT_GE(msSince(begin), 9 * 10);
}

TEST_F(SimDaemon, MalformedStateIsRefusedAndLeftAlone) {
    const std::string bad = R"({"model": "vanta", "version": "V1", "light": "00"})";
    testing_support::writeFile(state, bad);
    const auto result = testing_support::runProcess(
        {binPath("vantacorv-sim"), "--model", "vanta", "--socket", socket, "--state", state});
    EXPECT_EQ(result.exitCode, 3);
    EXPECT_NE(result.err.find("\"light\""), std::string::npos) << result.err;
    EXPECT_EQ(testing_support::readFile(state), bad);
}

// A state that could not be kept is found before the keyboard serves: it
// would otherwise take writes it forgets.
TEST_F(SimDaemon, AStateFileThatCannotBeWrittenStopsTheStart) {
    testing_support::writeFile(dir.file("plain"), "mine");
    const struct {
        const char* what;
        std::string state;
        const char* reason;
    } cases[] = {
        {"a folder that is not there", dir.file("none/kb.json"), "No such file or directory"},
        {"a file where the folder should be", dir.file("plain/kb.json"), "Not a directory"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const auto result = testing_support::runProcess(
            {binPath("vantacorv-sim"), "--model", "vanta", "--socket", socket, "--state", c.state},
            {}, 5000);
        EXPECT_FALSE(result.timedOut);
        EXPECT_EQ(result.exitCode, 1);
        EXPECT_EQ(result.err, "vantacorv-sim: cannot create a file beside the state file " +
                                  c.state + ": " + c.reason + "\n");
    }
    EXPECT_EQ(testing_support::readFile(dir.file("plain")), "mine");
}

TEST(InProcessLink, WritesTakeTheirFramesAndRepliesFollowFrameByFrame) {
    sim::SimKeyboard keyboard(sim::Model::Vanta);
    keyboard.setTiming({.latencyUs = 1000, .restartMs = 2000});
    sim::InProcessKeyboard attached(keyboard);
    CTavoHWI hwi;
    ASSERT_TRUE(hwi.__createDev());
    ASSERT_TRUE(hwi.prepare());
    auto begin = Clock::now();
    // The first report may go in the frame already under way; every later
    // one takes a whole frame. The version is answered once the write's 210
    // reports have been taken.
    ASSERT_TRUE(hwi.writeKeyConfigurationToDev(nullptr));
    wchar_t text[64];
    ASSERT_TRUE(hwi.ReadKeyboardVersion(text));
    EXPECT_GE(msSince(begin), 211);
    begin = Clock::now();
    ASSERT_TRUE(hwi.readKeyDefinationFromDev(nullptr)); // 1 request, 208 blocks, the end
    EXPECT_GE(msSince(begin), 209);
}

TEST(InProcessLink, RestartLeavesTheListAndDisconnectEndsTheHold) {
    sim::SimKeyboard keyboard(sim::Model::Corv);
    keyboard.setTiming({.latencyUs = 0, .restartMs = 300});
    ASSERT_TRUE(keyboard.setNextVersion("XLED V3.00"));
    sim::InProcessKeyboard attached(keyboard);
    {
        CTavoHWI hwi;
        ASSERT_TRUE(hwi.__createDev());
        ASSERT_TRUE(downloadFirmware(hwi, smallImage()));
    }
    EXPECT_FALSE(attached.attached());
    EXPECT_EQ(CTavoHWI().DetectDeviceType(), 0);
    ASSERT_TRUE(attached.waitAttached(true, 3000));
    CTavoHWI hwi;
    ASSERT_TRUE(hwi.__createDev());
    wchar_t text[64];
    ASSERT_TRUE(hwi.ReadKeyboardVersion(text));
    EXPECT_EQ(std::wstring(text), L"XLED V3.00");
    hwi.__closeDev();

    keyboard.setFaults({.disconnectAfter = keyboard.reportsTaken() + 2});
    ASSERT_TRUE(hwi.__createDev());
    EXPECT_FALSE(hwi.readKeyDefinationFromDev(nullptr) && hwi.readKeyDefinationFromDev(nullptr));
    EXPECT_EQ(attached.departures(), 2);
    hwi.__closeDev();
    ASSERT_TRUE(hwi.__createDev()); // present again at once
    EXPECT_TRUE(hwi.ReadKeyboardVersion(text));
}

} // namespace
