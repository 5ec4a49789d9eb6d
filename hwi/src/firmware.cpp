// SPDX-License-Identifier: GPL-3.0-or-later
#include "hwi/src/firmware.h"

#include "hwi/src/link.h"

using namespace hwi::protocol;

namespace hwi {

bool downloadFirmware(CKeyboardUtil& link, const char* image, std::size_t length, HWND progress) {
    const auto records = parseFirmwareImage(image, length);
    if (!records)
        return false;
    const std::size_t lines = records->size();
    std::size_t sent = 0;
    unsigned lastPosted = 0;
    for (const auto& record : *records) {
        if (!sendReport(link, reports::firmwareLine(record.data(), record.size())))
            return false;
        sent += static_cast<std::size_t>(kFirmwareProgressEnd);
        const auto value = static_cast<unsigned>(sent / lines);
        if (value > lastPosted) {
            postProgress(progress, value);
            lastPosted = value;
        }
    }
    return true;
}

} // namespace hwi
