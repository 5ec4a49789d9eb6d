// SPDX-License-Identifier: GPL-3.0-or-later
// Page 3 of the key editor, emulations: up to six keys recorded from the
// keyboard, sent with one delay, and the library of named emulations.
#include "keyeditor/KeyMapSettings.h"

#include "keytables/KeyTables.h"
#include "layout/ElementIds.h"
#include "model/TavoModel.h"
#include "widgets/SkinScrollBar.h"

#include <QLineEdit>
#include <algorithm>

namespace shell {

namespace {

using namespace layout::keyeditor;

constexpr int kMostKeys = 6;
constexpr int kLongestDelayMs = 6000;
// A recorded key is appended at a row far past the end.
constexpr int kAppendRow = 20000;
// Taking this many rows off the bar's range brings its maximum back to one
// page of rows, the range of an empty list.
constexpr int kEmptyRange = -20000;

} // namespace

void CTavoDialogKeyMapSettings::startEmulationRecording() {
    LibraryLists& l = lists(3);
    // The keys are recorded into a library entry.
    if (l.library.IsEmpty())
        return;
    setSelected(kEmulationRecordButton, true);
    setTextVisible(kEmulationRecordLabel, false);
    setTextVisible(kEmulationStopLabel, true);
    emulationRecording_ = true;
    keys_.start();
    // A new recording replaces every key; the delay stays.
    const int delay = l.content.Delay;
    l.content.Clear();
    contentBar_->adjustRange(kEmptyRange);
    l.content.Delay = delay;
    installHook();
    update();
}

void CTavoDialogKeyMapSettings::emulationKeyPressed(const HookKey& key, int lastCode) {
    // Presses and releases pair up: auto-repeats and a release whose press
    // came before the start are left out, and take no part in what follows.
    if (!keys_.takeTransition(key))
        return;
    CItemList& content = lists(3).content;
    if (key.released || content.Count() >= kMostKeys || key.code == lastCode)
        return;
    content.SetItem(kAppendRow, g_model.KeyCodeName(key.code, false));
    contentBar_->adjustRange(1);
    update();
}

bool CTavoDialogKeyMapSettings::emulationRowClicked(int id) {
    if (id < kFirstEmulationKeyRow || id >= kFirstEmulationKeyRow + kEmulationRows)
        return false;
    CItemList& content = lists(3).content;
    const int row = id - kFirstEmulationKeyRow;
    // Only a row holding a key; the keys themselves change only by a
    // recording.
    const long long index = static_cast<long long>(content.ViewStartAt) + row;
    if (index < content.Count() && row != content.CursorPos)
        content.CursorPos = row;
    return true;
}

void CTavoDialogKeyMapSettings::emulationDelayEdited() {
    const QString text = numberEdit_->text();
    int value = std::max(0, keytables::LeadingDecimal(text.toStdWString()));
    if (value > kLongestDelayMs) {
        value = kLongestDelayMs;
        // Corrected at once, where the user typed it.
        numberEdit_->setText(QString::number(kLongestDelayMs));
    }
    LibraryLists& l = lists(3);
    l.content.Delay = value;
    l.storeContent();
}

void CTavoDialogKeyMapSettings::preparePage3() {
    // The edit shows the delay; text that already reads as it (an empty box
    // for 0, say) is left as the user typed it.
    const int delay = lists(3).content.Delay;
    if (keytables::LeadingDecimal(numberEdit_->text().toStdWString()) != delay)
        numberEdit_->setText(QString::number(delay));
}

} // namespace shell
