// SPDX-License-Identifier: GPL-3.0-or-later
// Character classes, scanning helpers and name conversions shared by the
// parts of the XML engine. Internal to the engine, and its lowest layer: it
// knows nothing of the document.
//
// The document's text is UTF-8. Every byte of a multi-byte character is 0x80
// or above, so the markup (all ASCII) is found byte by byte, and a scan never
// stops inside a character.
#pragma once

#include "platform/codepage.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

namespace xmlchars {

// Character classes of every byte: everything from 0x80 up (every byte of a
// multi-byte character) is a name character, as is every wide character
// beyond ASCII. Negative wide values are none.
enum : unsigned char { kSpace = 1, kNameStart = 2, kNameChar = 4 };

constexpr std::array<unsigned char, 256> makeClasses() {
    std::array<unsigned char, 256> c{};
    c[' '] = c['\t'] = c['\r'] = c['\n'] = kSpace;
    for (int i = 'a'; i <= 'z'; ++i)
        c[i] = kNameStart | kNameChar;
    for (int i = 'A'; i <= 'Z'; ++i)
        c[i] = kNameStart | kNameChar;
    c['_'] = c[':'] = kNameStart | kNameChar;
    for (int i = '0'; i <= '9'; ++i)
        c[i] = kNameChar;
    c['-'] = c['.'] = kNameChar;
    for (int i = 0x80; i <= 0xFF; ++i)
        c[i] = kNameStart | kNameChar;
    return c;
}

constexpr std::array<unsigned char, 256> kClasses = makeClasses();

inline bool hasClass(char c, unsigned char cls) {
    return (kClasses[static_cast<unsigned char>(c)] & cls) != 0;
}

inline bool hasClass(wchar_t c, unsigned char cls) {
    const auto u = static_cast<std::uint32_t>(c);
    if (u < 256)
        return (kClasses[u] & cls) != 0;
    return cls != kSpace && c >= 0x80;
}

template <class C> bool isSpace(C c) {
    return hasClass(c, kSpace);
}
template <class C> bool isNameStart(C c) {
    return hasClass(c, kNameStart);
}
template <class C> bool isNameChar(C c) {
    return hasClass(c, kNameChar);
}

// End of the name that starts at pos.
inline std::size_t nameEndIn(const char* t, std::size_t len, std::size_t pos) {
    while (pos < len && isNameChar(t[pos]))
        ++pos;
    return pos;
}

// The same on a text that ends with a NUL (a string's data()): the NUL
// stops the scan as the end would, so no bound is checked on the way.
inline std::size_t nameEndZ(const char* t, std::size_t pos) {
    while (isNameChar(t[pos]))
        ++pos;
    return pos;
}

// The first c in t[from, len), or len. Short distances, the usual case
// between the elements and inside the values of a profile, are scanned here;
// longer ones by memchr.
inline std::size_t findChar(const char* t, std::size_t from, std::size_t len, char c) {
    const std::size_t near = std::min(len, from + 16);
    for (; from < near; ++from)
        if (t[from] == c)
            return from;
    if (from >= len)
        return len;
    const void* f = std::memchr(t + from, c, len - from);
    return f ? static_cast<std::size_t>(static_cast<const char*>(f) - t) : len;
}

inline bool validName(std::wstring_view name) {
    if (name.empty() || !isNameStart(name[0]))
        return false;
    for (wchar_t c : name)
        if (!isNameChar(c))
            return false;
    return true;
}

inline char foldCase(char c) {
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

inline std::wstring toWide(std::string_view text) {
    std::wstring out;
    platform::appendWide(out, text);
    return out;
}

// A name given as wide text, as UTF-8: a profile's names are short ASCII and
// are copied into the object itself; anything else is encoded.
class Utf8Name {
  public:
    explicit Utf8Name(std::wstring_view name) {
        if (name.size() <= sizeof small_) {
            std::size_t i = 0;
            for (; i < name.size() && static_cast<std::uint32_t>(name[i]) < 0x80; ++i)
                small_[i] = static_cast<char>(name[i]);
            if (i == name.size()) {
                view_ = std::string_view(small_, i);
                return;
            }
        }
        platform::appendUtf8(big_, name);
        view_ = big_;
    }
    Utf8Name(const Utf8Name&) = delete;
    Utf8Name& operator=(const Utf8Name&) = delete;
    std::string_view view() const { return view_; }

  private:
    char small_[48];
    std::string big_;
    std::string_view view_;
};

// Names are short: compared here rather than by a library call.
inline bool namesEqual(const char* a, std::size_t alen, std::string_view b, bool ignoreCase) {
    if (alen != b.size())
        return false;
    if (ignoreCase) {
        for (std::size_t i = 0; i < alen; ++i)
            if (foldCase(a[i]) != foldCase(b[i]))
                return false;
        return true;
    }
    // Most names are a few letters: a call to memcmp costs more than them.
    if (alen > 8)
        return std::memcmp(a, b.data(), alen) == 0;
    for (std::size_t i = 0; i < alen; ++i)
        if (a[i] != b[i])
            return false;
    return true;
}

// Asks the system to back the pages of a large buffer (the text of a large
// document) with huge pages where it offers them: filling it then costs a
// few page faults instead of one per 4 KiB. Only whole 2 MiB ranges inside
// the buffer are affected; nothing happens where the system has no such
// pages.
void adviseHugePages(const void* data, std::size_t bytes);

} // namespace xmlchars
