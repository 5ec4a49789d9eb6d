// SPDX-License-Identifier: GPL-3.0-or-later
// Comparing a configuration with what a keyboard holds. What is compared is
// what travels: the key definition arrays the slots are written as against the
// ones read back, and on a keyboard with a backlight the colours key by key, so
// that a macro read back with plain key names still matches its events.
#pragma once

#include "model/KeyboardDifferences.h"
#include "model/TavoModel.h"

#include <string>
#include <vector>

// The array a slot's definition reads back as once the keyboard has it: the
// elements its header names, and a definition without codes or steps as the
// empty slot it is sent as.
std::vector<int> TravelledForm(std::vector<int> v);

// The model's slots as they would be written, named in its language.
ConfigImage KeysImageOf(const CTavoModel& model);
// The model's colours.
void AddColoursOf(const CTavoModel& model, ConfigImage& image);
// What a read brought: the keys when it read them (read.arrays), named as
// tables' language names them, and the colours when it read them.
ConfigImage ImageOfRead(const CTavoModel& tables, const CTavoModel::DeviceRead& read);

// A colour as "rrggbb", as the differences name it.
std::wstring ColourText(const std::array<int, 3>& colour);

// Slots are compared when both images hold keys, colours when both hold
// colours.
KeyboardDifferences CompareImages(const ConfigImage& meant, const ConfigImage& held);

// The differences in words, one line each, in the language ("zh-CN" reads
// the local texts): "key 43 A, Fn layer: profile Single key "A", keyboard
// Single key "B"", "key 9 F8: colour profile ff0000, keyboard 000000".
// meantSide names the side that is not the keyboard ("profile", "written").
std::vector<std::wstring> DifferenceLines(const KeyboardDifferences& found,
                                          const std::string& language,
                                          const std::wstring& meantSide);
// At most maxLines of them joined by line breaks, then a line saying how many
// more there are.
std::wstring DifferenceText(const KeyboardDifferences& found, const std::string& language,
                            const std::wstring& meantSide, std::size_t maxLines);
