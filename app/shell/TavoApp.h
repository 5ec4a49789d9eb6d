// SPDX-License-Identifier: GPL-3.0-or-later
// CTavoApp: the program's start-up and the resources every skinned window
// draws with (skin images, dark brush, font table). InitInstance is the whole
// life of the program: detection, resources, the main window run modally,
// then the release.
#pragma once

#include "platform/window.h"
#include "shell/KeyboardAbsence.h"
#include "shell/Prompts.h"
#include "shell/WindowFamilies.h"
#include "widgets/FontTable.h"
#include "widgets/SkinLibrary.h"

#include <QBrush>
#include <QString>
#include <functional>
#include <memory>
#include <string_view>

namespace shell {

class CancelledWriteReport;

class CTavoApp {
  public:
    // What start-up calls on; every field left empty takes the program's own.
    struct Services {
        std::function<int()> detectDeviceType; // the model's device object
        Prompts* prompts = nullptr;            // Qt's dialogs
        QString resourceFolder;                // the program's folder
        // Runs the main window modally (family::mainwindow fills it); left
        // empty, the program ends once its resources are loaded.
        std::function<void(CTavoApp&)> runMainWindow;
        // Told the name of each start-up step as it begins.
        std::function<void(std::string_view step)> onStep;
        // The windows the main window opens (each family fills its own).
        WindowFamilies windows;
    };

    // How often a keyboard is looked for while the start says none is there.
    static constexpr int kDetectPollMs = 250;

    CTavoApp();
    explicit CTavoApp(Services services);
    ~CTavoApp();
    CTavoApp(const CTavoApp&) = delete;
    CTavoApp& operator=(const CTavoApp&) = delete;

    // The application object while one exists.
    static CTavoApp* current();

    // Runs the program; returns false, as the application object has no
    // message loop of its own. exitCode() tells how it went.
    bool InitInstance();
    // 0 after the main window ended; 1 when the skins could not be loaded.
    int exitCode() const { return exitCode_; }

    // Shared resources, valid while the main window runs.
    const QPixmap& image(layout::SkinImage role) { return images_.pixmap(role); }
    // The image as a window copies from it: state images in pieces.
    SkinImageView skinImage(layout::SkinImage role) { return images_.view(role); }
    QSize imageSize(layout::SkinImage role) const { return images_.size(role); }
    int imageId(layout::SkinImage role) const { return images_.id(role); }
    const QBrush& darkBrush() const { return darkBrush_; }
    const FontTable& fonts() const { return *fonts_; }
    Prompts& prompts() { return *prompts_; }
    const WindowFamilies& windows() const { return services_.windows; }
    // The folder the program and its libraries were started from.
    QString programFolder() const;
    // Where a write whose progress window was closed reports its end.
    CancelledWriteReport& cancelledWrites();
    // The keyboard stayed away past the grace period and no keyboard of its
    // model is back yet: what needs it is refused (refuseWithoutKeyboard).
    bool keyboardGone() const { return keyboardGone_; }
    void setKeyboardGone(bool gone) { keyboardGone_ = gone; }

    // Print the time to the main window's first paint and quit (benchmarks).
    bool firstPaintExit = false;
    // A profile the main window opens at start, as its Open command would.
    std::wstring startProfile;
    // Where the main window writes itself (or the window screenshotWindow
    // names, as StartOptions has it) as first painted, then ends. The file
    // name's bytes, as given.
    std::string screenshotPath;
    std::string screenshotWindow = "main";
    // How long a keyboard that went away is waited for before the program
    // says it is not connected.
    int keyboardGraceMs = KeyboardAbsence::kGraceMs;
    // The language the main window starts in ("zh-CN", "en-US"); empty keeps
    // the model's own.
    std::string startLanguage;

  private:
    void step(std::string_view name);
    int detect();

    Services services_;
    std::unique_ptr<Prompts> ownPrompts_;
    Prompts* prompts_;
    SkinLibrary library_;
    SkinImageSet images_;
    QBrush darkBrush_;
    std::unique_ptr<FontTable> fonts_;
    // Hands the program's key events to an installed keyboard hook.
    std::unique_ptr<QObject> hookFeed_;
    std::unique_ptr<CancelledWriteReport> cancelledWrites_;
    int exitCode_ = 0;
    bool keyboardGone_ = false;
};

// What the start says when no keyboard is there: "Keyboard is not connected!"
// and, in language, what helps.
std::wstring noKeyboardText(const std::string& language);

} // namespace shell
