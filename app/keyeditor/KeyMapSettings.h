// SPDX-License-Identifier: GPL-3.0-or-later
// CTavoDialogKeyMapSettings: the key settings editor, in which the user
// decides what one key does on one layer (g_model's currentKey and
// currentLayer). Seven pages: single keys and combinations, macros,
// emulations, and the multimedia, mouse, keyboard-function and power
// pickers. It edits working copies of the key's assignment and of the three
// libraries, and writes them back to the model only on OK. While a capture
// or recording runs the keyboard hook is installed with the editor as its
// target; it is removed when the capture stops and whenever the editor ends.
// Page 1 also gives keys by name: Ctrl+K, or the page's context menu, opens
// the key list (KeyPicker), which ends a running capture first.
#pragma once

#include "keyeditor/KeyCapture.h"
#include "keyeditor/KeyMapLibrary.h"
#include "layout/SkinImages.h"
#include "widgets/SkinnedDialog.h"

#include <array>
#include <functional>
#include <vector>

class QLineEdit;
class QPlainTextEdit;

namespace shell {

class CSkinScrollBar;
class CTavoApp;
class KeyPicker;
class Prompts;

class CTavoDialogKeyMapSettings : public SkinnedDialog {
    Q_OBJECT
  public:
    // Controls.
    static constexpr int kEditNumber = 1001;  // repeat count, emulation delay
    static constexpr int kEditPause = 1002;   // automatic pause
    static constexpr int kEditInPlace = 1003; // names and pause values over a list row
    static constexpr int kEditCombo = 1005;   // the selected combination
    static constexpr int kLibraryBar = 1006;
    static constexpr int kContentBar = 1007;
    static constexpr int kPages = 7;
    // Page 1's context menu command that opens the key list (the step list's
    // commands are 1135 to 1147).
    static constexpr int kKeyListCommand = 1160;

    // What the editor draws with and asks the user through.
    struct Resources {
        const FontTable* fonts = nullptr;
        std::function<SkinImageView(layout::SkinImage)> image;
        Prompts* prompts = nullptr;
    };

    // Reads the key, its assignment and the libraries from g_model.
    explicit CTavoDialogKeyMapSettings(CTavoApp& app, QWidget* owner = nullptr);
    CTavoDialogKeyMapSettings(Resources resources, QWidget* owner = nullptr);
    ~CTavoDialogKeyMapSettings() override;

    // IDOK after OK, IDCANCEL after any other ending.
    int exec() override;
    void done(int result) override;

    // Switches to page 1..7.
    void showPage(int page);

    int currentPage() const { return page_; }
    bool singleMode() const { return singleMode_; }
    // The captured key's code, -1 for none.
    int singleKey() const { return singleKey_; }
    // The code chosen on picker page 4..7, -1 for none.
    int pickerCode(int page) const;
    const CItemList& library(int page) const;
    const CItemList& content(int page) const;
    bool captureRunning() const { return capture_; }
    bool comboRecording() const { return comboRecording_; }
    bool macroRecording() const { return macroRecording_; }
    bool emulationRecording() const { return emulationRecording_; }
    bool inPlaceEditorOpen() const { return renameOpen_ || delayEditOpen_; }
    // Whether this editor has the keyboard hook installed.
    bool hookInstalled() const { return hookInstalled_; }
    // The element with this ID (the first of two with one ID), null for none.
    const layout::SkinElement* element(int id) const;
    // The centre of an element, in client coordinates.
    QPoint centreOf(int id) const;
    QLineEdit* lineEdit(int id) const;
    QPlainTextEdit* comboEdit() const { return comboEdit_; }
    CSkinScrollBar* scrollBar(int id) const;
    // The picker tip shown for the icon under the mouse, empty for none.
    const QString& toolTipText() const { return tipText_; }
    // Page 1's key list once it was opened, null before.
    KeyPicker* keyList() const { return keyList_; }

    // The handler of a keyboard hook message; always 1.
    int OnHookKey(std::uintptr_t wParam, std::intptr_t lParam);
    // For tests: the capture's counter and Shift states.
    KeyCapture& keyCapture() { return keys_; }

    // A picker icon without a tooltip is named after its code.
    std::wstring elementName(int index) const override;

  protected:
    // Set-up from the model, run once by the constructor.
    void OnInitDialog();

    void onCommand(int id) override;
    void onPostedMessage(const platform::PostedMessage& message) override;
    void prepareElements() override;
    void mouseMoveEvent(QMouseEvent* event) override;
    // A right click on page 1 offers the key list, on a macro step the step
    // list's context menu.
    void mouseReleaseEvent(QMouseEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    // Elements by their own ID, whatever page is shown.
    layout::SkinElement* find(int id);
    void setSelected(int id, bool selected);
    void setTextVisible(int id, bool visible);
    void setSingleMode(bool single);
    // The model's slot of the key being edited; false when the key or layer
    // is outside the model's tables.
    bool slot(int& key, int& layer) const;
    LibraryLists& lists(int page);
    const LibraryLists& lists(int page) const;

    void placeControls();
    // What a screen reader calls the edits and the scroll bars, for the page
    // shown.
    void nameControls();
    void prepareFromModel();
    void ok();
    void clear();
    void cancel();

    // Library rows, New, Delete, scrolling (pages 1 to 3).
    void libraryRowClicked(const LibraryPage& page, int row);
    void newEntry(const LibraryPage& page);
    void deleteEntry(const LibraryPage& page);
    void scrolled(CSkinScrollBar* bar, int code, int position);
    void setContentRange(int page);

    // The in-place editor.
    void openInPlaceEditor(int rowId, const QString& text, bool delayEdit);
    void commitInPlaceEditor();

    // Page 1.
    void startSingleCapture();
    void stopSingleCapture();
    void startComboRecording();
    void stopComboRecording();
    void singleKeyPressed(const HookKey& key, int lastCode);
    void comboKeyPressed(const HookKey& key, int lastCode);
    // What a captured key code makes of the single key, and of the
    // combination; the key list gives its keys through the same two. The
    // first returns the key code's HW code.
    int takeSingleKey(int code);
    void appendComboKey(int code);
    bool comboFull() const;
    void preparePage1();

    // Page 1's key list.
    // Whether a key given now would be taken: page 1, and in combination
    // mode an entry with room for one more key.
    bool keyListTakesKey() const;
    void openKeyList();
    void keyListMenu();
    void keyListChose(int code);
    // What a click ends before anything else: the in-place editor, a capture
    // or a recording (with the keys its hook heard before).
    void endWhatRuns();
    // Macro and emulation recordings stop as the combination does.
    void stopRecording(int page);

    // Edit 1001 changed: the repeat count or the emulation delay.
    void numberEdited();

    // Page 2, macros.
    CItemList& macroContent();
    // The macro changed: the step bar follows, the entry stores it.
    void macroChanged(int rowsAdded = 0, int rowsRemoved = 0);
    void playModeClicked(int id);
    void macroCyclesEdited();
    void macroPauseEdited();
    void pauseStyleClicked(bool automatic);
    // False when there is no entry to record into.
    bool startMacroRecording();
    void macroKeyPressed(const HookKey& key);
    // A click on one of the macro's step rows; false for any other ID.
    bool macroRowClicked(int id);
    void commitPauseEditor(int rowId);
    void macroContextMenu(QPoint point);
    void macroCommand(int command);
    void preparePage2();

    // Page 3, emulations.
    void startEmulationRecording();
    void emulationKeyPressed(const HookKey& key, int lastCode);
    // A click on one of the emulation's key rows; false for any other ID.
    bool emulationRowClicked(int id);
    void emulationDelayEdited();
    void preparePage3();

    // Pages 4 to 7: a click on a picker icon chooses its code or clears it.
    void pickerClicked(int id);

    void installHook();
    void uninstallHook();
    // Everything that listens to the keyboard stops; the editor is ending.
    void stopListening();
    void updateToolTip();
    // How long the mouse rests on a picker icon before its tip shows.
    static constexpr int kTipDelayMs = 100;

    Resources resources_;
    std::vector<int> ids_; // each element's own ID; hidden pages' show -1
    int page_ = 1;
    int deviceType_ = 0;

    // Working lists: combos (6 rows), macros and emulations (9 rows).
    std::array<LibraryLists, 3> lists_{LibraryLists(6), LibraryLists(9), LibraryLists(9)};
    int singleKey_ = -1;
    bool singleMode_ = true;
    // Multimedia, mouse, function, power.
    std::array<int, 4> pickers_{-1, -1, -1, -1};

    bool capture_ = false;
    bool comboRecording_ = false;
    bool macroRecording_ = false;
    bool emulationRecording_ = false;
    bool renameOpen_ = false;
    bool delayEditOpen_ = false;
    bool hookInstalled_ = false;
    bool committing_ = false;
    int rightClicked_ = -1; // the step row the context menu is for
    KeyCapture keys_;

    QLineEdit* numberEdit_;
    QLineEdit* pauseEdit_;
    QLineEdit* inPlaceEdit_;
    QPlainTextEdit* comboEdit_;
    CSkinScrollBar* libraryBar_;
    CSkinScrollBar* contentBar_;
    QString tipText_;
    KeyPicker* keyList_ = nullptr;
};

// The editor of the current key, run modally over parent: what the main
// window's key command opens.
int runKeyEditor(CTavoApp& app, QWidget* parent);

} // namespace shell
