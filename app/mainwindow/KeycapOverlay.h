// SPDX-License-Identifier: GPL-3.0-or-later
// What the main window draws over its keycaps for the layer shown: the short
// label of each key's assignment at the foot of its cap, a dot in the top
// right corner of a key whose slot the keyboard does not hold yet, a red
// square with a white cross in the top left corner of a key the keyboard was
// found holding something else for (its slot on the layer shown, or its
// colour), and on a
// keyboard with a backlight the key's colour as an edge around its cap, in
// dashes while the keyboard does not hold that colour.
//
// Each layer's drawing is kept on one clear sheet the size of the keyboard,
// and a key's part of it is drawn anew only when what the key shows has
// changed (its slot, the libraries that name macros and emulations, the
// language, its colour, its marks, the labels being shown); a repaint lays
// the part of the sheet that holds anything over the window in one go.
#pragma once

#include "layout/SkinElement.h"
#include "model/ItemList.h"
#include "widgets/FontTable.h"

#include <QImage>
#include <QRect>
#include <QString>
#include <array>
#include <string>
#include <vector>

class CTavoModel;
class QPainter;

namespace shell {

class KeycapOverlay {
  public:
    explicit KeycapOverlay(const FontTable& fonts);

    // Draws over every key element of the table for the model as it is now.
    void paint(QPainter& painter, const std::vector<layout::SkinElement>& elements,
               const CTavoModel& model, bool labelsShown);

    // The label as last drawn on key 1..104 of the layer (elided to its cap);
    // empty when none was.
    QString shownLabel(int key, int layer) const;
    // How many times a key's part of a sheet has been drawn.
    int keysDrawn() const { return keysDrawn_; }

    // Where on a key's rectangle each part goes.
    static QRect labelArea(const QRect& key);
    static QPoint slotMarkAt(const QRect& key);
    // A point of the held-otherwise square off its cross, in its red.
    static QPoint heldMarkAt(const QRect& key);
    // A point on the colour edge, halfway down the key's left side.
    static QPoint edgeAt(const QRect& key);

  private:
    // What one key shows, and what its label was made from.
    struct Keycap {
        int id = 0; // the key's element
        int mode = -1;
        int hwCode = 0;
        CItemList list;
        int namesEpoch = -1;
        QString label;
        QString elided;
        bool labelShown = false;
        QRgb colour = 0;
        bool slotMark = false;
        bool colourMark = false;
        bool heldMark = false;
        QRect rect;
        bool inked = false; // anything of it is on the sheet
    };

    struct Sheet {
        QImage image; // window coordinates less area's top left
        QRect area;
        qreal ratio = 0;
        // Around every key that has anything on the sheet: the part laid
        // over the window (none at all while every key is plain).
        QRect inked;
    };

    // Brings the libraries and the language the labels were made with up to
    // date; a change makes every label be made again.
    void followNames(const CTavoModel& model);
    // Brings the key's entry up to date; true when it must be drawn anew.
    bool update(Keycap& cap, const CTavoModel& model, int key, int layer, const QRect& rect,
                bool labelsShown);
    // Draws the key's part of the sheet (which p draws on, in window
    // coordinates) anew.
    void drawKeycap(QPainter& p, Keycap& cap);

    const FontTable& fonts_;
    std::array<std::array<Keycap, 2>, 105> caps_;
    std::array<Sheet, 2> sheets_;
    CItemList macros_;
    CItemList emulations_;
    std::string language_;
    int namesEpoch_ = 0;
    int keysDrawn_ = 0;
};

} // namespace shell
