// SPDX-License-Identifier: GPL-3.0-or-later
// firmware: the download of a firmware image, with the firmware dialog's
// checks of the file's name by the attached model and its result texts. The
// image is checked whole before the keyboard is opened; done is said only
// once the keyboard has restarted on it and answers.
#include "cli/command_runs.h"

#include "cli/arguments.h"
#include "cli/command_keyboard.h"
#include "cli/exit_codes.h"
#include "cli/progress.h"
#include "cli/terminal_text.h"
#include "model/firmware/FirmwareDownload.h"
#include "model/firmware/FirmwareFile.h"
#include "model/firmware/FirmwareKeep.h"

#include "platform/codepage.h"
#include "platform/native_path.h"

#include <csignal>
#include <vector>

namespace cli {

namespace {

constexpr int kFirmwareSteps = 150;

// A message box's text on a terminal: its line breaks as the terminal's.
void printText(std::FILE* to, const firmware::Text& message, const std::string& language) {
    const std::string text = platform::wideToUtf8(message.in(language));
    std::string out;
    for (std::size_t i = 0; i < text.size(); ++i)
        if (!(text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n'))
            out += text[i];
    std::fprintf(to, "%s\n", out.c_str());
}

// Ctrl-C while the keyboard is being updated: the command stops waiting, and
// says where the backup is and how the download ended, instead of ending
// without a word. The lines themselves are never cut off half-way.
volatile std::sig_atomic_t g_interrupted = 0;

void onInterrupt(int) {
    g_interrupted = 1;
}

class InterruptWatch {
  public:
    InterruptWatch() {
        g_interrupted = 0;
        struct sigaction action {};
        action.sa_handler = onInterrupt;
        sigemptyset(&action.sa_mask);
        ::sigaction(SIGINT, &action, &previous_);
    }
    ~InterruptWatch() { ::sigaction(SIGINT, &previous_, nullptr); }
    InterruptWatch(const InterruptWatch&) = delete;
    InterruptWatch& operator=(const InterruptWatch&) = delete;
    bool fired() const { return g_interrupted != 0; }

  private:
    struct sigaction previous_ {};
};

constexpr const char* kInterruptedText =
    "Interrupted: the command stopped waiting for the keyboard, so the update is not "
    "confirmed.";

} // namespace

int runFirmware(const Arguments& args, Output& io) {
    Invocation inv;
    if (const int code = parseInvocation("firmware", args, inv, io); code != kDone)
        return code;
    const std::string& path = inv.positional[0];
    Keyboard keyboard;
    // The update, the wait for its restart and the restore concern one
    // keyboard: with two of a model attached, which one is not guessed.
    if (const int code = keyboard.selectOne("firmware", inv.device, inv.language, io);
        code != kDone)
        return code;
    if (keyboard.model().deviceType == 0) // nothing to check the name against
        return keyboard.open(io);

    const hwi::FirmwareNames& accepted = keyboard.traits().firmware;
    const std::string name = firmware::fileNameOf(path);
    if (!firmware::nameMatches(name, accepted.choosePrefix)) {
        std::fprintf(io.err, "%s: %s\n", keyboard.modelName(), accepted.mismatchText);
        return kBadInput;
    }
    if (!firmware::nameMatches(name, accepted.downloadPrefix)) {
        std::fprintf(io.err, "%s: %s\n", keyboard.modelName(), firmware::kDoesNotMatch);
        return kBadInput;
    }
    std::vector<char> image;
    if (!firmware::readImageFile(path, image)) {
        std::fprintf(io.err, "%s: %s\n",
                     platform::wideToUtf8(firmware::kCannotOpen.in(inv.language)).c_str(),
                     shown(path).c_str());
        return kBadInput;
    }
    const std::size_t length = image.size() - 1;
    if (const hwi::FirmwareImageCheck check = hwi::checkFirmwareImage(image.data(), length);
        !check.sound()) {
        std::fprintf(
            io.err, "vantacorv-cli: %s: line %zu: %s\n(nothing was sent to the keyboard)\n",
            shown(path).c_str(), check.badLine,
            platform::wideToUtf8(firmware::imageFaultText(check.fault).in(inv.language)).c_str());
        return kBadInput;
    }
    if (const int code = keyboard.open(io); code != kDone)
        return code;
    keyboard.listAllAgain();

    const InterruptWatch interrupt;
    Progress progress(io.err, "Downloading firmware", kFirmwareSteps, 1);
    firmware::KeepingOptions options;
    options.backup = inv.backup;
    options.download.progress = progress.window();
    options.download.waiting = [&] {
        progress.finish(true);
        printText(io.err, firmware::kWaitingForRestart, inv.language);
    };
    options.readingKeyboard = [&] {
        std::fprintf(io.err,
                     "Reading the keyboard's configuration to keep it through the update\n");
    };
    options.download.stopRequested = [&] { return interrupt.fired(); };
    options.restoring = [&] {
        std::fprintf(io.err, "The update changed the keyboard's configuration: writing it back\n");
    };
    const firmware::KeepingEnd end = firmware::downloadKeepingConfiguration(
        keyboard.model(), image.data(), static_cast<int>(length), options);
    const std::string kept = platform::nativePath(firmware::keepingText(end, inv.language));
    if (end.kept == firmware::Kept::NotTaken) {
        progress.finish(false);
        std::fprintf(io.err, "%s\n(--no-backup downloads without keeping it)\n", kept.c_str());
        return kDeviceFailed;
    }
    switch (end.download) {
    case firmware::DownloadEnd::Confirmed:
        break;
    case firmware::DownloadEnd::NotConfirmed:
    case firmware::DownloadEnd::OldVersion:
        printText(io.err,
                  end.download == firmware::DownloadEnd::OldVersion ? firmware::kOldVersion
                                                                    : firmware::kNotConfirmed,
                  inv.language);
        if (!kept.empty())
            std::fprintf(io.err, "%s\n", kept.c_str());
        return kDeviceFailed;
    case firmware::DownloadEnd::Interrupted:
        progress.finish(false);
        std::fprintf(io.err, "\n%s\n", kInterruptedText);
        if (!kept.empty())
            std::fprintf(io.err, "%s\n", kept.c_str());
        return kDeviceFailed;
    case firmware::DownloadEnd::CutShort:
    case firmware::DownloadEnd::Failed:
        progress.finish(false);
        printText(io.err, firmware::kDownloadFailed, inv.language);
        if (end.download == firmware::DownloadEnd::CutShort)
            printText(io.err, firmware::kCutShort, inv.language);
        if (!kept.empty())
            std::fprintf(io.err, "%s\n", kept.c_str());
        return kDeviceFailed;
    }
    printText(io.out, firmware::kDownloaded, inv.language);
    const bool keptWhole = end.kept == firmware::Kept::Skipped ||
                           end.kept == firmware::Kept::Unchanged ||
                           end.kept == firmware::Kept::Restored;
    if (!kept.empty())
        std::fprintf(keptWhole ? io.out : io.err, "%s\n", kept.c_str());
    return keptWhole ? kDone : kDeviceFailed;
}

} // namespace cli
