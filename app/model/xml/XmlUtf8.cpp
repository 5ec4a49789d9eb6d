// UTF-8 to and from wide text for the XML engine: the document keeps UTF-8,
// the callers speak wide strings.
#include "XmlChars.h"

#include "platform/codepage.h"

#include <cstdint>
#include <cstring>

namespace xmlchars {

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
        if (cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF))
            cp = 0xFFFD;
        if (cp < 0x800) {
            o[at++] = static_cast<char>(0xC0 | (cp >> 6));
        } else if (cp < 0x10000) {
            o[at++] = static_cast<char>(0xE0 | (cp >> 12));
            o[at++] = static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        } else {
            o[at++] = static_cast<char>(0xF0 | (cp >> 18));
            o[at++] = static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
            o[at++] = static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        }
        o[at++] = static_cast<char>(0x80 | (cp & 0x3F));
    }
    out.resize(at);
}

void appendWide(std::wstring& out, std::string_view text) {
    const auto* p = reinterpret_cast<const unsigned char*>(text.data());
    const std::size_t n = text.size();
    std::size_t at = out.size();
    out.resize(at + n); // never more characters than bytes
    wchar_t* o = out.data();
    std::size_t i = 0;
    while (i < n) {
        while (i < n && p[i] < 0x80)
            o[at++] = static_cast<wchar_t>(p[i++]);
        // No sequence takes an ASCII byte as a continuation: the bytes up to
        // the next one decode alone as they would within the whole text.
        std::size_t j = i;
        while (j < n && p[j] >= 0x80)
            ++j;
        if (j > i) {
            at += platform::narrowToWide(text.data() + i, j - i, o + at, j - i);
            i = j;
        }
    }
    out.resize(at);
}

std::size_t countChars(std::string_view text) {
    const auto* p = reinterpret_cast<const unsigned char*>(text.data());
    const std::size_t n = text.size();
    std::size_t i = 0, continuations = 0;
    // Eight bytes at a time: a continuation byte is 10xxxxxx, which leaves a
    // 1 in the low bit of its byte below. Up to 255 words are summed byte by
    // byte before the bytes are added up, without a popcount instruction
    // that the baseline target lacks.
    while (i + 8 <= n) {
        std::uint64_t sums = 0;
        for (int k = 0; k < 255 && i + 8 <= n; ++k, i += 8) {
            std::uint64_t w;
            std::memcpy(&w, p + i, 8);
            sums += ((w & ~(w << 1)) >> 7) & 0x0101010101010101ull;
        }
        // Eight lanes of up to 255: paired into four of up to 510, then added.
        const std::uint64_t pairs =
            (sums & 0x00FF00FF00FF00FFull) + ((sums >> 8) & 0x00FF00FF00FF00FFull);
        continuations += static_cast<std::size_t>((pairs * 0x0001000100010001ull) >> 48);
    }
    for (; i < n; ++i)
        continuations += (p[i] & 0xC0) == 0x80;
    return n - continuations;
}

} // namespace xmlchars
