// SPDX-License-Identifier: GPL-3.0-or-later
// Pages 4 to 7 of the key editor: the multimedia, mouse, keyboard-function
// and power pickers. Each page holds one chosen code (-1 for none); the icons
// and their codes are in the editor's element table.
#include "keyeditor/KeyMapSettings.h"

#include "keyeditor/KeyMapDetail.h"
#include "layout/ElementIds.h"
#include "model/TavoModel.h"

namespace shell {

using namespace keymap;

void CTavoDialogKeyMapSettings::pickerClicked(int id) {
    const int page = layout::keyeditor::pageOf(id);
    layout::SkinElement* clicked = find(id);
    if (!clicked || page < 4 || page > kPages)
        return;
    int& code = pickers_[static_cast<std::size_t>(page - 4)];
    // The chosen icon is the one drawn selected; judged by the code, so that
    // a click before the first paint sees the choice the key came with.
    const bool chosen = clicked->hwCode == code;
    // Again on the chosen icon: nothing is chosen. Another icon: the choice
    // moves to it.
    code = chosen ? -1 : clicked->hwCode;
    for (std::size_t i = 0; i < elements_.size(); ++i)
        if (layout::keyeditor::pageOf(ids_[i]) == page && isPickerIcon(ids_[i]))
            elements_[i].selected = 0;
    clicked->selected = chosen ? 0 : 1;
    update();
}

std::wstring CTavoDialogKeyMapSettings::elementName(int index) const {
    std::wstring name = SkinnedDialog::elementName(index);
    // An icon without a tooltip is named after its code; the chosen one
    // says so.
    if (index >= 0 && index < static_cast<int>(elements_.size())) {
        const layout::SkinElement& e = elements_[static_cast<std::size_t>(index)];
        if (isPickerIcon(e.id) && e.hwCode >= 0) {
            if (name.empty())
                name = g_model.HWCodeName(e.hwCode);
            if (e.selected)
                name += g_model.language == "zh-CN" ? L" (선택됨)" : L" (chosen)";
        }
    }
    return name;
}

} // namespace shell
