// SPDX-License-Identifier: GPL-3.0-or-later
// How far the XML engine reads a document before it stops: a header of its
// own, so that whoever sets limits (the profile reader) need not see the
// engine.
#pragma once

#include <cstddef>
#include <cstdint>

struct XmlLimits {
    std::size_t maxDepth = 0xFFFF; // the deepest level a record tells apart
    std::size_t maxElements = std::size_t(1) << 26;
    std::uint64_t maxFileBytes = std::uint64_t(1) << 30; // offsets are 32-bit
};
