// The whole-image check of a firmware file: Intel HEX text, one output report
// per line. On its own, so that a program can refuse a bad file, and say
// where it is bad, before it opens the keyboard.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

namespace hwi {

using FirmwareRecord = std::vector<std::uint8_t>; // a line's decoded bytes

struct FirmwareImageCheck {
    // Every line's record, when the image is sound; empty otherwise.
    std::vector<FirmwareRecord> records;
    // The first line (from 1) that is not sound; for an image that ends
    // without its end-of-file record, the line after its last. 0 when the
    // image is sound.
    std::size_t badLine = 0;

    bool sound() const { return badLine == 0; }
};

// Splits and checks a whole image of `length` characters (it also ends at a
// zero character, and at its first empty line). Lines end in a carriage
// return, optionally followed by a line feed; the last one may end without.
// Every line must start with ':', hold an even number of hexadecimal digits,
// at most the 62 bytes a report carries and at least an Intel HEX record's
// five, its byte count must match its data and its checksum must be right;
// the last line must be the end-of-file record (type 01) and no line may
// follow it.
FirmwareImageCheck checkFirmwareImage(const char* image, std::size_t length);

// The records of a sound image; nothing for a malformed one.
std::optional<std::vector<FirmwareRecord>> parseFirmwareImage(const char* image,
                                                              std::size_t length);

} // namespace hwi
