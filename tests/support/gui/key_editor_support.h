// SPDX-License-Identifier: GPL-3.0-or-later
// What the key editor's tests share: the program with its main window on an
// in-process simulated keyboard, the editor opened by a click on a key of the
// main window, and clicks and key events inside the editor.
#pragma once

#include "tests/support/gui/gui_support.h"

#include "keyeditor/KeyMapSettings.h"
#include "mainwindow/TavoDlg.h"
#include "shell/ScriptedPrompts.h"
#include "sim/inprocess.h"

#include <QDialog>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace key_editor_test {

using Editor = shell::CTavoDialogKeyMapSettings;

// How long the program's runs wait for a keyboard that went away.
constexpr int kGraceMs = 200;

class MainDlg : public shell::CTavoDlg {
  public:
    using CTavoDlg::CTavoDlg;
    // A device change, as the watcher reports one; a keyboard that has gone
    // is waited for until the run's short grace period is over (and the
    // window does not end).
    void deviceChanged();

  protected:
    bool trayAvailable() const override { return false; }
};

// Runs the program until check returns.
struct ProgramRun {
    sim::Model model = sim::Model::Vanta;
    // False: no keyboard of its own; the program finds what the system lists.
    bool simulated = true;
    shell::ScriptedPrompts prompts;
    std::unique_ptr<sim::InProcessKeyboard> attached;
    // The simulated keyboard while check runs.
    sim::SimKeyboard* keyboard = nullptr;
    bool checked = false;

    void operator()(const std::function<void(MainDlg&)>& check);
};

// Runs open, inside which a modal window comes up and runs until it ends. The
// first modal dialog take accepts (returns true for) is driven by it and then
// cancelled if still open. False when none was taken within waitMs.
bool whileModal(const std::function<void()>& open, const std::function<bool(QDialog&)>& take,
                int waitMs = 5000, bool cancel = true);

// whileModal for the first modal dialog of type W.
template <typename W>
bool whileModalOf(const std::function<void()>& open, const std::function<void(W&)>& drive,
                  bool cancel = true) {
    return whileModal(
        open,
        [&](QDialog& shown) {
            auto* window = qobject_cast<W*>(&shown);
            if (window)
                drive(*window);
            return window != nullptr;
        },
        5000, cancel);
}

// Clicks key keyIndex of the main window and runs drive in the editor it
// opens; an editor drive leaves open is cancelled. The editor's result, or -1
// when no editor opened.
int editKey(MainDlg& main, int keyIndex, const std::function<void(Editor&)>& drive);

void click(QWidget& widget, QPoint p);
void clickElement(Editor& editor, int id);
// Clicks the middle of the button with this ID on a skinned window (the main
// window, say); a failure when it has none.
void clickCommand(shell::SkinnedDialog& window, int id);
// The texts of the messages the prompts were asked to show, in order.
std::vector<std::wstring> shownTexts(const shell::ScriptedPrompts& prompts);
// A key press (or release) with the native codes the X11 table reads; the
// hook's messages are delivered before it returns.
void sendKey(QWidget& target, QEvent::Type type, int qtKey, quint32 scanCode = 0,
             Qt::KeyboardModifiers modifiers = {}, bool autoRepeat = false);
void tap(QWidget& target, int qtKey, quint32 scanCode = 0, Qt::KeyboardModifiers modifiers = {});
void deliverPosted();

QPoint keyCentre(const shell::CTavoDlg& main, int keyIndex);

// A library of one entry with this name and content, selected.
CItemList libraryWith(const wchar_t* name, const CItemList& content);
// The texts of the nine list rows from firstRowId on, as painted now.
std::vector<std::wstring> rowTexts(Editor& editor, int firstRowId);
// The names as nine rows show them: cut or padded with empty rows.
std::vector<std::wstring> nineRows(std::vector<std::wstring> names);

} // namespace key_editor_test
