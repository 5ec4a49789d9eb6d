// SPDX-License-Identifier: GPL-3.0-or-later
// What the keyboard and the open profile hold, beside what the user edits.
#include "model/TavoModel.h"

#include "model/SlotArray.h"
#include "model/backup/KeyboardComparison.h"

// Layers are laid out one after another, with kKeyRows - 1 slots each for keys 1 and up. Key 1 on
// layer 0 is slot 0, and key 1 on layer 1 is slot kKeyRows - 1.
std::size_t CTavoModel::slotIndex(int key, int layer) {
    return static_cast<std::size_t>(layer * (kKeyRows - 1) + key - 1);
}

// Each slot is stored in travelled form, so later comparisons ignore differences that never reach
// the keyboard. A fresh baseline also drops the marks from any earlier comparison.
void CTavoModel::keyboardHoldsCurrentKeys() {
    for (int l = 0; l < kLayers; ++l)
        for (int k = 1; k < kKeyRows; ++k)
            keysHeld_[slotIndex(k, l)] = TravelledForm(SlotDefinitionArray(*this, k, l));
    slotsHeldOtherwise_ = {};
    settleNotWritten();
}

// Entry 0 of coloursHeld_ is never set, matching keys starting at 1.
void CTavoModel::keyboardHoldsCurrentColours() {
    for (int k = 1; k < kKeyRows; ++k)
        coloursHeld_[static_cast<std::size_t>(k)] = keyColour[static_cast<std::size_t>(k)];
    coloursHeldOtherwise_ = {};
    settleNotWritten();
}

void CTavoModel::keyboardHoldsCurrent() {
    keyboardHoldsCurrentKeys();
    keyboardHoldsCurrentColours();
}

// Slots beyond the sent image become unknown rather than keeping an old baseline.
void CTavoModel::keyboardTookKeysWrite() {
    // The slots as they were sent: edits made while the write ran are not on
    // the keyboard.
    for (std::size_t s = 0; s < keysHeld_.size(); ++s)
        keysHeld_[s] = s < sentKeysImage_.arrays.size() ? std::optional(sentKeysImage_.arrays[s])
                                                        : std::nullopt;
    slotsHeldOtherwise_ = {};
    settleNotWritten();
}

void CTavoModel::keyboardTookColoursWrite() {
    for (int k = 1; k < kKeyRows; ++k)
        coloursHeld_[static_cast<std::size_t>(k)] =
            sentColours_.keyColour[static_cast<std::size_t>(k)];
    coloursHeldOtherwise_ = {};
    settleNotWritten();
}

// The order matters: the whole sent image is taken first, then overwritten by what the read-back
// found, then those slots are marked. Differences naming a key or layer out of range are dropped.
void CTavoModel::keyboardTookWriteExcept(const KeyboardDifferences& found) {
    // The read-back covered every slot (or colour): what it did not name as
    // different is what was sent.
    if (found.keysCompared) {
        keyboardTookKeysWrite();
        for (const auto& d : found.slots)
            if (d.key >= 1 && d.key < kKeyRows && d.layer >= 0 && d.layer < kLayers)
                keysHeld_[slotIndex(d.key, d.layer)] = d.held;
    }
    if (found.coloursCompared) {
        keyboardTookColoursWrite();
        for (const auto& d : found.colours)
            if (d.key >= 1 && d.key < kKeyRows)
                coloursHeld_[static_cast<std::size_t>(d.key)] = d.held;
    }
    keyboardHeldOtherwise(found);
    settleNotWritten();
}

// Only one part is cleared per call, so clearing both takes two calls: true, then false.
void CTavoModel::keyboardHoldsUnknown(bool keys) {
    // A write stopped part-way may have left any part of it, or of what was
    // there, on the keyboard.
    if (keys)
        keysHeld_.assign(keysHeld_.size(), std::nullopt);
    else
        coloursHeld_.fill(std::nullopt);
    settleNotWritten();
}

// Only the parts the read carried replace their baselines. A read with fewer arrays than slots
// leaves the rest unknown, and a read carrying nothing changes no flag.
void CTavoModel::keyboardHoldsRead(const DeviceRead& read) {
    if (!read.arrays.empty()) {
        for (std::size_t s = 0; s < keysHeld_.size(); ++s)
            keysHeld_[s] = s < read.arrays.size() ? std::optional(TravelledForm(read.arrays[s]))
                                                  : std::nullopt;
        slotsHeldOtherwise_ = {};
    }
    if (read.colours) {
        for (int k = 1; k < kKeyRows; ++k)
            coloursHeld_[static_cast<std::size_t>(k)] =
                (*read.colours)[static_cast<std::size_t>(k)];
        coloursHeldOtherwise_ = {};
    }
    if (!read.arrays.empty() || read.colours)
        settleNotWritten();
}

// Each flag is 1 once any single slot or colour differs; the loops stop at the first one found. An
// unknown baseline counts as different.
void CTavoModel::settleNotWritten() {
    int keys = 0;
    for (int l = 0; l < kLayers && !keys; ++l)
        for (int k = 1; k < kKeyRows && !keys; ++k)
            keys = slotNotOnKeyboard(k, l) ? 1 : 0;
    keysNotWritten = keys;
    // A keyboard without a backlight holds no colours to differ from.
    int colours = 0;
    if (traits().backlight)
        for (int k = 1; k < kKeyRows && !colours; ++k)
            colours = colourNotOnKeyboard(k) ? 1 : 0;
    coloursNotWritten = colours;
}

// A key or layer out of range reports false. A slot with no baseline always counts as not on the
// keyboard.
bool CTavoModel::slotNotOnKeyboard(int key, int layer) const {
    if (key < 1 || key >= kKeyRows || layer < 0 || layer >= kLayers)
        return false;
    const auto& held = keysHeld_[slotIndex(key, layer)];
    return !held || TravelledForm(SlotDefinitionArray(*this, key, layer)) != *held;
}

bool CTavoModel::colourNotOnKeyboard(int key) const {
    if (key < 1 || key >= kKeyRows)
        return false;
    const auto& held = coloursHeld_[static_cast<std::size_t>(key)];
    return !held || keyColour[static_cast<std::size_t>(key)] != *held;
}

// The whole configuration is compared with the state saved when the profile was opened or saved,
// not slot by slot.
bool CTavoModel::differsFromProfile() const {
    return ConfigState::of(*this) != inProfile;
}

// Marks are replaced only for the part that was compared, so keys keep their marks when only
// colours were compared, and colours keep theirs when only keys were.
void CTavoModel::keyboardHeldOtherwise(const KeyboardDifferences& found) {
    if (found.keysCompared) {
        slotsHeldOtherwise_ = {};
        for (const auto& d : found.slots)
            if (d.key >= 1 && d.key < kKeyRows && d.layer >= 0 && d.layer < kLayers)
                slotsHeldOtherwise_[static_cast<std::size_t>(d.key)]
                                   [static_cast<std::size_t>(d.layer)] = true;
    }
    if (found.coloursCompared) {
        coloursHeldOtherwise_ = {};
        for (const auto& d : found.colours)
            if (d.key >= 1 && d.key < kKeyRows)
                coloursHeldOtherwise_[static_cast<std::size_t>(d.key)] = true;
    }
}

// Out-of-range keys or layers read as not held otherwise, rather than indexing past the array.
bool CTavoModel::slotHeldOtherwise(int key, int layer) const {
    if (key < 1 || key >= kKeyRows || layer < 0 || layer >= kLayers)
        return false;
    return slotsHeldOtherwise_[static_cast<std::size_t>(key)][static_cast<std::size_t>(layer)];
}

bool CTavoModel::colourHeldOtherwise(int key) const {
    return key >= 1 && key < kKeyRows && coloursHeldOtherwise_[static_cast<std::size_t>(key)];
}
