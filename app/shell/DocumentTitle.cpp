// SPDX-License-Identifier: GPL-3.0-or-later
#include "DocumentTitle.h"

#include "Bilingual.h"
#include "platform/shown_text.h"

#include <filesystem>

namespace shell {

namespace {
constexpr Bilingual kUntitled{L"제목 없음", L"Untitled"};
} // namespace

std::wstring documentTitle(const std::wstring& profilePath, bool changed, const std::wstring& model,
                           const std::string& language) {
    // A document with no path and no changes shows the model name alone.
    if (profilePath.empty() && !changed)
        return model;
    std::wstring name =
        profilePath.empty()
            ? kUntitled.in(language)
            : platform::shownText(std::filesystem::path(profilePath).filename().wstring());
    if (changed)
        name += L'*';
    // For example, a changed "/tmp/a.xml" with model "K" gives "a.xml* - K", and a changed
    // document without a path gives "Untitled* - K" in English.
    return name + L" - " + model;
}

} // namespace shell
