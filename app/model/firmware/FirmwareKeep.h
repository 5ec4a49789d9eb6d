// SPDX-License-Identifier: GPL-3.0-or-later
// A firmware download that keeps the keyboard's configuration: many keyboards
// lose their keys and colours in an update. Before the first line is sent the
// keys (and colours) are read and kept as a dated backup profile; once the
// keyboard is back on the new firmware it is compared with the backup, and
// what it lost is written back and checked.
#pragma once

#include "model/KeyboardDifferences.h"
#include "model/firmware/FirmwareDownload.h"

#include <filesystem>
#include <string>

namespace firmware {

enum class Kept {
    NotTaken,      // the backup could not be read or saved: nothing was sent
    Skipped,       // the caller asked for no backup
    NotChecked,    // the download did not end confirmed: the backup waits
    Unchanged,     // the keyboard still held its configuration
    Restored,      // it had lost it; the backup was written back and read back equal
    RestoreFailed, // it had lost it, and writing the backup back failed or read back different
    CheckFailed,   // the keyboard could not be read after the update
};

struct KeepingEnd {
    DownloadEnd download = DownloadEnd::Failed;
    Kept kept = Kept::NotTaken;
    std::filesystem::path backup; // the backup profile, once saved
    std::wstring why;             // for NotTaken: what went wrong
    // For Restored and RestoreFailed: what the update had changed; for
    // RestoreFailed, what still differs when it could be read.
    KeyboardDifferences lost;
    KeyboardDifferences left;
};

struct KeepingOptions {
    DownloadOptions download;
    bool backup = true;                    // false: download only, as downloadAndConfirm
    std::filesystem::path folder;          // where backups go; empty for backup::BackupFolder()
    std::function<void()> readingKeyboard; // called before the backup read
    std::function<void()> restoring;       // called before the backup is written back
};

// Reads and saves the backup, downloads the image (downloadAndConfirm) and,
// once the keyboard is confirmed, compares and restores. The download is not
// begun when the backup could not be taken (kept NotTaken, download Failed).
KeepingEnd downloadKeepingConfiguration(CTavoModel& model, char* image, int length,
                                        const KeepingOptions& options = {});

// What the user is told about the backup after such a download, in the
// language: nothing for Skipped; for NotTaken why nothing was sent; where the
// backup is for Unchanged and Restored; and where it is and how to write it
// back (in the program and with the command line) for the rest.
std::wstring keepingText(const KeepingEnd& end, const std::string& language);

} // namespace firmware
