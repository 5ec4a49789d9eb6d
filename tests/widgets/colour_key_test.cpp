// SPDX-License-Identifier: GPL-3.0-or-later
// The colour key turned into transparency: by itself on images of each
// format, and on the images the skin library decodes for every window.
#include "tests/support/gui/gui_support.h"

#include "layout/WindowLayouts.h"
#include "widgets/ColorRef.h"
#include "widgets/ColourKey.h"
#include "widgets/SkinLibrary.h"

#include <gtest/gtest.h>

namespace {

using layout::SkinImage;

const QRgb kKey = qRgb(0, 0, 255);
const QRgb kOther = qRgb(40, 50, 60);

// A 3 x 2 image of kOther with the key at (0, 0) and (2, 1).
QImage sample(QImage::Format format, QRgb key) {
    QImage image(3, 2, format);
    image.fill(QColor(kOther));
    image.setPixel(0, 0, key);
    image.setPixel(2, 1, key);
    return image;
}

TEST(ColourKey, TurnsExactlyTheKeyTransparentInEveryFormat) {
    const struct {
        QImage::Format format;
        QRgb key; // as stored in the image
    } cases[] = {
        {QImage::Format_RGB32, kKey},
        {QImage::Format_ARGB32_Premultiplied, kKey},
        {QImage::Format_ARGB32, kKey},
        {QImage::Format_RGB888, kKey},
        // A near key is a colour of the picture.
        {QImage::Format_RGB32, qRgb(0, 1, 255)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "format " << c.format << " key " << std::hex << c.key);
        QImage image = sample(c.format, c.key);
        const bool exact = (c.key & 0xFFFFFF) == (kKey & 0xFFFFFF);
        EXPECT_EQ(shell::keyOut(image, kKey), exact);
        if (exact) {
            EXPECT_EQ(image.format(), QImage::Format_ARGB32_Premultiplied);
            EXPECT_EQ(image.pixel(0, 0), 0u);
            EXPECT_EQ(image.pixel(2, 1), 0u);
        }
        for (const QPoint p : {QPoint(1, 0), QPoint(2, 0), QPoint(0, 1), QPoint(1, 1)})
            EXPECT_EQ(image.pixel(p), kOther) << p.x() << "," << p.y();
    }
}

TEST(ColourKey, KeysInPlaceAndLeavesAnImageWithoutTheKeyAlone) {
    QImage keyed = sample(QImage::Format_RGB32, kKey);
    const uchar* pixels = keyed.constBits();
    ASSERT_TRUE(shell::keyOut(keyed, kKey));
    EXPECT_EQ(keyed.constBits(), pixels) << "copied instead of keyed in place";
    // Keyed twice: nothing left to do.
    EXPECT_FALSE(shell::keyOut(keyed, kKey));

    QImage plain = sample(QImage::Format_RGB32, kOther);
    const QImage before = plain;
    EXPECT_FALSE(shell::keyOut(plain, kKey));
    EXPECT_EQ(plain.format(), QImage::Format_RGB32);
    EXPECT_EQ(plain, before);
}

// The fake skin puts each window's key in the corner pixel of every image.
TEST(ColourKey, TheSkinLibraryHandsOutEveryWindowImageKeyed) {
    shell::SkinLibrary library;
    ASSERT_TRUE(library.open(shell_test::fakeSkinFolder())) << library.error().toStdString();
    for (const layout::SkinSet& skins : layout::kSkinSets) {
        const int device = hwi::traitsOfModel(skins.model).deviceType;
        shell::SkinImageSet set;
        ASSERT_TRUE(set.load(library, device)) << set.error().toStdString();
        for (int r = 0; r < layout::kSkinImageCount; ++r) {
            const auto role = static_cast<SkinImage>(r);
            SCOPED_TRACE(testing::Message() << "device " << device << " image " << set.id(role));
            const QImage image = set.pixmap(role).toImage();
            ASSERT_FALSE(image.isNull());
            EXPECT_EQ(qAlpha(image.pixel(1, 0)), 255);
            const auto window = layout::windowOfImage(role);
            if (!window) { // the scroll bar, drawn inside its window
                EXPECT_EQ(qAlpha(image.pixel(0, 0)), 255);
                continue;
            }
            EXPECT_EQ(image.pixel(0, 0), 0u);
            EXPECT_EQ(image.size(), QSize(layout::windowInfo(*window, device).width,
                                          layout::windowInfo(*window, device).height));
        }
    }
}

} // namespace
