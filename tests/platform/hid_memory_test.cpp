// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/hid.h"
#include "platform/hid_memory.h"

#include <algorithm>
#include <chrono>
#include <gtest/gtest.h>
#include <thread>

using platform::MemoryHidAttachment;
using platform::MemoryHidDevice;
using platform::OpenError;
using platform::ReadStatus;
using platform::Report;

namespace {

// Starts from an all-zero report, so every byte but the command at index 2 is zero; the tests tell
// which command a reply answers by reading byte 2.
Report reportWith(std::uint8_t command) {
    Report r{};
    r[2] = command;
    return r;
}

// True when the enumeration has an entry with exactly this path; used after an unplug to check
// that the device left the list.
bool listed(const std::wstring& path) {
    const auto entries = platform::hidEnumerate();
    return std::any_of(entries.begin(), entries.end(),
                       [&](const auto& e) { return e.path == path; });
}

// One device is built from vendor, product and interface, the other from a raw path that it keeps
// as given. Entries come back in attach order, and leaving the block detaches both, so the list is
// empty again.
TEST(MemoryHid, ListedWhileAttachedInAttachOrder) {
    auto a = std::make_shared<MemoryHidDevice>(0x0483, 0x502b, 1);
    auto b = std::make_shared<MemoryHidDevice>(L"any text at all");
    {
        MemoryHidAttachment first(a), second(b);
        const auto entries = platform::hidEnumerate();
        ASSERT_EQ(entries.size(), 2u);
        EXPECT_EQ(entries[0].path, a->path());
        EXPECT_EQ(entries[0].productId, 0x502b);
        EXPECT_EQ(entries[1].path, L"any text at all");
    }
    EXPECT_TRUE(platform::hidEnumerate().empty());
}

// The show-only filter is global state, so the results are taken and the filter is cleared with an
// empty string before any ASSERT can return early and leave it set for later tests. A path that
// matches nothing narrows the list to nothing.
TEST(MemoryHid, ShowOnlyNarrowsTheListToOnePathUntilCleared) {
    auto a = std::make_shared<MemoryHidDevice>(0x0483, 0x502b, 1);
    auto b = std::make_shared<MemoryHidDevice>(0x0483, 0x512b, 1);
    MemoryHidAttachment first(a), second(b);
    platform::hidShowOnly(b->path());
    const auto entries = platform::hidEnumerate();
    platform::hidShowOnly(L"gone");
    const bool goneListsNothing = platform::hidEnumerate().empty();
    platform::hidShowOnly(L"");
    ASSERT_EQ(entries.size(), 1u);
    EXPECT_EQ(entries[0].path, b->path());
    EXPECT_TRUE(goneListsNothing);
    EXPECT_EQ(platform::hidEnumerate().size(), 2u);
}

TEST(MemoryHid, RecordsWritesAndRepliesScriptedThenResponderReplies) {
    auto device = std::make_shared<MemoryHidDevice>(0x0483, 0x512b, 1);
    // The test reads this payload's 0xAA at byte 2 of the report it receives.
    device->queueReplyPayload({0x00, 0xAA});
    device->setResponder([](const Report& out, std::vector<Report>& replies) {
        Report echo{};
        echo[0] = 7; // a report ID the backend must not hand on
        echo[2] = out[2];
        replies.push_back(echo);
    });
    MemoryHidAttachment attach(device);
    auto opened = platform::hidOpen(device->path());
    ASSERT_TRUE(opened.device);
    EXPECT_EQ(opened.error, OpenError::None);

    const Report out = reportWith(0xF9);
    ASSERT_TRUE(opened.device->write(out.data(), out.size()));
    // The write is recorded byte for byte, so the test can compare it with the report it sent.
    ASSERT_EQ(device->written().size(), 1u);
    EXPECT_EQ(device->written()[0], out);

    Report in{};
    // Replies come out in order: the scripted one first, then the responder's. Once both are read,
    // nothing is queued and a 20 ms read times out.
    ASSERT_EQ(opened.device->read(in, 100), ReadStatus::Ok);
    EXPECT_EQ(in[2], 0xAA); // the scripted reply comes first
    ASSERT_EQ(opened.device->read(in, 100), ReadStatus::Ok);
    EXPECT_EQ(in[0], 0);
    EXPECT_EQ(in[2], 0xF9);
    EXPECT_EQ(opened.device->read(in, 20), ReadStatus::Timeout);
}

// With waiting off, a read with nothing queued returns Timeout at once instead of taking its 5000
// ms. The 2500 ms bound is half that timeout, so the check fails only if the read really waited.
// Queued replies are still handed out.
TEST(MemoryHid, ADeviceThatDoesNotWaitTimesOutAtOnceYetHandsOutWhatItHas) {
    auto device = std::make_shared<MemoryHidDevice>(0x0483, 0x512b, 1);
    device->setReadsWait(false);
    device->queueReplyPayload({0x00, 0xAA});
    MemoryHidAttachment attach(device);
    auto opened = platform::hidOpen(device->path());
    ASSERT_TRUE(opened.device);
    Report in{};
    ASSERT_EQ(opened.device->read(in, 5000), ReadStatus::Ok);
    EXPECT_EQ(in[2], 0xAA);
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(opened.device->read(in, 5000), ReadStatus::Timeout);
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(2500));
    // Waiting again, a read waits out its time for a reply.
    device->setReadsWait(true);
    const auto again = std::chrono::steady_clock::now();
    EXPECT_EQ(opened.device->read(in, 30), ReadStatus::Timeout);
    EXPECT_GE(std::chrono::steady_clock::now() - again, std::chrono::milliseconds(30));
}

// A second open while the first handle lives fails with Busy, and hidLastOpenError reports the
// same value. Leaving the block destroys the first handle, after which opening works again.
// setBusy makes the device refuse even when no handle is open.
TEST(MemoryHid, OpenIsExclusiveAndBusyDevicesRefuse) {
    auto device = std::make_shared<MemoryHidDevice>(0x0483, 0x502b, 1);
    MemoryHidAttachment attach(device);
    {
        auto first = platform::hidOpen(device->path());
        ASSERT_TRUE(first.device);
        auto second = platform::hidOpen(device->path());
        EXPECT_FALSE(second.device);
        EXPECT_EQ(second.error, OpenError::Busy);
        EXPECT_EQ(platform::hidLastOpenError(), OpenError::Busy);
    }
    EXPECT_TRUE(platform::hidOpen(device->path()).device); // closed again: opens
    device->setBusy(true);
    EXPECT_EQ(platform::hidOpen(device->path()).error, OpenError::Busy);
}

TEST(MemoryHid, UnknownPathIsNotFound) {
    // The path has the Windows form, but no attached device has this native part, so the open
    // fails with NotFound.
    auto result = platform::hidOpen(L"\\\\?\\hid#vid_0483&pid_502b&mi_01#mem:gone");
    EXPECT_FALSE(result.device);
    EXPECT_EQ(result.error, OpenError::NotFound);
}

// The reader blocks in a 5000 ms read, and the 50 ms sleep lets it start waiting before the
// attachment is destroyed. The unplug must end that read with Error long before its timeout. After
// it, writes through the still-held handle fail and the path is no longer listed. status is read
// only after join.
TEST(MemoryHid, DetachFailsOpenHandlesAndWakesAWaitingRead) {
    auto device = std::make_shared<MemoryHidDevice>(0x0483, 0x502b, 1);
    auto attach = std::make_unique<MemoryHidAttachment>(device);
    auto opened = platform::hidOpen(device->path());
    ASSERT_TRUE(opened.device);
    ReadStatus status = ReadStatus::Ok;
    std::thread reader([&] {
        Report in{};
        status = opened.device->read(in, 5000);
    });
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    attach.reset(); // unplugged
    reader.join();
    EXPECT_EQ(status, ReadStatus::Error);
    const Report out = reportWith(0xF9);
    EXPECT_FALSE(opened.device->write(out.data(), out.size()));
    EXPECT_FALSE(listed(device->path()));
}

} // namespace
