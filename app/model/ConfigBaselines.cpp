// SPDX-License-Identifier: GPL-3.0-or-later
// What the keyboard and the open profile hold, beside what the user edits.
#include "TavoModel.h"

void CTavoModel::keyboardHoldsCurrentKeys() {
    onKeyboard.keyMode = keyMode;
    onKeyboard.keyHWCode = keyHWCode;
    onKeyboard.keyList = keyList;
    keysNotWritten = 0;
    slotsHeldOtherwise_ = {};
}

void CTavoModel::keyboardHoldsCurrentColours() {
    onKeyboard.keyColour = keyColour;
    coloursNotWritten = 0;
    coloursHeldOtherwise_ = {};
}

void CTavoModel::keyboardHoldsCurrent() {
    keyboardHoldsCurrentKeys();
    keyboardHoldsCurrentColours();
}

void CTavoModel::keyboardTookKeysWrite() {
    // The slots as they were sent: edits made while the write ran are not on
    // the keyboard.
    onKeyboard.keyMode = sentKeys_.keyMode;
    onKeyboard.keyHWCode = sentKeys_.keyHWCode;
    onKeyboard.keyList = sentKeys_.keyList;
    keysNotWritten = ConfigState::of(*this).sameKeys(onKeyboard) ? 0 : 1;
    slotsHeldOtherwise_ = {};
}

void CTavoModel::keyboardTookColoursWrite() {
    onKeyboard.keyColour = sentColours_.keyColour;
    coloursNotWritten = keyColour == onKeyboard.keyColour ? 0 : 1;
    coloursHeldOtherwise_ = {};
}

bool CTavoModel::slotNotOnKeyboard(int key, int layer) const {
    if (key < 1 || key >= kKeyRows || layer < 0 || layer >= kLayers)
        return false;
    return keyMode[key][layer] != onKeyboard.keyMode[key][layer] ||
           keyHWCode[key][layer] != onKeyboard.keyHWCode[key][layer] ||
           !sameListContent(keyList[key][layer], onKeyboard.keyList[key][layer]);
}

bool CTavoModel::colourNotOnKeyboard(int key) const {
    return key >= 1 && key < kKeyRows && keyColour[key] != onKeyboard.keyColour[key];
}

bool CTavoModel::differsFromProfile() const {
    return ConfigState::of(*this) != inProfile;
}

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

bool CTavoModel::slotHeldOtherwise(int key, int layer) const {
    if (key < 1 || key >= kKeyRows || layer < 0 || layer >= kLayers)
        return false;
    return slotsHeldOtherwise_[static_cast<std::size_t>(key)][static_cast<std::size_t>(layer)];
}

bool CTavoModel::colourHeldOtherwise(int key) const {
    return key >= 1 && key < kKeyRows && coloursHeldOtherwise_[static_cast<std::size_t>(key)];
}
