// SPDX-License-Identifier: GPL-3.0-or-later
// Page 1's key list: a key given by its name instead of by pressing it. Ctrl+K
// on page 1 opens it, and so does the one item of the page's context menu.
// It opens in a window of its own beside the editor, which covers none of
// the page, and hands the chosen key to the single key or appends it to the
// combination through the same steps as a captured key. A capture or
// recording that runs ends first, as it does for any click: its keyboard
// hook would otherwise take every key typed into the list.
#include "keyeditor/KeyMapSettings.h"

#include "keyeditor/KeyPicker.h"
#include "model/SingleKeyChoices.h"
#include "model/TavoModel.h"
#include "shell/Prompts.h"
#include "widgets/Bilingual.h"
#include "widgets/WindowBinding.h"

#include <QCoreApplication>
#include <QScreen>

namespace shell {

namespace {

constexpr Bilingual kMenuText{L"목록에서 키 선택 (Ctrl+K)", L"Choose a key from the list (Ctrl+K)"};
constexpr Bilingual kTitle{L"키 목록", L"Key list"};
constexpr Bilingual kFilterHint{L"키 이름 입력", L"Type part of a key's name"};

} // namespace

bool CTavoDialogKeyMapSettings::keyListTakesKey() const {
    if (page_ != 1)
        return false;
    return singleMode_ || (!lists_[0].library.IsEmpty() && !comboFull());
}

void CTavoDialogKeyMapSettings::endWhatRuns() {
    if (hookInstalled_)
        QCoreApplication::sendPostedEvents(this, PostedMessageEvent::eventType());
    if (inPlaceEditorOpen())
        commitInPlaceEditor();
    if (capture_)
        stopSingleCapture();
    if (comboRecording_)
        stopComboRecording();
    if (macroRecording_)
        stopRecording(2);
    if (emulationRecording_)
        stopRecording(3);
}

void CTavoDialogKeyMapSettings::openKeyList() {
    endWhatRuns();
    if (!keyListTakesKey())
        return;
    if (!keyList_) {
        keyList_ = new KeyPicker(SingleKeyChoices(g_model), this);
        connect(keyList_, &KeyPicker::chosen, this, [this](int code) { keyListChose(code); });
    }
    const std::string& lang = g_model.language;
    keyList_->reset(QString::fromStdWString(kTitle.in(lang)),
                    QString::fromStdWString(kFilterHint.in(lang)));
    // Placed by its frame (known once it was shown), which move() places.
    if (const QScreen* s = screen())
        keyList_->move(
            placeBeside(frameGeometry(), keyList_->frameGeometry().size(), s->availableGeometry())
                .topLeft());
    keyList_->open();
    keyList_->activateWindow();
}

void CTavoDialogKeyMapSettings::keyListMenu() {
    // The right click is a click: what runs ends before the menu opens.
    endWhatRuns();
    if (!keyListTakesKey())
        return;
    const std::vector<MenuItem> items{{kKeyListCommand, kMenuText.in(g_model.language)}};
    if (resources_.prompts->menu(items) == kKeyListCommand)
        openKeyList();
}

void CTavoDialogKeyMapSettings::keyListChose(int code) {
    // The list was open over this page; nothing else could change it.
    if (!keyListTakesKey())
        return;
    if (singleMode_) {
        takeSingleKey(code);
        return;
    }
    appendComboKey(code);
    lists_[0].storeContent();
}

} // namespace shell
