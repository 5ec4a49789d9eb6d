// SPDX-License-Identifier: GPL-3.0-or-later
// Firmware images: checked whole, then sent line by line with progress.
#include "hwi/firmwareimage/firmwareimage.h"
#include "tests/hwi/open_keyboard.h"

#include <cstdio>
#include <string>

using hwi_test::Bytes;
using hwi_test::OpenKeyboard;

namespace {

// An Intel HEX line of these bytes followed by the checksum that makes them
// add up to 0 (plus spoil), without line end.
std::string hexLine(Bytes bytes, int spoil = 0, bool lower = false) {
    // The checksum is the two's complement of the byte sum, truncated to 8 bits, plus spoil. For
    // 00 00 00 01 the sum is 1 and the checksum is 0xFF, which gives kEof.
    unsigned sum = 0;
    for (auto b : bytes)
        sum += b;
    bytes.push_back(static_cast<std::uint8_t>(-sum + static_cast<unsigned>(spoil)));
    std::string line = ":";
    // Two hex digits plus the terminating zero.
    char hex[3];
    for (auto b : bytes) {
        std::snprintf(hex, sizeof hex, lower ? "%02x" : "%02X", b);
        line += hex;
    }
    return line;
}

// An Intel HEX record of the type with its checksum, without line end.
std::string typed(std::uint8_t type, std::uint16_t address, const Bytes& data) {
    // The header is the byte count, the address high byte then low byte, and the record type,
    // followed by the data.
    Bytes bytes = {static_cast<std::uint8_t>(data.size()), static_cast<std::uint8_t>(address >> 8),
                   static_cast<std::uint8_t>(address), type};
    bytes.insert(bytes.end(), data.begin(), data.end());
    return hexLine(bytes);
}

// A data record.
std::string record(std::uint16_t address, const Bytes& data, bool lower = false) {
    Bytes bytes = {static_cast<std::uint8_t>(data.size()), static_cast<std::uint8_t>(address >> 8),
                   static_cast<std::uint8_t>(address), 0x00};
    bytes.insert(bytes.end(), data.begin(), data.end());
    return hexLine(bytes, 0, lower);
}

Bytes data(std::size_t n, std::uint8_t first = 0) {
    // The bytes count up from first, wrapping at 256, so each record's data differs.
    Bytes bytes(n);
    for (std::size_t i = 0; i < n; ++i)
        bytes[i] = static_cast<std::uint8_t>(first + i);
    return bytes;
}

const std::string kEof = ":00000001FF";

// `lines` records (the last the end-of-file record), CR LF after each.
std::string image(std::size_t lines) {
    std::string text;
    for (std::size_t i = 0; i + 1 < lines; ++i)
        text += record(static_cast<std::uint16_t>(16 * i), data(16, static_cast<std::uint8_t>(i))) +
                "\r\n";
    return text + kEof + "\r\n";
}

bool download(OpenKeyboard& kb, std::string text, bool withWindow = true) {
    // A null window is passed when withWindow is false, which tests that no progress is posted.
    return kb.hwi.WriteFirmwareToKeyboard(text.data(), static_cast<int>(text.size()),
                                          withWindow ? kb.window.handle() : nullptr);
}

TEST(Firmware, EachLineIsOneReportOfItsDecodedBytes) {
    OpenKeyboard kb;
    const std::string first =
        record(0x1234, data(57, 0xA0), true); // 62 bytes: the most a report carries
    ASSERT_TRUE(download(kb, first + "\r\n" + kEof + "\r\n"));
    const auto written = kb.device->written();
    ASSERT_EQ(written.size(), 2u);
    platform::Report expected{};
    // Byte 2 holds ':' (0x3A) and the decoded record follows from byte 3. With 62 bytes it ends at
    // byte 64, where the checksum goes.
    expected[2] = 0x3A;
    expected[3] = 57;
    expected[4] = 0x12;
    expected[5] = 0x34;
    expected[6] = 0x00;
    for (int i = 0; i < 57; ++i)
        expected[7 + i] = static_cast<std::uint8_t>(0xA0 + i);
    // The checksum is computed the way hexLine computes it: the negated sum of count, address and
    // data bytes, with the type being zero.
    expected[64] = static_cast<std::uint8_t>(-(57 + 0x12 + 0x34 + [] {
        unsigned s = 0;
        for (int i = 0; i < 57; ++i)
            s += 0xA0 + i;
        return s;
    }()));
    EXPECT_EQ(written[0], expected);
    // The end-of-file record decodes to 00 00 00 01 FF, so only byte 6 (the type) and byte 7 (the
    // checksum) are set after the colon.
    platform::Report eof{};
    eof[2] = 0x3A;
    eof[6] = 0x01;
    eof[7] = 0xFF;
    EXPECT_EQ(written[1], eof);
}

TEST(Firmware, ProgressRisesToOneHundredFiftyEachValueOnce) {
    OpenKeyboard kb;
    ASSERT_TRUE(download(kb, image(300)));
    EXPECT_EQ(kb.device->written().size(), 300u);
    std::vector<std::uintptr_t> expected;
    for (std::uintptr_t v = 1; v <= 150; ++v)
        expected.push_back(v); // value v after line 2v
    EXPECT_EQ(kb.progress(), expected);

    ASSERT_TRUE(download(kb, image(7)));
    // With 7 lines this gives 150*1/7 = 21, then 42, 64, 85, 107, 128 and 150.
    EXPECT_EQ(kb.progress(), (std::vector<std::uintptr_t>{21, 42, 64, 85, 107, 128, 150}));

    // Without a window the download still succeeds but posts nothing.
    ASSERT_TRUE(download(kb, image(3), false)); // no window: no posts
    EXPECT_TRUE(kb.progress().empty());
}

TEST(Firmware, LineEndsAndTheImageEnd) {
    const std::string a = record(0, data(4));
    const std::string b = record(4, data(4, 9));
    const struct {
        const char* name;
        std::string text;
        std::size_t lines;
        std::uintptr_t lastPost;
    } cases[] = {
        {"carriage returns only", a + "\r" + kEof + "\r", 2, 150},
        {"no end after the last line", a + "\r\n" + kEof, 2, 150},
        {"no line end at all", a + "\r" + kEof, 2, 150},
        {"CR LF ends the last line", a + "\r\n" + b + "\r\n" + kEof + "\r\n", 3, 150},
        {"line feeds only", a + "\n" + b + "\n" + kEof + "\n", 3, 150},
        {"every kind of line end", a + "\n" + b + "\r" + kEof + "\r\n", 3, 150},
        {"a final empty line", a + "\r\n" + kEof + "\r\n\r\n", 2, 150},
        {"a final empty line, line feeds", a + "\n" + kEof + "\n\n", 2, 150},
    };
    for (const auto& c : cases) {
        OpenKeyboard kb;
        // Every line-end style, including a missing final one or a trailing empty line, must pass
        // the check and send one report per record.
        EXPECT_TRUE(hwi::checkFirmwareImage(c.text.data(), c.text.size()).sound()) << c.name;
        EXPECT_TRUE(download(kb, c.text)) << c.name;
        EXPECT_EQ(kb.device->written().size(), c.lines) << c.name;
        const auto posts = kb.progress();
        ASSERT_FALSE(posts.empty()) << c.name;
        // The last post is always 150, whatever the line count.
        EXPECT_EQ(posts.back(), c.lastPost) << c.name;
    }
}

// The keyboard never sees line ends: whichever a file has, each line goes as
// the same report of its decoded bytes.
TEST(Firmware, TheReportsAreTheSameWhateverTheLineEnds) {
    const std::string lines[] = {record(0, data(16)), record(16, data(16, 7)), kEof};
    std::vector<platform::Report> first;
    for (const char* end : {"\r\n", "\n", "\r"}) {
        SCOPED_TRACE(testing::PrintToString(std::string(end)));
        std::string text;
        for (const auto& line : lines)
            text += line + end;
        OpenKeyboard kb;
        ASSERT_TRUE(download(kb, text));
        const auto written = kb.device->written();
        ASSERT_EQ(written.size(), 3u);
        for (const auto& report : written) {
            EXPECT_EQ(report[2], 0x3A);
            // Bytes 3.. hold the record alone: no line end, nothing after it.
            const std::size_t recordBytes = report[3] + 5u;
            for (std::size_t i = 3 + recordBytes; i < report.size(); ++i)
                EXPECT_EQ(report[i], 0) << i;
        }
        if (first.empty())
            first = written;
        // Every line-end style must yield reports identical to those of the first style.
        EXPECT_EQ(written, first);
    }
}

TEST(Firmware, AMalformedImageSendsNothing) {
    using F = hwi::FirmwareFault;
    const std::string good = record(0, data(8));
    std::string badSum = record(0, data(8));
    // Changing the last hex digit breaks the checksum without touching the count.
    badSum[badSum.size() - 1] = badSum.back() == '0' ? '1' : '0';
    std::string wrongCount = record(0, data(8));
    // Index 2 is the low digit of the count, so '9' turns 0x08 into 0x09.
    wrongCount[2] = '9'; // byte count 0x09, eight data bytes
    const Bytes eight = {0x08, 0x00, 0x00, 0x00, 1, 2, 3, 4, 5, 6, 7, 8};
    Bytes nineCounted = eight;
    nineCounted[0] = 0x09;
    const struct {
        const char* name;
        std::string text;
        std::size_t badLine; // where the check says the image goes wrong
        hwi::FirmwareFault fault;
    } cases[] = {
        {"second line starts with a space", good + "\r\n " + kEof + "\r\n", 2, F::NoColon},
        {"first line without colon", "0" + kEof.substr(1) + "\r\n", 1, F::NoColon},
        {"odd number of digits", good + "\r\n" + kEof + "0\r\n", 2, F::OddDigits},
        {"not a hex digit", good + "\r\n:00000001FG\r\n", 2, F::NotHex},
        {"wrong checksum", badSum + "\r\n" + kEof + "\r\n", 1, F::WrongChecksum},
        {"byte count does not match", wrongCount + "\r\n" + kEof + "\r\n", 1, F::WrongCount},
        // Each test alone: a count that is wrong under a checksum made to fit
        // it, and a checksum off in its high digit only.
        {"wrong count, checksum recomputed", hexLine(nineCounted) + "\r\n" + kEof + "\r\n", 1,
         F::WrongCount},
        {"checksum off by 0x10", hexLine(eight, 0x10) + "\r\n" + kEof + "\r\n", 1,
         F::WrongChecksum},
        {"checksum off by 0x80", good + "\r\n" + hexLine(eight, 0x80) + "\r\n" + kEof, 2,
         F::WrongChecksum},
        {"shorter than a record", good + "\r\n:00\r\n", 2, F::TooShort},
        // After the end-of-file record nothing is taken, wherever it stands.
        {"text after a blank line", good + "\r\n" + kEof + "\r\n\r\nnot a record\r\n", 4,
         F::AfterEnd},
        {"a record after a blank line", good + "\n" + kEof + "\n\n" + good + "\n", 4, F::AfterEnd},
        {"text after a blank line, carriage returns", good + "\r" + kEof + "\r\rx", 4, F::AfterEnd},
        {"a zero character after the end", good + "\r\n" + kEof + "\r\n" + std::string(1, '\0'), 3,
         F::AfterEnd},
        {"a zero character and text", good + "\r\n" + kEof + "\r\n" + std::string(1, '\0') + "x", 3,
         F::AfterEnd},
        {"a zero character after a blank line",
         good + "\r\n" + kEof + "\r\n\r\n" + std::string(1, '\0'), 4, F::AfterEnd},
        {"a zero character on the end's line", good + "\r\n" + kEof + std::string(1, '\0'), 3,
         F::AfterEnd},
        {"spaces after the end", good + "\r\n" + kEof + "\r\n  ", 3, F::AfterEnd},
        {"text after the end, line feeds", good + "\n" + kEof + "\nx\n", 3, F::AfterEnd},
        {"more than a report carries", record(0, data(58)) + "\r\n" + kEof + "\r\n", 1, F::TooLong},
        {"bad line at the end", image(299) + ":zz\r\n", 300, F::AfterEnd},
        {"empty image", "", 1, F::Empty},
        {"no end-of-file record", image(20).substr(0, image(20).size() - kEof.size() - 2), 20,
         F::NoEnd},
        {"cut inside the last line", image(20).substr(0, image(20).size() - 5), 20, F::OddDigits},
        {"a record after the end-of-file record", image(5) + record(0x100, data(4)) + "\r\n", 6,
         F::AfterEnd},
        {"a second end-of-file record", image(5) + kEof + "\r\n", 6, F::AfterEnd},
        {"overlong line", image(3).insert(0, ":" + std::string(100000, '0') + "\r\n"), 1,
         F::TooLong},
        {"only an empty line", "\r\n" + image(3), 1, F::Empty},
        // What the keyboard refuses or would restart on with nothing.
        {"record type 06", good + "\r\n" + typed(0x06, 0, data(2)) + "\r\n" + kEof, 2,
         F::UnknownType},
        {"record type FF", typed(0xFF, 0, {}) + "\r\n" + kEof, 1, F::UnknownType},
        {"only the end-of-file record", kEof + "\r\n", 1, F::NoData},
        {"an address and the end, no data", typed(0x04, 0, {0x08, 0x00}) + "\r\n" + kEof + "\r\n",
         2, F::NoData},
        {"an end-of-file record holding data", good + "\r\n" + typed(0x01, 0, data(1)), 2,
         F::EndWithData},
    };
    // Each malformed case must be refused before anything is sent, with no report written and no
    // progress posted. checkFirmwareImage must name the case's 1-based line and fault.
    for (const auto& c : cases) {
        OpenKeyboard kb;
        std::string text = c.text;
        EXPECT_FALSE(kb.hwi.WriteFirmwareToKeyboard(text.data(), static_cast<int>(text.size()),
                                                    kb.window.handle()))
            << c.name;
        EXPECT_TRUE(kb.device->written().empty()) << c.name;
        EXPECT_TRUE(kb.progress().empty()) << c.name;
        const hwi::FirmwareImageCheck check = hwi::checkFirmwareImage(text.data(), text.size());
        EXPECT_EQ(check.badLine, c.badLine) << c.name;
        EXPECT_EQ(check.fault, c.fault) << c.name;
    }
    OpenKeyboard kb;
    // A null buffer or a zero length is refused without sending anything.
    EXPECT_FALSE(kb.hwi.WriteFirmwareToKeyboard(nullptr, 10, nullptr));
    std::string text = image(2);
    EXPECT_FALSE(kb.hwi.WriteFirmwareToKeyboard(text.data(), 0, nullptr));
    EXPECT_TRUE(kb.device->written().empty());
}

TEST(Firmware, EveryRecordTypeTheKeyboardTakesPasses) {
    OpenKeyboard kb;
    // The image holds records of types 04, 02, 00, 03 and 05, then 01. All of them pass, and each
    // becomes one report, six in all.
    const std::string text = typed(0x04, 0, {0x08, 0x00}) + "\r\n" + typed(0x02, 0, {0x10, 0x00}) +
                             "\r\n" + record(0, data(16)) + "\r\n" +
                             typed(0x03, 0, {0, 0, 0x01, 0x00}) + "\r\n" +
                             typed(0x05, 0, {0x08, 0, 0x01, 0x01}) + "\r\n" + kEof + "\r\n";
    EXPECT_TRUE(hwi::checkFirmwareImage(text.data(), text.size()).sound());
    EXPECT_TRUE(download(kb, text));
    EXPECT_EQ(kb.device->written().size(), 6u);
}

// Judged by its length, whatever it holds: the line named is the one in
// which the limit falls.
TEST(Firmware, AnImageOverTheSizeLimitIsRefusedAtTheLineOfTheLimit) {
    constexpr std::size_t limit = hwi::kMaxFirmwareImageBytes;
    const std::string line = record(0, data(16)) + "\r\n";
    // A 16-byte record is 1 + 2*21 = 43 characters, plus CR LF.
    ASSERT_EQ(line.size(), 45u);
    std::string text;
    text.reserve(limit + 1);
    while (text.size() <= limit)
        text += line;
    // The loop overshoots; the resize cuts the text to exactly one byte over the limit.
    text.resize(limit + 1);
    OpenKeyboard kb;
    EXPECT_FALSE(download(kb, text));
    EXPECT_TRUE(kb.device->written().empty());
    const hwi::FirmwareImageCheck over = hwi::checkFirmwareImage(text.data(), text.size());
    EXPECT_EQ(over.fault, hwi::FirmwareFault::TooLarge);
    // The byte at index limit lies in line limit/45 + 1, with lines counted from 1.
    EXPECT_EQ(over.badLine, limit / 45 + 1);
    // At the limit itself an image is judged by its lines.
    const std::string zeros(limit + 1, '\0');
    // At exactly the limit, all-zero text is judged by its lines and found empty. One byte more,
    // and it is refused for its size before its content is read.
    EXPECT_EQ(hwi::checkFirmwareImage(zeros.data(), limit).fault, hwi::FirmwareFault::Empty);
    EXPECT_EQ(hwi::checkFirmwareImage(zeros.data(), limit + 1).fault, hwi::FirmwareFault::TooLarge);
}

TEST(Firmware, TheLengthBoundsTheImage) {
    OpenKeyboard kb;
    // Only the first two lines lie within the length; what follows is not read.
    const std::string sound = image(2);
    std::string text = sound + "garbage";
    // The length given covers only the sound image, so the garbage after it is never read and two
    // reports are sent.
    ASSERT_TRUE(
        kb.hwi.WriteFirmwareToKeyboard(text.data(), static_cast<int>(sound.size()), nullptr));
    EXPECT_EQ(kb.device->written().size(), 2u);
}

TEST(Firmware, AFailedWriteStopsTheDownload) {
    OpenKeyboard kb;
    // Writes are taken until ten reports are recorded. Progress stops at 150*10/300 = 5 and the
    // download returns false.
    kb.failWritesAfter(10);
    EXPECT_FALSE(download(kb, image(300)));
    EXPECT_EQ(kb.device->written().size(), 10u);
    EXPECT_EQ(kb.progress().back(), 5u); // 10 lines of 300

    OpenKeyboard unplugged;
    // With the attachment gone, the download fails before any progress is posted.
    unplugged.attachment.reset();
    EXPECT_FALSE(download(unplugged, image(3)));
    EXPECT_TRUE(unplugged.progress().empty());
}

} // namespace
