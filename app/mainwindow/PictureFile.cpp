// SPDX-License-Identifier: GPL-3.0-or-later
#include "mainwindow/PictureFile.h"

#include "xml/XmlSafeWrite.h"

#include <QBuffer>
#include <QByteArray>

namespace shell {

bool writePng(const QImage& picture, const std::string& path, std::wstring& error) {
    // The whole PNG is encoded in memory first, so a failed encoding leaves the file untouched.
    QByteArray bytes;
    QBuffer buffer(&bytes);
    if (!buffer.open(QIODevice::WriteOnly) || !picture.save(&buffer, "PNG")) {
        error = L"the picture could not be encoded as PNG";
        return false;
    }
    std::size_t written = 0;
    // replaceFile's result and reason are returned as they are.
    return xmlfile::replaceFile(path, {std::string_view(bytes.constData(), bytes.size()), {}}, {},
                                error, written);
}

} // namespace shell
