// SPDX-License-Identifier: GPL-3.0-or-later
// Element table, parser, navigation and element insertion of CXmlDocument.
#include "xml/XmlDocument.h"

#include "xml/XmlChars.h"

#include <algorithm>
#include <array>
#include <climits>
#include <cwchar>
#include <string>

using namespace xmlchars;

namespace {

// Line break written after each element that AddElement inserts, so inserted elements each sit on
// a line of their own.
constexpr char kCrLf[] = "\r\n";

} // namespace

CXmlDocument::CXmlDocument() {
    // Leaves the table with its one record, record 0, which stands for the document itself; the
    // cursor starts with no parent, current or child element.
    resetTable(0);
}

CXmlDocument::~CXmlDocument() = default;

// ---------------------------------------------------------------------------
// Element table

// Small tables live in a first segment sized to need, which is reallocated
// while it grows towards 65536 records; from then on whole segments are
// added and records never move again.
void CXmlDocument::reserveRecords(int count) {
    // A smaller count never shrinks the table: records already allocated stay.
    if (count <= capacity)
        return;
    // The first segment is reallocated at min(count, kSegmentSize) records and the used records
    // are copied across. Any Record reference taken before this point is invalid afterwards, until
    // the first segment has reached full size.
    if (capacity < kSegmentSize) {
        const int size = std::min(count, static_cast<int>(kSegmentSize));
        auto first = std::make_unique<Record[]>(static_cast<std::size_t>(size));
        if (!segments.empty())
            std::copy(segments[0].get(), segments[0].get() + used, first.get());
        if (segments.empty())
            segments.push_back(std::move(first));
        else
            segments[0] = std::move(first);
        capacity = size;
    }
    // Once the first segment is full, whole segments are appended until capacity covers count;
    // records already in a segment stay where they are.
    while (capacity < count) {
        segments.push_back(std::make_unique<Record[]>(kSegmentSize));
        capacity += kSegmentSize;
    }
}

void CXmlDocument::resetTable(std::size_t minRecords) {
    // At least one record is kept for record 0, and at most INT_MAX / 2, so that the int
    // conversion below cannot overflow.
    std::size_t want = std::max<std::size_t>(minRecords, 1);
    if (want > static_cast<std::size_t>(INT_MAX / 2))
        want = INT_MAX / 2;
    // Only record 0 survives; later records are forgotten, but their segments keep their memory
    // for the next parse.
    used = 1;
    reserveRecords(static_cast<int>(want));
    rec(0) = Record{};
    dropAttributeIndex();
    parentPos = currentPos = childPos = 0;
    nodeType = 0;
    nodeOffset = nodeLength = 0;
}

int CXmlDocument::newRecord() {
    if (used >= capacity) {
        // Grow by half; new segments are added, existing records never move.
        long long want = static_cast<long long>(capacity) + capacity / 2;
        if (want > INT_MAX - kSegmentSize)
            want = INT_MAX - kSegmentSize;
        reserveRecords(static_cast<int>(std::max<long long>(want, used + 1LL)));
    }
    int index = used++;
    // The new record starts zeroed. Callers must take Record references only after this call,
    // because growth may move the first segment.
    rec(index) = Record{};
    return index;
}

void CXmlDocument::linkLastChild(int parent, int node) {
    Record& p = rec(parent);
    Record& n = rec(node);
    n.parent = parent;
    n.nextSibling = 0;
    // Top-level elements get level 0; a child gets its parent's level plus one, which stops at
    // kLevelMask. Any flags the record had before are overwritten.
    n.flags = (parent == 0 ? 0 : std::min<std::uint32_t>((p.flags & kLevelMask) + 1, kLevelMask));
    if (p.firstChild == 0) {
        p.firstChild = node;
        // The first child's prevSibling points to the last child; with one child, that is itself.
        // The last child's nextSibling is 0.
        n.prevSibling = node;
        n.flags |= kFirstChild;
    } else {
        // The last child is reached in one step through the first child's prevSibling, so
        // appending costs the same however many children there are.
        int last = rec(p.firstChild).prevSibling;
        rec(last).nextSibling = node;
        n.prevSibling = last;
        rec(p.firstChild).prevSibling = node;
    }
}

void CXmlDocument::linkAfter(int sibling, int node) {
    Record& s = rec(sibling);
    Record& n = rec(node);
    n.parent = s.parent;
    // Only the level bits are copied, so kFirstChild is never set on a node linked after a
    // sibling.
    n.flags = s.flags & kLevelMask;
    n.prevSibling = sibling;
    n.nextSibling = s.nextSibling;
    // When sibling was the last child, the first child's back link must move to node; otherwise
    // appending later would link after the wrong record.
    if (s.nextSibling)
        rec(s.nextSibling).prevSibling = node;
    else
        rec(rec(s.parent).firstChild).prevSibling = node;
    s.nextSibling = node;
}

// Moves the start of every record of the subtree at root by delta.
void CXmlDocument::shiftSubtree(int root, std::int64_t delta, bool includeRoot) {
    if (includeRoot)
        rec(root).start = static_cast<std::uint32_t>(rec(root).start + delta);
    int node = rec(root).firstChild;
    // Pre-order walk without a stack: it descends through firstChild, then climbs parent links to
    // the next sibling, and stops on getting back to root.
    while (node) {
        rec(node).start = static_cast<std::uint32_t>(rec(node).start + delta);
        if (rec(node).firstChild) {
            node = rec(node).firstChild;
            continue;
        }
        while (node != root && rec(node).nextSibling == 0)
            node = rec(node).parent;
        if (node == root)
            break;
        node = rec(node).nextSibling;
    }
}

// After text of length delta was inserted inside or after node (but not
// inside its descendants): moves every record that follows node in document
// order and lengthens every enclosing element. Only records after the
// insertion point are touched.
void CXmlDocument::shiftFollowing(int node, std::int64_t delta) {
    // A negative delta also works. For example, length 100 with delta -3 gives d = 0xFFFFFFFD, and
    // 100 + d wraps to 97.
    const auto d = static_cast<std::uint32_t>(delta); // lengths wrap as 32-bit values
    // Every insertion of a build comes here: each record on the way up is
    // looked up once.
    const Record* r = &rec(node);
    // At each level, every later sibling's whole subtree is moved, then the parent is lengthened.
    // The loop ends after record 0's length (the document's) is updated. The length of node itself
    // is left to the caller.
    while (node) {
        for (int s = r->nextSibling; s; s = rec(s).nextSibling)
            shiftSubtree(s, delta, true);
        node = r->parent;
        Record& parent = rec(node);
        parent.length += d;
        r = &parent;
    }
}

std::wstring CXmlDocument::TagName(int index) const {
    return toWide(tagNameView(index));
}

std::string_view CXmlDocument::tagNameView(int index) const {
    // Index 0 is the document, which has no tag name; out-of-range indexes give an empty name too.
    if (index <= 0 || index >= used)
        return {};
    // A record's start is its '<', so the name begins one byte later.
    const std::size_t begin = rec(index).start + 1;
    if (begin > docText.size())
        return {};
    return std::string_view(docText.data() + begin, nameEnd(begin) - begin);
}

std::wstring CXmlDocument::GetText() const {
    return toWide(docText);
}

std::size_t CXmlDocument::nameEnd(std::size_t pos) const {
    return nameEndIn(docText.data(), docText.size(), pos);
}

// Reflects only the last parse: parse sets kNotWellFormed on record 0 when it finds any error.
bool CXmlDocument::IsWellFormed() const {
    return (rec(0).flags & kNotWellFormed) == 0;
}

// ---------------------------------------------------------------------------
// Result log

void CXmlDocument::addResult(const wchar_t* name, const wchar_t* textAttr, const std::wstring& text,
                             const wchar_t* numAttr, long long n, const wchar_t* numAttr2,
                             long long n2) {
    // Once the log is longer than 999 characters, later results are dropped. A single entry may
    // take it well past that size.
    if (resultLog.size() > 999)
        return;
    std::wstring entry = L"<";
    entry += name;
    if (textAttr) {
        entry += L' ';
        entry += textAttr;
        entry += L"=\"";
        // Escaped as an attribute value, so a quote inside the text cannot end the attribute
        // early.
        entry += Escape(text, true);
        entry += L'"';
    }
    if (numAttr) {
        entry += L' ';
        entry += numAttr;
        entry += L"=\"" + std::to_wstring(n) + L'"';
    }
    if (numAttr2) {
        entry += L' ';
        entry += numAttr2;
        entry += L"=\"" + std::to_wstring(n2) + L'"';
    }
    entry += L"/>";
    resultLog += entry;
}

// ---------------------------------------------------------------------------
// Parsing

bool CXmlDocument::SetText(const wchar_t* text) {
    if (!text)
        return SetText(nullptr, 0);
    return SetText(text, std::wcslen(text));
}

bool CXmlDocument::SetText(const wchar_t* text, std::size_t length) {
    // Nothing changes while either stream flag is set; the call just reports false.
    if (docFlags & (kFlagReadStream | kFlagWriteStream))
        return false;
    // Offsets and lengths of the records are 32-bit, and a character may
    // take four bytes.
    if (text && length >= 0xFFFFFFF0u / 4)
        text = nullptr;
    // The parse then runs on empty text, finds no root element, and so returns false.
    if (!text) {
        resultLog.clear();
        docText.clear();
        // An absent text also gives back the table's memory.
        segments.clear();
        // Zero capacity makes parse's resetTable allocate a fresh first segment.
        capacity = 0;
        parse();
        return IsWellFormed();
    }
    // The text is encoded before the old one goes: text may be GetText()'s.
    std::string encoded;
    platform::appendUtf8(encoded, std::wstring_view(text, length));
    docText.swap(encoded);
    return ParseText();
}

bool CXmlDocument::ParseText() {
    if (docFlags & (kFlagReadStream | kFlagWriteStream))
        return false;
    resultLog.clear();
    // Text too long for the 32-bit offsets of the records is dropped and parsed as empty.
    if (docText.size() >= 0xFFFFFFF0u)
        docText.clear();
    parse();
    return IsWellFormed();
}

void CXmlDocument::parse() {
    const std::size_t len = docText.size();
    limitHit_ = LimitHit::None;
    // The table is sized to about one element per 64 bytes, plus 8, but never beyond maxElements
    // plus record 0. For example, 6400 bytes reserve 108 records.
    resetTable(std::min(len / 64 + 8, limits_.maxElements + 1));
    rec(0).length = static_cast<std::uint32_t>(len);
    const char* t = docText.data();
    bool wellFormed = true;
    std::vector<int> open; // innermost last
    // Counts elements whose parent is the document, to catch a second root element or none at all.
    int topLevel = 0;

    // Reports a malformed construct and blames the innermost open element, whose subtree is then
    // flagged kParseError.
    auto syntax = [&](const wchar_t* result, std::size_t at) {
        addResult(result, nullptr, {}, L"offset", static_cast<long long>(at));
        wellFormed = false;
        if (!open.empty())
            rec(open.back()).flags |= kParseError;
    };
    auto unterminated = [&](const wchar_t* kind, std::size_t at) {
        addResult(L"unterminated_tag_syntax", L"type", kind, L"offset", static_cast<long long>(at));
        wellFormed = false;
        if (!open.empty())
            rec(open.back()).flags |= kParseError;
    };
    auto find = [&](std::size_t from, const char* what) -> std::size_t {
        return docText.find(what, from);
    };
    // Closes the innermost open element at `end` (end of its end tag).
    auto closeUnended = [&](int node, std::size_t at) {
        // The element's extent runs up to at, which is either the end tag that closed an outer
        // element or the end of the text. With no end tag of its own, endTagLen is 0.
        Record& r = rec(node);
        r.flags |= kNotEnded | kParseError;
        r.endTagLen = 0;
        r.length = static_cast<std::uint32_t>(at - r.start);
        addResult(L"unended_start_tag", L"tagname", TagName(node), L"offset", r.start);
        wellFormed = false;
    };

    std::size_t pos = 0;
    // Each pass handles one construct that starts with '<'. Text between tags gets no record; its
    // place is implied by the records' offsets.
    while (pos < len) {
        const std::size_t at = findChar(t, pos, len, '<');
        if (at == len)
            break;
        // A '<' as the last character can start nothing, so the parse stops there.
        if (at + 1 >= len) {
            unterminated(L"tag", at);
            break;
        }
        const char c = t[at + 1];
        if (c == '!') {
            if (docText.compare(at, 4, "<!--") == 0) {
                // The search starts after "<!--", so "<!-->" is not taken as a whole comment. A
                // comment's content is skipped unread.
                std::size_t e = find(at + 4, "-->");
                if (e == std::string::npos) {
                    unterminated(L"comment", at);
                    break;
                }
                pos = e + 3;
            } else if (docText.compare(at, 9, "<![CDATA[") == 0) {
                std::size_t e = find(at + 9, "]]>");
                if (e == std::string::npos) {
                    unterminated(L"cdata_section", at);
                    break;
                }
                pos = e + 3;
            } else if (docText.compare(at, 9, "<!DOCTYPE") == 0) {
                // A document type declaration, with an optional internal
                // subset in brackets (quoted text skipped).
                std::size_t p = at + 9;
                // "<!DOCTYPE" must be followed by white space or the end of the text; "<!DOCTYPEx"
                // is refused, and the scan resumes one byte after its '<'.
                if (p < len && !isSpace(t[p])) {
                    syntax(L"doctype_tag_syntax", at);
                    pos = at + 1;
                    continue;
                }
                int depth = 0;
                char quote = 0;
                bool done = false;
                // A '>' ends the declaration only outside quotes and brackets. In <!DOCTYPE a
                // [<!ENTITY b "x>">]>, only the final '>' counts.
                for (; p < len; ++p) {
                    char d = t[p];
                    if (quote) {
                        if (d == quote)
                            quote = 0;
                        continue;
                    }
                    if (d == '"' || d == '\'')
                        quote = d;
                    else if (d == '[')
                        ++depth;
                    else if (d == ']') {
                        if (depth)
                            --depth;
                    } else if (d == '>' && depth == 0) {
                        done = true;
                        break;
                    }
                }
                if (!done) {
                    unterminated(L"document_type", at);
                    break;
                }
                pos = p + 1;
            } else if (docText.compare(at, 3, "<!-") == 0) {
                syntax(L"comment_tag_syntax", at);
                pos = at + 1;
            } else if (docText.compare(at, 3, "<![") == 0) {
                syntax(L"cdata_section_syntax", at);
                pos = at + 1;
            } else {
                syntax(L"exclamation_tag_syntax", at);
                pos = at + 1;
            }
            continue;
        }
        if (c == '?') {
            // Searching from at + 2 keeps "<?>" from closing itself.
            std::size_t e = find(at + 2, "?>");
            if (e == std::string::npos) {
                unterminated(L"processing_instruction", at);
                break;
            }
            pos = e + 2;
            continue;
        }
        if (c == '/') {
            std::size_t nb = at + 2;
            std::size_t ne = nameEndZ(t, nb);
            std::size_t p = ne;
            while (p < len && isSpace(t[p]))
                ++p;
            // The end tag ran into the end of the text before a '>', so the parse stops.
            if (p >= len) {
                unterminated(L"end_tag", at);
                break;
            }
            // Only white space may follow the name before '>'. For example, "</a b>" is refused.
            if (ne == nb || !isNameStart(t[nb]) || t[p] != '>') {
                syntax(L"first_tag_syntax", at);
                pos = at + 1;
                continue;
            }
            const std::size_t endEnd = p + 1;
            // Match against the open elements, innermost first.
            int match = -1;
            // Names are read again from each open element's start tag, and compared as
            // ignoresCase() decides.
            for (int i = static_cast<int>(open.size()) - 1; i >= 0; --i) {
                const Record& r = rec(open[i]);
                if (namesEqual(t + r.start + 1, nameEndZ(t, r.start + 1) - (r.start + 1),
                               std::string_view(t + nb, ne - nb), ignoresCase())) {
                    match = i;
                    break;
                }
            }
            // An end tag that matches no open element is reported and ignored; the stack is left
            // as it was.
            if (match < 0) {
                addResult(L"lone_end_tag", L"tagname", toWide(std::string_view(t + nb, ne - nb)),
                          L"offset", static_cast<long long>(at));
                wellFormed = false;
                if (!open.empty())
                    rec(open.back()).flags |= kParseError;
            } else {
                // Elements opened inside the match are closed unended at this end tag. In
                // "<a><b></a>", b runs up to the "</a>", and a gets endTagLen 4.
                while (static_cast<int>(open.size()) - 1 > match) {
                    closeUnended(open.back(), at);
                    open.pop_back();
                }
                Record& r = rec(open.back());
                // The end tag's length includes any spaces before its '>'.
                r.endTagLen = static_cast<std::uint32_t>(endEnd - at);
                r.length = static_cast<std::uint32_t>(endEnd - r.start);
                open.pop_back();
            }
            pos = endEnd;
            continue;
        }
        // Forms such as "< a" or "<1" are refused.
        if (!isNameStart(c)) {
            syntax(L"first_tag_syntax", at);
            pos = at + 1;
            continue;
        }
        // Start tag or empty-element tag.
        std::size_t p = nameEndZ(t, at + 1);
        bool empty = false, done = false, bad = false;
        // A '<' the grammar does not allow inside a tag (in a value too):
        // where a quote was left open, it is where the next tag begins.
        std::size_t stray = len;
        // t[len] is the string's NUL, which ends every scan below.
        while (p < len) {
            char d = t[p];
            if (isSpace(d)) {
                ++p;
                continue;
            }
            if (d == '>') {
                done = true;
                ++p;
                break;
            }
            if (d == '/') {
                // A '/' that is not followed by '>' makes the tag malformed, but the scan of the
                // tag goes on.
                if (p + 1 < len && t[p + 1] == '>') {
                    done = empty = true;
                    p += 2;
                    break;
                }
                bad = true;
                ++p;
                continue;
            }
            if (d == '<') {
                stray = p;
                break;
            }
            // Any other stray character, such as a bare '=', is handled the same way.
            if (!isNameStart(d)) {
                bad = true;
                ++p;
                continue;
            }
            p = nameEndZ(t, p);
            while (isSpace(t[p]))
                ++p;
            if (t[p] == '=') {
                ++p;
                while (isSpace(t[p]))
                    ++p;
                if (t[p] == '"' || t[p] == '\'') {
                    // qe is the closing quote, or len when there is none. A '<' before it turns
                    // the tag into a stray, as in <a b="x<c/>.
                    const std::size_t qe = findChar(t, p + 1, len, t[p]);
                    const std::size_t lt = findChar(t, p + 1, qe, '<');
                    if (lt < qe) {
                        stray = lt;
                        break;
                    }
                    // An open quote that runs to the end of the text leaves done false; the tag is
                    // then reported as unterminated.
                    if (qe == len) {
                        p = len;
                        break;
                    }
                    p = qe + 1;
                } else {
                    // An unquoted value ends at white space, '>', "/>" or '<'. A '<' here is
                    // caught as a stray on the next pass of the loop.
                    while (p < len && !isSpace(t[p]) && t[p] != '>' && t[p] != '<' &&
                           !(t[p] == '/' && p + 1 < len && t[p + 1] == '>'))
                        ++p;
                }
            }
        }
        if (stray < len) {
            // Refused whole, and the scan goes on from there: ending the
            // parse here would leave the rest of the text unread.
            syntax(L"first_tag_syntax", stray);
            pos = stray;
            continue;
        }
        // The text ended before the tag's '>' or "/>".
        if (!done) {
            unterminated(L"start_tag", at);
            break;
        }
        // Characters that do not belong in a tag are reported, but the element is still recorded.
        if (bad)
            syntax(L"first_tag_syntax", at);
        // A text may not make the table or the stack of open elements grow
        // without bound: the parse stops at the limits.
        // Record 0 is the document itself.
        const bool full = static_cast<std::size_t>(used) > limits_.maxElements;
        if (full || (!empty && open.size() >= limits_.maxDepth)) {
            const bool depth = !full;
            limitHit_ = depth ? LimitHit::Depth : LimitHit::Elements;
            addResult(depth ? L"depth_limit" : L"element_limit", nullptr, {}, L"offset",
                      static_cast<long long>(at));
            wellFormed = false;
            // Stops the parse; elements still open are closed unended at the end of the text
            // below.
            break;
        }
        const int parent = open.empty() ? 0 : open.back();
        const int node = newRecord();
        Record& r = rec(node);
        r.start = static_cast<std::uint32_t>(at);
        // Covers everything from '<' through ">" or "/>". The length grows to include the content
        // when the end tag is matched.
        r.startTagLen = static_cast<std::uint32_t>(p - at);
        r.length = r.startTagLen;
        linkLastChild(parent, node);
        if (parent == 0) {
            // Compared with == 2, so a second root is reported once however many follow.
            if (++topLevel == 2) {
                addResult(L"root_has_sibling", L"tagname", TagName(node), L"offset",
                          static_cast<long long>(at));
                wellFormed = false;
            }
        }
        if (!empty)
            open.push_back(node);
        pos = p;
    }
    // Elements whose end tag never came are closed at the end of the text.
    while (!open.empty()) {
        closeUnended(open.back(), len);
        open.pop_back();
    }
    // This case includes empty text.
    if (topLevel == 0) {
        addResult(L"no_root_element");
        wellFormed = false;
    }
    if (!wellFormed)
        rec(0).flags |= kNotWellFormed;
}

// ---------------------------------------------------------------------------
// Navigation

bool CXmlDocument::FindElement(std::wstring_view wideName) {
    const Utf8Name utf8(wideName);
    const std::string_view name = utf8.view();
    const char* t = docText.data();
    // Searching resumes after the current element, or starts at the parent's first child when
    // there is no current element. On failure the cursor is left as it was.
    int node = currentPos ? rec(currentPos).nextSibling : rec(parentPos).firstChild;
    for (; node; node = rec(node).nextSibling) {
        const Record& r = rec(node);
        const std::size_t nb = r.start + 1;
        // The name is compared from the tag text itself; records do not store names.
        if (namesEqual(t + nb, nameEndZ(t, nb) - nb, name, ignoresCase())) {
            currentPos = node;
            parentPos = r.parent;
            childPos = 0;
            nodeType = 1;
            nodeOffset = r.start;
            nodeLength = r.length;
            return true;
        }
    }
    return false;
}

bool CXmlDocument::FindAnyElement() {
    // Steps to the next element whatever its name, with the same starting point as FindElement.
    const int node = currentPos ? rec(currentPos).nextSibling : rec(parentPos).firstChild;
    if (!node)
        return false;
    const Record& r = rec(node);
    currentPos = node;
    parentPos = r.parent;
    childPos = 0;
    nodeType = 1;
    nodeOffset = r.start;
    nodeLength = r.length;
    return true;
}

bool CXmlDocument::CurrentElementIs(std::wstring_view wideName) const {
    if (currentPos == 0 || nodeType != 1)
        return false;
    const Utf8Name utf8(wideName);
    const std::string_view name = tagNameView(currentPos);
    return namesEqual(name.data(), name.size(), utf8.view(), ignoresCase());
}

int CXmlDocument::ChildCount() const {
    int n = 0;
    // Counts the children of parentPos, the level the cursor is on, not the children of the
    // current element. It walks the whole sibling list.
    for (int node = rec(parentPos).firstChild; node; node = rec(node).nextSibling)
        ++n;
    return n;
}

bool CXmlDocument::EnterElement() {
    if (currentPos == 0 || nodeType != 1)
        return false;
    // The current element becomes the parent. currentPos takes childPos, the child that
    // LeaveElement left, so searching resumes after it; when it is 0, searching starts at the
    // first child. nodeType and the offsets are left unchanged.
    parentPos = currentPos;
    currentPos = childPos;
    childPos = 0;
    return true;
}

bool CXmlDocument::LeaveElement() {
    // At the top level there is no parent to return to.
    if (parentPos == 0)
        return false;
    // The element being left is remembered, so a later EnterElement comes back to it.
    childPos = currentPos;
    currentPos = parentPos;
    parentPos = rec(currentPos).parent;
    nodeType = 1;
    nodeOffset = rec(currentPos).start;
    nodeLength = rec(currentPos).length;
    return true;
}

// ---------------------------------------------------------------------------
// Inserting elements

bool CXmlDocument::AddElement(std::wstring_view wideName) {
    if (!validName(wideName))
        return false;
    const Utf8Name utf8(wideName);
    const std::string_view name = utf8.view();
    // The margin of 64 bytes keeps every offset below the limit that SetText also keeps.
    if (docText.size() + name.size() + 64 > 0xFFFFFFF0u)
        return false;
    // The CR LF is not part of the element. For example, name "ab" gives "<ab/>", 5 bytes.
    const std::size_t elemLen = name.size() + 3; // "<" name "/>"
    // The inserted text is put together in scratch first.
    auto appendElem = [&] {
        scratch += '<';
        scratch.append(name.data(), name.size());
        scratch += "/>";
        scratch += kCrLf;
    };
    scratch.clear();
    std::size_t point = 0;
    std::size_t newStart = 0;
    std::size_t replaced = 0; // characters of the old text the insertion replaces
    // Taken before any Record reference below, because growing the table may move the records of
    // its first segment.
    const int node = newRecord();

    if (currentPos) {
        // After the current element; past white space up to the next '<'.
        const Record& s = rec(currentPos);
        point = s.start + s.length;
        // If only white space lies between the current element and the next '<' or the text's end,
        // the new element goes just before that next tag. For example, after a in "<a/>\r\n
        // <b/>", it goes right before "<b/>". Any other text keeps the insertion right at a's end.
        std::size_t p = point;
        while (p < docText.size() && isSpace(docText[p]))
            ++p;
        if (p == docText.size() || docText[p] == '<')
            point = p;
        appendElem();
        newStart = point;
        docText.insert(point, scratch);
        linkAfter(currentPos, node);
    } else if (parentPos == 0) {
        // With no current element at the top level, the new element becomes the last top-level
        // element, at the end of the text.
        point = docText.size();
        appendElem();
        newStart = point;
        docText += scratch;
        linkLastChild(0, node);
    } else {
        Record& p = rec(parentPos);
        // The parent is written as "<p/>": its '/' is replaced, and its own '>' then closes the
        // new end tag. "<p/>" (4 bytes) becomes "<p>\r\n<x/>\r\n</p>" (15 bytes), since scratch is
        // 12 bytes and replaced is 1, giving delta 11.
        if (p.endTagLen == 0 && !(p.flags & kNotEnded) && p.startTagLen == p.length) {
            // Empty form: "/>" becomes ">", CR LF, the element, CR LF, "</name>".
            const std::string_view pname = tagNameView(parentPos);
            point = p.start + p.length - 2;
            scratch += '>';
            scratch += kCrLf;
            appendElem();
            scratch += "</";
            // pname points into docText, so it is copied into scratch before the replace below
            // changes the text.
            scratch.append(pname.data(), pname.size());
            newStart = point + 3;
            p.startTagLen -= 1;
            p.endTagLen = static_cast<std::uint32_t>(pname.size() + 3);
            docText.replace(point, 1, scratch);
            replaced = 1;
        } else if (p.firstChild == 0 && p.length == p.startTagLen + p.endTagLen) {
            point = p.start + p.startTagLen;
            scratch += kCrLf;
            appendElem();
            newStart = point + 2;
            docText.insert(point, scratch);
        } else {
            // Inserts just before the parent's end tag. An unended parent has endTagLen 0, so the
            // insertion goes at the end of its extent.
            point = p.start + p.length - p.endTagLen;
            appendElem();
            newStart = point;
            docText.insert(point, scratch);
        }
        linkLastChild(parentPos, node);
    }
    Record& r = rec(node);
    r.start = static_cast<std::uint32_t>(newStart);
    r.length = r.startTagLen = static_cast<std::uint32_t>(elemLen);
    // Moves every later record, the siblings after the new element included, and lengthens every
    // ancestor up to record 0. The '/' that was replaced is taken off the delta.
    shiftFollowing(node, static_cast<std::int64_t>(scratch.size() - replaced));
    // "<name/>": no attributes, a new one goes right after the name.
    clearAttributeIndex(node);
    // This is the offset of "/>" from the element's start: for "<ab/>" it is 3, so a new attribute
    // is inserted before "/>".
    attrLastEnd = static_cast<std::uint32_t>(1 + name.size());
    // The cursor rests on the new element, so attributes can be set on it directly.
    currentPos = node;
    parentPos = r.parent;
    childPos = 0;
    nodeType = 1;
    nodeOffset = r.start;
    nodeLength = r.length;
    return true;
}
