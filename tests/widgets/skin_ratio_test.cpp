// SPDX-License-Identifier: GPL-3.0-or-later
// Skins on high-density screens: which of the library's drawings the program
// takes for a screen's device pixel ratio, the state images kept as the
// pieces a window copies, and what the main window then shows, compared with
// the library's own pixels.
#include "tests/support/gui/gui_support.h"

#include "layout/WindowLayouts.h"
#include "res/SkinRuns.h"
#include "tests/support/process.h"
#include "tests/support/temp_dir.h"
#include "widgets/SkinLibrary.h"
#include "widgets/SkinPainter.h"

#include <QPainter>
#include <gtest/gtest.h>

#include <cmath>
#include <string>

namespace {

using layout::SkinImage;

constexpr int kVanta = hwi::traitsOfModel(hwi::Model::Vanta).deviceType;
const QSize kMainSize(1270, 672);

QString binFolder() {
    return QStringLiteral(VANTACORV_BIN_DIR);
}

// An image of the library as drawn at a ratio, decoded by itself.
QImage drawn(const shell::SkinLibrary& library, int id, int ratio) {
    const QByteArray bytes = library.find(id, ratio);
    const auto* data = reinterpret_cast<const unsigned char*>(bytes.constData());
    skinruns::Size size;
    if (!skinruns::readSize(data, std::size_t(bytes.size()), size))
        return {};
    QImage image(int(size.width), int(size.height), QImage::Format_RGB32);
    if (!skinruns::decode(data, std::size_t(bytes.size()),
                          reinterpret_cast<std::uint32_t*>(image.bits()),
                          std::size_t(image.bytesPerLine()) / 4))
        return {};
    return image;
}

// The mean difference per channel between two images of one size.
double meanDifference(const QImage& a, const QImage& b) {
    double sum = 0;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x) {
            const QRgb p = a.pixel(x, y), q = b.pixel(x, y);
            sum += std::abs(qRed(p) - qRed(q)) + std::abs(qGreen(p) - qGreen(q)) +
                   std::abs(qBlue(p) - qBlue(q));
        }
    return sum / (3.0 * a.width() * a.height());
}

TEST(SkinRatio, TheSetTakesTheDrawingNearestAtOrAboveTheScreensRatio) {
    shell::SkinLibrary library;
    ASSERT_TRUE(library.open(binFolder())) << library.error().toStdString();
    const struct {
        qreal screen;
        int drawnRatio;   // the library's drawing taken
        qreal shownRatio; // the pixmap's device pixel ratio
    } cases[] = {
        {1, 1, 1},
        {1.25, 2, 1.25},
        {1.5, 2, 1.5},
        {2, 2, 2},
        // Above every drawing: the highest, enlarged by the toolkit.
        {3, 2, 2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "screen ratio " << c.screen);
        shell::SkinImageSet set;
        ASSERT_TRUE(set.load(library, kVanta, c.screen)) << set.error().toStdString();
        for (const SkinImage role : {SkinImage::MainBackground, SkinImage::ScrollBar}) {
            EXPECT_EQ(set.drawnRatio(role), c.drawnRatio);
            const QPixmap& pixmap = set.pixmap(role);
            ASSERT_FALSE(pixmap.isNull());
            EXPECT_DOUBLE_EQ(pixmap.devicePixelRatio(), c.shownRatio);
            // The layout stays in logical pixels.
            EXPECT_EQ((QSizeF(pixmap.size()) / pixmap.devicePixelRatio()).toSize(), set.size(role));
        }
        EXPECT_EQ(set.size(SkinImage::MainBackground), kMainSize);
    }
}

TEST(SkinRatio, ALibraryDrawnAtOneRatioOnlyServesEveryScreen) {
    // The fake library has no high-density drawings.
    shell::SkinLibrary library;
    ASSERT_TRUE(library.open(shell_test::fakeSkinFolder()));
    shell::SkinImageSet set;
    ASSERT_TRUE(set.load(library, kVanta, 2)) << set.error().toStdString();
    EXPECT_EQ(set.drawnRatio(SkinImage::MainBackground), 1);
    EXPECT_EQ(set.pixmap(SkinImage::MainBackground).size(), kMainSize);
}

// What a window copies from a state image in pieces is what it would copy
// from the whole image: for a key's rectangle (a piece), a label's, and one
// no piece holds (across two keys), which falls back to the whole image.
TEST(SkinRatio, StateImagesInPiecesCopyAsTheWholeImage) {
    shell::SkinLibrary library;
    ASSERT_TRUE(library.open(binFolder()));
    const QRect keyA = shell::toQRect(layout::mainWindowElements(kVanta)[15 + 43].rect);
    const QRect topLayerLabel(1050, 100, 60, 25);
    const QRect acrossKeys = keyA.adjusted(keyA.width() / 2, 0, keyA.width(), 0);
    for (const qreal ratio : {1.0, 2.0}) {
        SCOPED_TRACE(testing::Message() << "screen ratio " << ratio);
        shell::SkinImageSet pieces, whole;
        ASSERT_TRUE(pieces.load(library, kVanta, ratio));
        ASSERT_TRUE(whole.load(library, kVanta, ratio));
        const shell::SkinImageView view = pieces.view(SkinImage::MainSelected);
        ASSERT_NE(view.pieces, nullptr);
        // A few rectangles of the window, not the image.
        EXPECT_GT(view.pieces->pieces.size(), 104u);
        EXPECT_NE(view.pieces->holding(keyA), nullptr);
        EXPECT_NE(view.pieces->holding(topLayerLabel), nullptr);
        EXPECT_EQ(view.pieces->holding(acrossKeys), nullptr);
        // A background is drawn whole.
        EXPECT_EQ(pieces.view(SkinImage::MainBackground).pieces, nullptr);

        const shell::SkinImageSource fromPieces = [&] {
            return pieces.view(SkinImage::MainSelected);
        };
        const shell::SkinImageSource fromWhole = [&]() -> shell::SkinImageView {
            return &whole.pixmap(SkinImage::MainSelected);
        };
        for (const QRect& rect : {keyA, topLayerLabel, acrossKeys}) {
            SCOPED_TRACE(testing::Message() << "rect " << rect.x() << "," << rect.y());
            QImage a((QSizeF(kMainSize) * ratio).toSize(), QImage::Format_ARGB32_Premultiplied);
            a.setDevicePixelRatio(ratio);
            a.fill(Qt::black);
            QImage b = a;
            {
                QPainter p(&a);
                shell::copyRect(p, fromPieces, rect);
            }
            {
                QPainter p(&b);
                shell::copyRect(p, fromWhole, rect);
            }
            EXPECT_EQ(a, b);
            // Something was copied.
            EXPECT_NE(a.pixel((QPointF(rect.center()) * ratio).toPoint()), QColor(Qt::black).rgb());
        }
    }
    // Between drawn ratios a window's pieces would not meet: whole.
    shell::SkinImageSet fractional;
    ASSERT_TRUE(fractional.load(library, kVanta, 1.5));
    EXPECT_EQ(fractional.view(SkinImage::MainSelected).pieces, nullptr);
}

// The main window as the program writes it at a screen ratio, against the
// library's drawings: at 2 the header is the ratio-2 drawing pixel for pixel
// (crisp, not the ratio-1 one enlarged); at 1.5 it is that drawing scaled
// down smoothly.
TEST(SkinRatio, TheMainWindowShowsTheDrawingForTheScreen) {
    shell::SkinLibrary library;
    ASSERT_TRUE(library.open(binFolder()));
    const int id = layout::skinImageId(SkinImage::MainBackground, kVanta);
    const QImage atOne = drawn(library, id, 1);
    const QImage atTwo = drawn(library, id, 2);
    ASSERT_EQ(atOne.size(), kMainSize);
    ASSERT_EQ(atTwo.size(), kMainSize * 2);
    // The title and the line under it: painted from the background only.
    const QRect header(20, 20, 420, 50);
    const struct {
        const char* scale;
        qreal ratio;
        double withinDrawing; // the mean difference allowed from it
    } cases[] = {{"2", 2, 0}, {"1.5", 1.5, 0.5}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "QT_SCALE_FACTOR " << c.scale);
        const testing_support::TempDir dir;
        const std::string file = dir.file("main.png");
        const auto r = testing_support::runProcess(
            {std::string(VANTACORV_BIN_DIR) + "/vantacorv", "--simulate", "vanta", "--lang",
             "en-US", "--screenshot", file},
            {{"QT_QPA_PLATFORM", "offscreen"}, {"QT_SCALE_FACTOR", c.scale}});
        ASSERT_EQ(r.exitCode, 0) << r.err;
        const QImage shot =
            QImage(QString::fromStdString(file)).convertToFormat(QImage::Format_RGB32);
        const QSize pixels = (QSizeF(kMainSize) * c.ratio).toSize();
        ASSERT_EQ(shot.size(), pixels);

        const QRect area((QPointF(header.topLeft()) * c.ratio).toPoint(),
                         (QSizeF(header.size()) * c.ratio).toSize());
        const QImage shown = shot.copy(area);
        const QImage fromTwo =
            atTwo.scaled(pixels, Qt::IgnoreAspectRatio, Qt::SmoothTransformation).copy(area);
        const QImage enlargedOne =
            atOne.scaled(pixels, Qt::IgnoreAspectRatio, Qt::SmoothTransformation).copy(area);
        const double drawing = meanDifference(shown, fromTwo);
        EXPECT_LE(drawing, c.withinDrawing);
        // The ratio-1 drawing enlarged is visibly another picture (a mean
        // difference of 2.4 at 1.5 and 3 at 2 when this was written).
        EXPECT_GT(meanDifference(shown, enlargedOne), drawing + 1.5);
    }
}

} // namespace
