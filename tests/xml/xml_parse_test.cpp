// SPDX-License-Identifier: GPL-3.0-or-later
// Parsing: tokens, error results, well-formedness, unescaping.
#include "tests/xml/xml_test_util.h"

#include <climits>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace {

// Matches the entry anywhere in the result log, so a case passes when its entry is among several;
// for "<r><a>" only r's entry is required, though a is left open too.
bool logHas(const CXmlDocument& doc, const std::wstring& entry) {
    return doc.GetResult().find(entry) != std::wstring::npos;
}

TEST(XmlParse, WellFormednessAndResults) {
    struct Case {
        const wchar_t* text;
        bool wellFormed;
        const wchar_t* result; // expected in the log; empty: log has no entry
    };
    // The first text must parse clean despite tricky content: "]>" inside an entity value, a tag
    // inside a comment and inside CDATA, a '>' inside a quoted value and an unquoted value.
    // Offsets count characters from the start of the text; in "<r><a></b></a></r>", "<r>" takes
    // 0–2 and "<a>" takes 3–5, so "</b>" is reported at 6.
    const Case cases[] = {
        {L"<?xml version=\"1.0\"?>\r\n<!DOCTYPE r [<!ENTITY a \"]>\">]>\r\n<!-- c <x> -->"
         L"<r a='1' b=2 c=\">\"><![CDATA[<y>]]><?pi x?></r>\r\n",
         true, L""},
        {L"<r><a></b></a></r>", false, L"<lone_end_tag tagname=\"b\" offset=\"6\"/>"},
        {L"<r><a><b></r>", false, L"<unended_start_tag tagname=\"b\" offset=\"6\"/>"},
        {L"<r><a>", false, L"<unended_start_tag tagname=\"r\" offset=\"0\"/>"},
        {L"<r/><s/>", false, L"<root_has_sibling tagname=\"s\" offset=\"4\"/>"},
        {L"just text", false, L"<no_root_element/>"},
        {L"", false, L"<no_root_element/>"},
        {L"<r><!- x --></r>", false, L"<comment_tag_syntax offset=\"3\"/>"},
        {L"<r><![CDAT[x]]></r>", false, L"<cdata_section_syntax offset=\"3\"/>"},
        {L"<r><!ELEMENT x></r>", false, L"<exclamation_tag_syntax offset=\"3\"/>"},
        {L"<!DOCTYPEr><r/>", false, L"<doctype_tag_syntax offset=\"0\"/>"},
        {L"<r>< a</r>", false, L"<first_tag_syntax offset=\"3\"/>"},
        {L"<r><a b=\"1\"", false, L"<unterminated_tag_syntax type=\"start_tag\" offset=\"3\"/>"},
        {L"<r/></r", false, L"<unterminated_tag_syntax type=\"end_tag\" offset=\"4\"/>"},
        {L"<r/><!-- x", false, L"<unterminated_tag_syntax type=\"comment\" offset=\"4\"/>"},
        {L"<r><![CDATA[x", false,
         L"<unterminated_tag_syntax type=\"cdata_section\" offset=\"3\"/>"},
        {L"<?xml <r/>", false,
         L"<unterminated_tag_syntax type=\"processing_instruction\" offset=\"0\"/>"},
        {L"<!DOCTYPE r [ <r/>", false,
         L"<unterminated_tag_syntax type=\"document_type\" offset=\"0\"/>"},
        {L"<r/><", false, L"<unterminated_tag_syntax type=\"tag\" offset=\"4\"/>"},
    };
    // Each case gets a fresh document, so no log or limit state carries over from the case before.
    for (const Case& c : cases) {
        CXmlDocument doc;
        EXPECT_EQ(doc.SetText(c.text), c.wellFormed) << c.text;
        EXPECT_EQ(doc.IsWellFormed(), c.wellFormed) << c.text;
        // An empty expected string, tested by its first character, means the log must be empty
        // rather than merely contain something. The failure message narrows each wide character to
        // a char, which is readable only for plain ASCII logs.
        if (*c.result)
            EXPECT_TRUE(logHas(doc, c.result))
                << c.text
                << " log: " << std::string(doc.GetResult().begin(), doc.GetResult().end());
        else
            EXPECT_EQ(doc.GetResult(), L"") << c.text;
    }
}

// The stray "</zz>" does not close a, so b is still indexed with a as its parent (ordinal 1).
// Navigation works on the partial tree just as on a well-formed one.
TEST(XmlParse, BrokenDocumentIsStillIndexed) {
    CXmlDocument doc;
    EXPECT_FALSE(doc.SetText(L"<r><a></zz><b x=\"1\"/></r>"));
    auto els = walk(doc);
    ASSERT_EQ(els.size(), 3u);
    EXPECT_EQ(els[2].name, L"b");
    EXPECT_EQ(els[2].parentOrdinal, 1);
    ASSERT_TRUE(doc.FindElement(L"r"));
    ASSERT_TRUE(doc.EnterElement());
    ASSERT_TRUE(doc.FindElement(L"a"));
    ASSERT_TRUE(doc.EnterElement());
    ASSERT_TRUE(doc.FindElement(L"b"));
    EXPECT_EQ(doc.GetAttribute(L"x"), L"1");
}

// A '<' inside a tag, quoted or not, is malformed where it stands; the scan
// goes on from it as from the start of the next tag, so that nothing after
// it is lost and nothing is hidden inside a value.
TEST(XmlParse, ALessThanInsideATagIsRefusedWhereItStands) {
    const struct {
        const wchar_t* text;
        unsigned offset; // of the '<' refused
        std::vector<std::wstring> indexed;
    } cases[] = {
        {L"<r><a b=\"1\" <c/></r>", 12, {L"r", L"c"}},
        {L"<r><a b=1<c/></r>", 9, {L"r", L"c"}},
        {L"<r><a b='x<c/>'/></r>", 10, {L"r", L"c"}},
        // A quote left open would swallow whole elements into one value.
        {L"<r><a b='1/>\r\n<c/>\r\n<d x='2'/></r>", 14, {L"r", L"c", L"d"}},
        {L"<r><a b=\"1\"\r\n<c/>", 13, {L"r", L"c"}},
    };
    // Offsets are counted in characters. In the first text, "<r><a b=\"1\" " takes 0–11, so the
    // refused '<' is at 12.
    for (const auto& c : cases) {
        CXmlDocument doc;
        EXPECT_FALSE(doc.SetText(c.text)) << c.text;
        // The first syntax result is the one for that '<'.
        const std::wstring& log = doc.GetResult();
        // "<first_tag" is 10 characters, so this entry's "_syntax" starts 10 past its '<'.
        // Equality therefore means no earlier "_syntax" entry precedes it in the log.
        const std::size_t at = log.find(L"<first_tag_syntax offset=\"" + std::to_wstring(c.offset));
        EXPECT_TRUE(at != std::wstring::npos && at == log.find(L"_syntax") - 10)
            << c.text << " log: " << std::string(log.begin(), log.end());
        // Only r and the elements after the refused '<' are indexed; the element whose tag held
        // the '<' is left out.
        std::vector<std::wstring> names;
        for (const ElementView& e : walk(doc))
            names.push_back(e.name);
        EXPECT_EQ(names, c.indexed) << c.text;
    }
}

// a starts at 3 and has no end tag, so its span runs to "</r>" at 10: 10 − 3 = 7, with endTag 0.
// At(0) is the document record, so At(1) is r, At(2) is a and At(3) is b. Only the unended a
// carries kNotEnded, while the document record carries kNotWellFormed.
TEST(XmlParse, UnendedElementsAreMarkedAndCloseAtTheOuterEndTag) {
    CXmlDocument doc;
    doc.SetText(L"<r><a><b/></r>");
    auto els = walk(doc);
    ASSERT_EQ(els.size(), 3u);
    EXPECT_EQ(els[1].name, L"a");
    EXPECT_EQ(els[1].endTag, 0u);
    EXPECT_EQ(els[1].length, 7u); // up to the outer end tag
    EXPECT_EQ(els[0].length, 14u);
    EXPECT_TRUE(doc.At(2).flags & CXmlDocument::kNotEnded);
    EXPECT_FALSE(doc.At(1).flags & CXmlDocument::kNotEnded);
    EXPECT_TRUE(doc.At(0).flags & CXmlDocument::kNotWellFormed);
}

// Tracing the text: r spans 0–29 (30 characters). The empty a starts at 5 and its whole length of
// 10 is start tag, with no end tag. c's "<c>" is at 17 and "</c>" ends at 23, giving length 7 with
// a 3-character start tag and a 4-character end tag. Levels count r as 0.
TEST(XmlParse, RecordFields) {
    CXmlDocument doc;
    ASSERT_TRUE(doc.SetText(L"<r>\r\n<a b=\"1\"/>\r\n<c></c>\r\n</r>"));
    auto els = walk(doc);
    ASSERT_EQ(els.size(), 3u);
    EXPECT_EQ(els[0], (ElementView{L"r", 0, 30, 3, 4, 0, -1}));
    EXPECT_EQ(els[1], (ElementView{L"a", 5, 10, 10, 0, 1, 0}));
    EXPECT_EQ(els[2], (ElementView{L"c", 17, 7, 3, 4, 1, 0}));
    EXPECT_TRUE(doc.At(2).flags & CXmlDocument::kFirstChild);
    EXPECT_FALSE(doc.At(3).flags & CXmlDocument::kFirstChild);
    // The previous-sibling links wrap around, so the first child's prevSibling is the last child
    // (record 3, c), while kFirstChild marks which record is first.
    EXPECT_EQ(doc.At(2).prevSibling, 3); // the first child's is the last child
}

TEST(XmlParse, DeepNestingNeedsNoRecursionAndStopsAtTheDepthLimit) {
    // Builds depth nested "<a>" tags followed by the same number of "</a>", e.g. depth 2 gives
    // "<a><a></a></a>".
    auto nested = [](int depth) {
        std::wstring text;
        for (int i = 0; i < depth; ++i)
            text += L"<a>";
        for (int i = 0; i < depth; ++i)
            text += L"</a>";
        return text;
    };
    const int deepest = static_cast<int>(CXmlDocument::Limits().maxDepth);
    CXmlDocument doc;
    EXPECT_TRUE(doc.SetText(nested(deepest)));
    // The count includes the document record, so depth elements give depth + 1 records.
    EXPECT_EQ(doc.RecordCount(), deepest + 1);
    EXPECT_EQ(doc.LastLimitHit(), CXmlDocument::LimitHit::None);
    // The innermost element sits at level deepest − 1, counting the outermost as 0. Expecting that
    // to equal kLevelMask − 1 means the level bits can hold every allowed depth.
    EXPECT_EQ(doc.At(deepest).flags & CXmlDocument::kLevelMask, CXmlDocument::kLevelMask - 1);

    // One level more is refused: the parse stops where the limit is reached
    // and keeps what it indexed.
    EXPECT_FALSE(doc.SetText(nested(deepest + 1)));
    EXPECT_EQ(doc.LastLimitHit(), CXmlDocument::LimitHit::Depth);
    EXPECT_EQ(doc.RecordCount(), deepest + 1);
    // Each "<a>" is 3 characters, so the first refused start tag begins at 3 × deepest; with a
    // limit of 4 that would be offset 12.
    EXPECT_NE(
        doc.GetResult().find(L"<depth_limit offset=\"" + std::to_wstring(3 * deepest) + L"\"/>"),
        std::wstring::npos);

    // A document's own, tighter limits; empty elements at the deepest level
    // still fit.
    doc.SetLimits({.maxDepth = 3, .maxElements = 5});
    // With maxDepth 3, the empty <d/> inside a, b, c is accepted, but an open <d> that needs an
    // end tag is refused.
    EXPECT_TRUE(doc.SetText(L"<a><b><c><d/></c></b></a>"));
    EXPECT_FALSE(doc.SetText(L"<a><b><c><d></d></c></b></a>"));
    EXPECT_EQ(doc.LastLimitHit(), CXmlDocument::LimitHit::Depth);
    EXPECT_TRUE(doc.SetText(L"<a><b/><b/><b/><b/></a>"));
    // maxElements 5 admits a plus four b; a fifth b makes six and is refused.
    EXPECT_FALSE(doc.SetText(L"<a><b/><b/><b/><b/><b/></a>"));
    EXPECT_EQ(doc.LastLimitHit(), CXmlDocument::LimitHit::Elements);
    // The document record plus the five elements indexed before the refusal.
    EXPECT_EQ(doc.RecordCount(), 6);
    // The next parse starts clear.
    EXPECT_TRUE(doc.SetText(L"<a/>"));
    EXPECT_EQ(doc.LastLimitHit(), CXmlDocument::LimitHit::None);
}

// Capacity follows the length of the text rather than the element count: only two records are
// used, yet at least 70008 are reserved for about 4.48 million characters.
TEST(XmlParse, TableSizedFromTextAndResetByAbsentText) {
    CXmlDocument doc;
    doc.SetText(std::wstring(64 * 70000, L' ') + L"<r/>");
    EXPECT_GE(doc.Capacity(), 70008);
    EXPECT_EQ(doc.RecordCount(), 2);
    // A null text is refused, and it clears both the text and the table down to the document
    // record alone.
    EXPECT_FALSE(doc.SetText(nullptr));
    EXPECT_EQ(doc.GetText(), L"");
    EXPECT_EQ(doc.RecordCount(), 1);
    EXPECT_TRUE(doc.SetText(L"<r/>"));
}

TEST(XmlParse, StreamingModeRefusesText) {
    CXmlDocument doc;
    // Once the stream-reading flag is set, SetText refuses text and stores none.
    doc.SetDocFlags(CXmlDocument::kFlagReadStream);
    EXPECT_FALSE(doc.SetText(L"<r/>"));
    EXPECT_EQ(doc.GetText(), L"");
}

// The five predefined names match in any case, and numeric references take decimal or hex with x
// or X. Named references are matched without case, and where two forms exist the small one is
// returned: "&Alpha;" gives α. Unknown names, a bare '&', a missing ';', a name of 10 characters,
// and numbers that are zero, surrogates, above 0x10FFFF, empty or not digits are all left as
// written. Decoding is one pass, so "&amp;lt;" yields "&lt;".
TEST(XmlUnescape, References) {
    struct Case {
        const wchar_t* in;
        std::wstring out;
    };
    const Case cases[] = {
        {L"&lt;&gt;&amp;&quot;&apos;", L"<>&\"'"},
        {L"&LT;&Amp;&APOS;", L"<&'"},
        {L"&#65;&#x42;&#X63;&#x4e2D;", L"ABc\x4e2d"},
        {L"&#x1F600;", std::wstring(1, static_cast<wchar_t>(0x1F600))},
        {L"&eacute;&Eacute;&EACUTE;", L"\u00e9\u00e9\u00e9"}, // small form wins
        {L"&Alpha;&rArr;&Prime;&Dagger;", L"\u03b1\u2192\u2032\u2020"},
        {L"&nbsp;&euro;&thetasym;&diams;&yuml;", L"\u00a0\u20ac\u03d1\u2666\u00ff"},
        {L"&nosuch; & &amp &;", L"&nosuch; & &amp &;"},
        {L"&abcdefghij;", L"&abcdefghij;"}, // name of 10
        {L"&#1234567890;&#x110000;&#0;&#xD800;&#;&#x;&#12a;",
         L"&#1234567890;&#x110000;&#0;&#xD800;&#;&#x;&#12a;"},
        {L"&&lt;", L"&<"},
        {L"a&amp;lt;b", L"a&lt;b"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(CXmlDocument::Unescape(c.in), c.out) << c.in;
}

// The flag selects attribute rules: with true, double and single quotes are escaped as well; with
// false, only '<', '>' and '&' are.
TEST(XmlEscape, AttributeAndTextRules) {
    EXPECT_EQ(CXmlDocument::Escape(L"<a href=\"x\">'&'</a>", true),
              L"&lt;a href=&quot;x&quot;&gt;&apos;&amp;&apos;&lt;/a&gt;");
    EXPECT_EQ(CXmlDocument::Escape(L"<a href=\"x\">'&'</a>", false),
              L"&lt;a href=\"x\"&gt;'&amp;'&lt;/a&gt;");
}

TEST(XmlLog, EntriesStopOnceTheLogIsLong) {
    std::wstring text = L"<r>";
    for (int i = 0; i < 200; ++i)
        text += L"</nope>";
    text += L"</r>";
    CXmlDocument doc;
    EXPECT_FALSE(doc.SetText(text));
    // Each of the 200 lone end tags would add an entry. New entries stop once the log passes about
    // 1000 characters, so its length lands between 1000 and 1099.
    EXPECT_GT(doc.GetResult().size(), 999u);
    EXPECT_LT(doc.GetResult().size(), 1100u);
    // The next parse starts a fresh log.
    EXPECT_TRUE(doc.SetText(L"<r/>"));
    EXPECT_EQ(doc.GetResult(), L"");
}

} // namespace

namespace {

TEST(XmlAttributeInt, LeadingDecimalInteger) {
    struct Case {
        const wchar_t* text;
        int value;
    };
    const Case cases[] = {
        {L"42", 42},
        {L"-7", -7},
        {L"+3", 3},
        {L"  12ms", 12},
        {L"x12", 0},
        {L"", 0},
        {L"-", 0},
        {L"99999999999", 2147483647},
        {L"-99999999999", -2147483647 - 1},
        {L"1.5", 1},
        {L"0x10", 0},
    };
    // LeadingInt skips leading white space and takes an optional sign, then reads digits up to the
    // first non-digit. It returns 0 when no digit follows and clamps overflow to the int range,
    // e.g. "99999999999" gives INT_MAX.
    for (const Case& c : cases)
        EXPECT_EQ(CXmlDocument::LeadingInt(c.text), c.value) << c.text;
    CXmlDocument doc;
    doc.SetText(L"<E a=\"&#55;\"/>");
    doc.FindElement(L"E");
    // The attribute value is unescaped before reading, so "&#55;" reads as 7. A missing attribute
    // reads as 0.
    EXPECT_EQ(doc.GetAttributeInt(L"a"), 7);
    EXPECT_EQ(doc.GetAttributeInt(L"missing"), 0);
}

} // namespace

namespace {

// A whole decimal number is what "%d" writes, with the sign, leading zeros
// and white space around it a person may add; nothing else is one.
TEST(XmlAttributeWhole, OnlyAWholeDecimalNumberIsOne) {
    using Whole = CXmlDocument::Whole;
    struct Case {
        const wchar_t* text;
        // Whole::Number still applies on overflow: the value saturates at LLONG_MAX or LLONG_MIN
        // instead of being refused.
        Whole read;
        long long value;
    };
    const Case cases[] = {
        {L"42", Whole::Number, 42},
        {L"-7", Whole::Number, -7},
        {L"+3", Whole::Number, 3},
        {L"007", Whole::Number, 7},
        {L" 12\t\r\n", Whole::Number, 12},
        {L"-0", Whole::Number, 0},
        {L"99999999999", Whole::Number, 99999999999},
        {L"9223372036854775807", Whole::Number, LLONG_MAX},
        {L"-9223372036854775808", Whole::Number, LLONG_MIN},
        {L"99999999999999999999", Whole::Number, LLONG_MAX},
        {L"-99999999999999999999", Whole::Number, LLONG_MIN},
        {L"", Whole::NotANumber, 0},
        {L" ", Whole::NotANumber, 0},
        {L"-", Whole::NotANumber, 0},
        {L"+-1", Whole::NotANumber, 0},
        {L"- 1", Whole::NotANumber, 0},
        {L"1 2", Whole::NotANumber, 0},
        {L"12ms", Whole::NotANumber, 0},
        {L"ff", Whole::NotANumber, 0},
        {L"0x10", Whole::NotANumber, 0},
        {L"1e1", Whole::NotANumber, 0},
        {L"1.0", Whole::NotANumber, 0},
        {L"1,000", Whole::NotANumber, 0},
        {L"\uFF11", Whole::NotANumber, 0},  // a full-width digit
        {L"\u00A01", Whole::NotANumber, 0}, // no-break space is not XML white space
    };
    for (const Case& c : cases) {
        long long value = 0;
        EXPECT_EQ(CXmlDocument::WholeNumber(c.text, value), c.read) << c.text;
        // The value is compared only when a number was read, since no value is promised otherwise.
        if (c.read == Whole::Number) {
            EXPECT_EQ(value, c.value);
        }
        // The same read from an attribute, written plainly and as references.
        CXmlDocument doc;
        // The text is escaped as an attribute so the document must unescape it back before the
        // whole-number read. Both paths must give the same verdict and value.
        doc.SetText(L"<E a=\"" + CXmlDocument::Escape(c.text, true) + L"\"/>");
        ASSERT_TRUE(doc.FindElement(L"E"));
        long long fromDoc = 0;
        EXPECT_EQ(doc.GetAttributeWhole(L"a", fromDoc), c.read) << c.text;
        if (c.read == Whole::Number) {
            EXPECT_EQ(fromDoc, c.value);
        }
    }
    CXmlDocument doc;
    doc.SetText(L"<E a=\"&#55;\" b=\"&#55;x\"/>");
    doc.FindElement(L"E");
    long long value = 0;
    EXPECT_EQ(doc.GetAttributeWhole(L"a", value), Whole::Number);
    EXPECT_EQ(value, 7);
    EXPECT_EQ(doc.GetAttributeWhole(L"b", value), Whole::NotANumber);
    // A missing attribute is its own result, distinct from one that holds no number; "&#55;x"
    // unescapes to "7x" and is refused.
    EXPECT_EQ(doc.GetAttributeWhole(L"missing", value), Whole::Missing);
}

// A reader takes the children in the order they stand, whatever their names.
TEST(XmlNavigation, AnyElementInTheOrderItStands) {
    CXmlDocument doc;
    ASSERT_TRUE(doc.SetText(L"<R><b/><a><c/></a><b/></R>"));
    ASSERT_TRUE(doc.FindElement(L"R"));
    ASSERT_TRUE(doc.EnterElement());
    std::vector<std::wstring> names;
    // After EnterElement, each FindAnyElement call moves to the next child regardless of name and
    // returns false after the last one.
    while (doc.FindAnyElement()) {
        names.push_back(doc.TagName(doc.CurrentPos()));
        EXPECT_TRUE(doc.CurrentElementIs(names.back()));
        // Name comparison is case-sensitive: "b" does not match "B".
        EXPECT_FALSE(doc.CurrentElementIs(L"B"));
    }
    EXPECT_EQ(names, (std::vector<std::wstring>{L"b", L"a", L"b"}));
    ASSERT_TRUE(doc.LeaveElement());
    // After LeaveElement the position is back at R's level. R has no following sibling, so the
    // search finds nothing.
    EXPECT_FALSE(doc.FindAnyElement());
}

} // namespace
