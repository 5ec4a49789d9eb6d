// SPDX-License-Identifier: GPL-3.0-or-later
// A firmware download as the program and the command line run it: the lines
// sent, then the keyboard's own word that it took them. The download reads no
// reply, so a keyboard that took nothing looks, to the sender, just like one
// that took everything; only a keyboard that restarts, comes back and answers
// the version read has shown that the image arrived.
#pragma once

#include "TavoModel.h"
#include "platform/window.h"

#include <functional>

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
    NotConfirmed, // every line was sent, but the keyboard did not restart and answer in time
    Confirmed,    // the keyboard restarted on the image and answers
};

struct DownloadOptions {
    HWND progress = nullptr; // gets the library's progress posts
    int waitMs = confirmWaitMs();
    std::function<void()> waiting; // called once, when the wait for the restart begins
};

// Downloads image (length characters, zero-terminated) to model's keyboard,
// opening it anew first when its handle may have died, and waits for the
// keyboard to leave the interface list (or come back at another path),
// return and answer the version read on a new handle.
DownloadEnd downloadAndConfirm(CTavoModel& model, char* image, int length,
                               const DownloadOptions& options = {});

} // namespace firmware
