// SPDX-License-Identifier: GPL-3.0-or-later
#include "hwi/src/transport.h"

#include "hwi/protocol.h"
#include "platform/hid_memory.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstring>
#include <thread>

namespace {

using namespace hwi::protocol;

// An open transport on a memory device, and the request of an exchange that
// then breaks off: its reply does not come in time.
struct BrokenOffExchange {
    std::shared_ptr<platform::MemoryHidDevice> device =
        std::make_shared<platform::MemoryHidDevice>(0x0483, 0x502b, 1);
    platform::MemoryHidAttachment attach{device};
    CTavoUtil util{platform::MemoryHidDevice::open(device).device.release()};

    explicit BrokenOffExchange(std::uint8_t request) {
        unsigned char out[kReportSize] = {};
        out[kCommandByte] = request;
        EXPECT_TRUE(util.writeReport(out, kReportSize));
        unsigned char reply[kReplySize];
        int length = kReplySize;
        EXPECT_FALSE(util.readReport(reply, &length, 10));
    }
};

platform::Report lateReply(std::uint8_t r0, std::uint8_t r1) {
    platform::Report report{};
    report[1] = r0;
    report[2] = r1;
    report[3] = 61;
    std::memset(report.data() + 4, 0x55, 20);
    return report;
}

platform::Report versionReply(const char* text) {
    platform::Report report{};
    std::memcpy(report.data() + 1 + kVersionOffset, text, std::strlen(text));
    return report;
}

TEST(Transport, ReadHandsOnTheBytesAfterTheReportIdAndNeverMoreThan64) {
    auto device = std::make_shared<platform::MemoryHidDevice>(0x0483, 0x502b, 1);
    platform::Report reply{};
    for (std::size_t i = 0; i < reply.size(); ++i)
        reply[i] = static_cast<std::uint8_t>(i);
    device->queueReply(reply);
    device->queueReply(reply);
    platform::MemoryHidAttachment attach(device);
    CKeyboardUtil util(platform::MemoryHidDevice::open(device).device.release());

    unsigned char buffer[80];
    std::fill(std::begin(buffer), std::end(buffer), 0xEE);
    int length = 64;
    ASSERT_TRUE(util.readReport(buffer, &length, kReadTimeoutArgument));
    EXPECT_EQ(length, 64);
    EXPECT_EQ(buffer[0], 1);
    EXPECT_EQ(buffer[63], 64);
    EXPECT_EQ(buffer[64], 0xEE);

    length = 1000; // asks for more than a report holds
    ASSERT_TRUE(util.readReport(buffer, &length, kReadTimeoutArgument));
    EXPECT_EQ(buffer[64], 0xEE);

    EXPECT_FALSE(util.readReport(buffer, &length, 10)); // nothing queued: times out
}

TEST(Transport, LateRepliesOfABrokenOffExchangeNeverAnswerTheNextRequest) {
    const struct {
        const char* name;
        std::uint8_t request;
        platform::Report late;
    } cases[] = {
        // Codes spelled out: the header's names are what is under test.
        {"light piece", 0xE2, lateReply(0, 0xE0)},   {"light end", 0xE2, lateReply(0xE6, 0xE6)},
        {"counter piece", 0xE3, lateReply(0, 0xE3)}, {"key block", 0xF2, lateReply(0, 0xF0)},
        {"key end", 0xF2, lateReply(0xF6, 0xF6)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        {
            // Still on its way when the version request goes out: the
            // keyboard's answer comes after it.
            BrokenOffExchange link(c.request);
            const platform::Report late = c.late;
            link.device->setResponder(
                [late](const platform::Report& out, std::vector<platform::Report>& replies) {
                    if (out[2] != 0xF9)
                        return;
                    replies.push_back(late);
                    replies.push_back(versionReply("XRGB V1.00"));
                });
            wchar_t text[64];
            ASSERT_TRUE(link.util.readVersion(text));
            EXPECT_EQ(std::wstring(text), L"XRGB V1.00");
            EXPECT_EQ(link.device->pendingReplies(), 0u);
        }
        // Arriving just after the read gave up: the next request's drain
        // waits for a quiet link and drops it. On a loaded machine the reply
        // may come only after the drain has ended, which proves nothing: such
        // a run is tried again.
        bool judged = false;
        for (int attempt = 0; attempt < 50 && !judged; ++attempt) {
            BrokenOffExchange link(c.request);
            std::atomic<bool> drainEnded{false};
            bool cameDuringDrain = false;
            std::thread keyboard([&] {
                std::this_thread::sleep_for(std::chrono::milliseconds(2));
                link.device->queueReply(c.late);
                cameDuringDrain = !drainEnded;
            });
            link.util.discardPendingReplies();
            drainEnded = true;
            keyboard.join();
            if (!cameDuringDrain)
                continue;
            judged = true;
            EXPECT_EQ(link.device->pendingReplies(), 0u);
        }
        EXPECT_TRUE(judged) << "the late reply never came while the drain waited";
    }
}

TEST(Transport, WithoutAnOpenHandleEveryCallFails) {
    CTavoUtil util(nullptr);
    unsigned char report[65] = {};
    int length = 64;
    wchar_t text[64];
    EXPECT_FALSE(util.writeReport(report, 65));
    EXPECT_FALSE(util.readReport(report, &length, kReadTimeoutArgument));
    EXPECT_FALSE(util.readVersion(text));
}

} // namespace
