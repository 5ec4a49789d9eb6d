// SPDX-License-Identifier: GPL-3.0-or-later
// CXmlDocument: the program's own XML engine.
//
// The whole document lives in one string; a table of element records
// indexes the elements inside that text by offset and length, so that
// navigation, attribute edits and element insertions work on the text in
// place. Records live in segments of 65536 that never move once allocated.
//
// Callers speak wide strings; the text is kept as UTF-8, a quarter of the
// size of wide text, so that a large profile is read, parsed, walked and
// written with a quarter of the memory traffic. Offsets and lengths in the
// records, and the offsets in the result log, count its bytes.
#pragma once

#include "xml/XmlLimits.h"

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

class CXmlDocument {
  public:
    // docFlags bits.
    static constexpr int kFlagBomUtf16LE = 0x1;
    static constexpr int kFlagBomUtf8 = 0x4;
    static constexpr int kFlagIgnoreCase = 0x8;
    static constexpr int kFlagReadStream = 0x10;
    static constexpr int kFlagWriteStream = 0x20;
    static constexpr int kFlagAppend = 0x40;
    static constexpr int kFlagBomUtf16BE = 0x80;

    // Record flags.
    static constexpr std::uint32_t kLevelMask = 0xFFFF;
    static constexpr std::uint32_t kFirstChild = 0x80000;
    static constexpr std::uint32_t kNotEnded = 0x100000;
    static constexpr std::uint32_t kParseError = 0x200000;
    static constexpr std::uint32_t kNotWellFormed = 0x800000;

    static constexpr int kSegmentBits = 16;
    static constexpr int kSegmentSize = 1 << kSegmentBits;

    struct Record {
        std::uint32_t start = 0;       // offset of the element's '<'
        std::uint32_t length = 0;      // start tag to the end of the end tag
        std::uint32_t startTagLen = 0; // == length for the empty form
        std::uint32_t endTagLen = 0;   // 0 for the empty form or an unended element
        std::uint32_t flags = 0;
        int parent = 0;
        int firstChild = 0;
        int nextSibling = 0;
        int prevSibling = 0; // the first child's is the last child
    };

    // Bounds on what one parse or file read takes in, so that a hostile text
    // costs a fixed amount of time and memory. A parse that reaches maxDepth
    // open elements or maxElements records stops there (result "depth_limit"
    // or "element_limit"), keeps what it indexed and is not well-formed; a
    // file longer than maxFileBytes is not read ("file_error").
    using Limits = XmlLimits;
    static_assert(Limits{}.maxDepth == kLevelMask, "the default depth is every level told apart");
    enum class LimitHit { None, Depth, Elements };

    CXmlDocument();
    ~CXmlDocument();
    CXmlDocument(const CXmlDocument&) = delete;
    CXmlDocument& operator=(const CXmlDocument&) = delete;

    // Replaces the text (nullptr: empty, table cleared), clears the log and
    // parses. Returns whether the document is well-formed.
    bool SetText(const wchar_t* text);
    bool SetText(const std::wstring& text) { return SetText(text.c_str(), text.size()); }
    bool SetText(const wchar_t* text, std::size_t length);
    // What SetText(GetText()) does, on the document's own text where it
    // stands: after LoadFile, without a copy of a large file.
    bool ParseText();

    // Reads a file and converts it to wide text into `text` (and the
    // document's text, unparsed). Returns true when it was read completely.
    bool LoadFile(const std::wstring& path, std::wstring& text);
    // The same into the document's text only, without a wide copy of a
    // large file; ParseText() then parses what was read.
    bool LoadFile(const std::wstring& path);
    // Writes `text` to path in the encoding its declaration names (UTF-8
    // without one). The file is replaced atomically: the text goes to a
    // temporary file in the same folder, is flushed to disk, read back and
    // compared, and then renamed over path. With a backupPath, an existing
    // file at path becomes that backup first. A symbolic link at path is
    // followed and kept; anything but a regular file is refused. A failed
    // save leaves any old file as it was (see XmlSafeWrite.h).
    bool SaveFile(const std::wstring& path, const std::wstring& text,
                  const std::wstring& backupPath = {});
    // SaveFile of the document's own text, without a wide copy of it.
    bool SaveDocument(const std::wstring& path, const std::wstring& backupPath = {});

    // Names and values are taken as views: a literal costs no allocation.
    // Room for a text of `bytes` bytes (one per ASCII character), so that a
    // document built up to a known size grows its text once rather than step
    // by step.
    void Reserve(std::size_t bytes);

    bool FindElement(std::wstring_view name);
    // The next element whatever its name (TagName(CurrentPos()) tells it),
    // so that a reader can take a parent's children in the order they stand
    // and name those it does not know.
    bool FindAnyElement();
    // Whether the element at the current position is called name.
    bool CurrentElementIs(std::wstring_view name) const;
    // How many elements the element entered last holds (the top level's
    // outside every element), so that a reader can size its storage once.
    int ChildCount() const;
    bool EnterElement();
    bool LeaveElement();
    bool AddElement(std::wstring_view name);
    bool SetAttribute(std::wstring_view name, std::wstring_view value);
    bool SetAttribute(std::wstring_view name, int value);
    std::wstring GetAttribute(std::wstring_view name) const;
    // The attribute's value read as a leading decimal integer (optional
    // white space and sign, then digits; anything after them is ignored).
    // Text without digits and a missing attribute give 0; values beyond the
    // int range are held at its ends.
    int GetAttributeInt(std::wstring_view name) const;
    static int LeadingInt(std::wstring_view text);
    // The attribute's value read as a whole decimal number: decimal digits
    // with an optional sign, white space around them allowed, nothing else
    // ("1.0", "0x10", "1e1", "10abc" and "" are not). A number beyond the
    // range of long long is held at its ends.
    enum class Whole { Missing, Number, NotANumber };
    Whole GetAttributeWhole(std::wstring_view name, long long& value) const;
    static Whole WholeNumber(std::wstring_view text, long long& value);

    // The text as wide characters (a copy).
    std::wstring GetText() const;
    // The text as it is kept.
    const std::string& Utf8Text() const { return docText; }
    const std::wstring& GetResult() const { return resultLog; }
    bool IsWellFormed() const;
    void SetLimits(const Limits& limits) { limits_ = limits; }
    const Limits& GetLimits() const { return limits_; }
    // Which limit, if any, stopped the last parse.
    LimitHit LastLimitHit() const { return limitHit_; }
    int GetDocFlags() const { return docFlags; }
    void SetDocFlags(int flags) { docFlags = flags; }

    // Navigation state and the table, for tests and diagnostics.
    int ParentPos() const { return parentPos; }
    int CurrentPos() const { return currentPos; }
    int ChildPos() const { return childPos; }
    int RecordCount() const { return used; }
    int Capacity() const { return capacity; }
    const Record& At(int index) const { return rec(index); }
    std::wstring TagName(int index) const;

    static std::wstring Escape(std::wstring_view text, bool attribute);
    static std::wstring Unescape(std::wstring_view text);

  private:
    Record& rec(int index) { return segments[index >> kSegmentBits][index & (kSegmentSize - 1)]; }
    const Record& rec(int index) const {
        return segments[index >> kSegmentBits][index & (kSegmentSize - 1)];
    }

    void resetTable(std::size_t minRecords);
    int newRecord();
    void reserveRecords(int count);
    void linkLastChild(int parent, int node);
    void linkAfter(int sibling, int node);
    void shiftSubtree(int root, std::int64_t delta, bool includeRoot);
    void shiftFollowing(int node, std::int64_t delta);
    void parse();
    bool readFile(const std::wstring& path, std::string& text, bool& reached);
    bool saveText(const std::wstring& path, std::string_view text, const std::wstring& backupPath);
    bool setAttributeText(std::wstring_view name, std::string_view value, bool plain);
    void addResult(const wchar_t* name, const wchar_t* textAttr = nullptr,
                   const std::wstring& text = {}, const wchar_t* numAttr = nullptr, long long n = 0,
                   const wchar_t* numAttr2 = nullptr, long long n2 = 0);
    bool ignoresCase() const { return (docFlags & kFlagIgnoreCase) != 0; }
    std::size_t nameEnd(std::size_t pos) const;
    std::string_view tagNameView(int index) const;

    struct AttrScan {
        bool found = false;
        std::size_t nameStart = 0, nameEndPos = 0; // the attribute's name
        std::size_t tokenEnd = 0;                  // end of its whole token
        std::size_t valueStart = 0, valueEnd = 0;  // value without its quotes
        std::size_t lastAttrEnd = 0;               // end of the last attribute (or the tag name)
    };
    AttrScan scanAttributes(int index, std::string_view name) const;
    // Index into attrSpans of the first attribute called name, or -1.
    int findAttribute(int index, std::string_view name) const;

    // The attributes of one element's start tag, as offsets from its start.
    // Found once per element and kept while only appends by SetAttribute
    // change that tag, so that reading or writing an element's attributes
    // one after another does not rescan the tag each time.
    struct AttrSpan {
        std::uint32_t nameStart, nameEnd, valueStart, valueEnd, tokenEnd;
    };
    void indexAttributes(int index) const;
    void dropAttributeIndex() const { attrNode = 0; }
    mutable int attrNode = 0; // the element attrSpans describe; 0 none
    mutable std::uint32_t attrLastEnd = 0;
    mutable std::vector<AttrSpan> attrSpans;
    void clearAttributeIndex(int node) const;
    // Attributes are mostly read in the order they stand: the span after the
    // last one found is tried first. That shortcut is only taken while no
    // two names of the tag can be equal, which a bit per name hash tells
    // (a shared bit only costs the shortcut, never a wrong answer).
    void noteAttributeName(const char* name, std::size_t len) const {
        // Folded as the comparison folds them, so that names equal under
        // kFlagIgnoreCase share a bit.
        const auto first = static_cast<std::uint32_t>(foldAscii(name[0]));
        const auto last = static_cast<std::uint32_t>(foldAscii(name[len - 1]));
        const std::uint64_t bit = std::uint64_t(1) << ((len * 7 + first + 3 * last) & 63);
        if (attrNameBits & bit)
            attrNamesDistinct = false;
        attrNameBits |= bit;
    }
    static unsigned char foldAscii(char c) {
        const auto u = static_cast<unsigned char>(c);
        return u >= 'A' && u <= 'Z' ? static_cast<unsigned char>(u - 'A' + 'a') : u;
    }
    mutable std::size_t attrNext = 0;
    mutable std::uint64_t attrNameBits = 0;
    mutable bool attrNamesDistinct = true;

    std::string docText; // UTF-8
    std::wstring resultLog;
    int parentPos = 0;
    int currentPos = 0;
    int childPos = 0;
    int nodeType = 0;
    std::uint32_t nodeOffset = 0;
    std::uint32_t nodeLength = 0;
    int docFlags = 0;
    Limits limits_;
    LimitHit limitHit_ = LimitHit::None;

    // Reused for the text of each insertion and for each value being
    // written (as UTF-8), so that building a document allocates only when
    // the text itself grows.
    std::string scratch;
    std::string valueScratch;

    std::vector<std::unique_ptr<Record[]>> segments;
    int capacity = 0;
    int used = 0;
};
