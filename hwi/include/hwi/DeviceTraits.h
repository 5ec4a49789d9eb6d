// SPDX-License-Identifier: GPL-3.0-or-later
// The keyboard family's device traits: one row per product ID of the
// configuration interface, and everything that tells the products apart. The
// library, the program, the command line and the simulated keyboard all read
// them from here; a new product is one more row.
//
// Header-only constant data and constexpr lookups: nothing here is exported
// from VantaCorvHWI.
#pragma once

#include <cstddef>
#include <cstdint>
#include <iterator>
#include <string_view>

namespace hwi {

// The model a product behaves as: the program's windows, skins and key names
// follow it. The program keys what only it needs (the skin sets) by this
// value.
enum class Model : std::uint8_t { Vanta, Corv };
inline constexpr std::size_t kModelCount = 2;

// The firmware files a product takes, checked on the file's name (exactly,
// case-sensitive, at its start).
struct FirmwareNames {
    const char* choosePrefix;   // checked when a file is chosen
    const char* downloadPrefix; // checked before the download
    const char* mismatchText;   // shown when the chosen file does not match
};

struct DeviceTraits {
    int deviceType;               // as CTavoHWI::DetectDeviceType returns it: 1, 2, ...
    Model model;                  // the model it behaves as
    const char* name;             // the model's name as the program shows it
    std::uint16_t productId;      // USB product ID (vendor 0483, interface mi_01)
    const wchar_t* productIdText; // the same as it stands in a path: four lower-case hex digits
    bool backlight;               // per-key RGB backlight: the light area and the colour commands
    FirmwareNames firmware;
    const char* simName;    // vantacorv-sim --model, and the model in its state files
    const char* simVersion; // the simulated keyboard's version text until one is given
};

// The Vanta's check when a file is chosen does not demand the underscore that
// the check before the download demands.
inline constexpr FirmwareNames kVantaFirmware{
    "731RV(XRGB)WP", "731RV(XRGB)WP_", "The firmware does not match,please select 731RV(XRGB)WP"};
inline constexpr FirmwareNames kCorvFirmware{
    "731RV(XLED)WP_", "731RV(XLED)WP_", "The firmware does not match,please select 731RV(XLED)WP"};

// In device type order. The first row is the default: what the program and the
// command line behave as while no keyboard (device type 0) or an unknown one
// is attached.
// clang-format off
inline constexpr DeviceTraits kDeviceTraits[] = {
//   type  model         name     product  path     backlight  firmware        sim      sim version
    {1,    Model::Vanta, "Vanta", 0x502b,  L"502b", true,      kVantaFirmware, "vanta", "XRGB V1.00"},
    {2,    Model::Corv,  "Corv",  0x512b,  L"512b", false,     kCorvFirmware,  "corv",  "XLED V1.00"},
    {3,    Model::Vanta, "Vanta", 0x522b,  L"522b", true,      kVantaFirmware, "522b",  "XRGB V1.00"},
};
// clang-format on

inline constexpr std::size_t kDeviceTraitsCount = std::size(kDeviceTraits);

// The index of a device type's row, or kDeviceTraitsCount for 0 (no keyboard)
// and any type the table does not hold. Constant evaluation goes through
// indices rather than null pointers: GCC does not take a pointer's comparison
// with null as constant when UndefinedBehaviorSanitizer checks null.
constexpr std::size_t indexOfDeviceType(int deviceType) noexcept {
    std::size_t i = 0;
    while (i < kDeviceTraitsCount && kDeviceTraits[i].deviceType != deviceType)
        ++i;
    return i;
}

constexpr bool hasDeviceType(int deviceType) noexcept {
    return indexOfDeviceType(deviceType) < kDeviceTraitsCount;
}

// The row of a device type; nullptr for 0 (no keyboard) and any type the table
// does not hold.
constexpr const DeviceTraits* traitsOfDeviceType(int deviceType) noexcept {
    const std::size_t i = indexOfDeviceType(deviceType);
    return i < kDeviceTraitsCount ? &kDeviceTraits[i] : nullptr;
}

// The row of a USB product ID; nullptr for any other product.
constexpr const DeviceTraits* traitsOfProductId(std::uint16_t productId) noexcept {
    for (const DeviceTraits& t : kDeviceTraits)
        if (t.productId == productId)
            return &t;
    return nullptr;
}

// The row of a simulator model name (exact, case-sensitive); nullptr for any
// other name.
constexpr const DeviceTraits* traitsOfSimName(std::string_view simName) noexcept {
    for (const DeviceTraits& t : kDeviceTraits)
        if (simName == t.simName)
            return &t;
    return nullptr;
}

// The row a device type behaves by: its own, or the first row (the Vanta,
// 502b) for 0 and any type the table does not hold.
constexpr const DeviceTraits& traitsOrDefault(int deviceType) noexcept {
    const std::size_t i = indexOfDeviceType(deviceType);
    return kDeviceTraits[i < kDeviceTraitsCount ? i : 0];
}

// The model a device type behaves as (the Vanta for 0 and unknown types).
constexpr Model modelOf(int deviceType) noexcept {
    return traitsOrDefault(deviceType).model;
}

// The first row that behaves as a model: the model's own product, which the
// skins and tables of that model are drawn for. The first row for a value
// that is not a model.
constexpr const DeviceTraits& traitsOfModel(Model model) noexcept {
    for (const DeviceTraits& t : kDeviceTraits)
        if (t.model == model)
            return t;
    return kDeviceTraits[0];
}

namespace detail {

constexpr bool sameText(const char* a, const char* b) noexcept {
    return std::string_view(a) == std::string_view(b);
}

// The path text is the product ID in four lower-case hex digits.
constexpr bool pathTextMatches(const DeviceTraits& t) noexcept {
    constexpr const char* kDigits = "0123456789abcdef";
    for (int i = 0; i < 4; ++i) {
        const unsigned digit = (t.productId >> (4 * (3 - i))) & 0xFu;
        if (t.productIdText[i] != static_cast<wchar_t>(kDigits[digit]))
            return false;
    }
    return t.productIdText[4] == L'\0';
}

constexpr bool tableIsSound() noexcept {
    for (std::size_t i = 0; i < kDeviceTraitsCount; ++i) {
        const DeviceTraits& t = kDeviceTraits[i];
        // Device types count up from 1 in row order: DetectDeviceType's 0 stays "none".
        if (t.deviceType != static_cast<int>(i) + 1 || !pathTextMatches(t))
            return false;
        if (static_cast<std::size_t>(t.model) >= kModelCount)
            return false;
        for (std::size_t j = 0; j < i; ++j) {
            const DeviceTraits& u = kDeviceTraits[j];
            if (u.productId == t.productId || sameText(u.simName, t.simName))
                return false;
            // The windows of a model are drawn with or without the backlight's
            // controls: every product of the model has the backlight or none does.
            if (u.model == t.model && u.backlight != t.backlight)
                return false;
        }
    }
    // Every model has a product.
    for (std::size_t m = 0; m < kModelCount; ++m)
        if (traitsOfModel(static_cast<Model>(m)).model != static_cast<Model>(m))
            return false;
    return true;
}

} // namespace detail

static_assert(detail::tableIsSound(),
              "kDeviceTraits: device types 1.. in row order, path texts matching the product "
              "IDs, unique products and simulator names, every model with a product and one "
              "backlight");

} // namespace hwi
