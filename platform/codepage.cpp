// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/codepage.h"

#include <cstdint>
#include <string>
#include <string_view>

namespace platform {

namespace {

// The Unicode replacement character, U+FFFD.
constexpr char32_t kReplacement = 0xFFFD;

// Decodes one UTF-8 sequence at bytes[i]; advances i past it.
char32_t decodeOne(const unsigned char* bytes, std::size_t length, std::size_t& i) {
    const unsigned char lead = bytes[i];
    int extra;
    char32_t cp;
    // An ASCII byte stands alone and is returned as it is.
    if (lead < 0x80) {
        ++i;
        return lead;
    } else if (lead >= 0xC2 && lead <= 0xDF) {
        extra = 1;
        cp = lead & 0x1F;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        extra = 2;
        cp = lead & 0x0F;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        extra = 3;
        cp = lead & 0x07;
    } else {
        // Any other lead (a stray continuation byte, C0, C1, or F5 to FF) uses up one byte and
        // yields one replacement.
        ++i;
        return kReplacement;
    }
    std::size_t j = i + 1;
    for (int k = 0; k < extra; ++k, ++j) {
        if (j >= length || (bytes[j] & 0xC0) != 0x80) {
            // i stops on the byte that broke the sequence, not past it, so that byte is decoded
            // again on the next call. For example, E2 41 gives U+FFFD and then 'A'.
            i = j;
            return kReplacement;
        }
        cp = (cp << 6) | (bytes[j] & 0x3F);
    }
    i = j;
    // Two-byte overlongs are already ruled out by the lead range. For example, E0 80 80 builds 0
    // here and becomes a single replacement for all three bytes.
    const bool overlong = (extra == 2 && cp < 0x800) || (extra == 3 && cp < 0x10000);
    if (overlong || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF))
        return kReplacement;
    return cp;
}

} // namespace

// Returns the length of the valid sequence at s[i] and its code point, or 0 when the sequence is
// invalid or cut off; i must be below s.size().
std::size_t utf8SequenceAt(std::string_view s, std::size_t i, std::uint32_t& cp) {
    const auto lead = static_cast<unsigned char>(s[i]);
    std::size_t extra;
    std::uint32_t least;
    if (lead < 0x80) {
        cp = lead;
        return 1;
    } else if (lead >= 0xC2 && lead <= 0xDF) {
        extra = 1;
        cp = lead & 0x1F;
        least = 0x80;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        extra = 2;
        cp = lead & 0x0F;
        least = 0x800;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        extra = 3;
        cp = lead & 0x07;
        least = 0x10000;
    } else {
        return 0;
    }
    // The last byte of the sequence sits at i + extra, which must still lie inside s.
    if (i + extra >= s.size())
        return 0;
    for (std::size_t k = 1; k <= extra; ++k) {
        const auto c = static_cast<unsigned char>(s[i + k]);
        if ((c & 0xC0) != 0x80)
            return 0;
        cp = (cp << 6) | (c & 0x3F);
    }
    // The smallest value for each length rejects overlong forms; surrogates and values above
    // 0x10FFFF are rejected as well.
    if (cp < least || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF))
        return 0;
    return extra + 1;
}

std::size_t narrowToWide(const char* bytes, std::size_t length, wchar_t* out,
                         std::size_t capacity) {
    const auto* u = reinterpret_cast<const unsigned char*>(bytes);
    std::size_t i = 0, written = 0;
    // Stops at the end of the input or when out is full, whichever comes first. Each invalid
    // sequence becomes one U+FFFD.
    while (i < length && written < capacity)
        out[written++] = static_cast<wchar_t>(decodeOne(u, length, i));
    return written;
}

std::wstring utf8ToWide(const std::string& text) {
    std::wstring out;
    appendWide(out, text);
    return out;
}

std::string wideToUtf8(const std::wstring& text) {
    std::string out;
    appendUtf8(out, text);
    return out;
}

void appendWide(std::wstring& out, std::string_view text) {
    const auto* p = reinterpret_cast<const unsigned char*>(text.data());
    const std::size_t n = text.size();
    std::size_t at = out.size();
    // Every decoded character uses up at least one byte.
    out.resize(at + n); // never more characters than bytes
    wchar_t* o = out.data();
    std::size_t i = 0;
    // Each pass copies a run of ASCII bytes directly, then hands the following run of non-ASCII
    // bytes to narrowToWide.
    while (i < n) {
        while (i < n && p[i] < 0x80)
            o[at++] = static_cast<wchar_t>(p[i++]);
        // No sequence takes an ASCII byte as a continuation: the bytes up to
        // the next one decode alone as they would within the whole text.
        std::size_t j = i;
        while (j < n && p[j] >= 0x80)
            ++j;
        if (j > i) {
            // A capacity of j - i is enough because every character uses at least one input byte.
            at += narrowToWide(text.data() + i, j - i, o + at, j - i);
            i = j;
        }
    }
    // Cuts the buffer back to the characters actually written.
    out.resize(at);
}

void appendUtf8(std::string& out, std::wstring_view text) {
    std::size_t at = out.size();
    // At most four bytes a character; trimmed at the end.
    out.resize(at + text.size() * 4);
    char* o = out.data();
    for (wchar_t w : text) {
        auto cp = static_cast<std::uint32_t>(w);
        if (cp < 0x80) {
            o[at++] = static_cast<char>(cp);
            continue;
        }
        // Values outside Unicode and lone surrogates are written as U+FFFD, which takes three
        // bytes.
        if (cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF))
            cp = 0xFFFD;
        if (cp < 0x800) {
            // For example, U+00E9 gives C3 here and A9 at the shared final byte.
            o[at++] = static_cast<char>(0xC0 | (cp >> 6));
        } else if (cp < 0x10000) {
            o[at++] = static_cast<char>(0xE0 | (cp >> 12));
            o[at++] = static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        } else {
            o[at++] = static_cast<char>(0xF0 | (cp >> 18));
            o[at++] = static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
            o[at++] = static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        }
        // The last continuation byte is the same for every multi-byte length.
        o[at++] = static_cast<char>(0x80 | (cp & 0x3F));
    }
    out.resize(at);
}

} // namespace platform
