// SPDX-License-Identifier: GPL-3.0-or-later
#include "model/SingleKeyChoices.h"

#include "model/TavoModel.h"

#include <array>

namespace {

struct HWRange {
    int first;
    int last;
};

// The ordinary keys among the HW codes: the main block, the navigation block
// and the keypad, and the key between left Shift and Z of the 105-key
// layout. Wake Up, Sleep and Power (75..77) lie between the first two.
constexpr std::array<HWRange, 3> kSingleKeyHW{{{1, 74}, {78, 107}, {204, 204}}};

} // namespace

bool IsSingleKeyHWCode(int hw) {
    for (const HWRange& r : kSingleKeyHW)
        if (hw >= r.first && hw <= r.last)
            return true;
    return false;
}

std::vector<KeyChoice> SingleKeyChoices(const CTavoModel& model) {
    std::vector<KeyChoice> choices;
    for (const HWRange& r : kSingleKeyHW) {
        for (int hw = r.first; hw <= r.last; ++hw) {
            const int code = model.HWCodeToKeyCode(hw);
            // Only a key that a capture would store as itself.
            if (code <= 0 || code > keytables::kKeyCodeMask ||
                model.keyCodeToHW[static_cast<std::size_t>(code)] != hw ||
                !model.keyNames.count(code))
                continue;
            choices.push_back({code, hw, model.KeyCodeName(code, false)});
        }
    }
    return choices;
}
