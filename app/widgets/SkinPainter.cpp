// SPDX-License-Identifier: GPL-3.0-or-later
#include "widgets/SkinPainter.h"

#include "widgets/ColorRef.h"

#include <QPainter>
#include <cstdlib>

namespace shell {

QRect toQRect(const layout::Rect& r) {
    return QRect(r.left, r.top, r.width(), r.height());
}

QSize logicalSize(const QPixmap& image) {
    return (QSizeF(image.size()) / image.devicePixelRatio()).toSize();
}

namespace {

// Copies the window rectangle rect from an image whose top left lies at
// origin in the window.
void copyPart(QPainter& painter, const QPixmap& image, QPoint origin, const QRect& rect) {
    const qreal ratio = image.devicePixelRatio();
    if (ratio == 1) {
        const QRect part = rect.intersected(image.rect().translated(origin));
        if (!part.isEmpty())
            painter.drawPixmap(part.topLeft(), image, part.translated(-origin));
        return;
    }
    // A pixmap for a high-density screen: the same logical rectangle, taken
    // from its own pixels.
    const QRect part = rect.intersected(QRect(origin, logicalSize(image)));
    if (part.isEmpty())
        return;
    const QRect from = part.translated(-origin);
    painter.drawPixmap(
        QRectF(part), image,
        QRectF(from.x() * ratio, from.y() * ratio, from.width() * ratio, from.height() * ratio));
}

} // namespace

const SkinPiece* SkinPieces::holding(const QRect& rect) const {
    for (const SkinPiece& piece : pieces)
        if (piece.rect.contains(rect))
            return &piece;
    return nullptr;
}

void copyRect(QPainter& painter, const QPixmap* image, const QRect& rect) {
    if (image && !image->isNull())
        copyPart(painter, *image, QPoint(), rect);
}

void copyRect(QPainter& painter, const SkinImageSource& source, const QRect& rect) {
    if (!source || rect.isEmpty())
        return;
    const SkinImageView view = source();
    if (!view.pieces) {
        copyRect(painter, view.whole, rect);
        return;
    }
    if (const SkinPiece* piece = view.pieces->holding(rect)) {
        if (!piece->pixels.isNull())
            copyPart(painter, piece->pixels, piece->rect.topLeft(), rect);
        return;
    }
    if (view.pieces->whole)
        copyRect(painter, view.pieces->whole(), rect);
}

namespace {

const std::wstring* lookup(const layout::LocalText& text, const std::string& language) {
    const auto it = text.find(language);
    return it == text.end() ? nullptr : &it->second;
}

} // namespace

void paintBackground(QPainter& painter, const SkinPaintState& state) {
    const QPixmap* bg = state.images.background ? state.images.background().whole : nullptr;
    if (!bg || bg->isNull())
        return;
    // Copied, not blended: a keyed pixel leaves the window transparent
    // whatever was there before, and an opaque one costs no blending.
    painter.save();
    painter.setCompositionMode(QPainter::CompositionMode_Source);
    painter.drawPixmap(0, 0, *bg);
    painter.restore();
}

void paintElements(QPainter& painter, const SkinPaintState& state) {
    if (!state.elements)
        return;
    for (const auto& e : *state.elements) {
        if (e.id < 1)
            continue;
        const QRect rect = toQRect(e.rect);
        if (e.selected)
            copyRect(painter, state.images.selected, rect);
        else if (!e.isLabel && e.rect.contains(state.mouse.x(), state.mouse.y()))
            copyRect(painter, state.images.hover, rect);
        // Labels draw their text, and so do clickable elements that carry one
        // (list rows); either may have it switched off.
        if ((e.isLabel || e.hasText) && e.textVisible)
            paintElementText(painter, e, state);
    }
}

namespace {

// The clickable element a label is the caption of (a tab, a button): the
// smallest one holding the label's centre, with the label centred across it
// (within an eighth of its width; a label beside a radio button starts on
// the button and runs on past it, and is not its caption). Empty for none.
QRect baseUnder(const layout::SkinElement& label, const SkinPaintState& state) {
    QRect base;
    if (!label.isLabel || !state.elements)
        return base;
    const int x = (label.rect.left + label.rect.right) / 2;
    const int y = (label.rect.top + label.rect.bottom) / 2;
    for (const auto& e : *state.elements) {
        if (e.id < 1 || e.isLabel || !e.rect.contains(x, y))
            continue;
        const int offCentre =
            std::abs(label.rect.left + label.rect.right - e.rect.left - e.rect.right);
        if (offCentre * 8 > e.rect.width() * 2)
            continue;
        const QRect r = toQRect(e.rect);
        if (base.isEmpty() || r.width() * r.height() < base.width() * base.height())
            base = r;
    }
    return base;
}

} // namespace

bool fitElementText(const layout::SkinElement& e, const SkinPaintState& state, QRect& where,
                    FittedText& fitted) {
    // A missing text reads as empty: nothing is drawn.
    const std::wstring* text = lookup(e.text, state.language);
    QRect rect = toQRect(e.rect);
    // A label on a tab or a button is fitted inside it too: however its own
    // rectangle was drawn up, its text never runs onto the next one.
    if (const QRect base = baseUnder(e, state); !base.isEmpty())
        rect = rect.intersected(base);
    if (!text || text->empty() || rect.isEmpty())
        return false;
    const unsigned format = state.labels.alwaysCentred ? layout::kTextCenter : e.textFormat;
    // A list row's text keeps off the row's edges.
    where = e.hasText ? rect.adjusted(2, 0, -2, 0) : rect;
    const QFont font = state.fonts ? state.fonts->at(e.fontIndex) : QFont();
    fitted = fitText(QString::fromStdWString(*text), where, font, textAlignment(format));
    return true;
}

void paintElementText(QPainter& painter, const layout::SkinElement& e,
                      const SkinPaintState& state) {
    QRect where;
    FittedText fitted;
    if (!fitElementText(e, state, where, fitted))
        return;
    layout::ColorRef colour;
    if (state.labels.fixedColours)
        colour = e.selected ? kFixedLabelSelectedColour : kFixedLabelColour;
    else
        colour = e.selected ? e.selectedColor : e.normalColor;
    painter.save();
    painter.setPen(fromColorRef(colour));
    painter.setClipRect(toQRect(e.rect));
    drawFittedText(painter, where, fitted, e.id,
                   QString::fromStdWString(*lookup(e.text, state.language)));
    painter.restore();
}

QString cutTextTip(const SkinPaintState& state, QPoint point) {
    if (!state.elements)
        return QString();
    // The last drawn lies on top.
    for (auto it = state.elements->rbegin(); it != state.elements->rend(); ++it) {
        const layout::SkinElement& e = *it;
        if (e.id < 1 || !(e.isLabel || e.hasText) || !e.textVisible ||
            !e.rect.contains(point.x(), point.y()))
            continue;
        QRect where;
        FittedText fitted;
        if (!fitElementText(e, state, where, fitted) || !fitted.elided)
            continue;
        const QString whole = QString::fromStdWString(*lookup(e.text, state.language));
        const std::wstring* own = lookup(e.tip, state.language);
        if (own && !own->empty() && QString::fromStdWString(*own) != whole)
            return QString::fromStdWString(*own) + QLatin1Char('\n') + whole;
        return whole;
    }
    return QString();
}

} // namespace shell
