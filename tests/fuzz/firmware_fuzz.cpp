// SPDX-License-Identifier: GPL-3.0-or-later
// Fuzz target: any bytes as a firmware image. The check either refuses it or
// hands back records that are each one sound Intel HEX line the keyboard
// takes (types 00 to 05), at least one of them data, ending with the
// end-of-file record and holding no other; a download of an accepted image
// sends exactly those records, and of a refused one sends nothing.
#include "hwi/TavoHWI.h"
#include "hwi/src/firmware.h"
#include "platform/hid_memory.h"

#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>

namespace {

struct Keyboard {
    std::shared_ptr<platform::MemoryHidDevice> device =
        std::make_shared<platform::MemoryHidDevice>(0x0483, 0x502b, 1);
    platform::MemoryHidAttachment attachment{device};
    CTavoHWI hwi;
    Keyboard() {
        if (!hwi.__createDev())
            std::abort();
    }
};

void check(bool condition) {
    if (!condition)
        std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static Keyboard* keyboard = new Keyboard();
    // The caller's form: the file's bytes and a terminating zero.
    std::string image(reinterpret_cast<const char*>(data), size);
    const auto records = hwi::parseFirmwareImage(image.c_str(), image.size());
    if (records) {
        check(!records->empty());
        for (const auto& r : *records) {
            check(r.size() >= 5 && r.size() <= 62 && r[0] + 5u == r.size());
            unsigned sum = 0;
            for (auto b : r)
                sum += b;
            check((sum & 0xFF) == 0);
            check(r[3] <= 0x05);
        }
        check((*records).back()[3] == 0x01 && (*records).back()[0] == 0);
        bool data = false;
        for (const auto& r : *records)
            data = data || r[3] == 0x00;
        check(data);
        for (std::size_t i = 0; i + 1 < records->size(); ++i)
            check((*records)[i][3] != 0x01);
    }
    keyboard->device->clearWritten();
    const bool sent = keyboard->hwi.WriteFirmwareToKeyboard(
        image.data(), static_cast<int>(image.size()), nullptr);
    check(sent == (records.has_value() && size > 0));
    const auto written = keyboard->device->written();
    check(written.size() == (records ? records->size() : 0));
    for (std::size_t i = 0; records && i < written.size(); ++i) {
        const auto& r = (*records)[i];
        check(written[i][2] == 0x3A);
        for (std::size_t b = 0; b < r.size(); ++b)
            check(written[i][3 + b] == r[b]);
    }
    return 0;
}
