// SPDX-License-Identifier: GPL-3.0-or-later
// A firmware download is done only when the keyboard says so: it restarts,
// comes back and answers the version read. A keyboard that took nothing, never
// came back, or came back without answering ends as not confirmed, within the
// wait; a line that could not be sent ends as failed.
#include "model/firmware/FirmwareDownload.h"

#include "sim/inprocess.h"
#include "sim/sim_keyboard.h"
#include "tests/support/hex_image.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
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
    sim::Faults faults; // report counts are from the download's first report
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
        // Takes the version read and every line and restarts, then stays silent.
        {"back but silent", 150, {.silentAfter = kLines + 1}, DownloadEnd::NotConfirmed, true},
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

// An image whose first data record carries text (the rest as hexImage's).
std::string imageCarrying(const std::string& text) {
    unsigned sum = static_cast<unsigned>(text.size());
    char hex[16];
    std::string line = ":";
    std::snprintf(hex, sizeof hex, "%02X000000", static_cast<unsigned>(text.size()));
    line += hex;
    for (char c : text) {
        std::snprintf(hex, sizeof hex, "%02X", static_cast<unsigned char>(c));
        line += hex;
        sum += static_cast<unsigned char>(c);
    }
    std::snprintf(hex, sizeof hex, "%02X", (0x100 - (sum & 0xFF)) & 0xFF);
    return line + hex + "\r\n" + testing_support::hexImage(3);
}

// At a real keyboard's link speed the link holds lines ahead of the keyboard
// and every write returns at once: a keyboard that leaves part-way through
// looks, to the writer, like one that took everything. Whatever report it
// leaves on, the download is confirmed exactly when the keyboard took the
// whole image; before the end-of-file record it was cut short.
TEST(FirmwareDownload, AKeyboardThatLeavesPartWayIsNeverConfirmed) {
    ASSERT_TRUE(kShortTimeOut);
    constexpr int kImageLines = 4;
    // The version read, then the lines; one more leaves after the download.
    for (std::uint64_t n = 1; n <= kImageLines + 2; ++n) {
        SCOPED_TRACE("leaves at report " + std::to_string(n));
        sim::SimKeyboard keyboard(sim::Model::Vanta);
        keyboard.setTiming({.latencyUs = 1000, .restartMs = 100});
        sim::InProcessKeyboard attached(keyboard);
        CTavoModel model;
        model.deviceType = 1;
        ASSERT_TRUE(model.device.__createDev());
        keyboard.setFaults({.leaveAfter = keyboard.reportsTaken() + n});

        std::string image = testing_support::hexImage(kImageLines);
        firmware::DownloadOptions options;
        options.waitMs = 2000;
        const DownloadEnd end = firmware::downloadAndConfirm(
            model, image.data(), static_cast<int>(image.size()), options);
        const bool taken = keyboard.firmware().complete;
        EXPECT_EQ(end == DownloadEnd::Confirmed, taken) << static_cast<int>(end);
        if (n >= 2 && n < kImageLines + 1) {
            EXPECT_FALSE(taken);
            EXPECT_EQ(end, DownloadEnd::CutShort);
        } else if (n >= kImageLines + 1) {
            EXPECT_EQ(end, DownloadEnd::Confirmed);
        }
    }
}

// Two keyboards of one model: the one updated leaves, and the other answers
// at once. Only the one that left, back at a path that was not listed
// before, confirms the download.
TEST(FirmwareDownload, TheKeyboardFollowedIsTheOneUpdated) {
    ASSERT_TRUE(kShortTimeOut);
    sim::SimKeyboard updated(sim::Model::Corv);
    ASSERT_TRUE(updated.setNextVersion("XLED V2.00"));
    updated.setTiming({.latencyUs = 0, .restartMs = 300});
    sim::InProcessKeyboard first(updated);
    sim::SimKeyboard other(sim::Model::Corv);
    ASSERT_TRUE(other.setVersion("XLED V1.50"));
    sim::InProcessKeyboard second(other);
    CTavoModel model;
    model.deviceType = 2;
    ASSERT_TRUE(model.device.__createDev()); // the first listed: `updated`

    std::string image = testing_support::hexImage(kLines);
    firmware::DownloadOptions options;
    options.waitMs = 3000;
    const auto start = Clock::now();
    EXPECT_EQ(
        firmware::downloadAndConfirm(model, image.data(), static_cast<int>(image.size()), options),
        DownloadEnd::Confirmed);
    EXPECT_GE(Clock::now() - start, std::chrono::milliseconds(300));
    EXPECT_TRUE(updated.firmware().complete);
    EXPECT_EQ(first.departures(), 1);
    // The model's keyboard is the updated one, on its new firmware.
    wchar_t version[64] = {};
    ASSERT_TRUE(model.device.ReadKeyboardVersion(version));
    EXPECT_EQ(std::wstring(version), L"XLED V2.00");
    // The other was not touched beyond its listing.
    EXPECT_EQ(second.departures(), 0);
    EXPECT_EQ(other.firmware().lines, 0u);
    // Later operations follow it too: the other stays another keyboard.
    model.device.markLinkStale();
    ASSERT_TRUE(model.device.reopenIfStale());
    ASSERT_TRUE(model.device.ReadKeyboardVersion(version));
    EXPECT_EQ(std::wstring(version), L"XLED V2.00");
}

// When the image carries its version, a keyboard back on the version it ran
// before has not taken it.
TEST(FirmwareDownload, BackOnTheOldVersionIsNotConfirmedWhenTheImageSaysAnother) {
    ASSERT_TRUE(kShortTimeOut);
    const struct {
        const char* what;
        std::string image;
        const char* next; // the version after a restart; null: the same
        DownloadEnd end;
    } cases[] = {
        {"back on the old version", imageCarrying("fw XLED V2.00\n"), nullptr,
         DownloadEnd::OldVersion},
        {"back on the image's", imageCarrying("fw XLED V2.00\n"), "XLED V2.00",
         DownloadEnd::Confirmed},
        {"the image carries the running version", imageCarrying("XLED V1.00"), nullptr,
         DownloadEnd::Confirmed},
        {"the image carries no version", testing_support::hexImage(4), nullptr,
         DownloadEnd::Confirmed},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        sim::SimKeyboard keyboard(sim::Model::Corv);
        if (c.next) {
            ASSERT_TRUE(keyboard.setNextVersion(c.next));
        }
        keyboard.setTiming({.latencyUs = 0, .restartMs = 50});
        sim::InProcessKeyboard attached(keyboard);
        CTavoModel model;
        model.deviceType = 2;
        ASSERT_TRUE(model.device.__createDev());
        std::string image = c.image;
        firmware::DownloadOptions options;
        options.waitMs = 2000;
        EXPECT_EQ(firmware::downloadAndConfirm(model, image.data(), static_cast<int>(image.size()),
                                               options),
                  c.end);
        EXPECT_TRUE(keyboard.firmware().complete);
    }
}

TEST(FirmwareDownload, TheVersionAnImageCarries) {
    const struct {
        std::string image;
        const wchar_t* running;
        const wchar_t* found;
    } cases[] = {
        {imageCarrying("XRGB V1.02"), L"XRGB V1.00", L"XRGB V1.02"},
        {imageCarrying("..XRGB V1.02-rc1 "), L"XRGB V1.00", L"XRGB V1.02-rc1"},
        {imageCarrying("XRGB V1.02 XRGB V1.03"), L"XRGB V1.00", L""}, // two: not known
        {imageCarrying("XRGB V1.02 XRGB V1.02"), L"XRGB V1.00", L"XRGB V1.02"},
        {imageCarrying("XRGB Vx"), L"XRGB V1.00", L""},
        {imageCarrying("XLED V1.02"), L"XRGB V1.00", L""},
        {imageCarrying("XRGB V1.02"), L"no digits", L""},
        {testing_support::hexImage(5), L"XRGB V1.00", L""},
        {"not an image", L"XRGB V1.00", L""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(firmware::versionInImage(c.image.data(), c.image.size(), c.running),
                  std::wstring(c.found))
            << c.image;
}

} // namespace
