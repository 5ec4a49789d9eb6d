// SPDX-License-Identifier: GPL-3.0-or-later
#include "backlight/TavoDialogBkLightMultiSelect.h"

#include "layout/ElementIds.h"
#include "layout/WindowLayouts.h"
#include "model/TavoModel.h"
#include "shell/TavoApp.h"

namespace shell {

// Multi-key window built on the multi-select layout. It starts with g_model.multiColour as its
// frame colours. Each key click flips the mark both in the key's element and in
// g_model.multiSelected. Set colour stores the picked colour in pickRed, pickGreen and pickBlue
// before accepting. Closing rejects, but marks already written to g_model stay there.
CTavoDialogBkLightMultiSelect::CTavoDialogBkLightMultiSelect(CTavoApp& app, QWidget* owner)
    : BacklightWindow(app, layout::Window::MultiSelect, layout::SkinImage::MultiSelectBackground,
                      layout::SkinImage::MultiSelectState, true, owner) {
    OnInitDialog();
}

CTavoDialogBkLightMultiSelect::~CTavoDialogBkLightMultiSelect() = default;

void CTavoDialogBkLightMultiSelect::OnInitDialog() {
    elements_ = layout::multiSelectElements();
    nameElement(layout::multiselectwin::kCloseButton, kCloseName);
    colours_ = g_model.multiColour;
}

bool CTavoDialogBkLightMultiSelect::marked(int keyIndex) const {
    const layout::SkinElement* key = element(layout::keyElementId(keyIndex));
    return key && key->selected;
}

void CTavoDialogBkLightMultiSelect::onCommand(int id) {
    if (id == layout::multiselectwin::kCloseButton)
        reject();
    else if (id == layout::multiselectwin::kSetColourButton)
        setColour();
    else if (layout::isKeyElementId(id))
        toggleKey(id);
}

void CTavoDialogBkLightMultiSelect::toggleKey(int id) {
    for (auto& e : elements_) {
        if (e.id != id || e.isLabel)
            continue;
        // Keys outside 1..kKeyRows-1 are ignored; the search stops at the first non-label element
        // with this id either way.
        if (e.keyIndex < 1 || e.keyIndex >= CTavoModel::kKeyRows)
            return;
        // selected is kept as 0 or 1; the model holds the same mark as a bool.
        e.selected = e.selected ? 0 : 1;
        g_model.multiSelected[static_cast<std::size_t>(e.keyIndex)] = e.selected != 0;
        update();
        return;
    }
}

void CTavoDialogBkLightMultiSelect::setColour() {
    // A cancelled picker leaves the window open.
    const auto chosen = pickKeyColour(app_.prompts(), kBlack);
    if (!chosen)
        return;
    g_model.pickRed = (*chosen)[0];
    g_model.pickGreen = (*chosen)[1];
    g_model.pickBlue = (*chosen)[2];
    accept();
}

} // namespace shell
