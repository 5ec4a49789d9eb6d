// SPDX-License-Identifier: GPL-3.0-or-later
#include "mainwindow/DocumentTitle.h"

#include "platform/native_path.h"
#include "platform/shown_text.h"
#include "widgets/Bilingual.h"

namespace shell {

namespace {
constexpr Bilingual kUntitled{L"제목 없음", L"Untitled"};
} // namespace

std::wstring shownFileName(const std::wstring& path) {
    // Taken from the wide path itself: the library's own conversion of a
    // path refuses bytes that are not UTF-8.
    const std::size_t slash = path.rfind(L'/');
    return platform::shownText(slash == std::wstring::npos ? path : path.substr(slash + 1));
}

std::wstring documentTitle(const std::wstring& profilePath, bool changed, const std::wstring& model,
                           const std::string& language) {
    if (profilePath.empty() && !changed)
        return model;
    std::wstring name = profilePath.empty() ? kUntitled.in(language) : shownFileName(profilePath);
    if (changed)
        name += L'*';
    return name + L" - " + model;
}

} // namespace shell
