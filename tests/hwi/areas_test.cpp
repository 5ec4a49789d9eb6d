// SPDX-License-Identifier: GPL-3.0-or-later
// The light area written and read, the press counters read.
#include "hwi/src/reports.h"
#include "tests/hwi/open_keyboard.h"

#include <algorithm>
#include <chrono>

using hwi_test::Bytes;
using hwi_test::OpenKeyboard;
using hwi_test::payloadOf;
using hwi_test::reply;

namespace {

// Builds a 312-value light area in which each value is (i * 7 + 3) & 0xFF, so i = 0 gives 3 and i
// = 36 gives 255; every value fits a byte and neighbours differ, so a shifted or lost piece shows.
std::vector<int> colours() {
    std::vector<int> values(312);
    for (int i = 0; i < 312; ++i)
        values[static_cast<std::size_t>(i)] = (i * 7 + 3) & 0xFF;
    return values;
}

// Answers a request code with replies; r[1..] given, r[0] = 0.
void answer(OpenKeyboard& kb, std::uint8_t request, std::vector<Bytes> replies) {
    // The responder queues replies only for a written report whose byte 2 is the given request
    // code; any other request gets no reply at all.
    kb.device->setResponder(
        [request, replies](const platform::Report& out, std::vector<platform::Report>& queue) {
            if (out[2] != request)
                return;
            for (const auto& r : replies) {
                platform::Report report{};
                // Each reply is copied from report index 1 on, which leaves the report's first
                // byte zero.
                std::copy(r.begin(), r.end(), report.begin() + 1);
                queue.push_back(report);
            }
        });
}

// A piece reply: r[1] = code, r[2] = n, then the bytes.
Bytes piece(std::uint8_t code, const std::vector<int>& bytes, std::size_t from, std::size_t n,
            int claimed = -1) {
    // The length byte normally says n, but claimed can make it say more than is copied, as the
    // damaged-reply cases need; the loop stops at the 64-byte reply end, so a claimed or real n
    // above 61 never writes past it.
    Bytes r = reply({0, code, static_cast<std::uint8_t>(claimed < 0 ? n : claimed)});
    for (std::size_t i = 0; i < n && from + i < bytes.size() && 3 + i < 64; ++i)
        r[3 + i] = static_cast<std::uint8_t>(bytes[from + i]);
    return r;
}

std::vector<Bytes> pieces(std::uint8_t code, const std::vector<int>& bytes) {
    std::vector<Bytes> out;
    // Splits an area into 61-byte pieces: 312 light bytes give five of 61 and one of 7, and 416
    // counter bytes give six of 61 and one of 50.
    for (std::size_t p = 0; p < bytes.size(); p += 61)
        out.push_back(piece(code, bytes, p, std::min<std::size_t>(61, bytes.size() - p)));
    return out;
}

std::vector<int> lightOf(CTavoHWI& hwi) {
    // Prefilled with -1, so an entry the read never fills stays visibly wrong.
    std::vector<int> values(312, -1);
    EXPECT_TRUE(hwi.getKeyboardLightArea(values.data()));
    return values;
}

TEST(LightWrite, EightReportsCarryTheWholeArea) {
    OpenKeyboard kb;
    auto values = colours();
    values[305] = 0x1FF; // only the low 8 bits are kept
    ASSERT_TRUE(kb.hwi.setKeyboardLightArea(values.data()));
    values[305] = 0xFF;
    EXPECT_EQ(lightOf(kb.hwi), values);

    const auto written = kb.device->written();
    // One 0xE1 opening report, six pieces and one closing report make the eight.
    ASSERT_EQ(written.size(), 8u);
    EXPECT_EQ(payloadOf(written[0]), reply({0, 0xE1}));
    for (std::size_t k = 0; k < 6; ++k) {
        const std::size_t p = 61 * k;
        // The sixth piece holds what is left after five full ones: 312 - 305 = 7 bytes.
        const std::size_t n = k < 5 ? 61 : 7;
        Bytes expected = reply({0, 0xE0, static_cast<std::uint8_t>(n)});
        for (std::size_t i = 0; i < n; ++i)
            expected[3 + i] = static_cast<std::uint8_t>(values[p + i]);
        EXPECT_EQ(written[1 + k][0], 0);
        EXPECT_EQ(payloadOf(written[1 + k]), expected) << k;
    }
    // Report byte 4 is the piece's first data byte, after the leading zero, the code and the
    // length, and it carries area index 305.
    EXPECT_EQ(written[6][4 + 0], 0xFF); // byte 305 opens the sixth piece
    // The closing report is 64 bytes of 0xE6 rather than a short marker.
    Bytes end(64, 0xE6);
    EXPECT_EQ(payloadOf(written[7]), end);
    EXPECT_EQ(written[7][0], 0);
}

TEST(LightWrite, AFailedWriteIsReportedAndEndsTheTransfer) {
    // After 1, 4 or 7 reports the writes start failing: the transfer stops there, yet the area
    // held on the host side is already the new one.
    for (std::size_t reports : {std::size_t{1}, std::size_t{4}, std::size_t{7}}) {
        OpenKeyboard kb;
        kb.failWritesAfter(reports);
        auto values = colours();
        EXPECT_FALSE(kb.hwi.setKeyboardLightArea(values.data())) << reports;
        EXPECT_EQ(kb.device->written().size(), reports);
        EXPECT_EQ(lightOf(kb.hwi), values); // stored all the same
    }
}

TEST(LightRead, PiecesFillTheAreaInOrder) {
    OpenKeyboard kb;
    const auto values = colours();
    auto replies = pieces(0xE0, values);
    // A reply with an unknown code among the pieces is passed over without moving the fill
    // position, so the pieces after it still land in order.
    replies.insert(replies.begin() + 2, reply({0, 0x77, 61})); // skipped
    replies.push_back(reply({0, 0xE6}));
    answer(kb, 0xE2, replies);
    ASSERT_TRUE(kb.hwi.readKeyLightFromDev());
    EXPECT_EQ(lightOf(kb.hwi), values);
    ASSERT_EQ(kb.device->written().size(), 1u);
    EXPECT_EQ(payloadOf(kb.device->written()[0]), reply({0, 0xE2}));
}

// The counters the device holds, as a counter read that fails at its first
// write hands them back.
std::vector<int> heldCounters(OpenKeyboard& kb) {
    // A counter read that fails at its first write still copies out the held counters, which lets
    // the test see them without sending any replies.
    std::vector<int> counters(104, -1);
    kb.device->setWriteFails(true);
    EXPECT_FALSE(kb.hwi.getPressCounterFromDev(counters.data()));
    kb.device->setWriteFails(false);
    return counters;
}

// A piece that cannot be placed fails the read and changes nothing: neither
// the area read nor the one beside it (the counters lie right after the
// light area, so a piece stored past the light's end would land in them).
TEST(AreaReads, APieceThatCannotBePlacedFailsTheReadAndChangesNothing) {
    const auto light = colours();
    // 416 bytes are 4 per key for 104 keys.
    std::vector<int> counterBytes(416);
    for (std::size_t i = 0; i < counterBytes.size(); ++i)
        counterBytes[i] = static_cast<int>((i * 5 + 1) & 0xFF);
    std::vector<int> filler(400, 0x5A);
    auto withLast = [](std::vector<Bytes> pieces, Bytes last) {
        pieces.back() = std::move(last);
        return pieces;
    };
    const auto lightPieces = pieces(0xE0, light);
    const auto counterPieces = pieces(0xE3, counterBytes);
    struct Case {
        const char* what;
        std::uint8_t request;
        std::vector<Bytes> replies; // the end marker follows
    };
    // For light, seven full pieces would be 427 bytes against 312; an over-long last piece brings
    // 61 bytes where 7 (light) or 50 (counters) remain.
    const Case cases[] = {
        {"light: a piece longer than a reply holds", 0xE2, {piece(0xE0, filler, 0, 61, 200)}},
        {"light: an over-long last piece", 0xE2, withLast(lightPieces, piece(0xE0, filler, 0, 61))},
        {"light: more pieces than the area holds", 0xE2,
         std::vector<Bytes>(7, piece(0xE0, filler, 0, 61))},
        {"light: the end before the area is full", 0xE2,
         std::vector<Bytes>(lightPieces.begin(), lightPieces.end() - 1)},
        {"counters: a piece longer than a reply holds", 0xE3, {piece(0xE3, filler, 0, 61, 62)}},
        {"counters: an over-long last piece", 0xE3,
         withLast(counterPieces, piece(0xE3, filler, 0, 61))},
        {"counters: the end before the area is full", 0xE3,
         std::vector<Bytes>(counterPieces.begin(), counterPieces.end() - 1)},
    };
    for (const auto& c : cases) {
        OpenKeyboard kb;
        // Both areas hold what an earlier sound read brought.
        auto sound = counterPieces;
        sound.push_back(reply({0, 0xE6}));
        answer(kb, 0xE3, sound);
        std::vector<int> counters(104);
        ASSERT_TRUE(kb.hwi.getPressCounterFromDev(counters.data()));
        auto soundLight = lightPieces;
        soundLight.push_back(reply({0, 0xE6}));
        answer(kb, 0xE2, soundLight);
        ASSERT_TRUE(kb.hwi.readKeyLightFromDev());

        auto replies = c.replies;
        replies.push_back(reply({0, 0xE6}));
        answer(kb, c.request, replies);
        std::vector<int> got(104, -1);
        const bool ok = c.request == 0xE2 ? kb.hwi.readKeyLightFromDev()
                                          : kb.hwi.getPressCounterFromDev(got.data());
        EXPECT_FALSE(ok) << c.what;
        EXPECT_EQ(kb.hwi.lastTransferFailure(), hwi::TransferFailure::DamagedReply) << c.what;
        // Only the counter read fills got; on failure it must hand back the counters of the sound
        // read, not zeros or partial pieces.
        if (c.request == 0xE3) {
            EXPECT_EQ(got, counters) << c.what;
        }
        EXPECT_EQ(lightOf(kb.hwi), light) << c.what;
        EXPECT_EQ(heldCounters(kb), counters) << c.what;
    }
}

// The bound itself, with guard bytes behind the area.
TEST(AreaReads, APieceIsNeverStoredBeyondTheArea) {
    // storePiece takes a piece only when position + n stays within the area: 305 + 7 = 312 fits,
    // 305 + 8 does not, 312 + 0 fits at the very end, and 313 + 0 is refused because the position
    // itself is past the end.
    constexpr std::size_t kArea = 312;
    const struct {
        std::size_t position;
        std::uint8_t n;
        bool stored;
    } cases[] = {
        {305, 7, true}, {305, 8, false}, {305, 61, false}, {0, 61, true},
        {0, 62, false}, {312, 0, true},  {312, 1, false},  {313, 0, false},
    };
    for (const auto& c : cases) {
        // The 64 bytes behind the area are guard bytes of 0xA5 that must never change.
        std::vector<std::uint8_t> buffer(kArea + 64, 0xA5);
        std::fill(buffer.begin(), buffer.begin() + kArea, 0);
        hwi::reports::Reply r{};
        r[1] = 0xE0;
        r[2] = c.n;
        std::fill(r.begin() + 3, r.end(), 0x77);
        std::size_t position = c.position;
        EXPECT_EQ(hwi::reports::storePiece(r, buffer.data(), kArea, &position), c.stored)
            << c.position << " + " << int(c.n);
        // The position moves on by n only when the piece is stored.
        EXPECT_EQ(position, c.stored ? c.position + c.n : c.position);
        for (std::size_t i = kArea; i < buffer.size(); ++i)
            ASSERT_EQ(buffer[i], 0xA5) << c.position << " + " << int(c.n) << ": byte " << i;
        if (!c.stored) {
            // A refused piece leaves no 0x77 in the area, so nothing of it is written partly.
            EXPECT_EQ(std::count(buffer.begin(), buffer.begin() + kArea, 0x77), 0);
        }
    }
}

// Each key's count is four bytes, lowest first, at offset 4 * (key - 1).
TEST(Counters, LittleEndianCountersPerKey) {
    OpenKeyboard kb;
    std::vector<int> bytes(416, 0);
    bytes[0] = 0x10;
    // 0x10 then 0x02 read as 0x0210, which is 528.
    bytes[1] = 0x02; // key 1: 528
    bytes[4 * 103 + 0] = 0x78;
    bytes[4 * 103 + 1] = 0x56;
    bytes[4 * 103 + 2] = 0x34;
    bytes[4 * 103 + 3] = 0x12; // key 104
    // Byte 203 is the top byte of key 51, so the count is 0x01000000.
    bytes[4 * 50 + 3] = 0x01;  // key 51: high byte only
    auto replies = pieces(0xE3, bytes);
    replies.push_back(reply({0, 0xE6}));
    answer(kb, 0xE3, replies);
    std::vector<int> counters(104, -1);
    ASSERT_TRUE(kb.hwi.getPressCounterFromDev(counters.data()));
    EXPECT_EQ(counters[0], 528);
    EXPECT_EQ(counters[103], 0x12345678);
    EXPECT_EQ(counters[50], 0x01000000);
    EXPECT_EQ(counters[1], 0);
    EXPECT_EQ(payloadOf(kb.device->written().at(0)), reply({0, 0xE3}));
}

TEST(Counters, AFailedReadReportsFalseAndGivesWhatTheAreaHeldBefore) {
    using clock = std::chrono::steady_clock;
    OpenKeyboard kb;
    std::vector<int> bytes(416, 0);
    bytes[0] = 5;
    bytes[4] = 7;
    auto whole = pieces(0xE3, bytes);
    whole.push_back(reply({0, 0xE6}));
    answer(kb, 0xE3, whole);
    std::vector<int> counters(104, -1);
    // The sound read leaves the held counters at 5, 7 and 0 for the first three keys.
    ASSERT_TRUE(kb.hwi.getPressCounterFromDev(counters.data()));

    // A read that ends before the whole area came fails, and gives what the
    // area held before: none of its pieces are taken.
    bytes[8] = 3;
    answer(kb, 0xE3, {piece(0xE3, bytes, 0, 61), reply({0, 0xE6})});
    EXPECT_FALSE(kb.hwi.getPressCounterFromDev(counters.data()));
    EXPECT_EQ(kb.hwi.lastTransferFailure(), hwi::TransferFailure::DamagedReply);
    // bytes[8] = 3 came only in a piece of a read that failed, so key 3 still reads 0.
    EXPECT_EQ(counters[2], 0);

    // Second read: one piece for key 1 and 2, then silence.
    bytes[0] = 9;
    bytes[4] = 0;
    // Only four bytes and no end marker: the read waits out one time-out, fails as NoAnswer, and
    // keys 1 and 2 keep 5 and 7 rather than 9 and 0.
    answer(kb, 0xE3, {piece(0xE3, bytes, 0, 4)});
    const auto start = clock::now();
    EXPECT_FALSE(kb.hwi.getPressCounterFromDev(counters.data()));
    EXPECT_LT(clock::now() - start, hwi_test::oneTimeOut());
    EXPECT_EQ(kb.hwi.lastTransferFailure(), hwi::TransferFailure::NoAnswer);
    EXPECT_EQ(counters[0], 5);
    EXPECT_EQ(counters[1], 7);

    kb.device->setWriteFails(true);
    // The array is cleared to -1 first, so the 5 seen afterwards can only come from the held area
    // copied out on the failed write.
    counters.assign(104, -1);
    EXPECT_FALSE(kb.hwi.getPressCounterFromDev(counters.data()));
    EXPECT_EQ(kb.hwi.lastTransferFailure(), hwi::TransferFailure::NoAnswer);
    EXPECT_EQ(counters[0], 5);
}

// Each of the three failures, silence, pieces with no end marker, and an unplugged device, returns
// false before one time-out has passed.
TEST(AreaTransfers, FailuresEndWithFalseWithinTheTimeOut) {
    using clock = std::chrono::steady_clock;
    {
        OpenKeyboard silent;
        const auto start = clock::now();
        EXPECT_FALSE(silent.hwi.readKeyLightFromDev());
        EXPECT_LT(clock::now() - start, hwi_test::oneTimeOut());
    }
    {
        OpenKeyboard partial; // pieces but no end marker
        const auto values = colours();
        answer(partial, 0xE2, pieces(0xE0, values));
        EXPECT_FALSE(partial.hwi.readKeyLightFromDev());
        // The keyboard is new, so the area was all zeros, and a read with no end marker must leave
        // it so.
        EXPECT_EQ(lightOf(partial.hwi), std::vector<int>(312, 0)); // none of its pieces stay
    }
    {
        OpenKeyboard unplugged;
        // Resetting the attachment unplugs the in-memory device, so the write, the light read and
        // the counter read below must all fail without waiting long.
        unplugged.attachment.reset();
        auto values = colours();
        std::vector<int> counters(104);
        const auto start = clock::now();
        EXPECT_FALSE(unplugged.hwi.setKeyboardLightArea(values.data()));
        EXPECT_FALSE(unplugged.hwi.readKeyLightFromDev());
        EXPECT_FALSE(unplugged.hwi.getPressCounterFromDev(counters.data()));
        EXPECT_LT(clock::now() - start, hwi_test::oneTimeOut());
    }
}

} // namespace
