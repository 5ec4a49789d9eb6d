// SPDX-License-Identifier: GPL-3.0-or-later
// The key editor's seven pages: shared header, tabs and buttons, each page
// with its own lists, options and picker tiles. The tab of a page's images is
// drawn as the open one.
#include "layout/ElementIds.h"
#include "layout/SkinImages.h"
#include "res/generator/SkinDrawing.h"
#include "res/generator/Skins.h"

#include <QPainterPath>

#include <map>

namespace skin {
namespace {

using layout::SkinElement;
using layout::SkinImage;
using layout::Window;
using namespace layout::keyeditor;

// Height of the header band that drawPageChrome draws on every page.
constexpr int kHeaderHeight = 40;

using GlyphFn = std::function<void(QPainter&, const QRectF&, const QColor&)>;

// Text labels are drawn at 11 with the flag true, where symbolGlyph uses 17 and false. The text is
// captured by value, so the returned function does not depend on the caller's string.
GlyphFn textGlyph(const QString& text) {
    return [text](QPainter& p, const QRectF& r, const QColor& ink) {
        drawFittedText(p, r, text, ink, 11, true);
    };
}

GlyphFn symbolGlyph(const QString& symbol) {
    return [symbol](QPainter& p, const QRectF& r, const QColor& ink) {
        drawFittedText(p, r, symbol, ink, 17, false);
    };
}

// left is the midpoint of the triangle's left edge. Pointing right, the base stands at left.x and
// the tip at left.x + w. Pointing left, the tip is at left.x and the base at left.x + w. Example:
// left (10,20), w 6, h 8, pointing right gives (10,16), (16,20), (10,24).
void triangle(QPainter& p, const QPointF& left, qreal w, qreal h, bool pointRight) {
    QPainterPath path;
    if (pointRight) {
        path.moveTo(left.x(), left.y() - h / 2);
        path.lineTo(left.x() + w, left.y());
        path.lineTo(left.x(), left.y() + h / 2);
    } else {
        path.moveTo(left.x() + w, left.y() - h / 2);
        path.lineTo(left.x(), left.y());
        path.lineTo(left.x() + w, left.y() + h / 2);
    }
    path.closeSubpath();
    p.drawPath(path);
}

// Media pictograms drawn as shapes: play/pause, stop, next, previous and the
// speaker with its minus, plus or cross.
GlyphFn mediaGlyph(int id) {
    // Every size scales with s, the shorter side of r, around r's centre, so shapes keep their
    // proportions in any tile. Example: r of 20 x 30 gives s 20, so play's triangle starts 8.4
    // left of centre and is 7.6 wide and 10 tall.
    return [id](QPainter& p, const QRectF& r, const QColor& ink) {
        p.save();
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        p.setBrush(ink);
        const QPointF c = r.center();
        const qreal s = std::min(r.width(), r.height());
        switch (id) {
        case kPlayPauseIcon: // play/pause
            triangle(p, c + QPointF(-s * 0.42, 0), s * 0.38, s * 0.5, true);
            p.drawRect(QRectF(c.x() + s * 0.06, c.y() - s * 0.25, s * 0.11, s * 0.5));
            p.drawRect(QRectF(c.x() + s * 0.25, c.y() - s * 0.25, s * 0.11, s * 0.5));
            break;
        case kMediaStopIcon: // stop
            p.drawRoundedRect(QRectF(c.x() - s * 0.25, c.y() - s * 0.25, s * 0.5, s * 0.5), 2, 2);
            break;
        case kNextTrackIcon:       // next
        case kPreviousTrackIcon: { // previous
            const bool next = id == kNextTrackIcon;
            // Both triangles point toward the bar: for next the bar stands right of them, for
            // previous left of them.
            triangle(p, c + QPointF(-s * 0.38, 0), s * 0.3, s * 0.48, next);
            triangle(p, c + QPointF(-s * 0.08, 0), s * 0.3, s * 0.48, next);
            const qreal bx = next ? c.x() + s * 0.24 : c.x() - s * 0.44;
            p.drawRect(QRectF(bx, c.y() - s * 0.24, s * 0.09, s * 0.48));
            break;
        }
        // Every id not handled above lands here and gets a speaker. The mark is centred 0.25s
        // right of centre: a cross for mute, otherwise a minus, which a vertical stroke turns into
        // a plus for volume up.
        default: { // speaker, then its mark
            QPainterPath sp;
            sp.moveTo(c.x() - s * 0.4, c.y() - s * 0.12);
            sp.lineTo(c.x() - s * 0.25, c.y() - s * 0.12);
            sp.lineTo(c.x() - s * 0.05, c.y() - s * 0.3);
            sp.lineTo(c.x() - s * 0.05, c.y() + s * 0.3);
            sp.lineTo(c.x() - s * 0.25, c.y() + s * 0.12);
            sp.lineTo(c.x() - s * 0.4, c.y() + s * 0.12);
            sp.closeSubpath();
            p.drawPath(sp);
            // The speaker is filled with no pen; the marks are stroked, so a round-capped 1.8 px
            // pen is set first.
            p.setPen(QPen(ink, 1.8, Qt::SolidLine, Qt::RoundCap));
            const QPointF m = c + QPointF(s * 0.25, 0);
            const qreal a = s * 0.13;
            if (id == kMuteIcon) {
                p.drawLine(m + QPointF(-a, -a), m + QPointF(a, a));
                p.drawLine(m + QPointF(-a, a), m + QPointF(a, -a));
            } else {
                p.drawLine(m + QPointF(-a, 0), m + QPointF(a, 0));
                if (id == kVolumeUpIcon)
                    p.drawLine(m + QPointF(0, -a), m + QPointF(0, a));
            }
            break;
        }
        }
        p.restore();
    };
}

// A magnifier, a monitor and a calculator, drawn as outlines.
GlyphFn outlineGlyph(int id) {
    // Outlines only: no brush, with round caps and joins. Any id other than search or computer
    // falls through to the calculator branch.
    return [id](QPainter& p, const QRectF& r, const QColor& ink) {
        p.save();
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(QPen(ink, 1.8, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        p.setBrush(Qt::NoBrush);
        const QPointF c = r.center();
        const qreal s = std::min(r.width(), r.height());
        if (id == kBrowserSearchIcon) {
            p.drawEllipse(QPointF(c.x() - s * 0.08, c.y() - s * 0.08), s * 0.24, s * 0.24);
            p.drawLine(c + QPointF(s * 0.1, s * 0.1), c + QPointF(s * 0.34, s * 0.34));
        } else if (id == kMyComputerIcon) {
            p.drawRoundedRect(QRectF(c.x() - s * 0.38, c.y() - s * 0.32, s * 0.76, s * 0.5), 2, 2);
            p.drawLine(c + QPointF(0, s * 0.18), c + QPointF(0, s * 0.32));
            p.drawLine(c + QPointF(-s * 0.2, s * 0.34), c + QPointF(s * 0.2, s * 0.34));
        } else {
            p.drawRoundedRect(QRectF(c.x() - s * 0.28, c.y() - s * 0.38, s * 0.56, s * 0.76), 2, 2);
            p.drawLine(c + QPointF(-s * 0.16, -s * 0.2), c + QPointF(s * 0.16, -s * 0.2));
            // Keypad dots in 2 rows of 3, spaced 0.14s across and 0.16s down below the display
            // line.
            for (int row = 0; row < 2; ++row)
                for (int col = 0; col < 3; ++col)
                    p.drawPoint(c + QPointF(-s * 0.14 + col * s * 0.14, s * 0.04 + row * s * 0.16));
        }
        p.restore();
    };
}

// Both tables are function-local statics built once on the first call and returned by reference,
// so the stored functions live as long as the program. An id missing from the map falls through to
// a plain button in pageSkins.
const std::map<int, GlyphFn>& glyphs(bool corv) {
    static const std::map<int, GlyphFn> common = [] {
        std::map<int, GlyphFn> g;
        g[kMediaSelectIcon] = symbolGlyph(QStringLiteral("\u266b"));
        for (int id : {kPlayPauseIcon, kMediaStopIcon, kNextTrackIcon, kPreviousTrackIcon,
                       kVolumeDownIcon, kVolumeUpIcon, kMuteIcon})
            g[id] = mediaGlyph(id);
        g[kBrowserBackIcon] = symbolGlyph(QStringLiteral("\u2190"));
        g[kBrowserForwardIcon] = symbolGlyph(QStringLiteral("\u2192"));
        g[kBrowserStopIcon] = symbolGlyph(QStringLiteral("\u2715"));
        g[kBrowserRefreshIcon] = symbolGlyph(QStringLiteral("\u21bb"));
        g[kBrowserFavouritesIcon] = symbolGlyph(QStringLiteral("\u2605"));
        g[kBrowserSearchIcon] = outlineGlyph(kBrowserSearchIcon);
        g[kMailIcon] = symbolGlyph(QStringLiteral("\u2709"));
        g[kBrowserHomeIcon] = symbolGlyph(QStringLiteral("\u2302"));
        g[kMyComputerIcon] = outlineGlyph(kMyComputerIcon);
        g[kCalculatorIcon] = outlineGlyph(kCalculatorIcon);
        const std::pair<int, const char*> texts[] = {
            {kAdjustTriggerIcon, "TRIG"},
            {kWinMacSwapIcon, "WIN\nMAC"},
            {kWinLockIcon, "WIN\nLOCK"},
            {kFnLockIcon, "FN\nLOCK"},
            {kKeyboardLockIcon, "KEY\nLOCK"},
            {kKeyRepeatRateIcon, "REP\nRATE"},
            {kKeyResponseDelayIcon, "KEY\nDLY"},
            {kFnKeyIcon, "FN"},
            {kProgrammableIcon, "PROG"},
            {kCapsCtrlSwapIcon, "CAPS\nCTRL"},
            {kLedDemoIcon, "DEMO"},
            {kLedStarShowerIcon, "STAR"},
            {kLedRippleIcon, "RIPL"},
            {kLedDimmerIcon, "LED\u2212"},
            {kLedBrighterIcon, "LED+"},
            {kLedRecord1Icon, "REC\n1"},
            {kLedRecord2Icon, "REC\n2"},
            {kLedRecord3Icon, "REC\n3"},
            {kLedRecord4Icon, "REC\n4"},
            {kLedSwitchIcon, "LED\nOFF"},
            {kLedBreatheIcon, "BRTH"},
            {kLedCustomIcon, "LED\nMACR"},
            {kLedFasterIcon, "SPD+"},
            {kLedSlowerIcon, "SPD\u2212"},
            {kLedDemoStopIcon, "DEMO\nSTOP"},
            {kBackColourSwapIcon, "CLR\nSWAP"},
            {kLedRecord5Icon, "REC\n5"},
            {kLedRecord6Icon, "REC\n6"},
        };
        // A newline in a label splits it over two lines in the tile.
        for (const auto& [id, text] : texts)
            g[id] = textGlyph(QString::fromUtf8(text));
        return g;
    }();
    static const std::map<int, GlyphFn> corvGlyphs = [] {
        // The Corv table is a copy of the common one with only the custom-LED tile relabelled.
        std::map<int, GlyphFn> g = common;
        g[kLedCustomIcon] = textGlyph(QStringLiteral("100%"));
        return g;
    }();
    return corv ? corvGlyphs : common;
}

// The seven playback and mode options are drawn as radio buttons instead of buttons.
bool isRadio(int id) {
    switch (id) {
    case kSingleModeButton:
    case kComboModeButton:
    case kPlayCyclesButton:
    case kAutoPauseButton:
    case kPlayWhileHeldButton:
    case kPlayToggleButton:
    case kRecordedPausesButton:
        return true;
    default:
        return false;
    }
}

// True when id lies in any of six half-open ranges [first, first + count). Combo and combo-key
// rows share kComboRows, macro and step rows share kMacroRows, and both emulation ranges use
// kEmulationRows. Example: first 100 and count 5 match ids 100 to 104 but not 105.
bool isListRow(int id) {
    const auto within = [id](int first, int count) { return id >= first && id < first + count; };
    return within(kFirstComboRow, kComboRows) || within(kFirstComboKeyRow, kComboRows) ||
           within(kFirstMacroRow, kMacroRows) || within(kFirstStepRow, kMacroRows) ||
           within(kFirstEmulationRow, kEmulationRows) ||
           within(kFirstEmulationKeyRow, kEmulationRows);
}

void drawSeparator(QPainter& p, qreal x0, qreal x1, qreal y) {
    p.save();
    p.setPen(QPen(palette().separator, 1));
    // The half-pixel offset centres the 1 px line on pixel row y instead of splitting it across
    // two rows.
    p.drawLine(QPointF(x0, y + 0.5), QPointF(x1, y + 0.5));
    p.restore();
}

// Header first, then the body panel under the tabs, then the wells or separators only the given
// page has. Pages 2 and 3 share two wells and page 2 adds a third; any page number outside 1 to 6
// gets just the header and body.
void drawPageChrome(QPainter& p, int page) {
    const auto info = layout::windowInfo(Window::KeyEditor, 0);
    drawHeader(p, info.width, kHeaderHeight, layout::outlineRadius(Window::KeyEditor));
    // The page body under the tabs.
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(palette().border, 1));
    p.setBrush(QColor(0x1f, 0x22, 0x29));
    // Half-pixel offsets put the 1 px border on whole pixels; width info.width − 25 leaves 12.5 px
    // on each side, and the panel runs from 80.5 down to 312.5.
    p.drawRoundedRect(QRectF(12.5, 80.5, info.width - 25.0, 232), 8, 8);
    p.restore();
    switch (page) {
    case 1:
        drawWell(p, QRectF(45, 163, 118, 28), 4); // the captured key
        drawWell(p, QRectF(211, 133, 163, 101), 5);
        drawWell(p, QRectF(376, 135, 148, 99), 5);
        break;
    case 2:
    case 3:
        drawWell(p, QRectF(34, 111, 164, 132), 5);
        drawWell(p, QRectF(210, 111, 164, 132), 5);
        if (page == 2)
            drawWell(p, QRectF(180, 254, 385, 54), 6);
        break;
    case 4:
        drawSeparator(p, 172, 531, 138);
        drawSeparator(p, 172, 531, 218);
        break;
    case 5:
        drawWell(p, QRectF(33, 110, 111, 177), 5);
        drawWell(p, QRectF(150, 110, 112, 58), 5);
        break;
    case 6:
        drawSeparator(p, 172, 496, 100);
        drawSeparator(p, 172, 496, 208);
        break;
    default:
        break;
    }
}

// Three images for one page: normal, hover and selected, with every element in that image's look.
// The chain below is tested in order, so an id matching an early case, such as a tab, never
// reaches the glyph lookup or the plain-button fallback.
ImageList pageSkins(int page, int deviceType) {
    const bool corv = hwi::modelOf(deviceType) == hwi::Model::Corv;
    const auto elements = layout::keyEditorElements(page, deviceType);
    const auto& icons = glyphs(corv);
    const auto element = [&](QPainter& p, const SkinElement& e, Look look) {
        const QRect r = toQRect(e.rect);
        if (e.id >= kFirstPageTab && e.id <= kLastPageTab) {
            // Only the tab that belongs to this page is drawn as the open one, in every look.
            drawTab(p, r, look, e.id == pageTab(page));
        } else if (e.id == kCloseButton) {
            drawGlyphButton(p, r, Glyph::Close, look);
        } else if (isRadio(e.id)) {
            drawRadio(p, r, look);
        } else if (isListRow(e.id)) {
            drawListRow(p, r, look);
        } else if (e.id == kSinglePromptButton || e.id == kDelayButton) {
            // no action: nothing to show
        } else if (auto it = icons.find(e.id); it != icons.end()) {
            drawIconTile(p, r, look, it->second);
        } else {
            drawButton(p, r, look);
        }
    };
    // Roles come three per page after Page1Background, in normal, hover and selected order. Page 3
    // starts at Page1Background + 6, and i then adds 0 to 2; page must therefore start at 1.
    const SkinImage first =
        static_cast<SkinImage>(static_cast<int>(SkinImage::Page1Background) + 3 * (page - 1));
    const Look looks[] = {Look::Normal, Look::Hover, Look::Selected};
    ImageList out;
    for (int i = 0; i < 3; ++i) {
        const Look look = looks[i];
        const auto role = static_cast<SkinImage>(static_cast<int>(first) + i);
        out.push_back(
            {layout::skinImageId(role, deviceType),
             paintWindow(
                 Window::KeyEditor, elements, [page](QPainter& p) { drawPageChrome(p, page); },
                 element, [look](const SkinElement&) { return look; })});
    }
    return out;
}

} // namespace

// Pages run from 1 up to kKeyEditorPages with three images each, appended page by page, so the
// list keeps page and look order.
ImageList keyEditorSkins(int deviceType) {
    ImageList out;
    for (int page = 1; page <= layout::kKeyEditorPages; ++page)
        for (auto& image : pageSkins(page, deviceType))
            out.push_back(std::move(image));
    return out;
}

} // namespace skin
