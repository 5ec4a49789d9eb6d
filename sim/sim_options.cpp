// SPDX-License-Identifier: GPL-3.0-or-later
#include "sim/sim_options.h"

#include <charconv>

namespace sim {

// Joins every row's simName in table order with "|" between them: rows named a, b and c give
// "a|b|c".
std::string modelChoices() {
    std::string text;
    for (const hwi::DeviceTraits& traits : hwi::kDeviceTraits)
        text += (text.empty() ? "" : "|") + std::string(traits.simName);
    return text;
}

// Lists the names as prose, with ", " between them and " or " before the last. A row whose product
// ID text differs from its simName gets that text in parentheses, and only the first such row gets
// the word "product": rows a, b and c where b and c differ give "a, b (product X) or c (Y)".
std::string modelDescription() {
    std::string text;
    bool productNamed = false;
    for (std::size_t i = 0; i < hwi::kDeviceTraitsCount; ++i) {
        const hwi::DeviceTraits& traits = hwi::kDeviceTraits[i];
        if (i > 0)
            text += i + 1 == hwi::kDeviceTraitsCount ? " or " : ", ";
        text += traits.simName;
        std::string product;
        for (const wchar_t* c = traits.productIdText; *c; ++c)
            product += static_cast<char>(*c); // hex digits
        if (product != traits.simName) {
            text += (productNamed ? " (" : " (product ") + product + ")";
            productNamed = true;
        }
    }
    return text;
}

// from_chars must consume the whole text, so empty text, a sign, trailing characters and overflow
// all fail, as does a value outside min..max. On a range failure, value already holds the parsed
// number even though false is returned.
bool parseNumber(const std::string& text, std::uint64_t min, std::uint64_t max,
                 std::uint64_t& value) {
    const char* end = text.data() + text.size();
    const auto [ptr, ec] = std::from_chars(text.data(), end, value);
    return !text.empty() && ec == std::errc() && ptr == end && value >= min && value <= max;
}

bool parseFault(const std::string& text, Faults& faults, std::string& error) {
    if (text == "busy") {
        faults.busy = true;
        return true;
    }
    if (text == "denied") {
        faults.denied = true;
        return true;
    }
    if (text == "silent") {
        faults.silent = true;
        return true;
    }
    if (text == "ignore-firmware") {
        faults.ignoreFirmware = true;
        return true;
    }
    if (text == "wipe-on-update") {
        faults.wipeOnUpdate = true;
        return true;
    }
    // Each numbered fault has a prefix, the Faults member it sets, the largest count accepted and
    // the message for a refusal. The smallest count is always 1, so 0 (which would switch the
    // fault off) is refused.
    struct Numbered {
        const char* prefix;
        std::uint64_t Faults::*member;
        std::uint64_t max;
        const char* refusal;
    };
    constexpr const char* kCount = "the count must be a whole number of at least 1";
    const Numbered numbered[] = {
        {"silent-after=", &Faults::silentAfter, UINT64_MAX, kCount},
        {"disconnect-after=", &Faults::disconnectAfter, UINT64_MAX, kCount},
        {"leave-after=", &Faults::leaveAfter, UINT64_MAX, kCount},
        {"garbage-every=", &Faults::garbageEvery, UINT64_MAX, kCount},
        {"drop-record=", &Faults::dropRecord, UINT64_MAX,
         "the record must be a whole number of at least 1"},
        {"flip-slot=", &Faults::flipSlot, SimKeyboard::kSlots,
         "the slot must be a whole number from 1 to 208"},
    };
    for (const auto& [prefix, member, max, refusal] : numbered) {
        const std::string name = prefix;
        // rfind at position 0 is a prefix test. For "flip-slot=209" the prefix matches, and 209
        // then exceeds 208 and is refused.
        if (text.rfind(name, 0) != 0)
            continue;
        std::uint64_t value = 0;
        if (!parseNumber(text.substr(name.size()), 1, max, value)) {
            error = "fault " + text + ": " + refusal;
            return false;
        }
        faults.*member = value;
        return true;
    }
    error = "unknown fault " + text;
    return false;
}

bool parseCounterSetting(const std::string& text, int& key, std::uint32_t& value,
                         std::string& error) {
    // Splits at the first '=', so "5=7=1" fails because "7=1" is not a number.
    const std::size_t equals = text.find('=');
    std::uint64_t k = 0, n = 0;
    if (equals == std::string::npos ||
        !parseNumber(text.substr(0, equals), 1, SimKeyboard::kKeys, k) ||
        !parseNumber(text.substr(equals + 1), 0, UINT32_MAX, n)) {
        error = "counter " + text + ": give KEY=N with KEY 1 to 104 and N 0 to 4294967295";
        return false;
    }
    key = static_cast<int>(k);
    value = static_cast<std::uint32_t>(n);
    return true;
}

bool parseCounterList(const std::string& text,
                      std::array<std::uint32_t, SimKeyboard::kKeys>& counters, std::string& error) {
    std::array<std::uint32_t, SimKeyboard::kKeys> values{};
    std::size_t count = 0;
    std::size_t at = 0;
    // Whitespace, commas and brackets all separate, so both a JSON array and a plain list parse.
    // Runs of separators are skipped, so ",," gives no empty entry.
    const auto separator = [](char c) {
        return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == ',' || c == '[' || c == ']';
    };
    while (at < text.size()) {
        if (separator(text[at])) {
            ++at;
            continue;
        }
        std::size_t end = at;
        while (end < text.size() && !separator(text[end]))
            ++end;
        const std::string word = text.substr(at, end - at);
        std::uint64_t value = 0;
        if (!parseNumber(word, 0, UINT32_MAX, value)) {
            error = "\"" + word + "\" is not a counter value (a whole number from 0 to 4294967295)";
            return false;
        }
        // Checked after the word parses, so a 105th valid value reports too many instead of
        // reading on.
        if (count == values.size()) {
            error = "more than 104 counters";
            return false;
        }
        values[count++] = static_cast<std::uint32_t>(value);
        at = end;
    }
    // Too few values, including empty text (count 0), fail. counters is written only here at the
    // end, so any failure leaves it as it was.
    if (count != values.size()) {
        error = std::to_string(count) + " counters where the keyboard has 104";
        return false;
    }
    counters = values;
    return true;
}

} // namespace sim
