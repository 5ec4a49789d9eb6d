// SPDX-License-Identifier: GPL-3.0-or-later
// CItemList as a List element of a profile document: the seven fields as
// attributes, each item as an x element holding its sub-list.
#include "ItemList.h"

#include "XmlDocument.h"

#include <algorithm>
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

bool CItemList::LoadXml(CXmlDocument& doc, ItemBudget& budget, int depth) {
    Clear();
    if (!doc.FindElement(L"List"sv))
        return false;
    if (depth > kMaxXmlNesting)
        return false;
    SizeOfView = doc.GetAttributeInt(L"SizeOfView"sv);
    ViewStartAt = doc.GetAttributeInt(L"ViewStartAt"sv);
    CursorPos = doc.GetAttributeInt(L"CursorPos"sv);
    Cycles = doc.GetAttributeInt(L"Cycles"sv);
    IsAutoInterval = doc.GetAttributeInt(L"IsAutoInterval"sv) != 0;
    Delay = doc.GetAttributeInt(L"Delay"sv);
    PlayMode = doc.GetAttributeInt(L"PlayMode"sv);
    bool ok = true;
    if (doc.EnterElement()) {
        // Room for as many items as there are elements, within what the
        // budget still allows, so that a long list is not moved as it grows.
        Reserve(std::min<long long>({doc.ChildCount(), budget.left, kMaxLoadItemId + 1}));
        while (doc.FindElement(L"x"sv)) {
            const int id = doc.GetAttributeInt(L"ID"sv);
            if (id < 0 || id > kMaxLoadItemId) {
                auto& trims = budget.trims;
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
            items[i] = doc.GetAttribute(L"t1"sv);
            if (items[i].size() > static_cast<std::size_t>(kLongestItemText)) {
                auto& trims = budget.trims;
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
                // A missing nested List leaves the sub-list empty; one nested
                // too deep is refused.
                if (!sub.LoadXml(doc, budget, depth + 1) && depth + 1 > kMaxXmlNesting)
                    ok = false;
                doc.LeaveElement();
            }
            if (budget.exceeded) {
                ok = false;
                break;
            }
        }
        doc.LeaveElement();
    }
    KeepViewInBounds();
    return ok;
}
