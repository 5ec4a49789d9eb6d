// SPDX-License-Identifier: GPL-3.0-or-later
// The main window: header with the brand, the command row, the keyboard on
// its plate, the information panel and a model card.
#include "layout/ElementIds.h"
#include "layout/SkinImages.h"
#include "res/generator/SkinDrawing.h"
#include "res/generator/Skins.h"

#include <QLinearGradient>

namespace skin {
namespace {

using layout::SkinElement;
using layout::Window;

// Height of the header band, which is also passed to drawHeader.
constexpr int kHeaderHeight = 72;
const QRectF kPlate(110, 154, 1056, 322);
const QRectF kInfoWell(21, 500, 945, 156);
// The card sits right of the information well, 12 px past its right edge: 21 + 945 = 966, and the
// card starts at 978.
const QRectF kCard(978, 500, 272, 156);

// The model name is drawn at 28 with 5 px letter spacing, then an accent dot, then a size-10
// tagline; the RGB wording appears only for the non-Corv model.
void drawBrand(QPainter& p, bool corv) {
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    const QString name = corv ? QStringLiteral("CORV") : QStringLiteral("VANTA");
    QFont f = sansFont(28, true);
    f.setLetterSpacing(QFont::AbsoluteSpacing, 5);
    p.setFont(f);
    p.setPen(palette().text);
    p.drawText(QRectF(30, 12, 400, 36), Qt::AlignLeft | Qt::AlignVCenter, name);
    // Measured with the same spaced font, so the dot lands 2 px after the name whatever its
    // length.
    const qreal nameWidth = QFontMetricsF(f).horizontalAdvance(name);
    p.setPen(Qt::NoPen);
    p.setBrush(palette().accent);
    p.drawEllipse(QRectF(30 + nameWidth + 2, 34, 7, 7));
    QFont small = sansFont(10, false);
    small.setLetterSpacing(QFont::AbsoluteSpacing, 2.5);
    p.setFont(small);
    p.setPen(palette().dimText);
    p.drawText(QRectF(31, 48, 500, 16), Qt::AlignLeft | Qt::AlignVCenter,
               corv ? QStringLiteral("PROGRAMMABLE KEYBOARD")
                    : QStringLiteral("PROGRAMMABLE RGB KEYBOARD"));
    p.restore();
}

// Dark vertical gradient behind the keyboard with a 1 px border inset half a pixel. A faint
// highlight sits 1.5 px below the top, kept 14 px in from each end to clear the 14 px corners.
void drawPlate(QPainter& p) {
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    QLinearGradient g(kPlate.topLeft(), kPlate.bottomLeft());
    g.setColorAt(0, QColor(0x17, 0x19, 0x1e));
    g.setColorAt(1, QColor(0x0e, 0x10, 0x13));
    p.setPen(QPen(QColor(0x2c, 0x30, 0x38), 1));
    p.setBrush(g);
    p.drawRoundedRect(kPlate.adjusted(0.5, 0.5, -0.5, -0.5), 14, 14);
    p.setPen(QPen(QColor(255, 255, 255, 14), 1));
    p.drawLine(QPointF(kPlate.left() + 14, kPlate.top() + 1.5),
               QPointF(kPlate.right() - 14, kPlate.top() + 1.5));
    p.restore();
}

void drawCard(QPainter& p, bool corv) {
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(QColor(0x2c, 0x30, 0x38), 1));
    p.setBrush(QColor(0x17, 0x1a, 0x1f));
    p.drawRoundedRect(kCard.adjusted(0.5, 0.5, -0.5, -0.5), 10, 10);
    // A strip of the keyboard's light: a spectrum on the RGB model, one
    // shade on the other.
    const QRectF strip(kCard.left() + 20, kCard.bottom() - 34, kCard.width() - 40, 8);
    QLinearGradient g(strip.topLeft(), strip.topRight());
    if (corv) {
        g.setColorAt(0, QColor(0x3a, 0x3f, 0x49));
        g.setColorAt(1, QColor(0xd0, 0xd5, 0xde));
    } else {
        const QColor stops[] = {QColor(0xff, 0x4d, 0x6d), QColor(0xff, 0xb0, 0x3b),
                                QColor(0x4c, 0xd9, 0x64), QColor(0x2f, 0x8c, 0xff),
                                QColor(0xa8, 0x5c, 0xff)};
        // Five stops at 0, 0.25, 0.5, 0.75 and 1 spread the colours evenly across the strip.
        for (int i = 0; i < 5; ++i)
            g.setColorAt(i / 4.0, stops[i]);
    }
    p.setPen(Qt::NoPen);
    p.setBrush(g);
    p.drawRoundedRect(strip, 4, 4);
    QFont f = sansFont(20, true);
    f.setLetterSpacing(QFont::AbsoluteSpacing, 3);
    p.setFont(f);
    p.setPen(palette().text);
    p.drawText(QRectF(kCard.left() + 20, kCard.top() + 22, kCard.width() - 40, 30),
               Qt::AlignLeft | Qt::AlignVCenter,
               corv ? QStringLiteral("CORV") : QStringLiteral("VANTA"));
    QFont small = sansFont(10, false);
    small.setLetterSpacing(QFont::AbsoluteSpacing, 2);
    p.setFont(small);
    p.setPen(palette().dimText);
    p.drawText(QRectF(kCard.left() + 20, kCard.top() + 56, kCard.width() - 40, 18),
               Qt::AlignLeft | Qt::AlignVCenter, QStringLiteral("104 KEYS \u00b7 2 LAYERS"));
    p.restore();
}

// Keys with a positive keyIndex become caps with 2 as the last argument. The help, hide and exit
// buttons get glyphs, the layer switch a toggle, and everything else a plain button.
void drawElement(QPainter& p, const SkinElement& e, Look look) {
    const QRect r = toQRect(e.rect);
    if (e.keyIndex > 0) {
        drawKeyCap(p, r, keyLegend(e), look, 2);
        return;
    }
    switch (e.id) {
    case layout::mainwin::kHelpButton:
        drawGlyphButton(p, r, Glyph::Help, look);
        break;
    case layout::mainwin::kHideButton:
        drawGlyphButton(p, r, Glyph::Minimise, look);
        break;
    case layout::mainwin::kExitButton:
        drawGlyphButton(p, r, Glyph::Close, look);
        break;
    case layout::mainwin::kLayerSwitch:
        drawToggle(p, r, look);
        break;
    default:
        drawButton(p, r, look);
        break;
    }
}

} // namespace

// Three images of the main window for one device type, taking roles in order as normal, hover and
// selected, with the same chrome in each and every element in that image's look. deviceType picks
// the model, the element list, the width and the image IDs.
ImageList mainWindowSkins(int deviceType) {
    const bool corv = hwi::modelOf(deviceType) == hwi::Model::Corv;
    const auto elements = layout::mainWindowElements(deviceType);
    const int width = layout::windowInfo(Window::Main, deviceType).width;
    // Draws the header, then the brand, plate, information well and card, so the later pieces
    // paint over the header's background where they overlap.
    const auto chrome = [&](QPainter& p) {
        drawHeader(p, width, kHeaderHeight, layout::outlineRadius(Window::Main));
        drawBrand(p, corv);
        drawPlate(p);
        drawWell(p, kInfoWell, 8);
        drawCard(p, corv);
    };
    ImageList out;
    const layout::SkinImage roles[] = {layout::SkinImage::MainBackground,
                                       layout::SkinImage::MainHover,
                                       layout::SkinImage::MainSelected};
    const Look looks[] = {Look::Normal, Look::Hover, Look::Selected};
    for (int i = 0; i < 3; ++i) {
        const Look look = looks[i];
        out.push_back({layout::skinImageId(roles[i], deviceType),
                       paintWindow(Window::Main, elements, chrome, drawElement,
                                   [look](const SkinElement&) { return look; })});
    }
    return out;
}

} // namespace skin
