// SPDX-License-Identifier: GPL-3.0-or-later
// Copies of what a keyboard holds, taken before something that may wipe it (a
// firmware update), kept as dated profiles in the user's data folder, and
// written back when the keyboard lost them.
#pragma once

#include "model/KeyboardDifferences.h"
#include "model/TavoModel.h"

#include <filesystem>
#include <string>

namespace backup {

// Backups kept; older ones are removed when a new one is saved.
constexpr int kKept = 5;

// <data folder>/backups (platform/folders.h); empty without a data folder.
std::filesystem::path BackupFolder();

// Reads the keys, and the colours when the keyboard has the backlight, into
// read, without touching the model's configuration. False when a read failed.
bool ReadKeyboard(CTavoModel& model, HWND progress, CTavoModel::DeviceRead& read);

// Saves what read holds as a profile named after the model and the moment in
// UTC ("vanta-20261213T211500Z.pro", "-2" and on for a second one within the
// second) in folder, creating it, and removes all but the kKept newest
// backups there by the moments in their names (names of the older form,
// "vanta-2026-12-13-211500.pro" in local time, count too), never the one
// just made. tables gives the names and the language. False, with why
// (in words for the user), when the file could not be written.
bool SaveBackup(const CTavoModel& tables, const CTavoModel::DeviceRead& read,
                const std::filesystem::path& folder, std::filesystem::path& saved,
                std::wstring& why);

// Writes what read holds back to model's keyboard exactly as it was read
// (keys, and colours when read holds them), confirms it and reads it back.
// False when a transfer failed; else left holds what still differs (none
// when the keyboard holds the backup again).
bool WriteBack(CTavoModel& model, const CTavoModel::DeviceRead& read, HWND progress,
               KeyboardDifferences& left);

// Whether the keyboard still holds what read holds: the keyboard is read
// again (as ReadKeyboard) and compared. False when the read failed.
bool Compare(CTavoModel& model, const CTavoModel::DeviceRead& read, HWND progress,
             KeyboardDifferences& found);

} // namespace backup
