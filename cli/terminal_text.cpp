// SPDX-License-Identifier: GPL-3.0-or-later
#include "terminal_text.h"

#include "platform/native_path.h"

#include <cstdio>

namespace cli {

namespace {

void appendEscape(std::string& out, const char* format, unsigned value) {
    char text[8];
    std::snprintf(text, sizeof text, format, value);
    out += text;
}

// The length of the valid UTF-8 sequence at s[i] and its code point, or 0.
std::size_t sequenceAt(std::string_view s, std::size_t i, unsigned& cp) {
    const auto lead = static_cast<unsigned char>(s[i]);
    std::size_t extra;
    unsigned min;
    if (lead >= 0xC2 && lead <= 0xDF) {
        extra = 1;
        cp = lead & 0x1F;
        min = 0x80;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        extra = 2;
        cp = lead & 0x0F;
        min = 0x800;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        extra = 3;
        cp = lead & 0x07;
        min = 0x10000;
    } else {
        return 0;
    }
    if (i + extra >= s.size())
        return 0;
    for (std::size_t k = 1; k <= extra; ++k) {
        const auto c = static_cast<unsigned char>(s[i + k]);
        if ((c & 0xC0) != 0x80)
            return 0;
        cp = (cp << 6) | (c & 0x3F);
    }
    if (cp < min || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF))
        return 0;
    return extra + 1;
}

} // namespace

std::string shown(std::string_view utf8) {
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
        unsigned cp = 0;
        const std::size_t n = sequenceAt(utf8, i, cp);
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

std::string shown(const std::wstring& text) {
    // Bytes a path carries in its wide form are shown as the bytes they are.
    return shown(platform::nativePath(text));
}

} // namespace cli
