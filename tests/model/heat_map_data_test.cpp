// SPDX-License-Identifier: GPL-3.0-or-later
// The press counters as the counts window shows and saves them: which keys
// are listed as most and least used, the colour each key gets, and the CSV
// file's bytes and its save.
#include "model/heatmap/CountsCsv.h"
#include "model/heatmap/HeatRamp.h"
#include "model/heatmap/PressRanking.h"
#include "tests/support/temp_dir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sys/stat.h>
#include <utility>
#include <vector>

namespace heatmap {

// Readable ranks in failures.
void PrintTo(const RankedKey& r, std::ostream* out) {
    *out << "key " << r.key << ": " << r.count;
}

} // namespace heatmap

namespace {

using namespace heatmap;

// Every key at `rest`, then the keys named set to their counts.
KeyCounts countsOf(PressCount rest, std::initializer_list<std::pair<int, PressCount>> set) {
    // Slot numbers are key numbers, cast straight to the array index; the pairs are applied in
    // order after the fill, so a key named twice keeps its last count.
    KeyCounts counts;
    counts.fill(rest);
    for (const auto& [key, count] : set)
        counts[static_cast<std::size_t>(key)] = count;
    return counts;
}

KeyCounts countsOfIndex() {
    // The braces zero every slot, slot 0 included, which the loop skips because keys are numbered
    // from 1; each key then counts its own number, so key 104 is the hottest at 104 and key 1 the
    // coolest pressed key at 1.
    KeyCounts counts{};
    for (int k = 1; k <= kKeys; ++k)
        counts[static_cast<std::size_t>(k)] = k;
    return counts;
}

// Expected least-used entries for keys left at zero, in the order given, which the cases keep
// ascending to match the key-order rule for ties.
std::vector<RankedKey> zeros(std::initializer_list<int> keys) {
    std::vector<RankedKey> out;
    for (int k : keys)
        out.push_back({k, 0});
    return out;
}

TEST(PressRanking, ListsTheMostAndLeastUsedKeysWithTiesInKeyOrder) {
    struct Case {
        const char* name;
        KeyCounts counts;
        std::vector<RankedKey> most;
        std::vector<RankedKey> least;
        PressCount hottest;
    };
    // Traced for the first case: keys 3, 5 and 9 tie at 7 and are listed in key order, key 2
    // follows at 1, and zero counts stay out of the most-used list but fill the ten least-used
    // places from key 1, skipping the pressed keys; in the tie case, eleven keys at 2 are cut at
    // the tenth place by key number, so keys 10 and 11 are left out.
    const Case cases[] = {
        {"equal counts keep key order in both lists",
         countsOf(0, {{9, 7}, {3, 7}, {5, 7}, {2, 1}}),
         {{3, 7}, {5, 7}, {9, 7}, {2, 1}},
         zeros({1, 4, 6, 7, 8, 10, 11, 12, 13, 14}),
         7},
        {"keys never read are in neither list",
         countsOf(kCountNotRead, {{30, 5}, {10, 5}, {20, 0}}),
         {{10, 5}, {30, 5}},
         {{20, 0}, {10, 5}, {30, 5}},
         5},
        {"nothing read", countsOf(kCountNotRead, {}), {}, {}, 0},
        {"nothing pressed: none is most used, all are least used",
         countsOf(0, {}),
         {},
         zeros({1, 2, 3, 4, 5, 6, 7, 8, 9, 10}),
         0},
        {"every key different: ten of each end",
         countsOfIndex(),
         {{104, 104},
          {103, 103},
          {102, 102},
          {101, 101},
          {100, 100},
          {99, 99},
          {98, 98},
          {97, 97},
          {96, 96},
          {95, 95}},
         {{1, 1}, {2, 2}, {3, 3}, {4, 4}, {5, 5}, {6, 6}, {7, 7}, {8, 8}, {9, 9}, {10, 10}},
         104},
        {"the largest count and a tie at the tenth place",
         countsOf(kCountNotRead, {{104, INT_MAX},
                                  {1, 2},
                                  {2, 2},
                                  {3, 2},
                                  {4, 2},
                                  {5, 2},
                                  {6, 2},
                                  {7, 2},
                                  {8, 2},
                                  {9, 2},
                                  {10, 2},
                                  {11, 2},
                                  {12, 1}}),
         {{104, INT_MAX}, {1, 2}, {2, 2}, {3, 2}, {4, 2}, {5, 2}, {6, 2}, {7, 2}, {8, 2}, {9, 2}},
         {{12, 1}, {1, 2}, {2, 2}, {3, 2}, {4, 2}, {5, 2}, {6, 2}, {7, 2}, {8, 2}, {9, 2}},
         INT_MAX},
        // The keyboard counts in 32 unsigned bits: 2^31 and above are counts.
        {"counts of 2^31 and more rank above every smaller one",
         countsOf(0, {{5, 2147483648}, {6, 4294967295}, {7, INT_MAX}, {8, 1}}),
         {{6, 4294967295}, {5, 2147483648}, {7, INT_MAX}, {8, 1}},
         zeros({1, 2, 3, 4, 9, 10, 11, 12, 13, 14}),
         4294967295},
        {"every counter at the highest count",
         countsOf(kHighestCount, {}),
         {{1, kHighestCount},
          {2, kHighestCount},
          {3, kHighestCount},
          {4, kHighestCount},
          {5, kHighestCount},
          {6, kHighestCount},
          {7, kHighestCount},
          {8, kHighestCount},
          {9, kHighestCount},
          {10, kHighestCount}},
         {{1, kHighestCount},
          {2, kHighestCount},
          {3, kHighestCount},
          {4, kHighestCount},
          {5, kHighestCount},
          {6, kHighestCount},
          {7, kHighestCount},
          {8, kHighestCount},
          {9, kHighestCount},
          {10, kHighestCount}},
         kHighestCount},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Ranking ranking = rankKeys(c.counts);
        EXPECT_EQ(ranking.most, c.most);
        EXPECT_EQ(ranking.least, c.least);
        // The hottest count ignores keys never read: with nothing read it is 0, not the marker
        // value.
        EXPECT_EQ(hottestCount(c.counts), c.hottest);
    }
}

// Relative luminance of an sRGB colour (0 black .. 1 white).
double luminance(Rgb c) {
    // Undoes the sRGB transfer curve per channel: below 0.04045 the curve is linear, above it a
    // 2.4 power, so 255 maps to 1.0 and 0 to 0.0.
    const auto linear = [](std::uint8_t v) {
        const double s = v / 255.0;
        return s <= 0.04045 ? s / 12.92 : std::pow((s + 0.055) / 1.055, 2.4);
    };
    // The channel weights sum to 1, so white scores 1 and full green alone about 0.72.
    return 0.2126 * linear(c.r) + 0.7152 * linear(c.g) + 0.0722 * linear(c.b);
}

TEST(HeatRamp, AHotterKeyIsNeverDarkerAndTheHottestIsFarFromTheCoolest) {
    for (const PressCount hottest :
         {PressCount{1}, PressCount{2}, PressCount{7}, PressCount{1000}, PressCount{250000},
          PressCount{INT_MAX}, PressCount{2147483648}, kHighestCount}) {
        SCOPED_TRACE(hottest);
        // The two ends of the ramp for this hottest count: an unpressed key and the hottest key
        // itself.
        const Rgb coolest = heatColour(0, hottest);
        const Rgb hot = heatColour(hottest, hottest);
        EXPECT_NE(hot, coolest);
        // The ends must differ by more than half of the 0..1 luminance range, not just in colour.
        EXPECT_GT(luminance(hot) - luminance(coolest), 0.5);
        // Every count up to a few thousand, then about a hundred per doubling.
        double previous = -1.0;
        // After 4096 the step is count/128, so 4096 goes to 4128 and each doubling takes about 89
        // steps; the loop ends once a step passes hottest.
        for (PressCount count = 0; count <= hottest;
             count = count < 4096 ? count + 1 : count + count / 128) {
            const double l = luminance(heatColour(count, hottest));
            // ASSERT stops at the first darker colour, so one break in the ramp reports a single
            // count.
            ASSERT_GE(l, previous) << "count " << count;
            previous = l;
        }
        // From 2 up the half count is at least 1, so this compares two pressed keys and the top
        // half of the ramp must still brighten.
        if (hottest >= 2) {
            EXPECT_GT(luminance(hot), luminance(heatColour(hottest / 2, hottest)));
        }
    }
    // Nothing pressed: every key is at the cold end.
    EXPECT_EQ(heatColour(0, 0), rampColour(0.0));
}

TEST(HeatRamp, KeysNeverReadGetAColourTheRampNeverTakes) {
    // The ramp is never a grey, so no count can pass for a key not read.
    for (int i = 0; i <= 1000; ++i) {
        // Levels 0.000 to 1.000 in steps of 0.001; the spread is the gap between the largest and
        // smallest channel, 0 for any grey.
        const Rgb c = rampColour(i / 1000.0);
        const int spread = std::max({c.r, c.g, c.b}) - std::min({c.r, c.g, c.b});
        ASSERT_GE(spread, 30) << "level " << i / 1000.0;
    }
    // Equal channels make the not-read colour a grey with a spread of 0, below the 30 that every
    // ramp level keeps.
    EXPECT_EQ(kNotReadColour.r, kNotReadColour.g);
    EXPECT_EQ(kNotReadColour.g, kNotReadColour.b);
}

// Names as plain as the tail of the file: "K<key>".
KeyNames plainNames() {
    // Slot 0 stays empty, matching the key numbering from 1 that the counts use.
    KeyNames names;
    for (int k = 1; k <= kKeys; ++k)
        names[static_cast<std::size_t>(k)] = L"K" + std::to_wstring(k);
    return names;
}

TEST(CountsCsv, HeaderThenOneLinePerKeyQuotedWhereNeeded) {
    KeyNames names = plainNames();
    names[1] = L"Esc";
    names[2] = L"a,b";
    names[3] = L"say \"hi\"";
    names[4] = L"한";
    names[5] = L"two\nlines";
    const KeyCounts counts = countsOf(
        0,
        {{1, 5}, {3, kCountNotRead}, {4, 2147483647}, {5, 12}, {6, 2147483648}, {7, 4294967295}});
    // Only names with a comma, a quote or a line break are quoted, with inner quotes doubled; the
    // newline inside quotes stays bare while lines end in CRLF; a key never read leaves the count
    // empty; counts above INT_MAX are written unsigned; the Korean name becomes its three UTF-8
    // bytes.
    std::string expected = "key,name,count\r\n"
                           "1,Esc,5\r\n"
                           "2,\"a,b\",0\r\n"
                           "3,\"say \"\"hi\"\"\",\r\n"
                           "4,\xED\x95\x9C,2147483647\r\n"
                           "5,\"two\nlines\",12\r\n"
                           "6,K6,2147483648\r\n"
                           "7,K7,4294967295\r\n";
    // Keys from 8 up have no set count, so they print 0 under their plain names.
    for (int k = 8; k <= kKeys; ++k)
        expected += std::to_string(k) + ",K" + std::to_string(k) + ",0\r\n";
    EXPECT_EQ(countsCsv(counts, names), expected);
}

std::string contentOf(const std::string& path) {
    // Binary mode keeps CRLF as written, so the comparison sees the exact bytes.
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

TEST(CountsCsv, SavesTheExactBytesAndReplacesAnOlderFile) {
    testing_support::TempDir dir;
    const std::string csv = countsCsv(countsOfIndex(), plainNames());
    const std::string path = dir.file("counts.csv");
    // A longer older file means that a save which overwrote in place without truncating would
    // leave old bytes at the end.
    std::ofstream(path) << "an older file, longer than nothing";
    std::wstring error;
    // The error text is wide, so its size is what the failure prints.
    ASSERT_TRUE(saveCountsCsv(std::filesystem::path(path).wstring(), csv, error)) << error.size();
    EXPECT_EQ(contentOf(path), csv);
    EXPECT_EQ(dir.entries(), 1u) << "no temporary file or backup left beside it";
}

TEST(CountsCsv, ASaveToAnythingButARegularFileIsRefusedAndWritesNothing) {
    testing_support::TempDir dir;
    const std::string csv = countsCsv(countsOfIndex(), plainNames());
    const std::string fifo = dir.file("pipe.csv");
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    const std::string folder = dir.file("folder.csv");
    std::filesystem::create_directory(folder);
    const std::string linkToFifo = dir.file("link.csv");
    std::filesystem::create_symlink(fifo, linkToFifo);
    const std::string missing = dir.file("no-such-folder/counts.csv");
    // A pipe, a folder, a link to the pipe and a path whose folder does not exist: each must fail
    // with an error message.
    for (const std::string& path : {fifo, folder, linkToFifo, missing}) {
        SCOPED_TRACE(path);
        std::wstring error;
        EXPECT_FALSE(saveCountsCsv(std::filesystem::path(path).wstring(), csv, error));
        EXPECT_FALSE(error.empty());
    }
    EXPECT_TRUE(std::filesystem::is_fifo(fifo));
    EXPECT_TRUE(std::filesystem::is_empty(folder));
    EXPECT_TRUE(std::filesystem::is_symlink(linkToFifo));
    // The pipe, the folder and the link: the missing folder was not created.
    EXPECT_EQ(dir.entries(), 3u) << "nothing written beside them";
}

} // namespace
