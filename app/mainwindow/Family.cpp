// SPDX-License-Identifier: GPL-3.0-or-later
// The main window as the application runs it once its resources are loaded.
#include "mainwindow/TavoDlg.h"
#include "shell/FamilyList.h"

void family::mainwindow(shell::CTavoApp::Services& services) {
    services.runMainWindow = [](shell::CTavoApp& app) {
        shell::CTavoDlg dialog(app);
        dialog.exec();
    };
}
