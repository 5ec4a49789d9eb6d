// SPDX-License-Identifier: GPL-3.0-or-later
// CTavoDlg: the program's main window, the keyboard picture with its keys,
// command buttons, layer switch and information panel, skinned for the model
// found at start. It checks that the keyboard can be used and runs the
// commands (profiles, writing and reading the keyboard, the other windows,
// the notification area, exit). Its title names the open profile; a profile
// also opens when dropped on it or chosen from the recent profiles of its
// context menu (Ctrl+R the newest), where the keyboard can also be compared
// with the configuration shown. A keyboard that goes away is waited for
// (KeyboardAbsence) and opened again when it returns; one that stays away is
// reported, and the program goes on without it, every window and edit as it
// was, refusing what needs the keyboard until one of its model is back.
#pragma once

#include "shell/WindowFamilies.h"
#include "widgets/SkinnedDialog.h"

#include <QIcon>
#include <QPointer>
#include <memory>
#include <string>

class QHelpEvent;
class QMenu;
class QPlainTextEdit;
class QSystemTrayIcon;
class QTimer;

namespace shell {

class CTavoApp;
class ConfigHistory;
class DeviceWatcher;
class KeyboardAbsence;
class KeycapOverlay;

class CTavoDlg : public SkinnedDialog {
    Q_OBJECT
  public:
    static constexpr int kInfoPanelId = 1001;
    static constexpr int kTrayIconId = 128;
    // Mouse messages the notification-area icon reports.
    static constexpr int kTrayDoubleClick = 0x203;
    static constexpr int kTrayRightButtonUp = 0x205;
    // After the profile-open dialog, clicks are ignored this long.
    static constexpr int kClickBlockMs = 500;

    explicit CTavoDlg(CTavoApp& app, QWidget* parent = nullptr);
    ~CTavoDlg() override;

    // The start-up checks and set-up; false when the keyboard cannot be used
    // (the user has been told and the window ends). Runs once, on the first
    // exec() or show().
    bool OnInitDialog();
    // Runs the window until it ends; hiding it in the notification area does
    // not end it.
    int exec() override;

    // The notification-area icon's callback: 1 for an icon that is not ours,
    // else 0.
    int OnTrayNotify(int iconId, int mouseMessage);
    // Whether the icon is in the notification area now.
    bool inTray() const { return inTray_; }

    QPlainTextEdit* infoPanel() const { return infoPanel_; }
    // What the keycaps show over the skin.
    const KeycapOverlay& keycaps() const { return *keycaps_; }
    bool keycapLabels() const { return keycapLabels_; }
    // The confirmed changes, for undo and redo (Ctrl+Z; Ctrl+Shift+Z or
    // Ctrl+Y; the context menu).
    ConfigHistory& history() const { return *history_; }
    // The guide's window of the program's own, while it is open.
    QWidget* guideWindow() const { return guide_; }

    // A key's name is its cap and what it does on the layer shown; its
    // description the keycap's tooltip.
    std::wstring elementName(int index) const override;
    std::wstring elementDescription(int index) const override;

    // Esc and the window manager's close go through the Exit button's
    // questions (Enter does nothing here); the program ends only as they
    // decide.
    void reject() override;

  protected:
    // A device of the system came or went: the keyboard's handle may have
    // died with it, and a keyboard that is gone is waited for.
    virtual void OnDeviceChange();
    // Where the desktop has a notification area; elsewhere the window is
    // minimised instead of hidden, so that it can be brought back.
    virtual bool trayAvailable() const;

    // The windows the commands open; each returns its dialog result.
    virtual int openKeyEditor();
    virtual int openBacklightSettings();
    virtual int openFirmwareUpdate();
    // The press counts window, opened after a counter read; nullptr when
    // none opened.
    virtual QWidget* openPressCounts();

    void onCommand(int id) override;
    void keyPressEvent(QKeyEvent* event) override;
    // A right click outside the keys and buttons: the window's own menu.
    void contextMenuEvent(QContextMenuEvent* event) override;
    // A profile file dropped on the window opens as Open would open it.
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dropEvent(QDropEvent* event) override;
    void prepareElements() override;
    void paintEvent(QPaintEvent* event) override;
    void paintAdditions(QPainter& painter) override;
    void showEvent(QShowEvent* event) override;
    bool event(QEvent* event) override;

  private:
    // The commands of the element table.
    void toggleLanguage();
    void openHelp();
    void hideInTray();
    void exitProgram();
    void saveProfile();
    void openProfile();
    void runWriteKeys();
    void runReadAll();
    void runReadCounters();
    // Reads the keyboard and says what it holds other than the configuration
    // shown, marking those keys; the configuration is not changed.
    void compareWithKeyboard();
    void toggleLayer();
    void openKey(int keyIndex);
    int openWindow(WindowFamilies::Open open);
    // --screenshot: writes the window the start options name.
    void writeScreenshot();
    // The tooltip of the key under the help event's point, if it has one.
    void showKeycapTip(const QHelpEvent& help);
    // Shows or hides the keycaps' labels, and remembers the choice.
    void setKeycapLabels(bool shown);

    // The save dialog and the save; false when the chosen file could not be
    // written (the user has been told).
    bool askAndSave();
    // Asks whether to save the configuration to a profile and saves it; true
    // to go on leaving: saved, or an explicit No. False when the question was
    // closed (Esc) or the save did not happen.
    bool offerToSave();
    // Loads the profile; a refused one is reported and changes nothing.
    bool openProfileFile(const std::wstring& path);
    // Opens the profile in place of a configuration with changes no profile
    // holds only when the user agrees to lose them.
    bool openProfileOver(const std::wstring& path);
    // The recent profile at index (0 the newest); one that is gone is
    // reported and taken off the list.
    void openRecentProfile(int index);
    // The submenu of recent profiles, newest first, each opening its profile.
    void addRecentProfiles(QMenu& menu);
    // An opened or saved profile goes to the top of the recent list.
    void rememberProfile(const std::wstring& path);
    // The title names the profile and marks changes it does not hold.
    void showDocumentTitle();
    void showTrayIcon(bool shown);
    // The program's icon on the window, drawn when first needed.
    void setIcon();
    // The model's name: the caption of the window's questions.
    std::wstring caption() const;
    // Schedules a repaint of the whole window (without erasing) and brings
    // the title up to date.
    void invalidateAll();
    void endProgram(int result);
    // The keyboard stayed away beyond the grace period: the user is told, and
    // the commands that need it are refused (and drawn so) until it is back.
    void reportKeyboardGone();
    void keyboardBack();
    // The window's commands that use the keyboard.
    static bool needsKeyboard(int id);
    // Dims those commands while the keyboard is gone.
    void paintKeyboardGone(QPainter& painter);

    // Undo and redo, then the window shows what they put back.
    void undoStep();
    void redoStep();

    CTavoApp& app_;
    QPlainTextEdit* infoPanel_;
    ConfigHistory* history_;
    DeviceWatcher* watcher_;
    KeyboardAbsence* absence_;
    QTimer* clickBlock_;
    std::unique_ptr<KeycapOverlay> keycaps_;
    bool keycapLabels_;
    QIcon icon_;
    std::unique_ptr<QSystemTrayIcon> tray_;
    QPointer<QWidget> guide_;
    std::wstring panelText_;
    bool initialised_ = false;
    bool inTray_ = false;
    bool painted_ = false;
};

} // namespace shell
