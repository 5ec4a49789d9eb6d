// SPDX-License-Identifier: GPL-3.0-or-later
// Turns a skin image's colour key into transparency, so that a window whose
// shape the platform does not cut (Wayland ignores masks) shows nothing there
// rather than the key, and no smoothing can blend the key into an edge.
#pragma once

#include <QImage>
#include <QRgb>

namespace shell {

// Makes every pixel of exactly the key (its alpha ignored) fully transparent.
// The image is then premultiplied ARGB, reinterpreted in place from RGB32
// without a copy; an image without the key stays as it is. True when a pixel
// had the key.
bool keyOut(QImage& image, QRgb key);

} // namespace shell
