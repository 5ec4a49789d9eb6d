// SPDX-License-Identifier: GPL-3.0-or-later
#include "model/SlotArray.h"

using keyform::kDoubleClickHW;
using keyform::kLeftClickHW;
constexpr int kFormCodes = keyform::kCodes;
constexpr int kFormDelayed = keyform::kDelayed;
constexpr int kFormMacro = keyform::kMacro;

// Key index 0 is refused with the out-of-range values, so row 0 of the tables never yields an
// array.
std::vector<int> SlotDefinitionArray(const CTavoModel& model, int keyIndex, int layer) {
    if (keyIndex < 1 || keyIndex >= CTavoModel::kKeyRows || layer < 0 ||
        layer >= CTavoModel::kLayers)
        return {};
    const int mode = model.keyMode[keyIndex][layer];
    const CItemList& list = model.keyList[keyIndex][layer];
    const int n = list.Count();
    // A list without items goes out as an empty slot, as it reads back: an
    // emulation without keys would otherwise travel as a record that the
    // keyboard returns with another delay.
    if (n == 0 && (mode == MODE_COMBO || mode == MODE_MACRO || mode == MODE_EMULATE))
        return {};
    std::vector<int> v;
    switch (mode) {
    case MODE_COMBO:
        v = {kFormCodes, n};
        break;
    case MODE_MACRO:
        // With recorded pauses the list alternates events and pauses
        // (event, pause, .., event): (n + 1) / 2 events.
        v = {kFormMacro,
             list.PlayMode,
             list.PlayMode == 0 ? list.Cycles : 0,
             list.IsAutoInterval ? 0 : 1,
             list.IsAutoInterval ? list.Delay : 0,
             list.IsAutoInterval ? n : (n + 1) / 2};
        break;
    case MODE_EMULATE:
        v = {kFormDelayed, list.Delay, n};
        break;
    default:
        // Every other mode above MODE_NOT_SET, the one-code modes included, travels as one code
        // with no list.
        if (mode <= MODE_NOT_SET)
            return {};
        const int hwCode = model.keyHWCode[keyIndex][layer];
        // Double click 199 becomes a two-code combo of left click 130.
        if (hwCode == kDoubleClickHW)
            return {kFormCodes, 2, kLeftClickHW, kLeftClickHW};
        return {kFormCodes, 1, hwCode};
    }
    // Each item becomes a pause's milliseconds or a key's HW code, 0 when no name matches.
    for (const auto& item : list.items)
        v.push_back(model.codeFromStepText(item));
    return v;
}

std::size_t DefinitionLength(const std::vector<int>& v) {
    // Reads past the end give -1, so an array shorter than its header yields 0.
    auto element = [&](std::size_t i) { return i < v.size() ? v[i] : -1; };
    // long long keeps 2 + a count near the int maximum from overflowing.
    long long length = 0;
    switch (element(0)) {
    case kFormCodes:
        length = element(1) < 0 ? -1 : 2LL + element(1);
        break;
    case kFormDelayed:
        length = element(2) < 0 ? -1 : 3LL + element(2);
        break;
    case kFormMacro: {
        const long long n = element(5);
        if (n < 0 || element(3) < 0)
            return 0;
        // Recorded pauses add one pause between events: n = 3 gives 6 + 5 = 11. A flag other than
        // 0 or 1 counts the header alone.
        length = element(3) == 0 ? 6 + n : element(3) == 1 ? 6 + (n > 0 ? 2 * n - 1 : 0) : 6;
        break;
    }
    default:
        return 0;
    }
    // A header naming more elements than the array holds yields 0, like a bad one.
    if (length < 0 || static_cast<unsigned long long>(length) > v.size())
        return 0;
    return static_cast<std::size_t>(length);
}
