// SPDX-License-Identifier: GPL-3.0-or-later
// Names as the command line and the program show them: one rule for text in
// UTF-8 and in wide characters, so that a name reads the same on a terminal
// and in a window.
#include "platform/codepage.h"
#include "platform/shown_text.h"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(ShownText, WideTextIsWrittenOutAsItsUtf8FormIs) {
    const struct {
        std::wstring in;
        std::wstring out;
    } cases[] = {
        {L"gaming.pro", L"gaming.pro"},
        {L"a\nb.pro", L"a\\x0ab.pro"},
        {L"tab\there\r", L"tab\\x09here\\x0d"},
        {std::wstring(L"nul\0end", 7), L"nul\\x00end"},
        {L"\x1b]0;title\x07", L"\\x1b]0;title\\x07"},
        {L"del\x7f", L"del\\x7f"},
        {L"\x9b"
         L"31m\x85",
         L"\\u009b31m\\u0085"},
        {L"\u00a0\u4e2d\U0001F600 \\ &", L"\u00a0\u4e2d\U0001F600 \\ &"},
        // A byte outside UTF-8 carried as U+DC80..U+DCFF reads as that byte
        // does in the UTF-8 form; another lone surrogate by its number.
        {L"lat\xdce9.pro", L"lat\\xe9.pro"},
        {L"x\xd800y", L"x\\ud800y"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(platform::shownText(c.in), c.out);
        // The same text in UTF-8 shows the same.
        if (c.in.find_first_of(L"\xdce9\xd800") == std::wstring::npos)
            EXPECT_EQ(platform::shownText(platform::wideToUtf8(c.in)), platform::wideToUtf8(c.out));
    }
    EXPECT_EQ(platform::shownText(std::string("lat\xe9.pro")), "lat\\xe9.pro");
}

} // namespace
