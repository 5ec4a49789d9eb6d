// SPDX-License-Identifier: GPL-3.0-or-later
// The firmware update, opened from the main window.
#include "firmware/TavoDialogFirmwareUpdate.h"
#include "shell/FamilyList.h"

void family::firmware(shell::CTavoApp::Services& services) {
    services.windows.firmwareUpdate = &shell::runFirmwareUpdate;
}
