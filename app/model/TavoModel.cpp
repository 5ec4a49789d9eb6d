// SPDX-License-Identifier: GPL-3.0-or-later
#include "model/TavoModel.h"

// The program-wide instance. Its tables stay empty until BuildKeyTables runs on it.
CTavoModel g_model;

namespace {

constexpr std::wstring_view kUpSuffix = L" UP";
constexpr std::wstring_view kDownSuffix = L" Down";
// Length beyond which the macro text is cut short with " ... ...".
constexpr std::size_t kMacroTextLimit = 120;

bool EndsWith(std::wstring_view text, std::wstring_view suffix) {
    return text.size() >= suffix.size() && text.substr(text.size() - suffix.size()) == suffix;
}

// The short form of a macro step for the one-line display: a pause shows as
// its number, a key event as its key name.
std::wstring_view ShortMacroStep(std::wstring_view item) {
    // A pause "<250 ms>" (8 characters) keeps substr(1, 3), "250": the '<' and the last four
    // characters are dropped. A '>' anywhere but last means it is not a pause.
    if (item.size() > 4 && item.front() == L'<' && item.find(L'>') == item.size() - 1)
        return item.substr(1, item.size() - 5);
    // The size guards leave a bare suffix as it is, rather than reducing it to nothing.
    if (item.size() > 5 && EndsWith(item, kDownSuffix))
        return item.substr(0, item.size() - kDownSuffix.size());
    if (item.size() > 3 && EndsWith(item, kUpSuffix))
        return item.substr(0, item.size() - kUpSuffix.size());
    return item;
}

} // namespace

CTavoModel::CTavoModel() {
    markPressCountsNotRead();
}

void CTavoModel::markPressCountsNotRead() {
    pressCount.fill(kCountNotRead);
    mostPressedKey = -1;
    leastPressedKey = -1;
}

bool CTavoModel::BuildKeyTables() {
    keyNames.clear();
    // A code listed twice keeps its last name.
    for (const auto& entry : keytables::kKeyNames)
        keyNames[entry.code] = entry.name;
    if (traits().model == hwi::Model::Corv)
        keyNames[keytables::kCorvNamedCode] = keytables::kCorvName392;

    // Zero marks a key code with no HW pair. The reverse table below relies on this.
    keyCodeToHW.fill(0);
    for (const auto& pair : keytables::kHWPairs)
        keyCodeToHW[static_cast<std::size_t>(pair.code)] = pair.hw;

    // Walking every key code upwards leaves the last unpaired one (1023) in
    // entry 0.
    hwToKeyCode.fill(0);
    // The upward walk also means that, where several key codes pair with one HW code, the highest
    // code wins. An HW code no key code pairs with maps to key code 0.
    for (int code = 0; code < keytables::kCodeTableSize; ++code)
        hwToKeyCode[static_cast<std::size_t>(keyCodeToHW[static_cast<std::size_t>(code)])] = code;

    for (std::size_t set = 0; set < modeNames.size(); ++set)
        for (std::size_t mode = 0; mode < modeNames[set].size(); ++mode)
            modeNames[set][mode] = keytables::kModeNames[set][mode];

    // The language is reset on every build, so a caller that keeps another must set it afterwards.
    language = "zh-CN";
    return true;
}

std::wstring CTavoModel::KeyCodeName(int code, bool withDirection) const {
    // Bit 9 and above carry the direction: code 516 masks to 4, and 516 >> 9 = 1 gives " UP".
    const auto it = keyNames.find(code & keytables::kKeyCodeMask);
    if (it == keyNames.end())
        return kNoName;
    std::wstring name = it->second;
    if (withDirection)
        name += (code >> 9) != 0 ? kUpSuffix : kDownSuffix;
    return name;
}

int CTavoModel::HWCodeToKeyCode(int hw) const {
    if (hw < 0 || hw >= keytables::kCodeTableSize)
        return -1;
    return hwToKeyCode[static_cast<std::size_t>(hw)];
}

const std::wstring& CTavoModel::HWCodeName(int hw) const {
    static const std::wstring noName(kNoName);
    const auto it = keyNames.find(HWCodeToKeyCode(hw) & keytables::kKeyCodeMask);
    return it == keyNames.end() ? noName : it->second;
}

int CTavoModel::codeFromStepText(const std::wstring& text) const {
    // Any text containing "ms>" counts as a pause. "<250 ms>" yields LeadingDecimal("250") = 250.
    if (text.find(L"ms>") != std::wstring::npos) {
        // "<%d ms>": the number between the opening bracket and " ms>".
        if (text.size() <= 5)
            return 0;
        return keytables::LeadingDecimal(std::wstring_view(text).substr(1, text.size() - 5));
    }
    // The map runs in ascending code order, so the lowest code whose name matches wins. Its HW
    // code is returned, 0 when it has none.
    for (const auto& [code, name] : keyNames) {
        if (text == name ||
            (EndsWith(text, kUpSuffix) && text.size() == name.size() + kUpSuffix.size() &&
             text.compare(0, name.size(), name) == 0) ||
            (EndsWith(text, kDownSuffix) && text.size() == name.size() + kDownSuffix.size() &&
             text.compare(0, name.size(), name) == 0))
            return keyCodeToHW[static_cast<std::size_t>(code & keytables::kKeyCodeMask)];
    }
    return 0;
}

std::wstring CTavoModel::modeName(int mode) const {
    if (mode < 0 || mode >= keytables::kModeCount)
        return std::wstring();
    // Any language other than "zh-CN" uses label set 1.
    return modeNames[language == "zh-CN" ? 0 : 1][static_cast<std::size_t>(mode)];
}

void CTavoModel::ResetKeySettings() {
    predefinedMacros.Clear();
    predefinedMacros.SizeOfView = 9;
    predefinedCombos.Clear();
    predefinedCombos.SizeOfView = 6;
    predefinedEmulations.Clear();
    predefinedEmulations.SizeOfView = 9;

    for (auto& colour : keyColour)
        colour.fill(0);

    for (int k = 0; k < kKeyRows; ++k) {
        for (int l = 0; l < kLayers; ++l) {
            keyMode[k][l] = MODE_NOT_SET;
            // The HW code defaults to the slot's own key index.
            keyHWCode[k][l] = k;
            keyList[k][l].Clear();
        }
    }
    loadNotes.clear();
}

std::wstring CTavoModel::KeyAssignmentText(int keyIndex, int layer) const {
    if (keyIndex < 0 || keyIndex >= kKeyRows || layer < 0 || layer >= kLayers)
        return std::wstring();
    return assignmentText(keyMode[keyIndex][layer], keyHWCode[keyIndex][layer],
                          keyList[keyIndex][layer]);
}

std::wstring CTavoModel::assignmentText(int mode, int hwCode, const CItemList& list) const {
    std::wstring text;
    switch (mode) {
    case MODE_SINGLE:
    case MODE_MULTIMEDIA:
    case MODE_MOUSE:
    case MODE_FUNCTION:
    case MODE_POWER:
        text = HWCodeName(hwCode);
        break;
    case MODE_COMBO:
    case MODE_EMULATE:
        for (std::size_t i = 0; i < list.items.size(); ++i) {
            if (i > 0)
                text += L" | ";
            // Combo and emulation items are shown whole, separated by " | ".
            text += list.items[i];
        }
        break;
    case MODE_MACRO:
        for (std::size_t i = 0; i < list.items.size(); ++i) {
            if (i > 0)
                text += L",";
            text += ShortMacroStep(list.items[i]);
            // The limit is checked after each step is added, so the text can exceed 120 characters
            // by one step before the marker ends it.
            if (text.size() > kMacroTextLimit) {
                text += L" ... ...";
                break;
            }
        }
        break;
    default:
        break;
    }
    return text;
}
