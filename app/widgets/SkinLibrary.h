// SPDX-License-Identifier: GPL-3.0-or-later
// The skin library: a shared library in the program's folder that hands out
// each skin image by its numeric ID, coded as runs (SkinRuns.h), drawn at a
// device pixel ratio of 1 and, for high-density screens, of 2. Images are
// checked when loaded (present, with a readable header) and decoded on first
// use, so that start-up pays only for what the first window shows.
#pragma once

#include "layout/SkinImages.h"
#include "widgets/SkinPainter.h"

#include <QByteArray>
#include <QLibrary>
#include <QPixmap>
#include <QRgb>
#include <QSize>
#include <QString>
#include <array>
#include <optional>

namespace shell {

class SkinLibrary {
  public:
    static constexpr const char* kFileName = "libVantaCorvRES.so";
    static constexpr const char* kFindImage = "VantaCorvRES_FindImage";
    // Optional: a library without it has its images at ratio 1 only.
    static constexpr const char* kFindImageAt = "VantaCorvRES_FindImageAt";
    // The ratios images may be drawn at, highest last.
    static constexpr int kRatios[] = {1, 2};

    ~SkinLibrary();

    // Opens the library by its file name in folder. False with error() set
    // when it cannot be opened or lacks the image function.
    bool open(const QString& folder);
    void close();
    bool isOpen() const { return find_ != nullptr; }
    QString error() const { return error_; }
    // The image's bytes, owned by the library; empty when it has none.
    QByteArray find(int id) const;
    // The image drawn at a ratio of kRatios; empty when it has none.
    QByteArray find(int id, int ratio) const;

  private:
    using FindImage = const unsigned char* (*)(int, unsigned long*);
    using FindImageAt = const unsigned char* (*)(int, int, unsigned long*);
    QLibrary library_;
    FindImage find_ = nullptr;
    FindImageAt findAt_ = nullptr;
    QString error_;
};

class SkinImageSet {
  public:
    // Takes every image of the skin set of the model deviceType behaves as
    // (layout::kSkinSets), for a screen of device pixel ratio `ratio`: each
    // image as drawn at the lowest ratio at or above it (the highest there
    // is above that), else at 1. False with error() naming every missing or
    // unreadable image.
    bool load(const SkinLibrary& library, int deviceType, qreal ratio = 1);
    void release();

    int id(layout::SkinImage role) const { return slots_[index(role)].id; }
    // In logical pixels, whatever ratio the image is drawn at.
    QSize size(layout::SkinImage role) const { return slots_[index(role)].size; }
    // The ratio the image was drawn at in the library.
    int drawnRatio(layout::SkinImage role) const { return slots_[index(role)].drawn; }
    // Decoded on the first call, its window's colour key made transparent,
    // scaled smoothly down to the screen's ratio where that lies below the
    // drawn one (the pixmap's devicePixelRatio says which); a null pixmap
    // when the set is not loaded or the image's bytes are damaged.
    const QPixmap& pixmap(layout::SkinImage role);
    // The image as its window copies from it: a state image whose
    // rectangles the layout knows (layout::stateImageRects) as those pieces,
    // at a whole ratio, cut on the first call from a decode that is then let
    // go; any other image whole, as pixmap() gives it.
    SkinImageView view(layout::SkinImage role);
    QString error() const { return error_; }

  private:
    struct Slot {
        int id = 0;
        QByteArray bytes;
        QSize size;
        int drawn = 1;
        std::optional<QRgb> key;
        QPixmap pixmap;
        bool decoded = false;
        std::optional<SkinPieces> pieces;
    };
    // The decoded image (colour key out, at the screen's ratio); null when
    // damaged.
    QImage decode(Slot& slot) const;
    static int index(layout::SkinImage role) { return static_cast<int>(role); }

    std::array<Slot, layout::kSkinImageCount> slots_;
    int deviceType_ = 0;
    qreal ratio_ = 1;
    QString error_;
};

} // namespace shell
