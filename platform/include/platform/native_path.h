// SPDX-License-Identifier: GPL-3.0-or-later
// File names as the system keeps them: strings of bytes that need not be
// UTF-8. Interfaces that take a path as a wide string carry it in a form
// that gives back every byte string unchanged: valid UTF-8 sequences become
// their characters, and each byte that is not part of one becomes a lone low
// surrogate, U+DC80..U+DCFF for 0x80..0xFF (bytes below 0x80 are always
// characters of their own). No UTF-8 text decodes to a lone surrogate, so the
// two never meet. These are for paths only; text goes through codepage.h.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>

namespace platform {

// The wide form of a file name's bytes (a std::filesystem::path's are its
// native()).
std::wstring widePath(std::string_view native);

// The bytes of a wide path: each U+DC80..U+DCFF gives its byte back, every
// other character its UTF-8. nativePath(widePath(b)) == b for every b. Wide
// values no name holds (other lone surrogates, beyond U+10FFFF) become U+FFFD.
std::string nativePath(std::wstring_view wide);

// A filesystem path from a wide path, built from its bytes, never through
// the library's own wide conversion (which refuses or replaces what is not
// UTF-8).
std::filesystem::path fsPath(std::wstring_view wide);

// Paths are shown to people by platform::shownText (platform/shown_text.h).

// Whether a path given back as text, by a toolkit that puts U+FFFD in place
// of bytes that are not UTF-8, may stand for another file: one of its parts
// holds U+FFFD and its folder holds another name that reads the same once
// such bytes are replaced. Such a path must not be opened, replaced or
// created, since the file meant is another.
bool changedAsText(const std::string& native);

} // namespace platform
