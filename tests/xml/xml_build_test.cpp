// SPDX-License-Identifier: GPL-3.0-or-later
// Building documents in place: layout of inserted elements, attributes,
// navigation, and the table staying true to the text after every edit.
#include "tests/xml/xml_test_util.h"

#include <gtest/gtest.h>

namespace {

const std::wstring kDecl = L"<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n";

// The table after in-place edits must equal what a fresh parse of the
// resulting text gives.
void expectTableMatchesText(const CXmlDocument& doc) {
    CXmlDocument fresh;
    fresh.SetText(doc.GetText());
    EXPECT_EQ(walk(doc), walk(fresh)) << doc.Utf8Text();
    // Offsets and lengths count the bytes of the UTF-8 text.
    EXPECT_EQ(doc.At(0).length, doc.Utf8Text().size());
}

TEST(XmlBuild, ChildrenOfAnEmptyElementGoOneLineEach) {
    CXmlDocument doc;
    doc.SetText(kDecl);
    ASSERT_TRUE(doc.AddElement(L"A"));
    ASSERT_TRUE(doc.EnterElement());
    ASSERT_TRUE(doc.AddElement(L"B"));
    ASSERT_TRUE(doc.AddElement(L"C"));
    EXPECT_EQ(doc.GetText(), kDecl + L"<A>\r\n<B/>\r\n<C/>\r\n</A>\r\n");
    expectTableMatchesText(doc);
}

TEST(XmlBuild, InsertionPointsForEveryParentShape) {
    struct Case {
        const wchar_t* text;
        const wchar_t* parent; // entered before adding; empty: top level
        const wchar_t* after;  // sibling found before adding; empty: none
        const wchar_t* expected;
    };
    const Case cases[] = {
        {L"<P></P>", L"P", L"", L"<P>\r\n<N/>\r\n</P>"},
        {L"<P a=\"1\"/>", L"P", L"", L"<P a=\"1\">\r\n<N/>\r\n</P>"},
        {L"<P>\r\n<X/>\r\n</P>", L"P", L"", L"<P>\r\n<X/>\r\n<N/>\r\n</P>"},
        {L"<P>text</P>", L"P", L"", L"<P>text<N/>\r\n</P>"},
        {L"<P><X/><Y/></P>", L"P", L"X", L"<P><X/><N/>\r\n<Y/></P>"},
        {L"<P><X/>  \t\r\n<Y/></P>", L"P", L"X", L"<P><X/>  \t\r\n<N/>\r\n<Y/></P>"},
        {L"<P><X/>t<Y/></P>", L"P", L"X", L"<P><X/><N/>\r\nt<Y/></P>"},
        {L"<P/>\r\n", L"", L"", L"<P/>\r\n<N/>\r\n"},
        {L"<P/>\r\n", L"", L"P", L"<P/>\r\n<N/>\r\n"},
        {L"", L"", L"", L"<N/>\r\n"},
    };
    for (const Case& c : cases) {
        CXmlDocument doc;
        doc.SetText(c.text);
        if (*c.parent) {
            ASSERT_TRUE(doc.FindElement(c.parent)) << c.text;
            ASSERT_TRUE(doc.EnterElement());
        }
        if (*c.after) {
            ASSERT_TRUE(doc.FindElement(c.after)) << c.text;
        }
        ASSERT_TRUE(doc.AddElement(L"N")) << c.text;
        EXPECT_EQ(doc.GetText(), c.expected) << c.text;
        EXPECT_EQ(doc.TagName(doc.CurrentPos()), L"N");
        expectTableMatchesText(doc);
    }
}

TEST(XmlBuild, DeepTreeWithAttributesStaysConsistent) {
    // Edits in the middle of a document move everything after them.
    CXmlDocument doc;
    doc.SetText(kDecl);
    doc.AddElement(L"root");
    doc.EnterElement();
    for (int i = 0; i < 5; ++i) {
        doc.AddElement(L"s");
        doc.SetAttribute(L"i", i);
        doc.EnterElement();
        doc.AddElement(L"List");
        doc.SetAttribute(L"a", L"1");
        doc.EnterElement();
        doc.AddElement(L"x");
        doc.LeaveElement();
        doc.LeaveElement();
    }
    doc.LeaveElement();
    // Start over at the top and go to the second s; lengthen, then shorten
    // its attribute.
    doc.SetText(doc.GetText());
    ASSERT_TRUE(doc.FindElement(L"root"));
    doc.EnterElement();
    ASSERT_TRUE(doc.FindElement(L"s"));
    ASSERT_TRUE(doc.FindElement(L"s"));
    ASSERT_TRUE(doc.SetAttribute(L"i", L"a much longer value <&>"));
    expectTableMatchesText(doc);
    ASSERT_TRUE(doc.SetAttribute(L"i", L""));
    ASSERT_TRUE(doc.SetAttribute(L"new", L"v"));
    expectTableMatchesText(doc);
    // Insert a child into the middle of the tree.
    ASSERT_TRUE(doc.EnterElement());
    ASSERT_TRUE(doc.FindElement(L"List"));
    ASSERT_TRUE(doc.AddElement(L"z"));
    expectTableMatchesText(doc);
    EXPECT_NE(doc.GetText().find(
                  L"<s i=\"\" new=\"v\">\r\n<List a=\"1\">\r\n<x/>\r\n</List>\r\n<z/>\r\n</s>"),
              std::wstring::npos);
}

TEST(XmlBuild, AttributesAreEscapedAndReadBackExactly) {
    CXmlDocument doc;
    doc.SetText(L"<E/>");
    ASSERT_TRUE(doc.FindElement(L"E"));
    ASSERT_TRUE(doc.SetAttribute(L"v", L"a<b"));
    EXPECT_EQ(doc.GetText(), L"<E v=\"a&lt;b\"/>");
    const std::wstring values[] = {L"a<b",          L"", L"<30 ms>", L"&amp; \"q\" 'a' >",
                                   L"\x4e2d\x6587", L"&"};
    for (const auto& v : values) {
        ASSERT_TRUE(doc.SetAttribute(L"v", v));
        EXPECT_EQ(doc.GetAttribute(L"v"), v);
    }
    ASSERT_TRUE(doc.SetAttribute(L"w", L"<30 ms>"));
    EXPECT_EQ(doc.GetText(), L"<E v=\"&amp;\" w=\"&lt;30 ms&gt;\"/>");
}

// Names and values beyond ASCII take several bytes each in the document's
// text: inserting, replacing and finding them keeps every record's offsets
// right, and everything reads back as it was given.
TEST(XmlBuild, MultiByteNamesAndValuesKeepTheTableRight) {
    CXmlDocument doc;
    doc.SetText(L"<\u00c4rger a=\"\u00e9\"/>");
    ASSERT_TRUE(doc.FindElement(L"\u00c4rger"));
    ASSERT_TRUE(doc.SetAttribute(L"\u4e2d", L"\U0001F600 & \u00e9"));
    ASSERT_TRUE(doc.SetAttribute(L"a", L"\u4e2d\u6587\u4e2d"));
    ASSERT_TRUE(doc.EnterElement());
    ASSERT_TRUE(doc.AddElement(L"\u00fc"));
    ASSERT_TRUE(doc.SetAttribute(L"k", 7));
    ASSERT_TRUE(doc.AddElement(L"b"));
    ASSERT_TRUE(doc.LeaveElement());
    expectTableMatchesText(doc);
    EXPECT_EQ(doc.GetText(), L"<\u00c4rger a=\"\u4e2d\u6587\u4e2d\" \u4e2d=\"\U0001F600 &amp; "
                             L"\u00e9\">\r\n<\u00fc k=\"7\"/>\r\n<b/>\r\n</\u00c4rger>");
    EXPECT_EQ(doc.GetAttribute(L"\u4e2d"), L"\U0001F600 & \u00e9");
    EXPECT_EQ(doc.TagName(doc.CurrentPos()), L"\u00c4rger");
    CXmlDocument parsed;
    ASSERT_TRUE(parsed.SetText(doc.GetText()));
    ASSERT_TRUE(parsed.FindElement(L"\u00c4rger") && parsed.EnterElement());
    ASSERT_TRUE(parsed.FindElement(L"\u00fc"));
    EXPECT_EQ(parsed.GetAttributeInt(L"k"), 7);
    EXPECT_FALSE(parsed.FindElement(L"\u00fc"));
    ASSERT_TRUE(doc.EnterElement());
    // A lone surrogate is no character: it is kept as U+FFFD, which is what
    // a saved file would hold.
    ASSERT_TRUE(doc.SetAttribute(L"s", std::wstring(1, static_cast<wchar_t>(0xD800)) + L"x"));
    EXPECT_EQ(doc.GetAttribute(L"s"), L"\uFFFDx");
    expectTableMatchesText(doc);
}

TEST(XmlBuild, AttributeNamesMatchWhole) {
    CXmlDocument doc;
    doc.SetText(L"<E ID2=\"2\" I=\"1\" ID=\"0\" bare id='s' u=x/>");
    ASSERT_TRUE(doc.FindElement(L"E"));
    EXPECT_EQ(doc.GetAttribute(L"ID"), L"0");
    EXPECT_EQ(doc.GetAttribute(L"I"), L"1");
    EXPECT_EQ(doc.GetAttribute(L"id"), L"s");
    EXPECT_EQ(doc.GetAttribute(L"u"), L"x");
    EXPECT_EQ(doc.GetAttribute(L"D"), L"");
    EXPECT_EQ(doc.GetAttribute(L"bare"), L"");
    ASSERT_TRUE(doc.SetAttribute(L"bare", L"1"));
    ASSERT_TRUE(doc.SetAttribute(L"u", L"2"));
    EXPECT_EQ(doc.GetText(), L"<E ID2=\"2\" I=\"1\" ID=\"0\" bare=\"1\" id='s' u=\"2\"/>");
}

// Reading attributes in the order they stand must still give the first of
// two equal names, whatever was read before it.
TEST(XmlBuild, RepeatedAttributeNamesGiveTheFirstInAnyReadingOrder) {
    const struct {
        const wchar_t* text;
        bool ignoreCase;
    } cases[] = {{L"<E a=\"1\" b=\"2\" a=\"3\" b=\"4\"/>", false},
                 {L"<E a=\"1\" b=\"2\" A=\"3\" B=\"4\"/>", true}};
    for (const auto& c : cases) {
        CXmlDocument doc;
        doc.SetText(c.text);
        if (c.ignoreCase)
            doc.SetDocFlags(CXmlDocument::kFlagIgnoreCase);
        ASSERT_TRUE(doc.FindElement(L"E"));
        for (int round = 0; round < 2; ++round) {
            EXPECT_EQ(doc.GetAttributeInt(L"a"), 1) << c.text;
            EXPECT_EQ(doc.GetAttributeInt(L"b"), 2) << c.text;
        }
        EXPECT_EQ(doc.GetAttribute(L"b"), L"2") << c.text;
        EXPECT_EQ(doc.GetAttribute(L"a"), L"1") << c.text;
        ASSERT_TRUE(doc.SetAttribute(L"b", 5));
        EXPECT_EQ(doc.GetAttributeInt(L"a"), 1) << c.text;
        EXPECT_EQ(doc.GetAttributeInt(L"b"), 5) << c.text;
    }
}

TEST(XmlBuild, NothingToWorkOnWithoutACurrentElement) {
    CXmlDocument doc;
    doc.SetText(L"<A><B/></A>");
    EXPECT_FALSE(doc.SetAttribute(L"a", L"1"));
    EXPECT_EQ(doc.GetAttribute(L"a"), L"");
    EXPECT_FALSE(doc.EnterElement());
    EXPECT_FALSE(doc.LeaveElement());
    EXPECT_FALSE(doc.AddElement(L""));
    EXPECT_FALSE(doc.AddElement(L"a b"));
    EXPECT_EQ(doc.GetText(), L"<A><B/></A>");
}

TEST(XmlNavigate, FindEnterLeave) {
    CXmlDocument doc;
    doc.SetText(L"<R><B n=\"1\"/><C/><B n=\"2\"><D/></B></R>");
    ASSERT_TRUE(doc.FindElement(L"R"));
    ASSERT_TRUE(doc.EnterElement());
    ASSERT_TRUE(doc.FindElement(L"B"));
    EXPECT_EQ(doc.GetAttribute(L"n"), L"1");
    ASSERT_TRUE(doc.FindElement(L"B"));
    EXPECT_EQ(doc.GetAttribute(L"n"), L"2");
    // On the last B: not found, the position stays.
    EXPECT_FALSE(doc.FindElement(L"B"));
    EXPECT_EQ(doc.GetAttribute(L"n"), L"2");
    EXPECT_EQ(doc.ChildCount(), 3); // R's children, whatever their names
    // A fresh parent with no match: EnterElement has nothing to enter.
    ASSERT_TRUE(doc.EnterElement());
    EXPECT_EQ(doc.ChildCount(), 1);
    EXPECT_FALSE(doc.FindElement(L"Z"));
    EXPECT_FALSE(doc.EnterElement());
    EXPECT_EQ(doc.TagName(doc.ParentPos()), L"B");
    ASSERT_TRUE(doc.LeaveElement());
    EXPECT_EQ(doc.GetAttribute(L"n"), L"2");
    ASSERT_TRUE(doc.LeaveElement());
    EXPECT_EQ(doc.TagName(doc.CurrentPos()), L"R");
    EXPECT_EQ(doc.ChildCount(), 1); // the top level
    EXPECT_FALSE(doc.LeaveElement());
    doc.SetText(L"<R/>");
    ASSERT_TRUE(doc.FindElement(L"R"));
    ASSERT_TRUE(doc.EnterElement());
    EXPECT_EQ(doc.ChildCount(), 0);
}

TEST(XmlNavigate, SearchAfterLeaveContinuesWithFollowingSiblings) {
    CXmlDocument doc;
    doc.SetText(L"<R><S><B/></S><B n=\"after\"/><S/></R>");
    doc.FindElement(L"R");
    doc.EnterElement();
    ASSERT_TRUE(doc.FindElement(L"S"));
    ASSERT_TRUE(doc.EnterElement());
    ASSERT_TRUE(doc.FindElement(L"B"));
    ASSERT_TRUE(doc.LeaveElement());
    ASSERT_TRUE(doc.FindElement(L"B"));
    EXPECT_EQ(doc.GetAttribute(L"n"), L"after");
    // Sections out of order: searching for S again finds only the later one.
    ASSERT_TRUE(doc.FindElement(L"S"));
    EXPECT_FALSE(doc.FindElement(L"B"));
}

TEST(XmlNavigate, NameCaseMattersUnlessIgnored) {
    CXmlDocument doc;
    doc.SetText(L"<Root Attr=\"v\"/>");
    EXPECT_FALSE(doc.FindElement(L"root"));
    EXPECT_FALSE(doc.FindElement(L"Roo"));
    EXPECT_FALSE(doc.FindElement(L"RootX"));
    doc.SetDocFlags(CXmlDocument::kFlagIgnoreCase);
    ASSERT_TRUE(doc.FindElement(L"ROOT"));
    EXPECT_EQ(doc.GetAttribute(L"attr"), L"v");
}

TEST(XmlBuild, AppendingManyElementsStaysLinearAndConsistent) {
    // More records than one segment holds; every append is at the end, so
    // each touches only the enclosing elements.
    CXmlDocument doc;
    doc.SetText(kDecl);
    doc.AddElement(L"R");
    doc.EnterElement();
    const int n = 70000;
    for (int i = 0; i < n; ++i) {
        ASSERT_TRUE(doc.AddElement(L"x"));
        ASSERT_TRUE(doc.SetAttribute(L"ID", i));
    }
    EXPECT_GT(doc.Capacity(), CXmlDocument::kSegmentSize);
    doc.LeaveElement();
    expectTableMatchesText(doc);
    // Entering again resumes after the last x: nothing further.
    doc.EnterElement();
    EXPECT_FALSE(doc.FindElement(L"x"));
    CXmlDocument read;
    ASSERT_TRUE(read.SetText(doc.GetText()));
    ASSERT_TRUE(read.FindElement(L"R"));
    ASSERT_TRUE(read.EnterElement());
    int count = 0;
    while (read.FindElement(L"x"))
        ASSERT_EQ(read.GetAttribute(L"ID"), std::to_wstring(count++));
    EXPECT_EQ(count, n);
}

} // namespace
