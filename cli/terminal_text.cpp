// SPDX-License-Identifier: GPL-3.0-or-later
#include "cli/terminal_text.h"

#include "platform/native_path.h"
#include "platform/shown_text.h"

namespace cli {

std::string shown(std::string_view utf8) {
    return platform::shownText(utf8);
}

std::string shown(const std::wstring& text) {
    // Bytes a path carries in its wide form are shown as the bytes they are.
    return platform::shownText(platform::nativePath(text));
}

} // namespace cli
