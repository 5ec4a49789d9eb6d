// SPDX-License-Identifier: GPL-3.0-or-later
// Text from files, the keyboard and the command line on its way to a
// terminal: its control characters are shown escaped, so that a name cannot
// move the cursor, clear the screen, retitle the window or pose as a line of
// its own.
#pragma once

#include <string>
#include <string_view>

namespace cli {

// utf8 with each control character written out, by the rule the program
// shows names with (platform::shownText): U+0000..U+001F and U+007F as \xNN,
// U+0080..U+009F as \u00NN, and each byte that is not part of valid UTF-8 as
// \xNN. Everything else, backslashes included, stands as it is.
std::string shown(std::string_view utf8);
// The same for wide text; the bytes a wide path carries (platform/native_path.h)
// are written out as the bytes they are.
std::string shown(const std::wstring& text);

} // namespace cli
