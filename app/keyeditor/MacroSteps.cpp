// SPDX-License-Identifier: GPL-3.0-or-later
#include "keyeditor/MacroSteps.h"

#include "keytables/KeyTables.h"

#include <algorithm>

namespace shell::macro {

namespace {

// Recorded steps go to the end of the list.
constexpr int kAppendRow = 20000;

constexpr std::array<MouseInsertion, 10> kMouseInsertions{{
    {kLeftPress, 130, 1},
    {kLeftRelease, 130, 1},
    {kLeftClick, 130, 2},
    {kRightPress, 131, 1},
    {kRightRelease, 131, 1},
    {kRightClick, 131, 2},
    {kMiddlePress, 132, 1},
    {kMiddleRelease, 132, 1},
    {kMiddleClick, 132, 2},
    {kWheelUp, 133, 1},
}};
constexpr MouseInsertion kWheelDownInsertion{kWheelDown, 134, 1};

constexpr std::array<MenuEntry, 5> kContextMenu{{
    {L"좌클릭",
     L"Left Click",
     0,
     {{{kLeftPress, L"누름", L"Press"},
       {kLeftRelease, L"해제", L"Release"},
       {kLeftClick, L"클릭", L"Click"}}}},
    {L"우클릭",
     L"Right Click",
     0,
     {{{kRightPress, L"누름", L"Press"},
       {kRightRelease, L"해제", L"Release"},
       {kRightClick, L"클릭", L"Click"}}}},
    {L"휠클릭",
     L"Middle Click",
     0,
     {{{kMiddlePress, L"누름", L"Press"},
       {kMiddleRelease, L"해제", L"Release"},
       {kMiddleClick, L"클릭", L"Click"}}}},
    {L"휠", L"Wheel", 0, {{{kWheelUp, L"휠올림", L"Up"}, {kWheelDown, L"휠내림", L"Down"}, {}}}},
    {L"삭제", L"Delete", kDelete, {}},
}};

// The list's settings without its items, its view at the top.
CItemList emptyLike(const CItemList& macro) {
    CItemList list(macro.SizeOfView);
    list.Cycles = macro.Cycles;
    list.IsAutoInterval = macro.IsAutoInterval;
    list.Delay = macro.Delay;
    list.PlayMode = macro.PlayMode;
    return list;
}

void append(CItemList& list, const std::wstring& item) {
    list.SetItem(kAppendRow, item);
}

// The view starts at the first item again, where a new list's bar starts.
void toTop(CItemList& list) {
    list.ViewStartAt = 0;
    list.CursorPos = 0;
}

bool isItem(const CItemList& list, long long index) {
    return index >= 0 && index < list.Count();
}

// Removes the item at an absolute index; the view follows as DeleteItem
// moves it.
void removeAt(CItemList& list, long long index) {
    list.DeleteItem(static_cast<int>(index - list.ViewStartAt));
}

} // namespace

int itemLimit(const CItemList& macro) {
    return macro.IsAutoInterval ? kMostItemsAutoPause : kMostItemsRecordedPauses;
}

bool isPause(std::wstring_view item) {
    if (item.empty() || item.front() != L'<')
        return false;
    const auto close = item.find(L'>');
    return close != std::wstring_view::npos && close + 1 == item.size();
}

std::wstring pauseEditText(std::wstring_view item) {
    if (item.size() <= 5)
        return {};
    return std::wstring(item.substr(1, item.size() - 5));
}

EditValue readEdit(std::wstring_view text, int lo, int hi) {
    const int read = keytables::LeadingDecimal(text);
    // Within range the user's text stays as typed (an empty box reads as 0).
    return {std::clamp(read, lo, hi), read < lo || read > hi};
}

CItemList withAutoPause(const CItemList& macro) {
    CItemList list = emptyLike(macro);
    for (std::size_t i = 0; i < macro.items.size(); i += 2)
        append(list, macro.items[i]);
    list.IsAutoInterval = true;
    toTop(list);
    return list;
}

CItemList withRecordedPauses(const CItemList& macro) {
    CItemList list = emptyLike(macro);
    const std::wstring pause = DelayItemText(macro.Delay);
    for (std::size_t i = 0; i < macro.items.size(); ++i) {
        if (i > 0)
            append(list, pause);
        append(list, macro.items[i]);
    }
    list.IsAutoInterval = false;
    toTop(list);
    return list;
}

int appendRecorded(CItemList& macro, const std::wstring& keyStep, int pauseMs) {
    const int limit = itemLimit(macro);
    if (!macro.IsAutoInterval && !macro.IsEmpty()) {
        // A pause stands only between two steps: never first, never last.
        if (macro.Count() + 2 > limit)
            return 0;
        append(macro, DelayItemText(std::clamp(pauseMs, 0, kLongestStepPause)));
        append(macro, keyStep);
        return 2;
    }
    if (macro.Count() >= limit)
        return 0;
    append(macro, keyStep);
    return 1;
}

const MouseInsertion* mouseInsertion(int command) {
    for (const auto& m : kMouseInsertions)
        if (m.command == command)
            return &m;
    return command == kWheelDown ? &kWheelDownInsertion : nullptr;
}

const std::array<MenuEntry, 5>& contextMenu() {
    return kContextMenu;
}

int insertMouseSteps(CItemList& macro, int row, const std::wstring& mouseStep, int count) {
    const long long p = static_cast<long long>(macro.ViewStartAt) + row;
    if (!isItem(macro, p))
        return 0;
    const bool pauses = !macro.IsAutoInterval;
    const std::wstring zero = DelayItemText(0);
    const bool beforePause = isPause(macro.items[static_cast<std::size_t>(p)]);
    int inserted = 0;
    auto insert = [&](const std::wstring& item) {
        macro.InsertItem(row, item);
        ++inserted;
    };
    for (int i = 0; i < count; ++i) {
        // In front of a pause the new step takes a pause before it; in front
        // of a step, one after it.
        if (beforePause) {
            insert(mouseStep);
            if (pauses)
                insert(zero);
        } else {
            if (pauses)
                insert(zero);
            insert(mouseStep);
        }
    }
    return inserted;
}

int deleteStep(CItemList& macro, int row) {
    if (macro.IsEmpty())
        return 0;
    const long long a = static_cast<long long>(macro.ViewStartAt) + row;
    if (a < 0)
        return 0;
    const long long p = std::min<long long>(a, macro.Count() - 1);
    long long partner = -1;
    if (!macro.IsAutoInterval) {
        // A pause and the step after it go together: a step takes the
        // pause before it (the first step the one after it), a pause the
        // step after it (the last pause the one before it).
        const bool pause = isPause(macro.items[static_cast<std::size_t>(p)]);
        const long long first = pause ? p + 1 : p - 1, second = pause ? p - 1 : p + 1;
        for (long long n : {first, second})
            if (isItem(macro, n) && isPause(macro.items[static_cast<std::size_t>(n)]) != pause) {
                partner = n;
                break;
            }
    }
    // The later one first, so that the earlier keeps its index.
    if (partner > p)
        removeAt(macro, partner);
    removeAt(macro, p);
    if (partner >= 0 && partner < p)
        removeAt(macro, partner);
    return partner >= 0 ? 2 : 1;
}

int cutToLimit(CItemList& macro) {
    int removed = 0;
    while (macro.Count() > itemLimit(macro)) {
        macro.DeleteItem(kAppendRow);
        ++removed;
    }
    return removed;
}

} // namespace shell::macro
