// SPDX-License-Identifier: GPL-3.0-or-later
// What the model's tests build their configurations from.
#pragma once

#include "model/ItemList.h"
#include "model/TavoModel.h"

#include <memory>
#include <string>
#include <vector>

// A model whose tables are built, in English, with its configuration cleared.
inline std::unique_ptr<CTavoModel> NewModel() {
    auto model = std::make_unique<CTavoModel>();
    model->BuildKeyTables();
    model->language = "en-US";
    model->ResetKeySettings();
    return model;
}

// A list of these items, each appended as the editor appends it.
inline CItemList List(int sizeOfView, const std::vector<std::wstring>& items) {
    CItemList list(sizeOfView);
    list.Reserve(static_cast<long long>(items.size()));
    for (const auto& item : items)
        list.SetItem(list.Count(), item);
    return list;
}
