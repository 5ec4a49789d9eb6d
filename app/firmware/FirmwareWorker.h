// SPDX-License-Identifier: GPL-3.0-or-later
// The worker side of the firmware download: it reads the chosen file, checks
// the image whole, keeps the keyboard's configuration as a backup, hands the
// image to the library, which posts the progress, waits for the keyboard to
// confirm it by restarting, and writes back what the update wiped; the result
// goes back to the firmware window as a posted message. Nothing here touches
// a window other than through posted messages.
#pragma once

#include "hwi/firmwareimage/firmwareimage.h"
#include "model/DeviceGuard.h"
#include "model/firmware/FirmwareKeep.h"
#include "platform/window.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

namespace shell {

// UM_DEVICE_DONE's wParam after a download. For BadImage, lParam carries the
// first bad line and the reason (badImageDetail). What became of the
// keyboard's configuration is in the worker's KeepingEnd.
enum class FirmwareResult : std::uintptr_t {
    Downloaded = 1,   // the keyboard took every line, restarted and answers
    Failed = 2,       // a line could not be sent
    CannotOpen = 3,   // the file could not be read
    BadImage = 4,     // not an image the keyboard takes: nothing was sent
    NotConfirmed = 5, // every line was sent, but the keyboard did not restart and answer
    NotKept = 6,      // the configuration could not be kept: nothing was sent
    CutShort = 7,     // the keyboard left before it had taken every line
    OldVersion = 8,   // it came back on its old version, and the image carries another
};

struct FirmwareOutcome {
    FirmwareResult result = FirmwareResult::Failed;
    std::size_t badLine = 0; // for BadImage
    hwi::FirmwareFault fault = hwi::FirmwareFault::None;
    // The backup's end; kept NotTaken, with no why, when no download began.
    firmware::KeepingEnd kept;
};

// The line and the reason of a refused image in one lParam, and back.
constexpr std::intptr_t badImageDetail(std::size_t line, hwi::FirmwareFault fault) {
    return static_cast<std::intptr_t>(line) * 256 + static_cast<std::intptr_t>(fault);
}
constexpr std::size_t badLineOf(std::intptr_t detail) {
    return static_cast<std::size_t>(detail / 256);
}
constexpr hwi::FirmwareFault faultOf(std::intptr_t detail) {
    return static_cast<hwi::FirmwareFault>(detail % 256);
}

// Reads the file at path, checks it, downloads it to model's device keeping
// its configuration (firmware::downloadKeepingConfiguration; without a
// backup when keep is false), posting the library's progress to window
// (skipped when it is null), holding the claim all the while. The outcome's
// KeepingEnd is copied into kept, when given, before UM_DEVICE_DONE is
// posted. The claim is given up before that post, so that the window may
// start the next operation as soon as it hears of this one's end.
FirmwareOutcome runFirmwareWork(CTavoModel& model, const std::wstring& path, HWND window,
                                DeviceOperationGuard& claim, bool keep = true,
                                firmware::KeepingEnd* kept = nullptr);

// Starts runFirmwareWork on g_model on a thread of its own, holding the
// claim, among the workers the program waits for before it closes the
// keyboard. The window reads kept once it has joined the worker. Returns the
// worker's number for joinDeviceWorker.
std::uint64_t startFirmwareWorker(std::wstring path, HWND window, DeviceOperationGuard claim,
                                  bool keep, std::shared_ptr<firmware::KeepingEnd> kept);

} // namespace shell
