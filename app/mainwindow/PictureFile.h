// SPDX-License-Identifier: GPL-3.0-or-later
// Writing a picture to a file as a profile is written: the whole PNG or the
// file as it was, every write checked. QImage::save leaves the end of the
// file in a buffer whose failed flush it never reports, so a picture cut
// short by a full disk would count as written.
#pragma once

#include <QImage>
#include <string>

namespace shell {

// Writes `picture` as PNG to `path` (the name as the system takes it). False
// with the reason when it could not be encoded or written; the file is then
// as it was.
bool writePng(const QImage& picture, const std::string& path, std::wstring& error);

} // namespace shell
