// SPDX-License-Identifier: GPL-3.0-or-later
#include "model/KeycapText.h"

#include "keytables/KeyTables.h"
#include "model/TavoModel.h"

#include <algorithm>
#include <array>

namespace {

// A text in both languages the program speaks; In picks one of the two by the model's language.
struct Words {
    const wchar_t* local;
    const wchar_t* english;
};

// Only the exact tag "zh-CN" selects the local texts; every other language string falls back to
// English.
bool Local(const std::string& language) {
    return language == "zh-CN";
}

const wchar_t* In(const Words& words, const std::string& language) {
    return Local(language) ? words.local : words.english;
}

// The key names too long for a cap, as a keyboard's legends abbreviate them;
// the left one of a pair of modifiers goes without its side, as the caps of
// the keyboard picture show it.
constexpr std::array<ShortKeyNameRow, 41> kShortNames{{
    {L"ESC", L"Esc"},
    {L"BACKSPACE", L"Bksp"},
    {L"TAB", L"Tab"},
    {L"CAPS LOCK", L"Caps"},
    {L"ENTER", L"Enter"},
    {L"SHIFT", L"Shift"},
    {L"Left SHIFT", L"Shift"},
    {L"Right SHIFT", L"RShift"},
    {L"Left CTRL", L"Ctrl"},
    {L"Left CONTROL", L"Ctrl"},
    {L"Right CONTROL", L"RCtrl"},
    {L"Left ALT", L"Alt"},
    {L"Left Alt", L"Alt"},
    {L"Right Alt", L"RAlt"},
    {L"Left Windows", L"Win"},
    {L"Right Windows", L"RWin"},
    {L"Applications", L"Menu"},
    {L"SPACEBAR", L"Space"},
    {L"PRINT SCREEN", L"PrtSc"},
    {L"SCROLL LOCK", L"ScrLk"},
    {L"NUM LOCK", L"NumLk"},
    {L"PAUSE", L"Pause"},
    {L"INS", L"Ins"},
    {L"DEL", L"Del"},
    {L"HOME", L"Home"},
    {L"END", L"End"},
    {L"PAGE UP", L"PgUp"},
    {L"PAGE DOWN", L"PgDn"},
    {L"UP ARROW", L"\u2191"},
    {L"DOWN ARROW", L"\u2193"},
    {L"LEFT ARROW", L"\u2190"},
    {L"RIGHT ARROW", L"\u2192"},
    {L"(Enter)", L"KPEnter"},
    {L"Next track", L"Next"},
    {L"Previous track", L"Prev"},
    {L"Play/Pause", L"Play"},
    {L"VolumeUp", L"Vol+"},
    {L"VolumeDown", L"Vol-"},
    {L"Media Select", L"Media"},
    {L"My computer", L"My PC"},
    {L"Left Double Click", L"Dbl Click"},
}};

// What a cap says of a slot whose assignment names nothing itself (a macro
// or emulation that no library entry holds), by mode.
constexpr std::array<Words, keytables::kModeCount> kModeWords{{
    {L"", L""},
    {L"키", L"Key"},
    {L"키 조합", L"Combo"},
    {L"매크로", L"Macro"},
    {L"애뮬레이터", L"Emulate"},
    {L"멀티미디어", L"Media"},
    {L"마우스", L"Mouse"},
    {L"기능", L"Function"},
    {L"전원", L"Power"},
}};

// Indexed by layer: 0 is the top layer, 1 the Fn layer, matching the layer numbers the model's
// tables use.
constexpr std::array<Words, CTavoModel::kLayers> kLayerNames{{
    {L"기본 레이어", L"top layer"},
    {L"Fn 레이어", L"Fn layer"},
}};

// Tooltip lines for what the keyboard does not hold yet; the word in brackets names the command
// that writes it.
constexpr Words kSlotNotWritten{L"아직 키보드에 기록되지 않았습니다 (설정적용)",
                                L"Not written to the keyboard yet (WriteKeys)"};
constexpr Words kColourNotWritten{L"색상이 아직 키보드에 기록되지 않았습니다 (LED설정)",
                                  L"Its colour is not on the keyboard yet (LightSet)"};

// Tooltip lines for what a check found the keyboard holding in place of the model's slot or
// colour.
constexpr Words kSlotHeldOtherwise{
    L"키보드에는 이 키에 다른 설정이 들어 있습니다 (확인 결과)",
    L"The keyboard holds something else for this key (found on checking)"};
constexpr Words kColourHeldOtherwise{
    L"키보드에는 이 키에 다른 색상이 들어 있습니다 (확인 결과)",
    L"The keyboard holds another colour for this key (found on checking)"};

// Key 0 is refused along with anything at or past kKeyRows, so the label and tooltip never index
// the model's arrays out of range.
bool InTables(int key, int layer) {
    return key >= 1 && key < CTavoModel::kKeyRows && layer >= 0 && layer < CTavoModel::kLayers;
}

// The name of the library entry that holds this content, as the key editor
// finds it; empty when none does.
std::wstring LibraryName(const CItemList& library, const CItemList& content) {
    // Taking the smaller size keeps both vectors in range if the names and the sub-lists ever
    // differ in length. The first sub-list with the same content gives the name, so a duplicate
    // library entry is named by its earlier copy.
    const std::size_t n = std::min(library.items.size(), library.subLists.size());
    for (std::size_t i = 0; i < n; ++i)
        if (library.subLists[i].SameContent(content))
            return library.items[i];
    return std::wstring();
}

// The library a slot of this mode takes its content from, null for none.
const CItemList* LibraryOf(const CTavoModel& model, int mode) {
    // Only macros and emulations are looked up by content; every other mode yields null, which
    // KeycapTip relies on to skip the library name.
    switch (mode) {
    case MODE_MACRO:
        return &model.predefinedMacros;
    case MODE_EMULATE:
        return &model.predefinedEmulations;
    default:
        return nullptr;
    }
}

} // namespace

// Exposes the same table ShortKeyName searches, so a caller can list every abbreviation without
// copying it.
std::span<const ShortKeyNameRow> ShortKeyNames() {
    return kShortNames;
}

// Exact, case-sensitive match, first row wins: "Right CONTROL" becomes "RCtrl", while "right
// control" comes back unchanged.
std::wstring ShortKeyName(const std::wstring& name) {
    for (const ShortKeyNameRow& s : kShortNames)
        if (name == s.name)
            return s.cap;
    return name;
}

std::wstring KeycapLabel(const CTavoModel& model, int key, int layer) {
    if (!InTables(key, layer))
        return std::wstring();
    // The mode is checked before use because it indexes kModeWords below; an unknown mode gives an
    // empty label rather than reading past the table.
    const int mode = model.keyMode[key][layer];
    if (mode <= MODE_NOT_SET || mode >= keytables::kModeCount)
        return std::wstring();
    const CItemList& list = model.keyList[key][layer];
    std::wstring label;
    switch (mode) {
    // Each combination item is shortened and joined by '+': items "Left CONTROL" and "C" give
    // "Ctrl+C".
    case MODE_COMBO:
        for (const std::wstring& item : list.items) {
            if (!label.empty())
                label += L'+';
            label += ShortKeyName(item);
        }
        break;
    case MODE_MACRO:
    case MODE_EMULATE:
        // LibraryOf is never null for these two modes, so the dereference holds.
        label = LibraryName(*LibraryOf(model, mode), list);
        break;
    default:
        // Single keys and the remaining modes are labelled by the name of the slot's HW code,
        // shortened where the table knows a shorter form.
        label = ShortKeyName(model.HWCodeName(model.keyHWCode[key][layer]));
        break;
    }
    // Any case that produced nothing falls back to the mode's short word, so a macro absent from
    // its library reads "Macro".
    if (label.empty())
        label = In(kModeWords[static_cast<std::size_t>(mode)], model.language);
    return label;
}

std::wstring KeycapTip(const CTavoModel& model, int key, int layer) {
    if (!InTables(key, layer))
        return std::wstring();
    const std::string& language = model.language;
    std::wstring lines;
    // Every piece starts with a newline, so once the key-and-layer heading is put in front it
    // stands on the first line and each fact on its own line.
    if (const int mode = model.keyMode[key][layer]; mode > MODE_NOT_SET) {
        lines += L'\n' + model.modeName(mode);
        if (const CItemList* library = LibraryOf(model, mode)) {
            const std::wstring name = LibraryName(*library, model.keyList[key][layer]);
            if (!name.empty())
                lines += L" \"" + name + L'"';
        }
        const std::wstring text = model.KeyAssignmentText(key, layer);
        if (!text.empty())
            lines += L": " + text;
    }
    if (model.slotNotOnKeyboard(key, layer))
        lines += L'\n' + std::wstring(In(kSlotNotWritten, language));
    // Colour lines appear only when the model's traits report a backlight, since otherwise no
    // colour is ever written.
    if (model.traits().backlight && model.colourNotOnKeyboard(key))
        lines += L'\n' + std::wstring(In(kColourNotWritten, language));
    if (model.slotHeldOtherwise(key, layer))
        lines += L'\n' + std::wstring(In(kSlotHeldOtherwise, language));
    if (model.traits().backlight && model.colourHeldOtherwise(key))
        lines += L'\n' + std::wstring(In(kColourHeldOtherwise, language));
    // With nothing to report the tip stays empty and gets no heading, so a key that is not set and
    // has nothing pending shows no tooltip.
    if (lines.empty())
        return lines;
    return KeyOnLayerName(key, layer, language) + lines;
}

std::wstring LayerName(int layer, const std::string& language) {
    // A layer outside 0..kLayers-1 gives an empty name instead of indexing past kLayerNames.
    if (layer < 0 || layer >= CTavoModel::kLayers)
        return std::wstring();
    return In(kLayerNames[static_cast<std::size_t>(layer)], language);
}

std::wstring KeyOnLayerName(int key, int layer, const std::string& language) {
    // A key without a catalogue row is named by its number, so the heading still reads like "37,
    // Fn layer".
    const auto* row = keytables::FindCatalogueKey(key);
    std::wstring name = row ? std::wstring(row->cap) : std::to_wstring(key);
    return name + L", " + LayerName(layer, language);
}
