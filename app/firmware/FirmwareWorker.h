// The worker side of the firmware download: it reads the chosen file, checks
// the image whole and hands it to the library, which posts the progress; the
// result goes back to the firmware window as a posted message. Nothing here
// touches a window other than through posted messages.
#pragma once

#include "DeviceGuard.h"
#include "platform/window.h"

#include <cstddef>
#include <cstdint>
#include <string>

namespace shell {

// UM_DEVICE_DONE's wParam after a download. For BadImage, lParam carries the
// first bad line (from 1).
enum class FirmwareResult : std::uintptr_t {
    Downloaded = 1, // the keyboard took every line and restarts
    Failed = 2,     // a line could not be sent
    CannotOpen = 3, // the file could not be read
    BadImage = 4,   // not a sound firmware image: nothing was sent
};

struct FirmwareOutcome {
    FirmwareResult result;
    std::size_t badLine = 0; // for BadImage
};

// Reads the file at path, checks it and downloads it to model's device,
// posting the library's progress to window (skipped when it is null). The
// claim is given up before UM_DEVICE_DONE is posted, so that the window may
// start the next operation as soon as it hears of this one's end.
FirmwareOutcome runFirmwareWork(CTavoModel& model, const std::wstring& path, HWND window,
                                DeviceOperationGuard& claim);

// Starts runFirmwareWork on g_model on a thread of its own, holding the
// claim, among the workers the program waits for before it closes the
// keyboard. Returns the worker's number for joinDeviceWorker.
std::uint64_t startFirmwareWorker(std::wstring path, HWND window, DeviceOperationGuard claim);

} // namespace shell
