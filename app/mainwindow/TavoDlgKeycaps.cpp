// SPDX-License-Identifier: GPL-3.0-or-later
// The main window's keycaps: what each shows over the skin, its tooltip, what
// a screen reader says of it, and the remembered choice of showing the labels.
#include "mainwindow/TavoDlg.h"

#include "keytables/KeyTables.h"
#include "layout/ElementIds.h"
#include "mainwindow/KeycapOverlay.h"
#include "model/KeycapText.h"
#include "model/TavoModel.h"
#include "shell/ProgressTexts.h"
#include "shell/TavoApp.h"
#include "shell/UserSettings.h"

#include <QHelpEvent>
#include <QToolTip>

namespace shell {

// The keycaps are drawn before the dimming, so the dark fill lies over anything drawn on the
// commands that need the keyboard.
void CTavoDlg::paintAdditions(QPainter& painter) {
    keycaps_->paint(painter, elements_, g_model, keycapLabels_);
    paintKeyboardGone(painter);
}

// A tooltip event is always taken here and never passed on. showKeycapTip either shows a tip or
// hides the one that is up, so the base class's own tip handling never runs for it.
bool CTavoDlg::event(QEvent* event) {
    if (event->type() == QEvent::ToolTip) {
        showKeycapTip(*static_cast<QHelpEvent*>(event));
        return true;
    }
    return SkinnedDialog::event(event);
}

// Only key elements with a key index above 0 get a keycap tip, and any layer other than 1 is read
// as layer 0. Passing the key's rect makes Qt take the tip down once the cursor leaves that key.
// When there is no keycap tip and no cut text to show, the tip is hidden, so an old one does not
// stay over another element.
void CTavoDlg::showKeycapTip(const QHelpEvent& help) {
    const int index = elementAt(help.pos());
    if (index >= 0) {
        const layout::SkinElement& e = elements_[static_cast<std::size_t>(index)];
        if (layout::isKeyElementId(e.id) && e.keyIndex > 0) {
            const int layer = g_model.currentLayer == 1 ? 1 : 0;
            const std::wstring tip = KeycapTip(g_model, e.keyIndex, layer);
            if (!tip.empty()) {
                QToolTip::showText(help.globalPos(), QString::fromStdWString(tip), this,
                                   toQRect(e.rect));
                return;
            }
        }
    }
    if (!showCutTextTip(help))
        QToolTip::hideText();
}

// The index is checked against elements_ first. keyIndex must also be below kKeyRows, because it
// indexes keyMode directly. A key missing from the catalogue is named by its number. For example,
// key 5 with no catalogue entry and mode 0 on the shown layer reads just "5".
std::wstring CTavoDlg::elementName(int index) const {
    if (index >= 0 && index < static_cast<int>(elements_.size())) {
        const layout::SkinElement& e = elements_[static_cast<std::size_t>(index)];
        if (layout::isKeyElementId(e.id) && e.keyIndex > 0 && e.keyIndex < CTavoModel::kKeyRows) {
            // "A: Left Control + C": the cap, then what the key does on the
            // layer shown, as the keycap's tooltip words it.
            const auto* key = keytables::FindCatalogueKey(e.keyIndex);
            std::wstring name = key ? key->cap : std::to_wstring(e.keyIndex);
            const int layer = g_model.currentLayer == 1 ? 1 : 0;
            const auto k = static_cast<std::size_t>(e.keyIndex);
            if (g_model.keyMode[k][static_cast<std::size_t>(layer)] > 0)
                if (const std::wstring does = g_model.KeyAssignmentText(e.keyIndex, layer);
                    !does.empty())
                    name += L": " + does;
            return name;
        }
    }
    return SkinnedDialog::elementName(index);
}

// A key gets the same words as its tooltip. Any other element out of range, or not covered here,
// falls to the base class.
std::wstring CTavoDlg::elementDescription(int index) const {
    if (index >= 0 && index < static_cast<int>(elements_.size())) {
        const layout::SkinElement& e = elements_[static_cast<std::size_t>(index)];
        if (layout::isKeyElementId(e.id) && e.keyIndex > 0)
            return KeycapTip(g_model, e.keyIndex, g_model.currentLayer == 1 ? 1 : 0);
        // A command drawn dimmed says why.
        if (app_.keyboardGone() && needsKeyboard(e.id))
            return keyboardGoneText(g_model.language);
    }
    return SkinnedDialog::elementDescription(index);
}

// The choice is stored for this run and saved in the user settings, then everything is redrawn so
// the labels appear or disappear at once.
void CTavoDlg::setKeycapLabels(bool shown) {
    keycapLabels_ = shown;
    UserSettings::instance().setKeycapLabels(shown);
    invalidateAll();
}

} // namespace shell
