// SPDX-License-Identifier: GPL-3.0-or-later
// Fits a text into its rectangle: at its own font when it fits there, else at
// the largest smaller font that fits, down to a smallest readable size, and
// below that cut short with "…" (a line too wide, or the lines that do not
// fit under one another). Every text a skinned window draws in a rectangle
// of its own goes through here, so that none spills over its neighbours.
#pragma once

#include <QFont>
#include <QRect>
#include <QRectF>
#include <QString>
#include <vector>

class QPainter;

namespace shell {

// The smallest pixel size a text is shrunk to: about 7 pt at 96 dpi, where
// Latin letters keep open counters and Hangul syllables keep their strokes
// apart. A font already smaller than this is never made larger.
constexpr int kSmallestTextPixels = 9;

// Qt alignment and text flags for a DrawText format (layout::TextFormat):
// centred, right or left; vertically centred or at the foot only for a
// single line, at the top otherwise; word wrap when asked for.
int textAlignment(unsigned textFormat);

struct FittedText {
    QString text; // as drawn: the whole text, or cut short with "…"
    QFont font;   // the given font, or a smaller one
    int flags = 0;
    // What the drawn text covers, laid out in the rectangle.
    QRectF bounds;
    bool shrunk = false;
    bool elided = false;
};

// flags are Qt alignment and text flags (textAlignment gives them for a
// format).
FittedText fitText(const QString& text, const QRect& rect, const QFont& font, int flags,
                   int smallestPixels = kSmallestTextPixels);

// One text as drawn, for whoever watches the drawing (DrawnTextLog).
struct DrawnText {
    int id = 0;    // the element's, or the key's for a keycap label
    QString whole; // the text asked for
    QString shown; // the text drawn
    QRect rect;    // the rectangle it was fitted into
    QRectF bounds;
    int pixelSize = 0;
    bool elided = false;
};

// Draws a fitted text into the rectangle it was fitted to, with the
// painter's pen.
void drawFittedText(QPainter& painter, const QRect& rect, const FittedText& fitted, int id,
                    const QString& whole);

// Collects every text drawn with drawFittedText while it lives (one at a
// time, on the UI thread): what tests compare with the rectangles.
class DrawnTextLog {
  public:
    DrawnTextLog();
    ~DrawnTextLog();
    DrawnTextLog(const DrawnTextLog&) = delete;
    DrawnTextLog& operator=(const DrawnTextLog&) = delete;

    std::vector<DrawnText> entries;
};

} // namespace shell
