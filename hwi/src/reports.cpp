// SPDX-License-Identifier: GPL-3.0-or-later
#include "hwi/src/reports.h"

#include <algorithm>
#include <cstring>

namespace hwi::reports {

using namespace protocol;

Report command(std::uint8_t code) {
    // Value-initialisation zeroes every byte, so the report ID and all unused bytes are 0.
    Report report{};
    report[kCommandByte] = code;
    return report;
}

Report fromBlock(const std::uint8_t* block) {
    Report report{};
    // The copy starts at offset 1 because byte 0 is the report ID; block must hold kBlockSize
    // readable bytes.
    std::memcpy(report.data() + 1, block, kBlockSize);
    return report;
}

Report emptySlot(int layer, int key) {
    Report report = command(CMD_KEY_RECORD);
    // Layer and key are cast to single bytes, so values above 255 wrap.
    report[3] = static_cast<std::uint8_t>(layer);
    report[4] = static_cast<std::uint8_t>(key);
    return report;
}

Report keysEnd() {
    Report report{};
    // The fill starts at the command byte, so the report ID and byte 1 stay 0.
    std::fill(report.begin() + kCommandByte, report.end(), CMD_KEYS_END);
    return report;
}

Report lightData(const std::uint8_t* area, std::size_t areaSize, std::size_t position) {
    Report report = command(CMD_LIGHT_DATA);
    // A position at or past the end gives an empty piece; otherwise the piece holds the rest of
    // the area, up to the piece size. For example, with areaSize 100 and position 61, n = min(61,
    // 39) = 39.
    const std::size_t n = position < areaSize ? std::min(kAreaPieceSize, areaSize - position) : 0;
    report[3] = static_cast<std::uint8_t>(n);
    std::memcpy(report.data() + 4, area + position, n);
    return report;
}

Report lightEnd() {
    Report report{};
    // Unlike keysEnd, the marker fills from byte 1 onward.
    std::fill(report.begin() + 1, report.end(), CMD_LIGHT_END);
    return report;
}

Report firmwareLine(const std::uint8_t* bytes, std::size_t count) {
    Report report = command(CMD_FIRMWARE_LINE);
    // A line longer than kFirmwareLineBytes is cut to that length.
    std::memcpy(report.data() + 3, bytes, std::min(count, kFirmwareLineBytes));
    return report;
}

bool storePiece(const Reply& reply, std::uint8_t* area, std::size_t areaSize,
                std::size_t* position) {
    const std::size_t n = reply[2];
    // The position test comes first, so the later subtraction areaSize - *position cannot wrap
    // around.
    if (n > kAreaPieceSize || *position > areaSize || n > areaSize - *position)
        return false;
    std::memcpy(area + *position, reply.data() + 3, n);
    *position += n;
    return true;
}

} // namespace hwi::reports
