// SPDX-License-Identifier: GPL-3.0-or-later
// Attributes of CXmlDocument: the per-element index of a start tag's
// attributes, reading and in-place writing, escaping and unescaping.
#include "xml/XmlDocument.h"

#include "xml/XmlChars.h"
#include "xml/XmlEntities.h"

#include <algorithm>
#include <climits>
#include <cwchar>

using namespace xmlchars;

namespace {

// "%d" of value into buf (at least 12 characters); returns the length.
std::size_t formatInt(int value, char* buf) {
    char digits[12];
    std::size_t n = 0;
    auto v = static_cast<std::uint32_t>(value);
    if (value < 0)
        v = 0u - v;
    do {
        digits[n++] = static_cast<char>('0' + v % 10);
        v /= 10;
    } while (v);
    std::size_t k = 0;
    if (value < 0)
        buf[k++] = '-';
    while (n)
        buf[k++] = digits[--n];
    return k;
}

// Appends text escaped for an attribute value or element text. The
// characters escaped are ASCII: escaping UTF-8 text byte by byte is escaping
// its characters.
template <class C>
void appendEscaped(std::basic_string<C>& out, std::basic_string_view<C> text, bool attribute) {
    std::size_t from = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char* rep;
        switch (text[i]) {
        case C('&'):
            rep = "&amp;";
            break;
        case C('<'):
            rep = "&lt;";
            break;
        case C('>'):
            rep = "&gt;";
            break;
        case C('"'):
            rep = attribute ? "&quot;" : nullptr;
            break;
        case C('\''):
            rep = attribute ? "&apos;" : nullptr;
            break;
        default:
            rep = nullptr;
        }
        if (!rep)
            continue;
        out.append(text.data() + from, i - from);
        for (; *rep; ++rep)
            out += static_cast<C>(*rep);
        from = i + 1;
    }
    out.append(text.data() + from, text.size() - from);
}

// The leading decimal integer of a text, as LeadingInt reads it.
template <class C> int leadingInt(std::basic_string_view<C> text) {
    std::size_t i = 0;
    while (i < text.size() && isSpace(text[i]))
        ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == C('-') || text[i] == C('+')))
        negative = text[i++] == C('-');
    long long v = 0;
    for (; i < text.size() && text[i] >= C('0') && text[i] <= C('9'); ++i) {
        v = v * 10 + (text[i] - C('0'));
        if (v > static_cast<long long>(INT_MAX) + 1)
            v = static_cast<long long>(INT_MAX) + 1;
    }
    if (negative)
        v = -v;
    return static_cast<int>(std::clamp<long long>(v, INT_MIN, INT_MAX));
}

// A whole decimal number, as WholeNumber reads it: what "%d" writes, with
// the '+', leading zeros and white space around it a person may add.
template <class C>
CXmlDocument::Whole wholeNumber(std::basic_string_view<C> text, long long& value) {
    std::size_t i = 0;
    while (i < text.size() && isSpace(text[i]))
        ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == C('-') || text[i] == C('+')))
        negative = text[i++] == C('-');
    const std::size_t first = i;
    long long v = 0;
    for (; i < text.size() && text[i] >= C('0') && text[i] <= C('9'); ++i) {
        const int digit = static_cast<int>(text[i] - C('0'));
        // Accumulated as a negative number, which reaches LLONG_MIN.
        v = v < (LLONG_MIN + digit) / 10 ? LLONG_MIN : v * 10 - digit;
    }
    const bool digits = i > first;
    while (i < text.size() && isSpace(text[i]))
        ++i;
    if (!digits || i != text.size())
        return CXmlDocument::Whole::NotANumber;
    value = negative ? v : (v == LLONG_MIN ? LLONG_MAX : -v);
    return CXmlDocument::Whole::Number;
}

} // namespace

void CXmlDocument::clearAttributeIndex(int node) const {
    attrNode = node;
    attrSpans.clear();
    attrNext = 0;
    attrNameBits = 0;
    attrNamesDistinct = true;
}

void CXmlDocument::indexAttributes(int index) const {
    clearAttributeIndex(index);
    const Record& r = rec(index);
    const char* t = docText.data();
    const std::size_t base = r.start;
    const std::size_t end = r.start + r.startTagLen; // past '>' or "/>"
    // A tag that ends with '>' stops every name before its end: the names
    // are scanned without a bound check on every character.
    const bool closed = end > base && end <= docText.size() && t[end - 1] == '>';
    const auto scanName = [&](std::size_t from) {
        return closed ? nameEndZ(t, from) : nameEndIn(t, end, from);
    };
    std::size_t p = scanName(r.start + 1);
    std::size_t lastEnd = p;
    while (p < end) {
        if (!isNameStart(t[p])) {
            ++p;
            continue;
        }
        const std::size_t ns = p;
        p = scanName(p);
        const std::size_t ne = p;
        std::size_t vs = ne, ve = ne, te = ne;
        std::size_t q = p;
        while (q < end && isSpace(t[q]))
            ++q;
        if (q < end && t[q] == '=') {
            ++q;
            while (q < end && isSpace(t[q]))
                ++q;
            if (q < end && (t[q] == '"' || t[q] == '\'')) {
                const std::size_t z = findChar(t, q + 1, end, t[q]);
                vs = q + 1;
                ve = z;
                te = z < end ? z + 1 : end;
            } else {
                std::size_t z = q;
                while (z < end && !isSpace(t[z]) && t[z] != '>' &&
                       !(t[z] == '/' && z + 1 < end && t[z + 1] == '>'))
                    ++z;
                vs = q;
                ve = te = z;
            }
            p = te;
        }
        lastEnd = te;
        noteAttributeName(t + ns, ne - ns);
        attrSpans.push_back(
            {static_cast<std::uint32_t>(ns - base), static_cast<std::uint32_t>(ne - base),
             static_cast<std::uint32_t>(vs - base), static_cast<std::uint32_t>(ve - base),
             static_cast<std::uint32_t>(te - base)});
    }
    attrLastEnd = static_cast<std::uint32_t>(lastEnd - base);
}

int CXmlDocument::findAttribute(int index, std::string_view name) const {
    if (attrNode != index)
        indexAttributes(index);
    const char* t = docText.data() + rec(index).start;
    const auto matches = [&](const AttrSpan& s) {
        return s.nameEnd - s.nameStart == name.size() &&
               namesEqual(t + s.nameStart, name.size(), name, ignoresCase());
    };
    const std::size_t count = attrSpans.size();
    if (attrNamesDistinct && attrNext < count && matches(attrSpans[attrNext]))
        return static_cast<int>(attrNext++);
    for (std::size_t i = 0; i < count; ++i) {
        if (matches(attrSpans[i])) {
            attrNext = i + 1;
            return static_cast<int>(i);
        }
    }
    return -1;
}

// The first attribute called name, or where a new one would go.
CXmlDocument::AttrScan CXmlDocument::scanAttributes(int index, std::string_view name) const {
    const int found = findAttribute(index, name);
    AttrScan a;
    const std::size_t base = rec(index).start;
    a.lastAttrEnd = base + attrLastEnd;
    if (found < 0)
        return a;
    const AttrSpan& s = attrSpans[static_cast<std::size_t>(found)];
    a.found = true;
    a.nameStart = base + s.nameStart;
    a.nameEndPos = base + s.nameEnd;
    a.valueStart = base + s.valueStart;
    a.valueEnd = base + s.valueEnd;
    a.tokenEnd = base + s.tokenEnd;
    return a;
}

std::wstring CXmlDocument::GetAttribute(std::wstring_view wideName) const {
    if (currentPos == 0 || nodeType != 1)
        return {};
    const Utf8Name name(wideName);
    const int found = findAttribute(currentPos, name.view());
    if (found < 0)
        return {};
    const AttrSpan& s = attrSpans[static_cast<std::size_t>(found)];
    const std::string_view raw(docText.data() + rec(currentPos).start + s.valueStart,
                               s.valueEnd - s.valueStart);
    std::wstring value = toWide(raw);
    if (raw.find('&') == std::string_view::npos)
        return value;
    return Unescape(value);
}

int CXmlDocument::GetAttributeInt(std::wstring_view wideName) const {
    if (currentPos == 0 || nodeType != 1)
        return 0;
    const Utf8Name name(wideName);
    const int found = findAttribute(currentPos, name.view());
    if (found < 0)
        return 0;
    const AttrSpan& s = attrSpans[static_cast<std::size_t>(found)];
    const std::string_view raw(docText.data() + rec(currentPos).start + s.valueStart,
                               s.valueEnd - s.valueStart);
    // The usual value, up to nine plain digits, read here directly.
    if (!raw.empty() && raw.size() <= 9) {
        int v = 0;
        std::size_t k = 0;
        for (; k < raw.size() && raw[k] >= '0' && raw[k] <= '9'; ++k)
            v = v * 10 + (raw[k] - '0');
        if (k == raw.size())
            return v;
    }
    // Only a reference can change what the value reads as.
    if (raw.find('&') == std::string_view::npos)
        return leadingInt(raw);
    return LeadingInt(Unescape(toWide(raw)));
}

int CXmlDocument::LeadingInt(std::wstring_view text) {
    return leadingInt(text);
}

CXmlDocument::Whole CXmlDocument::GetAttributeWhole(std::wstring_view wideName,
                                                    long long& value) const {
    if (currentPos == 0 || nodeType != 1)
        return Whole::Missing;
    const Utf8Name name(wideName);
    const int found = findAttribute(currentPos, name.view());
    if (found < 0)
        return Whole::Missing;
    const AttrSpan& s = attrSpans[static_cast<std::size_t>(found)];
    const std::string_view raw(docText.data() + rec(currentPos).start + s.valueStart,
                               s.valueEnd - s.valueStart);
    // The usual value, up to nine plain digits, read here directly.
    if (!raw.empty() && raw.size() <= 9) {
        long long v = 0;
        std::size_t k = 0;
        for (; k < raw.size() && raw[k] >= '0' && raw[k] <= '9'; ++k)
            v = v * 10 + (raw[k] - '0');
        if (k == raw.size()) {
            value = v;
            return Whole::Number;
        }
    }
    // Only a reference can change what the value reads as.
    if (raw.find('&') == std::string_view::npos)
        return wholeNumber(raw, value);
    return WholeNumber(Unescape(toWide(raw)), value);
}

CXmlDocument::Whole CXmlDocument::WholeNumber(std::wstring_view text, long long& value) {
    return wholeNumber(text, value);
}

bool CXmlDocument::SetAttribute(std::wstring_view name, int value) {
    char digits[16];
    return setAttributeText(name, std::string_view(digits, formatInt(value, digits)), true);
}

bool CXmlDocument::SetAttribute(std::wstring_view name, std::wstring_view value) {
    valueScratch.clear();
    platform::appendUtf8(valueScratch, value);
    return setAttributeText(name, valueScratch, false);
}

// value is UTF-8; plain: it holds nothing that needs escaping (a number).
bool CXmlDocument::setAttributeText(std::wstring_view wideName, std::string_view value,
                                    bool plain) {
    if (currentPos == 0 || nodeType != 1)
        return false;
    if (!validName(wideName))
        return false;
    const Utf8Name utf8(wideName);
    const std::string_view name = utf8.view();
    AttrScan a = scanAttributes(currentPos, name);
    // What replaces the old value (from the name's end) or is appended after
    // the last attribute.
    scratch.clear();
    if (!a.found) {
        scratch += ' ';
        scratch.append(name.data(), name.size());
    }
    scratch += "=\"";
    const std::size_t valueAt = scratch.size();
    if (plain)
        scratch.append(value.data(), value.size());
    else
        appendEscaped(scratch, value, true);
    const std::size_t quotedLen = scratch.size() - valueAt + 2;
    scratch += '"';
    if (docText.size() + quotedLen + name.size() + 2 > 0xFFFFFFF0u)
        return false;
    std::int64_t delta;
    if (a.found) {
        // Everything after the name ("=", any spaces, the old value, or
        // nothing for a bare name) becomes "=" and the quoted value.
        const std::size_t from = a.nameEndPos;
        delta = static_cast<std::int64_t>(scratch.size()) -
                static_cast<std::int64_t>(a.tokenEnd - from);
        docText.replace(from, a.tokenEnd - from, scratch);
        // The tag is scanned again when next asked.
        dropAttributeIndex();
    } else {
        delta = static_cast<std::int64_t>(scratch.size());
        // The index stays what a new scan would find as long as the new
        // attribute follows a closed quote or the bare tag name; after
        // anything else (an unquoted or missing value) a scan might read the
        // new text as part of the old attribute.
        const bool closed =
            attrSpans.empty() || attrSpans.back().tokenEnd == attrSpans.back().valueEnd + 1;
        docText.insert(a.lastAttrEnd, scratch);
        if (closed) {
            const std::uint32_t ns = attrLastEnd + 1;
            const std::uint32_t ne = ns + static_cast<std::uint32_t>(name.size());
            const std::uint32_t ve = static_cast<std::uint32_t>(attrLastEnd + scratch.size() - 1);
            noteAttributeName(scratch.data() + 1, name.size());
            attrSpans.push_back({ns, ne, ne + 2, ve, ve + 1});
            attrLastEnd = ve + 1;
        } else {
            dropAttributeIndex();
        }
    }
    Record& r = rec(currentPos);
    r.startTagLen = static_cast<std::uint32_t>(r.startTagLen + delta);
    r.length = static_cast<std::uint32_t>(r.length + delta);
    shiftSubtree(currentPos, delta, false);
    shiftFollowing(currentPos, delta);
    nodeLength = r.length;
    return true;
}

// ---------------------------------------------------------------------------
// Escaping

std::wstring CXmlDocument::Escape(std::wstring_view text, bool attribute) {
    std::wstring out;
    out.reserve(text.size());
    appendEscaped(out, text, attribute);
    return out;
}

std::wstring CXmlDocument::Unescape(std::wstring_view text) {
    const std::size_t len = text.size();
    std::size_t amp = text.find(L'&');
    if (amp == std::wstring_view::npos)
        return std::wstring(text);
    std::wstring out;
    out.reserve(len);
    std::size_t i = 0;
    while (amp != std::wstring_view::npos) {
        out.append(text.data() + i, amp - i);
        i = amp;
        // A name of at most 9 characters closed by ';'.
        std::size_t semi = i + 1;
        while (semi < len && semi - (i + 1) <= 9 && text[semi] != L';' && text[semi] != L'&')
            ++semi;
        const std::size_t nlen = semi - (i + 1);
        char32_t code = 0;
        if (semi < len && text[semi] == L';' && nlen != 0 && nlen <= 9) {
            const wchar_t* nm = text.data() + i + 1;
            if (nm[0] == L'#') {
                bool hex = nlen > 1 && (nm[1] == L'x' || nm[1] == L'X');
                std::size_t k = hex ? 2 : 1;
                bool ok = k < nlen;
                unsigned long v = 0;
                for (; k < nlen && ok; ++k) {
                    wchar_t d = nm[k];
                    int digit;
                    if (d >= L'0' && d <= L'9')
                        digit = d - L'0';
                    else if (hex && d >= L'a' && d <= L'f')
                        digit = d - L'a' + 10;
                    else if (hex && d >= L'A' && d <= L'F')
                        digit = d - L'A' + 10;
                    else {
                        ok = false;
                        break;
                    }
                    v = v * (hex ? 16 : 10) + static_cast<unsigned long>(digit);
                    if (v > 0x10FFFF)
                        ok = false;
                }
                // Code points that cannot stand in text are left as written.
                if (ok && v != 0 && !(v >= 0xD800 && v <= 0xDFFF))
                    code = static_cast<char32_t>(v);
            } else {
                code = xmlentities::Lookup(nm, nlen);
            }
        }
        if (code == 0) {
            // Not a reference: the '&' stays.
            out += L'&';
            i += 1;
        } else {
            if constexpr (sizeof(wchar_t) == 2) {
                if (code > 0xFFFF) {
                    code -= 0x10000;
                    out += static_cast<wchar_t>(0xD800 + (code >> 10));
                    out += static_cast<wchar_t>(0xDC00 + (code & 0x3FF));
                } else {
                    out += static_cast<wchar_t>(code);
                }
            } else {
                out += static_cast<wchar_t>(code);
            }
            i = semi + 1;
        }
        amp = i < len ? text.find(L'&', i) : std::wstring_view::npos;
    }
    out.append(text.data() + i, len - i);
    return out;
}
