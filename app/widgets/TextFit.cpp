// SPDX-License-Identifier: GPL-3.0-or-later
#include "widgets/TextFit.h"

#include "layout/SkinElement.h"

#include <QFontInfo>
#include <QFontMetricsF>
#include <QPainter>
#include <QStringList>
#include <QTextLayout>
#include <algorithm>

namespace shell {

namespace {

// The DrawnTextLog alive now, or null; drawFittedText appends an entry to it only while it is set.
DrawnTextLog* g_log = nullptr;

const QChar kEllipsis(0x2026);

bool within(const QRectF& bounds, const QRect& rect) {
    // Fractions of a pixel from the layout's rounding are no overflow.
    constexpr qreal slack = 0.01;
    return bounds.width() <= rect.width() + slack && bounds.height() <= rect.height() + slack;
}

// A font set in points reports a pixel size of -1, so QFontInfo supplies the pixel size it
// actually resolves to.
int pixelSizeOf(const QFont& font) {
    return font.pixelSize() > 0 ? font.pixelSize() : QFontInfo(font).pixelSize();
}

QRectF measure(const QFont& font, const QRect& rect, int flags, const QString& text) {
    return QFontMetricsF(font).boundingRect(QRectF(rect), flags, text);
}

// The lines a word-wrapped text breaks into at this width.
QStringList wrappedLines(const QString& text, const QFont& font, qreal width) {
    QStringList lines;
    QTextOption option;
    option.setWrapMode(QTextOption::WordWrap);
    for (const QString& paragraph : text.split(QLatin1Char('\n'))) {
        QTextLayout layout(paragraph, font);
        layout.setTextOption(option);
        layout.beginLayout();
        bool any = false;
        for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
            line.setLineWidth(width);
            // Trimmed so that the space a word wrap leaves at a line's end does not count against
            // the width.
            lines << paragraph.mid(line.textStart(), line.textLength()).trimmed();
            any = true;
        }
        layout.endLayout();
        // An empty paragraph yields no layout line, yet it still takes a line of its own, so a
        // blank line is kept.
        if (!any)
            lines << QString();
    }
    return lines;
}

// The text at the smallest font, each line cut to the width and the lines
// that do not fit below one another left out, the last one kept ending in
// "…".
FittedText elide(const QString& text, const QRect& rect, const QFont& font, int flags) {
    const QFontMetricsF metrics(font);
    QStringList lines;
    // A single-line text draws on one line, so its breaks become spaces before it is cut to the
    // width.
    if (flags & Qt::TextSingleLine)
        lines << QString(text).replace(QLatin1Char('\n'), QLatin1Char(' '));
    else if (flags & Qt::TextWordWrap)
        lines = wrappedLines(text, font, rect.width());
    else
        lines = text.split(QLatin1Char('\n'));
    // Each line is cut to the width first, so from here on only the height can overflow.
    for (QString& line : lines)
        line = metrics.elidedText(line, Qt::ElideRight, rect.width());

    FittedText fitted;
    fitted.font = font;
    // The lines are broken here; wrapping them again could only differ.
    fitted.flags = flags & ~Qt::TextWordWrap;
    fitted.shrunk = true;
    fitted.elided = true;
    // Drops lines from the end until the rest fits; e.g. four lines where two fit: the fourth goes
    // and the third gets "…", still too tall, so the third goes and the second ends in "…".
    for (;;) {
        fitted.text = lines.join(QLatin1Char('\n'));
        fitted.bounds = measure(font, rect, fitted.flags, fitted.text);
        // A single line is kept even when it is still taller than the rectangle.
        if (lines.size() <= 1 || fitted.bounds.height() <= rect.height())
            break;
        lines.removeLast();
        QString& last = lines.last();
        if (!last.endsWith(kEllipsis))
            last = metrics.elidedText(last + kEllipsis, Qt::ElideRight, rect.width());
    }
    return fitted;
}

} // namespace

// Centre wins over right when both bits are set; e.g. centre, single line and vertical centre give
// AlignHCenter | TextSingleLine | AlignVCenter.
int textAlignment(unsigned textFormat) {
    int flags = Qt::AlignLeft;
    if (textFormat & layout::kTextCenter)
        flags = Qt::AlignHCenter;
    else if (textFormat & layout::kTextRight)
        flags = Qt::AlignRight;
    if (textFormat & layout::kTextSingleLine) {
        flags |= Qt::TextSingleLine;
        if (textFormat & layout::kTextVCenter)
            flags |= Qt::AlignVCenter;
        else if (textFormat & layout::kTextBottom)
            flags |= Qt::AlignBottom;
        else
            flags |= Qt::AlignTop;
    } else {
        flags |= Qt::AlignTop;
        if (textFormat & layout::kTextWordBreak)
            flags |= Qt::TextWordWrap;
    }
    return flags;
}

FittedText fitText(const QString& text, const QRect& rect, const QFont& font, int flags,
                   int smallestPixels) {
    FittedText fitted;
    fitted.text = text;
    fitted.font = font;
    fitted.flags = flags;
    fitted.bounds = measure(font, rect, flags, text);
    // An empty text is returned unchanged, whatever its measured bounds.
    if (within(fitted.bounds, rect) || text.isEmpty())
        return fitted;
    const int own = pixelSizeOf(font);
    // E.g. own 14 px and smallest 9 tries 13 down to 9, and elides at 9 if none fits; a font of 8
    // px tries nothing and is elided at 8.
    const int smallest = std::min(own, smallestPixels);
    QFont smaller = font;
    for (int px = own - 1; px >= smallest; --px) {
        smaller.setPixelSize(px);
        fitted.bounds = measure(smaller, rect, flags, text);
        if (within(fitted.bounds, rect)) {
            fitted.font = smaller;
            fitted.shrunk = true;
            return fitted;
        }
    }
    // Needed when the loop never ran, so the eliding font is given an explicit pixel size.
    smaller.setPixelSize(smallest);
    return elide(text, rect, smaller, flags);
}

void drawFittedText(QPainter& painter, const QRect& rect, const FittedText& fitted, int id,
                    const QString& whole) {
    painter.save();
    painter.setFont(fitted.font);
    QRectF drawn;
    // The rectangle the text really covers, kept only for the log.
    painter.drawText(QRectF(rect), fitted.flags, fitted.text, &drawn);
    painter.restore();
    if (g_log)
        g_log->entries.push_back(
            {id, whole, fitted.text, rect, drawn, pixelSizeOf(fitted.font), fitted.elided});
}

DrawnTextLog::DrawnTextLog() {
    g_log = this;
}

// Clears the pointer only if this log is still the one registered, so a log that was replaced does
// not unset the newer one.
DrawnTextLog::~DrawnTextLog() {
    if (g_log == this)
        g_log = nullptr;
}

} // namespace shell
