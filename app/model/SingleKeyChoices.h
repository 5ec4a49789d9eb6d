// SPDX-License-Identifier: GPL-3.0-or-later
// The keys a key can be given as its single key without pressing them: every
// named key code whose HW code is one of the keyboard's ordinary keys. These
// are exactly the keys a capture can produce (a virtual-key code or the
// keypad Enter) that the keyboard stores as a single key; the multimedia,
// mouse, keyboard and power functions have pickers of their own, and a
// one-code slot holding one of them reads back as that function, not as a
// single key.
#pragma once

#include <string>
#include <vector>

class CTavoModel;

struct KeyChoice {
    int code;          // the key code, as a capture of the key gives it
    int hw;            // keyCodeToHW of it
    std::wstring name; // KeyCodeName of it, without direction
};

// Whether a slot in single-key mode can hold this HW code.
bool IsSingleKeyHWCode(int hw);

// The choices in ascending HW code order: the keyboard's main block in
// catalogue order, then the navigation block and the keypad. Built from the
// model's tables, which must have been built.
std::vector<KeyChoice> SingleKeyChoices(const CTavoModel& model);
