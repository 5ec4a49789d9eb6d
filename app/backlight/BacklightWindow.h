// SPDX-License-Identifier: GPL-3.0-or-later
// The base of the two backlight windows: the keyboard picture with a colour
// frame around every key, skinned with the window's pair of images, where
// the part of a button's label that reaches past the button takes clicks as
// the button does. Enter ends neither window (the multi-key window would end
// as if a colour had been chosen); Esc cancels either.
#pragma once

#include "backlight/BacklightColours.h"
#include "layout/SkinImages.h"
#include "layout/WindowLayouts.h"
#include "widgets/SkinnedDialog.h"

namespace shell {

class CTavoApp;

class BacklightWindow : public SkinnedDialog {
    Q_OBJECT
  public:
    // IDOK or IDCANCEL.
    int exec() override;

    // The colours the frames are drawn in.
    const KeyColours& frameColours() const { return colours_; }
    // The element with this id (the button, not its label); null for none.
    const layout::SkinElement* element(int id) const;
    // The centre of an element, in client coordinates.
    QPoint centreOf(int id) const;
    // The centre of key keyIndex (1..104).
    QPoint keyCentre(int keyIndex) const;

  protected:
    // background: the window's picture; state: the hover picture of the
    // settings, the marked-key and hover picture of the multi-key window.
    BacklightWindow(CTavoApp& app, layout::Window window, layout::SkinImage background,
                    layout::SkinImage state, bool multiSelect, QWidget* owner);

    CTavoApp& app_;
    KeyColours colours_{};

    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

  private:
    bool multiSelect_;
    // The press was on a label beyond its button: its release is a click.
    bool labelPress_ = false;
};

} // namespace shell
