// The main window's keycaps: what each shows over the skin, its tooltip, and
// the remembered choice of showing the labels.
#include "TavoDlg.h"

#include "ElementIds.h"
#include "KeycapOverlay.h"
#include "KeycapText.h"
#include "TavoModel.h"
#include "UserSettings.h"

#include <QHelpEvent>
#include <QToolTip>

namespace shell {

void CTavoDlg::paintAdditions(QPainter& painter) {
    // Paints every keycap's content over the skin, with or without labels as keycapLabels_ says.
    keycaps_->paint(painter, elements_, g_model, keycapLabels_);
}

bool CTavoDlg::event(QEvent* event) {
    if (event->type() == QEvent::ToolTip) {
        showKeycapTip(*static_cast<QHelpEvent*>(event));
        // Returning true means tooltip events never reach SkinnedDialog's own handling.
        return true;
    }
    return SkinnedDialog::event(event);
}

void CTavoDlg::showKeycapTip(const QHelpEvent& help) {
    const int index = elementAt(help.pos());
    if (index >= 0) {
        const layout::SkinElement& e = elements_[static_cast<std::size_t>(index)];
        if (layout::isKeyElementId(e.id) && e.keyIndex > 0) {
            // Any layer other than 1 shows layer 0's tip.
            const int layer = g_model.currentLayer == 1 ? 1 : 0;
            const std::wstring tip = KeycapTip(g_model, e.keyIndex, layer);
            if (!tip.empty()) {
                QToolTip::showText(help.globalPos(), QString::fromStdWString(tip), this,
                                   toQRect(e.rect));
                return;
            }
        }
    }
    // With no key tip, a cut-off text's tip is tried next; failing that, any open tip is hidden.
    if (!showCutTextTip(help))
        QToolTip::hideText();
}

void CTavoDlg::setKeycapLabels(bool shown) {
    keycapLabels_ = shown;
    UserSettings::instance().setKeycapLabels(shown);
    // Repaints so the keycaps show the new choice at once.
    invalidateAll();
}

} // namespace shell
