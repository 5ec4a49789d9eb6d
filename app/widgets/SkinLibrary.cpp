// SPDX-License-Identifier: GPL-3.0-or-later
#include "widgets/SkinLibrary.h"

#include "layout/WindowLayouts.h"
#include "res/SkinRuns.h"
#include "widgets/ColorRef.h"
#include "widgets/ColourKey.h"

#include <QDir>
#include <QImage>
#include <QStringList>
#include <cmath>
#include <cstdint>
#include <iterator>
#include <sys/mman.h>
#include <vector>

namespace shell {

namespace {

constexpr std::size_t kHugePage = std::size_t(2) << 20;

struct Mapping {
    void* address;
    std::size_t length;
};

void unmapPixels(void* info) {
    auto* mapping = static_cast<Mapping*>(info);
    ::munmap(mapping->address, mapping->length);
    delete mapping;
}

// The pixels of a decoded image. A window's image spans hundreds of pages,
// and each first touch of a page is a fault that costs microseconds; on
// memory the kernel may back with 2 MiB pages the decode touches only a few.
QImage newPixels(QSize size) {
    const std::size_t bytes = std::size_t(size.width()) * std::size_t(size.height()) * 4;
#ifdef MADV_HUGEPAGE
    if (bytes >= kHugePage) {
        const std::size_t length = (bytes + kHugePage - 1) / kHugePage * kHugePage;
        void* mapped = ::mmap(nullptr, length + kHugePage, PROT_READ | PROT_WRITE,
                              MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        if (mapped != MAP_FAILED) {
            // Aligned to a huge page, the rest of the mapping given back.
            const auto start = reinterpret_cast<std::uintptr_t>(mapped);
            const std::uintptr_t aligned = (start + kHugePage - 1) & ~(kHugePage - 1);
            if (aligned > start)
                ::munmap(mapped, aligned - start);
            if (const std::size_t tail = start + length + kHugePage - (aligned + length))
                ::munmap(reinterpret_cast<void*>(aligned + length), tail);
            void* pixels = reinterpret_cast<void*>(aligned);
            (void)::madvise(pixels, length, MADV_HUGEPAGE);
            return QImage(static_cast<uchar*>(pixels), size.width(), size.height(),
                          size.width() * 4, QImage::Format_RGB32, unmapPixels,
                          new Mapping{pixels, length});
        }
    }
#endif
    return QImage(size, QImage::Format_RGB32);
}

} // namespace

SkinLibrary::~SkinLibrary() {
    close();
}

bool SkinLibrary::open(const QString& folder) {
    close();
    library_.setFileName(QDir(folder).filePath(QString::fromLatin1(kFileName)));
    if (!library_.load()) {
        error_ = QStringLiteral("The skin library %1 could not be loaded: %2")
                     .arg(library_.fileName(), library_.errorString());
        return false;
    }
    find_ = reinterpret_cast<FindImage>(library_.resolve(kFindImage));
    findAt_ = reinterpret_cast<FindImageAt>(library_.resolve(kFindImageAt));
    if (!find_) {
        error_ = QStringLiteral("The skin library %1 has no function %2.")
                     .arg(library_.fileName(), QString::fromLatin1(kFindImage));
        library_.unload();
        return false;
    }
    error_.clear();
    return true;
}

void SkinLibrary::close() {
    if (library_.isLoaded())
        library_.unload();
    find_ = nullptr;
    findAt_ = nullptr;
}

namespace {

QByteArray wrap(const unsigned char* data, unsigned long size) {
    if (!data || size == 0 || size > 0x7FFFFFFFul)
        return {};
    return QByteArray::fromRawData(reinterpret_cast<const char*>(data),
                                   static_cast<qsizetype>(size));
}

} // namespace

QByteArray SkinLibrary::find(int id) const {
    if (!find_)
        return {};
    unsigned long size = 0;
    const unsigned char* data = find_(id, &size);
    return wrap(data, size);
}

QByteArray SkinLibrary::find(int id, int ratio) const {
    if (ratio == 1)
        return find(id);
    if (!findAt_)
        return {};
    unsigned long size = 0;
    const unsigned char* data = findAt_(id, ratio, &size);
    return wrap(data, size);
}

bool SkinImageSet::load(const SkinLibrary& library, int deviceType, qreal ratio) {
    release();
    deviceType_ = deviceType;
    ratio_ = ratio > 0 ? ratio : 1;
    // Ratios to try, best first: the lowest drawn at or above the screen's,
    // else the highest below it, and 1 as the last resort.
    std::vector<int> order;
    for (const int r : SkinLibrary::kRatios)
        if (r >= ratio_ - 0.01)
            order.push_back(r);
    for (auto it = std::rbegin(SkinLibrary::kRatios); it != std::rend(SkinLibrary::kRatios); ++it)
        if (*it < ratio_ - 0.01)
            order.push_back(*it);
    QStringList missing, unreadable;
    const layout::SkinSet& set = layout::skinSetOf(hwi::modelOf(deviceType));
    for (int role = 0; role < layout::kSkinImageCount; ++role) {
        Slot& slot = slots_[role];
        const auto image = static_cast<layout::SkinImage>(role);
        slot.id = set.id(image);
        if (const auto window = layout::windowOfImage(image))
            slot.key = fromColorRef(layout::windowInfo(*window, deviceType).colourKey).rgb();
        for (const int r : order) {
            slot.bytes = library.find(slot.id, r);
            slot.drawn = r;
            if (!slot.bytes.isEmpty())
                break;
        }
        if (slot.bytes.isEmpty()) {
            missing << QString::number(slot.id);
            continue;
        }
        // Reads the header only: the pixels wait for the first use, which
        // finds any damage further in.
        skinruns::Size size;
        if (skinruns::readSize(reinterpret_cast<const unsigned char*>(slot.bytes.constData()),
                               std::size_t(slot.bytes.size()), size) &&
            size.width % unsigned(slot.drawn) == 0 && size.height % unsigned(slot.drawn) == 0)
            slot.size = QSize(int(size.width) / slot.drawn, int(size.height) / slot.drawn);
        else
            unreadable << QString::number(slot.id);
    }
    error_.clear();
    if (!missing.isEmpty())
        error_ += QStringLiteral("The skin library has no image %1.").arg(missing.join(", "));
    if (!unreadable.isEmpty()) {
        if (!error_.isEmpty())
            error_ += '\n';
        error_ += QStringLiteral("The skin images %1 cannot be read.").arg(unreadable.join(", "));
    }
    if (!error_.isEmpty()) {
        release();
        return false;
    }
    return true;
}

void SkinImageSet::release() {
    for (auto& slot : slots_)
        slot = Slot{};
}

QImage SkinImageSet::decode(Slot& slot) const {
    // Straight into the pixels of the screen's own format, which a pixmap
    // then takes over without a copy or a conversion; keyed in place, an
    // image with the key is premultiplied ARGB, the format of a translucent
    // window's pixels.
    QImage image = newPixels(slot.size * slot.drawn);
    if (image.isNull() ||
        !skinruns::decode(reinterpret_cast<const unsigned char*>(slot.bytes.constData()),
                          std::size_t(slot.bytes.size()),
                          reinterpret_cast<std::uint32_t*>(image.bits()),
                          std::size_t(image.bytesPerLine()) / sizeof(std::uint32_t))) {
        qWarning("The skin image %d is damaged and is not drawn.", slot.id);
        return {};
    }
    if (slot.key)
        keyOut(image, *slot.key);
    qreal shown = slot.drawn;
    if (ratio_ < slot.drawn - 0.01 && ratio_ > 1) {
        // Between two drawn ratios (1.25, 1.5): the larger image scaled down
        // is smooth where the smaller scaled up is soft.
        const QSize target(qRound(slot.size.width() * ratio_), qRound(slot.size.height() * ratio_));
        image = image.scaled(target, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
        shown = ratio_;
    }
    image.setDevicePixelRatio(shown);
    return image;
}

const QPixmap& SkinImageSet::pixmap(layout::SkinImage role) {
    Slot& slot = slots_[index(role)];
    if (!slot.decoded && !slot.bytes.isEmpty()) {
        slot.decoded = true;
        QImage image = decode(slot);
        if (!image.isNull())
            slot.pixmap = QPixmap::fromImage(std::move(image));
    }
    return slot.pixmap;
}

SkinImageView SkinImageSet::view(layout::SkinImage role) {
    Slot& slot = slots_[index(role)];
    if (slot.pieces)
        return &*slot.pieces;
    if (slot.decoded || slot.bytes.isEmpty())
        return &slot.pixmap;
    const std::vector<layout::Rect> rects = layout::stateImageRects(role, deviceType_);
    const qreal shown = std::min<qreal>(slot.drawn, std::max<qreal>(ratio_, 1));
    // Pieces at a fractional ratio would not meet pixel for pixel.
    if (rects.empty() || shown != std::floor(shown))
        return &pixmap(role);
    const QImage image = decode(slot);
    SkinPieces& pieces = slot.pieces.emplace();
    pieces.whole = [this, role]() -> const QPixmap* { return &pixmap(role); };
    if (image.isNull()) {
        slot.decoded = true; // damaged: nothing to draw, nothing to decode again
        return &pieces;
    }
    const int ratio = int(shown);
    const QRect bounds(QPoint(), slot.size);
    pieces.pieces.reserve(rects.size());
    for (const layout::Rect& r : rects) {
        const QRect rect = QRect(r.left, r.top, r.width(), r.height()).intersected(bounds);
        if (rect.isEmpty())
            continue;
        QImage part = image.copy(QRect(rect.topLeft() * ratio, rect.size() * ratio));
        part.setDevicePixelRatio(ratio);
        pieces.pieces.push_back({rect, QPixmap::fromImage(std::move(part))});
    }
    return &pieces;
}

} // namespace shell
