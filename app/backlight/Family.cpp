// SPDX-License-Identifier: GPL-3.0-or-later
// The backlight settings, opened from the main window.
#include "backlight/TavoDialogBkLightSettings.h"
#include "shell/FamilyList.h"

void family::backlight(shell::CTavoApp::Services& services) {
    services.windows.backlightSettings = &shell::runBacklightSettings;
}
