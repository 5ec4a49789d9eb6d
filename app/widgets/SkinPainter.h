// SPDX-License-Identifier: GPL-3.0-or-later
// Paints a skinned window's elements over its background, apart from any
// widget: the background whole, then each element in array order from the
// selected image when selected, else from the hover image under the mouse,
// then the text of a label (or of a clickable element with hasText) in its
// rect, unless its textVisible is off.
#pragma once

#include "layout/SkinElement.h"
#include "widgets/FontTable.h"
#include "widgets/TextFit.h"

#include <QPixmap>
#include <QPoint>
#include <QRect>
#include <functional>
#include <string>
#include <vector>

class QPainter;

namespace shell {

// A state image kept as the rectangles its window copies from it, in the
// window's pixels, each with its own pixels: the rest of the image, most of
// it, is never held. A rectangle no piece holds is copied from the whole
// image, which `whole` decodes then.
struct SkinPiece {
    QRect rect;
    QPixmap pixels;
};
struct SkinPieces {
    std::vector<SkinPiece> pieces;
    std::function<const QPixmap*()> whole;
    // The piece that holds all of rect; null when none does.
    const SkinPiece* holding(const QRect& rect) const;
};

// What an image source hands out: the whole image, or its pieces.
struct SkinImageView {
    SkinImageView() = default;
    SkinImageView(const QPixmap* wholeImage) : whole(wholeImage) {}
    SkinImageView(const SkinPieces* imagePieces) : pieces(imagePieces) {}
    const QPixmap* whole = nullptr;
    const SkinPieces* pieces = nullptr;
};

// Where an image comes from: asked only when it is drawn, so that an image
// decoded on first use costs nothing until then. Null for none.
using SkinImageSource = std::function<SkinImageView()>;

inline SkinImageSource fixedImage(const QPixmap& pixmap) {
    return [&pixmap] { return &pixmap; };
}

struct SkinImages {
    SkinImageSource background;
    SkinImageSource hover;
    SkinImageSource selected;
};

struct SkinLabelStyle {
    // Labels take the fixed colours instead of their own.
    bool fixedColours = false;
    // Labels are centred whatever their format says.
    bool alwaysCentred = false;
};

struct SkinPaintState {
    const std::vector<layout::SkinElement>* elements = nullptr;
    SkinImages images;
    const FontTable* fonts = nullptr;
    std::string language;
    // The last mouse position; outside every element when the mouse has not
    // been seen.
    QPoint mouse{-1, -1};
    SkinLabelStyle labels;
};

void paintBackground(QPainter& painter, const SkinPaintState& state);
// Steps after the background: element states and labels. The language lookup
// reads a missing text as empty.
void paintElements(QPainter& painter, const SkinPaintState& state);

QRect toQRect(const layout::Rect& r);
// An image's size in the window's pixels, whatever the screen's ratio.
QSize logicalSize(const QPixmap& image);
// Copies one rectangle of an image to the same place of the window; the part
// outside the image is left alone (a bar past its image copies nothing more).
// The rectangle is in the window's pixels, also for an image drawn at a
// higher device pixel ratio.
void copyRect(QPainter& painter, const QPixmap* image, const QRect& rect);
void copyRect(QPainter& painter, const SkinImageSource& source, const QRect& rect);

// The text an element draws (a label's, or a list row's) fitted into where it
// goes; false when it draws none.
bool fitElementText(const layout::SkinElement& e, const SkinPaintState& state, QRect& where,
                    FittedText& fitted);
// Draws that text in the element's colours.
void paintElementText(QPainter& painter, const layout::SkinElement& e, const SkinPaintState& state);
// The tooltip for the point where a drawn text had to be cut short: the
// element's own tip, if any, then the whole text; empty elsewhere.
QString cutTextTip(const SkinPaintState& state, QPoint point);

} // namespace shell
