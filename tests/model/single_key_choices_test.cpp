// SPDX-License-Identifier: GPL-3.0-or-later
// The keys the key editor's list offers as a single key: built from the
// model's tables, each one stored as a capture of it would be, and each one
// found again by its name when it stands in a combination.
#include "model/SingleKeyChoices.h"
#include "model/TavoModel.h"

#include <gtest/gtest.h>

#include <memory>
#include <set>

namespace {

std::unique_ptr<CTavoModel> BuiltModel() {
    auto model = std::make_unique<CTavoModel>();
    EXPECT_TRUE(model->BuildKeyTables());
    return model;
}

TEST(SingleKeyChoices, EachIsStoredAsItselfAndFoundAgainByItsName) {
    const auto model = BuiltModel();
    const std::vector<KeyChoice> choices = SingleKeyChoices(*model);
    ASSERT_FALSE(choices.empty());
    std::set<std::wstring> names;
    int previousHW = 0;
    for (const KeyChoice& c : choices) {
        const auto code = static_cast<std::size_t>(c.code);
        EXPECT_EQ(model->keyCodeToHW[code], c.hw) << c.code;
        // What the single-key capture stores for the key, and what OK keeps.
        EXPECT_EQ(model->HWCodeToKeyCode(c.hw), c.code) << c.code;
        EXPECT_TRUE(IsSingleKeyHWCode(c.hw)) << c.hw;
        EXPECT_EQ(c.name, model->KeyCodeName(c.code, false));
        EXPECT_NE(c.name, CTavoModel::kNoName);
        // An item of a combination travels as the first code of its name: a
        // name shared with a key code before it would send another key.
        EXPECT_EQ(model->codeFromStepText(c.name), c.hw) << c.code;
        EXPECT_TRUE(names.insert(c.name).second) << "twice: " << c.code;
        EXPECT_GT(c.hw, previousHW) << "in the keyboard's order";
        previousHW = c.hw;
    }
}

// The list is the set of keys a capture can store as a single key (a
// virtual-key code, or the keypad Enter, with an HW code), and the HW codes
// a single key holds are theirs; both found here from the capture's side
// rather than from the HW code ranges the list is built from. The power,
// multimedia, mouse and keyboard functions are none of them.
TEST(SingleKeyChoices, AreTheKeysACaptureCanStore) {
    const auto model = BuiltModel();
    constexpr int kKeypadEnter = 269;
    std::set<int> capturable, capturableHW;
    for (int code = 1; code <= kKeypadEnter; ++code) {
        const int hw = model->keyCodeToHW[static_cast<std::size_t>(code)];
        if ((code <= 255 || code == kKeypadEnter) && hw > 0) {
            capturable.insert(code);
            capturableHW.insert(hw);
        }
    }
    std::set<int> listed;
    for (const KeyChoice& c : SingleKeyChoices(*model))
        listed.insert(c.code);
    EXPECT_EQ(listed, capturable);
    for (int hw = -1; hw <= keytables::kCodeTableSize; ++hw)
        EXPECT_EQ(IsSingleKeyHWCode(hw), capturableHW.count(hw) == 1) << hw;
}

} // namespace
