// SPDX-License-Identifier: GPL-3.0-or-later
// Text conversions that stand in for the system code-page services. The
// system's narrow ("ANSI") code page is UTF-8 here.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace platform {

// Converts `length` narrow bytes from the system code page into at most
// `capacity` wide characters of `out`, as MultiByteToWideChar does with an
// explicit source length: zero bytes convert to zero characters and nothing
// is appended. Invalid sequences become U+FFFD. Returns the characters written.
std::size_t narrowToWide(const char* bytes, std::size_t length, wchar_t* out, std::size_t capacity);

// The length of the valid UTF-8 sequence at text[at] (its code point in cp),
// or 0 when the byte there starts none: overlong forms, surrogates and values
// beyond U+10FFFF are not valid. An ASCII byte is a sequence of one.
std::size_t utf8SequenceAt(std::string_view text, std::size_t at, std::uint32_t& cp);

std::wstring utf8ToWide(const std::string& text);
std::string wideToUtf8(const std::wstring& text);

// The same conversions appending to a string, for long texts: UTF-8 decoded
// as narrowToWide decodes it; wide values that are no character (surrogates,
// beyond U+10FFFF, negative) encoded as U+FFFD.
void appendWide(std::wstring& out, std::string_view text);
void appendUtf8(std::string& out, std::wstring_view text);

} // namespace platform
