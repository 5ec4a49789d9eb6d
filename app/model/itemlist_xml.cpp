// SPDX-License-Identifier: GPL-3.0-or-later
// CItemList as a List element of a profile document: the seven fields as
// attributes, each item as an x element holding its sub-list.
#include "model/ItemList.h"

#include "xml/XmlDocument.h"

#include <algorithm>
#include <climits>
#include <string_view>

using namespace std::literals;

bool CItemList::SaveXml(CXmlDocument& doc) const {
    bool ok = doc.AddElement(L"List"sv);
    ok = doc.SetAttribute(L"SizeOfView"sv, SizeOfView) && ok;
    ok = doc.SetAttribute(L"ViewStartAt"sv, ViewStartAt) && ok;
    ok = doc.SetAttribute(L"CursorPos"sv, CursorPos) && ok;
    ok = doc.SetAttribute(L"Cycles"sv, Cycles) && ok;
    ok = doc.SetAttribute(L"IsAutoInterval"sv, IsAutoInterval ? 1 : 0) && ok;
    ok = doc.SetAttribute(L"Delay"sv, Delay) && ok;
    ok = doc.SetAttribute(L"PlayMode"sv, PlayMode) && ok;
    ok = doc.EnterElement() && ok;
    for (std::size_t i = 0; i < items.size(); ++i) {
        ok = doc.AddElement(L"x"sv) && ok;
        ok = doc.SetAttribute(L"ID"sv, static_cast<int>(i)) && ok;
        ok = doc.SetAttribute(L"t1"sv, items[i]) && ok;
        ok = doc.EnterElement() && ok;
        if (i < subLists.size())
            ok = subLists[i].SaveXml(doc) && ok;
        else
            ok = CItemList().SaveXml(doc) && ok;
        ok = doc.LeaveElement() && ok;
    }
    ok = doc.LeaveElement() && ok;
    return ok;
}

bool CItemList::LoadXml(CXmlDocument& doc, int depth) {
    ItemBudget budget;
    return LoadXml(doc, budget, depth);
}

namespace {

// "<name> in <parent>" of the element at the document's current position.
std::wstring ElementPlace(const CXmlDocument& doc) {
    const std::wstring parent = doc.ParentPos() ? doc.TagName(doc.ParentPos()) : L"document";
    return L"<" + doc.TagName(doc.CurrentPos()) + L"> in <" + parent + L">";
}

void NoteElement(long long& count, std::wstring& first, const CXmlDocument& doc) {
    if (count++ == 0)
        first = ElementPlace(doc);
}

// Reads a whole decimal number into value; a value that is not one, or is
// beyond an int, is counted and leaves value as it was. A missing attribute
// reads as 0.
void ReadInt(const CXmlDocument& doc, std::wstring_view name, int& value,
             CItemList::ItemBudget& budget, int item) {
    long long v = 0;
    const auto read = doc.GetAttributeWhole(name, v);
    if (read == CXmlDocument::Whole::Missing) {
        value = 0;
        return;
    }
    const bool huge = read == CXmlDocument::Whole::Number && (v < INT_MIN || v > INT_MAX);
    if (read == CXmlDocument::Whole::Number && !huge) {
        value = static_cast<int>(v);
        return;
    }
    auto& trims = budget.trims;
    if (trims.notNumbers++ > 0)
        return;
    trims.firstNotNumberName = std::wstring(name);
    trims.firstNotNumberText = doc.GetAttribute(name);
    trims.firstNotNumberItem = item;
    trims.firstNotNumberHuge = huge;
}

} // namespace

bool CItemList::LoadXml(CXmlDocument& doc, ItemBudget& budget, int depth) {
    Clear();
    auto& trims = budget.trims;
    // The first List after the current position is the list; anything else
    // there is named.
    bool found = false;
    while (doc.FindAnyElement()) {
        if (!doc.CurrentElementIs(L"List"sv)) {
            NoteElement(trims.unknownElements, trims.firstUnknown, doc);
            continue;
        }
        found = true;
        break;
    }
    if (!found)
        return false;
    if (depth > kMaxXmlNesting)
        return false;
    // The attributes of an outermost list are its own; those of a sub-list
    // are named with the item they belong to.
    const int item = depth == 0 ? -1 : budget.item;
    ReadInt(doc, L"SizeOfView"sv, SizeOfView, budget, item);
    ReadInt(doc, L"ViewStartAt"sv, ViewStartAt, budget, item);
    ReadInt(doc, L"CursorPos"sv, CursorPos, budget, item);
    ReadInt(doc, L"Cycles"sv, Cycles, budget, item);
    int autoInterval = IsAutoInterval ? 1 : 0;
    ReadInt(doc, L"IsAutoInterval"sv, autoInterval, budget, item);
    IsAutoInterval = autoInterval != 0;
    ReadInt(doc, L"Delay"sv, Delay, budget, item);
    ReadInt(doc, L"PlayMode"sv, PlayMode, budget, item);
    bool ok = true;
    if (doc.EnterElement()) {
        // Room for as many items as there are elements, within what the
        // budget still allows, so that a long list is not moved as it grows.
        Reserve(std::min<long long>({doc.ChildCount(), budget.left, kMaxLoadItemId + 1}));
        // Which IDs were given, to name one given again.
        std::vector<bool> given;
        while (doc.FindAnyElement()) {
            if (!doc.CurrentElementIs(L"x"sv)) {
                NoteElement(trims.unknownElements, trims.firstUnknown, doc);
                continue;
            }
            long long id = 0;
            switch (doc.GetAttributeWhole(L"ID"sv, id)) {
            case CXmlDocument::Whole::Missing:
                id = 0;
                break;
            case CXmlDocument::Whole::Number:
                break;
            case CXmlDocument::Whole::NotANumber:
                // Not placed anywhere: the item is left out and named.
                if (trims.notNumbers++ == 0) {
                    trims.firstNotNumberName = L"x ID";
                    trims.firstNotNumberText = doc.GetAttribute(L"ID"sv);
                    trims.firstNotNumberItem = item;
                    trims.firstNotNumberHuge = false;
                }
                continue;
            }
            if (id < 0 || id > kMaxLoadItemId) {
                if (trims.idsLeftOut++ == 0)
                    trims.firstIdLeftOut = id;
                continue;
            }
            const auto i = static_cast<std::size_t>(id);
            if (i >= items.size()) {
                const auto growth = static_cast<long long>(i + 1 - items.size());
                if (growth > budget.left) {
                    budget.exceeded = true;
                    ok = false;
                    break;
                }
                budget.left -= growth;
                items.resize(i + 1);
                // Grown one by one: resize with a value would copy it.
                while (subLists.size() < i + 1)
                    subLists.emplace_back(SizeOfView);
            }
            if (given.size() < i + 1)
                given.resize(i + 1);
            if (given[i] && trims.idsRepeated++ == 0)
                trims.firstIdRepeated = id;
            given[i] = true;
            items[i] = doc.GetAttribute(L"t1"sv);
            if (items[i].size() > static_cast<std::size_t>(kLongestItemText)) {
                ++trims.namesCut;
                trims.longestName =
                    std::max(trims.longestName, static_cast<long long>(items[i].size()));
                items[i].resize(static_cast<std::size_t>(kLongestItemText));
            }
            // Read in place; a repeated ID starts again from an empty list.
            CItemList& sub = subLists[i];
            sub.Clear();
            sub.SizeOfView = SizeOfView;
            if (doc.EnterElement()) {
                if (depth == 0)
                    budget.item = static_cast<int>(i);
                // A missing nested List leaves the sub-list empty; one nested
                // too deep is refused.
                if (!sub.LoadXml(doc, budget, depth + 1) && depth + 1 > kMaxXmlNesting)
                    ok = false;
                if (depth == 0)
                    budget.item = -1;
                doc.LeaveElement();
            }
            if (budget.exceeded) {
                ok = false;
                break;
            }
        }
        doc.LeaveElement();
    }
    // A second List, or anything else after the list, is not read.
    while (doc.FindAnyElement()) {
        if (doc.CurrentElementIs(L"List"sv))
            NoteElement(trims.repeatedElements, trims.firstRepeated, doc);
        else
            NoteElement(trims.unknownElements, trims.firstUnknown, doc);
    }
    KeepViewInBounds();
    return ok;
}
