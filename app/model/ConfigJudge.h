// SPDX-License-Identifier: GPL-3.0-or-later
// The one judge of a configuration: which of its values the keyboard's wire
// form cannot hold. The program asks it when a profile is opened and before
// the keys are written, the command line before every command that takes a
// profile, so that both refuse the same values. What the judge finds is
// never sent: a code of 300 would travel as 44, a pause of 70000 ms as 4464.
#pragma once

#include "model/ItemList.h"

#include <array>
#include <cstddef>
#include <memory>
#include <string>
#include <vector>

class CTavoModel;

// What a finding is about. Each has a row in the limits table.
enum class ValueRule {
    Mode,            // a slot's mode
    HWCode,          // the code of a one-code assignment
    Colour,          // one component of a key's colour
    PlayMode,        // a macro's play mode
    Cycles,          // a macro's play count
    Delay,           // an emulation's delay, a macro's automatic pause
    Pause,           // one recorded pause of a macro
    ComboKeys,       // the keys of a combination
    EmulationKeys,   // the keys of an emulation
    MacroSteps,      // the steps of a macro with the automatic pause
    MacroTimedSteps, // the steps of a macro with recorded pauses
    UnknownName,     // an item that names no key of the keyboard
    PauseOutOfPlace, // a pause where a key must stand
    PauseExpected,   // a key where a recorded pause must stand
    // Found when a profile is read (CTavoModel::loadNotes):
    ItemId,          // list items whose ID no list can hold, left out
    NameCut,         // item texts longer than the program shows, cut
    KeyEntry,        // a KEY entry that names no key and layer, left out
    AreaEntry,       // an AREA entry that names no key, left out
    NotANumber,      // a value that is not a whole decimal number, not taken
    HugeNumber,      // a whole number beyond any value of the format, not taken
    NotNumbers,      // several such values in one list or section
    RepeatedEntry,   // a KEY or AREA entry given again: the last one read
    RepeatedItemId,  // list items whose ID was given again: the last read
    UnknownElement,  // elements a profile does not have, left out
    RepeatedElement, // a section or List given again: the first read
};

// The range a value must lie in.
struct ValueLimit {
    ValueRule rule;
    long long lo;
    long long hi;
};
const ValueLimit& LimitOf(ValueRule rule);

// Which list of the libraries a finding is in.
enum class Library { None, Combos, Macros, Emulations };

struct ConfigFinding {
    ValueRule rule = ValueRule::Mode;
    // The slot (key index 1..104, layer 0 or 1), the key alone (layer -1,
    // colours) or neither (key 0): a library or the file itself.
    int keyIndex = 0;
    int layer = -1;
    Library library = Library::None;
    // The item of the list, -1 for the list or slot as a whole.
    int item = -1;
    // The value found, and for findings about several items how many.
    long long value = 0;
    long long count = 0;
    // The item's text where it matters; for a value that is not a number
    // the value as it stands in the file.
    std::wstring text;
    // The attribute of a value that is not a number.
    std::wstring attribute;
    // Whether the value keeps the keys or the colours from being written.
    bool blocksKeys = false;
    bool blocksColours = false;

    bool operator==(const ConfigFinding&) const = default;
};

// What the profile loader changed or left out, kept for as long as the slot
// it concerns holds what was loaded into it: a list that lost an item keeps
// its keys from being written until it is edited.
struct LoadNote {
    ConfigFinding finding;
    int mode = 0;
    int code = 0;
    // Shared by the notes of one slot: a long list is held once.
    std::shared_ptr<const CItemList> list;
    // A key's note that keeps the colours from being written stands while
    // the key keeps the colour it was loaded with.
    std::array<int, 3> colour{};
};

// Every finding of the key assignments: slots whose values do not travel, and
// the load notes of slots still as they were loaded.
std::vector<ConfigFinding> JudgeKeys(const CTavoModel& model);
// Every colour component outside one byte, and the load notes that keep the
// colours from being written while they stand.
std::vector<ConfigFinding> JudgeColours(const CTavoModel& model);
// Everything there is to say about the configuration: the load notes of the
// last profile opened (those still standing), the colours and the keys.
std::vector<ConfigFinding> JudgeConfiguration(const CTavoModel& model);

// Whether any finding keeps the keys, or the colours, from being written.
bool BlocksKeys(const std::vector<ConfigFinding>& findings);
bool BlocksColours(const std::vector<ConfigFinding>& findings);

// A finding in words, "key 43 A, Fn layer: HW code 300 is not 1..204", in
// the language ("zh-CN" for the local texts, English otherwise).
std::wstring FindingText(const ConfigFinding& finding, const std::string& language);
// Where a finding is: "key 43 A, Fn layer", "key 9 F8", "macro library".
std::wstring FindingPlace(const ConfigFinding& finding, const std::string& language);
// One line per finding, at most maxLines of them, then a line saying how many
// more there are.
std::wstring FindingLines(const std::vector<ConfigFinding>& findings, const std::string& language,
                          std::size_t maxLines);
