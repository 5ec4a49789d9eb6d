// SPDX-License-Identifier: GPL-3.0-or-later
#include "model/backup/KeyboardComparison.h"

#include "model/ConfigJudge.h"
#include "model/SlotArray.h"

#include <cstdio>

namespace {

constexpr int kKeys = 104;

// Only the exact tag "zh-CN" selects the local texts, and any other language string falls back to
// the English words.
bool Local(const std::string& language) {
    return language == "zh-CN";
}

// Builds a finding holding only key and layer, so that a difference's place is worded the same way
// FindingPlace words findings; ColourLine passes layer -1.
std::wstring Place(int key, int layer, const std::string& language) {
    ConfigFinding place;
    place.keyIndex = key;
    place.layer = layer;
    return FindingPlace(place, language);
}

std::wstring Described(const std::wstring& mode, const std::wstring& text) {
    return mode + L" \"" + text + L"\"";
}

// Reads as place, then meantSide with the meant mode and text, then the keyboard's mode and text.
std::wstring SlotLine(const SlotDifference& d, const std::string& language,
                      const std::wstring& meantSide) {
    const bool local = Local(language);
    const std::wstring mine = Described(d.meantMode, d.meantText);
    const std::wstring theirs = Described(d.heldMode, d.heldText);
    std::wstring line = Place(d.key, d.layer, language) + L": " + meantSide + L" " + mine +
                        (local ? L", 키보드 " : L", keyboard ") + theirs;
    // The same words for both: say what the words do not show.
    if (mine == theirs) {
        const bool codes = !d.meant.empty() && d.meant[0] == keyform::kCodes;
        if (local)
            line += codes ? L" (코드가 다름)" : L" (설정이 다름)";
        else
            line += codes ? L" (codes differ)" : L" (settings differ)";
    }
    return line;
}

std::wstring ColourLine(const ColourDifference& d, const std::string& language,
                        const std::wstring& meantSide) {
    const bool local = Local(language);
    return Place(d.key, -1, language) + (local ? L": 색상 " : L": colour ") + meantSide + L" " +
           ColourText(d.meant) + (local ? L", 키보드 " : L", keyboard ") + ColourText(d.held);
}

} // namespace

// Each channel is masked to its low byte, so the text is always six hex digits plus the terminator
// within the 8 places; {255, 0, 16} gives "ff0010".
std::wstring ColourText(const std::array<int, 3>& c) {
    wchar_t text[8];
    std::swprintf(text, 8, L"%02x%02x%02x", c[0] & 0xff, c[1] & 0xff, c[2] & 0xff);
    return text;
}

// Takes v by value, trims it to the length DefinitionLength reads from its header, and returns
// {0,0} for an empty result, so every empty slot compares equal whatever it held past that length.
std::vector<int> TravelledForm(std::vector<int> v) {
    const std::vector<int> empty = {0, 0};
    v.resize(DefinitionLength(v));
    if (v.empty())
        return empty;
    // Form 0 and form 2 without codes or steps go out as an empty slot.
    if ((v[0] == keyform::kCodes && v[1] == 0) || (v[0] == keyform::kMacro && v[5] == 0))
        return empty;
    return v;
}

// Slots go layer by layer, keys 1 to 104 within each layer, the order CompareImages relies on when
// it turns an index back into key and layer; arrays, modes and texts stay index-aligned.
ConfigImage KeysImageOf(const CTavoModel& model) {
    ConfigImage image;
    image.arrays.reserve(ConfigImage::kSlots);
    image.modes.reserve(ConfigImage::kSlots);
    image.texts.reserve(ConfigImage::kSlots);
    for (int l = 0; l < CTavoModel::kLayers; ++l) {
        for (int k = 1; k <= kKeys; ++k) {
            image.arrays.push_back(TravelledForm(SlotDefinitionArray(model, k, l)));
            image.modes.push_back(model.modeName(model.keyMode[k][l]));
            image.texts.push_back(model.KeyAssignmentText(k, l));
        }
    }
    return image;
}

// Copies keys 1 to kKeys only; index 0 of image.colours is left as it was.
void AddColoursOf(const CTavoModel& model, ConfigImage& image) {
    image.hasColours = true;
    for (int k = 1; k <= kKeys; ++k)
        image.colours[k] = model.keyColour[k];
}

ConfigImage ImageOfRead(const CTavoModel& tables, const CTavoModel::DeviceRead& read) {
    ConfigImage image;
    // Without read arrays the image holds no keys, so CompareImages leaves keysCompared false
    // rather than reporting every slot.
    if (!read.arrays.empty()) {
        for (std::size_t s = 0; s < read.arrays.size(); ++s) {
            image.arrays.push_back(TravelledForm(read.arrays[s]));
            // An array with no matching slot entry gets an empty mode and text, so the three
            // vectors stay the same length; the hardware code is passed only when the slot sets
            // one, otherwise 0.
            if (s < read.slots.size()) {
                const auto& slot = read.slots[s];
                image.modes.push_back(tables.modeName(slot.mode));
                image.texts.push_back(
                    tables.assignmentText(slot.mode, slot.setsHWCode ? slot.hwCode : 0, slot.list));
            } else {
                image.modes.emplace_back();
                image.texts.emplace_back();
            }
        }
    }
    if (read.colours) {
        image.hasColours = true;
        image.colours = *read.colours;
    }
    return image;
}

KeyboardDifferences CompareImages(const ConfigImage& meant, const ConfigImage& held) {
    KeyboardDifferences found;
    found.keysCompared = !meant.arrays.empty() && !held.arrays.empty();
    if (found.keysCompared) {
        const std::vector<int> empty = {0, 0};
        // Runs to the longer image, and the shorter side counts as the empty slot {0,0}; a slot
        // present on one side only is reported only when it is not empty there. With s = 105 this
        // gives key 2 on layer 1.
        const std::size_t slots = std::max(meant.arrays.size(), held.arrays.size());
        for (std::size_t s = 0; s < slots; ++s) {
            const auto& mine = s < meant.arrays.size() ? meant.arrays[s] : empty;
            const auto& theirs = s < held.arrays.size() ? held.arrays[s] : empty;
            if (mine == theirs)
                continue;
            SlotDifference d;
            d.key = static_cast<int>(s % kKeys) + 1;
            d.layer = static_cast<int>(s / kKeys);
            // Names are taken only where the image has them, otherwise left empty.
            if (s < meant.modes.size()) {
                d.meantMode = meant.modes[s];
                d.meantText = meant.texts[s];
            }
            if (s < held.modes.size()) {
                d.heldMode = held.modes[s];
                d.heldText = held.texts[s];
            }
            d.meant = mine;
            d.held = theirs;
            found.slots.push_back(std::move(d));
        }
    }
    // Colours are judged only when both images hold them; a read without colours yields
    // coloursCompared false and no colour lines.
    found.coloursCompared = meant.hasColours && held.hasColours;
    if (found.coloursCompared)
        for (int k = 1; k <= kKeys; ++k)
            if (meant.colours[k] != held.colours[k])
                found.colours.push_back({k, meant.colours[k], held.colours[k]});
    return found;
}

// Slot lines come first, then colour lines, in the order CompareImages found them.
std::vector<std::wstring> DifferenceLines(const KeyboardDifferences& found,
                                          const std::string& language,
                                          const std::wstring& meantSide) {
    std::vector<std::wstring> lines;
    lines.reserve(found.count());
    for (const auto& d : found.slots)
        lines.push_back(SlotLine(d, language, meantSide));
    for (const auto& d : found.colours)
        lines.push_back(ColourLine(d, language, meantSide));
    return lines;
}

std::wstring DifferenceText(const KeyboardDifferences& found, const std::string& language,
                            const std::wstring& meantSide, std::size_t maxLines) {
    const auto lines = DifferenceLines(found, language, meantSide);
    std::wstring text;
    // With 12 lines and maxLines 10 this shows 10 lines, then "... and 2 more"; with maxLines 0
    // the text starts with a line break before that count.
    const std::size_t shown = std::min(lines.size(), maxLines);
    for (std::size_t i = 0; i < shown; ++i)
        text += (i > 0 ? L"\n" : L"") + lines[i];
    if (shown < lines.size()) {
        const std::wstring more = std::to_wstring(lines.size() - shown);
        text += Local(language) ? L"\n... 외 " + more + L"개" : L"\n... and " + more + L" more";
    }
    return text;
}
