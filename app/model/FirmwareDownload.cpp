// SPDX-License-Identifier: GPL-3.0-or-later
#include "FirmwareDownload.h"

#include "pathmatch.h"
#include "platform/hid.h"

#include <chrono>
#include <cstdlib>
#include <string>
#include <thread>

namespace firmware {

namespace {

struct Listed {
    int type = 0;
    std::wstring path;
};

// The keyboard the library would open now: the first listed interface that
// passes the path test.
Listed listedKeyboard() {
    for (const auto& entry : platform::hidEnumerate())
        if (const int type = hwi::keyboardTypeOfPath(entry.path.c_str()); type != 0)
            return {type, entry.path};
    return {};
}

} // namespace

int confirmWaitMs() {
    if (const char* text = std::getenv("VANTACORV_FIRMWARE_CONFIRM_MS")) {
        char* end = nullptr;
        const long value = std::strtol(text, &end, 10);
        if (end != text && *end == '\0' && value > 0 && value <= 3600000)
            return static_cast<int>(value);
    }
    return kConfirmWaitMs;
}

DownloadEnd downloadAndConfirm(CTavoModel& model, char* image, int length,
                               const DownloadOptions& options) {
    // A download that failed with the keyboard gone can be tried again once
    // it is back, on a new handle.
    model.device.reopenIfStale();
    // Noted before the first line: a keyboard that restarts quickly may be
    // back at another path before the wait begins.
    const Listed before = listedKeyboard();
    if (!model.device.WriteFirmwareToKeyboard(image, length, options.progress))
        return DownloadEnd::Failed;
    if (options.waiting)
        options.waiting();

    using Clock = std::chrono::steady_clock;
    const auto deadline = Clock::now() + std::chrono::milliseconds(options.waitMs);
    bool left = false;
    for (;;) {
        const Listed now = listedKeyboard();
        left = left || now.type != model.deviceType || now.path != before.path;
        if (left && now.type == model.deviceType) {
            // Just back, it may not open or answer yet; each failure marks
            // the handle for the next try.
            wchar_t version[64] = {};
            if (model.device.reopenIfStale() && model.device.ReadKeyboardVersion(version))
                return DownloadEnd::Confirmed;
        }
        if (Clock::now() >= deadline)
            return DownloadEnd::NotConfirmed;
        std::this_thread::sleep_for(std::chrono::milliseconds(kConfirmPollMs));
    }
}

} // namespace firmware
