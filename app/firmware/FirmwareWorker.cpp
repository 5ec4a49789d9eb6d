#include "FirmwareWorker.h"

#include "FirmwareFile.h"
#include "ProgressWorker.h"
#include "firmwareimage.h"
#include "platform/codepage.h"

#include <utility>
#include <vector>

namespace shell {

namespace {

FirmwareOutcome download(CTavoModel& model, const std::wstring& path, HWND window) {
    std::vector<char> image;
    if (!firmware::readImageFile(platform::wideToUtf8(path), image))
        return {FirmwareResult::CannotOpen};
    const std::size_t length = image.size() - 1;
    // The library checks again, but only says no; checked here first, a bad
    // file is named with its line and the keyboard is not touched.
    const hwi::FirmwareImageCheck check = hwi::checkFirmwareImage(image.data(), length);
    if (!check.sound())
        return {FirmwareResult::BadImage, check.badLine};
    // A download that failed with the keyboard gone can be tried again
    // once it is back, on a new handle.
    model.device.reopenIfStale();
    const bool sent =
        model.device.WriteFirmwareToKeyboard(image.data(), static_cast<int>(length), window);
    return {sent ? FirmwareResult::Downloaded : FirmwareResult::Failed};
}

} // namespace

FirmwareOutcome runFirmwareWork(CTavoModel& model, const std::wstring& path, HWND window,
                                DeviceOperationGuard& claim) {
    const FirmwareOutcome outcome = download(model, path, window);
    claim.release();
    if (window)
        platform::postMessage(window, platform::UM_DEVICE_DONE,
                              static_cast<std::uintptr_t>(outcome.result),
                              static_cast<std::intptr_t>(outcome.badLine));
    return outcome;
}

std::uint64_t startFirmwareWorker(std::wstring path, HWND window, DeviceOperationGuard claim) {
    return startDeviceThread(std::move(claim),
                             [path = std::move(path), window](DeviceOperationGuard& held) {
                                 runFirmwareWork(g_model, path, window, held);
                             });
}

} // namespace shell
