// SPDX-License-Identifier: GPL-3.0-or-later
// The smaller dialogs: the progress window, the firmware dialog, and the two
// backlight windows with their own keyboard picture.
#include "layout/ElementIds.h"
#include "layout/SkinImages.h"
#include "res/generator/SkinDrawing.h"
#include "res/generator/Skins.h"

#include <QLinearGradient>
#include <QPainterPath>

namespace skin {
namespace {

using layout::SkinElement;
using layout::SkinImage;
using layout::Window;

// The progress bar both small windows draw from their selected image.
const QRectF kBar(40, 150, 290, 22);

// Gives one look to every element whatever it is, so a whole image is painted in a single look.
Look constant(Look look, const SkinElement&) {
    return look;
}

// The sunken trough behind the bar, radius 11, is part of the chrome of all three images, so only
// the fill differs between them.
void drawTrough(QPainter& p) {
    drawWell(p, kBar, 11);
}

// The fill sits 2 px inside the trough on each side (286 x 18) with a left-to-right accent
// gradient. A faint white band 5 px tall runs along its top. Painter state is saved and restored,
// so later drawing starts unchanged.
void drawBarFill(QPainter& p) {
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF fill = kBar.adjusted(2, 2, -2, -2);
    QLinearGradient g(fill.topLeft(), fill.topRight());
    g.setColorAt(0, palette().accentDark);
    g.setColorAt(1, palette().accent.lighter(115));
    p.setPen(Qt::NoPen);
    p.setBrush(g);
    p.drawRoundedRect(fill, 9, 9);
    p.setBrush(QColor(255, 255, 255, 40));
    p.drawRoundedRect(QRectF(fill.left() + 4, fill.top() + 2, fill.width() - 8, 5), 2.5, 2.5);
    p.restore();
}

// The progress and firmware windows share their close button's ID.
static_assert(layout::progresswin::kCloseButton == layout::firmwarewin::kCloseButton);

// Only the close button, whose ID both small windows share, gets a glyph; every other element is a
// plain button.
void drawSmallElement(QPainter& p, const SkinElement& e, Look look) {
    if (e.id == layout::progresswin::kCloseButton)
        drawGlyphButton(p, toQRect(e.rect), Glyph::Close, look);
    else
        drawButton(p, toQRect(e.rect), look);
}

// Paints three images of a small window, taking roles in order as normal, hover and selected, with
// every element in that image's look. The chrome draws the 52 px header, the trough and then the
// optional extra. roles must hold three entries, and extra may be empty.
ImageList smallWindowSkins(Window w, const std::vector<SkinElement>& elements,
                           const SkinImage roles[3], const std::function<void(QPainter&)>& extra) {
    const auto info = layout::windowInfo(w, 0);
    const auto chrome = [&](QPainter& p) {
        drawHeader(p, info.width, 52, layout::outlineRadius(w));
        drawTrough(p);
        if (extra)
            extra(p);
    };
    ImageList out;
    const Look looks[] = {Look::Normal, Look::Hover, Look::Selected};
    for (int i = 0; i < 3; ++i) {
        const Look look = looks[i];
        // Only the selected image passes the bar fill as the after-callback; the others pass an
        // empty function, so their trough stays empty.
        const std::function<void(QPainter&)> after =
            look == Look::Selected ? std::function<void(QPainter&)>(drawBarFill) : nullptr;
        out.push_back({layout::skinImageId(roles[i], 0),
                       paintWindow(
                           w, elements, chrome, drawSmallElement,
                           [look](const SkinElement& e) { return constant(look, e); }, after)});
    }
    return out;
}

const QRectF kKeysPlate(98, 90, 1057, 320);

// Both keyboard windows share their close button's ID.
static_assert(layout::backlightwin::kCloseButton == layout::multiselectwin::kCloseButton);

// Elements with a positive keyIndex are keys, drawn as caps with 1 as the last argument where the
// main window passes 2. The close button gets its glyph and anything else is a plain button.
void drawBacklightKey(QPainter& p, const SkinElement& e, Look look) {
    if (e.keyIndex > 0) {
        drawKeyCap(p, toQRect(e.rect), keyLegend(e), look, 1);
    } else if (e.id == layout::backlightwin::kCloseButton) {
        drawGlyphButton(p, toQRect(e.rect), Glyph::Close, look);
    } else {
        drawButton(p, toQRect(e.rect), look);
    }
}

// Same dark vertical gradient, 1 px border and 14 px corners as the main window's plate, but
// without its highlight line.
void drawKeysPlate(QPainter& p) {
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    QLinearGradient g(kKeysPlate.topLeft(), kKeysPlate.bottomLeft());
    g.setColorAt(0, QColor(0x17, 0x19, 0x1e));
    g.setColorAt(1, QColor(0x0e, 0x10, 0x13));
    p.setPen(QPen(QColor(0x2c, 0x30, 0x38), 1));
    p.setBrush(g);
    p.drawRoundedRect(kKeysPlate.adjusted(0.5, 0.5, -0.5, -0.5), 14, 14);
    p.restore();
}

// Two images per keyboard window: a background with everything in the normal look, and a state
// image. header is the height of the header band: 52 for the backlight window and 44 for the
// multi-select one.
ImageList keyboardWindowSkins(Window w, const std::vector<SkinElement>& elements, int header,
                              SkinImage background, SkinImage state, Look stateKeyLook) {
    const auto info = layout::windowInfo(w, 0);
    const auto chrome = [&](QPainter& p) {
        drawHeader(p, info.width, header, layout::outlineRadius(w));
        drawKeysPlate(p);
    };
    ImageList out;
    out.push_back({layout::skinImageId(background, 0),
                   paintWindow(w, elements, chrome, drawBacklightKey,
                               [](const SkinElement&) { return Look::Normal; })});
    // The state image: buttons as under the mouse, keys as they show marked.
    out.push_back(
        {layout::skinImageId(state, 0),
         paintWindow(w, elements, chrome, drawBacklightKey, [stateKeyLook](const SkinElement& e) {
             // Keys take stateKeyLook, which is normal for backlight and selected for
             // multi-select; every other element takes the hover look.
             return e.keyIndex > 0 ? stateKeyLook : Look::Hover;
         })});
    return out;
}

} // namespace

ImageList progressSkins() {
    const SkinImage roles[] = {SkinImage::ProgressBackground, SkinImage::ProgressHover,
                               SkinImage::ProgressSelected};
    // No extra chrome: the progress window shows just the header, the trough and the bar.
    return smallWindowSkins(Window::Progress, layout::progressElements(), roles, nullptr);
}

ImageList firmwareSkins() {
    const SkinImage roles[] = {SkinImage::FirmwareBackground, SkinImage::FirmwareHover,
                               SkinImage::FirmwareSelected};
    // Wells behind the version and path edits.
    return smallWindowSkins(Window::Firmware, layout::firmwareElements(), roles, [](QPainter& p) {
        // Drawn after the trough, inside the chrome, so every firmware image carries both wells.
        drawWell(p, QRectF(41, 75, 168, 24), 4);
        drawWell(p, QRectF(109, 113, 149, 25), 4);
    });
}

ImageList backlightSkins() {
    return keyboardWindowSkins(Window::Backlight, layout::backlightElements(), 52,
                               SkinImage::BacklightBackground, SkinImage::BacklightState,
                               Look::Normal);
}

ImageList multiSelectSkins() {
    // Keys in the multi-select state image show the selected look, where the backlight window
    // keeps them normal.
    return keyboardWindowSkins(Window::MultiSelect, layout::multiSelectElements(), 44,
                               SkinImage::MultiSelectBackground, SkinImage::MultiSelectState,
                               Look::Selected);
}

} // namespace skin
