// SPDX-License-Identifier: GPL-3.0-or-later
// Reading a profile's sections into temporaries: the sections and entries in
// any order, and a load note for everything the file holds that is not
// taken as it stands (left out, cut, given twice, not a number).
#pragma once

#include "model/ConfigJudge.h"
#include "model/ItemList.h"
#include "model/TavoModel.h"

#include <array>
#include <vector>

class CXmlDocument;

// What a profile supplies, and for what it does not the values
// ResetKeySettings gives on a new model: libraries and slot lists empty
// (the libraries with their view sizes), colours black, every slot not set
// with its key index as HW code.
struct ProfileContent {
    ProfileContent();

    CItemList combos{6}, macros{9}, emulations{9};
    std::array<std::array<int, 3>, CTavoModel::kKeyRows> colour{};
    std::array<std::array<int, CTavoModel::kLayers>, CTavoModel::kKeyRows> mode{};
    std::array<std::array<int, CTavoModel::kLayers>, CTavoModel::kKeyRows> code{};
    std::array<std::array<CItemList, CTavoModel::kLayers>, CTavoModel::kKeyRows> list;
    std::vector<LoadNote> notes;
    // More list items than a profile holds: reading stopped.
    bool exceeded = false;
};

// Reads the children of the root element the document has entered: each
// section by its name, in whatever order they stand.
void ReadProfileSections(CXmlDocument& doc, ProfileContent& content);
