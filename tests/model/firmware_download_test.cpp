// SPDX-License-Identifier: GPL-3.0-or-later
// A firmware download is done only when the keyboard says so: it restarts,
// comes back and answers the version read. A keyboard that took nothing, never
// came back, or came back without answering ends as not confirmed, within the
// wait; a line that could not be sent ends as failed.
#include "FirmwareDownload.h"

#include "inprocess.h"
#include "sim_keyboard.h"
#include "support/hex_image.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <memory>
#include <string>

namespace {

using firmware::DownloadEnd;
using Clock = std::chrono::steady_clock;

// Short reads: a keyboard that does not answer costs little.
const bool kShortTimeOut = [] {
    setenv("VANTACORV_READ_TIMEOUT_MS", "100", 1);
    return true;
}();

constexpr int kLines = 20;

struct Case {
    const char* what;
    int restartMs;
    sim::Faults faults; // report counts are from the download's first line
    DownloadEnd end;
    bool taken; // the keyboard took the whole image
};

TEST(FirmwareDownload, SuccessOnlyOnceTheKeyboardHasRestartedAndAnswers) {
    ASSERT_TRUE(kShortTimeOut);
    constexpr int kWaitMs = 600;
    const Case cases[] = {
        {"restarts and answers", 150, {}, DownloadEnd::Confirmed, true},
        {"back at once at another path", 0, {}, DownloadEnd::Confirmed, true},
        {"takes nothing", 150, {.ignoreFirmware = true}, DownloadEnd::NotConfirmed, false},
        {"answers nothing", 150, {.silent = true}, DownloadEnd::NotConfirmed, false},
        {"away longer than the wait", 5000, {}, DownloadEnd::NotConfirmed, true},
        // Takes every line and restarts, then stays silent.
        {"back but silent", 150, {.silentAfter = kLines}, DownloadEnd::NotConfirmed, true},
        {"cut off part-way", 150, {.disconnectAfter = 5}, DownloadEnd::Failed, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        sim::SimKeyboard keyboard(sim::Model::Corv);
        ASSERT_TRUE(keyboard.setNextVersion("XLED V2.00"));
        keyboard.setTiming({.latencyUs = 0, .restartMs = c.restartMs});
        sim::InProcessKeyboard attached(keyboard);
        CTavoModel model;
        model.deviceType = 2;
        ASSERT_TRUE(model.device.__createDev());

        sim::Faults faults = c.faults;
        const std::uint64_t before = keyboard.reportsTaken();
        if (faults.silentAfter)
            faults.silentAfter += before;
        if (faults.disconnectAfter)
            faults.disconnectAfter += before;
        keyboard.setFaults(faults);

        std::string image = testing_support::hexImage(kLines);
        int waited = 0;
        firmware::DownloadOptions options;
        options.waitMs = kWaitMs;
        options.waiting = [&] { ++waited; };
        const auto start = Clock::now();
        const DownloadEnd end = firmware::downloadAndConfirm(
            model, image.data(), static_cast<int>(image.size()), options);
        const auto took = Clock::now() - start;

        EXPECT_EQ(end, c.end);
        EXPECT_EQ(keyboard.firmware().complete, c.taken);
        EXPECT_EQ(waited, c.end == DownloadEnd::Failed ? 0 : 1);
        // The wait is bounded (a version read may run past it by its time-out).
        EXPECT_LT(took, std::chrono::milliseconds(kWaitMs + 1000));
        if (end != DownloadEnd::Confirmed)
            continue;
        // Said only after the keyboard came back on the new firmware, on a
        // handle that works.
        EXPECT_EQ(attached.departures(), 1);
        EXPECT_GE(took, std::chrono::milliseconds(c.restartMs));
        wchar_t version[64] = {};
        ASSERT_TRUE(model.device.ReadKeyboardVersion(version));
        EXPECT_EQ(std::wstring(version), L"XLED V2.00");
    }
}

} // namespace
