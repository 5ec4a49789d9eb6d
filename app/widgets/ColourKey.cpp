// SPDX-License-Identifier: GPL-3.0-or-later
#include "widgets/ColourKey.h"

namespace shell {

namespace {

// The first pixel of the key at or after row y, or false.
bool findKey(const QImage& image, QRgb key, int& y, int& x) {
    for (; y < image.height(); ++y) {
        const auto* line = reinterpret_cast<const QRgb*>(image.constScanLine(y));
        for (x = 0; x < image.width(); ++x)
            if (line[x] == key)
                return true;
    }
    return false;
}

} // namespace

bool keyOut(QImage& image, QRgb key) {
    key |= 0xFF000000u;
    switch (image.format()) {
    case QImage::Format_RGB32:
    case QImage::Format_ARGB32_Premultiplied:
        break;
    default:
        // Straight alpha and other depths: one copy into the drawing format.
        image.convertTo(QImage::Format_ARGB32_Premultiplied);
    }
    int y = 0, x = 0;
    if (!findKey(image, key, y, x))
        return false;
    // An opaque RGB32 pixel is already a valid premultiplied one.
    if (image.format() == QImage::Format_RGB32)
        image.reinterpretAsFormat(QImage::Format_ARGB32_Premultiplied);
    for (; y < image.height(); ++y, x = 0) {
        auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (; x < image.width(); ++x)
            if (line[x] == key)
                line[x] = 0;
    }
    return true;
}

} // namespace shell
