// SPDX-License-Identifier: GPL-3.0-or-later
// The whole-image check of a firmware file: Intel HEX text, one output report
// per line. On its own, so that a program can refuse a bad file, and say
// where it is bad and why, before it opens the keyboard.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

namespace hwi {

using FirmwareRecord = std::vector<std::uint8_t>; // a line's decoded bytes

// Far above any image of these keyboards, and within the library's int
// length.
constexpr std::size_t kMaxFirmwareImageBytes = std::size_t{64} << 20;

// Why an image is refused, at its bad line.
enum class FirmwareFault {
    None,
    Empty,         // no line at all
    TooLarge,      // longer than kMaxFirmwareImageBytes; the line is the one at the limit
    NoColon,       // the line does not start with ':'
    NotHex,        // a character that is not a hexadecimal digit
    OddDigits,     // an odd number of digits
    TooLong,       // more bytes than a report carries
    TooShort,      // fewer bytes than a record's five
    WrongCount,    // the byte count does not match the data
    WrongChecksum, // the bytes do not add up to 0
    UnknownType,   // a record type the keyboard does not take (it takes 00 to 05)
    EndWithData,   // an end-of-file record that holds data: the keyboard would not end on it
    AfterEnd,      // a line after the end-of-file record
    NoEnd,         // the image ends without its end-of-file record; the line after its last
    NoData,        // no data record before the end-of-file record (at that record)
};

struct FirmwareImageCheck {
    // Every line's record, when the image is sound; empty otherwise.
    std::vector<FirmwareRecord> records;
    // The first line (from 1) that is not sound (see FirmwareFault for the
    // line named when no single line is at fault). 0 when the image is sound.
    std::size_t badLine = 0;
    FirmwareFault fault = FirmwareFault::None;

    bool sound() const { return badLine == 0; }
};

// Splits and checks a whole image of `length` characters. Lines end in CR LF,
// LF or CR (the keyboard never sees them: each line goes as its decoded
// bytes); the last one may end without. The lines end at the first empty line
// or zero character; line ends after the end-of-file record are no lines, and
// anything else there (text, after a blank line too, a zero character) is a
// line after it, refused wherever it stands. It takes exactly what the
// keyboard takes: every line must start with ':', hold an even number of
// hexadecimal digits, at most the 62 bytes a report carries and at least an
// Intel HEX record's five, its byte count must match its data, its checksum
// must be right and its type 00 to 05; at least one data record (00) must
// come before the end-of-file record, which holds no data, is the last line
// and is followed by nothing.
FirmwareImageCheck checkFirmwareImage(const char* image, std::size_t length);

// The records of a sound image; nothing for a malformed one.
std::optional<std::vector<FirmwareRecord>> parseFirmwareImage(const char* image,
                                                              std::size_t length);

} // namespace hwi
