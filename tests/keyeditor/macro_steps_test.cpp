// SPDX-License-Identifier: GPL-3.0-or-later
// The macro step operations on lists the editor did not build itself (read
// from a profile or the keyboard): whatever the items, an edit never takes
// more than the clicked item and one neighbour of the other kind.
#include "keyeditor/MacroSteps.h"

#include <gtest/gtest.h>

namespace {

using Names = std::vector<std::wstring>;
using namespace shell::macro;

CItemList listOf(const Names& items, bool autoPause = false) {
    CItemList list(9);
    for (const auto& item : items)
        list.SetItem(20000, item);
    list.IsAutoInterval = autoPause;
    list.ViewStartAt = 0;
    list.CursorPos = 0;
    return list;
}

TEST(MacroSteps, PauseItemsAndTheTextTheirEditorOpensWith) {
    const struct {
        const wchar_t* item;
        bool pause;
        const wchar_t* editText;
    } cases[] = {
        {L"<1234 ms>", true, L"1234"}, {L"<0 ms>", true, L"0"},
        {L"<ms>", true, L""},          {L"<>", true, L""},
        {L"<5 ms>x", false, nullptr},  {L"<5> ms>", false, nullptr},
        {L"A Down", false, nullptr},   {L"", false, nullptr},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(isPause(c.item), c.pause) << c.item;
        if (c.editText) {
            EXPECT_EQ(pauseEditText(c.item), c.editText) << c.item;
        }
    }
}

TEST(MacroSteps, DeleteTakesANeighbourOnlyOfTheOtherKind) {
    const struct {
        const char* what;
        Names before;
        int row;
        Names after;
    } cases[] = {
        {"steps without pauses", {L"A", L"B", L"C"}, 1, {L"A", L"C"}},
        {"pauses side by side", {L"<1 ms>", L"<2 ms>", L"A"}, 0, {L"<2 ms>", L"A"}},
        {"a row past the end is the last item", {L"A", L"<1 ms>", L"B"}, 7, {L"A"}},
        {"a leading pause", {L"<1 ms>", L"A", L"<2 ms>", L"B"}, 1, {L"<2 ms>", L"B"}},
        {"empty", {}, 0, {}},
    };
    for (const auto& c : cases) {
        CItemList list = listOf(c.before);
        deleteStep(list, c.row);
        EXPECT_EQ(list.items, c.after) << c.what;
        EXPECT_EQ(list.subLists.size(), list.items.size()) << c.what;
        EXPECT_TRUE(list.IsEmpty() || list.SelectedIndex() < list.Count()) << c.what;
    }
}

TEST(MacroSteps, ConversionsOfShortListsAndRecordingLimits) {
    EXPECT_TRUE(withAutoPause(listOf({})).IsEmpty());
    EXPECT_TRUE(withRecordedPauses(listOf({}, true)).IsEmpty());
    EXPECT_EQ(withRecordedPauses(listOf({L"A Down"}, true)).items, Names{L"A Down"});

    // A recording fills the list up to its limit and ends on a step.
    for (bool autoPause : {false, true}) {
        CItemList list = listOf({}, autoPause);
        int added = 0;
        for (int i = 0; i < 2000; ++i)
            added += appendRecorded(list, L"A Down", 100000);
        EXPECT_EQ(list.Count(), itemLimit(list)) << autoPause;
        EXPECT_EQ(added, list.Count()) << autoPause;
        EXPECT_EQ(list.items.back(), L"A Down") << autoPause;
        if (!autoPause) {
            EXPECT_EQ(list.items[1], L"<65535 ms>");
        }
    }
}

} // namespace
