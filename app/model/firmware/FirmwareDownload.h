// SPDX-License-Identifier: GPL-3.0-or-later
// A firmware download as the program and the command line run it: the lines
// sent, then the keyboard's own word that it took them. The download reads no
// reply, so a keyboard that took nothing looks, to the sender, just like one
// that took everything; only a keyboard that restarts, comes back and answers
// the version read has shown that the image arrived.
#pragma once

#include "model/TavoModel.h"
#include "platform/window.h"

#include <functional>
#include <string>

namespace firmware {

// From the last line until the keyboard answers on its new firmware. The
// simulated keyboard is away two seconds, a real one a few; USB enumeration
// and the access rules add about one more. 15 s leaves room for a slow hub
// without leaving the user long before a keyboard that took nothing.
constexpr int kConfirmWaitMs = 15000;
// kConfirmWaitMs, or VANTACORV_FIRMWARE_CONFIRM_MS when that is set to a
// positive whole number (tests, and keyboards that restart slowly).
int confirmWaitMs();
// How often the interface list is looked at while waiting: well within the
// shortest time a restart keeps the keyboard away.
constexpr int kConfirmPollMs = 20;

enum class DownloadEnd {
    Failed,       // a line could not be sent (or the image was refused)
    CutShort,     // the keyboard left before it had taken every line
    NotConfirmed, // every line was sent, but the keyboard did not restart and answer in time
    OldVersion,   // it came back on the version it ran, and the image carries another
    Interrupted,  // the user gave up the wait (or asked to stop before the first line)
    Confirmed,    // the keyboard took every line, restarted and answers
};

struct DownloadOptions {
    HWND progress = nullptr; // gets the library's progress posts
    int waitMs = confirmWaitMs();
    std::function<void()> waiting; // called once, when the wait for the restart begins
    // Asked before the first line and while waiting: true gives up (Interrupted).
    std::function<bool()> stopRequested;
};

// Downloads image (length characters, zero-terminated) to model's keyboard,
// opening it anew first when its handle may have died, and waits for that
// keyboard (never another of its model) to leave the interface list,
// return at its path or at one that was not listed beside it, and answer the
// version read on a new handle. Confirmed only when it took every line before
// it left (a departure before the end-of-file record was taken cut the
// download short) and came back; and when the image's version is known to
// differ from the one the keyboard ran, not on that old version.
DownloadEnd downloadAndConfirm(CTavoModel& model, char* image, int length,
                               const DownloadOptions& options = {});

// The version text an image carries, when the keyboard's running version
// tells its form: the text that starts as running does up to its first digit
// ("XRGB V" of "XRGB V1.00") and goes on in letters, digits, '.', '_' and '-',
// found in the image's data records. Empty when none is found, when two
// different ones are, or when the image is not sound.
std::wstring versionInImage(const char* image, std::size_t length, const std::wstring& running);

} // namespace firmware
