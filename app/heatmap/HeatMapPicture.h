// SPDX-License-Identifier: GPL-3.0-or-later
// The keyboard picture of the press counts window: every key of the main
// window's picture, at a smaller scale, filled with the colour of its count
// (heatmap::heatColour; keys whose count was never read grey and hatched),
// its name on it, and under the keys the colour scale from 0 to the highest
// count. Hovering over a key shows its name and count.
#pragma once

#include "model/heatmap/CountsCsv.h"
#include "model/heatmap/PressRanking.h"

#include <QRect>
#include <QString>
#include <QWidget>
#include <vector>

class QPainter;

namespace shell {

class HeatMapPicture : public QWidget {
    Q_OBJECT
  public:
    // The picture's size is the main window's keys scaled by this.
    static constexpr double kScale = 0.6;

    struct Texts {
        QString notRead;  // beside the hatched swatch, and a key's hover text
        QString countsOf; // hover text of a key: "%1: %2" with its name and count
    };

    HeatMapPicture(const heatmap::KeyCounts& counts, const heatmap::KeyNames& names, int deviceType,
                   Texts texts, QWidget* parent = nullptr);

    // New key names and texts (the program's language changed); redrawn.
    void setTexts(const heatmap::KeyNames& names, Texts texts);

    // Where a key (1..104) is drawn; empty for a key the picture lacks.
    QRect keyRect(int key) const;
    // The hover text of the key at a point; empty outside every key.
    QString hoverText(QPoint at) const;

    QSize sizeHint() const override;

  protected:
    bool event(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

  private:
    struct Key {
        int index;
        QRect rect;
    };
    void paintKey(QPainter& painter, const Key& key) const;
    void paintLegend(QPainter& painter, const QRect& area) const;

    heatmap::KeyCounts counts_;
    heatmap::KeyNames names_;
    Texts texts_;
    std::vector<Key> keys_;
    PressCount hottest_;
    QRect keysArea_;
};

} // namespace shell
