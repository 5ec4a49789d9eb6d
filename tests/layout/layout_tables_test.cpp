// SPDX-License-Identifier: GPL-3.0-or-later
// The windows' element tables: sizes, the keys of the keyboard pictures, the
// labels over their buttons and the differences between the two models.
#include "keytables/KeyTables.h"
#include "layout/ElementIds.h"
#include "layout/SkinImages.h"
#include "layout/WindowLayouts.h"
#include "tests/support/traits_param.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <set>
#include <string>
#include <tuple>

namespace {

using layout::Rect;
using layout::SkinElement;
using layout::Window;
namespace mainwin = layout::mainwin;
namespace keyeditor = layout::keyeditor;
namespace backlightwin = layout::backlightwin;
namespace multiselectwin = layout::multiselectwin;
namespace progresswin = layout::progresswin;
namespace firmwarewin = layout::firmwarewin;

// The device types the models' tables are drawn for: each model's own product.
constexpr int kVanta = hwi::traitsOfModel(hwi::Model::Vanta).deviceType;
// Both device types are computed at compile time from the traits table. The tests below therefore
// follow whatever product type that table gives each model, rather than repeating the numbers.
constexpr int kCorv = hwi::traitsOfModel(hwi::Model::Corv).deviceType;

// Rectangles are half-open here: right and bottom lie one past the last pixel. Shared edges
// therefore do not count as overlap. For example, a {0,0,10,10} and b {10,0,20,10} give b.left 10
// < a.right 10, which is false, so the result is no overlap.
bool overlap(const Rect& a, const Rect& b) {
    return a.left < b.right && b.left < a.right && a.top < b.bottom && b.top < a.bottom;
}

// Width and height of the intersection are each the smaller far edge minus the larger near edge. A
// zero or negative result means the rectangles are disjoint on that axis. For example, {0,0,10,10}
// and {5,5,20,20} give w = 10 - 5 = 5 and h = 5, so the area is 25.
int overlapArea(const Rect& a, const Rect& b) {
    const int w = std::min(a.right, b.right) - std::max(a.left, b.left);
    const int h = std::min(a.bottom, b.bottom) - std::max(a.top, b.top);
    return w > 0 && h > 0 ? w * h : 0;
}

// A button and its label may carry the same ID, as the backlight table's do, so the isLabel flag
// picks which one is wanted. Any non-zero isLabel counts as a label. The first match in array
// order is returned, as a pointer into the vector, so the vector must outlive it.
const SkinElement* find(const std::vector<SkinElement>& table, int id, bool isLabel) {
    for (const SkinElement& e : table)
        if (e.id == id && (e.isLabel != 0) == isLabel)
            return &e;
    return nullptr;
}

// The first element in array order that takes clicks at (x, y): the hit test
// the dialogs run.
const SkinElement* hit(const std::vector<SkinElement>& table, int x, int y) {
    // Slots with an ID of zero or less, and every label, are skipped. A label drawn over its
    // button therefore never takes the click. Where clickable rectangles overlap, the one earlier
    // in the array wins.
    for (const SkinElement& e : table)
        if (e.id > 0 && !e.isLabel && e.rect.contains(x, y))
            return &e;
    return nullptr;
}

// A language the element has no entry for reads as an empty string. This lets buttons, which carry
// no text, be checked against L"".
std::wstring text(const SkinElement& e, const std::string& language) {
    auto it = e.text.find(language);
    return it == e.text.end() ? std::wstring() : it->second;
}

// One row per window and model to check. The make pointer takes a device type so every window
// builder fits one signature.
struct TableCase {
    const char* name;
    Window window;
    int deviceType;
    std::vector<SkinElement> (*make)(int deviceType);
};

// The progress, firmware, backlight and multi-select builders take no device type. These wrappers
// ignore the argument so they can sit in kTables.
std::vector<SkinElement> progress(int) {
    return layout::progressElements();
}
std::vector<SkinElement> firmware(int) {
    return layout::firmwareElements();
}
std::vector<SkinElement> backlight(int) {
    return layout::backlightElements();
}
std::vector<SkinElement> multiSelect(int) {
    return layout::multiSelectElements();
}
// Wraps the one-argument overload, which yields the table with every page filled. The two-argument
// form, used further down, selects a single page.
std::vector<SkinElement> keyEditor(int device) {
    return layout::keyEditorElements(device);
}

// The main window and key editor are listed for both models because their tables differ between
// models. The other windows are built the same way for any device, so kVanta is passed only to
// fill the field.
const TableCase kTables[] = {
    {"main Vanta", Window::Main, kVanta, layout::mainWindowElements},
    {"main Corv", Window::Main, kCorv, layout::mainWindowElements},
    {"progress", Window::Progress, kVanta, progress},
    {"firmware", Window::Firmware, kVanta, firmware},
    {"key editor Vanta", Window::KeyEditor, kVanta, keyEditor},
    {"key editor Corv", Window::KeyEditor, kCorv, keyEditor},
    {"backlight", Window::Backlight, kVanta, backlight},
    {"multi-select", Window::MultiSelect, kVanta, multiSelect},
};

// Counts the slots that hold an element. Placeholder slots carry an ID below 1 and are not
// counted, but they still take up array length.
int filled(const std::vector<SkinElement>& table) {
    return static_cast<int>(
        std::count_if(table.begin(), table.end(), [](const SkinElement& e) { return e.id > 0; }));
}

// Runs over every row of kTables and checks the slot count, non-empty rectangles and placement
// inside the rounded window shape.
TEST(WindowTables, HaveTheirArraySizeAndLieInsideTheWindowOutline) {
    for (const TableCase& c : kTables) {
        // Names the table in any failure message from the nested checks.
        SCOPED_TRACE(c.name);
        const auto info = layout::windowInfo(c.window, c.deviceType);
        const auto table = c.make(c.deviceType);
        // An ASSERT ends the whole test, so a size mismatch in one table stops the tables after it
        // from being checked.
        ASSERT_EQ(static_cast<int>(table.size()), info.elementCount);
        int used = 0;
        for (const SkinElement& e : table) {
            // Placeholder slots have no meaningful rectangle to check.
            if (e.id < 1)
                continue;
            ++used;
            SCOPED_TRACE(e.id);
            // Because right and bottom are exclusive, the corner loop below tests right - 1 and
            // bottom - 1 as the last pixels. An element with zero width or height would have no
            // pixel at all, so these two checks come first.
            EXPECT_LT(e.rect.left, e.rect.right);
            EXPECT_LT(e.rect.top, e.rect.bottom);
            // Every corner pixel of the element lies inside the shape.
            for (int x : {e.rect.left, e.rect.right - 1})
                for (int y : {e.rect.top, e.rect.bottom - 1})
                    EXPECT_TRUE(layout::insideOutline(c.window, x, y)) << x << "," << y;
        }
        // A table made only of placeholders would pass every check above, so at least one real
        // element is required.
        EXPECT_GT(used, 0);
    }
}

TEST(WindowTables, FillAsManySlotsAsTheirElementListsHold) {
    // A table longer than its array would lose its last elements.
    // The main window's last two are the Counts button and its label.
    EXPECT_EQ(filled(layout::mainWindowElements(kVanta)), 128);
    // The Corv fills 2 fewer slots than the Vanta's 128: its backlight button and label slots are
    // left empty, as the Corv test further down shows. The array length stays 128.
    EXPECT_EQ(filled(layout::mainWindowElements(kCorv)), 126);
    const auto main = layout::mainWindowElements(kVanta);
    // The Vanta fills all 128 slots, so indexes 126 and 127 are the final two.
    EXPECT_EQ(main[126].id, mainwin::kReadCountersButton);
    EXPECT_EQ(main[127].id, mainwin::kCountersLabel);
    EXPECT_EQ(filled(layout::progressElements()), 5);
    EXPECT_EQ(filled(layout::firmwareElements()), 11);
    // The key editor has 218 slots but fills only 205 on the Vanta. The Corv fills one fewer
    // because it has no colour-swap icon, as KeyEditorTable checks.
    EXPECT_EQ(filled(layout::keyEditorElements(kVanta)), 205);
    EXPECT_EQ(filled(layout::keyEditorElements(kCorv)), 204);
    EXPECT_EQ(filled(layout::backlightElements()), 120);
    EXPECT_EQ(filled(layout::multiSelectElements()), 108);
}

TEST(WindowTables, ColourKeysAndCounts) {
    // Each window's colour key is pinned. Progress, firmware and key editor share one value;
    // backlight and multi-select share another.
    EXPECT_EQ(layout::windowInfo(Window::Main, kVanta).colourKey, 0xFF0000u);
    EXPECT_EQ(layout::windowInfo(Window::Progress, kVanta).colourKey, 0x0000FFu);
    EXPECT_EQ(layout::windowInfo(Window::Firmware, kVanta).colourKey, 0x0000FFu);
    EXPECT_EQ(layout::windowInfo(Window::KeyEditor, kVanta).colourKey, 0x0000FFu);
    EXPECT_EQ(layout::windowInfo(Window::Backlight, kVanta).colourKey, 0xFF0301u);
    EXPECT_EQ(layout::windowInfo(Window::MultiSelect, kVanta).colourKey, 0xFF0301u);
    // The Corv's main table has the same slot count as the Vanta's even though it fills only 126
    // of them.
    EXPECT_EQ(layout::windowInfo(Window::Main, kCorv).elementCount, 128);
    EXPECT_EQ(layout::windowInfo(Window::KeyEditor, kVanta).elementCount, 218);
    EXPECT_EQ(layout::windowInfo(Window::Backlight, kVanta).elementCount, 120);
    EXPECT_EQ(layout::windowInfo(Window::MultiSelect, kVanta).elementCount, 108);
}

TEST(WindowOutline, RoundsTheCornersAndHoldsTheEdges) {
    const auto info = layout::windowInfo(Window::Main, kVanta);
    // Both the top-left and the bottom-right corner pixels fall outside because the corners are
    // rounded.
    EXPECT_FALSE(layout::insideOutline(Window::Main, 0, 0));
    EXPECT_FALSE(layout::insideOutline(Window::Main, info.width - 1, info.height - 1));
    // x equal to the width is already outside, so the width is exclusive like the element
    // rectangles. Negative coordinates are outside too.
    EXPECT_FALSE(layout::insideOutline(Window::Main, info.width, 300));
    EXPECT_FALSE(layout::insideOutline(Window::Main, -1, 300));
    // At mid height the very first and last columns are inside, so the straight edges have no
    // inset.
    EXPECT_TRUE(layout::insideOutline(Window::Main, 0, 300));
    EXPECT_TRUE(layout::insideOutline(Window::Main, info.width - 1, 300));
    // The bottom row is inside at x 600, away from the corners.
    EXPECT_TRUE(layout::insideOutline(Window::Main, 600, info.height - 1));
    EXPECT_TRUE(layout::insideOutline(Window::Main, 30, 30));
    // The four corners are mirror images of each other.
    const int r = layout::outlineRadius(Window::Main);
    // Covers the r by r square at the top-left corner. Each point is compared with its mirror
    // across the vertical centre line (x becomes width - 1 - x) and across the horizontal one.
    for (int x = 0; x < r; ++x)
        for (int y = 0; y < r; ++y) {
            const bool in = layout::insideOutline(Window::Main, x, y);
            EXPECT_EQ(in, layout::insideOutline(Window::Main, info.width - 1 - x, y));
            EXPECT_EQ(in, layout::insideOutline(Window::Main, x, info.height - 1 - y));
        }
}

// The tables of each product: those of the model it behaves as.
class TablesOfProduct : public testing::TestWithParam<hwi::DeviceTraits> {};

// Creates one test instance per row of kDeviceTraits, named by productName. A product added to
// that table is covered by every TEST_P below without further changes.
INSTANTIATE_TEST_SUITE_P(EveryProduct, TablesOfProduct, testing::ValuesIn(hwi::kDeviceTraits),
                         testing_support::productName);

TEST_P(TablesOfProduct, MainWindowHoldsEveryKeyOnceInKeyIndexOrder) {
    const auto table = layout::mainWindowElements(GetParam().deviceType);
    std::vector<int> keyOrder;
    for (const SkinElement& e : table) {
        // IDs from kFirstKeyElement upward are keys; everything below is a button or a label.
        if (e.id < layout::kFirstKeyElement)
            continue;
        // The element ID must be derived from the key index. Code that maps a key index to its
        // slot relies on this.
        EXPECT_EQ(e.id, layout::keyElementId(e.keyIndex));
        EXPECT_FALSE(e.isLabel);
        // Each key must exist in the key catalogue. The key's text is the catalogue's cap in both
        // languages, and its zh-CN tip is the catalogue name.
        const auto* cap = keytables::FindCatalogueKey(e.keyIndex);
        ASSERT_NE(cap, nullptr);
        EXPECT_EQ(text(e, "zh-CN"), cap->cap);
        EXPECT_EQ(text(e, "en-US"), cap->cap);
        EXPECT_EQ(e.tip.at("zh-CN"), cap->name);
        keyOrder.push_back(e.keyIndex);
    }
    // Exactly 104 keys.
    ASSERT_EQ(keyOrder.size(), 104u);
    // The keys must appear in key index order with no gaps. For example, keyOrder[0] must be key 1
    // and keyOrder[103] key 104.
    for (int k = 1; k <= 104; ++k)
        EXPECT_EQ(keyOrder[static_cast<std::size_t>(k - 1)], k);
}

// The backlight settings button and its label are there exactly when the
// product has the backlight.
TEST_P(TablesOfProduct, MainWindowHasTheBacklightButtonOnlyWithTheBacklight) {
    const auto table = layout::mainWindowElements(GetParam().deviceType);
    // Comparing presence with the traits flag checks both directions. A product with the backlight
    // must have the button, and one without must not.
    EXPECT_EQ(find(table, mainwin::kBacklightButton, false) != nullptr, GetParam().backlight);
    EXPECT_EQ(find(table, mainwin::kBacklightLabel, true) != nullptr, GetParam().backlight);
}

// Each product's windows are drawn with its model's skin set.
TEST_P(TablesOfProduct, SkinImagesAreThoseOfTheModelsSet) {
    const hwi::DeviceTraits& product = GetParam();
    // The product's model chooses the skin set. The loop then checks that the lookup by device
    // type agrees with that set for every image role.
    const layout::SkinSet& set = layout::skinSetOf(product.model);
    EXPECT_EQ(set.model, product.model);
    // Image roles are walked as the integers 0 to kSkinImageCount - 1 and cast back to the enum.
    for (int r = 0; r < layout::kSkinImageCount; ++r) {
        const auto role = static_cast<layout::SkinImage>(r);
        EXPECT_EQ(layout::skinImageId(role, product.deviceType), set.id(role)) << r;
    }
}

// Without a keyboard (device type 0) and for a type the traits table does
// not hold, the windows are those of the first row's model, the Vanta.
TEST(WindowTables, WithoutAKeyboardTheFirstProductsModelIsDrawn) {
    // The first row of the traits table serves as the fallback reference.
    const int first = hwi::kDeviceTraits[0].deviceType;
    // Two tables count as the same when each slot matches in ID, label flag, all four edges and
    // tips. Texts are not compared.
    const auto same = [](const std::vector<SkinElement>& a, const std::vector<SkinElement>& b) {
        if (a.size() != b.size())
            return false;
        for (std::size_t i = 0; i < a.size(); ++i)
            if (a[i].id != b[i].id || a[i].isLabel != b[i].isLabel ||
                std::tie(a[i].rect.left, a[i].rect.top, a[i].rect.right, a[i].rect.bottom) !=
                    std::tie(b[i].rect.left, b[i].rect.top, b[i].rect.right, b[i].rect.bottom) ||
                a[i].tip != b[i].tip)
                return false;
        return true;
    };
    // Covers 0 (no keyboard) and two values outside the table, one above its row count and one
    // negative. Every one must draw the first row's model.
    for (int type : {0, static_cast<int>(hwi::kDeviceTraitsCount) + 1, -1}) {
        SCOPED_TRACE(type);
        EXPECT_TRUE(same(layout::mainWindowElements(type), layout::mainWindowElements(first)));
        EXPECT_TRUE(same(layout::keyEditorElements(type), layout::keyEditorElements(first)));
        for (int r = 0; r < layout::kSkinImageCount; ++r) {
            const auto role = static_cast<layout::SkinImage>(r);
            EXPECT_EQ(layout::skinImageId(role, type), layout::skinImageId(role, first)) << r;
        }
    }
}

// The two skin sets: the Corv has a main window and a key editor page 6 of
// its own; every other image is shared. Within a set every ID is another.
TEST(SkinSets, TheCorvsOwnImagesAndTheSharedOnes) {
    using layout::SkinImage;
    const layout::SkinSet& vanta = layout::skinSetOf(hwi::Model::Vanta);
    const layout::SkinSet& corv = layout::skinSetOf(hwi::Model::Corv);
    // Each entry pairs a role with its Vanta ID and its Corv ID. These six roles are the only ones
    // where the sets differ.
    const std::map<SkinImage, std::pair<int, int>> own = {
        {SkinImage::MainBackground, {101, 146}}, {SkinImage::MainHover, {102, 148}},
        {SkinImage::MainSelected, {103, 147}},   {SkinImage::Page6Background, {122, 151}},
        {SkinImage::Page6Hover, {123, 152}},     {SkinImage::Page6Selected, {124, 150}},
    };
    for (int r = 0; r < layout::kSkinImageCount; ++r) {
        const auto role = static_cast<SkinImage>(r);
        if (const auto it = own.find(role); it != own.end()) {
            EXPECT_EQ(vanta.id(role), it->second.first) << r;
            EXPECT_EQ(corv.id(role), it->second.second) << r;
        } else {
            // Every role not in the map must resolve to the same ID in both sets.
            EXPECT_EQ(vanta.id(role), corv.id(role)) << r;
        }
    }
    // A few shared IDs are pinned so that a shift of the whole set would be noticed.
    EXPECT_EQ(vanta.id(SkinImage::Page1Background), 107);
    EXPECT_EQ(vanta.id(SkinImage::ScrollBar), 138);
    EXPECT_EQ(vanta.id(SkinImage::MultiSelectState), 143);
    for (const layout::SkinSet& set : layout::kSkinSets) {
        // A set with a repeated ID would shrink when copied into std::set, so equal sizes mean no
        // duplicates.
        std::set<int> ids(set.ids.begin(), set.ids.end());
        EXPECT_EQ(ids.size(), set.ids.size());
    }
    // A value that is no model reads as the first set.
    EXPECT_EQ(&layout::skinSetOf(static_cast<hwi::Model>(hwi::kModelCount)), &layout::kSkinSets[0]);
}

TEST(MainWindowTable, KeysDoNotOverlapAndRightBottomEdgesAreExclusive) {
    // Checks hit-testing at pixel level on the Vanta's main window.
    const auto table = layout::mainWindowElements(kVanta);
    std::vector<const SkinElement*> keys;
    // Buttons and labels carry key index -1, so a positive key index selects only the keys.
    for (const SkinElement& e : table)
        if (e.keyIndex > 0)
            keys.push_back(&e);
    // Compares every pair once. With 104 keys that is 104 * 103 / 2 = 5356 pairs.
    for (std::size_t i = 0; i < keys.size(); ++i)
        for (std::size_t j = i + 1; j < keys.size(); ++j)
            EXPECT_FALSE(overlap(keys[i]->rect, keys[j]->rect))
                << keys[i]->keyIndex << " and " << keys[j]->keyIndex;

    struct Point {
        int x, y, key;
    };
    // Each point is paired with the key index a click there must hit, or -1 for nothing clickable.
    // (262,200) hits key 3 and (261,200) hits key 2, so the two keys meet at x 262. Likewise, key
    // 1 starts at x 124 and the space bar (key 70) ends where key 71 begins at x 587.
    const Point points[] = {
        {262, 200, 3},   {261, 200, 2},  {124, 168, 1},   {169, 215, 1},    {300, 430, 70},
        {586, 460, 70},  {587, 460, 71}, {1110, 300, 95}, {1110, 400, 104}, {1000, 430, 102},
        {1152, 300, -1}, {123, 168, -1}, {400, 190, -1}, // the gap between F4 and F5
    };
    for (const Point& p : points) {
        SCOPED_TRACE(std::to_string(p.x) + "," + std::to_string(p.y));
        const SkinElement* e = hit(table, p.x, p.y);
        // A null hit is turned into -1 so one comparison covers both outcomes.
        EXPECT_EQ(e ? e->keyIndex : -1, p.key);
    }
}

TEST(MainWindowTable, CorvHasNoBacklightButtonAndMovesReadAllAndUpdateLeft) {
    const auto vanta = layout::mainWindowElements(kVanta);
    const auto corv = layout::mainWindowElements(kCorv);
    // These are ASSERTs because the Corv checks below mean something only if the Vanta has the
    // elements.
    ASSERT_NE(find(vanta, mainwin::kBacklightButton, false), nullptr);
    ASSERT_NE(find(vanta, mainwin::kBacklightLabel, true), nullptr);
    EXPECT_EQ(find(corv, mainwin::kBacklightButton, false), nullptr);
    EXPECT_EQ(find(corv, mainwin::kBacklightLabel, true), nullptr);
    // The slots stay where they are, so both tables keep the same order.
    ASSERT_EQ(vanta.size(), corv.size());
    for (std::size_t i = 0; i < vanta.size(); ++i) {
        // A slot the Corv leaves empty holds -1; every other slot must have the Vanta's ID at the
        // same index.
        if (corv[i].id != -1) {
            EXPECT_EQ(corv[i].id, vanta[i].id) << i;
        }
    }

    struct Moved {
        int id;
        bool isLabel;
        Rect vanta, corv;
    };
    // The Corv's firmware and language buttons take the rectangles the Vanta gives read-all and
    // firmware. Read-all moves to 435 to 535. The save button is listed as one element that does
    // not move.
    const Moved moved[] = {
        {mainwin::kReadAllButton, false, {540, 92, 635, 128}, {435, 92, 535, 128}},
        {mainwin::kFirmwareButton, false, {645, 92, 737, 128}, {540, 92, 635, 128}},
        {mainwin::kLanguageButton, false, {750, 92, 845, 128}, {645, 92, 737, 128}},
        {mainwin::kReadAllLabel, true, {540, 101, 635, 130}, {435, 101, 535, 130}},
        {mainwin::kFirmwareLabel, true, {645, 101, 735, 130}, {540, 101, 635, 130}},
        {mainwin::kLanguageLabel, true, {752, 101, 845, 130}, {650, 101, 735, 130}},
        {mainwin::kSaveButton, false, {15, 92, 110, 128}, {15, 92, 110, 128}},
    };
    for (const Moved& m : moved) {
        SCOPED_TRACE(m.id);
        const SkinElement* v = find(vanta, m.id, m.isLabel);
        const SkinElement* c = find(corv, m.id, m.isLabel);
        ASSERT_NE(v, nullptr);
        ASSERT_NE(c, nullptr);
        // std::tie compares all four edges in one assertion, so a failure prints both whole
        // rectangles.
        EXPECT_EQ(std::tie(v->rect.left, v->rect.top, v->rect.right, v->rect.bottom),
                  std::tie(m.vanta.left, m.vanta.top, m.vanta.right, m.vanta.bottom));
        EXPECT_EQ(std::tie(c->rect.left, c->rect.top, c->rect.right, c->rect.bottom),
                  std::tie(m.corv.left, m.corv.top, m.corv.right, m.corv.bottom));
    }
}

// Which button each label names, per window.
struct Naming {
    // ID of the label element. In the backlight and multi-select windows this is the button's own
    // ID.
    int label;
    // ID of the button the label must lie on.
    int button;
};

void expectLabelsOverButtons(const std::vector<SkinElement>& table,
                             std::initializer_list<Naming> namings) {
    for (const Naming& n : namings) {
        SCOPED_TRACE("label " + std::to_string(n.label));
        const SkinElement* l = find(table, n.label, true);
        const SkinElement* b = find(table, n.button, false);
        // On a model that has neither element, as with the Corv's backlight pair, there is nothing
        // to check. Exactly one missing is a failure.
        if (!l && !b)
            continue; // neither exists on this model
        ASSERT_NE(l, nullptr);
        ASSERT_NE(b, nullptr);
        // Most of the label lies on its button and its centre hits the button.
        EXPECT_GE(overlapArea(l->rect, b->rect) * 10, l->rect.width() * l->rect.height() * 8);
        // Integer division rounds the centre down. For example, left 540 and right 635 give 587.
        const int cx = (l->rect.left + l->rect.right) / 2;
        const int cy = (l->rect.top + l->rect.bottom) / 2;
        // hit skips labels and takes the first clickable element in array order. The centre must
        // therefore reach the named button, not another button listed earlier.
        const SkinElement* under = hit(table, cx, cy);
        ASSERT_NE(under, nullptr);
        EXPECT_EQ(under->id, n.button);
    }
}

TEST_P(TablesOfProduct, LabelsLieOverTheButtonsTheyName) {
    const int device = GetParam().deviceType;
    expectLabelsOverButtons(layout::mainWindowElements(device),
                            {{mainwin::kLanguageLabel, mainwin::kLanguageButton},
                             {mainwin::kSaveLabel, mainwin::kSaveButton},
                             {mainwin::kOpenLabel, mainwin::kOpenButton},
                             {mainwin::kClearLabel, mainwin::kClearButton},
                             {mainwin::kWriteKeysLabel, mainwin::kWriteKeysButton},
                             {mainwin::kBacklightLabel, mainwin::kBacklightButton},
                             {mainwin::kReadAllLabel, mainwin::kReadAllButton},
                             {mainwin::kFirmwareLabel, mainwin::kFirmwareButton}});
    // Each page is checked on its own table, where the other pages' slots hold -1 (see
    // OnePageKeepsItsElementsInTheirSlots). hit then sees only what that page shows.
    for (int page = 1; page <= layout::kKeyEditorPages; ++page)
        expectLabelsOverButtons(
            layout::keyEditorElements(page, device),
            {{keyeditor::kClearLabel, keyeditor::kClearButton},
             {keyeditor::kOkLabel, keyeditor::kOkButton},
             {keyeditor::kCancelLabel, keyeditor::kCancelButton},
             {keyeditor::pageTabLabel(1), keyeditor::pageTab(1)},
             {keyeditor::pageTabLabel(2), keyeditor::pageTab(2)},
             {keyeditor::pageTabLabel(3), keyeditor::pageTab(3)},
             {keyeditor::pageTabLabel(4), keyeditor::pageTab(4)},
             {keyeditor::pageTabLabel(5), keyeditor::pageTab(5)},
             {keyeditor::pageTabLabel(6), keyeditor::pageTab(6)},
             {keyeditor::pageTabLabel(7), keyeditor::pageTab(7)},
             {keyeditor::kCaptureLabel, keyeditor::kSingleCaptureButton},
             {keyeditor::kNewComboLabel, keyeditor::kNewComboButton},
             {keyeditor::kDeleteComboLabel, keyeditor::kDeleteComboButton},
             {keyeditor::kComboRecordLabel, keyeditor::kComboRecordButton},
             {keyeditor::kNewMacroLabel, keyeditor::kNewMacroButton},
             {keyeditor::kDeleteMacroLabel, keyeditor::kDeleteMacroButton},
             {keyeditor::kMacroRecordLabel, keyeditor::kMacroRecordButton},
             {keyeditor::kEmulationRecordLabel, keyeditor::kEmulationRecordButton},
             {keyeditor::kNewEmulationLabel, keyeditor::kNewEmulationButton},
             {keyeditor::kDeleteEmulationLabel, keyeditor::kDeleteEmulationButton},
             {keyeditor::mouseIconLabel(keyeditor::kMoveLeftIcon), keyeditor::kMoveLeftIcon},
             {keyeditor::mouseIconLabel(keyeditor::kFirstDelayIcon), keyeditor::kFirstDelayIcon},
             {keyeditor::kWakeUpLabel, keyeditor::kWakeUpIcon},
             {keyeditor::kSleepLabel, keyeditor::kSleepIcon},
             {keyeditor::kPowerLabel, keyeditor::kPowerIcon}});
}

TEST(WindowTables, DialogLabelsLieOverTheButtonsTheyName) {
    expectLabelsOverButtons(layout::progressElements(),
                            {{progresswin::kCancelLabel, progresswin::kCancelButton}});
    expectLabelsOverButtons(layout::firmwareElements(),
                            {{firmwarewin::kReadVersionLabel, firmwarewin::kReadVersionButton},
                             {firmwarewin::kChooseFileLabel, firmwarewin::kChooseFileButton},
                             {firmwarewin::kUpdateLabel, firmwarewin::kUpdateButton},
                             {firmwarewin::kCancelLabel, firmwarewin::kCancelButton}});
    // Here each label carries its button's ID, so both fields of a naming hold the same ID. find
    // tells the two apart by the label flag.
    expectLabelsOverButtons(layout::backlightElements(),
                            {{backlightwin::kReadButton, backlightwin::kReadButton},
                             {backlightwin::kDefaultButton, backlightwin::kDefaultButton},
                             {backlightwin::kWriteButton, backlightwin::kWriteButton},
                             {backlightwin::kCancelButton, backlightwin::kCancelButton},
                             {backlightwin::kOkButton, backlightwin::kOkButton},
                             {backlightwin::kSetAllButton, backlightwin::kSetAllButton},
                             {backlightwin::kMultiKeyButton, backlightwin::kMultiKeyButton}});
    expectLabelsOverButtons(layout::multiSelectElements(),
                            {{multiselectwin::kSetColourButton, multiselectwin::kSetColourButton}});
}

// The keys of the backlight pictures: each once, and far enough apart that
// the 2-pixel colour frame drawn around a key touches no other key.
TEST(BacklightTables, KeysAndTheirColourFramesStayApart) {
    // Both the backlight and the multi-select pictures must satisfy the same key rules.
    for (const auto& table : {layout::backlightElements(), layout::multiSelectElements()}) {
        std::vector<const SkinElement*> keys;
        for (const SkinElement& e : table) {
            if (e.id >= layout::kFirstKeyElement) {
                EXPECT_EQ(e.id, layout::keyElementId(e.keyIndex));
                keys.push_back(&e);
            }
        }
        // Exactly 104 keys, in key index order.
        ASSERT_EQ(keys.size(), 104u);
        for (std::size_t i = 0; i < keys.size(); ++i) {
            EXPECT_EQ(keys[i]->keyIndex, static_cast<int>(i) + 1);
            const Rect& r = keys[i]->rect;
            // The frame grows the key by 2 pixels on each side. With exclusive edges, a neighbour
            // must start at least 2 pixels away. For example, a key {10,10,30,30} gives the frame
            // {8,8,32,32}, so a neighbour at x 31 fails and one at x 32 passes.
            const Rect frame{r.left - 2, r.top - 2, r.right + 2, r.bottom + 2};
            // Every ordered pair is tested, so each pair is checked from both keys' frames.
            for (std::size_t j = 0; j < keys.size(); ++j) {
                if (j != i) {
                    EXPECT_FALSE(overlap(frame, keys[j]->rect))
                        << keys[i]->keyIndex << " and " << keys[j]->keyIndex;
                }
            }
        }
    }
    const auto table = layout::backlightElements();
    // A label carries its button's ID, so a click just past the button acts alike.
    const SkinElement* readLabel = find(table, backlightwin::kReadButton, true);
    ASSERT_NE(readLabel, nullptr);
    // (602,440) is pinned as a point inside the read label.
    EXPECT_TRUE(readLabel->rect.contains(602, 440));
    EXPECT_EQ(text(*find(table, backlightwin::kTitleLabel, true), "en-US"), L"BackLight Settings");
    EXPECT_EQ(
        text(*find(layout::multiSelectElements(), multiselectwin::kSetColourButton, true), "zh-CN"),
        L"색상선택");
}

TEST(KeyEditorTable, PagesModelsAndPickerCodes) {
    const auto vanta = layout::keyEditorElements(kVanta);
    const auto corv = layout::keyEditorElements(kCorv);
    // Both models use 218 slots even though they fill different numbers of them.
    ASSERT_EQ(vanta.size(), 218u);
    ASSERT_EQ(corv.size(), 218u);
    // The common elements come first, then the pages in order.
    int lastPage = 0;
    // Placeholders are skipped. Every remaining element's page must be at least that of the one
    // before it.
    for (const SkinElement& e : vanta) {
        if (e.id < 1)
            continue;
        const int page = keyeditor::pageOf(e.id);
        EXPECT_GE(page, lastPage) << e.id;
        lastPage = page;
    }
    // The last real element must belong to page 7.
    EXPECT_EQ(lastPage, 7);

    const SkinElement* colourSwap = find(vanta, keyeditor::kBackColourSwapIcon, false);
    ASSERT_NE(colourSwap, nullptr);
    EXPECT_EQ(colourSwap->hwCode, 148);
    // The Corv has no colour-swap icon. This one element is the difference between 205 and 204
    // filled slots.
    EXPECT_EQ(find(corv, keyeditor::kBackColourSwapIcon, false), nullptr);
    const SkinElement* vantaCustom = find(vanta, keyeditor::kLedCustomIcon, false);
    // The custom LED icon exists on both models with the same hardware code but a different tip
    // text.
    const SkinElement* corvCustom = find(corv, keyeditor::kLedCustomIcon, false);
    ASSERT_NE(vantaCustom, nullptr);
    ASSERT_NE(corvCustom, nullptr);
    EXPECT_EQ(vantaCustom->hwCode, 136);
    EXPECT_EQ(corvCustom->hwCode, 136);
    EXPECT_EQ(vantaCustom->tip.at("en-US"), L"Backlight Macro");
    EXPECT_EQ(corvCustom->tip.at("en-US"), L"100% all light");
    EXPECT_EQ(find(vanta, keyeditor::kFnKeyIcon, false)->tip.at("en-US"),
              L"FN key,Key's 2 layer must be set to FN");
    EXPECT_EQ(find(vanta, keyeditor::kPowerIcon, false)->hwCode, 77);
    EXPECT_EQ(find(vanta, keyeditor::kLeftDoubleClickIcon, false)->hwCode, 199);

    // Page 1 starts in single mode; the stop labels start hidden and green.
    EXPECT_EQ(find(vanta, keyeditor::kSingleModeButton, false)->selected, 1);
    // Only the single mode button starts out selected.
    EXPECT_EQ(find(vanta, keyeditor::kComboModeButton, false)->selected, 0);
    for (int id : {keyeditor::kCaptureStopLabel, keyeditor::kComboStopLabel,
                   keyeditor::kMacroStopLabel, keyeditor::kEmulationStopLabel}) {
        // Each stop label must exist, start with its text hidden and use the normal colour pinned
        // here.
        const SkinElement* stop = find(vanta, id, true);
        ASSERT_NE(stop, nullptr) << id;
        EXPECT_EQ(stop->textVisible, 0) << id;
        EXPECT_EQ(stop->normalColor, 0x00FF00u) << id;
    }
    // List rows: 6 on page 1 every 16 pixels, 9 on pages 2 and 3 every 14.
    const SkinElement* lastComboRow = find(vanta, keyeditor::comboRow(5), false);
    ASSERT_NE(lastComboRow, nullptr);
    EXPECT_EQ(lastComboRow->rect.top, 136 + 80);
    EXPECT_EQ(lastComboRow->rect.bottom, 151 + 80);
    EXPECT_EQ(lastComboRow->fontIndex, 11);
    EXPECT_EQ(lastComboRow->hasText, 1);
    // emulationKeyRow(8) is the ninth row. Its top is 114 + 8 * 14 = 226, and each row spans 13
    // pixels.
    const SkinElement* lastEmulationKeyRow = find(vanta, keyeditor::emulationKeyRow(8), false);
    ASSERT_NE(lastEmulationKeyRow, nullptr);
    EXPECT_EQ(lastEmulationKeyRow->rect.top, 114 + 112);
    EXPECT_EQ(lastEmulationKeyRow->rect.bottom, 127 + 112);
    // Page 2 has two labels with the automatic pause ID, page 3 two with the delay ID.
    EXPECT_EQ(std::count_if(vanta.begin(), vanta.end(),
                            [](auto& e) { return e.id == keyeditor::kAutoPauseLabel; }),
              2);
    EXPECT_EQ(std::count_if(vanta.begin(), vanta.end(),
                            [](auto& e) { return e.id == keyeditor::kDelayLabel; }),
              2);
}

TEST(KeyEditorTable, OnePageKeepsItsElementsInTheirSlots) {
    const auto all = layout::keyEditorElements(kVanta);
    for (int page = 1; page <= layout::kKeyEditorPages; ++page) {
        SCOPED_TRACE(page);
        // A single page's table keeps the full table's length, so every element stays at the same
        // index on every page.
        const auto one = layout::keyEditorElements(page, kVanta);
        ASSERT_EQ(one.size(), all.size());
        for (std::size_t i = 0; i < all.size(); ++i) {
            // Elements that onKeyEditorPage places on this page keep their ID; every other slot
            // becomes -1.
            const int expected = layout::onKeyEditorPage(all[i].id, page) ? all[i].id : -1;
            EXPECT_EQ(one[i].id, expected);
        }
    }
}

TEST(MainWindowTable, LabelTextsFormatsAndColours) {
    const auto table = layout::mainWindowElements(kVanta);
    // The language label is pinned in both languages.
    const SkinElement* lang = find(table, mainwin::kLanguageLabel, true);
    ASSERT_NE(lang, nullptr);
    EXPECT_EQ(text(*lang, "zh-CN"), L"English");
    EXPECT_EQ(text(*lang, "en-US"), L"한글");
    const SkinElement* top = find(table, mainwin::kTopLayerLabel, true);
    const SkinElement* fn = find(table, mainwin::kFnLayerLabel, true);
    ASSERT_NE(top, nullptr);
    ASSERT_NE(fn, nullptr);
    // The layer labels are aligned toward each other: the top one right, the Fn one left.
    EXPECT_EQ(top->textFormat, layout::kTextRight);
    EXPECT_EQ(fn->textFormat, layout::kTextLeft);
    EXPECT_EQ(top->selectedColor, 0x00FF00u);
    EXPECT_EQ(text(*fn, "zh-CN"), L"FN 조합키 설정");
    // The write-keys label's format, colour, font index and text are pinned.
    const SkinElement* write = find(table, mainwin::kWriteKeysLabel, true);
    ASSERT_NE(write, nullptr);
    EXPECT_EQ(write->textFormat, layout::kTextCenter);
    EXPECT_EQ(write->normalColor, 0xC8C8C8u);
    EXPECT_EQ(write->fontIndex, 13);
    EXPECT_EQ(text(*write, "en-US"), L"WriteKeys");
    // Buttons carry no text of their own and no key index.
    const SkinElement* help = find(table, mainwin::kHelpButton, false);
    ASSERT_NE(help, nullptr);
    // Buttons carry key index -1. This is why keyIndex > 0 is enough to pick keys out.
    EXPECT_EQ(help->keyIndex, -1);
    EXPECT_EQ(text(*help, "en-US"), L"");
}

TEST(SmallWindowTables, ProgressAndFirmwareInTableOrder) {
    // Lists the real IDs in array order. Order matters because hit takes the first clickable
    // element in that order.
    const auto ids = [](const std::vector<SkinElement>& t) {
        std::vector<int> out;
        for (const SkinElement& e : t)
            if (e.id > 0)
                out.push_back(e.id);
        return out;
    };
    // The progress window's five elements, buttons first, then labels.
    EXPECT_EQ(ids(layout::progressElements()),
              (std::vector<int>{progresswin::kCloseButton, progresswin::kCancelButton,
                                progresswin::kWarningLabel, progresswin::kTitleLabel,
                                progresswin::kCancelLabel}));
    // The firmware window's eleven elements, its five buttons before its six labels.
    EXPECT_EQ(ids(layout::firmwareElements()),
              (std::vector<int>{firmwarewin::kCloseButton, firmwarewin::kReadVersionButton,
                                firmwarewin::kChooseFileButton, firmwarewin::kUpdateButton,
                                firmwarewin::kCancelButton, firmwarewin::kFileLabel,
                                firmwarewin::kTitleLabel, firmwarewin::kReadVersionLabel,
                                firmwarewin::kChooseFileLabel, firmwarewin::kUpdateLabel,
                                firmwarewin::kCancelLabel}));
    // Spot checks of the firmware and progress windows' texts and title colour.
    const auto fw = layout::firmwareElements();
    const SkinElement* title = find(fw, firmwarewin::kTitleLabel, true);
    ASSERT_NE(title, nullptr);
    EXPECT_EQ(text(*title, "en-US"), L"Firmware Update");
    EXPECT_EQ(title->selectedColor, 0xBE0000u);
    const SkinElement* file = find(fw, firmwarewin::kFileLabel, true);
    ASSERT_NE(file, nullptr);
    EXPECT_EQ(text(*file, "zh-CN"), L"펌웨어 파일：");
    const auto pr = layout::progressElements();
    const SkinElement* warn = find(pr, progresswin::kWarningLabel, true);
    ASSERT_NE(warn, nullptr);
    EXPECT_EQ(text(*warn, "en-US"), L"Keep the keyboard connected!");
}

// The tables, the code and the tests all name their IDs, so a renumbered
// constant would pass them all; the numbers are shared with the skin library
// and the element arrays, so they are pinned here.
TEST(ElementIds, KeepTheirNumbers) {
    // Pairs a readable name with the constant or function result and its required number. The name
    // is printed on failure.
    const struct {
        const char* name;
        int id, number;
    } pinned[] = {
        // clang-format off
        {"first key", layout::keyElementId(1), 100},
        {"space bar", layout::keyElementId(70), 169},
        {"last key", layout::kLastKeyElement, 203},
        {"main language", mainwin::kLanguageButton, 85},
        {"main read counters", mainwin::kReadCountersButton, 86},
        {"main help", mainwin::kHelpButton, 87},
        {"main hide", mainwin::kHideButton, 88},
        {"main exit", mainwin::kExitButton, 89},
        {"main save", mainwin::kSaveButton, 90},
        {"main open", mainwin::kOpenButton, 91},
        {"main clear", mainwin::kClearButton, 92},
        {"main write keys", mainwin::kWriteKeysButton, 93},
        {"main backlight", mainwin::kBacklightButton, 94},
        {"main read all", mainwin::kReadAllButton, 95},
        {"main firmware", mainwin::kFirmwareButton, 96},
        {"main layer", mainwin::kLayerSwitch, 97},
        {"main language label", mainwin::kLanguageLabel, 65},
        {"main save label", mainwin::kSaveLabel, 70},
        {"main firmware label", mainwin::kFirmwareLabel, 76},
        {"main top layer label", mainwin::kTopLayerLabel, 77},
        {"main Fn layer label", mainwin::kFnLayerLabel, 78},
        {"main counters label", mainwin::kCountersLabel, 79},
        {"progress close", progresswin::kCloseButton, 89},
        {"progress cancel", progresswin::kCancelButton, 93},
        {"progress warning", progresswin::kWarningLabel, 187},
        {"progress title", progresswin::kTitleLabel, 188},
        {"progress cancel label", progresswin::kCancelLabel, 193},
        {"firmware close", firmwarewin::kCloseButton, 89},
        {"firmware read version", firmwarewin::kReadVersionButton, 90},
        {"firmware choose file", firmwarewin::kChooseFileButton, 91},
        {"firmware update", firmwarewin::kUpdateButton, 92},
        {"firmware cancel", firmwarewin::kCancelButton, 93},
        {"firmware version label", firmwarewin::kReadVersionLabel, 190},
        {"backlight close", backlightwin::kCloseButton, 88},
        {"backlight read", backlightwin::kReadButton, 89},
        {"backlight default", backlightwin::kDefaultButton, 90},
        {"backlight write", backlightwin::kWriteButton, 91},
        {"backlight cancel", backlightwin::kCancelButton, 92},
        {"backlight OK", backlightwin::kOkButton, 94},
        {"backlight set all", backlightwin::kSetAllButton, 95},
        {"backlight multi key", backlightwin::kMultiKeyButton, 97},
        {"multi-select close", multiselectwin::kCloseButton, 88},
        {"multi-select set colour", multiselectwin::kSetColourButton, 97},
        {"editor clear", keyeditor::kClearButton, 87},
        {"editor OK", keyeditor::kOkButton, 88},
        {"editor cancel", keyeditor::kCancelButton, 89},
        {"editor tab 1", keyeditor::pageTab(1), 90},
        {"editor tab 7", keyeditor::kLastPageTab, 96},
        {"editor close", keyeditor::kCloseButton, 97},
        {"editor tab 1 label", keyeditor::pageTabLabel(1), 30},
        {"editor title", keyeditor::kTitleLabel, 40},
        {"single mode", keyeditor::kSingleModeButton, 101},
        {"single capture", keyeditor::kSingleCaptureButton, 104},
        {"combination record", keyeditor::kComboRecordButton, 107},
        {"combination rows", keyeditor::comboRow(0), 121},
        {"combination key rows", keyeditor::comboKeyRow(0), 141},
        {"captured key name", keyeditor::kCapturedKeyName, 158},
        {"play cycles", keyeditor::kPlayCyclesButton, 201},
        {"automatic pause", keyeditor::kAutoPauseButton, 203},
        {"macro record", keyeditor::kMacroRecordButton, 207},
        {"recorded pauses", keyeditor::kRecordedPausesButton, 210},
        {"macro rows", keyeditor::macroRow(0), 221},
        {"step rows", keyeditor::stepRow(0), 241},
        {"macro record label", keyeditor::kMacroRecordLabel, 267},
        {"emulation record", keyeditor::kEmulationRecordButton, 302},
        {"emulation rows", keyeditor::emulationRow(0), 321},
        {"emulation key rows", keyeditor::emulationKeyRow(0), 341},
        {"emulation stop label", keyeditor::kEmulationStopLabel, 353},
        {"media select", keyeditor::kMediaSelectIcon, 401},
        {"calculator", keyeditor::kCalculatorIcon, 418},
        {"move left", keyeditor::kMoveLeftIcon, 502},
        {"left double click label", keyeditor::mouseIconLabel(keyeditor::kLeftDoubleClickIcon), 561},
        {"first delay", keyeditor::kFirstDelayIcon, 514},
        {"adjust trigger", keyeditor::kAdjustTriggerIcon, 605},
        {"LED custom", keyeditor::kLedCustomIcon, 632},
        {"colour swap", keyeditor::kBackColourSwapIcon, 636},
        {"LED record 6", keyeditor::kLedRecord6Icon, 638},
        {"wake up", keyeditor::kWakeUpIcon, 701},
        {"power label", keyeditor::kPowerLabel, 753},
        // clang-format on
    };
    // Each pinned ID is checked separately, and the name is printed when one fails.
    for (const auto& p : pinned)
        EXPECT_EQ(p.id, p.number) << p.name;
}

} // namespace
