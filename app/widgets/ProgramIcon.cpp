// SPDX-License-Identifier: GPL-3.0-or-later
#include "widgets/ProgramIcon.h"

#include "hwi/DeviceTraits.h"

#include <QPainter>
#include <QPainterPath>
#include <QPixmap>

namespace shell {

QImage programIconImage(int size, int deviceType) {
    // The first letter of the model's name.
    const QChar letter = QLatin1Char(hwi::traitsOrDefault(deviceType).name[0]);
    QImage image(size, size, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    // m is a sixteenth of the size, used as margin and pen width: at 64 pixels m is 4, so the cap
    // is 56 pixels square at (4,4).
    const qreal m = size / 16.0;
    const QRectF cap(m, m, size - 2 * m, size - 2 * m);
    // Top to bottom across the cap, lighter above and darker below.
    QLinearGradient face(cap.topLeft(), cap.bottomLeft());
    face.setColorAt(0, QColor(0x3a, 0x3f, 0x4a));
    face.setColorAt(1, QColor(0x1c, 0x1f, 0x26));
    p.setPen(QPen(QColor(0x2f, 0x7d, 0xf6), m));
    p.setBrush(face);
    p.drawRoundedRect(cap, size / 5.0, size / 5.0);
    QFont font(QStringLiteral("DejaVu Sans"));
    font.setBold(true);
    // The letter is nine sixteenths of the size tall: 36 pixels at 64, 9 at 16 with integer
    // division.
    font.setPixelSize(size * 9 / 16);
    p.setFont(font);
    p.setPen(QColor(0xf2, 0xf4, 0xf8));
    p.drawText(cap, Qt::AlignCenter, QString(letter));
    // Ends painting before the image is returned.
    p.end();
    return image;
}

QIcon programIcon(int deviceType) {
    QIcon icon;
    // Each size is drawn on its own rather than scaled from another; QIcon picks among them by the
    // size asked for.
    for (int size : {16, 32, 48, 64})
        icon.addPixmap(QPixmap::fromImage(programIconImage(size, deviceType)));
    return icon;
}

} // namespace shell
