// SPDX-License-Identifier: GPL-3.0-or-later
#include "tests/support/hex_image.h"

#include <cstdio>

namespace testing_support {

std::string hexImage(int lines) {
    std::string text;
    char line[64];
    // Writes lines - 1 data records of 16 bytes and then the end-of-file record; lines of 1 or
    // less gives only the end-of-file record.
    for (int i = 0; i + 1 < lines; ++i) {
        const unsigned address = static_cast<unsigned>(16 * i) & 0xFFFF;
        // The checksum sums the count byte, both address bytes and every data byte, then takes the
        // two's complement of the low byte: the first record is 16 + 0 + 0 + (0 + ... + 15) = 136
        // = 0x88, so its checksum is 0x78.
        unsigned sum = 16 + (address >> 8) + (address & 0xFF);
        std::string data;
        for (int b = 0; b < 16; ++b) {
            // Byte b of record i is (i + b) & 0xFF, so every record differs from its neighbour.
            const unsigned value = static_cast<unsigned>(i + b) & 0xFF;
            sum += value;
            std::snprintf(line, sizeof line, "%02X", value);
            data += line;
        }
        std::snprintf(line, sizeof line, ":10%04X00%s%02X\r\n", address, data.c_str(),
                      (0x100 - (sum & 0xFF)) & 0xFF);
        text += line;
    }
    return text + ":00000001FF\r\n";
}

} // namespace testing_support
