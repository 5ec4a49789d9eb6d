// SPDX-License-Identifier: GPL-3.0-or-later
#include "res/generator/SkinDrawing.h"

#include <QFontMetricsF>
#include <QLinearGradient>
#include <QPainterPath>
#include <QStringList>

#include <algorithm>

namespace skin {

// A function-local static, so the palette is built on first use and every caller shares that one
// instance.
const Palette& palette() {
    static const Palette p;
    return p;
}

// The family is asked for by name; main registers the regular and bold files before anything is
// drawn, so this name resolves to those files on every build.
QFont sansFont(int pixelSize, bool bold) {
    QFont f(QStringLiteral("DejaVu Sans"));
    f.setPixelSize(pixelSize);
    f.setBold(bold);
    f.setHintingPreference(QFont::PreferFullHinting);
    f.setStyleStrategy(QFont::PreferAntialias);
    return f;
}

// ColorRef keeps red in the low byte, green in the next and blue in the third, and the top byte is
// dropped; for example 0x00332211 gives red 0x11, green 0x22 and blue 0x33.
QColor fromColorRef(layout::ColorRef c) {
    return QColor(static_cast<int>(c & 0xFF), static_cast<int>((c >> 8) & 0xFF),
                  static_cast<int>((c >> 16) & 0xFF));
}

// QColor::rgb() returns the colour with an opaque alpha, so the key can be compared with pixels of
// an RGB32 image.
QRgb rgbOf(layout::ColorRef c) {
    return fromColorRef(c).rgb();
}

namespace {
// Read by newCanvas and drawScale. main sets it before each pass over allSkins, so it must be set
// before any image of that pass is created.
int g_scale = 1;
} // namespace

// Clamped to at least 1, so a zero or negative scale draws at the layout's own size instead of
// making an empty image.
void setDrawScale(int scale) {
    g_scale = std::max(1, scale);
}

int drawScale() {
    return g_scale;
}

// The buffer is scaled and the device pixel ratio makes QPainter map logical coordinates onto it;
// for example 135 by 45 at scale 2 gives a 270 by 90 buffer that is painted with coordinates up to
// 135 by 45.
QImage newCanvas(int width, int height) {
    QImage image(width * g_scale, height * g_scale, QImage::Format_RGB32);
    image.setDevicePixelRatio(g_scale);
    return image;
}

QImage newWindow(layout::Window w) {
    const layout::WindowInfo info = layout::windowInfo(w, 0);
    QImage image = newCanvas(info.width, info.height);
    QPainter p(&image);
    QLinearGradient body(0, 0, 0, info.height);
    body.setColorAt(0, palette().bodyTop);
    body.setColorAt(1, palette().bodyBottom);
    // image.rect() is in device pixels, so at scale 2 the rectangle reaches past the logical area;
    // the painter clips it, and the whole body is covered either way.
    p.fillRect(image.rect(), body);
    p.setRenderHint(QPainter::Antialiasing);
    const qreal r = layout::outlineRadius(w);
    p.setPen(QPen(palette().border, 1.0));
    p.setBrush(Qt::NoBrush);
    // The half-pixel offset centres the 1-pixel pen on the outermost pixel row, and the radius
    // shrinks by the same half so that the stroke follows the outline's radius.
    p.drawRoundedRect(QRectF(0.5, 0.5, info.width - 1.0, info.height - 1.0), r - 0.5, r - 0.5);
    return image;
}

void finishWindow(QImage& image, layout::Window w) {
    const QRgb key = rgbOf(layout::windowInfo(w, 0).colourKey);
    // The scale comes from the image's own ratio rather than from g_scale. Dividing by it maps
    // each device pixel to its logical pixel; at scale 2, pixels 6 and 7 both test logical pixel
    // 3.
    const int scale = std::max(1, qRound(image.devicePixelRatio()));
    for (int y = 0; y < image.height(); ++y) {
        // In RGB32 each scanline is an array of 32-bit QRgb values, so pixels are rewritten in
        // place.
        auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < image.width(); ++x) {
            // Alpha is forced on both sides, so only the colour bits are compared. An inside pixel
            // that equals the key has the lowest bit of its green flipped, so 0x40 becomes 0x41
            // and 0x41 becomes 0x40, and after this pass no inside pixel carries the key.
            if (!layout::insideOutline(w, x / scale, y / scale))
                line[x] = key;
            else if ((line[x] | 0xFF000000u) == (key | 0xFF000000u))
                line[x] = qRgb(qRed(key), qGreen(key) ^ 1, qBlue(key));
        }
    }
}

void drawHeader(QPainter& p, int width, int height, int radius) {
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    QPainterPath band;
    // The band reaches radius pixels below the header, so its lower rounded corners fall outside
    // the clip; the intersection keeps rounded top corners and a square bottom. The inset of 1
    // keeps it inside the window's border.
    band.addRoundedRect(QRectF(1, 1, width - 2, height + radius), radius - 1, radius - 1);
    QPainterPath clip;
    clip.addRect(QRectF(0, 0, width, height));
    QLinearGradient g(0, 0, 0, height);
    // lighter(112) makes the top 12 percent brighter than the header colour at the bottom.
    g.setColorAt(0, palette().header.lighter(112));
    g.setColorAt(1, palette().header);
    p.fillPath(band.intersected(clip), g);
    p.setPen(QPen(palette().separator, 1));
    // At height + 0.5 the 1-pixel pen fills the pixel row just below the band, running from 1 to
    // width - 1 inside the border.
    p.drawLine(QPointF(1, height + 0.5), QPointF(width - 1, height + 0.5));
    p.restore();
}

void drawWell(QPainter& p, const QRectF& r, qreal radius) {
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(palette().wellBorder, 1));
    p.setBrush(palette().well);
    // The half-pixel inset puts the 1-pixel stroke on pixel centres wholly inside r.
    p.drawRoundedRect(r.adjusted(0.5, 0.5, -0.5, -0.5), radius, radius);
    p.restore();
}

namespace {

// Colours of one raised piece: top and bottom of the face's gradient, the edge painted behind the
// face, and the rim stroked around it.
struct Face {
    QColor top, bottom, edge, rim;
};

// Normal breaks out of the switch to the return below, and so would any value outside the three
// enumerators.
Face keyFace(Look look) {
    switch (look) {
    case Look::Hover:
        return {QColor(0x60, 0x67, 0x75), QColor(0x4a, 0x50, 0x5c), QColor(0x1c, 0x3c, 0x6e),
                palette().accentLight};
    case Look::Selected:
        return {palette().accent.lighter(108), palette().accentDark, QColor(0x10, 0x3a, 0x80),
                palette().accentLight};
    case Look::Normal:
        break;
    }
    return {QColor(0x3b, 0x3f, 0x48), QColor(0x2f, 0x32, 0x39), QColor(0x17, 0x19, 0x1d),
            QColor(0x4c, 0x51, 0x5b)};
}

Face buttonFace(Look look) {
    switch (look) {
    case Look::Hover:
        return {QColor(0x52, 0x5a, 0x68), QColor(0x40, 0x46, 0x52), QColor(0x1c, 0x3c, 0x6e),
                palette().accentLight};
    case Look::Selected:
        return {palette().accent, palette().accentDark, QColor(0x10, 0x3a, 0x80),
                palette().accentLight};
    case Look::Normal:
        break;
    }
    return {QColor(0x37, 0x3b, 0x44), QColor(0x2a, 0x2d, 0x34), QColor(0x17, 0x19, 0x1d),
            QColor(0x4a, 0x4f, 0x59)};
}

// The gradient runs from r's top edge to its bottom edge, so the full colour range spans r rather
// than the whole image.
QLinearGradient vertical(const QRectF& r, const QColor& top, const QColor& bottom) {
    QLinearGradient g(r.topLeft(), r.bottomLeft());
    g.setColorAt(0, top);
    g.setColorAt(1, bottom);
    return g;
}

// Splits a legend for two lines: at a space, else before an inner capital.
QString splitLegend(const QString& s) {
    // Only the first space splits, and only when it is not at index 0; "Num Lock" becomes "Num"
    // over "Lock".
    const int space = s.indexOf(' ');
    if (space > 0)
        return s.left(space) + '\n' + s.mid(space + 1);
    // A capital that follows a lower-case letter starts the second line, so "PageUp" becomes
    // "Page" over "Up", while "ABC" has no such point.
    for (int i = 1; i < s.size(); ++i)
        if (s[i].isUpper() && s[i - 1].isLower())
            return s.left(i) + '\n' + s.mid(i);
    // With no split point the text stays on one line and drawFittedText shrinks it instead.
    return s;
}

} // namespace

void drawFittedText(QPainter& p, const QRectF& r, const QString& text, const QColor& colour,
                    int maxPixelSize, bool bold) {
    p.save();
    p.setPen(colour);
    // Sizes are tried from maxPixelSize down in steps of one pixel. With maxPixelSize under 6 the
    // loop body never runs and nothing is drawn.
    for (int size = maxPixelSize; size >= 6; --size) {
        const QFont f = sansFont(size, bold);
        const QFontMetricsF m(f);
        const QStringList lines = text.split('\n');
        qreal widest = 0;
        for (const QString& l : lines)
            widest = std::max(widest, m.horizontalAdvance(l));
        // The block is as wide as its widest line and as tall as the line height times the number
        // of lines.
        const qreal height = m.height() * lines.size();
        // At size 6 the text is drawn whether or not it fits, so a long legend overflows rather
        // than vanishing.
        if ((widest <= r.width() && height <= r.height()) || size == 6) {
            p.setFont(f);
            p.drawText(r, Qt::AlignCenter, text);
            break;
        }
    }
    p.restore();
}

// What a key shows: arrows as arrows, the keypad without its prefix.
QString keyLegend(const layout::SkinElement& e) {
    const QString cap = QString::fromStdWString(e.text.at("en-US"));
    if (cap == QLatin1String("Up"))
        return QStringLiteral("\u2191");
    if (cap == QLatin1String("Down"))
        return QStringLiteral("\u2193");
    if (cap == QLatin1String("Left"))
        return QStringLiteral("\u2190");
    if (cap == QLatin1String("Right"))
        return QStringLiteral("\u2192");
    if (cap == QLatin1String("KPEnter"))
        return QStringLiteral("Enter");
    // Three-character captions lose the prefix, so "KP7" becomes "7". Longer ones are left as they
    // are, and "KPEnter" is caught above.
    if (cap.startsWith(QLatin1String("KP")) && cap.size() == 3)
        return cap.mid(2);
    return cap;
}

void drawKeyCap(QPainter& p, const QRect& rect, const QString& legend, Look look, int inset) {
    const Face f = keyFace(look);
    const QRectF outer = QRectF(rect).adjusted(inset, inset, -inset, -inset);
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    // The skirt: the darker sides seen below the cap's top.
    p.setPen(Qt::NoPen);
    p.setBrush(f.edge);
    p.drawRoundedRect(outer, 5, 5);
    // The uneven insets leave 1.5 pixels of edge colour above the face and 4.5 below it, a deeper
    // band under the cap.
    const QRectF face = outer.adjusted(2, 1.5, -2, -4.5);
    p.setBrush(vertical(face, f.top, f.bottom));
    p.setPen(QPen(f.rim, look == Look::Normal ? 0.8 : 1.6));
    p.drawRoundedRect(face, 4, 4);
    QString text = legend;
    QColor ink = look == Look::Normal ? palette().text : QColor(Qt::white);
    const QRectF textArea = face.adjusted(2, 1, -2, -1);
    // The legend is measured once at 12 pixels bold only to decide whether to split it;
    // drawFittedText then shrinks the one or two lines further if needed.
    const QFontMetricsF m(sansFont(12, true));
    if (m.horizontalAdvance(text) > textArea.width())
        text = splitLegend(text);
    // The length test uses the unsplit legend, so one- or two-character legends such as arrows and
    // keypad digits start at 14 pixels and longer ones at 11.
    const bool shortLegend = legend.size() <= 2;
    drawFittedText(p, textArea, text, ink, shortLegend ? 14 : 11, true);
    p.restore();
}

void drawButton(QPainter& p, const QRect& rect, Look look) {
    const Face f = buttonFace(look);
    const QRectF outer = QRectF(rect).adjusted(1, 1, -1, -1);
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(f.edge);
    p.drawRoundedRect(outer, 6, 6);
    // The face is inset one pixel more at the bottom, so the edge shows 1 pixel at the top and
    // sides and 2 at the bottom.
    const QRectF face = outer.adjusted(1, 1, -1, -2);
    p.setBrush(vertical(face, f.top, f.bottom));
    p.setPen(QPen(f.rim, look == Look::Normal ? 0.8 : 1.2));
    p.drawRoundedRect(face, 5, 5);
    if (look == Look::Hover) {
        p.setPen(QPen(QColor(0x7c, 0xb9, 0xff, 70), 1));
        p.setBrush(Qt::NoBrush);
        // The glow sits half a pixel outside outer, in the translucent light accent, and is drawn
        // only on hover.
        p.drawRoundedRect(outer.adjusted(-0.5, -0.5, 0.5, 0.5), 6.5, 6.5);
    }
    // A soft highlight along the top of the face.
    p.setPen(QPen(QColor(255, 255, 255, look == Look::Normal ? 22 : 40), 1));
    // The line lies 1.5 pixels below the face's top and stops 5 pixels from each side, clear of
    // the face's corners of radius 5.
    p.drawLine(QPointF(face.left() + 5, face.top() + 1.5),
               QPointF(face.right() - 5, face.top() + 1.5));
    p.restore();
}

void drawTab(QPainter& p, const QRect& rect, Look look, bool active) {
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF r = QRectF(rect).adjusted(1.5, 1.5, -1.5, 0);
    QColor top = active ? QColor(0x33, 0x38, 0x42) : QColor(0x25, 0x28, 0x2f);
    QColor bottom = active ? QColor(0x2a, 0x2e, 0x36) : QColor(0x1e, 0x21, 0x27);
    if (look == Look::Hover) {
        top = top.lighter(130);
        bottom = bottom.lighter(125);
    }
    QPainterPath path;
    // The path reaches 6 pixels below the rectangle and is clipped back to it, so the tab has a
    // rounded top and an open, square bottom.
    path.addRoundedRect(r.adjusted(0, 0, 0, 6), 6, 6);
    QPainterPath clip;
    clip.addRect(QRectF(rect));
    p.fillPath(path.intersected(clip), vertical(r, top, bottom));
    p.setPen(QPen(active ? palette().border : palette().separator, 1));
    p.drawPath(path.intersected(clip));
    if (active || look == Look::Selected) {
        p.setPen(Qt::NoPen);
        p.setBrush(palette().accent);
        // rect.bottom() is the last pixel row, so a 3-pixel bar starting 2 rows above it covers
        // the last three rows, 8 pixels in from each side.
        p.drawRoundedRect(QRectF(r.left() + 8, rect.bottom() - 2.0, r.width() - 16, 3), 1.5, 1.5);
    }
    p.restore();
}

void drawGlyphButton(QPainter& p, const QRect& rect, Glyph glyph, Look look) {
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    const qreal side = std::min(rect.width(), rect.height()) - 2;
    // QRect::center() rounds down to a whole pixel, and the 0.5 moves the circle onto that pixel's
    // middle; a 21-pixel-wide rectangle at x 0 gives a centre of 10.5.
    const QRectF circle(rect.center().x() + 0.5 - side / 2, rect.center().y() + 0.5 - side / 2,
                        side, side);
    QColor fill = QColor(0x2a, 0x2e, 0x36);
    QColor ink = palette().dimText;
    if (look == Look::Hover) {
        fill = glyph == Glyph::Close ? palette().danger : QColor(0x44, 0x4a, 0x55);
        ink = Qt::white;
    } else if (look == Look::Selected) {
        fill = glyph == Glyph::Close ? palette().danger.darker(120) : palette().accent;
        ink = Qt::white;
    }
    p.setPen(QPen(fill.lighter(115), 1));
    p.setBrush(fill);
    p.drawEllipse(circle);
    const QPointF c = circle.center();
    // Each arm of a stroke reaches 20 percent of the side from the centre; for a side of 18, a is
    // 3.6 and the cross spans 7.2 pixels.
    const qreal a = side * 0.2;
    p.setPen(QPen(ink, 1.6, Qt::SolidLine, Qt::RoundCap));
    switch (glyph) {
    case Glyph::Close:
        p.drawLine(c + QPointF(-a, -a), c + QPointF(a, a));
        p.drawLine(c + QPointF(-a, a), c + QPointF(a, -a));
        break;
    case Glyph::Minimise:
        p.drawLine(c + QPointF(-a, 0), c + QPointF(a, 0));
        break;
    case Glyph::Help:
        p.setFont(sansFont(static_cast<int>(side * 0.6), true));
        p.setPen(ink);
        p.drawText(circle, Qt::AlignCenter, QStringLiteral("?"));
        break;
    }
    p.restore();
}

void drawToggle(QPainter& p, const QRect& rect, Look look) {
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    // The track is at most 44 pixels wide and leaves 2 pixels each side in a narrower rectangle;
    // its height stays 22 whatever the rectangle's height.
    const qreal w = std::min<qreal>(rect.width() - 4, 44);
    const qreal h = 22;
    const QRectF track(rect.center().x() + 0.5 - w / 2, rect.center().y() + 0.5 - h / 2, w, h);
    const bool on = look == Look::Selected;
    QColor trackColour = on ? palette().accentDark : QColor(0x2a, 0x2e, 0x36);
    if (look == Look::Hover)
        trackColour = QColor(0x3a, 0x3f, 0x49);
    p.setPen(QPen(look == Look::Normal ? palette().border : palette().accentLight, 1));
    p.setBrush(trackColour);
    p.drawRoundedRect(track, h / 2, h / 2);
    const qreal knob = h - 6;
    // The knob is 16 pixels across, 3 pixels inside the track; on a 44-pixel track starting at x
    // 0, an on knob starts at 25 and an off one at 3.
    const qreal x = on ? track.right() - 3 - knob : track.left() + 3;
    p.setPen(Qt::NoPen);
    p.setBrush(on ? QColor(Qt::white) : QColor(0xc8, 0xcc, 0xd4));
    p.drawEllipse(QRectF(x, track.top() + 3, knob, knob));
    p.restore();
}

void drawRadio(QPainter& p, const QRect& rect, Look look) {
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    // The mark is at most 14 pixels across and is set one pixel below the vertical centre.
    const qreal side = std::min(15, rect.height()) - 1;
    const QRectF c(rect.left() + 0.5, rect.center().y() + 1 - side / 2, side, side);
    p.setPen(QPen(look == Look::Normal ? QColor(0x5a, 0x60, 0x6b) : palette().accentLight, 1.2));
    p.setBrush(look == Look::Hover ? QColor(0x33, 0x38, 0x42) : palette().well);
    p.drawEllipse(c.adjusted(0.5, 0.5, -0.5, -0.5));
    if (look == Look::Selected) {
        p.setPen(Qt::NoPen);
        p.setBrush(palette().accent);
        // The inner dot is inset 3.5 on each side, so a 14-pixel mark holds a 7-pixel dot.
        p.drawEllipse(c.adjusted(3.5, 3.5, -3.5, -3.5));
    }
    p.restore();
}

void drawListRow(QPainter& p, const QRect& rect, Look look) {
    if (look == Look::Normal)
        return; // the list's well shows through
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(look == Look::Hover ? QColor(0x2c, 0x31, 0x3a) : palette().accentDark);
    p.drawRoundedRect(QRectF(rect).adjusted(0.5, 0, -0.5, 0), 3, 3);
    if (look == Look::Selected) {
        p.setBrush(palette().accentLight);
        // The selected row gets a 2-pixel bar at its left, 2 pixels short of its top and bottom.
        p.drawRect(QRectF(rect.left() + 0.5, rect.top() + 2, 2, rect.height() - 4));
    }
    p.restore();
}

void drawIconTile(QPainter& p, const QRect& rect, Look look,
                  const std::function<void(QPainter&, const QRectF&, const QColor&)>& glyph) {
    const Face f = buttonFace(look);
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF tile = QRectF(rect).adjusted(1, 1, -1, -1);
    p.setPen(QPen(f.rim, look == Look::Normal ? 0.8 : 1.3));
    p.setBrush(vertical(tile, f.top, f.bottom));
    p.drawRoundedRect(tile.adjusted(0.5, 0.5, -0.5, -0.5), 7, 7);
    const QColor ink = look == Look::Normal ? QColor(0xd0, 0xd5, 0xde) : QColor(Qt::white);
    // The glyph callback gets the tile inset by 5 and the ink colour; whatever pen, brush or font
    // it sets is undone by the restore below.
    glyph(p, tile.adjusted(5, 5, -5, -5), ink);
    p.restore();
}

QImage paintWindow(layout::Window w, const std::vector<layout::SkinElement>& elements,
                   const std::function<void(QPainter&)>& chrome, const ElementPainter& element,
                   const std::function<Look(const layout::SkinElement&)>& lookOf,
                   const std::function<void(QPainter&)>& after) {
    QImage image = newWindow(w);
    {
        QPainter p(&image);
        chrome(p);
        for (const layout::SkinElement& e : elements) {
            // Elements with an id below 1 and labels are not drawn, so the body shows through
            // where they lie.
            if (e.id < 1 || e.isLabel)
                continue;
            // Saving and restoring around each element keeps its clip and painter changes from
            // reaching the next element.
            p.save();
            p.setClipRect(toQRect(e.rect));
            element(p, e, lookOf(e));
            p.restore();
        }
        // after is optional and runs with no element clip, over everything drawn so far.
        if (after)
            after(p);
    }
    finishWindow(image, w);
    return image;
}

} // namespace skin
