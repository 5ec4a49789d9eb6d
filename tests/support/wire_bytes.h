// SPDX-License-Identifier: GPL-3.0-or-later
// Reports spelled out byte for byte, as the report formats give them: the
// wire tests compare with these, never with the protocol header's names,
// which the library and the simulated keyboard share.
#pragma once

#include <cstddef>
#include <cstdint>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

namespace testing_support {

// "00 00 F6*63": hexadecimal bytes separated by spaces, "XX*N" for N of
// them, zeros after the last up to `size` bytes.
inline std::vector<std::uint8_t> wireBytes(const std::string& text, std::size_t size) {
    std::vector<std::uint8_t> bytes;
    std::istringstream in(text);
    std::string token;
    while (in >> token) {
        const auto star = token.find('*');
        const auto value =
            static_cast<std::uint8_t>(std::stoul(token.substr(0, star), nullptr, 16));
        const std::size_t count =
            star == std::string::npos ? 1 : std::stoul(token.substr(star + 1));
        bytes.insert(bytes.end(), count, value);
    }
    if (bytes.size() > size)
        throw std::length_error("more bytes than the report holds: " + text);
    bytes.resize(size, 0);
    return bytes;
}

} // namespace testing_support
