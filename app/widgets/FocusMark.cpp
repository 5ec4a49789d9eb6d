// SPDX-License-Identifier: GPL-3.0-or-later
#include "widgets/FocusMark.h"

#include <QPainter>

namespace shell {

void drawFocusMark(QPainter& painter, const QRect& rect) {
    // Saved and restored so the caller's pen, brush and render hints come back unchanged after the
    // mark.
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing, false);
    painter.setBrush(Qt::NoBrush);
    painter.setPen(QPen(QColor(Qt::black), 1));
    // Shrunk by one because a 1-pixel pen's rectangle reaches a pixel past right and bottom.
    painter.drawRect(rect.adjusted(0, 0, -1, -1));
    painter.setPen(QPen(QColor::fromRgba(kFocusMarkColour), 1));
    painter.drawRect(rect.adjusted(1, 1, -2, -2));
    painter.restore();
}

} // namespace shell
