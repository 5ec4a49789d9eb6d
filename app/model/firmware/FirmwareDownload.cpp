// SPDX-License-Identifier: GPL-3.0-or-later
#include "model/firmware/FirmwareDownload.h"

#include "hwi/firmwareimage/firmwareimage.h"
#include "platform/hid.h"

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cstdlib>
#include <cwchar>
#include <cwctype>
#include <string>
#include <thread>

namespace firmware {

namespace {

bool listed(const std::wstring& path) {
    for (const auto& entry : platform::hidEnumerate())
        if (entry.path == path)
            return true;
    return false;
}

bool versionChar(char c) {
    return std::isalnum(static_cast<unsigned char>(c)) || c == '.' || c == '_' || c == '-';
}

constexpr int kVersionChars = 64;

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

std::wstring versionInImage(const char* image, std::size_t length, const std::wstring& running) {
    const auto digit = std::find_if(running.begin(), running.end(), iswdigit);
    if (digit == running.begin() || digit == running.end())
        return {};
    std::string prefix;
    for (auto c = running.begin(); c != digit; ++c) {
        if (*c < 0x20 || *c > 0x7E)
            return {};
        prefix += static_cast<char>(*c);
    }
    const auto records = hwi::parseFirmwareImage(image, length);
    if (!records)
        return {};
    // The data in the order of the file: a text may run on from one record
    // into the next.
    std::string data;
    for (const auto& record : *records)
        if (record.size() > 5 && record[3] == 0x00)
            data.append(record.begin() + 4, record.end() - 1);
    std::string found;
    for (std::size_t at = data.find(prefix); at != std::string::npos;
         at = data.find(prefix, at + 1)) {
        std::size_t end = at + prefix.size();
        while (end < data.size() && versionChar(data[end]))
            ++end;
        const std::string text = data.substr(at, end - at);
        if (end == at + prefix.size() ||
            !std::isdigit(static_cast<unsigned char>(data[at + prefix.size()])))
            continue;
        if (!found.empty() && found != text)
            return {};
        found = text;
    }
    return std::wstring(found.begin(), found.end());
}

DownloadEnd downloadAndConfirm(CTavoModel& model, char* image, int length,
                               const DownloadOptions& options) {
    // A download that failed with the keyboard gone can be tried again once
    // it is back, on a new handle.
    model.device.reopenIfStale();
    // The version it runs, to tell whether it came back on the image's.
    wchar_t running[kVersionChars] = {};
    const bool read = model.device.ReadKeyboardVersion(running);
    const std::wstring before(running, wcsnlen(running, kVersionChars));
    std::wstring expected;
    if (read) {
        const std::wstring carried =
            length > 0 ? versionInImage(image, static_cast<std::size_t>(length), before)
                       : std::wstring();
        if (!carried.empty() && carried != before)
            expected = carried;
    }
    if (options.stopRequested && options.stopRequested())
        return DownloadEnd::Interrupted;
    // The keyboard being updated: noted before the first line, as one that
    // restarts quickly may be back at another path before the wait begins.
    const std::wstring path = model.device.openedPath();
    if (!model.device.WriteFirmwareToKeyboard(image, length, options.progress))
        return DownloadEnd::Failed;
    if (options.waiting)
        options.waiting();

    using Clock = std::chrono::steady_clock;
    const auto deadline = Clock::now() + std::chrono::milliseconds(options.waitMs);
    bool left = false;
    for (;;) {
        if (options.stopRequested && options.stopRequested())
            return DownloadEnd::Interrupted;
        left = left || !listed(path);
        if (left) {
            // Its handle knows, once the keyboard has gone, whether every
            // line reached it before.
            const hwi::LinesTaken taken = model.device.firmwareLinesTaken();
            if (taken == hwi::LinesTaken::CutShort)
                return DownloadEnd::CutShort;
            // Just back, it may not open or answer yet; each failure marks
            // the handle for the next try. Only this keyboard is reopened:
            // another of its model listed beside it is never taken for it.
            wchar_t version[kVersionChars] = {};
            if (taken == hwi::LinesTaken::Every && model.device.reopenIfStale() &&
                model.device.ReadKeyboardVersion(version)) {
                const std::wstring now(version, wcsnlen(version, kVersionChars));
                return !expected.empty() && now == before ? DownloadEnd::OldVersion
                                                          : DownloadEnd::Confirmed;
            }
        }
        if (Clock::now() >= deadline)
            return DownloadEnd::NotConfirmed;
        std::this_thread::sleep_for(std::chrono::milliseconds(kConfirmPollMs));
    }
}

} // namespace firmware
