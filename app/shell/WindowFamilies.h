// SPDX-License-Identifier: GPL-3.0-or-later
// The windows the main window's commands open, and the one program-wide object
// the key editor needs. The shell knows them only through this table, which
// whoever builds the program fills in (main.cpp, the tests), so that the
// window families depend on the shell and never the other way round.
#pragma once

#include <QObject>
#include <memory>

class QWidget;

namespace shell {

class CTavoApp;

struct WindowFamilies {
    // Each runs its window modally over parent and returns the dialog's
    // result; an entry left empty opens nothing and gives IDCANCEL.
    using Open = int (*)(CTavoApp& app, QWidget* parent);
    Open keyEditor = nullptr;
    Open backlightSettings = nullptr;
    Open firmwareUpdate = nullptr;
    // Shows a window beside parent without waiting for it and returns it,
    // nullptr when none opened (an entry left empty opens none). The window
    // is parent's child and ends with it.
    using Show = QWidget* (*)(CTavoApp& app, QWidget* parent);
    // The press counts just read, as a picture of the keyboard.
    Show pressCounts = nullptr;
    // Made once the program's resources are loaded and kept until it ends:
    // the feed of the application's key events to an installed keyboard hook.
    std::unique_ptr<QObject> (*makeHookFeed)() = nullptr;
};

} // namespace shell
