// SPDX-License-Identifier: GPL-3.0-or-later
#include "model/ConfigState.h"

#include "model/TavoModel.h"

// The of and applyTo functions assign whole arrays between a state and the model, and the bounds
// checks below use this struct's own constants. Both therefore need the model's row and layer
// counts.
static_assert(ConfigState::kKeyRows == CTavoModel::kKeyRows &&
                  ConfigState::kLayers == CTavoModel::kLayers,
              "a configuration state holds the model's rows and layers");

// Equal means SameContent holds for the two lists, they have the same number of sub-lists, and
// each pair of sub-lists at the same index is equal by this same test, to any depth. Sub-lists in
// a different order count as different.
bool sameListContent(const CItemList& a, const CItemList& b) {
    if (!a.SameContent(b) || a.subLists.size() != b.subLists.size())
        return false;
    for (std::size_t i = 0; i < a.subLists.size(); ++i)
        if (!sameListContent(a.subLists[i], b.subLists[i]))
            return false;
    return true;
}

// Copies only the assignments, colours and libraries. Load notes, counters and the other model
// state stay out, so comparing two states never looks at them.
ConfigState ConfigState::of(const CTavoModel& model) {
    ConfigState state;
    state.keyMode = model.keyMode;
    state.keyHWCode = model.keyHWCode;
    state.keyList = model.keyList;
    state.keyColour = model.keyColour;
    state.predefinedMacros = model.predefinedMacros;
    state.predefinedCombos = model.predefinedCombos;
    state.predefinedEmulations = model.predefinedEmulations;
    return state;
}

void ConfigState::applyTo(CTavoModel& model) const {
    model.keyMode = keyMode;
    model.keyHWCode = keyHWCode;
    model.keyList = keyList;
    model.keyColour = keyColour;
    model.predefinedMacros = predefinedMacros;
    model.predefinedCombos = predefinedCombos;
    model.predefinedEmulations = predefinedEmulations;
}

// A key outside 1..104 or a layer outside 0..1 counts as the same, so key 0 or 105 never reports a
// change. The HW code is compared whatever the mode is.
bool ConfigState::sameSlot(const ConfigState& other, int key, int layer) const {
    if (key < 1 || key >= kKeyRows || layer < 0 || layer >= kLayers)
        return true;
    return keyMode[key][layer] == other.keyMode[key][layer] &&
           keyHWCode[key][layer] == other.keyHWCode[key][layer] &&
           sameListContent(keyList[key][layer], other.keyList[key][layer]);
}

// All three components must match. As with sameSlot, a key outside 1..104 counts as the same.
bool ConfigState::sameColour(const ConfigState& other, int key) const {
    return key < 1 || key >= kKeyRows || keyColour[key] == other.keyColour[key];
}

// Row 0 is skipped because keys start at 1. The loop stops at the first slot that differs.
bool ConfigState::sameKeys(const ConfigState& other) const {
    for (int k = 1; k < kKeyRows; ++k)
        for (int l = 0; l < kLayers; ++l)
            if (!sameSlot(other, k, l))
                return false;
    return true;
}

bool ConfigState::sameColours(const ConfigState& other) const {
    for (int k = 1; k < kKeyRows; ++k)
        if (!sameColour(other, k))
            return false;
    return true;
}

bool ConfigState::sameLibraries(const ConfigState& other) const {
    return sameListContent(predefinedMacros, other.predefinedMacros) &&
           sameListContent(predefinedCombos, other.predefinedCombos) &&
           sameListContent(predefinedEmulations, other.predefinedEmulations);
}
