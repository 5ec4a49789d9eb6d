// SPDX-License-Identifier: GPL-3.0-or-later
// The press counts, shown beside the main window after a counter read.
#include "heatmap/HeatMapWindow.h"
#include "shell/FamilyList.h"

void family::heatmap(shell::CTavoApp::Services& services) {
    services.windows.pressCounts = &shell::showPressCounts;
}
