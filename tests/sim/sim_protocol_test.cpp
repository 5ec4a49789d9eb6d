// SPDX-License-Identifier: GPL-3.0-or-later
// The simulated keyboard driven with raw reports: what it stores, what it
// answers, and its faults.
#include "sim/link_clock.h"
#include "sim/sim_keyboard.h"
#include "sim/sim_options.h"

#include "hwi/protocol.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

using namespace hwi::protocol;
using platform::Report;
using sim::LinkEvent;
using sim::Model;
using sim::SimKeyboard;

namespace {

using Bytes = std::vector<std::uint8_t>;

// An output report carrying bytes 1..64.
Report outReport(const Bytes& block) {
    // Byte 0 stays zero and the block fills bytes 1..64. A block shorter than 64 bytes leaves the
    // rest of the report zero, and a longer one is cut at 64.
    Report r{};
    std::copy_n(block.begin(), std::min<std::size_t>(block.size(), 64), r.begin() + 1);
    return r;
}

// Bytes 0 and 1 stay zero and the command code sits at byte 2; the light and firmware reports
// below build their further fields from byte 3 on.
Report command(std::uint8_t code) {
    Report r{};
    r[2] = code;
    return r;
}

// An end marker is the code repeated to the end of the report. The key end starts at byte 2 and
// the light end at byte 1.
Report endOf(std::uint8_t code, std::size_t from) {
    Report r{};
    std::fill(r.begin() + static_cast<std::ptrdiff_t>(from), r.end(), code);
    return r;
}

// Every key record here is built on a 64-byte block whose leading bytes are given and whose
// remainder is zero.
Bytes block(std::initializer_list<std::uint8_t> head) {
    Bytes b(64, 0);
    std::copy(head.begin(), head.end(), b.begin());
    return b;
}

// Slots 0..207 map to layer s / 104 + 1 and key s % 104 + 1, so slot 104, for example, is layer 2,
// key 1. Byte 4 is type 0 and byte 5 is a count of zero codes.
Bytes emptySlot(int s) {
    return block({0, 0xF0, std::uint8_t(s / 104 + 1), std::uint8_t(s % 104 + 1), 0, 0});
}

// A macro record of `steps` codes without step delays: L = steps.
Bytes macro(int layer, int key, int steps) {
    // Each block holds up to 53 codes from byte 11 on, so blocks = ceil(steps / 53) with at least
    // one. For example, 53 steps give 105 / 53 = 1 block, 54 give 2, and 107 give 159 / 53 = 3.
    // Every block repeats the same header, with type 2 at byte 4 and the step count at byte 10.
    const std::size_t blocks = std::max(1, (steps + 52) / 53);
    Bytes bytes;
    for (std::size_t j = 0; j < blocks; ++j) {
        Bytes b = block({0, 0xF0, std::uint8_t(layer), std::uint8_t(key), 2, 3, 0, 0, 20, 0,
                         std::uint8_t(steps)});
        // Codes count up from 0x10 across the blocks, so a lost or reordered block changes the
        // bytes. The last block stops at the step count and stays zero after it.
        for (std::size_t i = 0; i < 53 && j * 53 + i < std::size_t(steps); ++i)
            b[11 + i] = std::uint8_t(0x10 + j * 53 + i);
        bytes.insert(bytes.end(), b.begin(), b.end());
    }
    return bytes;
}

// Cuts the bytes into 64-byte blocks, one report each. Callers pass whole blocks, as the helpers
// above produce.
std::vector<Report> blocksOf(const Bytes& bytes) {
    std::vector<Report> reports;
    for (std::size_t at = 0; at < bytes.size(); at += 64)
        reports.push_back(outReport(Bytes(bytes.begin() + at, bytes.begin() + at + 64)));
    return reports;
}

// Feeds the reports in order and gathers every reply into one list. The link event that each
// report returns is dropped here.
std::vector<Report> send(SimKeyboard& keyboard, const std::vector<Report>& reports) {
    std::vector<Report> replies;
    for (const auto& r : reports)
        keyboard.handleReport(r, replies);
    return replies;
}

// A whole key write: begin, the given blocks, end.
void writeKeys(SimKeyboard& keyboard, const std::vector<Bytes>& records) {
    // A write is framed by the begin command and the end marker; the tests below show that blocks
    // outside this frame are not stored.
    std::vector<Report> reports = {command(CMD_KEYS_BEGIN)};
    for (const auto& record : records)
        for (const auto& r : blocksOf(record))
            reports.push_back(r);
    reports.push_back(endOf(CMD_KEYS_END, 2));
    EXPECT_TRUE(send(keyboard, reports).empty()) << "a write is never answered";
}

// Drops byte 0, so index 1 of the result is byte 2 of the report, where the command code sits.
Bytes replyBytes(const Report& reply) {
    return Bytes(reply.begin() + 1, reply.end());
}

// Builds all 208 slots, in slot order, each as an empty type 0 record.
std::vector<Bytes> allEmpty() {
    std::vector<Bytes> records;
    for (int s = 0; s < 208; ++s)
        records.push_back(emptySlot(s));
    return records;
}

TEST(SimKeys, StoresEveryBlockOfAWriteAndReadsThemBackInSlotOrder) {
    SimKeyboard keyboard(Model::Vanta);
    // Slot 4 gets a type 0 record and slot 104 a type 1 record. Macros of one, two and three
    // blocks go to slots 103, 106 and 207, which are layer 1 key 104, layer 2 key 3 and layer 2
    // key 104.
    auto records = allEmpty();
    const Bytes normal = block({0, 0xF0, 1, 5, 0, 2, 0x41, 0x42});
    const Bytes continous = block({0, 0xF0, 2, 1, 1, 0x01, 0x2C, 1, 0x50});
    const Bytes oneBlock = macro(1, 104, 53), twoBlocks = macro(2, 3, 54),
                threeBlocks = macro(2, 104, 107);
    records[4] = normal;
    records[104] = continous;
    records[103] = oneBlock;
    records[106] = twoBlocks;
    records[207] = threeBlocks;
    writeKeys(keyboard, records);

    // Stored exactly as received.
    for (int s = 0; s < 208; ++s)
        EXPECT_EQ(keyboard.slot(s), records[std::size_t(s)]) << "slot " << s;

    // A read sends back every stored block, one reply each, in slot order. The one-block macro at
    // slot 103 counts with the ordinary slots.
    const auto replies = send(keyboard, {command(CMD_KEYS_READ)});
    // 206 one-block slots, the blocks of the two longer macros, the end marker.
    ASSERT_EQ(replies.size(), 206u + 2 + 3 + 1);
    Bytes expected;
    for (const auto& record : records)
        expected.insert(expected.end(), record.begin(), record.end());
    Bytes got;
    // The last reply is the end marker, so it is left out of the joined payload.
    for (std::size_t i = 0; i + 1 < replies.size(); ++i) {
        EXPECT_EQ(replies[i][0], 0) << "report ID";
        const Bytes r = replyBytes(replies[i]);
        got.insert(got.end(), r.begin(), r.end());
    }
    EXPECT_EQ(got, expected);
    EXPECT_EQ(replies.back()[1], CMD_KEYS_END); // r[0]
}

TEST(SimKeys, ReadOfAKeyboardNeverWrittenIsTheEndMarkerAlone) {
    // A Corv answers the read with its end marker even when no slot holds anything.
    SimKeyboard keyboard(Model::Corv);
    const auto replies = send(keyboard, {command(CMD_KEYS_READ)});
    ASSERT_EQ(replies.size(), 1u);
    EXPECT_EQ(replies[0][1], CMD_KEYS_END);
    for (int s = 0; s < 208; ++s)
        EXPECT_TRUE(keyboard.slot(s).empty());
}

TEST(SimKeys, BlocksThatNameNoSlotOrNoWriteAreNotStored) {
    // This is a valid type 0 record for layer 1, key 1 with one code. The cases below either spoil
    // one header byte of it or break the begin/end framing around it.
    const Bytes good = block({0, 0xF0, 1, 1, 0, 1, 0x04});
    struct Case {
        const char* what;
        std::vector<Report> reports;
    };
    // Layers outside 1..2, keys outside 1..104 and record type 5 are refused. A block before the
    // begin, a write that is never ended, or a second begin that restarts the write also leaves
    // every slot empty: nothing is stored before the end marker, and a new begin drops the blocks
    // taken so far.
    const std::vector<Case> cases = {
        {"layer 0",
         {command(CMD_KEYS_BEGIN), outReport(block({0, 0xF0, 0, 1, 0, 1, 4})),
          endOf(CMD_KEYS_END, 2)}},
        {"layer 3",
         {command(CMD_KEYS_BEGIN), outReport(block({0, 0xF0, 3, 1, 0, 1, 4})),
          endOf(CMD_KEYS_END, 2)}},
        {"key 0",
         {command(CMD_KEYS_BEGIN), outReport(block({0, 0xF0, 1, 0, 0, 1, 4})),
          endOf(CMD_KEYS_END, 2)}},
        {"key 105",
         {command(CMD_KEYS_BEGIN), outReport(block({0, 0xF0, 1, 105, 0, 1, 4})),
          endOf(CMD_KEYS_END, 2)}},
        {"type 5",
         {command(CMD_KEYS_BEGIN), outReport(block({0, 0xF0, 1, 1, 5, 1, 4})),
          endOf(CMD_KEYS_END, 2)}},
        {"no begin", {outReport(good), endOf(CMD_KEYS_END, 2)}},
        {"no end", {command(CMD_KEYS_BEGIN), outReport(good)}},
        {"begin again",
         {command(CMD_KEYS_BEGIN), outReport(good), command(CMD_KEYS_BEGIN),
          endOf(CMD_KEYS_END, 2)}},
    };
    for (const auto& c : cases) {
        // Each case uses a fresh keyboard, so one case's slots cannot hide another's failure.
        SimKeyboard keyboard(Model::Vanta);
        send(keyboard, c.reports);
        for (int s = 0; s < 208; ++s)
            ASSERT_TRUE(keyboard.slot(s).empty()) << c.what << ", slot " << s;
    }
}

TEST(SimKeys, AMacroCutShortIsDroppedAndTheNextSlotKept) {
    SimKeyboard keyboard(Model::Vanta);
    const Bytes twoBlocks = macro(1, 1, 54);
    const Bytes next = emptySlot(1);
    // Only the first of the macro's two blocks is sent before a block for slot 1, so the macro
    // meant for slot 0 lacks its second block.
    send(keyboard, {command(CMD_KEYS_BEGIN), blocksOf(twoBlocks)[0], outReport(next),
                    endOf(CMD_KEYS_END, 2)});
    EXPECT_TRUE(keyboard.slot(0).empty());
    EXPECT_EQ(keyboard.slot(1), next);
    // A later write keeps the slots it does not mention.
    writeKeys(keyboard, {twoBlocks});
    // Sent whole, the same two blocks are now stored at slot 0.
    EXPECT_EQ(keyboard.slot(0), twoBlocks);
    EXPECT_EQ(keyboard.slot(1), next);
}

TEST(SimLight, StoresAWriteAndAnswersAReadInSixPieces) {
    SimKeyboard keyboard(Model::Vanta);
    // Fills 312 bytes of light with i * 7 + 1, which wraps modulo 256 and gives a pattern in which
    // a shifted or swapped piece shows.
    std::array<std::uint8_t, 312> area;
    for (std::size_t i = 0; i < area.size(); ++i)
        area[i] = std::uint8_t(i * 7 + 1);
    std::vector<Report> reports = {command(CMD_LIGHT_BEGIN)};
    // Pieces hold at most 61 bytes, with the count in byte 3 and the data from byte 4. So 312
    // bytes make five pieces of 61 and one of 7, and with begin and end that is 8 reports.
    for (std::size_t p = 0; p < 312; p += 61) {
        const std::size_t n = std::min<std::size_t>(61, 312 - p);
        Report r = command(CMD_LIGHT_DATA);
        r[3] = std::uint8_t(n);
        std::copy_n(area.begin() + p, n, r.begin() + 4);
        reports.push_back(r);
    }
    reports.push_back(endOf(CMD_LIGHT_END, 1));
    ASSERT_EQ(reports.size(), 8u);
    EXPECT_TRUE(send(keyboard, reports).empty());
    EXPECT_EQ(keyboard.light(), area);

    // The read answers in the same layout as the write: code at byte 2, count at byte 3 and data
    // from byte 4. Through replyBytes these appear one index earlier.
    const auto replies = send(keyboard, {command(CMD_LIGHT_READ)});
    ASSERT_EQ(replies.size(), 7u);
    std::size_t p = 0;
    for (std::size_t i = 0; i < 6; ++i) {
        const Bytes r = replyBytes(replies[i]);
        EXPECT_EQ(r[1], CMD_LIGHT_DATA);
        const std::size_t n = r[2];
        EXPECT_EQ(n, i < 5 ? 61u : 7u);
        EXPECT_TRUE(std::equal(r.begin() + 3, r.begin() + 3 + n, area.begin() + p))
            << "piece " << i;
        p += n;
    }
    // A seventh reply closes the read with the light end marker.
    EXPECT_EQ(replyBytes(replies[6])[1], CMD_LIGHT_END);
}

TEST(SimLight, PiecesNeverReachBeyondTheReportOrTheArea) {
    SimKeyboard keyboard(Model::Vanta);
    // A count of 200 is more than the 61 data bytes from byte 4 to the end of the report, so at
    // most 61 may be taken from each piece.
    Report tooLong = command(CMD_LIGHT_DATA);
    tooLong[3] = 200; // more than the 61 bytes a report holds
    std::fill(tooLong.begin() + 4, tooLong.end(), 0xAB);
    std::vector<Report> reports = {command(CMD_LIGHT_BEGIN)};
    for (int i = 0; i < 7; ++i) // 7 x 61 = 427 bytes offered for 312
        reports.push_back(tooLong);
    reports.push_back(endOf(CMD_LIGHT_END, 1));
    // The pieces offer 427 bytes, but after 312 the area is full and the rest must be dropped.
    // Every stored byte then carries the 0xAB fill, with nothing taken from outside the report.
    send(keyboard, reports);
    for (auto byte : keyboard.light())
        ASSERT_EQ(byte, 0xAB);

    // Data outside a write, or a write without its end, changes nothing.
    SimKeyboard other(Model::Vanta);
    // The first piece and the end marker come before any begin, and the last begin is never ended,
    // so this keyboard's light keeps its initial zeros.
    send(other, {tooLong, endOf(CMD_LIGHT_END, 1), command(CMD_LIGHT_BEGIN), tooLong});
    for (auto byte : other.light())
        ASSERT_EQ(byte, 0);
}

TEST(SimCounters, AnswersInPiecesOfAtMost61BytesLeastSignificantFirst) {
    SimKeyboard keyboard(Model::Vanta);
    // Counters are numbered by key, 1..104; keys 0 and 105 are refused.
    ASSERT_TRUE(keyboard.setCounter(1, 528));
    ASSERT_TRUE(keyboard.setCounter(104, 0xA1B2C3D4));
    EXPECT_FALSE(keyboard.setCounter(0, 1));
    EXPECT_FALSE(keyboard.setCounter(105, 1));
    // The counters form a 416-byte area, four bytes per key, sent as six 61-byte pieces and one of
    // 50. Each piece has CMD_COUNTERS_READ at byte 2 and its count at byte 3.
    const auto replies = send(keyboard, {command(CMD_COUNTERS_READ)});
    ASSERT_EQ(replies.size(), 8u); // 6 x 61 + 50, then the end
    Bytes area;
    for (std::size_t i = 0; i < 7; ++i) {
        const Bytes r = replyBytes(replies[i]);
        EXPECT_EQ(r[1], CMD_COUNTERS_READ);
        EXPECT_EQ(r[2], i < 6 ? 61 : 50);
        area.insert(area.end(), r.begin() + 3, r.begin() + 3 + r[2]);
    }
    // The counter read is closed with the light end marker code, not a counter code.
    EXPECT_EQ(replyBytes(replies[7])[1], CMD_LIGHT_END);
    ASSERT_EQ(area.size(), 416u);
    // Key 1 comes first, and its 528 = 0x0210 is sent as 10 02 00 00, least significant byte
    // first. Key 104 fills the last four bytes.
    EXPECT_EQ(Bytes(area.begin(), area.begin() + 4), (Bytes{0x10, 0x02, 0x00, 0x00}));
    EXPECT_EQ(Bytes(area.end() - 4, area.end()), (Bytes{0xD4, 0xC3, 0xB2, 0xA1}));
}

// A firmware line report from the record's bytes (without the checksum,
// which is added unless `spoil` changes it).
Report line(Bytes record, int spoil = 0) {
    // The checksum makes the record's bytes plus itself sum to zero modulo 256. For kData the sum
    // is 844, whose low byte 0x4C gives 0x100 - 0x4C = 0xB4, and 844 + 0xB4 = 1024. A low byte of
    // zero gives 0x100, which the uint8_t cast turns into 0. A spoil of 1 shifts the checksum by
    // one, so the total no longer ends in zero.
    unsigned sum = 0;
    for (auto b : record)
        sum += b;
    record.push_back(std::uint8_t(0x100 - (sum & 0xFF) + spoil));
    Report r = command(CMD_FIRMWARE_LINE);
    // The record goes in from byte 3 on, after the command at byte 2. Its first byte is the data
    // length, which the overlong case below sets on its own.
    std::copy(record.begin(), record.end(), r.begin() + 3);
    return r;
}

// The record type sits in the fourth byte of a record: 0 for kData and 1 for kEndOfFile.
// kEndOfFile has a length of 0 and is the record that completes an image in the cases below.
const Bytes kData = {0x04, 0x00, 0x10, 0x00, 0xDE, 0xAD, 0xBE, 0xEF};
const Bytes kEndOfFile = {0x00, 0x00, 0x00, 0x01};

TEST(SimFirmware, ChecksEveryRecordAndRestartsOnlyOnASoundImage) {
    struct Case {
        const char* what;
        std::vector<Report> lines;
        std::uint64_t sound, rejected;
        bool complete;
    };
    Report overlong = command(CMD_FIRMWARE_LINE);
    // From byte 3 a report carries 62 bytes, and a record needs its data plus five more bytes. So
    // 58 data bytes need 63, and the record is rejected.
    overlong[3] = 58; // 58 data bytes + 5 do not fit the 62 a report carries
    // lines counts accepted records and rejected counts refused ones. One refused record leaves
    // the image incomplete even when the end of file follows. Only a complete image restarts the
    // keyboard and takes up the next version.
    const std::vector<Case> cases = {
        {"sound", {line(kData), line(kData), line(kEndOfFile)}, 3, 0, true},
        {"bad checksum", {line(kData), line(kData, 1), line(kEndOfFile)}, 2, 1, false},
        {"record longer than a report", {overlong, line(kEndOfFile)}, 1, 1, false},
        {"unknown record type", {line({0x00, 0x00, 0x00, 0x06}), line(kEndOfFile)}, 1, 1, false},
        {"no end of file yet", {line(kData)}, 1, 0, false},
    };
    for (const auto& c : cases) {
        SimKeyboard keyboard(Model::Vanta);
        // The keyboard starts at XRGB V1.00 and switches to this version only on the restart that
        // ends a complete image.
        ASSERT_TRUE(keyboard.setNextVersion("XRGB V2.00"));
        LinkEvent last = LinkEvent::None;
        std::vector<Report> replies;
        for (const auto& r : c.lines)
            last = keyboard.handleReport(r, replies);
        // Firmware lines are not answered, whether accepted or refused.
        EXPECT_TRUE(replies.empty()) << c.what;
        const auto status = keyboard.firmware();
        EXPECT_EQ(status.lines, c.sound) << c.what;
        EXPECT_EQ(status.rejected, c.rejected) << c.what;
        EXPECT_EQ(status.complete, c.complete) << c.what;
        EXPECT_EQ(last, c.complete ? LinkEvent::Restart : LinkEvent::None) << c.what;
        EXPECT_EQ(keyboard.version(), c.complete ? "XRGB V2.00" : "XRGB V1.00") << c.what;
    }
}

// A keyboard that takes nothing: a sound image leaves no trace, no restart
// follows, and the keyboard goes on answering (so that only a wait for the
// restart can tell that the download did not arrive).
TEST(SimFirmware, TheIgnoreFaultTakesNoLineAndNeverRestarts) {
    SimKeyboard keyboard(Model::Vanta);
    ASSERT_TRUE(keyboard.setNextVersion("XRGB V2.00"));
    sim::Faults faults;
    std::string error;
    ASSERT_TRUE(sim::parseFault("ignore-firmware", faults, error)) << error;
    // With the ignore fault set, the three lines of a sound image follow.
    keyboard.setFaults(faults);
    std::vector<Report> replies;
    for (const auto& r : {line(kData), line(kData), line(kEndOfFile)})
        EXPECT_EQ(keyboard.handleReport(r, replies), LinkEvent::None);
    EXPECT_TRUE(replies.empty());
    // No line is counted, the image does not complete, and the version is unchanged.
    EXPECT_EQ(keyboard.firmware().lines, 0u);
    EXPECT_FALSE(keyboard.firmware().complete);
    EXPECT_EQ(keyboard.version(), "XRGB V1.00");
    // The keyboard still answers other commands after the ignored download.
    keyboard.handleReport(command(CMD_VERSION_READ), replies);
    ASSERT_EQ(replies.size(), 1u);
    EXPECT_EQ(replyBytes(replies[0])[1], CMD_VERSION_READ);
}

TEST(SimFirmware, ANewDownloadStartsCountingAfreshAndTheVersionStaysWithoutANextOne) {
    SimKeyboard keyboard(Model::Corv);
    std::vector<Report> replies;
    // An end-of-file record with no data before it still completes an image and restarts the
    // keyboard. With no next version set, the Corv keeps its own version.
    EXPECT_EQ(keyboard.handleReport(line(kEndOfFile), replies), LinkEvent::Restart);
    EXPECT_EQ(keyboard.version(), "XLED V1.00");
    // The next line after a completed image counts as the first line of a new download, and
    // complete is cleared.
    keyboard.handleReport(line(kData), replies);
    EXPECT_EQ(keyboard.firmware().lines, 1u);
    EXPECT_FALSE(keyboard.firmware().complete);
}

TEST(SimFaults, EachFaultActsFromItsReport) {
    // The same version read is sent five times, so each fault's effect can be placed on the report
    // where it starts.
    const Report version = command(CMD_VERSION_READ);
    struct Case {
        const char* fault;
        // Per report 1..5: replies expected, and the event.
        std::array<std::size_t, 5> replies;
        std::array<LinkEvent, 5> events;
    };
    constexpr auto N = LinkEvent::None;
    // silent-after=2 answers two reports, then none. disconnect-after=3 swallows the third report
    // with a disconnect event and answers again after it. leave-after=2 restarts on the second
    // report without answering. garbage-every=2 answers every report but spoils the second and
    // fourth replies. silent answers nothing.
    const Case cases[] = {
        {"silent-after=2", {1, 1, 0, 0, 0}, {N, N, N, N, N}},
        {"disconnect-after=3", {1, 1, 0, 1, 1}, {N, N, LinkEvent::Disconnect, N, N}},
        {"leave-after=2", {1, 0, 1, 1, 1}, {N, LinkEvent::Restart, N, N, N}},
        {"garbage-every=2", {1, 1, 1, 1, 1}, {N, N, N, N, N}},
        {"silent", {0, 0, 0, 0, 0}, {N, N, N, N, N}},
    };
    for (const auto& c : cases) {
        SimKeyboard keyboard(Model::Vanta);
        sim::Faults faults;
        std::string error;
        ASSERT_TRUE(sim::parseFault(c.fault, faults, error)) << error;
        keyboard.setFaults(faults);
        for (std::size_t i = 0; i < 5; ++i) {
            std::vector<Report> replies;
            EXPECT_EQ(keyboard.handleReport(version, replies), c.events[i])
                << c.fault << " report " << i + 1;
            ASSERT_EQ(replies.size(), c.replies[i]) << c.fault << " report " << i + 1;
            if (replies.empty())
                continue;
            // Reports are counted from 1, so with garbage-every=2 the replies to reports 2 and 4
            // are the garbage ones.
            const bool garbage = faults.garbageEvery && (i + 1) % faults.garbageEvery == 0;
            const Bytes r = replyBytes(replies[0]);
            if (garbage) {
                // Nothing a reader takes for a reply or an end marker.
                for (std::uint8_t code : {CMD_VERSION_READ, CMD_KEYS_END, CMD_KEY_RECORD,
                                          CMD_LIGHT_END, CMD_LIGHT_DATA, CMD_COUNTERS_READ}) {
                    EXPECT_NE(r[0], code) << c.fault;
                    EXPECT_NE(r[1], code) << c.fault;
                }
            } else {
                EXPECT_EQ(r[1], CMD_VERSION_READ) << c.fault << " report " << i + 1;
            }
        }
        // Every report counts as taken, whether or not it was answered.
        EXPECT_EQ(keyboard.reportsTaken(), 5u);
    }
}

// The keyboard with one fault as the command line gives it.
void setFault(SimKeyboard& keyboard, const std::string& text) {
    // A refused fault text fails the test and returns from this helper before setFaults, so the
    // keyboard stays without faults.
    sim::Faults faults;
    std::string error;
    ASSERT_TRUE(sim::parseFault(text, faults, error)) << error;
    keyboard.setFaults(faults);
}

// A type 0 record of one code for every slot; the code tells writes apart.
std::vector<Bytes> oneCodeEach(std::uint8_t code) {
    // Each slot gets a one-code type 0 record, so writes with different codes show which write a
    // slot came from.
    std::vector<Bytes> records;
    for (int s = 0; s < 208; ++s)
        records.push_back(
            block({0, 0xF0, std::uint8_t(s / 104 + 1), std::uint8_t(s % 104 + 1), 0, 1, code}));
    return records;
}

TEST(SimFaults, DropRecordKeepsTheNthRecordsSlotAsItWasInEveryWrite) {
    struct Case {
        const char* what;
        const char* fault;
        std::vector<std::pair<int, int>> macros; // slot, steps
        int keeps;                               // the slot left as it was, -1 none
    };
    // drop-record counts records, not blocks: n = 1 keeps slot 0 and n = 208 keeps slot 207.
    // Before the fifth record come slot 0, slot 1's three-block macro, slot 2 and slot 3's
    // two-block macro, and slot 4 is still the one kept. Dropping slot 2's macro takes its second
    // block with it. n = 209 is past the 208 records, so nothing is dropped.
    const Case cases[] = {
        {"first", "drop-record=1", {}, 0},
        {"last", "drop-record=208", {}, 207},
        // Seven blocks before the fifth record: each macro counts once.
        {"after macros", "drop-record=5", {{1, 107}, {3, 54}}, 4},
        // Its further block is taken with it, not stored as a record of its own.
        {"a macro itself", "drop-record=3", {{2, 54}, {3, 107}}, 2},
        {"beyond the write", "drop-record=209", {{0, 54}}, -1},
    };
    for (const auto& c : cases) {
        SimKeyboard keyboard(Model::Vanta);
        // The first write runs before the fault is set, so every slot holds code 0x04 and the
        // dropped slot must go on showing it.
        const auto before = oneCodeEach(0x04);
        writeKeys(keyboard, before);
        setFault(keyboard, c.fault);
        // Two writes are made with the fault set, so the same record must be dropped in each, not
        // only in the first.
        for (const std::uint8_t code : {0x05, 0x06}) {
            auto records = oneCodeEach(code);
            for (const auto& [s, steps] : c.macros)
                records[std::size_t(s)] = macro(s / 104 + 1, s % 104 + 1, steps);
            writeKeys(keyboard, records);
            for (int s = 0; s < 208; ++s)
                ASSERT_EQ(keyboard.slot(s), (s == c.keeps ? before : records)[std::size_t(s)])
                    << c.what << ", write of code " << int(code) << ", slot " << s;
        }
    }
    // A slot never written stays empty, and the read leaves it out.
    SimKeyboard keyboard(Model::Corv);
    // On a fresh Corv the dropped second record leaves slot 1 never written, so the read answers
    // 207 blocks and the end marker.
    setFault(keyboard, "drop-record=2");
    writeKeys(keyboard, allEmpty());
    EXPECT_TRUE(keyboard.slot(1).empty());
    EXPECT_EQ(send(keyboard, {command(CMD_KEYS_READ)}).size(), 207u + 1);
}

TEST(SimFaults, FlipSlotChangesThatSlotsFirstCodeInEveryReadAndNothingStored) {
    struct Case {
        const char* what;
        int slot;
        Bytes written; // empty: never written
        Bytes readsAs;
    };
    // A three-block macro at layer 2, key 104 (slot 207); its first code sits at byte 11.
    const Bytes longMacro = macro(2, 104, 107);
    Bytes longMacroFlipped = longMacro;
    longMacroFlipped[11] = 0x04;
    // The first code reads as 0x04, or as 0x05 when it already is 0x04, so the read differs from
    // what is stored. For type 1 the code count is at byte 7 with the codes after it, and a count
    // of zero reads as one code 0x04. In a macro only byte 11 of the first block changes. An empty
    // or never-written slot reads as a type 0 record of that slot's layer and key with the one
    // code 0x04.
    const Case cases[] = {
        {"type 0", 4, block({0, 0xF0, 1, 5, 0, 2, 0x41, 0x42}),
         block({0, 0xF0, 1, 5, 0, 2, 0x04, 0x42})},
        {"type 0 starting with code 4", 5, block({0, 0xF0, 1, 6, 0, 2, 0x04, 0x04}),
         block({0, 0xF0, 1, 6, 0, 2, 0x05, 0x04})},
        {"type 1", 104, block({0, 0xF0, 2, 1, 1, 0x01, 0x2C, 1, 0x50}),
         block({0, 0xF0, 2, 1, 1, 0x01, 0x2C, 1, 0x04})},
        {"type 1 without codes", 150, block({0, 0xF0, 2, 47, 1, 0x00, 0x10, 0}),
         block({0, 0xF0, 2, 47, 1, 0x00, 0x10, 1, 0x04})},
        {"macro of three blocks", 207, longMacro, longMacroFlipped},
        {"empty", 0, emptySlot(0), block({0, 0xF0, 1, 1, 0, 1, 0x04})},
        {"never written", 99, {}, block({0, 0xF0, 1, 100, 0, 1, 0x04})},
    };
    for (const auto& c : cases) {
        SimKeyboard keyboard(Model::Vanta);
        auto written = allEmpty();
        written[std::size_t(c.slot)] = c.written;
        // For a slot never written, its record is removed from the write, so the write holds 207
        // records and that slot stays empty.
        if (c.written.empty())
            written.erase(written.begin() + c.slot);
        writeKeys(keyboard, written);
        // The stored state is taken before the fault is set, to show that the fault changes reads
        // and nothing saved.
        const std::string state = keyboard.saveState();
        // flip-slot counts slots from 1, so slot index s is named s + 1.
        setFault(keyboard, "flip-slot=" + std::to_string(c.slot + 1));

        auto reads = allEmpty();
        // The expected read is all empty records with the flipped slot's reading put in its place.
        // A never-written slot appears there too, since the fault makes it answer.
        reads[std::size_t(c.slot)] = c.readsAs;
        Bytes expected;
        for (const auto& record : reads)
            expected.insert(expected.end(), record.begin(), record.end());
        // Two reads in a row give the same changed answer, so the fault acts on every read, not
        // once.
        for (int read = 1; read <= 2; ++read) {
            const auto replies = send(keyboard, {command(CMD_KEYS_READ)});
            ASSERT_FALSE(replies.empty());
            EXPECT_EQ(replies.back()[1], CMD_KEYS_END) << c.what;
            Bytes got;
            for (std::size_t i = 0; i + 1 < replies.size(); ++i) {
                const Bytes r = replyBytes(replies[i]);
                got.insert(got.end(), r.begin(), r.end());
            }
            EXPECT_EQ(got, expected) << c.what << ", read " << read;
        }
        // The stored slot and the saved state still match what was written; only the reply was
        // altered.
        EXPECT_EQ(keyboard.slot(c.slot), c.written) << c.what;
        EXPECT_EQ(keyboard.saveState(), state) << c.what;
    }
}

TEST(SimFaults, WipeOnUpdateEmptiesKeysAndLightWhenADownloadRestartsTheKeyboard) {
    struct Case {
        const char* what;
        bool fault;
        std::vector<Report> lines;
        bool restarts, wiped;
    };
    // Keys and light are wiped only with the fault set and only on a restart by a complete image.
    // A spoilt image, or one without its end of file, leaves them as written.
    const Case cases[] = {
        {"sound image", true, {line(kData), line(kEndOfFile)}, true, true},
        {"without the fault", false, {line(kData), line(kEndOfFile)}, true, false},
        {"spoilt image", true, {line(kData, 1), line(kEndOfFile)}, false, false},
        {"no end of file yet", true, {line(kData)}, false, false},
    };
    for (const auto& c : cases) {
        SimKeyboard keyboard(Model::Vanta);
        auto records = allEmpty();
        // Slot 4 holds one block and slot 106 a two-block macro, so an unwiped read answers 207 +
        // 2 blocks plus the end.
        records[4] = block({0, 0xF0, 1, 5, 0, 1, 0x41});
        records[106] = macro(2, 3, 54);
        writeKeys(keyboard, records);
        Report data = command(CMD_LIGHT_DATA);
        data[3] = 3;
        // Writes three bytes of light at the start of the area; the rest stays zero.
        data[4] = 0xFF, data[5] = 0x80, data[6] = 0x01;
        send(keyboard, {command(CMD_LIGHT_BEGIN), data, endOf(CMD_LIGHT_END, 1)});
        const auto light = keyboard.light();
        ASSERT_TRUE(keyboard.setCounter(7, 99));
        ASSERT_TRUE(keyboard.setNextVersion("XRGB V2.00"));
        if (c.fault)
            setFault(keyboard, "wipe-on-update");

        LinkEvent last = LinkEvent::None;
        std::vector<Report> replies;
        for (const auto& r : c.lines)
            last = keyboard.handleReport(r, replies);
        EXPECT_EQ(last, c.restarts ? LinkEvent::Restart : LinkEvent::None) << c.what;
        for (int s = 0; s < 208; ++s)
            ASSERT_EQ(keyboard.slot(s), c.wiped ? Bytes() : records[std::size_t(s)])
                << c.what << ", slot " << s;
        // A wiped light area compares equal to a value-initialized array of the same type, all
        // zeros.
        EXPECT_EQ(keyboard.light(), c.wiped ? decltype(light){} : light) << c.what;
        EXPECT_EQ(send(keyboard, {command(CMD_KEYS_READ)}).size(), c.wiped ? 1u : 207u + 2 + 1)
            << c.what;
        // Counters survive the wipe; index 6 holds key 7.
        EXPECT_EQ(keyboard.counters()[6], 99u) << c.what;
        // The version follows the restart, with or without the wipe.
        EXPECT_EQ(keyboard.version(), c.restarts ? "XRGB V2.00" : "XRGB V1.00") << c.what;
    }
}

TEST(SimOptions, FaultsAndCountersAreParsedOrRefused) {
    // A fault that takes a number needs one above zero written in digits, and a flag fault takes
    // no value. drop-record accepts 210, past the 208 slots, while flip-slot is held to 1..208.
    const std::pair<const char*, bool> faults[] = {
        {"busy", true},
        {"denied", true},
        {"silent", true},
        {"silent-after=1", true},
        {"disconnect-after=10", true},
        {"leave-after=4", true},
        {"leave-after=0", false},
        {"ignore-firmware", true},
        {"ignore-firmware=1", false},
        {"garbage-every=3", true},
        {"silent-after=0", false},
        {"silent-after=", false},
        {"garbage-every=x", false},
        {"disconnect-after=-1", false},
        {"loud", false},
        {"drop-record=1", true},
        {"drop-record=210", true},
        {"drop-record=0", false},
        {"drop-record=", false},
        {"drop-record", false},
        {"flip-slot=1", true},
        {"flip-slot=208", true},
        {"flip-slot=0", false},
        {"flip-slot=209", false},
        {"flip-slot=-1", false},
        {"flip-slot=3x", false},
        {"wipe-on-update", true},
        {"wipe-on-update=1", false},
    };
    for (const auto& [text, ok] : faults) {
        sim::Faults parsed;
        std::string error;
        EXPECT_EQ(sim::parseFault(text, parsed, error), ok) << text;
        // The error text is filled exactly when a fault is refused.
        EXPECT_EQ(error.empty(), ok) << text;
    }
    {
        sim::Faults parsed;
        std::string error;
        EXPECT_FALSE(sim::parseFault("flip-slot=209", parsed, error));
        EXPECT_NE(error.find("1 to 208"), std::string::npos) << error;
        // The error states the allowed range, and the Faults value passed in keeps its zero
        // flipSlot.
        EXPECT_EQ(parsed.flipSlot, 0u) << "a refused fault changes nothing";
    }
    // A setting is key=value, with the key in 1..104 and the value within 32 bits unsigned:
    // 4294967295 passes and 4294967296 is refused.
    const std::pair<const char*, bool> settings[] = {
        {"1=0", true},           {"104=4294967295", true},
        {"0=1", false},          {"105=1", false},
        {"3=4294967296", false}, {"3", false},
        {"=3", false},           {"3=", false},
    };
    for (const auto& [text, ok] : settings) {
        int key = 0;
        std::uint32_t value = 0;
        std::string error;
        EXPECT_EQ(sim::parseCounterSetting(text, key, value, error), ok) << text;
    }
    // Builds a bracketed list of 104 values, separated by commas with a newline after every tenth
    // (when i % 10 is zero), so both separators are accepted.
    std::string list = "[";
    for (int i = 1; i <= 104; ++i)
        list += std::to_string(i * 1000) + (i % 10 ? ", " : "\n");
    list += "]";
    std::array<std::uint32_t, 104> counters{};
    std::string error;
    ASSERT_TRUE(sim::parseCounterList(list, counters, error)) << error;
    EXPECT_EQ(counters[0], 1000u);
    EXPECT_EQ(counters[103], 104000u);
    // "1 2 3" is refused and the counters from the accepted list stay as they were. Text after the
    // closing bracket is refused too.
    EXPECT_FALSE(sim::parseCounterList("1 2 3", counters, error));
    EXPECT_EQ(counters[0], 1000u) << "a refused list changes nothing";
    EXPECT_FALSE(sim::parseCounterList(list + " 5", counters, error));
}

TEST(SimState, HoldsTheBlocksLightCountersAndFirmwareAfterTransfers) {
    SimKeyboard keyboard(Model::Vanta);
    auto records = allEmpty();
    records[4] = block({0, 0xF0, 1, 5, 0, 1, 0x41});
    records[106] = macro(2, 3, 54);
    writeKeys(keyboard, records);
    send(keyboard, {command(CMD_LIGHT_BEGIN),
                    [] {
                        Report r = command(CMD_LIGHT_DATA);
                        r[3] = 2;
                        r[4] = 0xFF;
                        r[5] = 0x80;
                        return r;
                    }(),
                    endOf(CMD_LIGHT_END, 1)});
    keyboard.setCounter(2, 77);
    // Two sound lines, data then end of file, complete the image. With no next version set, the
    // saved version stays XRGB V1.00.
    send(keyboard, {line(kData), line(kEndOfFile)});

    // The saved state is JSON with slots and light as hexadecimal strings: 128 characters per
    // 64-byte block and 624 for the 312 bytes of light.
    const auto state = nlohmann::json::parse(keyboard.saveState());
    EXPECT_EQ(state["model"], "vanta");
    EXPECT_EQ(state["version"], "XRGB V1.00");
    ASSERT_EQ(state["slots"].size(), 208u);
    EXPECT_EQ(state["slots"][4], "00f0010500014100" + std::string(112, '0'));
    EXPECT_EQ(state["slots"][0], "00f0010100" + std::string(118, '0'));
    EXPECT_EQ(state["slots"][106].get<std::string>().size(), 2u * 128);
    // The second block of the slot-106 macro starts at character 128 and repeats the header; its
    // last byte, 0x36, is the 54 steps.
    EXPECT_EQ(state["slots"][106].get<std::string>().substr(128, 22), "00f0020302030000140036");
    EXPECT_EQ(state["light"], "ff80" + std::string(620, '0'));
    ASSERT_EQ(state["counters"].size(), 104u);
    // Counter index 1 is key 2, the one set to 77.
    EXPECT_EQ(state["counters"][1], 77);
    EXPECT_EQ(state["firmware"]["lines"], 2);
    EXPECT_EQ(state["firmware"]["complete"], true);

    SimKeyboard again(Model::Vanta);
    std::string error;
    // Loading the saved state into a fresh Vanta and saving again gives the same text, and the
    // macro comes back with both blocks.
    ASSERT_TRUE(again.loadState(keyboard.saveState(), error)) << error;
    EXPECT_EQ(again.saveState(), keyboard.saveState());
    EXPECT_EQ(again.slot(106), records[106]);
}

TEST(SimState, MalformedFieldsAreRefusedWithTheirName) {
    // Every case starts from the state a new Corv saves, with one field replaced.
    const auto base = nlohmann::json::parse(SimKeyboard(Model::Corv).saveState());
    const auto with = [&](const char* field, nlohmann::json value) {
        auto state = base;
        state[field] = std::move(value);
        return state;
    };
    auto slots = base["slots"];
    const std::string normal = "00f0010500014100" + std::string(112, '0');
    struct Case {
        nlohmann::json state;
        const char* mentions;
    };
    // Replaces one slot's text in the saved list and keeps the other 207.
    auto slot = [&](std::size_t s, const std::string& text) {
        auto list = slots;
        list[s] = text;
        return with("slots", list);
    };
    // Slot errors name the index: 126 characters are not whole blocks, "zz" is not hexadecimal,
    // slot 4's block sits at slot 5, a zero block is not a record block, and a macro's first block
    // alone is cut short. Light of 622 characters, 103 counters, counters above 32 bits or below
    // zero, firmware with lines alone or as a number, and format 99 are refused by field name.
    const std::vector<Case> cases = {
        {with("slots", nlohmann::json::array()), "\"slots\""},
        {slot(4, normal.substr(2)), "\"slots\"[4]"},        // not whole blocks
        {slot(4, "zz" + normal.substr(2)), "\"slots\"[4]"}, // not hexadecimal
        {slot(5, normal), "\"slots\"[5]"},                  // the block of another slot
        {slot(0, std::string(128, '0')), "\"slots\"[0]"},   // not a record block
        {slot(0,
              [] {
                  const Bytes b = macro(1, 1, 54);
                  std::string t;
                  // Hex-encodes the first 64 bytes, two lowercase digits per byte, high nibble
                  // first.
                  for (std::size_t i = 0; i < 64; ++i) // only the first of its two blocks
                      t += "0123456789abcdef"[b[i] >> 4], t += "0123456789abcdef"[b[i] & 15];
                  return t;
              }()),
         "\"slots\"[0]"},
        {with("light", std::string(622, '0')), "\"light\""},
        {with("counters", std::vector<int>(103, 0)), "\"counters\""},
        {with("counters", std::vector<long long>(104, 4294967296LL)), "\"counters\"[0]"},
        {with("counters", std::vector<int>(104, -1)), "\"counters\"[0]"},
        {with("firmware", {{"lines", 3}}), "\"firmware\""},
        {with("firmware", 7), "\"firmware\""},
        {with("format", 99), "\"format\""},
    };
    for (const auto& c : cases) {
        SimKeyboard keyboard(Model::Corv);
        // Key 1 is set to 5 before each load, so a refused load can be seen to leave the counters
        // alone.
        keyboard.setCounter(1, 5);
        std::string error;
        EXPECT_FALSE(keyboard.loadState(c.state.dump(), error)) << c.mentions;
        EXPECT_NE(error.find(c.mentions), std::string::npos) << error;
        EXPECT_EQ(keyboard.counters()[0], 5u) << "a refused state changes nothing";
    }
    // Fields left out start empty.
    std::string counters = "9";
    // Builds 104 counters, with key 1 at 9 and the rest at 0. Slots, light and firmware are left
    // out of the text.
    for (int i = 1; i < 104; ++i)
        counters += ", 0";
    SimKeyboard keyboard(Model::Corv);
    std::string error;
    EXPECT_TRUE(keyboard.loadState(
        R"({"model": "corv", "version": "V2", "counters": [)" + counters + "]}", error))
        << error;
    EXPECT_EQ(keyboard.counters()[0], 9u);
    EXPECT_EQ(keyboard.version(), "V2");
    EXPECT_TRUE(keyboard.slot(0).empty());
}

TEST(SimLinkClock, OneReportPerFrameEachWayWithoutAddingLateWakeUps) {
    using namespace std::chrono;
    // The clock starts 100 s after the clock's zero point, with a frame of 1000 microseconds.
    const auto t0 = steady_clock::time_point{} + seconds(100);
    sim::LinkClock clock(microseconds(1000), t0);
    // A burst of writes, each sent a little after the previous one returned:
    // they still go one frame apart.
    auto taken = clock.takeOut(t0 + microseconds(10));
    // A report offered 10 microseconds into the first frame is taken at that frame's end, t0 +
    // 1000.
    EXPECT_EQ(taken, t0 + microseconds(1000));
    for (int i = 2; i <= 210; ++i) {
        // Each write is offered 150 microseconds after the previous one was taken, yet write i is
        // taken at exactly t0 + 1000 * i. So the 150 microseconds do not add up over the 209
        // further writes.
        taken = clock.takeOut(taken + microseconds(150));
        ASSERT_EQ(taken, t0 + microseconds(1000 * i));
    }
    // Replies to one request follow frame by frame.
    sim::LinkClock reads(microseconds(1000), t0);
    // The request offered at t0 + 400 is taken at t0 + 1000, and the two replies go out in the
    // next two frames, at 2000 and 3000.
    const auto request = reads.takeOut(t0 + microseconds(400));
    EXPECT_EQ(reads.sendIn(request), t0 + microseconds(2000));
    EXPECT_EQ(reads.sendIn(request), t0 + microseconds(3000));
    // An idle link takes a report in the frame it arrives in.
    EXPECT_EQ(reads.takeOut(t0 + microseconds(9500)), t0 + microseconds(10000));
    // Without a frame nothing waits.
    sim::LinkClock instant;
    // A default clock has no frame and returns the given time in both directions.
    EXPECT_EQ(instant.takeOut(t0), t0);
    EXPECT_EQ(instant.sendIn(t0), t0);
}

} // namespace
