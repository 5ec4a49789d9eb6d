// SPDX-License-Identifier: GPL-3.0-or-later
// The main window while its keyboard is gone: the user is told once, every
// window and edit stays as it is, and the commands that need the keyboard
// are drawn dimmed and refused until a keyboard of its model is back, whose
// content is then taken as not known.
#include "mainwindow/TavoDlg.h"

#include "layout/ElementIds.h"
#include "model/TavoModel.h"
#include "shell/ProgressTexts.h"
#include "shell/TavoApp.h"

#include <QColor>
#include <QPainter>

namespace shell {

using namespace layout::mainwin;

bool CTavoDlg::needsKeyboard(int id) {
    return id == kWriteKeysButton || id == kReadAllButton || id == kReadCountersButton ||
           id == kFirmwareButton;
}

void CTavoDlg::reportKeyboardGone() {
    // Gone before the message is up: the keyboard may come back while it is.
    app_.setKeyboardGone(true);
    invalidateAll();
    app_.prompts().message(keyboardGoneText(g_model.language), Buttons::Ok, Icon::Warning);
}

void CTavoDlg::keyboardBack() {
    if (!app_.keyboardGone())
        return;
    app_.setKeyboardGone(false);
    // Another keyboard of the model, or this one changed elsewhere while it
    // was away: what it holds is not known until it is written, read or
    // compared.
    g_model.keyboardHoldsUnknown(true);
    g_model.keyboardHoldsUnknown(false);
    invalidateAll();
}

void CTavoDlg::paintKeyboardGone(QPainter& painter) {
    if (!app_.keyboardGone())
        return;
    for (const auto& e : elements_)
        if (needsKeyboard(e.id) && !e.isLabel)
            painter.fillRect(toQRect(e.rect), QColor(0, 0, 0, 150));
}

} // namespace shell
