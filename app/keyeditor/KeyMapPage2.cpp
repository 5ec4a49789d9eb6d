// SPDX-License-Identifier: GPL-3.0-or-later
// Page 2 of the key editor, macros: the play settings, the recording from the
// keyboard with the pauses between the keys, the step list with its pause
// editor and context menu, and the switch between recorded pauses and one
// automatic pause. The list operations themselves are in MacroSteps.
#include "keyeditor/KeyMapSettings.h"

#include "keyeditor/KeyMapDetail.h"
#include "keyeditor/MacroSteps.h"
#include "keytables/KeyTables.h"
#include "model/TavoModel.h"
#include "shell/Prompts.h"
#include "widgets/SkinScrollBar.h"

#include <QContextMenuEvent>
#include <QLineEdit>
#include <QMouseEvent>

namespace shell {

using namespace keymap;

namespace {

using namespace layout::keyeditor;

// The play mode elements in the order of PlayMode 0, 1, 2.
constexpr std::array<int, 3> kPlayModes{kPlayCyclesButton, kPlayWhileHeldButton, kPlayToggleButton};
// Taking this many rows off the bar's range brings its maximum back to one
// page of rows, the range of an empty list.
constexpr int kEmptyRange = -20000;

bool isStepRow(int id) {
    return id >= kFirstStepRow && id < kFirstStepRow + kMacroRows;
}

bool offers(const std::vector<MenuItem>& items, int command) {
    for (const auto& item : items)
        if (item.items.empty() ? item.id == command : offers(item.items, command))
            return true;
    return false;
}

// Shows value unless the text already reads as it (an empty box for 0).
void showNumber(QLineEdit* edit, int value) {
    if (keytables::LeadingDecimal(edit->text().toStdWString()) != value)
        edit->setText(QString::number(value));
}

} // namespace

CItemList& CTavoDialogKeyMapSettings::macroContent() {
    return lists(2).content;
}

void CTavoDialogKeyMapSettings::macroChanged(int rowsAdded, int rowsRemoved) {
    if (rowsAdded)
        contentBar_->adjustRange(rowsAdded);
    if (rowsRemoved)
        contentBar_->adjustRange(-rowsRemoved);
    lists(2).storeContent();
    update();
}

// --- Settings ------------------------------------------------------------------

void CTavoDialogKeyMapSettings::playModeClicked(int id) {
    int mode = 0;
    for (std::size_t m = 0; m < kPlayModes.size(); ++m) {
        const bool chosen = kPlayModes[m] == id;
        setSelected(kPlayModes[m], chosen);
        if (chosen)
            mode = static_cast<int>(m);
    }
    macroContent().PlayMode = mode;
    // The repeat count counts only in play mode 0.
    numberEdit_->setEnabled(mode == 0);
    if (mode == 0)
        numberEdit_->setFocus();
    macroChanged();
}

void CTavoDialogKeyMapSettings::macroCyclesEdited() {
    const auto v = macro::readEdit(numberEdit_->text().toStdWString(), macro::kFewestCycles,
                                   macro::kMostCycles);
    // Corrected at once, where the user typed it.
    if (v.corrected)
        numberEdit_->setText(QString::number(v.value));
    macroContent().Cycles = v.value;
    lists(2).storeContent();
}

void CTavoDialogKeyMapSettings::macroPauseEdited() {
    if (page_ != 2)
        return;
    const auto v = macro::readEdit(pauseEdit_->text().toStdWString(), macro::kShortestAutoPause,
                                   macro::kLongestAutoPause);
    if (v.corrected)
        pauseEdit_->setText(QString::number(v.value));
    macroContent().Delay = v.value;
    lists(2).storeContent();
}

void CTavoDialogKeyMapSettings::pauseStyleClicked(bool automatic) {
    // Converted once: again on the style already on would drop every second
    // step or double the pauses.
    if (macroContent().IsAutoInterval == automatic)
        return;
    setSelected(kAutoPauseButton, automatic);
    setSelected(kRecordedPausesButton, !automatic);
    CItemList& content = macroContent();
    if (automatic) {
        // The edit was disabled: it holds the pause unless it was never
        // shown.
        showNumber(pauseEdit_, content.Delay);
        macroPauseEdited();
        content.Assign(macro::withAutoPause(content));
    } else {
        content.Assign(macro::withRecordedPauses(content));
    }
    // Many steps with their pauses may not fit the recorded-pause limit.
    macro::cutToLimit(content);
    pauseEdit_->setEnabled(automatic);
    if (automatic)
        pauseEdit_->setFocus();
    // The view went back to the top, and the bar with it.
    setContentRange(2);
    macroChanged();
}

// --- Recording -------------------------------------------------------------------

bool CTavoDialogKeyMapSettings::startMacroRecording() {
    LibraryLists& l = lists(2);
    // The steps are recorded into a library entry.
    if (l.library.IsEmpty())
        return false;
    setSelected(kMacroRecordButton, true);
    setTextVisible(kMacroRecordLabel, false);
    setTextVisible(kMacroStopLabel, true);
    macroRecording_ = true;
    keys_.start();
    // A new recording replaces the steps; the play settings stay.
    CItemList settings = l.content;
    l.content.Clear();
    contentBar_->adjustRange(kEmptyRange);
    l.content.Cycles = settings.Cycles;
    l.content.IsAutoInterval = settings.IsAutoInterval;
    l.content.Delay = settings.Delay;
    l.content.PlayMode = settings.PlayMode;
    installHook();
    update();
    return true;
}

void CTavoDialogKeyMapSettings::macroKeyPressed(const HookKey& key) {
    // Presses and releases pair up: auto-repeats and a release whose press
    // came before the start are left out.
    if (!keys_.takeTransition(key))
        return;
    const int added =
        macro::appendRecorded(macroContent(), g_model.KeyCodeName(key.code, true), key.elapsedMs);
    if (added == 0)
        return;
    contentBar_->adjustRange(added);
    update();
}

// --- Step rows -------------------------------------------------------------------

bool CTavoDialogKeyMapSettings::macroRowClicked(int id) {
    if (!isStepRow(id))
        return false;
    CItemList& content = macroContent();
    const int row = id - kFirstStepRow;
    const long long index = static_cast<long long>(content.ViewStartAt) + row;
    if (index >= content.Count())
        return true;
    if (row != content.CursorPos) {
        content.CursorPos = row;
        return true;
    }
    const std::wstring step = content.GetItem(row);
    if (macro::isPause(step))
        openInPlaceEditor(id, QString::fromStdWString(macro::pauseEditText(step)), true);
    return true;
}

void CTavoDialogKeyMapSettings::commitPauseEditor(int rowId) {
    CItemList& content = macroContent();
    // The editor lies over the selected row; a row that holds no pause any
    // more keeps what it holds.
    if (rowId - kFirstStepRow != content.CursorPos ||
        !macro::isPause(content.GetItem(content.CursorPos)))
        return;
    const int value = std::clamp(keytables::LeadingDecimal(inPlaceEdit_->text().toStdWString()), 0,
                                 macro::kLongestStepPause);
    content.SetItem(content.CursorPos, DelayItemText(value));
    lists(2).storeContent();
}

// --- Context menu ----------------------------------------------------------------

void CTavoDialogKeyMapSettings::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() == Qt::RightButton) {
        if (page_ == 1)
            keyListMenu();
        else
            macroContextMenu(event->position().toPoint());
    }
    SkinnedDialog::mouseReleaseEvent(event);
}

void CTavoDialogKeyMapSettings::contextMenuEvent(QContextMenuEvent* event) {
    // The right click's menus, from the Menu key or Shift+F10: page 1's key
    // list, the menu of the focused step row.
    if (event->reason() == QContextMenuEvent::Mouse) {
        SkinnedDialog::contextMenuEvent(event);
        return;
    }
    event->accept();
    if (page_ == 1)
        keyListMenu();
    else
        macroContextMenu(event->pos());
}

void CTavoDialogKeyMapSettings::macroContextMenu(QPoint point) {
    if (page_ != 2)
        return;
    const int index = elementAt(point);
    if (index < 0 || !isStepRow(elements_[static_cast<std::size_t>(index)].id))
        return;
    const int id = elements_[static_cast<std::size_t>(index)].id;
    // A pause being typed belongs to its row: stored before rows move.
    commitInPlaceEditor();
    const CItemList& content = macroContent();
    if (static_cast<long long>(content.ViewStartAt) + (id - kFirstStepRow) >= content.Count())
        return;
    rightClicked_ = id;
    const std::string lang = g_model.language;
    std::vector<MenuItem> items;
    if (lang == "zh-CN" || lang == "en-US") {
        const bool english = lang == "en-US";
        for (const auto& entry : macro::contextMenu()) {
            MenuItem item{entry.command, english ? entry.english : entry.local, {}};
            for (const auto& sub : entry.items)
                if (sub.command)
                    item.items.push_back({sub.command, english ? sub.english : sub.local, {}});
            items.push_back(std::move(item));
        }
    }
    const int command = resources_.prompts->menu(items);
    // Only a command the menu offered.
    if (command != 0 && offers(items, command))
        macroCommand(command);
}

void CTavoDialogKeyMapSettings::macroCommand(int command) {
    if (!isStepRow(rightClicked_))
        return;
    CItemList& content = macroContent();
    const int row = rightClicked_ - kFirstStepRow;
    int added = 0, removed = 0;
    if (command == macro::kDelete) {
        removed = macro::deleteStep(content, row);
    } else if (const auto* m = macro::mouseInsertion(command)) {
        added = macro::insertMouseSteps(content, row, g_model.HWCodeName(m->hwCode), m->count);
    } else {
        return;
    }
    removed += macro::cutToLimit(content);
    macroChanged(added, removed);
}

// --- Painting --------------------------------------------------------------------

void CTavoDialogKeyMapSettings::preparePage2() {
    const CItemList& content = macroContent();
    showNumber(numberEdit_, content.Cycles);
    showNumber(pauseEdit_, content.Delay);
    for (std::size_t m = 0; m < kPlayModes.size(); ++m)
        setSelected(kPlayModes[m], static_cast<int>(m) == content.PlayMode);
    setSelected(kAutoPauseButton, content.IsAutoInterval);
    setSelected(kRecordedPausesButton, !content.IsAutoInterval);
    pauseEdit_->setEnabled(content.IsAutoInterval);
}

} // namespace shell
