// SPDX-License-Identifier: GPL-3.0-or-later
#include "mainwindow/KeycapOverlay.h"

#include "layout/ElementIds.h"
#include "model/ConfigState.h"
#include "model/KeycapText.h"
#include "model/TavoModel.h"
#include "widgets/SkinPainter.h"
#include "widgets/TextFit.h"

#include <QPaintDevice>
#include <QPainter>
#include <QVector>
#include <algorithm>

namespace shell {

namespace {

// How the additions sit on the skin's caps: a cap is drawn 2 pixels inside its
// key's rectangle, its face a further 2 in at the sides and 4.5 above its foot,
// the legend centred on the face. The label keeps to the foot of the face,
// below a legend of one line, the mark to the face's top right corner, the
// edge to the gap around the cap, so that none of them hides another.
struct Look {
    int labelFont = 9;     // entry of the font table
    int labelFoot = 5;     // the label's bottom, above the key's bottom
    int labelHeight = 11;  //
    int labelSides = 4;    // kept free at either side
    qreal plateRadius = 3; // the plate under the label text
    int platePadding = 2;
    QColor labelInk{0xf4, 0xf6, 0xfa};
    QColor labelPlate{8, 10, 14, 170};
    int markInset = 8; // the mark's centre, in from the key's top right corner
    qreal markRadius = 3;
    QColor mark{0xff, 0xb0, 0x3b};
    QColor markRim{0x14, 0x14, 0x14};
    // The keyboard holds something else: a square the same distance in from
    // the top left corner, its cross in the face's ink.
    qreal heldHalf = 4.5;
    QColor held{0xe5, 0x20, 0x20};
    QColor heldCross{0xff, 0xff, 0xff};
    qreal heldCrossHalf = 2.5;
    qreal edgeWidth = 2; // along the rectangle's border, outside the cap
    qreal edgeRadius = 6;
    // A colour the keyboard does not hold yet: the edge in dashes (of this
    // many pen widths, then a gap), grey for an unlit key.
    QVector<qreal> pendingDashes{2, 1.5};
    QColor pendingUnlit{0x8a, 0x91, 0x9c};
};

const Look& look() {
    static const Look l;
    return l;
}

QRgb keyColour(const CTavoModel& model, int key) {
    const auto& c = model.keyColour[static_cast<std::size_t>(key)];
    const auto channel = [](int v) { return std::clamp(v, 0, 255); };
    return qRgb(channel(c[0]), channel(c[1]), channel(c[2]));
}

} // namespace

KeycapOverlay::KeycapOverlay(const FontTable& fonts) : fonts_(fonts) {}

QRect KeycapOverlay::labelArea(const QRect& key) {
    const Look& l = look();
    const int bottom = key.top() + key.height() - l.labelFoot;
    return QRect(key.left() + l.labelSides, bottom - l.labelHeight, key.width() - 2 * l.labelSides,
                 l.labelHeight);
}

QPoint KeycapOverlay::slotMarkAt(const QRect& key) {
    return QPoint(key.left() + key.width() - 1 - look().markInset, key.top() + look().markInset);
}

namespace {

QPointF heldCentre(const QRect& key) {
    return QPointF(key.left() + look().markInset + 0.5, key.top() + look().markInset + 0.5);
}

} // namespace

QPoint KeycapOverlay::heldMarkAt(const QRect& key) {
    // Halfway between the cross's arms at the square's top.
    const QPointF c = heldCentre(key);
    return QPoint(static_cast<int>(c.x()), static_cast<int>(c.y() - 3));
}

QPoint KeycapOverlay::edgeAt(const QRect& key) {
    return QPoint(key.left(), key.top() + key.height() / 2);
}

QString KeycapOverlay::shownLabel(int key, int layer) const {
    if (key < 1 || key >= CTavoModel::kKeyRows || layer < 0 || layer > 1)
        return QString();
    return caps_[static_cast<std::size_t>(key)][static_cast<std::size_t>(layer)].elided;
}

void KeycapOverlay::followNames(const CTavoModel& model) {
    if (language_ == model.language && sameListContent(macros_, model.predefinedMacros) &&
        sameListContent(emulations_, model.predefinedEmulations))
        return;
    language_ = model.language;
    macros_ = model.predefinedMacros;
    emulations_ = model.predefinedEmulations;
    ++namesEpoch_;
}

bool KeycapOverlay::update(Keycap& cap, const CTavoModel& model, int key, int layer,
                           const QRect& rect, bool labelsShown) {
    const auto k = static_cast<std::size_t>(key);
    const auto l = static_cast<std::size_t>(layer);
    bool changed = false;
    if (cap.mode != model.keyMode[k][l] || cap.hwCode != model.keyHWCode[k][l] ||
        cap.namesEpoch != namesEpoch_ || !sameListContent(cap.list, model.keyList[k][l])) {
        cap.mode = model.keyMode[k][l];
        cap.hwCode = model.keyHWCode[k][l];
        cap.list = model.keyList[k][l];
        cap.namesEpoch = namesEpoch_;
        const QString label = QString::fromStdWString(KeycapLabel(model, key, layer));
        changed = label != cap.label;
        cap.label = label;
    }
    const bool backlight = model.traits().backlight;
    // An unlit key (black) has no edge to show.
    const QRgb colour = backlight ? keyColour(model, key) : qRgb(0, 0, 0);
    const bool slotMark = model.slotNotOnKeyboard(key, layer);
    const bool colourMark = backlight && model.colourNotOnKeyboard(key);
    const bool heldMark =
        model.slotHeldOtherwise(key, layer) || (backlight && model.colourHeldOtherwise(key));
    if (cap.colour != colour || cap.slotMark != slotMark || cap.colourMark != colourMark ||
        cap.heldMark != heldMark || cap.labelShown != labelsShown || cap.rect != rect) {
        cap.colour = colour;
        cap.slotMark = slotMark;
        cap.colourMark = colourMark;
        cap.heldMark = heldMark;
        cap.labelShown = labelsShown;
        cap.rect = rect;
        changed = true;
    }
    return changed;
}

void KeycapOverlay::drawKeycap(QPainter& p, Keycap& cap) {
    ++keysDrawn_;
    const Look& l = look();
    const QRect& key = cap.rect;
    p.setCompositionMode(QPainter::CompositionMode_Source);
    p.fillRect(key, Qt::transparent);
    p.setCompositionMode(QPainter::CompositionMode_SourceOver);
    p.save();
    p.setClipRect(key);
    const bool edge = qRed(cap.colour) | qGreen(cap.colour) | qBlue(cap.colour);
    if (edge || cap.colourMark) {
        const qreal half = l.edgeWidth / 2;
        QPen pen(edge ? QColor(cap.colour) : l.pendingUnlit, l.edgeWidth);
        if (cap.colourMark)
            pen.setDashPattern(l.pendingDashes);
        p.setPen(pen);
        p.setBrush(Qt::NoBrush);
        p.drawRoundedRect(QRectF(key).adjusted(half, half, -half, -half), l.edgeRadius,
                          l.edgeRadius);
    }
    cap.elided.clear();
    cap.inked = edge || cap.colourMark || cap.slotMark || cap.heldMark;
    if (cap.labelShown && !cap.label.isEmpty()) {
        cap.inked = true;
        const QRect area = labelArea(key);
        // The text keeps the plate's padding free at either side.
        const QRect inner = area.adjusted(l.platePadding, 0, -l.platePadding, 0);
        const FittedText fitted =
            fitText(cap.label, inner, fonts_.at(l.labelFont), Qt::AlignCenter | Qt::TextSingleLine);
        cap.elided = fitted.text;
        const qreal width =
            std::min<qreal>(fitted.bounds.width() + 2 * l.platePadding, area.width());
        p.setPen(Qt::NoPen);
        p.setBrush(l.labelPlate);
        p.drawRoundedRect(
            QRectF(area.left() + (area.width() - width) / 2, area.top(), width, area.height()),
            l.plateRadius, l.plateRadius);
        p.setPen(l.labelInk);
        drawFittedText(p, inner, fitted, cap.id, cap.label);
    }
    if (cap.slotMark) {
        p.setPen(QPen(l.markRim, 1));
        p.setBrush(l.mark);
        p.drawEllipse(QPointF(slotMarkAt(key)) + QPointF(0.5, 0.5), l.markRadius, l.markRadius);
    }
    if (cap.heldMark) {
        const QPointF c = heldCentre(key);
        p.setPen(QPen(l.markRim, 1));
        p.setBrush(l.held);
        p.drawRect(QRectF(c.x() - l.heldHalf, c.y() - l.heldHalf, 2 * l.heldHalf, 2 * l.heldHalf));
        const qreal a = l.heldCrossHalf;
        p.setPen(QPen(l.heldCross, 1.5));
        p.drawLine(c + QPointF(-a, -a), c + QPointF(a, a));
        p.drawLine(c + QPointF(-a, a), c + QPointF(a, -a));
    }
    p.restore();
}

void KeycapOverlay::paint(QPainter& painter, const std::vector<layout::SkinElement>& elements,
                          const CTavoModel& model, bool labelsShown) {
    followNames(model);
    const int layer = model.currentLayer == 1 ? 1 : 0;
    Sheet& sheet = sheets_[static_cast<std::size_t>(layer)];
    const qreal ratio = painter.device() ? painter.device()->devicePixelRatioF() : 1.0;
    QRect area;
    for (const auto& e : elements)
        if (layout::isKeyElementId(e.id) && !e.isLabel)
            area |= toQRect(e.rect);
    if (area.isEmpty())
        return;
    if (sheet.image.isNull() || sheet.area != area || sheet.ratio != ratio) {
        // A new sheet: every key is drawn on it.
        sheet.image = QImage(area.size() * ratio, QImage::Format_ARGB32_Premultiplied);
        sheet.image.setDevicePixelRatio(ratio);
        sheet.image.fill(Qt::transparent);
        sheet.area = area;
        sheet.ratio = ratio;
        sheet.inked = QRect();
        for (auto& caps : caps_) {
            caps[static_cast<std::size_t>(layer)].rect = QRect();
            caps[static_cast<std::size_t>(layer)].inked = false;
        }
    }
    QPainter p;
    bool drawn = false;
    for (const auto& e : elements) {
        if (!layout::isKeyElementId(e.id) || e.isLabel || e.keyIndex < 1 ||
            e.keyIndex >= CTavoModel::kKeyRows)
            continue;
        Keycap& cap = caps_[static_cast<std::size_t>(e.keyIndex)][static_cast<std::size_t>(layer)];
        cap.id = e.id;
        if (!update(cap, model, e.keyIndex, layer, toQRect(e.rect), labelsShown))
            continue;
        if (!p.isActive()) {
            p.begin(&sheet.image);
            p.setRenderHint(QPainter::Antialiasing);
            p.translate(-area.topLeft());
        }
        drawKeycap(p, cap);
        drawn = true;
    }
    if (p.isActive())
        p.end();
    if (drawn) {
        sheet.inked = QRect();
        for (const auto& caps : caps_)
            if (const Keycap& cap = caps[static_cast<std::size_t>(layer)]; cap.inked)
                sheet.inked |= cap.rect;
    }
    if (!sheet.inked.isEmpty())
        painter.drawImage(sheet.inked.topLeft(), sheet.image,
                          QRectF(QPointF(sheet.inked.topLeft() - area.topLeft()) * ratio,
                                 QSizeF(sheet.inked.size()) * ratio));
}

} // namespace shell
