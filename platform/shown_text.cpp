// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/shown_text.h"

#include "platform/codepage.h"

#include <cstdint>
#include <cstdio>

namespace platform {

namespace {

// Formats one escape and widens each character to the text's type, so one set of formats serves
// both string and wide output; the widest, \UNNNNNNNN, needs 10 of the 16 characters.
template <typename Text> void appendEscape(Text& out, const char* format, unsigned value) {
    char text[16];
    const int n = std::snprintf(text, sizeof text, format, value);
    for (int i = 0; i < n; ++i)
        out += static_cast<typename Text::value_type>(text[i]);
}

} // namespace

std::string shownText(std::string_view utf8) {
    std::string out;
    out.reserve(utf8.size());
    for (std::size_t i = 0; i < utf8.size();) {
        const auto c = static_cast<unsigned char>(utf8[i]);
        if (c < 0x80) {
            if (c < 0x20 || c == 0x7F)
                appendEscape(out, "\\x%02x", c);
            else
                out += static_cast<char>(c);
            ++i;
            continue;
        }
        // A length of 0 marks a byte outside valid UTF-8, shown alone as \xNN; the next byte is
        // then tried afresh.
        std::uint32_t cp = 0;
        const std::size_t n = utf8SequenceAt(utf8, i, cp);
        if (n == 0) {
            appendEscape(out, "\\x%02x", c);
            ++i;
        } else if (cp <= 0x9F) {
            appendEscape(out, "\\u%04x", cp);
            i += n;
        } else {
            out.append(utf8.substr(i, n));
            i += n;
        }
    }
    return out;
}

std::wstring shownText(std::wstring_view text) {
    std::wstring out;
    out.reserve(text.size());
    for (const wchar_t w : text) {
        // wchar_t may be signed: a negative value is no character either.
        const auto c = static_cast<std::uint32_t>(w);
        if (c < 0x20 || c == 0x7F)
            appendEscape(out, "\\x%02x", c);
        else if (c >= 0x80 && c <= 0x9F)
            appendEscape(out, "\\u%04x", c);
        else if (c >= 0xDC80 && c <= 0xDCFF)
            appendEscape(out, "\\x%02x", c - 0xDC00);
        else if (c >= 0xD800 && c <= 0xDFFF)
            appendEscape(out, "\\u%04x", c);
        else if (c > 0x10FFFF)
            appendEscape(out, "\\U%08x", c);
        else
            out += w;
    }
    return out;
}

} // namespace platform
