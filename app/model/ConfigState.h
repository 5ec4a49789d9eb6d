// SPDX-License-Identifier: GPL-3.0-or-later
// One whole configuration as the user edits it (every slot's assignment, the
// key colours, the three libraries), held apart from the model: what an undo
// step restores, what the keyboard last took or gave, what the open profile
// holds. Copies are deep; comparisons look at content, not at list views.
#pragma once

#include "model/ItemList.h"

#include <array>

class CTavoModel;

struct ConfigState {
    static constexpr int kKeyRows = 105;
    static constexpr int kLayers = 2;

    std::array<std::array<int, kLayers>, kKeyRows> keyMode{};
    std::array<std::array<int, kLayers>, kKeyRows> keyHWCode{};
    std::array<std::array<CItemList, kLayers>, kKeyRows> keyList;
    std::array<std::array<int, 3>, kKeyRows> keyColour{};
    CItemList predefinedMacros;
    CItemList predefinedCombos;
    CItemList predefinedEmulations;

    static ConfigState of(const CTavoModel& model);
    // Puts every part back into the model; nothing else of it changes.
    void applyTo(CTavoModel& model) const;

    // Whether key k (1..104) on a layer does the same in both.
    bool sameSlot(const ConfigState& other, int key, int layer) const;
    bool sameColour(const ConfigState& other, int key) const;
    bool sameKeys(const ConfigState& other) const;
    bool sameColours(const ConfigState& other) const;
    bool sameLibraries(const ConfigState& other) const;
    bool operator==(const ConfigState& other) const {
        return sameKeys(other) && sameColours(other) && sameLibraries(other);
    }
    bool operator!=(const ConfigState& other) const { return !(*this == other); }
};

// Same texts, play settings and (deeply) sub-lists; the view is not compared.
bool sameListContent(const CItemList& a, const CItemList& b);
