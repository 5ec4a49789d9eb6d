#include "firmwareimage.h"

#include "hwi/protocol.h"
#include "platform/hex.h"

#include <algorithm>
#include <cstring>
#include <string_view>

namespace hwi {

namespace {

constexpr std::size_t kRecordOverhead = 5; // byte count, two address bytes, record type, checksum
constexpr std::size_t kRecordTypeByte = 3;
constexpr std::uint8_t kEndOfFileRecord = 0x01;

std::optional<FirmwareRecord> parseLine(std::string_view line) {
    if (line.empty() || line.front() != ':')
        return std::nullopt;
    const std::string_view digits = line.substr(1);
    if (digits.size() % 2 != 0 || digits.size() / 2 > protocol::kFirmwareLineBytes)
        return std::nullopt;
    FirmwareRecord bytes;
    bytes.reserve(digits.size() / 2);
    unsigned sum = 0;
    for (std::size_t i = 0; i < digits.size(); i += 2) {
        const int high = platform::hexDigitValue(digits[i]);
        const int low = platform::hexDigitValue(digits[i + 1]);
        if (high < 0 || low < 0)
            return std::nullopt;
        bytes.push_back(static_cast<std::uint8_t>(high * 16 + low));
        sum += bytes.back();
    }
    if (bytes.size() < kRecordOverhead || bytes[0] + kRecordOverhead != bytes.size() ||
        (sum & 0xFF) != 0)
        return std::nullopt;
    return bytes;
}

FirmwareImageCheck badAt(std::size_t line) {
    FirmwareImageCheck check;
    check.badLine = line;
    return check;
}

} // namespace

FirmwareImageCheck checkFirmwareImage(const char* image, std::size_t length) {
    if (!image || length == 0)
        return badAt(1);
    const std::string_view text(image, strnlen(image, length));
    FirmwareImageCheck check;
    std::size_t start = 0;
    while (start < text.size()) {
        const std::size_t end = std::min(text.find('\r', start), text.size());
        if (end == start)
            break; // an empty line ends the image
        const std::size_t line = check.records.size() + 1;
        auto record = parseLine(text.substr(start, end - start));
        // Nothing may follow the end-of-file record: a keyboard restarts on
        // it, and would take what comes after as the next image.
        if (!record ||
            (!check.records.empty() && check.records.back()[kRecordTypeByte] == kEndOfFileRecord))
            return badAt(line);
        check.records.push_back(std::move(*record));
        start = end + 1;
        if (start < text.size() && text[start] == '\n')
            ++start;
    }
    // An image without its end-of-file record was cut short.
    if (check.records.empty() || check.records.back()[kRecordTypeByte] != kEndOfFileRecord)
        return badAt(check.records.size() + 1);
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
