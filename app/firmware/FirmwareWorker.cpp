// SPDX-License-Identifier: GPL-3.0-or-later
#include "firmware/FirmwareWorker.h"

#include "model/firmware/FirmwareDownload.h"
#include "model/firmware/FirmwareFile.h"
#include "platform/native_path.h"
#include "shell/ProgressWorker.h"

#include <utility>
#include <vector>

namespace shell {

namespace {

// Runs a firmware download on a device thread. download reads the file, checks the image, and
// hands it to the library with or without a configuration backup. It then maps the library's end
// to a FirmwareResult. runFirmwareWork copies the backup's end out, releases the device claim, and
// only then posts UM_DEVICE_DONE with the result and the packed bad-image detail.
// startFirmwareWorker moves the claim and the arguments into a device thread that runs this work
// on g_model.
FirmwareOutcome outcomeOf(FirmwareResult result) {
    FirmwareOutcome outcome;
    outcome.result = result;
    return outcome;
}

FirmwareOutcome download(CTavoModel& model, const std::wstring& path, HWND window, bool keep) {
    std::vector<char> image;
    if (!firmware::readImageFile(platform::nativePath(path), image))
        return outcomeOf(FirmwareResult::CannotOpen);
    // The last byte of image is left out of the length that is checked and sent.
    const std::size_t length = image.size() - 1;
    // The library checks again, but only says no; checked here first, a bad
    // file is named with its line and the keyboard is not touched.
    const hwi::FirmwareImageCheck check = hwi::checkFirmwareImage(image.data(), length);
    if (!check.sound()) {
        FirmwareOutcome refused = outcomeOf(FirmwareResult::BadImage);
        refused.badLine = check.badLine;
        refused.fault = check.fault;
        return refused;
    }
    firmware::KeepingOptions options;
    options.download.progress = window;
    options.backup = keep;
    // Starts as Failed, which the Failed and Interrupted download ends leave in place.
    FirmwareOutcome outcome = outcomeOf(FirmwareResult::Failed);
    outcome.kept = firmware::downloadKeepingConfiguration(model, image.data(),
                                                          static_cast<int>(length), options);
    // Tested before the download end: when the backup was not taken nothing was sent, whatever the
    // download field holds.
    if (outcome.kept.kept == firmware::Kept::NotTaken) {
        outcome.result = FirmwareResult::NotKept;
        return outcome;
    }
    switch (outcome.kept.download) {
    case firmware::DownloadEnd::Confirmed:
        outcome.result = FirmwareResult::Downloaded;
        break;
    case firmware::DownloadEnd::NotConfirmed:
        outcome.result = FirmwareResult::NotConfirmed;
        break;
    case firmware::DownloadEnd::CutShort:
        outcome.result = FirmwareResult::CutShort;
        break;
    case firmware::DownloadEnd::OldVersion:
        outcome.result = FirmwareResult::OldVersion;
        break;
    case firmware::DownloadEnd::Interrupted: // the window never gives up a wait
    case firmware::DownloadEnd::Failed:
        break;
    }
    return outcome;
}

} // namespace

FirmwareOutcome runFirmwareWork(CTavoModel& model, const std::wstring& path, HWND window,
                                DeviceOperationGuard& claim, bool keep,
                                firmware::KeepingEnd* kept) {
    const FirmwareOutcome outcome = download(model, path, window, keep);
    if (kept)
        *kept = outcome.kept;
    claim.release();
    if (window)
        platform::postMessage(window, platform::UM_DEVICE_DONE,
                              static_cast<std::uintptr_t>(outcome.result),
                              badImageDetail(outcome.badLine, outcome.fault));
    return outcome;
}

std::uint64_t startFirmwareWorker(std::wstring path, HWND window, DeviceOperationGuard claim,
                                  bool keep, std::shared_ptr<firmware::KeepingEnd> kept) {
    return startDeviceThread(
        std::move(claim),
        [path = std::move(path), window, keep, kept = std::move(kept)](DeviceOperationGuard& held) {
            runFirmwareWork(g_model, path, window, held, keep, kept.get());
        });
}

} // namespace shell
