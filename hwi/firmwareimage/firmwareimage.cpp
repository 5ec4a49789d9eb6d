// SPDX-License-Identifier: GPL-3.0-or-later
#include "hwi/firmwareimage/firmwareimage.h"

#include "hwi/protocol.h"
#include "platform/hex.h"

#include <algorithm>
#include <cstring>
#include <string_view>

namespace hwi {

namespace {

constexpr std::size_t kRecordOverhead = 5; // byte count, two address bytes, record type, checksum
constexpr std::size_t kRecordTypeByte = 3;
constexpr std::uint8_t kDataRecord = 0x00;
constexpr std::uint8_t kEndOfFileRecord = 0x01;
constexpr std::uint8_t kLastRecordType = 0x05; // the keyboard refuses a line of any later type

FirmwareFault parseLine(std::string_view line, FirmwareRecord& bytes) {
    if (line.empty() || line.front() != ':')
        return FirmwareFault::NoColon;
    const std::string_view digits = line.substr(1);
    if (digits.size() / 2 > protocol::kFirmwareLineBytes)
        return FirmwareFault::TooLong;
    if (digits.size() % 2 != 0)
        return FirmwareFault::OddDigits;
    bytes.clear();
    bytes.reserve(digits.size() / 2);
    unsigned sum = 0;
    for (std::size_t i = 0; i < digits.size(); i += 2) {
        const int high = platform::hexDigitValue(digits[i]);
        const int low = platform::hexDigitValue(digits[i + 1]);
        if (high < 0 || low < 0)
            return FirmwareFault::NotHex;
        bytes.push_back(static_cast<std::uint8_t>(high * 16 + low));
        sum += bytes.back();
    }
    if (bytes.size() < kRecordOverhead)
        return FirmwareFault::TooShort;
    // Each test stands on its own: a count that matches no data is refused
    // even when the checksum was made to fit it.
    if (bytes[0] + kRecordOverhead != bytes.size())
        return FirmwareFault::WrongCount;
    if ((sum & 0xFF) != 0)
        return FirmwareFault::WrongChecksum;
    if (bytes[kRecordTypeByte] > kLastRecordType)
        return FirmwareFault::UnknownType;
    if (bytes[kRecordTypeByte] == kEndOfFileRecord && bytes[0] != 0)
        return FirmwareFault::EndWithData;
    return FirmwareFault::None;
}

FirmwareImageCheck badAt(std::size_t line, FirmwareFault fault) {
    FirmwareImageCheck check;
    check.badLine = line;
    check.fault = fault;
    return check;
}

bool isEnd(const FirmwareRecord& record) {
    return record[kRecordTypeByte] == kEndOfFileRecord;
}

} // namespace

namespace {

bool isLineEnd(char c) {
    return c == '\r' || c == '\n';
}

// The position after the line end at `at` (CR LF, LF or CR).
std::size_t afterLineEnd(std::string_view text, std::size_t at) {
    if (text[at] == '\r' && at + 1 < text.size() && text[at + 1] == '\n')
        return at + 2;
    return at + 1;
}

// Line ends before `end`, each CR LF counted once.
std::size_t lineEndsBefore(std::string_view text, std::size_t end) {
    std::size_t count = 0;
    for (std::size_t at = 0; at < end;) {
        if (isLineEnd(text[at])) {
            at = afterLineEnd(text, at);
            ++count;
        } else {
            ++at;
        }
    }
    return count;
}

} // namespace

FirmwareImageCheck checkFirmwareImage(const char* image, std::size_t length) {
    if (!image || length == 0)
        return badAt(1, FirmwareFault::Empty);
    if (length > kMaxFirmwareImageBytes) {
        const std::string_view within(image, kMaxFirmwareImageBytes);
        return badAt(1 + lineEndsBefore(within, within.size()), FirmwareFault::TooLarge);
    }
    // Every character counts, a zero one too: only what follows the image's
    // length is not part of it.
    const std::string_view text(image, length);
    // The lines end at the first zero character or empty line; what stands
    // there and after it may only be line ends, and after the end-of-file
    // record nothing else at all, wherever it stands.
    const std::size_t zero = std::min(text.find('\0'), text.size());
    FirmwareImageCheck check;
    bool data = false;
    std::size_t start = 0;
    FirmwareRecord record;
    while (start < zero) {
        std::size_t end = start;
        while (end < zero && !isLineEnd(text[end]))
            ++end;
        if (end == start)
            break; // an empty line ends the image
        const std::size_t line = check.records.size() + 1;
        // Nothing may follow the end-of-file record: a keyboard restarts on
        // it, and would take what comes after as the next image.
        if (!check.records.empty() && isEnd(check.records.back()))
            return badAt(line, FirmwareFault::AfterEnd);
        if (const FirmwareFault fault = parseLine(text.substr(start, end - start), record);
            fault != FirmwareFault::None)
            return badAt(line, fault);
        // An image of no data would leave the keyboard restarting on nothing.
        if (isEnd(record) && !data)
            return badAt(line, FirmwareFault::NoData);
        data = data || record[kRecordTypeByte] == kDataRecord;
        check.records.push_back(record);
        start = end < zero ? afterLineEnd(text, end) : end;
    }
    if (check.records.empty())
        return badAt(1, FirmwareFault::Empty);
    // An image without its end-of-file record was cut short.
    if (!isEnd(check.records.back()))
        return badAt(check.records.size() + 1, FirmwareFault::NoEnd);
    // After it, blank lines and line ends are no lines; anything else (text
    // after a blank line, a zero character) is, and is refused like a record
    // there would be.
    for (std::size_t at = start; at < text.size(); ++at)
        if (!isLineEnd(text[at]))
            return badAt(check.records.size() + 1 + lineEndsBefore(text.substr(start), at - start),
                         FirmwareFault::AfterEnd);
    return check;
}

std::optional<std::vector<FirmwareRecord>> parseFirmwareImage(const char* image,
                                                              std::size_t length) {
    FirmwareImageCheck check = checkFirmwareImage(image, length);
    if (!check.sound())
        return std::nullopt;
    return std::move(check.records);
}

} // namespace hwi
