// SPDX-License-Identifier: GPL-3.0-or-later
#include "terminal_text.h"

#include "platform/codepage.h"
#include "platform/shown_text.h"

namespace cli {

std::string shown(std::string_view utf8) {
    return platform::shownText(utf8);
}

std::string shown(const std::wstring& text) {
    return platform::shownText(platform::wideToUtf8(text));
}

} // namespace cli
