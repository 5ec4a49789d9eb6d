// SPDX-License-Identifier: GPL-3.0-or-later
// What the main window's keycaps say about their keys: the short label of a
// slot's assignment drawn on the cap, the whole text of its tooltip, and the
// name of a key on a layer ("A, Fn layer") that the information panel and the
// key editor's title give. Texts follow the language: "zh-CN" reads the local
// texts, every other language the English ones.
#pragma once

#include <span>
#include <string>

class CTavoModel;

// The short label of key 1..104 on layer 0 or 1 in the model's language: the
// key's name for a single key ("RCtrl" for "Right CONTROL"), the combination
// ("Ctrl+C"), the name the macro or emulation has in its library (else the
// mode's short word), the function's name. Empty for a slot not set and for a
// key or layer outside the tables.
std::wstring KeycapLabel(const CTavoModel& model, int key, int layer);

// The key's tooltip on that layer: the key and layer, the mode with the
// whole assignment text, and a line for what of the key the keyboard does not
// hold yet (the slot; the colour, on a keyboard with a backlight). Empty when
// the slot is not set and nothing of it waits to be written.
std::wstring KeycapTip(const CTavoModel& model, int key, int layer);

// "top layer" or "Fn layer" ("기본 레이어", "Fn 레이어").
std::wstring LayerName(int layer, const std::string& language);

// "A, Fn layer": the key's cap label and the layer.
std::wstring KeyOnLayerName(int key, int layer, const std::string& language);

// A key name as a keycap has room for it: "Left CONTROL" reads "Ctrl",
// "PAGE DOWN" "PgDn"; names without a shorter form come back as they are.
std::wstring ShortKeyName(const std::wstring& name);

struct ShortKeyNameRow {
    const wchar_t* name; // as the key name table spells it
    const wchar_t* cap;
};
// Every shorter form ShortKeyName knows.
std::span<const ShortKeyNameRow> ShortKeyNames();
