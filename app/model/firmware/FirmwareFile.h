// SPDX-License-Identifier: GPL-3.0-or-later
// Firmware files as the program and the command line take them: the check of
// a file's name against the prefixes its product accepts (the firmware column
// of hwi/DeviceTraits.h), reading a file whole, and the texts that report a
// download's result and why an image was refused.
#pragma once

#include "hwi/firmwareimage/firmwareimage.h"

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace firmware {

// Shown when the name fails the check before the download.
constexpr const char* kDoesNotMatch = "The firmware does not match";

// The file name of a path, without its folder.
std::string fileNameOf(const std::string& path);
std::wstring fileNameOf(const std::wstring& path);

// Exact, case-sensitive comparison at the name's start.
bool nameMatches(std::string_view name, const char* prefix);
bool nameMatches(std::wstring_view name, const char* prefix);

constexpr std::size_t kMaxImageBytes = hwi::kMaxFirmwareImageBytes;

// Reads the regular file at path (UTF-8) whole into image, with a zero byte
// after its contents, as the library takes an image. A file larger than
// kMaxImageBytes is read only to one byte past it, so that the image check
// refuses it as too large and names the line at the limit. False for a file
// that cannot be opened or read, or is not a regular file (a pipe would keep
// the reader waiting).
bool readImageFile(const std::string& path, std::vector<char>& image);

// A result text in the two languages; any language but "zh-CN" reads the
// English one.
struct Text {
    const wchar_t* local;
    const wchar_t* english;
    std::wstring in(const std::string& language) const {
        return language == "zh-CN" ? local : english;
    }
};

extern const Text kDownloaded;     // the keyboard took the image, restarted and answers
extern const Text kDownloadFailed; // the keyboard did not take every line
extern const Text kCannotOpen;     // the file could not be read
// Every line was sent, but the keyboard did not restart and answer in time:
// what to do next.
extern const Text kNotConfirmed;
// The keyboard left before it had taken every line: what to do next.
extern const Text kCutShort;
// It came back on the version it ran before, and the image carries another.
extern const Text kOldVersion;
// While the keyboard restarts after the last line.
extern const Text kWaitingForRestart;

// Why the image check refused an image, in a few words (the line is named
// apart).
const Text& imageFaultText(hwi::FirmwareFault fault);

} // namespace firmware
