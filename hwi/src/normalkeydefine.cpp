// SPDX-License-Identifier: GPL-3.0-or-later
#include "hwi/src/normalkeydefine.h"

#include "hwi/protocol.h"

using namespace hwi::protocol;

namespace {
// The block size as an int, so that it compares with reportSize and totalLength without mixing
// signed and unsigned values.
constexpr int kBlock = static_cast<int>(kBlockSize);
// The count byte sits at offset 5 and the codes start at offset 6, so one 64-byte block has room
// for 58 codes.
constexpr int kCountAt = 5;
constexpr int kCodesAt = 6;
} // namespace

bool CNormalKeyDefine::encode(unsigned char* buffer, int reportSize, int* length) {
    if (!beginSingleBlock(buffer, reportSize, length))
        return false;
    const int n =
        usableCount(count, static_cast<int>(codes.size()), static_cast<int>(kMaxNormalCodes));
    // The same n is written as the count byte and used as the number of codes that follow, so the
    // two always agree.
    buffer[kCountAt] = static_cast<unsigned char>(n);
    for (int i = 0; i < n; ++i)
        buffer[kCodesAt + i] = static_cast<unsigned char>(codes[static_cast<std::size_t>(i)]);
    return true;
}

bool CNormalKeyDefine::decode(const unsigned char* bytes, int reportSize, int totalLength) {
    // A record must come as exactly one block-sized report, with at least one whole block
    // received.
    if (!bytes || reportSize != kBlock || totalLength < kBlock)
        return false;
    // A count byte above what a block holds is cut to the block.
    count = usableCount(bytes[kCountAt], kBlock - kCodesAt, kBlock - kCodesAt);
    // The codes are copied only after count has been cut, so the copy never reads past the end of
    // the block.
    codes.assign(bytes + kCodesAt, bytes + kCodesAt + count);
    return true;
}
