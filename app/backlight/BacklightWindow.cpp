// SPDX-License-Identifier: GPL-3.0-or-later
#include "backlight/BacklightWindow.h"

#include "backlight/BacklightPaint.h"
#include "layout/ElementIds.h"
#include "layout/WindowLayouts.h"
#include "shell/TavoApp.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>

namespace shell {

namespace {

// Base behaviour of the two backlight windows. The constructor turns skin roles into image sources
// that call the app whenever they are invoked. paintEvent gathers the elements, images, fonts,
// language, mouse position, colours_ and the multi-select flag into one paint state. The mouse
// handlers turn a press and release on a label into a command: a left press where hitTest reports
// anything but HitArea::Client, landing on a label, sets labelPress_. Only the next left release
// consumes that flag; other presses and releases go to SkinnedDialog.
SkinnedDialog::Style backlightStyle(layout::Window window) {
    SkinnedDialog::Style style;
    style.colourKey = layout::windowInfo(window, 0).colourKey;
    return style;
}

} // namespace

BacklightWindow::BacklightWindow(CTavoApp& app, layout::Window window, layout::SkinImage background,
                                 layout::SkinImage state, bool multiSelect, QWidget* owner)
    : SkinnedDialog(app.fonts(), backlightStyle(window), owner), app_(app),
      multiSelect_(multiSelect) {
    // Each source captures the app by reference and the role by value, so the app must outlive the
    // window and its images.
    auto image = [&app](layout::SkinImage role) -> SkinImageSource {
        return [&app, role] { return app.skinImage(role); };
    };
    // The third slot, the selected picture, stays null for the settings window; the multi-key
    // window reuses the state image for marked keys.
    SkinImages images{image(background), image(state), nullptr};
    if (multiSelect)
        images.selected = image(state);
    setSkin(images);
}

int BacklightWindow::exec() {
    // Any result other than Accepted maps to IDCANCEL.
    return SkinnedDialog::exec() == QDialog::Accepted ? IDOK : IDCANCEL;
}

const layout::SkinElement* BacklightWindow::element(int id) const {
    for (const auto& e : elements_)
        if (e.id == id && !e.isLabel)
            return &e;
    return nullptr;
}

QPoint BacklightWindow::centreOf(int id) const {
    const layout::SkinElement* e = element(id);
    if (!e)
        return {-1, -1};
    // Integer midpoint, rounded toward zero: a rect spanning 10..21 gives 15.
    return {(e->rect.left + e->rect.right) / 2, (e->rect.top + e->rect.bottom) / 2};
}

QPoint BacklightWindow::keyCentre(int keyIndex) const {
    return centreOf(layout::keyElementId(keyIndex));
}

void BacklightWindow::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    BacklightPaintState state;
    state.skin.elements = &elements_;
    state.skin.images = images_;
    state.skin.fonts = &fonts_;
    state.skin.language = language();
    state.skin.mouse = lastMousePos();
    state.colours = &colours_;
    state.multiSelect = multiSelect_;
    paintBacklightWindow(painter, state);
    paintFocusMark(painter);
}

void BacklightWindow::mousePressEvent(QMouseEvent* event) {
    const QPoint p = event->position().toPoint();
    // Cleared on every press, so a release can act only on the press just before it.
    labelPress_ = false;
    if (event->button() == Qt::LeftButton && hitTest(p) != HitArea::Client) {
        const int index = backlightElementAt(elements_, p.x(), p.y());
        if (index >= 0 && elements_[static_cast<std::size_t>(index)].isLabel) {
            // Not a place to drag the window by.
            labelPress_ = true;
            event->accept();
            return;
        }
    }
    SkinnedDialog::mousePressEvent(event);
}

void BacklightWindow::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton && labelPress_) {
        labelPress_ = false;
        const QPoint p = event->position().toPoint();
        // The hit test is run again at the release point, so releasing over a different element
        // runs that element's command, and releasing over nothing runs none.
        const int index = backlightElementAt(elements_, p.x(), p.y());
        if (index >= 0)
            onCommand(elements_[static_cast<std::size_t>(index)].id);
        event->accept();
        return;
    }
    SkinnedDialog::mouseReleaseEvent(event);
}

void BacklightWindow::keyPressEvent(QKeyEvent* event) {
    // Return and keypad Enter are swallowed here; every other key, Esc included, goes to
    // SkinnedDialog.
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        event->accept();
        return;
    }
    SkinnedDialog::keyPressEvent(event);
}

} // namespace shell
