// SPDX-License-Identifier: GPL-3.0-or-later
#include "widgets/DarkWindow.h"

#include "widgets/ColorRef.h"

#include <QWidget>

namespace shell {

namespace {
// The skins' fixed label grey, readable on the dark colour; a lighter one for
// entered text, and a dimmed one for what cannot be used.
constexpr QRgb kText = 0xC8C8C8;
// QColor::fromRgb reads these as 0xRRGGBB and ignores the top byte, so each colour is opaque. This
// differs from ColorRef values, which are 0x00BBGGRR.
constexpr QRgb kEntered = 0xE6E6E6;
constexpr QRgb kDimmed = 0x7A7A7A;
constexpr QRgb kRaised = 0x2A2A2A;
constexpr QRgb kHighlight = 0x2F5F9F;
} // namespace

// Active, Inactive and Disabled get the same colours, so a window looks the same with or without
// focus. Only Disabled changes WindowText, Text and ButtonText to kDimmed. Roles not set here keep
// the values of the default-constructed QPalette.
QPalette darkPalette() {
    QPalette p;
    // kDarkBrushColour is a ColorRef, so it goes through fromColorRef to swap its byte order.
    const QColor dark = fromColorRef(kDarkBrushColour);
    for (auto group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled}) {
        const bool disabled = group == QPalette::Disabled;
        const QColor text = disabled ? QColor::fromRgb(kDimmed) : QColor::fromRgb(kText);
        p.setColor(group, QPalette::Window, dark);
        p.setColor(group, QPalette::Base, dark);
        p.setColor(group, QPalette::AlternateBase, QColor::fromRgb(kRaised));
        p.setColor(group, QPalette::Button, QColor::fromRgb(kRaised));
        p.setColor(group, QPalette::Light, QColor::fromRgb(0x3A3A3Au));
        p.setColor(group, QPalette::Midlight, QColor::fromRgb(0x333333u));
        p.setColor(group, QPalette::Mid, QColor::fromRgb(0x222222u));
        p.setColor(group, QPalette::Dark, QColor::fromRgb(0x0A0A0Au));
        p.setColor(group, QPalette::Shadow, QColor::fromRgb(0x000000u));
        p.setColor(group, QPalette::WindowText, text);
        // Typed text (Text) is lighter than labels (WindowText), so entered values stand out.
        p.setColor(group, QPalette::Text,
                   disabled ? QColor::fromRgb(kDimmed) : QColor::fromRgb(kEntered));
        p.setColor(group, QPalette::ButtonText, text);
        p.setColor(group, QPalette::PlaceholderText, QColor::fromRgb(kDimmed));
        p.setColor(group, QPalette::ToolTipBase, QColor::fromRgb(kRaised));
        p.setColor(group, QPalette::ToolTipText, QColor::fromRgb(kEntered));
        p.setColor(group, QPalette::Highlight, QColor::fromRgb(kHighlight));
        p.setColor(group, QPalette::HighlightedText, QColor::fromRgb(0xFFFFFFu));
        p.setColor(group, QPalette::Link, QColor::fromRgb(0x6FA8FFu));
        p.setColor(group, QPalette::LinkVisited, QColor::fromRgb(0xB08FFFu));
        p.setColor(group, QPalette::BrightText, QColor::fromRgb(0xFFFFFFu));
    }
    return p;
}

void darken(QWidget& window) {
    // The palette set on the window also reaches its child widgets.
    window.setPalette(darkPalette());
    // Makes the window paint its own Window colour instead of leaving its background to whatever
    // is below it.
    window.setAutoFillBackground(true);
}

} // namespace shell
