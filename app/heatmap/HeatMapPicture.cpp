// SPDX-License-Identifier: GPL-3.0-or-later
#include "heatmap/HeatMapPicture.h"

#include "layout/WindowLayouts.h"
#include "model/heatmap/HeatRamp.h"
#include "widgets/TextFit.h"

#include <QEvent>
#include <QHelpEvent>
#include <QPainter>
#include <QToolTip>
#include <algorithm>
#include <climits>
#include <cmath>

namespace shell {

namespace {

constexpr int kMargin = 10;
constexpr int kNamePixels = 9;
constexpr int kLegendHeight = 40;
constexpr int kSwatchWidth = 28;
const QColor kBackground(27, 28, 33);
const QColor kKeyBorder(12, 12, 15);
const QColor kLegendText(200, 200, 200);
const QColor kHatch(90, 90, 90);

QColor qColour(heatmap::Rgb c) {
    return {c.r, c.g, c.b};
}

// Dark text on light keys, light text on dark ones.
QColor textOn(heatmap::Rgb c) {
    // The weights are the well-known Rec. 601 luma weights scaled by 1000, so 140000 is a luma of
    // 140 out of 255; white (255, 255, 255) gives 255000 and gets dark text, pure blue (0, 0, 255)
    // gives 29070 and gets light text.
    return 299 * c.r + 587 * c.g + 114 * c.b > 140000 ? QColor(20, 20, 24) : QColor(240, 240, 240);
}

// The not-read colour is laid down first so the hatch lines have a solid base under them, both
// here and in the legend's swatch.
void fillNotRead(QPainter& painter, const QRect& r) {
    painter.fillRect(r, qColour(heatmap::kNotReadColour));
    painter.fillRect(r, QBrush(kHatch, Qt::BDiagPattern));
}

} // namespace

HeatMapPicture::HeatMapPicture(const heatmap::KeyCounts& counts, const heatmap::KeyNames& names,
                               int deviceType, Texts texts, QWidget* parent)
    : QWidget(parent), counts_(counts), names_(names), texts_(std::move(texts)),
      hottest_(heatmap::hottestCount(counts)) {
    // The keys where the main window has them, moved to the picture's corner.
    layout::Rect bounds{INT_MAX, INT_MAX, INT_MIN, INT_MIN};
    // The first pass finds the bounding box of the keys, so the second pass can move the picture's
    // top-left key to (kMargin, kMargin); the same filter in both passes keeps them in step.
    const auto elements = layout::mainWindowElements(deviceType);
    for (const auto& e : elements)
        if (e.id > 0 && !e.isLabel && e.keyIndex >= 1 && e.keyIndex <= heatmap::kKeys) {
            bounds.left = std::min(bounds.left, e.rect.left);
            bounds.top = std::min(bounds.top, e.rect.top);
            bounds.right = std::max(bounds.right, e.rect.right);
            bounds.bottom = std::max(bounds.bottom, e.rect.bottom);
        }
    const auto scaled = [&](int v, int origin) {
        // A key whose left edge is 100 pixels right of the leftmost key lands at 10 + round(100 *
        // 0.6) = 70.
        return kMargin + static_cast<int>(std::lround((v - origin) * kScale));
    };
    for (const auto& e : elements)
        if (e.id > 0 && !e.isLabel && e.keyIndex >= 1 && e.keyIndex <= heatmap::kKeys) {
            const QPoint topLeft(scaled(e.rect.left, bounds.left), scaled(e.rect.top, bounds.top));
            const QPoint end(scaled(e.rect.right, bounds.left), scaled(e.rect.bottom, bounds.top));
            // QRect(topLeft, bottomRight) includes both corners, so one pixel comes off the far
            // corner: a key scaled from 10 to 46 gets the rect 10..45, 36 wide, and touching keys
            // do not overlap.
            keys_.push_back({e.keyIndex, QRect(topLeft, end - QPoint(1, 1))});
        }
    // With no keys, keysArea_ stays a default QRect (right and bottom -1), so sizeHint is 10 by
    // 50: margins and legend only.
    if (!keys_.empty())
        keysArea_ = QRect(QPoint(kMargin, kMargin), QPoint(scaled(bounds.right, bounds.left),
                                                           scaled(bounds.bottom, bounds.top)) -
                                                        QPoint(1, 1));
    setMouseTracking(true);
    // The size is fixed once here; setTexts changes no geometry, only what is drawn.
    setFixedSize(sizeHint());
}

void HeatMapPicture::setTexts(const heatmap::KeyNames& names, Texts texts) {
    names_ = names;
    texts_ = std::move(texts);
    update();
}

QSize HeatMapPicture::sizeHint() const {
    // right() and bottom() are inclusive, hence the +1 before the margin and the legend's height.
    return {keysArea_.right() + 1 + kMargin, keysArea_.bottom() + 1 + kMargin + kLegendHeight};
}

QRect HeatMapPicture::keyRect(int key) const {
    for (const Key& k : keys_)
        if (k.index == key)
            return k.rect;
    return {};
}

QString HeatMapPicture::hoverText(QPoint at) const {
    for (const Key& k : keys_) {
        if (!k.rect.contains(at))
            continue;
        // counts_ and names_ are indexed straight by the key number; keys_ holds only numbers
        // 1..kKeys because of the constructor's filter.
        const PressCount count = counts_[static_cast<std::size_t>(k.index)];
        const QString name = QString::fromStdWString(names_[static_cast<std::size_t>(k.index)]);
        return texts_.countsOf.arg(name,
                                   countRead(count) ? QString::number(count) : texts_.notRead);
    }
    return {};
}

bool HeatMapPicture::event(QEvent* event) {
    if (event->type() == QEvent::ToolTip) {
        const auto* help = static_cast<QHelpEvent*>(event);
        const QString text = hoverText(help->pos());
        if (text.isEmpty())
            QToolTip::hideText();
        else
            QToolTip::showText(help->globalPos(), text, this);
        // The event is taken in every case; hiding the tip outside the keys stops the previous
        // key's text from lingering over the background.
        return true;
    }
    return QWidget::event(event);
}

void HeatMapPicture::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.fillRect(rect(), kBackground);
    QFont font = painter.font();
    font.setPixelSize(kNamePixels);
    painter.setFont(font);
    for (const Key& key : keys_)
        paintKey(painter, key);
    // The legend starts kMargin below the keys and is kLegendHeight - kMargin (30) high, inside
    // the space sizeHint reserves.
    paintLegend(painter, QRect(kMargin, keysArea_.bottom() + 1 + kMargin, keysArea_.width(),
                               kLegendHeight - kMargin));
}

void HeatMapPicture::paintKey(QPainter& painter, const Key& key) const {
    const PressCount count = counts_[static_cast<std::size_t>(key.index)];
    const heatmap::Rgb colour =
        countRead(count) ? heatmap::heatColour(count, hottest_) : heatmap::kNotReadColour;
    if (countRead(count))
        painter.fillRect(key.rect, qColour(colour));
    else
        fillNotRead(painter, key.rect);
    painter.setPen(kKeyBorder);
    // A one-pixel pen draws one pixel past the rect's right and bottom, so the rect is shrunk by
    // one to keep the border on the key.
    painter.drawRect(key.rect.adjusted(0, 0, -1, -1));
    // The name in the key's width, cut short where it does not fit (the
    // tooltip has it whole).
    const QRect inside = key.rect.adjusted(2, 1, -2, -1);
    const QString name = QString::fromStdWString(names_[static_cast<std::size_t>(key.index)]);
    const FittedText fitted =
        fitText(name, inside, painter.font(), Qt::AlignCenter | Qt::TextSingleLine);
    painter.save();
    painter.setPen(textOn(colour));
    drawFittedText(painter, inside, fitted, key.index, name);
    painter.restore();
}

void HeatMapPicture::paintLegend(QPainter& painter, const QRect& area) const {
    // The scale: a bar from the coldest colour to the hottest, 0 under its
    // left end and the highest count under its right; then the hatched grey
    // of keys not read.
    const QFontMetrics metrics = painter.fontMetrics();
    const QString notRead = texts_.notRead;
    // The not-read part is the swatch, a 4-pixel gap and its text; the bar gets the rest less 24.
    // In a 300-wide area with a 48-pixel text, that part is 80 wide and the bar 196.
    const int notReadWidth = kSwatchWidth + 4 + metrics.horizontalAdvance(notRead);
    const QRect bar(area.left(), area.top(), area.width() - notReadWidth - 24, 10);
    for (int x = 0; x < bar.width(); ++x) {
        // Each pixel column gets its own level, 0 at the left end and exactly 1 at the right; a
        // one-pixel bar gets 0, avoiding a division by zero.
        const double level = bar.width() > 1 ? x / static_cast<double>(bar.width() - 1) : 0.0;
        painter.fillRect(bar.left() + x, bar.top(), 1, bar.height(),
                         qColour(heatmap::rampColour(level)));
    }
    painter.setPen(kLegendText);
    const int textTop = bar.bottom() + 3;
    const int textHeight = metrics.height();
    // Both labels share one rect the bar's width; only the alignment puts 0 at the left end and
    // the highest count at the right.
    painter.drawText(QRect(bar.left(), textTop, bar.width(), textHeight),
                     Qt::AlignLeft | Qt::AlignTop, QStringLiteral("0"));
    painter.drawText(QRect(bar.left(), textTop, bar.width(), textHeight),
                     Qt::AlignRight | Qt::AlignTop, QString::number(hottest_));
    // The swatch is set against the area's right edge, level with the bar.
    const QRect swatch(area.right() + 1 - notReadWidth, bar.top(), kSwatchWidth, bar.height());
    fillNotRead(painter, swatch);
    painter.setPen(kLegendText);
    painter.drawText(QRect(swatch.right() + 5, bar.top() - 2, notReadWidth, textHeight),
                     Qt::AlignLeft | Qt::AlignTop, notRead);
}

} // namespace shell
