// SPDX-License-Identifier: GPL-3.0-or-later
// The key editor, opened from the main window, and the feed of the
// application's key events to the keyboard hook it records through.
#include "keyeditor/KeyHookFeed.h"
#include "keyeditor/KeyMapSettings.h"
#include "shell/FamilyList.h"

void family::keyeditor(shell::CTavoApp::Services& services) {
    services.windows.keyEditor = &shell::runKeyEditor;
    services.windows.makeHookFeed = &shell::makeKeyHookFeed;
}
