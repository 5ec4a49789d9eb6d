// SPDX-License-Identifier: GPL-3.0-or-later
// The main window's title: which profile the configuration is, and whether it
// has changed since that profile was opened or saved.
#pragma once

#include <string>

namespace shell {

// "gaming.pro - Vanta", with a '*' after the file name while the
// configuration differs from the profile: "gaming.pro* - Vanta". Before any
// profile, the model alone until something changes, then "Untitled* - Vanta"
// (in the local texts "제목 없음* - Vanta").
// The file name of a wide path (platform/native_path.h) as people read it:
// bytes that are not UTF-8 and control characters written out.
std::wstring shownFileName(const std::wstring& path);

std::wstring documentTitle(const std::wstring& profilePath, bool changed, const std::wstring& model,
                           const std::string& language);

} // namespace shell
