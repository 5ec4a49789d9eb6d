// SPDX-License-Identifier: GPL-3.0-or-later
// What a comparison of a configuration with a keyboard found: the slots whose
// definitions differ and, where colours were compared, the keys whose colour
// differs. Plain data, so that a worker can hand it to a window and the
// command line can print it in any form.
#pragma once

#include <array>
#include <cstddef>
#include <string>
#include <vector>

struct SlotDifference {
    int key = 0;   // 1..104
    int layer = 0; // 0 top, 1 Fn
    // Each side as the main window names it: the mode and the assignment text.
    std::wstring meantMode, meantText;
    std::wstring heldMode, heldText;
    // The key definition arrays both sides travel as.
    std::vector<int> meant, held;
};

struct ColourDifference {
    int key = 0; // 1..104
    std::array<int, 3> meant{};
    std::array<int, 3> held{};
};

struct KeyboardDifferences {
    bool keysCompared = false;
    bool coloursCompared = false;
    std::vector<SlotDifference> slots;     // the top layer first, key by key
    std::vector<ColourDifference> colours; // key by key

    bool none() const { return slots.empty() && colours.empty(); }
    std::size_t count() const { return slots.size() + colours.size(); }
    // Whether key k (1..104) has any difference, on either layer or in its colour.
    std::array<bool, 105> keysMarked() const {
        std::array<bool, 105> marked{};
        for (const auto& s : slots)
            if (s.key > 0 && s.key < 105)
                marked[static_cast<std::size_t>(s.key)] = true;
        for (const auto& c : colours)
            if (c.key > 0 && c.key < 105)
                marked[static_cast<std::size_t>(c.key)] = true;
        return marked;
    }
};

// A configuration in the form it is compared in: what every slot travels as,
// with the words that name it, and the colours where they count.
struct ConfigImage {
    static constexpr int kSlots = 208;
    // The top layer's keys 1..104, then the Fn layer's; each in the form the
    // keyboard gives it back (an empty slot as {0, 0}). Empty when the keys
    // are not part of the image.
    std::vector<std::vector<int>> arrays;
    std::vector<std::wstring> modes; // per slot, as arrays
    std::vector<std::wstring> texts; // per slot, as arrays
    bool hasColours = false;
    std::array<std::array<int, 3>, 105> colours{};
};
