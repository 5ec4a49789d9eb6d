// SPDX-License-Identifier: GPL-3.0-or-later
#include "model/ConfigJudge.h"

#include "hwi/protocol.h"
#include "model/TavoModel.h"

#include <algorithm>
#include <array>
#include <string_view>
#include <unordered_map>

namespace {

namespace protocol = hwi::protocol;

// The limits, from the fields the values travel in (one key definition block
// is 64 bytes; codes, colours and cycles are one byte, delays two, a macro's
// payload length two) and from what a profile is read with.
constexpr std::array<ValueLimit, 25> kLimits{{
    {ValueRule::Mode, MODE_NOT_SET, MODE_POWER},
    // The keyboard's function numbers; the rest of a byte names none.
    {ValueRule::HWCode, 1, 204},
    {ValueRule::Colour, 0, 255},
    // Record types 2, 3 and 4.
    {ValueRule::PlayMode, 0, 2},
    {ValueRule::Cycles, 0, 255},
    {ValueRule::Delay, 0, 65535},
    {ValueRule::Pause, 0, 65535},
    // Codes from offset 6 of a type 0 block, from offset 8 of a type 1 block.
    {ValueRule::ComboKeys, 0, 58},
    {ValueRule::EmulationKeys, 0, 56},
    // The payload length L: one byte a step, or four a step but the last.
    {ValueRule::MacroSteps, 0, 65535},
    {ValueRule::MacroTimedSteps, 0, (65535 + 3) / 4},
    // A code of one byte that some key or function has.
    {ValueRule::UnknownName, 1, 255},
    {ValueRule::PauseOutOfPlace, 0, 0},
    {ValueRule::PauseExpected, 0, 0},
    {ValueRule::ItemId, 0, CItemList::kMaxLoadItemId},
    {ValueRule::NameCut, 0, CItemList::kLongestItemText},
    {ValueRule::KeyEntry, 1, 104},
    {ValueRule::AreaEntry, 0, 104},
    {ValueRule::NotANumber, 0, 0},
    {ValueRule::HugeNumber, 0, 0},
    {ValueRule::NotNumbers, 0, 0},
    {ValueRule::RepeatedEntry, 0, 0},
    {ValueRule::RepeatedItemId, 0, 0},
    {ValueRule::UnknownElement, 0, 0},
    {ValueRule::RepeatedElement, 0, 0},
}};

static_assert(kLimits[static_cast<int>(ValueRule::ComboKeys)].hi == protocol::kMaxNormalCodes);
static_assert(kLimits[static_cast<int>(ValueRule::EmulationKeys)].hi ==
              protocol::kMaxContinousCodes);
static_assert(kLimits[static_cast<int>(ValueRule::MacroSteps)].hi == protocol::kMaxMacroPayload);
static_assert(4 * kLimits[static_cast<int>(ValueRule::MacroTimedSteps)].hi - 3 <=
              protocol::kMaxMacroPayload);

constexpr bool RowsInRuleOrder() {
    for (std::size_t i = 0; i < kLimits.size(); ++i)
        if (static_cast<std::size_t>(kLimits[i].rule) != i)
            return false;
    return true;
}
static_assert(RowsInRuleOrder());

constexpr int kFirstKey = 1;
constexpr int kLastKey = 104;
// Item findings named per list: a list refused for one is refused for all,
// and a list of thousands of unknown names needs no thousand lines.
constexpr int kItemFindingsPerList = 5;

constexpr std::wstring_view kUpSuffix = L" UP";
constexpr std::wstring_view kDownSuffix = L" Down";

bool IsPause(const std::wstring& item) {
    // The test the conversion sends a pause by.
    return item.find(L"ms>") != std::wstring::npos;
}

bool Outside(ValueRule rule, long long value) {
    const ValueLimit& limit = LimitOf(rule);
    return value < limit.lo || value > limit.hi;
}

// The codes item texts travel as, the same as codeFromStepText gives, looked
// up by name instead of by walking the name table for every item.
class StepCodes {
  public:
    explicit StepCodes(const CTavoModel& model) : model_(model) {
        // The table is walked upwards: the lowest code of a name wins.
        for (auto it = model.keyNames.rbegin(); it != model.keyNames.rend(); ++it)
            lowestCode_[it->second] = it->first;
    }

    int code(const std::wstring& item) const {
        if (IsPause(item))
            return model_.codeFromStepText(item);
        int found = -1;
        auto consider = [&](std::wstring_view name) {
            const auto it = lowestCode_.find(std::wstring(name));
            if (it != lowestCode_.end() && (found < 0 || it->second < found))
                found = it->second;
        };
        const std::wstring_view text(item);
        consider(text);
        for (const auto suffix : {kUpSuffix, kDownSuffix})
            if (text.size() >= suffix.size() && text.substr(text.size() - suffix.size()) == suffix)
                consider(text.substr(0, text.size() - suffix.size()));
        if (found < 0)
            return 0;
        return model_.keyCodeToHW[static_cast<std::size_t>(found & keytables::kKeyCodeMask)];
    }

  private:
    const CTavoModel& model_;
    std::unordered_map<std::wstring, int> lowestCode_;
};

class SlotJudge {
  public:
    SlotJudge(const CTavoModel& model, std::vector<ConfigFinding>& out)
        : model_(model), codes_(model), out_(out) {}

    void judge(int k, int l) {
        k_ = k;
        l_ = l;
        const int mode = model_.keyMode[k][l];
        if (Outside(ValueRule::Mode, mode)) {
            add(ValueRule::Mode, mode);
            return;
        }
        const CItemList& list = model_.keyList[k][l];
        switch (mode) {
        case MODE_NOT_SET:
            return;
        case MODE_COMBO:
            if (Outside(ValueRule::ComboKeys, list.Count()))
                add(ValueRule::ComboKeys, list.Count());
            judgeKeys(list);
            return;
        case MODE_EMULATE:
            if (Outside(ValueRule::EmulationKeys, list.Count()))
                add(ValueRule::EmulationKeys, list.Count());
            if (!list.IsEmpty() && Outside(ValueRule::Delay, list.Delay))
                add(ValueRule::Delay, list.Delay);
            judgeKeys(list);
            return;
        case MODE_MACRO:
            judgeMacro(list);
            return;
        default:
            if (Outside(ValueRule::HWCode, model_.keyHWCode[k][l]))
                add(ValueRule::HWCode, model_.keyHWCode[k][l]);
            return;
        }
    }

  private:
    void add(ValueRule rule, long long value, int item = -1, const std::wstring& text = {}) {
        ConfigFinding f;
        f.rule = rule;
        f.keyIndex = k_;
        f.layer = l_;
        f.item = item;
        f.value = value;
        f.text = text;
        f.blocksKeys = true;
        out_.push_back(std::move(f));
    }

    // Keys only, no pauses: combinations, emulations, automatic macros.
    void judgeKeys(const CItemList& list) {
        int found = 0;
        for (int i = 0; i < list.Count() && found < kItemFindingsPerList; ++i)
            found += judgeItem(list, i, false) ? 1 : 0;
    }

    bool judgeItem(const CItemList& list, int i, bool pauseHere) {
        const std::wstring& item = list.items[static_cast<std::size_t>(i)];
        const bool pause = IsPause(item);
        if (pause != pauseHere) {
            add(pause ? ValueRule::PauseOutOfPlace : ValueRule::PauseExpected, 0, i, item);
            return true;
        }
        const int code = codes_.code(item);
        const ValueRule rule = pause ? ValueRule::Pause : ValueRule::UnknownName;
        if (!Outside(rule, code))
            return false;
        add(rule, code, i, item);
        return true;
    }

    void judgeMacro(const CItemList& list) {
        // An empty macro goes out as an empty slot: its settings do not travel.
        if (list.IsEmpty())
            return;
        if (Outside(ValueRule::PlayMode, list.PlayMode))
            add(ValueRule::PlayMode, list.PlayMode);
        // Cycles travel with play mode 0 only, the delay with the automatic
        // pause only.
        if (list.PlayMode == 0 && Outside(ValueRule::Cycles, list.Cycles))
            add(ValueRule::Cycles, list.Cycles);
        if (list.IsAutoInterval) {
            if (Outside(ValueRule::Delay, list.Delay))
                add(ValueRule::Delay, list.Delay);
            if (Outside(ValueRule::MacroSteps, list.Count()))
                add(ValueRule::MacroSteps, list.Count());
            judgeKeys(list);
            return;
        }
        // Recorded pauses: step, pause, step, ..., step. A pause at the end
        // would not travel.
        const long long steps = (static_cast<long long>(list.Count()) + 1) / 2;
        if (Outside(ValueRule::MacroTimedSteps, steps))
            add(ValueRule::MacroTimedSteps, steps);
        int found = 0;
        for (int i = 0; i < list.Count() && found < kItemFindingsPerList; ++i) {
            const std::wstring& item = list.items[static_cast<std::size_t>(i)];
            const bool pauseHere = i % 2 == 1;
            // Past the first item out of place every other one is too: the
            // first is the one to name.
            if (pauseHere != IsPause(item) || (pauseHere && i + 1 == list.Count())) {
                add(IsPause(item) ? ValueRule::PauseOutOfPlace : ValueRule::PauseExpected, 0, i,
                    item);
                return;
            }
            found += judgeItem(list, i, pauseHere) ? 1 : 0;
        }
    }

    const CTavoModel& model_;
    StepCodes codes_;
    std::vector<ConfigFinding>& out_;
    int k_ = 0;
    int l_ = 0;
};

// A load note stands while its slot holds what was loaded into it; notes
// about libraries and the file itself stand until the next profile.
bool Standing(const CTavoModel& model, const LoadNote& note) {
    const ConfigFinding& f = note.finding;
    if (f.keyIndex < kFirstKey || f.keyIndex > kLastKey)
        return true;
    // A key's colour note, while the key keeps the loaded colour.
    if (f.layer < 0)
        return !f.blocksColours || model.keyColour[f.keyIndex] == note.colour;
    if (f.layer >= CTavoModel::kLayers)
        return true;
    return model.keyMode[f.keyIndex][f.layer] == note.mode &&
           model.keyHWCode[f.keyIndex][f.layer] == note.code &&
           model.keyList[f.keyIndex][f.layer].SameContent(note.list ? *note.list : CItemList());
}

std::vector<ConfigFinding> ColourValues(const CTavoModel& model) {
    std::vector<ConfigFinding> findings;
    for (int k = kFirstKey; k <= kLastKey; ++k) {
        for (const int value : model.keyColour[k]) {
            if (!Outside(ValueRule::Colour, value))
                continue;
            ConfigFinding f;
            f.rule = ValueRule::Colour;
            f.keyIndex = k;
            f.value = value;
            f.blocksColours = true;
            findings.push_back(std::move(f));
        }
    }
    return findings;
}

// The standing load notes that pass the filter, in the order they were made.
template <class Filter>
void AddNotes(const CTavoModel& model, Filter filter, std::vector<ConfigFinding>& out) {
    for (const LoadNote& note : model.loadNotes)
        if (filter(note.finding) && Standing(model, note))
            out.push_back(note.finding);
}

} // namespace

const ValueLimit& LimitOf(ValueRule rule) {
    return kLimits[static_cast<std::size_t>(rule)];
}

std::vector<ConfigFinding> JudgeKeys(const CTavoModel& model) {
    std::vector<ConfigFinding> findings;
    AddNotes(
        model, [](const ConfigFinding& f) { return f.blocksKeys; }, findings);
    SlotJudge slots(model, findings);
    // Key by key, the top layer before the Fn layer, as a profile lists them.
    for (int k = kFirstKey; k <= kLastKey; ++k)
        for (int l = 0; l < CTavoModel::kLayers; ++l)
            slots.judge(k, l);
    return findings;
}

std::vector<ConfigFinding> JudgeColours(const CTavoModel& model) {
    std::vector<ConfigFinding> findings;
    AddNotes(
        model, [](const ConfigFinding& f) { return f.blocksColours; }, findings);
    const auto values = ColourValues(model);
    findings.insert(findings.end(), values.begin(), values.end());
    return findings;
}

std::vector<ConfigFinding> JudgeConfiguration(const CTavoModel& model) {
    // Every standing note once, in the order the file gave them, then the
    // values.
    std::vector<ConfigFinding> findings;
    AddNotes(
        model, [](const ConfigFinding&) { return true; }, findings);
    const auto colours = ColourValues(model);
    findings.insert(findings.end(), colours.begin(), colours.end());
    SlotJudge slots(model, findings);
    for (int k = kFirstKey; k <= kLastKey; ++k)
        for (int l = 0; l < CTavoModel::kLayers; ++l)
            slots.judge(k, l);
    return findings;
}

bool BlocksKeys(const std::vector<ConfigFinding>& findings) {
    return std::any_of(findings.begin(), findings.end(),
                       [](const ConfigFinding& f) { return f.blocksKeys; });
}

bool BlocksColours(const std::vector<ConfigFinding>& findings) {
    return std::any_of(findings.begin(), findings.end(),
                       [](const ConfigFinding& f) { return f.blocksColours; });
}
