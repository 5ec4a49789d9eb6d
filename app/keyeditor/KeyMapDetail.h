// SPDX-License-Identifier: GPL-3.0-or-later
// Small helpers the key editor's source files share.
#pragma once

#include "layout/ElementIds.h"
#include "layout/SkinElement.h"
#include "widgets/SkinPainter.h"
#include "widgets/SkinScrollBar.h"

#include <QRect>

namespace shell::keymap {

using layout::keyeditor::isPickerIcon;

// A list's bar: from 0 to maximum, one page of rows, at the top.
inline void setScrollRange(CSkinScrollBar* bar, int page, int maximum) {
    layout::ScrollInfo info;
    info.nMin = 0;
    info.nMax = maximum;
    info.nPage = page;
    info.nPos = 0;
    bar->setScrollInfo(info, layout::SIF_RANGE | layout::SIF_PAGE | layout::SIF_POS);
}

} // namespace shell::keymap
