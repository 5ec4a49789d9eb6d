// SPDX-License-Identifier: GPL-3.0-or-later
// The skin images of every window by role, and the skin set of each keyboard
// model: the numeric IDs its images are stored under in the skin library. The
// Corv's main window and key editor page 6 have images of their own.
#pragma once

#include "hwi/DeviceTraits.h"

#include <array>
#include <cstddef>

namespace layout {

// clang-format off
enum class SkinImage {
    MainBackground, MainHover, MainSelected,
    Page1Background, Page1Hover, Page1Selected,
    Page2Background, Page2Hover, Page2Selected,
    Page3Background, Page3Hover, Page3Selected,
    Page4Background, Page4Hover, Page4Selected,
    Page5Background, Page5Hover, Page5Selected,
    Page6Background, Page6Hover, Page6Selected,
    Page7Background, Page7Hover, Page7Selected,
    FirmwareBackground, FirmwareHover, FirmwareSelected,
    BacklightBackground, BacklightState,
    ScrollBar,
    ProgressBackground, ProgressHover, ProgressSelected,
    MultiSelectBackground, MultiSelectState,
    Count
};
// clang-format on

constexpr int kSkinImageCount = static_cast<int>(SkinImage::Count);

// One model's skin set: the image ID of every role, in role order.
struct SkinSet {
    hwi::Model model;
    std::array<int, kSkinImageCount> ids;
    constexpr int id(SkinImage role) const { return ids[static_cast<std::size_t>(role)]; }
};

// One row per model (hwi::Model, in its order); a new model is a new row.
// clang-format off
inline constexpr std::array<SkinSet, hwi::kModelCount> kSkinSets{{
    {hwi::Model::Vanta, {
        101, 102, 103, // main window: background, hover, selected
        107, 108, 109, // key editor page 1: background, hover, selected
        110, 111, 112, // page 2
        113, 114, 115, // page 3
        116, 117, 118, // page 4
        119, 120, 121, // page 5
        122, 123, 124, // page 6
        125, 126, 127, // page 7
        128, 129, 130, // firmware: background, hover, selected
        131, 132,      // backlight: background, state
        138,           // scroll bar
        139, 140, 141, // progress: background, hover, selected
        142, 143,      // multi-select: background, state
    }},
    {hwi::Model::Corv, {
        146, 148, 147, // main window: background, hover, selected
        107, 108, 109, // key editor page 1: background, hover, selected
        110, 111, 112, // page 2
        113, 114, 115, // page 3
        116, 117, 118, // page 4
        119, 120, 121, // page 5
        151, 152, 150, // page 6
        125, 126, 127, // page 7
        128, 129, 130, // firmware: background, hover, selected
        131, 132,      // backlight: background, state
        138,           // scroll bar
        139, 140, 141, // progress: background, hover, selected
        142, 143,      // multi-select: background, state
    }},
}};
// clang-format on

static_assert(
    [] {
        for (std::size_t m = 0; m < kSkinSets.size(); ++m) {
            if (kSkinSets[m].model != static_cast<hwi::Model>(m))
                return false;
            for (int id : kSkinSets[m].ids)
                if (id <= 0) // a role left out of the row
                    return false;
        }
        return true;
    }(),
    "kSkinSets: one row per model, in the order of hwi::Model, an ID for every role");

// The skin set of a model; that of the first model for a value that is none.
constexpr const SkinSet& skinSetOf(hwi::Model model) {
    const auto m = static_cast<std::size_t>(model);
    return m < kSkinSets.size() ? kSkinSets[m] : kSkinSets[0];
}

constexpr int skinImageId(SkinImage role, hwi::Model model) {
    return skinSetOf(model).id(role);
}

// By the device type DetectDeviceType gave: the set of the model it behaves as
// (the Vanta's for 0 and unknown types).
constexpr int skinImageId(SkinImage role, int deviceType) {
    return skinImageId(role, hwi::modelOf(deviceType));
}

} // namespace layout
