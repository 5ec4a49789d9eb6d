// SPDX-License-Identifier: GPL-3.0-or-later
// The steps of a macro as the key editor's page 2 edits them: key presses and
// releases, mouse actions and pauses, with either a recorded pause between
// every two steps or one automatic pause for all. These operations keep the
// list within its limits and, with recorded pauses, keep steps and pauses
// alternating (step, pause, step, ..., step). No toolkit here.
#pragma once

#include "model/ItemList.h"

#include <array>
#include <string>
#include <string_view>

namespace shell::macro {

// Items a macro may hold.
constexpr int kMostItemsRecordedPauses = 799;
constexpr int kMostItemsAutoPause = 1600;
// Ranges of the settings and of one pause.
constexpr int kFewestCycles = 1, kMostCycles = 255;
constexpr int kShortestAutoPause = 0, kLongestAutoPause = 60000;
constexpr int kLongestStepPause = 65535;

// The most items the macro may hold with its pause style.
int itemLimit(const CItemList& macro);

// A pause item: it begins with "<" and its first ">" is its last character.
bool isPause(std::wstring_view item);
// The text the pause editor opens with: the item without its first character
// and its last four (the number of "<1234 ms>"). Empty for an item too short.
std::wstring pauseEditText(std::wstring_view item);

// An edit's text read as a whole number (its leading digits; none gives 0)
// and kept within lo..hi. corrected is set when the text must be replaced by
// the value to show it.
struct EditValue {
    int value = 0;
    bool corrected = false;
};
EditValue readEdit(std::wstring_view text, int lo, int hi);

// The macro with the automatic pause: its items 0, 2, 4, ... (the steps
// between the recorded pauses), the same settings, IsAutoInterval set.
CItemList withAutoPause(const CItemList& macro);
// The macro with recorded pauses: a pause of Delay milliseconds between
// every two of its items, the same settings, IsAutoInterval clear.
CItemList withRecordedPauses(const CItemList& macro);

// Recording: appends a key step (and, with recorded pauses, the pause of
// pauseMs before it when a step came before) while the limit leaves room.
// The number of items appended.
int appendRecorded(CItemList& macro, const std::wstring& keyStep, int pauseMs);

// The commands of the step list's context menu.
enum Command {
    kLeftPress = 1135,
    kLeftRelease,
    kLeftClick,
    kRightPress,
    kRightRelease,
    kRightClick,
    kMiddlePress,
    kMiddleRelease,
    kMiddleClick,
    kWheelUp,
    kWheelDown,
    kDelete = 1147,
};

// The mouse step a command inserts: the function's HW code and how many of
// it (a click is a press and a release, both written as the button).
struct MouseInsertion {
    int command;
    int hwCode;
    int count;
};
// The insertion of a command; null for Delete and any other id.
const MouseInsertion* mouseInsertion(int command);

// One entry of the context menu: a submenu of up to three commands, or
// (command set, no items) a command of its own.
struct MenuCommand {
    int command;
    const wchar_t* local;
    const wchar_t* english;
};
struct MenuEntry {
    const wchar_t* local;
    const wchar_t* english;
    int command; // 0 for a submenu
    std::array<MenuCommand, 3> items;
};
const std::array<MenuEntry, 5>& contextMenu();

// Inserts count copies of mouseStep in front of row (view-relative) with,
// under recorded pauses, a pause of 0 ms beside each so that steps and
// pauses keep alternating. The number of items inserted.
int insertMouseSteps(CItemList& macro, int row, const std::wstring& mouseStep, int count);
// Removes the item at row and, with recorded pauses, its neighbouring pause
// or step so that steps and pauses keep alternating. The number removed.
int deleteStep(CItemList& macro, int row);
// Removes items from the end down to the limit; the number removed.
int cutToLimit(CItemList& macro);

} // namespace shell::macro
