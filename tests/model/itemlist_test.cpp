// SPDX-License-Identifier: GPL-3.0-or-later
#include "model/ItemList.h"

#include <gtest/gtest.h>

#include <climits>
#include <random>

namespace {

// Row 200000 lies past the end, so each SetItem appends and scrolls; five items in a 3-row view
// leave the view on items 2..4 with the cursor on the last row.
CItemList ListOf(int sizeOfView, std::initializer_list<const wchar_t*> texts) {
    CItemList list(sizeOfView);
    for (const auto* text : texts)
        list.SetItem(200000, text);
    return list;
}

std::vector<std::wstring> Texts(std::initializer_list<const wchar_t*> texts) {
    return std::vector<std::wstring>(texts.begin(), texts.end());
}

// The invariants every operation keeps.
void ExpectSound(const CItemList& list) {
    // Items and sub-lists are parallel vectors: item i owns sub-list i.
    ASSERT_EQ(list.items.size(), list.subLists.size());
    if (list.IsEmpty()) {
        EXPECT_EQ(list.ViewStartAt, 0);
        EXPECT_EQ(list.CursorPos, 0);
        return;
    }
    EXPECT_GE(list.ViewStartAt, 0);
    EXPECT_LT(list.ViewStartAt, list.Count());
    EXPECT_GE(list.CursorPos, 0);
    // The cursor is not checked against the view size, only that the selection falls inside the
    // list; in the appending test, view 1 with cursor 5 selects item 6.
    EXPECT_LT(list.SelectedIndex(), list.Count());
}

TEST(ItemList, DefaultsOfANewList) {
    const CItemList list;
    EXPECT_EQ(list.SizeOfView, 0);
    EXPECT_EQ(list.ViewStartAt, 0);
    EXPECT_EQ(list.CursorPos, 0);
    EXPECT_TRUE(list.items.empty());
    EXPECT_TRUE(list.subLists.empty());
    EXPECT_EQ(list.Cycles, 1);
    EXPECT_FALSE(list.IsAutoInterval);
    EXPECT_EQ(list.Delay, 30);
    EXPECT_EQ(list.PlayMode, 0);
    EXPECT_EQ(CItemList(9).SizeOfView, 9);
}

TEST(ItemList, AppendingScrollsTheNewItemIntoTheLastUsedRow) {
    struct Step {
        int count;
        int viewStartAt;
        int cursorPos;
    };
    // A 6-row view: up to six items the cursor follows the new item down; from the seventh on the
    // cursor stays on row 5 and the view start moves, 1 + 5 = 6 for seven items.
    const Step steps[] = {{1, 0, 0}, {2, 0, 1}, {6, 0, 5}, {7, 1, 5}, {8, 2, 5}};
    CItemList list(6);
    int appended = 0;
    for (const auto& step : steps) {
        while (appended < step.count)
            list.SetItem(20000, L"item" + std::to_wstring(appended++));
        EXPECT_EQ(list.ViewStartAt, step.viewStartAt) << step.count;
        EXPECT_EQ(list.CursorPos, step.cursorPos) << step.count;
        EXPECT_EQ(list.SelectedIndex(), step.count - 1);
        ExpectSound(list);
    }
    // Each new item gets an empty sub-list with the list's view size.
    EXPECT_EQ(list.subLists.back().SizeOfView, 6);
    EXPECT_TRUE(list.subLists.back().IsEmpty());
}

TEST(ItemList, AppendingFromAScrolledBackViewShowsTheNewItemAtTheBottom) {
    CItemList list = ListOf(3, {L"a", L"b", L"c", L"d", L"e"}); // view 2..4
    list.SelectIndex(0);                                        // view 0..2
    ASSERT_EQ(list.ViewStartAt, 0);
    list.SetItem(100, L"f");
    // Index 5 is shown on the bottom row: start 5 - (3 - 1) = 3, cursor 2.
    EXPECT_EQ(list.ViewStartAt, 3);
    EXPECT_EQ(list.CursorPos, 2);
    EXPECT_EQ(list.GetItem(2), L"f");
}

TEST(ItemList, AppendingToAListWithoutViewRowsKeepsTheViewInsideTheList) {
    // Key lists start with a view size of 0; the new item must still be the
    // selected, visible one.
    for (int size : {0, -3}) {
        // With no rows the view start moves onto each new item with the cursor at 0, so item i
        // sits at view start i.
        CItemList list(size);
        for (int i = 0; i < 3; ++i) {
            list.SetItem(20000, L"x");
            EXPECT_EQ(list.ViewStartAt, i);
            EXPECT_EQ(list.CursorPos, 0);
            ExpectSound(list);
        }
    }
}

TEST(ItemList, RowsAreCountedFromTheViewStart) {
    CItemList list = ListOf(2, {L"a", L"b", L"c", L"d"}); // view 2..3
    ASSERT_EQ(list.ViewStartAt, 2);
    // Rows are offsets from the view start: row r reads item 2 + r, so row -2 is item 0, while row
    // 2 (index 4), row -3, INT_MAX and INT_MIN all give an empty text.
    EXPECT_EQ(list.GetItem(0), L"c");
    EXPECT_EQ(list.GetItem(1), L"d");
    EXPECT_EQ(list.GetItem(-2), L"a");
    EXPECT_EQ(list.GetItem(2), L"");
    EXPECT_EQ(list.GetItem(-3), L"");
    EXPECT_EQ(list.GetItem(INT_MAX), L"");
    EXPECT_EQ(list.GetItem(INT_MIN), L"");

    // Rows 1 and -1 are items 3 and 1, so replacing reaches before the view too.
    list.SetItem(1, L"D");
    list.SetItem(-1, L"B");
    EXPECT_EQ(list.items, Texts({L"a", L"B", L"c", L"D"}));
    EXPECT_EQ(list.ViewStartAt, 2); // replacing does not scroll
}

TEST(ItemList, RowsBeforeTheFirstItemChangeNothing) {
    const CItemList original = ListOf(6, {L"a", L"b"});
    CItemList list = original;
    // With the view at 0, row -1 is index -1; none of these calls touches items, sub-lists or
    // view.
    list.SetItem(-1, L"x");
    list.InsertItem(-1, L"x");
    list.DeleteItem(-1);
    list.SetSubList(-1, ListOf(6, {L"y"}));
    list.SetItem(INT_MIN, L"x");
    EXPECT_EQ(list.items, original.items);
    EXPECT_TRUE(list.subLists[0].IsEmpty());
    EXPECT_EQ(list.ViewStartAt, original.ViewStartAt);
    EXPECT_EQ(list.CursorPos, original.CursorPos);
}

TEST(ItemList, SubListsByRow) {
    CItemList list = ListOf(6, {L"a", L"b"});
    list.SetSubList(1, ListOf(9, {L"x", L"y"}));
    EXPECT_EQ(list.GetSubList(1).items, Texts({L"x", L"y"}));
    EXPECT_EQ(list.GetSubList(1).SizeOfView, 9);
    list.SetSubList(2, ListOf(9, {L"z"})); // past the end: nothing
    EXPECT_EQ(list.Count(), 2);

    // Past the end: an empty list with the parent's view size.
    for (int r : {2, 200000, -1, INT_MIN}) {
        // Every row outside the list, negative ones included, yields an empty list sized like the
        // parent's 6-row view.
        const CItemList sub = list.GetSubList(r);
        EXPECT_TRUE(sub.IsEmpty()) << r;
        EXPECT_EQ(sub.SizeOfView, 6) << r;
    }
}

TEST(ItemList, SetSubListAcceptsTheListItselfOrItsOwnSubList) {
    CItemList list = ListOf(6, {L"a", L"b"});
    list.SetSubList(0, ListOf(6, {L"x"}));
    // The argument is an element of the list being changed; the result must be the x list as it
    // stood before the call.
    list.SetSubList(1, list.subLists[0]);
    EXPECT_EQ(list.subLists[1].items, Texts({L"x"}));
    // Passing the list itself stores its state from before the call, so the new sub-list 0 still
    // holds the old x sub-list one level down.
    list.SetSubList(0, list);
    EXPECT_EQ(list.subLists[0].items, Texts({L"a", L"b"}));
    EXPECT_EQ(list.subLists[0].subLists[0].items, Texts({L"x"}));
}

TEST(ItemList, InsertItemInsertsBeforeTheRowWithoutMovingTheView) {
    CItemList list = ListOf(2, {L"a", L"b", L"c"}); // view 1..2
    list.SelectIndex(2);
    ASSERT_EQ(list.ViewStartAt, 1);
    ASSERT_EQ(list.CursorPos, 1);
    list.SetSubList(0, ListOf(6, {L"sub of b"}));
    // Row 0 is index 1 under view start 1: the new item goes before b with an empty sub-list, b's
    // sub-list moves with b to index 2, and the unchanged view and cursor now select b.
    list.InsertItem(0, L"new");
    EXPECT_EQ(list.items, Texts({L"a", L"new", L"b", L"c"}));
    EXPECT_TRUE(list.subLists[1].IsEmpty());
    EXPECT_EQ(list.subLists[2].items, Texts({L"sub of b"})); // sub-lists move with their items
    EXPECT_EQ(list.ViewStartAt, 1);
    EXPECT_EQ(list.CursorPos, 1);

    // Past the end it appends like SetItem: five items in a 2-row view end at start 3, cursor 1.
    list.InsertItem(20000, L"last"); // past the end: appends and scrolls
    EXPECT_EQ(list.items.back(), L"last");
    EXPECT_EQ(list.ViewStartAt, 3);
    EXPECT_EQ(list.CursorPos, 1);
    ExpectSound(list);
}

TEST(ItemList, DeleteItem) {
    struct Case {
        const char* what;
        int count;
        int sizeOfView;
        int selectIndex;
        int row;
        std::vector<std::wstring> remaining;
        int viewStartAt;
        int cursorPos;
    };
    // Each case builds count items, selects one and deletes a row counted from the view; for
    // example four items in a 1-row view select item 3 at start 3, deleting row 0 removes item 3,
    // and the start is pulled back to 2, the new last item.
    const Case cases[] = {
        {"row past the end removes the last", 3, 6, 0, 100, Texts({L"0", L"1"}), 0, 0},
        {"only item", 1, 6, 0, 0, {}, 0, 0},
        {"cursor pulled up at the end", 3, 6, 2, 2, Texts({L"0", L"1"}), 0, 1},
        {"first item, view stays", 3, 6, 2, 0, Texts({L"1", L"2"}), 0, 1},
        {"view pulled down to the last item", 4, 1, 3, 0, Texts({L"0", L"1", L"2"}), 2, 0},
        {"middle of a scrolled view", 5, 2, 4, 0, Texts({L"0", L"1", L"2", L"4"}), 3, 0},
    };
    for (const auto& c : cases) {
        CItemList list(c.sizeOfView);
        for (int i = 0; i < c.count; ++i)
            list.SetItem(20000, std::to_wstring(i));
        list.SelectIndex(c.selectIndex);
        list.DeleteItem(c.row);
        EXPECT_EQ(list.items, c.remaining) << c.what;
        EXPECT_EQ(list.ViewStartAt, c.viewStartAt) << c.what;
        EXPECT_EQ(list.CursorPos, c.cursorPos) << c.what;
        ExpectSound(list);
    }
    CItemList empty(6);
    // Deleting from an empty list does nothing, even at row 0.
    empty.DeleteItem(0);
    EXPECT_TRUE(empty.IsEmpty());
}

TEST(ItemList, SelectIndexScrollsOnlyWhenOutsideTheView) {
    struct Case {
        int index;
        int viewStartAt;
        int cursorPos;
    };
    // Ten items, view of four rows starting at 3 (rows 3..6).
    const Case cases[] = {
        {3, 3, 0}, {6, 3, 3}, {7, 7, 0}, {2, 2, 0}, {-4, 0, 0}, {99, 9, 0}, {INT_MAX, 9, 0},
    };
    // An index inside rows 3..6 only moves the cursor, 7 below the view becomes the new top row
    // rather than the bottom one, 2 above it also becomes the top, and -4, 99 and INT_MAX clamp to
    // 0 and 9.
    for (const auto& c : cases) {
        CItemList list(4);
        for (int i = 0; i < 10; ++i)
            list.SetItem(20000, L"x");
        // The view is set by hand after the appends, which had left it on items 6..9.
        list.ViewStartAt = 3;
        list.CursorPos = 1;
        list.SelectIndex(c.index);
        EXPECT_EQ(list.ViewStartAt, c.viewStartAt) << c.index;
        EXPECT_EQ(list.CursorPos, c.cursorPos) << c.index;
    }
    CItemList empty(4);
    empty.ViewStartAt = 2;
    empty.CursorPos = 3;
    // On an empty list SelectIndex resets stale view fields to 0, whatever index is asked for.
    empty.SelectIndex(1);
    EXPECT_EQ(empty.ViewStartAt, 0);
    EXPECT_EQ(empty.CursorPos, 0);
}

TEST(ItemList, ClearKeepsOnlyTheViewSize) {
    CItemList list = ListOf(9, {L"a", L"b", L"c"});
    list.SetSubList(0, ListOf(6, {L"x"}));
    list.Cycles = 5;
    list.IsAutoInterval = true;
    list.Delay = 7;
    list.PlayMode = 2;
    list.ViewStartAt = 1;
    // Only SizeOfView survives; the play settings return to a new list's values, compared against
    // a fresh list so the defaults are stated once.
    list.Clear();
    const CItemList fresh(9);
    EXPECT_TRUE(list.items.empty());
    EXPECT_TRUE(list.subLists.empty());
    EXPECT_EQ(list.SizeOfView, 9);
    EXPECT_EQ(list.ViewStartAt, 0);
    EXPECT_EQ(list.CursorPos, 0);
    EXPECT_EQ(list.Cycles, fresh.Cycles);
    EXPECT_EQ(list.IsAutoInterval, fresh.IsAutoInterval);
    EXPECT_EQ(list.Delay, fresh.Delay);
    EXPECT_EQ(list.PlayMode, fresh.PlayMode);
}

TEST(ItemList, AssignCopiesEveryFieldDeeply) {
    CItemList source = ListOf(9, {L"a", L"b", L"c"});
    source.SetSubList(1, ListOf(6, {L"x", L"y"}));
    source.ViewStartAt = 1;
    source.CursorPos = 2;
    source.Cycles = 4;
    source.IsAutoInterval = true;
    source.Delay = 15;
    source.PlayMode = 1;

    CItemList target = ListOf(6, {L"old1", L"old2", L"old3", L"old4"});
    // The target starts with more items and another view size, so any leftovers from it would
    // show.
    target.Assign(source);
    EXPECT_EQ(target.SizeOfView, 9);
    EXPECT_EQ(target.ViewStartAt, 1);
    EXPECT_EQ(target.CursorPos, 2);
    EXPECT_EQ(target.items, source.items);
    EXPECT_EQ(target.subLists[1].items, Texts({L"x", L"y"}));
    EXPECT_EQ(target.Cycles, 4);
    EXPECT_TRUE(target.IsAutoInterval);
    EXPECT_EQ(target.Delay, 15);
    EXPECT_EQ(target.PlayMode, 1);

    // Deep: changing the copy leaves the source alone.
    target.subLists[1].SetItem(0, L"changed");
    // Row -1 is item 0 under view 1; with the sub-list edit above, the copy is written through
    // both levels and the source must not change.
    target.SetItem(-1, L"changed");
    EXPECT_EQ(source.subLists[1].items, Texts({L"x", L"y"}));
    EXPECT_EQ(source.items, Texts({L"a", L"b", L"c"}));
}

TEST(ItemList, AssignFromItselfOrFromItsOwnSubList) {
    CItemList list = ListOf(9, {L"a", L"b"});
    list.SetSubList(0, ListOf(6, {L"x", L"y"}));
    // Assigning from itself keeps everything; assigning from its own sub-list reads a list that
    // the call replaces, and must still end with x, y and view size 6.
    list.Assign(list);
    EXPECT_EQ(list.items, Texts({L"a", L"b"}));
    EXPECT_EQ(list.subLists[0].items, Texts({L"x", L"y"}));
    list.Assign(list.subLists[0]);
    EXPECT_EQ(list.items, Texts({L"x", L"y"}));
    EXPECT_EQ(list.SizeOfView, 6);
}

TEST(ItemList, SameContentComparesTextsAndPlaySettingsOnly) {
    const CItemList base = ListOf(9, {L"A Down", L"<30 ms>", L"A UP"});
    struct Case {
        const char* what;
        void (*change)(CItemList&);
        bool same;
    };
    // Cursor, view and sub-lists are ignored; items are compared exactly, case included, along
    // with delay, cycles, auto interval and play mode.
    const Case cases[] = {
        {"unchanged", [](CItemList&) {}, true},
        {"cursor", [](CItemList& l) { l.CursorPos = 0; }, true},
        {"view start and size",
         [](CItemList& l) {
             l.ViewStartAt = 1;
             l.SizeOfView = 2;
         },
         true},
        {"sub-list", [](CItemList& l) { l.SetSubList(0, ListOf(6, {L"q"})); }, true},
        {"delay", [](CItemList& l) { l.Delay = 31; }, false},
        {"cycles", [](CItemList& l) { l.Cycles = 2; }, false},
        {"auto interval", [](CItemList& l) { l.IsAutoInterval = true; }, false},
        {"play mode", [](CItemList& l) { l.PlayMode = 1; }, false},
        {"text case", [](CItemList& l) { l.items[2] = L"a UP"; }, false},
        {"one more item", [](CItemList& l) { l.SetItem(100, L"B Down"); }, false},
        {"one item fewer", [](CItemList& l) { l.DeleteItem(100); }, false},
    };
    for (const auto& c : cases) {
        CItemList other = base;
        c.change(other);
        // Each case is checked both ways round, so the comparison must be symmetric.
        EXPECT_EQ(base.SameContent(other), c.same) << c.what;
        EXPECT_EQ(other.SameContent(base), c.same) << c.what;
    }
}

TEST(ItemList, FindItemIsExact) {
    const CItemList list = ListOf(6, {L"a", L"B", L"a", L""});
    // The first of two equal items is found, an empty text is a valid item, and a miss or an empty
    // list gives -1.
    EXPECT_EQ(list.FindItem(L"a"), 0);
    EXPECT_EQ(list.FindItem(L"B"), 1);
    EXPECT_EQ(list.FindItem(L""), 3);
    EXPECT_EQ(list.FindItem(L"b"), -1);
    EXPECT_EQ(list.FindItem(L"a "), -1);
    EXPECT_EQ(CItemList().FindItem(L""), -1);
}

TEST(ItemList, SelectOrAddSubListSelectsAnEqualEntryOrAddsDefault) {
    CItemList library(2);
    library.SetItem(200000, L"first");
    library.SetSubList(0, ListOf(6, {L"A", L"B"}));
    library.SetItem(200000, L"second");
    library.SetSubList(1, ListOf(6, {L"C"}));
    library.SetItem(200000, L"third");
    library.SetSubList(2, ListOf(6, {L"A", L"B"}));
    // Three appends in a 2-row view leave the view on items 1..2.
    ASSERT_EQ(library.ViewStartAt, 1);

    // Found: the first equal entry is selected, scrolling to it.
    library.SelectOrAddSubList(ListOf(9, {L"A", L"B"}));
    // The match ignored the view size, 9 against 6, and took item 0 over the equal item 2.
    EXPECT_EQ(library.Count(), 3);
    EXPECT_EQ(library.SelectedIndex(), 0);
    EXPECT_EQ(library.ViewStartAt, 0);

    // Not found: "default" is appended, selected and holds the content.
    CItemList content = ListOf(9, {L"D"});
    content.Delay = 99;
    // No sub-list holds D with delay 99, so a default item is appended whose sub-list copies the
    // content, view size 9 included.
    library.SelectOrAddSubList(content);
    ASSERT_EQ(library.Count(), 4);
    EXPECT_EQ(library.items[3], L"default");
    EXPECT_EQ(library.SelectedIndex(), 3);
    EXPECT_TRUE(library.subLists[3].SameContent(content));
    EXPECT_EQ(library.subLists[3].SizeOfView, 9);
    ExpectSound(library);
}

TEST(ItemList, SelectOrAddSubListOnAnEmptyLibraryAndWithItsOwnContent) {
    CItemList library(6);
    library.SelectOrAddSubList(ListOf(6, {L"A"}));
    EXPECT_EQ(library.items, Texts({L"default"}));
    EXPECT_EQ(library.ViewStartAt, 0);
    EXPECT_EQ(library.CursorPos, 0);

    // Content taken from inside the library itself.
    library.subLists[0].SetItem(200000, L"B");
    library.subLists[0].SetSubList(0, ListOf(6, {L"Z"}));
    // The argument lives inside the library that the call grows, and must still arrive as the
    // content Z.
    library.SelectOrAddSubList(library.subLists[0].subLists[0]);
    ASSERT_EQ(library.Count(), 2);
    EXPECT_EQ(library.subLists[1].items, Texts({L"Z"}));
    // A library's own sub-list equals itself, so it is selected rather than added again.
    library.SelectOrAddSubList(library.subLists[1]);
    EXPECT_EQ(library.Count(), 2);
    EXPECT_EQ(library.SelectedIndex(), 1);
}

TEST(ItemList, KeepViewInBoundsRepairsAViewFromOutside) {
    struct Case {
        int count;
        int viewStartAt;
        int cursorPos;
        int expectedStart;
        int expectedCursor;
    };
    // The start is clamped into 0..count-1, then the cursor so that start + cursor stays at most
    // count-1: start 7 becomes 2 with cursor 0, cursor 9 from start 0 becomes 2, and the INT_MAX
    // pair ends at 2, 0 without overflow.
    const Case cases[] = {
        {0, 5, 5, 0, 0},
        {3, 1, 1, 1, 1},
        {3, -4, 0, 0, 0},
        {3, 7, 2, 2, 0},
        {3, 0, 9, 0, 2},
        {3, INT_MIN, INT_MIN, 0, 0},
        {3, INT_MAX, INT_MAX, 2, 0},
    };
    for (const auto& c : cases) {
        CItemList list(6);
        for (int i = 0; i < c.count; ++i)
            list.SetItem(20000, L"x");
        list.ViewStartAt = c.viewStartAt;
        list.CursorPos = c.cursorPos;
        list.KeepViewInBounds();
        EXPECT_EQ(list.ViewStartAt, c.expectedStart) << c.viewStartAt;
        EXPECT_EQ(list.CursorPos, c.expectedCursor) << c.cursorPos;
        ExpectSound(list);
    }
}

TEST(ItemList, OperationsOnAViewFromOutsideStayInBounds) {
    // Fields as a damaged file may leave them: no operation may index outside
    // the list or overflow.
    const int wild[] = {INT_MIN, -1000, -1, 0, 1, 1000, INT_MAX};
    // Each of the 49 start and cursor pairs meets each of the seven rows; only the parallel sizes
    // are checked afterwards.
    for (int start : wild) {
        for (int cursor : wild) {
            CItemList list(6);
            list.items = Texts({L"a", L"b", L"c"});
            list.subLists.assign(3, CItemList(6));
            list.ViewStartAt = start;
            list.CursorPos = cursor;
            for (int r : wild) {
                (void)list.GetItem(r);
                (void)list.GetSubList(r);
                list.SetSubList(r, CItemList(6));
            }
            list.SelectIndex(1);
            list.DeleteItem(INT_MAX);
            list.SetItem(INT_MAX, L"z");
            list.InsertItem(0, L"y");
            EXPECT_EQ(list.items.size(), list.subLists.size());
        }
    }
}

TEST(ItemList, RandomEditsKeepTheInvariants) {
    // A fixed seed makes every run take the same 3000 edits per view size, so a failure repeats.
    std::mt19937 random(4711);
    for (int size : {1, 3, 6, 9}) {
        CItemList list(size);
        for (int step = 0; step < 3000; ++step) {
            // Rows range over -3..12, covering rows before the view, inside it and past the end
            // for views of up to 9 rows.
            const int r = static_cast<int>(random() % 16) - 3;
            switch (random() % 6) {
            case 0:
                list.SetItem(r, L"s");
                break;
            case 1:
                list.SetItem(20000, L"a");
                break;
            case 2:
                list.InsertItem(r, L"i");
                break;
            case 3:
                list.DeleteItem(r);
                break;
            case 4:
                // Adding the view start turns the row into an index near the view, before, inside
                // or after it.
                list.SelectIndex(r + list.ViewStartAt);
                break;
            default:
                list.SelectOrAddSubList(ListOf(size, {L"k"}));
                break;
            }
            ExpectSound(list);
            // Stop at the first broken step so one fault is not reported thousands of times.
            if (HasFailure())
                return;
        }
    }
}

TEST(ItemList, DelayItemText) {
    EXPECT_EQ(DelayItemText(30), L"<30 ms>");
    EXPECT_EQ(DelayItemText(0), L"<0 ms>");
    EXPECT_EQ(DelayItemText(-5), L"<-5 ms>");
    // Negative delays are shown as given, down to INT_MIN.
    EXPECT_EQ(DelayItemText(INT_MIN), L"<-2147483648 ms>");
}

} // namespace
