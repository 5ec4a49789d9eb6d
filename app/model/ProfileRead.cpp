// SPDX-License-Identifier: GPL-3.0-or-later
#include "model/ProfileRead.h"

#include "xml/XmlDocument.h"

#include <climits>
#include <memory>
#include <string>
#include <string_view>
#include <utility>

using namespace std::literals;

namespace {

using Whole = CXmlDocument::Whole;
constexpr int kKeyRows = CTavoModel::kKeyRows;
constexpr int kLayers = CTavoModel::kLayers;

// "<name> in <parent>" of the element at the document's current position.
std::wstring ElementPlace(const CXmlDocument& doc) {
    return L"<" + doc.TagName(doc.CurrentPos()) + L"> in <" + doc.TagName(doc.ParentPos()) + L">";
}

// A value that is not a whole decimal number, or is beyond an int: its
// attribute, its text and whether it was a number at all.
struct NotNumber {
    long long count = 0;
    std::wstring attribute;
    std::wstring text;
    int item = -1;
    bool huge = false;

    void add(std::wstring_view name, std::wstring text_, bool huge_, int item_ = -1) {
        if (count++ > 0)
            return;
        attribute = std::wstring(name);
        text = std::move(text_);
        huge = huge_;
        item = item_;
    }
    // The finding at place, or none.
    bool into(ConfigFinding& f) const {
        if (count == 0)
            return false;
        f.rule = count > 1 ? ValueRule::NotNumbers
                           : (huge ? ValueRule::HugeNumber : ValueRule::NotANumber);
        f.count = count;
        f.attribute = attribute;
        f.text = text;
        f.item = item;
        return true;
    }
};

// Elements of one kind left out, counted, the first named.
struct LeftOutElements {
    long long count = 0;
    std::wstring first;

    void add(const CXmlDocument& doc) {
        if (count++ == 0)
            first = ElementPlace(doc);
    }
    bool into(ValueRule rule, ConfigFinding& f) const {
        if (count == 0)
            return false;
        f.rule = rule;
        f.count = count;
        f.text = first;
        return true;
    }
};

// Reads attribute name into value. A missing attribute reads as 0; a value
// that is not a whole number within an int is noted and leaves value as it
// was.
// Values not taken from one entry, each named by its attribute; one
// attribute failing again (in entries for the same key) is counted.
struct NotNumbers {
    std::vector<NotNumber> values;

    void add(std::wstring_view name, std::wstring text, bool huge) {
        for (NotNumber& v : values) {
            if (v.attribute == name) {
                v.add(name, std::move(text), huge);
                return;
            }
        }
        values.emplace_back().add(name, std::move(text), huge);
    }
};

void ReadInt(const CXmlDocument& doc, std::wstring_view name, int& value, NotNumbers& bad) {
    long long v = 0;
    const Whole read = doc.GetAttributeWhole(name, v);
    if (read == Whole::Missing) {
        value = 0;
        return;
    }
    const bool huge = read == Whole::Number && (v < INT_MIN || v > INT_MAX);
    if (read == Whole::Number && !huge) {
        value = static_cast<int>(v);
        return;
    }
    bad.add(name, doc.GetAttribute(name), huge);
}

// A note with place's key, layer and library, blocking what the flags say.
LoadNote NoteAt(const ConfigFinding& place, bool blocksKeys, bool blocksColours) {
    LoadNote n;
    n.finding.keyIndex = place.keyIndex;
    n.finding.layer = place.layer;
    n.finding.library = place.library;
    n.finding.blocksKeys = blocksKeys;
    n.finding.blocksColours = blocksColours;
    return n;
}

// Load notes of what reading one list left out, cut or could not take, at
// place; none when the list was read whole. The trims are taken: the next
// list starts afresh. A slot's note keeps its keys from being written while
// the slot holds what was read, when its mode sends the list.
void NoteTrims(CItemList::ItemBudget& budget, const ConfigFinding& place, int mode,
               std::vector<LoadNote>& notes) {
    const auto trims = std::exchange(budget.trims, {});
    const bool sent = mode == MODE_COMBO || mode == MODE_MACRO || mode == MODE_EMULATE;
    const bool blocks = place.layer >= 0 && sent;
    auto note = [&](ValueRule rule, long long value, long long count) {
        LoadNote n = NoteAt(place, blocks, false);
        n.finding.rule = rule;
        n.finding.value = value;
        n.finding.count = count;
        notes.push_back(std::move(n));
    };
    if (trims.idsLeftOut > 0)
        note(ValueRule::ItemId, trims.firstIdLeftOut, trims.idsLeftOut);
    if (trims.namesCut > 0)
        note(ValueRule::NameCut, trims.longestName, trims.namesCut);
    if (trims.idsRepeated > 0)
        note(ValueRule::RepeatedItemId, trims.firstIdRepeated, trims.idsRepeated);
    NotNumber bad;
    bad.count = trims.notNumbers;
    bad.attribute = trims.firstNotNumberName;
    bad.text = trims.firstNotNumberText;
    bad.item = trims.firstNotNumberItem;
    bad.huge = trims.firstNotNumberHuge;
    if (LoadNote n = NoteAt(place, blocks, false); bad.into(n.finding))
        notes.push_back(std::move(n));
    const struct {
        ValueRule rule;
        long long count;
        const std::wstring& first;
    } elements[] = {{ValueRule::UnknownElement, trims.unknownElements, trims.firstUnknown},
                    {ValueRule::RepeatedElement, trims.repeatedElements, trims.firstRepeated}};
    for (const auto& e : elements) {
        if (e.count == 0)
            continue;
        LoadNote n = NoteAt(place, blocks, false);
        n.finding.rule = e.rule;
        n.finding.count = e.count;
        n.finding.text = e.first;
        notes.push_back(std::move(n));
    }
}

// One note for every entry of a kind that names no key: how many, and the
// first of them.
struct LeftOutEntries {
    long long count = 0;
    ConfigFinding first;

    void add(ValueRule rule, long long id, const std::wstring& text) {
        if (count++ > 0)
            return;
        first.rule = rule;
        first.value = id;
        first.text = text;
    }
    void noteInto(std::vector<LoadNote>& notes) const {
        if (count == 0)
            return;
        LoadNote n;
        n.finding = first;
        n.finding.count = count;
        notes.push_back(std::move(n));
    }
};

// What one key's colour or one slot gathered while its section was read.
// The notes are made when the section ends: an entry given again replaces
// the earlier one with what was noted about it, and a file of any length
// gives a few notes a key at most.
struct Pending {
    long long given = 0;
    NotNumbers bad;
    LeftOutElements unknown, repeated;
    std::vector<LoadNote> listNotes;

    // A new entry for the same key or slot: the earlier one is replaced.
    void again() {
        ++given;
        bad = {};
        unknown = {};
        repeated = {};
        listNotes.clear();
    }
    void noteInto(const ConfigFinding& place, std::wstring_view entry, bool blocksKeys,
                  bool blocksColours, std::vector<LoadNote>& notes) {
        auto add = [&](auto&& fill) {
            LoadNote n = NoteAt(place, blocksKeys, blocksColours);
            if (fill(n.finding))
                notes.push_back(std::move(n));
        };
        add([&](ConfigFinding& f) {
            f.rule = ValueRule::RepeatedEntry;
            f.count = given;
            f.text = std::wstring(entry);
            return given > 1;
        });
        for (const NotNumber& value : bad.values)
            add([&](ConfigFinding& f) { return value.into(f); });
        add([&](ConfigFinding& f) { return unknown.into(ValueRule::UnknownElement, f); });
        add([&](ConfigFinding& f) { return repeated.into(ValueRule::RepeatedElement, f); });
        for (LoadNote& n : listNotes)
            notes.push_back(std::move(n));
        listNotes.clear();
    }
};

// Notes about the file itself (no key named), blocking what the flags say.
void NoteFile(ValueRule rule, const LeftOutElements& elements, bool blocksKeys, bool blocksColours,
              std::vector<LoadNote>& notes) {
    LoadNote n = NoteAt(ConfigFinding{}, blocksKeys, blocksColours);
    if (elements.into(rule, n.finding))
        notes.push_back(std::move(n));
}

void NoteFile(const NotNumber& bad, bool blocksKeys, bool blocksColours,
              std::vector<LoadNote>& notes) {
    LoadNote n = NoteAt(ConfigFinding{}, blocksKeys, blocksColours);
    if (bad.into(n.finding))
        notes.push_back(std::move(n));
}

class SectionReader {
  public:
    SectionReader(CXmlDocument& doc, ProfileContent& t) : doc_(doc), t_(t) {}

    void library(CItemList& list, Library kind) {
        list.LoadXml(doc_, budget_);
        ConfigFinding place;
        place.library = kind;
        NoteTrims(budget_, place, MODE_NOT_SET, t_.notes);
    }

    void colours() {
        LeftOutEntries outside;
        NotNumber badIds;
        LeftOutElements unknown;
        auto pending = std::make_unique<std::array<Pending, kKeyRows>>();
        while (doc_.FindAnyElement()) {
            if (!doc_.CurrentElementIs(L"AREA"sv)) {
                unknown.add(doc_);
                continue;
            }
            long long id = 0;
            if (doc_.GetAttributeWhole(L"ID"sv, id) == Whole::NotANumber) {
                badIds.add(L"AREA ID"sv, doc_.GetAttribute(L"ID"sv), false);
                continue;
            }
            if (id < 0 || id >= kKeyRows) {
                outside.add(ValueRule::AreaEntry, id, {});
                continue;
            }
            const auto k = static_cast<std::size_t>(id);
            Pending& p = (*pending)[k];
            p.again();
            // A later entry replaces the earlier whole.
            t_.colour[k] = {};
            ReadInt(doc_, L"Red"sv, t_.colour[k][0], p.bad);
            ReadInt(doc_, L"Green"sv, t_.colour[k][1], p.bad);
            ReadInt(doc_, L"Blue"sv, t_.colour[k][2], p.bad);
            childrenLeftOut(p.unknown);
        }
        // Row 0 is no key: nothing in it is sent.
        for (int k = 1; k < kKeyRows; ++k) {
            ConfigFinding place;
            place.keyIndex = k;
            (*pending)[static_cast<std::size_t>(k)].noteInto(place, L"AREA"sv, false, true,
                                                             t_.notes);
        }
        outside.noteInto(t_.notes);
        NoteFile(badIds, false, true, t_.notes);
        NoteFile(ValueRule::UnknownElement, unknown, false, true, t_.notes);
    }

    void keys() {
        LeftOutEntries outside;
        NotNumber badIds;
        LeftOutElements unknown;
        // A slot, and a key whose entry names no layer that can be read.
        auto pending = std::make_unique<std::array<std::array<Pending, kLayers + 1>, kKeyRows>>();
        while (doc_.FindAnyElement() && !budget_.exceeded) {
            if (!doc_.CurrentElementIs(L"KEY"sv)) {
                unknown.add(doc_);
                continue;
            }
            long long id = 0;
            long long level = 0;
            if (doc_.GetAttributeWhole(L"ID"sv, id) == Whole::NotANumber) {
                badIds.add(L"KEY ID"sv, doc_.GetAttribute(L"ID"sv), false);
                continue;
            }
            const Whole levelRead = doc_.GetAttributeWhole(L"Level"sv, level);
            if (id >= 1 && id < kKeyRows && levelRead == Whole::NotANumber) {
                Pending& p = (*pending)[static_cast<std::size_t>(id)][kLayers];
                p.bad.add(L"Level"sv, doc_.GetAttribute(L"Level"sv), false);
                continue;
            }
            if (id < 1 || id >= kKeyRows || levelRead == Whole::NotANumber || level < 0 ||
                level >= kLayers) {
                outside.add(ValueRule::KeyEntry, id,
                            L"ID " + std::to_wstring(id) + L" Level " +
                                (levelRead == Whole::NotANumber ? doc_.GetAttribute(L"Level"sv)
                                                                : std::to_wstring(level)));
                continue;
            }
            slot(static_cast<int>(id), static_cast<int>(level),
                 (*pending)[static_cast<std::size_t>(id)][static_cast<std::size_t>(level)]);
        }
        for (int k = 1; k < kKeyRows; ++k) {
            for (int l = 0; l <= kLayers; ++l) {
                ConfigFinding place;
                place.keyIndex = k;
                place.layer = l < kLayers ? l : -1;
                (*pending)[static_cast<std::size_t>(k)][static_cast<std::size_t>(l)].noteInto(
                    place, L"KEY"sv, true, false, t_.notes);
            }
        }
        outside.noteInto(t_.notes);
        NoteFile(badIds, true, false, t_.notes);
        NoteFile(ValueRule::UnknownElement, unknown, true, false, t_.notes);
    }

    bool exceeded() const { return budget_.exceeded; }

  private:
    void slot(int k, int l, Pending& p) {
        p.again();
        // A later entry replaces the earlier whole.
        int& mode = t_.mode[k][l];
        int& code = t_.code[k][l];
        CItemList& list = t_.list[k][l];
        mode = MODE_NOT_SET;
        code = k;
        list = CItemList();
        ReadInt(doc_, L"Mode"sv, mode, p.bad);
        ReadInt(doc_, L"HWCode"sv, code, p.bad);
        if (!doc_.EnterElement())
            return;
        bool read = false;
        while (doc_.FindAnyElement() && !budget_.exceeded) {
            if (!doc_.CurrentElementIs(L"ComboKey"sv)) {
                p.unknown.add(doc_);
            } else if (read) {
                p.repeated.add(doc_);
            } else if (doc_.EnterElement()) {
                read = true;
                list.LoadXml(doc_, budget_);
                ConfigFinding place;
                place.keyIndex = k;
                place.layer = l;
                NoteTrims(budget_, place, mode, p.listNotes);
                doc_.LeaveElement();
            }
        }
        doc_.LeaveElement();
    }

    // An entry holds no elements: any it holds are named.
    void childrenLeftOut(LeftOutElements& unknown) {
        if (!doc_.EnterElement())
            return;
        while (doc_.FindAnyElement())
            unknown.add(doc_);
        doc_.LeaveElement();
    }

    CXmlDocument& doc_;
    ProfileContent& t_;
    CItemList::ItemBudget budget_;
};

} // namespace

ProfileContent::ProfileContent() {
    for (int k = 0; k < CTavoModel::kKeyRows; ++k)
        for (int l = 0; l < CTavoModel::kLayers; ++l)
            code[k][l] = k;
}

void ReadProfileSections(CXmlDocument& doc, ProfileContent& t) {
    SectionReader reader(doc, t);
    enum Section { Combos, Macros, Emulations, Colours, Keys, kSections };
    constexpr std::wstring_view kNames[kSections] = {
        L"PredefinedCombo"sv, L"PredefinedMacro"sv, L"PredefinedEmu"sv,
        L"BackgroundLightSettings"sv, L"CurrentSettings"sv};
    bool seen[kSections] = {};
    // An unknown section may be the keys or the colours under another name;
    // a section given again may hold what the first does not.
    LeftOutElements unknown;
    LeftOutElements repeated[kSections];
    while (doc.FindAnyElement() && !reader.exceeded()) {
        int section = 0;
        while (section < kSections && !doc.CurrentElementIs(kNames[section]))
            ++section;
        if (section == kSections) {
            unknown.add(doc);
            continue;
        }
        if (seen[section]) {
            repeated[section].add(doc);
            continue;
        }
        seen[section] = true;
        if (!doc.EnterElement())
            continue;
        switch (section) {
        case Combos:
            reader.library(t.combos, Library::Combos);
            break;
        case Macros:
            reader.library(t.macros, Library::Macros);
            break;
        case Emulations:
            reader.library(t.emulations, Library::Emulations);
            break;
        case Colours:
            reader.colours();
            break;
        default:
            reader.keys();
            break;
        }
        doc.LeaveElement();
    }
    t.exceeded = reader.exceeded();

    // What concerns the whole file comes first: it may explain the rest.
    std::vector<LoadNote> file;
    NoteFile(ValueRule::UnknownElement, unknown, true, true, file);
    for (int s = 0; s < kSections; ++s)
        NoteFile(ValueRule::RepeatedElement, repeated[s], s == Keys, s == Colours, file);
    t.notes.insert(t.notes.begin(), std::make_move_iterator(file.begin()),
                   std::make_move_iterator(file.end()));

    // A key's notes stand while it holds what was loaded into it.
    std::array<std::array<std::shared_ptr<const CItemList>, kLayers>, kKeyRows> loaded;
    for (LoadNote& n : t.notes) {
        const int k = n.finding.keyIndex;
        const int l = n.finding.layer;
        if (k < 1 || k >= kKeyRows)
            continue;
        if (l < 0) {
            n.colour = t.colour[k];
        } else if (l < kLayers) {
            n.mode = t.mode[k][l];
            n.code = t.code[k][l];
            auto& list = loaded[static_cast<std::size_t>(k)][static_cast<std::size_t>(l)];
            if (!list)
                list = std::make_shared<const CItemList>(t.list[k][l]);
            n.list = list;
        }
    }
}
