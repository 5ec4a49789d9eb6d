// SPDX-License-Identifier: GPL-3.0-or-later
// The scroll bar's parts, hit test, drag and range adjustment, as tables.
#include "layout/ScrollBarGeometry.h"

#include <gtest/gtest.h>

namespace {

using namespace layout;

// The five parts of a bar in order along its axis, each a half-open pixel span [begin, end), so an
// empty part has begin equal to end.
struct Spans {
    AxisSpan up, pageUp, thumb, pageDown, down;
};

// Checks every part field by field rather than through an equality operator, and prints the part's
// actual span in the same half-open form when it differs.
void expectParts(const ScrollBarParts& p, const Spans& e) {
    const auto eq = [](AxisSpan a, AxisSpan b) { return a.begin == b.begin && a.end == b.end; };
    const auto show = [](AxisSpan s) {
        return "[" + std::to_string(s.begin) + "," + std::to_string(s.end) + ")";
    };
    EXPECT_TRUE(eq(p.up, e.up)) << "up " << show(p.up);
    EXPECT_TRUE(eq(p.pageUp, e.pageUp)) << "page up " << show(p.pageUp);
    EXPECT_TRUE(eq(p.thumb, e.thumb)) << "thumb " << show(p.thumb);
    EXPECT_TRUE(eq(p.pageDown, e.pageDown)) << "page down " << show(p.pageDown);
    EXPECT_TRUE(eq(p.down, e.down)) << "down " << show(p.down);
}

TEST(ScrollBarGeometry, PartsAlongTheAxis) {
    // Track 100, cells of 16: 68 pixels between the arrows.
    struct Case {
        const char* what;
        int length;
        // The five values are, in order, nMin, nMax, nPage, nPos and a track position; a track
        // position of -1 leaves the thumb at nPos.
        ScrollInfo info;
        ThumbRule rule;
        Spans parts;
    };
    // Two rows need a worked example. Travel is 68 - 6 = 62 pixels for 100 - 10 = 90 positions, so
    // track position 45 puts the thumb at 16 + 31 = 47. With length 37, the two arrows leave 37 -
    // 32 = 5 pixels, fewer than the shortest thumb of 6, so that row has no thumb.
    const Case cases[] = {
        {"thumb at the top, shortest thumb is 6",
         100,
         {0, 99, 10, 0, -1},
         ThumbRule::Paint,
         {{0, 16}, {16, 16}, {16, 22}, {22, 84}, {84, 100}}},
        {"thumb at the bottom",
         100,
         {0, 99, 10, 90, -1},
         ThumbRule::Paint,
         {{0, 16}, {16, 78}, {78, 84}, {84, 84}, {84, 100}}},
        {"half a page in the middle",
         100,
         {0, 99, 50, 25, -1},
         ThumbRule::Paint,
         {{0, 16}, {16, 33}, {33, 67}, {67, 84}, {84, 100}}},
        {"a drag shows the track position",
         100,
         {0, 99, 10, 0, 45},
         ThumbRule::Paint,
         {{0, 16}, {16, 47}, {47, 53}, {53, 84}, {84, 100}}},
        {"a range not starting at 0 ends at the bottom too",
         100,
         {10, 109, 10, 100, -1},
         ThumbRule::Paint,
         {{0, 16}, {16, 78}, {78, 84}, {84, 84}, {84, 100}}},
        {"a position past the end keeps the thumb in the track",
         100,
         {0, 99, 10, 500, -1},
         ThumbRule::Paint,
         {{0, 16}, {16, 78}, {78, 84}, {84, 84}, {84, 100}}},
        {"nothing to scroll: no thumb, page areas meet in the middle",
         100,
         {0, 9, 10, 0, -1},
         ThumbRule::Paint,
         {{0, 16}, {16, 50}, {50, 50}, {50, 84}, {84, 100}}},
        {"nothing to scroll: the hit-test thumb is the page",
         100,
         {0, 9, 10, 0, -1},
         ThumbRule::HitTest,
         {{0, 16}, {16, 16}, {16, 84}, {84, 84}, {84, 100}}},
        {"page larger than the range",
         100,
         {0, 4, 10, 0, -1},
         ThumbRule::HitTest,
         {{0, 16}, {16, 16}, {16, 84}, {84, 84}, {84, 100}}},
        {"empty range",
         100,
         {0, -1, 5, 0, -1},
         ThumbRule::Paint,
         {{0, 16}, {16, 50}, {50, 50}, {50, 84}, {84, 100}}},
        {"empty range, hit test",
         100,
         {0, -1, 0, 0, -1},
         ThumbRule::HitTest,
         {{0, 16}, {16, 16}, {16, 84}, {84, 84}, {84, 100}}},
        {"free of 5: no thumb, arrows whole",
         37,
         {0, 99, 10, 0, -1},
         ThumbRule::HitTest,
         {{0, 16}, {16, 16}, {16, 16}, {16, 21}, {21, 37}}},
        {"shorter than two arrows: half each",
         20,
         {0, 99, 10, 0, -1},
         ThumbRule::Paint,
         {{0, 10}, {10, 10}, {10, 10}, {10, 10}, {10, 20}}},
        {"odd length under two arrows",
         21,
         {0, 99, 10, 0, -1},
         ThumbRule::Paint,
         {{0, 10}, {10, 10}, {10, 10}, {10, 11}, {11, 21}}},
        {"no length",
         0,
         {0, 99, 10, 0, -1},
         ThumbRule::Paint,
         {{0, 0}, {0, 0}, {0, 0}, {0, 0}, {0, 0}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Every case uses arrow cells of 16 pixels. SCOPED_TRACE adds the case's description to
        // any failure from expectParts.
        expectParts(scrollBarParts(c.length, 16, c.info, c.rule), c.parts);
    }
}

TEST(ScrollBarGeometry, HitTest) {
    const ScrollInfo top{0, 99, 10, 0, -1};     // thumb [16, 22)
    const ScrollInfo middle{0, 99, 10, 45, -1}; // thumb [47, 53)
    const ScrollInfo nothing{0, 9, 10, 0, -1};
    struct Case {
        int length;
        ScrollInfo info;
        int along;
        int part;
    };
    // Part ends are exclusive, so pixel 22 of the top case lies past the thumb's [16, 22). A point
    // before the bar gives kNoScrollPart, and one past its end still counts as the down arrow.
    // With no thumb (length 37), pixel 16 falls to page up or page down by the position.
    const Case cases[] = {
        {100, top, -1, kNoScrollPart},     {100, top, 0, SB_LINEUP},
        {100, top, 15, SB_LINEUP},         {100, top, 16, SB_THUMBTRACK},
        {100, top, 21, SB_THUMBTRACK},     {100, top, 22, SB_PAGEDOWN},
        {100, top, 83, SB_PAGEDOWN},       {100, top, 84, SB_LINEDOWN},
        {100, top, 99, SB_LINEDOWN},       {100, top, 500, SB_LINEDOWN},
        {100, middle, 16, SB_PAGEUP},      {100, middle, 46, SB_PAGEUP},
        {100, middle, 47, SB_THUMBTRACK},  {100, middle, 53, SB_PAGEDOWN},
        {100, nothing, 50, SB_THUMBTRACK}, {37, middle, 16, SB_PAGEUP},
        {37, top, 16, SB_PAGEDOWN},        {37, top, 21, SB_LINEDOWN},
        {20, top, 9, SB_LINEUP},           {20, top, 10, SB_LINEDOWN},
    };
    // The failure message gives length, point and position, because the table's rows carry no
    // description.
    for (const auto& c : cases)
        EXPECT_EQ(scrollBarHitTest(c.length, 16, c.info, c.along), c.part)
            << "length " << c.length << " at " << c.along << " pos " << c.info.nPos;
}

TEST(ScrollBarGeometry, DragPositions) {
    // 62 pixels of thumb travel for 90 positions.
    const ScrollInfo list{0, 99, 10, 0, -1};
    struct Case {
        const char* what;
        int length;
        ScrollInfo info;
        int start, delta, position;
    };
    // Positions stop at nMin and at the last page start, nMax - nPage + 1 = 90. A range from 10
    // moves 62 pixels to 10 + 90 = 100.
    const Case cases[] = {
        {"half way", 100, list, 0, 31, 45},
        {"back up", 100, list, 45, -31, 0},
        {"above the top stays at nMin", 100, list, 10, -100, 0},
        {"past the end stays at the last page", 100, list, 80, 1000, 90},
        {"nothing to scroll moves nothing", 100, {0, 9, 10, 0, -1}, 0, 30, 0},
        {"a range not starting at 0", 100, {10, 109, 10, 10, -1}, 10, 62, 100},
    };
    for (const auto& c : cases)
        EXPECT_EQ(scrollBarDragPosition(c.length, 16, c.info, c.start, c.delta), c.position)
            << c.what;
}

TEST(ScrollBarGeometry, RangeAdjustmentKeepsThePositionOnAPage) {
    struct Case {
        int rows;
        ScrollInfo before;
        int nMax, nPos;
    };
    // Rows are added to nMax. nPos is then pulled back to the last page start: -5 gives nMax 14,
    // whose last page starts at 14 - 10 + 1 = 5. A range falling below one page becomes exactly
    // one page (nMax 9 for nPage 10), with nPos 0.
    const Case cases[] = {
        {+5, {0, 19, 10, 10, -1}, 24, 10},
        {-5, {0, 19, 10, 10, -1}, 14, 5},
        {-30, {0, 19, 10, 10, -1}, 9, 0}, // below zero: one page
        {-1, {0, 5, 10, 0, -1}, 4, 0},
    };
    for (const auto& c : cases) {
        const ScrollInfo after = adjustScrollRange(c.before, c.rows);
        EXPECT_EQ(after.nMax, c.nMax) << c.rows;
        EXPECT_EQ(after.nPos, c.nPos) << c.rows;
        // The page size is never changed by the adjustment.
        EXPECT_EQ(after.nPage, c.before.nPage);
    }
}

TEST(ScrollBarGeometry, SkinColumnsPerOrientation) {
    const int parts[] = {SB_LINEUP, SB_LINEDOWN, SB_THUMBTRACK, SB_PAGEUP, SB_PAGEDOWN};
    // Vertical parts use columns 0 to 3 and horizontal parts columns 4 to 7. Page up and page down
    // share one column in each orientation.
    const int vertical[] = {0, 1, 2, 3, 3};
    const int horizontal[] = {4, 5, 6, 7, 7};
    // The two tables are indexed in step with parts, so the three arrays must keep the same order
    // and all five entries.
    for (int i = 0; i < 5; ++i) {
        EXPECT_EQ(scrollSkinColumn(parts[i], true), vertical[i]);
        EXPECT_EQ(scrollSkinColumn(parts[i], false), horizontal[i]);
    }
}

} // namespace
