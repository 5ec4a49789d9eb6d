#include "FirmwareWorker.h"

#include "FirmwareDownload.h"
#include "FirmwareFile.h"
#include "ProgressWorker.h"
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
        return {FirmwareResult::BadImage, check.badLine, check.fault};
    firmware::DownloadOptions options;
    options.progress = window;
    switch (firmware::downloadAndConfirm(model, image.data(), static_cast<int>(length), options)) {
    case firmware::DownloadEnd::Confirmed:
        return {FirmwareResult::Downloaded};
    case firmware::DownloadEnd::NotConfirmed:
        return {FirmwareResult::NotConfirmed};
    case firmware::DownloadEnd::Failed:
        break;
    }
    return {FirmwareResult::Failed};
}

} // namespace

FirmwareOutcome runFirmwareWork(CTavoModel& model, const std::wstring& path, HWND window,
                                DeviceOperationGuard& claim) {
    const FirmwareOutcome outcome = download(model, path, window);
    claim.release();
    if (window)
        platform::postMessage(window, platform::UM_DEVICE_DONE,
                              static_cast<std::uintptr_t>(outcome.result),
                              badImageDetail(outcome.badLine, outcome.fault));
    return outcome;
}

std::uint64_t startFirmwareWorker(std::wstring path, HWND window, DeviceOperationGuard claim) {
    return startDeviceThread(std::move(claim),
                             [path = std::move(path), window](DeviceOperationGuard& held) {
                                 runFirmwareWork(g_model, path, window, held);
                             });
}

} // namespace shell
