// SPDX-License-Identifier: GPL-3.0-or-later
#include "widgets/FontTable.h"

namespace shell {

FontTable::FontTable() {
    // Entry 0 keeps a default QFont's size; from 1 on, entry i is i pixels tall.
    for (int i = 1; i < kCount; ++i)
        fonts_[i].setPixelSize(i);
}

const QFont& FontTable::at(int index) const {
    if (index < 0 || index >= kCount)
        return fonts_[kEditFont];
    return fonts_[index];
}

} // namespace shell
