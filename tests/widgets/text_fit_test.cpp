// SPDX-License-Identifier: GPL-3.0-or-later
// Fitting a text into its rectangle, and the alignment each DrawText format
// gives.
#include "tests/support/gui/gui_support.h"

#include "layout/SkinElement.h"
#include "widgets/SkinPainter.h"
#include "widgets/SkinnedDialog.h"
#include "widgets/TextFit.h"

#include <QApplication>
#include <QFontMetricsF>
#include <QHelpEvent>
#include <QImage>
#include <QPainter>
#include <QToolTip>
#include <QtTest/QTest>
#include <gtest/gtest.h>

namespace {

using namespace shell;

// Sets the size in pixels rather than points, so the fitted font's pixelSize() can be compared
// straight against 13, 7 and kSmallestTextPixels.
QFont pixels(int px) {
    QFont font;
    font.setPixelSize(px);
    return font;
}

// True when the drawn bounds lie within the rectangle, grown by a hundredth of a pixel on each
// side so that rounding doesn't fail a text that touches an edge; QRect(10, 20, 100, 18) accepts x
// from 9.99 to 110.01.
bool inside(const QRectF& bounds, const QRect& rect) {
    return QRectF(rect).adjusted(-0.01, -0.01, 0.01, 0.01).contains(bounds);
}

// Without kTextSingleLine the table keeps vertical flags out of the result, so kTextVCenter and
// kTextBottom both give AlignTop; with it, they give AlignVCenter or AlignBottom.
TEST(TextAlignment, EachFormatGivesItsAlignment) {
    struct Case {
        unsigned format;
        int flags;
    };
    const Case cases[] = {
        {layout::kTextLeft, Qt::AlignLeft | Qt::AlignTop},
        {layout::kTextCenter, Qt::AlignHCenter | Qt::AlignTop},
        {layout::kTextRight, Qt::AlignRight | Qt::AlignTop},
        // Vertical centring and the foot need a single line; on several lines
        // the text stays at the top, and left-aligned.
        {layout::kTextVCenter, Qt::AlignLeft | Qt::AlignTop},
        {layout::kTextVCenter | layout::kTextRight, Qt::AlignRight | Qt::AlignTop},
        {layout::kTextBottom | layout::kTextCenter, Qt::AlignHCenter | Qt::AlignTop},
        {layout::kTextSingleLine | layout::kTextVCenter,
         Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine},
        {layout::kTextSingleLine | layout::kTextVCenter | layout::kTextCenter,
         Qt::AlignHCenter | Qt::AlignVCenter | Qt::TextSingleLine},
        {layout::kTextSingleLine | layout::kTextBottom | layout::kTextRight,
         Qt::AlignRight | Qt::AlignBottom | Qt::TextSingleLine},
        {layout::kTextSingleLine, Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine},
        // Centre wins over right, as DrawText has it.
        {layout::kTextCenter | layout::kTextRight, Qt::AlignHCenter | Qt::AlignTop},
        {layout::kTextWordBreak, Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap},
        // A single line is never wrapped.
        {layout::kTextWordBreak | layout::kTextSingleLine,
         Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine},
    };
    // The format is printed on a failure, so that the failing case can be picked out from the
    // others.
    for (const Case& c : cases)
        EXPECT_EQ(textAlignment(c.format), c.flags) << "format " << c.format;
}

TEST(TextFit, AFittingTextKeepsItsFontAndAWideOneShrinksOrIsCutShort) {
    const QRect rect(10, 20, 100, 18);
    const QFont own = pixels(13);
    const QString text = QStringLiteral("Record delay");
    const FittedText fits = fitText(text, rect, own, Qt::AlignLeft | Qt::AlignTop);
    EXPECT_EQ(fits.text, text);
    EXPECT_EQ(fits.font.pixelSize(), 13);
    EXPECT_FALSE(fits.shrunk || fits.elided);

    // Just too wide at 13 pixels: a smaller font, the text whole.
    const qreal width13 = QFontMetricsF(own).horizontalAdvance(text);
    // 85% of the text's width at 13 pixels is too narrow for that size but wide enough for some
    // size between kSmallestTextPixels and 12; casting to int can only narrow it further.
    const QRect narrow(10, 20, static_cast<int>(width13 * 0.85), 18);
    const FittedText shrunk = fitText(text, narrow, own, Qt::AlignLeft | Qt::AlignTop);
    EXPECT_EQ(shrunk.text, text);
    EXPECT_TRUE(shrunk.shrunk);
    EXPECT_FALSE(shrunk.elided);
    EXPECT_LT(shrunk.font.pixelSize(), 13);
    EXPECT_GE(shrunk.font.pixelSize(), kSmallestTextPixels);
    EXPECT_TRUE(inside(shrunk.bounds, narrow));

    // Far too wide: the smallest font, cut short with "…", inside.
    const QRect tiny(10, 20, 40, 18);
    // Right alignment makes the bounds check cover text placed against the rectangle's right edge.
    const FittedText cut = fitText(text, tiny, own, Qt::AlignRight | Qt::AlignTop);
    EXPECT_TRUE(cut.elided);
    EXPECT_EQ(cut.font.pixelSize(), kSmallestTextPixels);
    EXPECT_TRUE(cut.text.endsWith(QChar(0x2026))) << cut.text.toStdString();
    // chopped(1) drops the ellipsis, U+2026; what remains must be how the original began, so
    // eliding only removes characters from the end.
    EXPECT_TRUE(text.startsWith(cut.text.chopped(1)));
    EXPECT_TRUE(inside(cut.bounds, tiny));
}

// A 7-pixel font, below the floor, keeps its size: fitText only makes a font smaller, and a text
// that still doesn't fit is elided instead.
TEST(TextFit, AFontSmallerThanTheFloorIsNeverEnlarged) {
    const QRect rect(0, 0, 20, 12);
    const FittedText cut =
        fitText(QStringLiteral("Backspace"), rect, pixels(7), Qt::AlignCenter | Qt::TextSingleLine);
    EXPECT_EQ(cut.font.pixelSize(), 7);
    EXPECT_TRUE(cut.elided);
    EXPECT_TRUE(inside(cut.bounds, rect));
}

TEST(TextFit, LinesThatDoNotFitBelowOneAnotherAreLeftOutAndTheLastEndsInAnEllipsis) {
    const QString text = QStringLiteral("first line\nsecond line\nthird line");
    const QFont own = pixels(13);
    // This is the line height at the smallest size, the size fitText has reached before it leaves
    // lines out.
    const qreal line = QFontMetricsF(pixels(kSmallestTextPixels)).height();
    // Room for two lines at the smallest font, and plenty of width.
    const QRect rect(0, 0, 300, static_cast<int>(2 * line + line / 2));
    const FittedText fitted = fitText(text, rect, own, Qt::AlignLeft | Qt::AlignTop);
    EXPECT_TRUE(fitted.elided);
    // The third line is dropped, and the ellipsis is appended straight to the last kept line, with
    // no newline before it.
    EXPECT_EQ(fitted.text, QStringLiteral("first line\nsecond line") + QChar(0x2026));
    EXPECT_TRUE(inside(fitted.bounds, rect));

    // Words wrapped onto lines that fit shrink like any text.
    const QString words = QStringLiteral("Tip: right click the list to insert mouse actions");
    const QRect box(0, 0, 120, 60);
    // kTextWordBreak gives AlignLeft, AlignTop and TextWordWrap, so the words wrap at 120 pixels
    // and the font may shrink until the wrapped lines fit in 60 pixels.
    const FittedText wrapped = fitText(words, box, own, textAlignment(layout::kTextWordBreak));
    EXPECT_FALSE(wrapped.elided) << wrapped.text.toStdString();
    EXPECT_TRUE(inside(wrapped.bounds, box));
}

// What a skinned window draws for its labels and list rows: the logged
// rectangle is the one the text went into, and cut text has a tooltip.
TEST(TextFit, ThePainterDrawsLabelsFittedAndOffersCutTextWhole) {
    using shell_test::label;
    // The check below expects the first label's text inside QRect(10, 10, 50, 18), so the label's
    // numbers {10, 10, 60, 28} give a 50 by 18 rectangle.
    const std::wstring longText = L"A label far too long for its little rectangle";
    std::vector<layout::SkinElement> elements{
        label(5, {10, 10, 60, 28}, {{"en-US", longText}}),
        label(6, {10, 40, 200, 58}, {{"en-US", L"Short"}}),
    };
    // kTextVCenter alone isn't single-line, so by the alignment table it is drawn left-aligned at
    // the top.
    elements[1].textFormat = layout::kTextVCenter; // left-aligned
    SkinPaintState state;
    state.elements = &elements;
    state.fonts = &shell_test::testFonts();
    state.language = "en-US";
    QImage image(240, 80, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::black);
    DrawnTextLog log;
    {
        // The painter sits in its own scope so that it ends, and its drawing is finished, before
        // the log's entries are read.
        QPainter painter(&image);
        paintElements(painter, state);
    }
    ASSERT_EQ(log.entries.size(), 2u);
    const DrawnText& cut = log.entries[0];
    EXPECT_EQ(cut.id, 5);
    EXPECT_TRUE(cut.elided);
    EXPECT_TRUE(inside(cut.bounds, QRect(10, 10, 50, 18)));
    const DrawnText& left = log.entries[1];
    EXPECT_FALSE(left.elided);
    // The equality is exact: left-aligned text starts at the rectangle's left edge, x = 10.
    EXPECT_EQ(left.bounds.left(), 10.0) << "format 4 is drawn left-aligned";
    // The point (20, 15) lies in the first label's rectangle, 10..60 by 10..28, and (20, 45) lies
    // in the second's, 10..200 by 40..58.
    EXPECT_EQ(cutTextTip(state, QPoint(20, 15)), QString::fromStdWString(longText));
    EXPECT_EQ(cutTextTip(state, QPoint(20, 45)), QString()) << "a whole text needs no tip";

    // An element's own tip stays first.
    elements[0].tip = {{"en-US", L"Own tip"}};
    EXPECT_EQ(cutTextTip(state, QPoint(20, 15)),
              QStringLiteral("Own tip\n") + QString::fromStdWString(longText));
}

// A window whose one label is too long for it and another that fits.
class CutLabelDialog : public SkinnedDialog {
  public:
    // The dialog draws the two labels on a 160 by 70 background at the same places as above; the
    // first label is 50 pixels wide, too narrow for kLong.
    CutLabelDialog() : SkinnedDialog(shell_test::testFonts(), Style{}) {
        setSkin({fixedImage(background_), {}, {}});
        elements_.push_back(shell_test::label(1, {10, 10, 60, 28}, {{"en-US", kLong}}));
        elements_.push_back(shell_test::label(2, {10, 40, 150, 58}, {{"en-US", L"Fits"}}));
    }
    static constexpr const wchar_t* kLong = L"Far too long a label for this place";

  protected:
    std::string language() const override { return "en-US"; }

  private:
    // The member is initialised before the constructor's body runs, so it is ready when the body
    // passes it to setSkin.
    QPixmap background_ = shell_test::solidPixmap(160, 70, Qt::darkGray);
};

TEST(TextFit, AWindowShowsACutTextWholeAsItsTooltip) {
    CutLabelDialog dialog;
    dialog.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
    // Sends a tooltip help event at a point, as when the mouse rests there, and returns the text
    // QToolTip shows, or an empty string if none is shown.
    const auto tipAt = [&](QPoint p) {
        QHelpEvent help(QEvent::ToolTip, p, dialog.mapToGlobal(p));
        QApplication::sendEvent(&dialog, &help);
        return QToolTip::isVisible() ? QToolTip::text() : QString();
    };
    EXPECT_EQ(tipAt(QPoint(20, 45)), QString()) << "a whole text has no tip";
    EXPECT_EQ(tipAt(QPoint(20, 15)), QString::fromWCharArray(CutLabelDialog::kLong));
    // Hides the tip so that it doesn't stay on screen into later tests.
    QToolTip::hideText();
}

} // namespace
