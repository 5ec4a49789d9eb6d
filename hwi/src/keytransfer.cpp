// SPDX-License-Identifier: GPL-3.0-or-later
#include "hwi/src/keytransfer.h"

#include "hwi/src/continouskeydefine.h"
#include "hwi/src/keyboarddefine.h"
#include "hwi/src/link.h"
#include "hwi/src/macrokeydefine.h"
#include "hwi/src/normalkeydefine.h"

#include <algorithm>
#include <memory>
#include <new>
#include <vector>

using namespace hwi::protocol;

namespace hwi {

namespace {

constexpr int kBlock = static_cast<int>(kBlockSize);
// Offsets within a record's first block.
constexpr std::size_t kNormalCountAt = 5;
constexpr std::size_t kContinousCountAt = 7;
constexpr std::size_t kMacroStepDelaysAt = 6;
constexpr std::size_t kMacroLengthAt = 9;

int layerOfSlot(int slot) {
    return slot / kKeyCount + 1;
}
int keyOfSlot(int slot) {
    return slot % kKeyCount + 1;
}

bool writeRecord(CKeyboardUtil& link, CKeyDefine& record, int slot) {
    int length = 0;
    record.encode(nullptr, kBlock, &length);
    if (length <= 0 || length % kBlock != 0)
        return sendReport(link, reports::emptySlot(layerOfSlot(slot), keyOfSlot(slot)));
    std::vector<std::uint8_t> buffer;
    try {
        buffer.assign(static_cast<std::size_t>(length), 0);
    } catch (const std::bad_alloc&) {
        return false;
    }
    // A type 1 record without codes reports false but has written its block.
    record.encode(buffer.data(), kBlock, &length);
    for (int offset = 0; offset < length; offset += kBlock)
        if (!sendReport(link, reports::fromBlock(buffer.data() + offset)))
            return false;
    return true;
}

// A record of the class that a type byte names, or null for none.
std::unique_ptr<CKeyDefine> recordOfType(int type, int key, int layer) {
    switch (type) {
    case 0:
        return std::make_unique<CNormalKeyDefine>(key, layer);
    case 1:
        return std::make_unique<CContinousKeyDefine>(key, layer);
    case 2:
    case 3:
    case 4: {
        auto macro = std::make_unique<CMacroKeyDefine>(key, layer);
        macro->type = type;
        return macro;
    }
    default:
        return nullptr;
    }
}

// Where the first block of a record goes and how many blocks it spans.
struct PlacedRecord {
    int slot = -1; // -1: the reply cannot be placed
    int blocks = 0;
};

// A record's first block: r[0] = 0, r[1] = 0xF0, layer 1..2, key 1..104,
// type 0..4, a code count that fits the block (types 0 and 1), a payload
// length that the timed layout can have (4n - 3).
PlacedRecord placeRecord(const std::uint8_t* r) {
    const int layer = r[2];
    const int key = r[3];
    const int type = r[4];
    if (r[0] != 0 || r[1] != CMD_KEY_RECORD || layer < 1 || layer > kLayerCount || key < 1 ||
        key > kKeyCount)
        return {};
    const int slot = (layer - 1) * kKeyCount + key - 1;
    const int piece = static_cast<int>(kMacroPieceSize);
    switch (type) {
    case 0:
        return r[kNormalCountAt] <= kMaxNormalCodes ? PlacedRecord{slot, 1} : PlacedRecord{};
    case 1:
        return r[kContinousCountAt] <= kMaxContinousCodes ? PlacedRecord{slot, 1} : PlacedRecord{};
    case 2:
    case 3:
    case 4: {
        const int payload = r[kMacroLengthAt] * 256 + r[kMacroLengthAt + 1];
        // The timed layout is 4 bytes a step but the last: 4n - 3.
        if (r[kMacroStepDelaysAt] != 0 && payload != 0 && payload % 4 != 1)
            return {};
        return {slot, std::max(1, (payload + piece - 1) / piece)};
    }
    default:
        return {};
    }
}

} // namespace

bool writeKeyDefinitions(CKeyboardUtil& link, const CTavo& device, HWND progress) {
    if (!sendReport(link, reports::command(CMD_KEYS_BEGIN)))
        return false;
    for (int slot = 0; slot < kSlotCount; ++slot) {
        CKeyDefine* record = device.slots[static_cast<std::size_t>(slot)];
        const bool sent =
            record ? writeRecord(link, *record, slot)
                   : sendReport(link, reports::emptySlot(layerOfSlot(slot), keyOfSlot(slot)));
        if (!sent)
            return false;
        postProgress(progress, static_cast<unsigned>(slot));
    }
    return sendReport(link, reports::keysEnd());
}

TransferFailure readKeyDefinitions(CKeyboardUtil& link, CTavo& device, HWND progress) {
    link.discardPendingReplies();
    if (!sendReport(link, reports::command(CMD_KEYS_READ)))
        return TransferFailure::NoAnswer;
    // Held apart until the end marker: a read that fails changes no slot.
    std::array<std::unique_ptr<CKeyDefine>, kSlotCount> received;
    reports::Reply reply{};
    std::vector<std::uint8_t> blocks;
    // The rest of the stream is still coming when a read gives up on it.
    auto damaged = [&link] {
        link.expectLateReplies();
        return TransferFailure::DamagedReply;
    };
    for (long replies = 0; replies < kMaxRepliesPerRead; ++replies) {
        if (!readReply(link, reply))
            return TransferFailure::NoAnswer;
        if (reply[0] == CMD_KEYS_END) {
            for (int slot = 0; slot < kSlotCount; ++slot)
                if (auto& record = received[static_cast<std::size_t>(slot)])
                    device.setSlot(slot, record.release());
            return TransferFailure::None;
        }
        // A slot answered twice leaves no way to tell which answer is right.
        const PlacedRecord placed = placeRecord(reply.data());
        if (placed.slot < 0 || received[static_cast<std::size_t>(placed.slot)])
            return damaged();
        blocks.assign(reply.begin(), reply.end());
        for (int j = 1; j < placed.blocks; ++j, ++replies) {
            if (!readReply(link, reply))
                return TransferFailure::NoAnswer;
            // Each further block repeats the first one's header.
            if (!std::equal(reply.begin(), reply.begin() + kMacroHeaderSize, blocks.begin()))
                return damaged();
            blocks.insert(blocks.end(), reply.begin(), reply.end());
        }
        auto record = recordOfType(blocks[4], blocks[3], blocks[2]);
        record->decode(blocks.data(), kBlock, static_cast<int>(blocks.size()));
        received[static_cast<std::size_t>(placed.slot)] = std::move(record);
        postProgress(progress, static_cast<unsigned>(placed.slot));
    }
    return damaged();
}

} // namespace hwi
