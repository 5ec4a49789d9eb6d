// SPDX-License-Identifier: GPL-3.0-or-later
// Reading and writing document files: byte-order marks, declared encodings,
// UTF-8 detection, the locale's charset as the fallback, atomic saving.
#include "xml/XmlDocument.h"

#include "platform/codepage.h"
#include "platform/native_path.h"
#include "xml/XmlChars.h"
#include "xml/XmlOpen.h"
#include "xml/XmlSafeWrite.h"

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <iconv.h>
#include <langinfo.h>
#include <locale.h>
#include <string_view>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

std::wstring widen(const std::string& s) {
    return std::wstring(s.begin(), s.end());
}

std::wstring lastError() {
    return platform::utf8ToWide(std::strerror(errno));
}

std::string lower(std::string s) {
    for (char& c : s)
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    return s;
}

bool isUtf8Name(const std::string& name) {
    std::string n = lower(name);
    return n == "utf-8" || n == "utf8";
}

// Whether the bytes are valid UTF-8; a text that ends inside a sequence
// counts as valid and sets `truncated`. `chars` receives the number of
// characters of a valid text.
bool validUtf8(std::string_view b, bool& truncated, std::size_t& chars) {
    truncated = false;
    std::size_t continuations = 0;
    const auto* p = reinterpret_cast<const unsigned char*>(b.data());
    std::size_t n = b.size(), i = 0;
    while (i < n) {
        unsigned c = p[i];
        if (c < 0x80) {
            // Runs of ASCII eight bytes at a time.
            ++i;
            std::uint64_t word;
            while (i + 8 <= n &&
                   (std::memcpy(&word, p + i, 8), (word & 0x8080808080808080ull) == 0))
                i += 8;
            continue;
        }
        int extra;
        unsigned cp;
        if (c >= 0xC2 && c <= 0xDF) {
            extra = 1;
            cp = c & 0x1F;
        } else if (c >= 0xE0 && c <= 0xEF) {
            extra = 2;
            cp = c & 0x0F;
        } else if (c >= 0xF0 && c <= 0xF4) {
            extra = 3;
            cp = c & 0x07;
        } else
            return false;
        if (i + static_cast<std::size_t>(extra) >= n) {
            // Not enough bytes left: check what there is.
            for (std::size_t k = i + 1; k < n; ++k)
                if ((p[k] & 0xC0) != 0x80)
                    return false;
            truncated = true;
            return true;
        }
        for (int k = 1; k <= extra; ++k) {
            if ((p[i + k] & 0xC0) != 0x80)
                return false;
            cp = (cp << 6) | (p[i + k] & 0x3F);
        }
        if ((extra == 2 && cp < 0x800) || (extra == 3 && (cp < 0x10000 || cp > 0x10FFFF)) ||
            (cp >= 0xD800 && cp <= 0xDFFF))
            return false;
        i += static_cast<std::size_t>(extra) + 1;
        continuations += static_cast<std::size_t>(extra);
    }
    chars = n - continuations;
    return true;
}

// The value of `key="..."` (or single quotes, or `key=value`) in s, lower
// case compare on the key.
std::string findValue(const std::string& s, const std::string& lowerS, const std::string& key,
                      std::size_t from, std::size_t to) {
    std::size_t k = lowerS.find(key, from);
    if (k == std::string::npos || k >= to)
        return {};
    std::size_t p = k + key.size();
    while (p < to && (s[p] == ' ' || s[p] == '\t' || s[p] == '\r' || s[p] == '\n'))
        ++p;
    if (p >= to || s[p] != '=')
        return {};
    ++p;
    while (p < to && (s[p] == ' ' || s[p] == '\t'))
        ++p;
    std::string v;
    if (p < to && (s[p] == '"' || s[p] == '\'')) {
        char q = s[p++];
        while (p < to && s[p] != q)
            v += s[p++];
    } else {
        while (p < to && std::strchr(" \t\r\n\"'>;/", s[p]) == nullptr)
            v += s[p++];
    }
    return v;
}

// The encoding declared in the first bytes of a file: the XML declaration's
// "encoding", or the charset of an HTML content-type meta element.
std::string declaredEncoding(const std::string& head) {
    const std::string low = lower(head);
    if (low.compare(0, 5, "<?xml") == 0) {
        std::size_t end = low.find("?>");
        if (end == std::string::npos)
            end = low.size();
        return findValue(head, low, "encoding", 5, end);
    }
    for (std::size_t m = low.find("<meta"); m != std::string::npos; m = low.find("<meta", m + 5)) {
        std::size_t end = low.find('>', m);
        if (end == std::string::npos)
            end = low.size();
        std::string v = findValue(head, low, "charset", m, end);
        if (!v.empty())
            return v;
        // content="text/html; charset=NAME"
        std::size_t c = low.find("charset", m);
        if (c != std::string::npos && c < end) {
            std::size_t p = c + 7;
            while (p < end && low[p] == ' ')
                ++p;
            if (p < end && low[p] == '=') {
                ++p;
                std::string name;
                while (p < end && std::strchr(" \t\"';>/", head[p]) == nullptr)
                    name += head[p++];
                if (!name.empty())
                    return name;
            }
        }
    }
    return {};
}

// The charset of the user's locale (the environment's, not the program's
// current one, which stays "C" unless the program sets it).
std::string localeCharset() {
    std::string name;
    locale_t loc = newlocale(LC_CTYPE_MASK, "", static_cast<locale_t>(0));
    if (loc) {
        name = nl_langinfo_l(CODESET, loc);
        freelocale(loc);
    }
    if (name.empty())
        name = nl_langinfo(CODESET);
    return name;
}

// Converts bytes in `charset` to wide text; undecodable bytes become U+FFFD
// and are counted in `lost`. False when the charset is unknown.
bool iconvToWide(const std::string& bytes, const std::string& charset, std::wstring& out,
                 std::size_t& lost) {
    iconv_t cd = iconv_open("WCHAR_T", charset.c_str());
    if (cd == reinterpret_cast<iconv_t>(-1))
        return false;
    out.clear();
    lost = 0;
    std::string buf(bytes);
    char* in = buf.data();
    std::size_t inLeft = buf.size();
    std::wstring chunk(4096, L'\0');
    while (inLeft > 0) {
        char* o = reinterpret_cast<char*>(chunk.data());
        std::size_t oLeft = chunk.size() * sizeof(wchar_t);
        std::size_t r = iconv(cd, &in, &inLeft, &o, &oLeft);
        out.append(chunk.data(), (chunk.size() * sizeof(wchar_t) - oLeft) / sizeof(wchar_t));
        if (r == static_cast<std::size_t>(-1)) {
            if (errno == E2BIG)
                continue;
            // EILSEQ or EINVAL (incomplete at the end): skip one byte.
            out += L'\xFFFD';
            ++lost;
            ++in;
            --inLeft;
        }
    }
    iconv_close(cd);
    return true;
}

// Converts UTF-8 text to `charset`; a character the charset lacks becomes
// '?' and is counted in `lost`. False when the charset is unknown.
bool iconvFromUtf8(std::string_view text, const std::string& charset, std::string& out,
                   std::size_t& lost) {
    iconv_t cd = iconv_open(charset.c_str(), "UTF-8");
    if (cd == reinterpret_cast<iconv_t>(-1))
        return false;
    out.clear();
    lost = 0;
    std::string buf(text);
    char* in = buf.data();
    std::size_t inLeft = buf.size();
    std::string chunk(16384, '\0');
    while (inLeft > 0) {
        char* o = chunk.data();
        std::size_t oLeft = chunk.size();
        std::size_t r = iconv(cd, &in, &inLeft, &o, &oLeft);
        out.append(chunk.data(), chunk.size() - oLeft);
        if (r == static_cast<std::size_t>(-1)) {
            if (errno == E2BIG)
                continue;
            // One character skipped: its lead byte and its continuations.
            out += '?';
            ++lost;
            do {
                ++in;
                --inLeft;
            } while (inLeft > 0 && (static_cast<unsigned char>(*in) & 0xC0) == 0x80);
        }
    }
    iconv_close(cd);
    return true;
}

std::wstring utf16ToWide(const std::string& bytes, bool bigEndian, std::size_t& nulls) {
    std::wstring out;
    out.reserve(bytes.size() / 2);
    nulls = 0;
    const auto* p = reinterpret_cast<const unsigned char*>(bytes.data());
    const std::size_t units = bytes.size() / 2;
    for (std::size_t i = 0; i < units; ++i) {
        unsigned u = bigEndian ? (p[2 * i] << 8 | p[2 * i + 1]) : (p[2 * i + 1] << 8 | p[2 * i]);
        if (u == 0) {
            ++nulls;
            continue;
        }
        if (u >= 0xD800 && u <= 0xDBFF && i + 1 < units) {
            unsigned v =
                bigEndian ? (p[2 * i + 2] << 8 | p[2 * i + 3]) : (p[2 * i + 3] << 8 | p[2 * i + 2]);
            if (v >= 0xDC00 && v <= 0xDFFF) {
                if constexpr (sizeof(wchar_t) == 2) {
                    out += static_cast<wchar_t>(u);
                    out += static_cast<wchar_t>(v);
                } else {
                    out += static_cast<wchar_t>(0x10000 + ((u - 0xD800) << 10) + (v - 0xDC00));
                }
                ++i;
                continue;
            }
        }
        if (u >= 0xD800 && u <= 0xDFFF)
            u = 0xFFFD;
        out += static_cast<wchar_t>(u);
    }
    return out;
}

// Characters in well-formed UTF-8: the bytes that are not continuations.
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

// UTF-8 that is not valid, made valid: every byte that does not belong to a
// well-formed sequence becomes U+FFFD, as platform::utf8ToWide reads it.
std::string mendUtf8(const std::string& bytes) {
    std::string out;
    platform::appendUtf8(out, platform::utf8ToWide(bytes));
    return out;
}

std::size_t removeNuls(std::string& bytes, std::size_t from) {
    if (!std::memchr(bytes.data() + from, 0, bytes.size() - from))
        return 0;
    std::size_t w = from, nulls = 0;
    for (std::size_t i = from; i < bytes.size(); ++i) {
        if (bytes[i] == '\0')
            ++nulls;
        else
            bytes[w++] = bytes[i];
    }
    bytes.resize(w);
    return nulls;
}

} // namespace

void xmlchars::adviseHugePages(const void* data, std::size_t bytes) {
#ifdef MADV_HUGEPAGE
    constexpr std::uintptr_t kHuge = std::uintptr_t(2) << 20;
    const auto begin = (reinterpret_cast<std::uintptr_t>(data) + kHuge - 1) & ~(kHuge - 1);
    const auto end = (reinterpret_cast<std::uintptr_t>(data) + bytes) & ~(kHuge - 1);
    if (end > begin)
        (void)::madvise(reinterpret_cast<void*>(begin), end - begin, MADV_HUGEPAGE);
#else
    (void)data;
    (void)bytes;
#endif
}

void CXmlDocument::Reserve(std::size_t bytes) {
    if (bytes <= docText.capacity())
        return;
    docText.reserve(bytes);
    xmlchars::adviseHugePages(docText.data(), bytes);
}

bool CXmlDocument::LoadFile(const std::wstring& path, std::wstring& text) {
    std::string utf8;
    bool reached = false;
    const bool ok = readFile(path, utf8, reached);
    text.clear();
    if (reached) {
        platform::appendWide(text, utf8);
        docText.swap(utf8);
        dropAttributeIndex();
    }
    return ok;
}

bool CXmlDocument::LoadFile(const std::wstring& path) {
    std::string utf8;
    bool reached = false;
    const bool ok = readFile(path, utf8, reached);
    if (reached) {
        docText.swap(utf8);
        dropAttributeIndex();
    }
    return ok;
}

// Reads the file and converts it to UTF-8 into text. `reached` tells whether
// the file was opened and taken in (the document's text is then replaced).
bool CXmlDocument::readFile(const std::wstring& path, std::string& text, bool& reached) {
    resultLog.clear();
    text.clear();
    const std::string file = platform::nativePath(path);
    // Only a regular file: a named pipe would keep the read waiting, a
    // device might never end.
    struct stat st {};
    std::wstring openError;
    const int fd = xmlfile::openRegular(file, st, openError);
    if (fd < 0) {
        addResult(L"file_error", L"msg", openError);
        return false;
    }
    const bool sized = st.st_size > 0;
    // Element offsets are 32-bit: no limit may let a file come near that.
    const std::uint64_t maxBytes =
        std::min<std::uint64_t>(limits_.maxFileBytes, std::uint64_t(1) << 30);
    if (sized && static_cast<std::uint64_t>(st.st_size) > maxBytes) {
        ::close(fd);
        addResult(L"file_error", L"msg", L"File too large");
        return false;
    }
    reached = true;

    // Reading stops at the end, at an error or beyond the size limit; the
    // error is logged first, before what the conversion logs.
    bool readOk = true;
    bool atEnd = false;
    std::wstring readError;
    std::size_t total = 0;
    auto readInto = [&](std::string& into, std::size_t want) {
        const std::size_t from = into.size();
        into.resize(from + want);
        std::size_t got = 0;
        while (got < want && !atEnd) {
            ssize_t n = ::read(fd, into.data() + from + got, want - got);
            if (n < 0) {
                if (errno == EINTR)
                    continue;
                readError = lastError();
                readOk = false;
                atEnd = true;
            } else if (n == 0) {
                atEnd = true;
            } else {
                got += static_cast<std::size_t>(n);
                total += static_cast<std::size_t>(n);
                if (total > maxBytes) {
                    readError = L"File too large";
                    readOk = false;
                    atEnd = true;
                }
            }
        }
        into.resize(from + got);
    };

    // The first bytes: enough for a mark and the declaration.
    constexpr std::size_t kChunk = 65536;
    std::string bytes;
    if (sized) {
        bytes.reserve(static_cast<std::size_t>(st.st_size) + 1);
        xmlchars::adviseHugePages(bytes.data(), bytes.capacity());
    }
    readInto(bytes, kChunk);

    docFlags &= ~(kFlagBomUtf8 | kFlagBomUtf16LE | kFlagBomUtf16BE);
    std::string encoding;
    std::size_t skip = 0;
    auto starts = [&](const char* mark, std::size_t n) {
        return bytes.size() >= n && std::memcmp(bytes.data(), mark, n) == 0;
    };
    if (starts("\xEF\xBB\xBF", 3)) {
        encoding = "UTF-8";
        skip = 3;
        docFlags |= kFlagBomUtf8;
    } else if (starts("\xFF\xFE", 2)) {
        encoding = "UTF-16LE";
        skip = 2;
        docFlags |= kFlagBomUtf16LE;
    } else if (starts("\xFE\xFF", 2)) {
        encoding = "UTF-16BE";
        skip = 2;
        docFlags |= kFlagBomUtf16BE;
    }
    if (!skip) {
        encoding = declaredEncoding(bytes.substr(0, 1024));
        if (encoding.empty() && !bytes.empty() && bytes[0] == '<')
            encoding = "UTF-8";
    }
    // Only a mark makes the text UTF-16: a declaration readable as 8-bit text
    // that names UTF-16 is wrong about its own file.
    const bool utf16 = skip && (encoding == "UTF-16LE" || encoding == "UTF-16BE");
    if (!skip && lower(encoding).compare(0, 6, "utf-16") == 0)
        encoding = "UTF-8";
    // The mark goes while only the first chunk is in.
    bytes.erase(0, skip);

    // The rest at once where the size is known (one byte more finds the
    // end), else chunk by chunk. A UTF-8 file is then the text itself.
    while (!atEnd) {
        const auto size = static_cast<std::size_t>(st.st_size);
        const std::size_t have = bytes.size() + skip;
        readInto(bytes, sized && have <= size ? size + 1 - have : kChunk);
    }
    ::close(fd);
    if (!readError.empty())
        addResult(L"file_error", L"msg", readError);
    if (skip)
        addResult(L"bom", L"encoding", widen(encoding));

    std::size_t nulls = 0;
    if (utf16) {
        const bool be = encoding == "UTF-16BE";
        if (bytes.size() % 2)
            addResult(L"truncation_error", nullptr, {}, L"offset",
                      static_cast<long long>(bytes.size() - 1));
        const std::wstring wide = utf16ToWide(bytes, be, nulls);
        platform::appendUtf8(text, wide);
        if (nulls)
            addResult(L"nulls_removed", nullptr, {}, L"count", static_cast<long long>(nulls));
        if (be)
            addResult(L"endian_swap");
        addResult(L"read", L"encoding", widen(encoding), L"length",
                  static_cast<long long>(wide.size()));
        return readOk;
    }

    nulls = removeNuls(bytes, 0);
    const std::size_t textBytes = bytes.size();
    bool detection = false;
    bool truncated = false;
    bool valid = true;
    std::size_t chars = 0;
    std::size_t lost = 0;
    bool fallbackToUtf8 = false;
    if (encoding.empty()) {
        detection = true;
        valid = validUtf8(bytes, truncated, chars);
        encoding = valid ? "UTF-8" : localeCharset();
    } else if (isUtf8Name(encoding)) {
        valid = validUtf8(bytes, truncated, chars);
    }
    if (isUtf8Name(encoding)) {
        if (valid && !truncated) {
            text.swap(bytes);
        } else {
            text = mendUtf8(bytes);
            chars = countChars(text);
        }
    } else {
        std::wstring wide;
        if (iconvToWide(bytes, encoding, wide, lost)) {
            platform::appendUtf8(text, wide);
            chars = wide.size();
        } else {
            // A charset we cannot convert from: read it as UTF-8.
            fallbackToUtf8 = true;
            text = mendUtf8(bytes);
            chars = countChars(text);
        }
    }
    if (nulls)
        addResult(L"nulls_removed", nullptr, {}, L"count", static_cast<long long>(nulls));
    if (detection)
        addResult(L"utf8_detection");
    if (isUtf8Name(encoding) && valid && truncated)
        addResult(L"truncation_error", nullptr, {}, L"offset", static_cast<long long>(textBytes));
    if (fallbackToUtf8) {
        addResult(L"converted_to", L"encoding", L"UTF-8");
        encoding.clear();
    }
    if (!encoding.empty())
        addResult(L"converted_to", L"encoding", widen(encoding));
    if (lost)
        addResult(L"conversion_loss", nullptr, {}, L"count", static_cast<long long>(lost));
    addResult(L"read", L"encoding", widen(encoding.empty() ? std::string("UTF-8") : encoding),
              L"length", static_cast<long long>(chars));
    return readOk;
}

bool CXmlDocument::SaveFile(const std::wstring& path, const std::wstring& text,
                            const std::wstring& backupPath) {
    std::string utf8;
    platform::appendUtf8(utf8, text);
    return saveText(path, utf8, backupPath);
}

bool CXmlDocument::SaveDocument(const std::wstring& path, const std::wstring& backupPath) {
    return saveText(path, docText, backupPath);
}

bool CXmlDocument::saveText(const std::wstring& path, std::string_view text,
                            const std::wstring& backupPath) {
    resultLog.clear();
    // The encoding the declaration names; UTF-8 without one.
    std::string encoding = "UTF-8";
    if (text.compare(0, 5, "<?xml") == 0) {
        const std::size_t end = text.find("?>");
        const std::string head(text.substr(0, end == std::string_view::npos ? 1024 : end));
        std::string e = findValue(head, lower(head), "encoding", 5, head.size());
        if (!e.empty())
            encoding = e;
    }
    std::string bytes;
    std::size_t lost = 0;
    if (docFlags & kFlagBomUtf16LE) {
        encoding = "UTF-16LE";
        bytes = "\xFF\xFE";
    } else if (docFlags & kFlagBomUtf16BE) {
        encoding = "UTF-16BE";
        bytes = "\xFE\xFF";
    } else if (docFlags & kFlagBomUtf8) {
        encoding = "UTF-8";
        bytes = "\xEF\xBB\xBF";
    }
    // UTF-8 is the text itself; other encodings are converted whole first.
    bool asIs = isUtf8Name(encoding);
    if (!asIs) {
        std::string converted;
        if (iconvFromUtf8(text, encoding, converted, lost)) {
            bytes += converted;
        } else {
            encoding = "UTF-8";
            asIs = true;
        }
    }
    addResult(L"converted_from", L"encoding", widen(encoding), L"length",
              static_cast<long long>(countChars(text)));
    if (lost)
        addResult(L"conversion_loss", nullptr, {}, L"count", static_cast<long long>(lost));

    // Atomic replacement, read back before it takes the old file's place.
    std::wstring error;
    std::size_t written = 0;
    const xmlfile::Content content{bytes, asIs ? text : std::string_view()};
    if (!xmlfile::replaceFile(platform::nativePath(path), content, platform::nativePath(backupPath),
                              error, written)) {
        addResult(L"file_error", L"msg", error);
        return false;
    }
    addResult(L"write", nullptr, {}, L"length", static_cast<long long>(written));
    return true;
}
