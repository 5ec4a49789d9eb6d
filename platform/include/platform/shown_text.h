// SPDX-License-Identifier: GPL-3.0-or-later
// Names and texts from files, the keyboard and the command line as they are
// shown to the user, in a terminal or in a window: control characters are
// written out, so that a name cannot move the cursor, break a line, retitle
// the window or pose as a line (or a menu entry) of its own. The command line
// and the program show names by this one rule.
#pragma once

#include <string>
#include <string_view>

namespace platform {

// utf8 with each control character written out: U+0000..U+001F and U+007F as
// \xNN, U+0080..U+009F as \u00NN, and each byte that is not part of valid
// UTF-8 as \xNN. Everything else, backslashes included, stands as it is.
std::string shownText(std::string_view utf8);

// The same for wide text: the control characters as above; a surrogate
// U+DC80..U+DCFF (a byte outside UTF-8 carried in a wide name) as \xNN of
// that byte, as the UTF-8 form shows it; any other value that is no
// character (a lone surrogate, beyond U+10FFFF) as \uNNNN or \UNNNNNNNN.
std::wstring shownText(std::wstring_view text);

} // namespace platform
