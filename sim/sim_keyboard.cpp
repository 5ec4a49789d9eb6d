// SPDX-License-Identifier: GPL-3.0-or-later
#include "sim/sim_keyboard.h"

#include "hwi/protocol.h"
#include "platform/hex.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <unistd.h>

namespace sim {

namespace {

using namespace hwi::protocol;
using Report = platform::Report;

// loadState accepts a missing "format" or any unsigned one up to this, and saveState always writes
// this one.
constexpr int kStateFormat = 2;
constexpr std::size_t kCounterBytes = kCounterAreaSize;

// Offsets inside a key definition block (bytes 1..64 of its report).
constexpr std::size_t kBlockCode = 1;
constexpr std::size_t kBlockLayer = 2;
constexpr std::size_t kBlockKey = 3;
constexpr std::size_t kBlockType = 4;
constexpr std::size_t kBlockPayloadLength = 9; // two bytes, macro types
// Type 0 keeps its code count at byte 5 and codes from 6, type 1 at 7 and from 8. Macro types keep
// the count in the two payload-length bytes and the codes after the macro header.
constexpr std::size_t kNormalCount = 5, kNormalCodes = 6;
constexpr std::size_t kContinousCount = 7, kContinousCodes = 8;
constexpr std::uint8_t kFlipCode = 4; // a valid key code, as is kFlipCode + 1
// Types 0 to 4 are record types, and slotOfBlock turns away anything above.
constexpr int kLastRecordType = 4;
// Types from 2 up are macros, whose payload can run over several blocks.
constexpr int kFirstMacroType = 2;

// Intel HEX records inside a firmware line report (decoded bytes from byte 3).
constexpr std::size_t kLineFirst = 3;
// In decoded Intel HEX, a record whose byte count is N is N + 5 bytes long.
constexpr std::size_t kRecordOverhead = 5; // byte count, two address bytes, type, checksum
constexpr std::size_t kRecordType = 3;
// In Intel HEX, type 01 is the end-of-file record and 05 the highest record type.
constexpr std::uint8_t kRecordEndOfFile = 0x01;
constexpr std::uint8_t kLastRecordKind = 0x05;

// Options and loaded state both pass through this, so both turn away the same texts: too long, or
// with a NUL byte inside.
bool validVersion(const std::string& text) {
    return text.size() <= SimKeyboard::kMaxVersionBytes && text.find('\0') == std::string::npos;
}

// An input report with its code in r[1] (report byte 2).
Report replyWithCode(std::uint8_t code) {
    Report reply{};
    reply[2] = code;
    return reply;
}

// An end marker: r[0]..r[63] all the code, so that it reads as the end both
// where r[0] is looked at (key read) and where r[1] is (light, counters).
Report endReply(std::uint8_t code) {
    Report reply{};
    std::fill(reply.begin() + 1, reply.end(), code);
    return reply;
}

// Bytes that carry no code of the protocol in r[0] or r[1], different from
// one garbage reply to the next.
Report garbageReply(std::uint64_t serial) {
    // Each byte is 0x80 with six varying low bits, so every byte lies in 0x80..0xBF, and the
    // pattern moves with both serial and position.
    Report reply{};
    for (std::size_t i = 1; i < reply.size(); ++i)
        reply[i] = static_cast<std::uint8_t>(0x80 | ((serial * 37 + i * 11) & 0x3F));
    return reply;
}

// The slot a key definition block names, or -1 when it names none (layer
// not 1 or 2, key not 1..104, type above 4, not a record block at all).
int slotOfBlock(const std::uint8_t* block) {
    // Layer 1 keys fill slots 0 to kKeyCount - 1 and layer 2 follows, so layer 2 key 5 is slot
    // kKeyCount + 4.
    if (block[kBlockCode] != CMD_KEY_RECORD)
        return -1;
    const int layer = block[kBlockLayer], key = block[kBlockKey], type = block[kBlockType];
    if (layer < 1 || layer > kLayerCount || key < 1 || key > kKeyCount || type > kLastRecordType)
        return -1;
    return (layer - 1) * kKeyCount + key - 1;
}

// How many blocks the record that starts with this block spans.
std::size_t blocksOfRecord(const std::uint8_t* block) {
    if (block[kBlockType] < kFirstMacroType)
        return 1;
    // The payload length is big-endian across bytes 9 and 10, rounded up to whole pieces, with at
    // least one block: a length of 0 gives 1 block, and kMacroPieceSize + 1 gives 2.
    const std::size_t length = block[kBlockPayloadLength] * 256u + block[kBlockPayloadLength + 1];
    return std::max<std::size_t>(1, (length + kMacroPieceSize - 1) / kMacroPieceSize);
}

// A slot's blocks as a read under the flip-slot fault hands them out: the
// first code changed, so that the read differs from what was written however
// the record looks. A record without codes (an empty slot among them) gains
// one.
std::vector<std::uint8_t> withFirstCodeFlipped(int s, std::vector<std::uint8_t> blocks) {
    // A new block gets this slot's layer and key, and from its zero bytes type 0 with no codes, so
    // the code is added below.
    if (blocks.empty()) {
        blocks.assign(SimKeyboard::kBlockBytes, 0);
        blocks[kBlockCode] = CMD_KEY_RECORD;
        blocks[kBlockLayer] = static_cast<std::uint8_t>(s / kKeyCount + 1);
        blocks[kBlockKey] = static_cast<std::uint8_t>(s % kKeyCount + 1);
    }
    std::uint8_t* block = blocks.data();
    const int type = block[kBlockType];
    // A macro's count is L, whose low byte alone says "none" only when its
    // high byte is 0 too.
    const std::size_t countAt = type == 0   ? kNormalCount
                                : type == 1 ? kContinousCount
                                            : kBlockPayloadLength + 1;
    const std::size_t codeAt = type == 0   ? kNormalCodes
                               : type == 1 ? kContinousCodes
                                           : kMacroHeaderSize;
    const bool codeless =
        block[countAt] == 0 && (type < kFirstMacroType || block[kBlockPayloadLength] == 0);
    // Example: a type 0 record with count 0 gets count 1 and code 4. A record whose first code is
    // 4 reads back 5, and any other first code reads back 4.
    if (codeless) {
        block[countAt] = 1;
        block[codeAt] = kFlipCode;
    } else {
        block[codeAt] = block[codeAt] == kFlipCode ? kFlipCode + 1 : kFlipCode;
    }
    return blocks;
}

// Every block of a macro repeats its first kMacroHeaderSize bytes; that repeat is what tells a
// continuation block from a new record.
bool sameMacroHeader(const std::uint8_t* a, const std::uint8_t* b) {
    return std::equal(a, a + kMacroHeaderSize, b);
}

// Lower-case digits, high nibble first: byte 0xA5 becomes "a5", and an empty slot becomes "".
std::string toHex(const std::uint8_t* bytes, std::size_t length) {
    static const char digits[] = "0123456789abcdef";
    std::string text;
    text.reserve(length * 2);
    for (std::size_t i = 0; i < length; ++i) {
        text += digits[bytes[i] >> 4];
        text += digits[bytes[i] & 0xF];
    }
    return text;
}

// An odd length, or any character hexDigitValue rejects, fails the whole text.
bool fromHex(const std::string& text, std::vector<std::uint8_t>& bytes) {
    if (text.size() % 2 != 0)
        return false;
    bytes.clear();
    for (std::size_t i = 0; i < text.size(); i += 2) {
        const int high = platform::hexDigitValue(text[i]),
                  low = platform::hexDigitValue(text[i + 1]);
        if (high < 0 || low < 0)
            return false;
        bytes.push_back(static_cast<std::uint8_t>(high * 16 + low));
    }
    return true;
}

// The blocks of a slot as a state file gives them: whole blocks of one record
// that belongs to this slot, as many as its header says.
bool validSlotBlocks(int s, const std::vector<std::uint8_t>& bytes, std::string& error) {
    // An empty text is an empty slot and always valid. Otherwise the checks run in order: whole
    // blocks, a first block naming slot s, a block count that matches the header, and every later
    // block repeating the header.
    const std::string where = "\"slots\"[" + std::to_string(s) + "]";
    if (bytes.empty())
        return true;
    if (bytes.size() % SimKeyboard::kBlockBytes != 0) {
        error = where + " is not a whole number of 64-byte blocks";
        return false;
    }
    const std::uint8_t* first = bytes.data();
    if (slotOfBlock(first) != s) {
        error = where + " does not start with a key definition block of layer " +
                std::to_string(s / kKeyCount + 1) + ", key " + std::to_string(s % kKeyCount + 1);
        return false;
    }
    const std::size_t blocks = bytes.size() / SimKeyboard::kBlockBytes;
    if (blocks != blocksOfRecord(first)) {
        error = where + " holds " + std::to_string(blocks) + " blocks where its record spans " +
                std::to_string(blocksOfRecord(first));
        return false;
    }
    for (std::size_t b = 1; b < blocks; ++b)
        if (!sameMacroHeader(first, first + b * SimKeyboard::kBlockBytes)) {
            error = where + ": block " + std::to_string(b) +
                    " does not repeat the first block's header";
            return false;
        }
    return true;
}

} // namespace

const hwi::DeviceTraits& traitsOf(Model model) {
    return hwi::traitsOrDefault(static_cast<int>(model));
}

bool modelFromName(const std::string& name, Model& model) {
    const hwi::DeviceTraits* traits = hwi::traitsOfSimName(name);
    if (!traits)
        return false;
    model = modelOf(*traits);
    return true;
}

// dispatch scans this table in order; a code not in it gets no reply and changes nothing.
const SimKeyboard::Command SimKeyboard::kCommands[] = {
    {CMD_VERSION_READ, &SimKeyboard::onVersionRead},
    {CMD_KEYS_BEGIN, &SimKeyboard::onKeysBegin},
    {CMD_KEY_RECORD, &SimKeyboard::onKeyRecord},
    {CMD_KEYS_END, &SimKeyboard::onKeysEnd},
    {CMD_KEYS_READ, &SimKeyboard::onKeysRead},
    {CMD_LIGHT_BEGIN, &SimKeyboard::onLightBegin},
    {CMD_LIGHT_DATA, &SimKeyboard::onLightData},
    {CMD_LIGHT_END, &SimKeyboard::onLightEnd},
    {CMD_LIGHT_READ, &SimKeyboard::onLightRead},
    {CMD_COUNTERS_READ, &SimKeyboard::onCountersRead},
    {CMD_FIRMWARE_LINE, &SimKeyboard::onFirmwareLine},
};

SimKeyboard::SimKeyboard(Model model) : model_(model), version_(traitsOf(model).simVersion) {}

Model SimKeyboard::model() const {
    std::lock_guard lock(mutex_);
    return model_;
}

std::string SimKeyboard::version() const {
    std::lock_guard lock(mutex_);
    return version_;
}

bool SimKeyboard::setVersion(const std::string& version) {
    // Checked before locking, so a refused version leaves the keyboard unchanged.
    if (!validVersion(version))
        return false;
    std::lock_guard lock(mutex_);
    version_ = version;
    return true;
}

bool SimKeyboard::setNextVersion(const std::string& version) {
    if (!validVersion(version))
        return false;
    std::lock_guard lock(mutex_);
    nextVersion_ = version;
    return true;
}

Faults SimKeyboard::faults() const {
    std::lock_guard lock(mutex_);
    return faults_;
}

void SimKeyboard::setFaults(const Faults& faults) {
    std::lock_guard lock(mutex_);
    faults_ = faults;
}

LinkTiming SimKeyboard::timing() const {
    std::lock_guard lock(mutex_);
    return timing_;
}

void SimKeyboard::setTiming(const LinkTiming& timing) {
    std::lock_guard lock(mutex_);
    timing_ = timing;
    // Negative values become 0. In InProcessKeyboard a latency of 0 gives an unpaced LinkClock,
    // where everything happens at once.
    timing_.latencyUs = std::max(timing_.latencyUs, 0);
    timing_.restartMs = std::max(timing_.restartMs, 0);
}

std::uint64_t SimKeyboard::reportsTaken() const {
    std::lock_guard lock(mutex_);
    return reportsTaken_;
}

std::uint64_t SimKeyboard::repliesSent() const {
    std::lock_guard lock(mutex_);
    return repliesSent_;
}

std::uint64_t SimKeyboard::changeCount() const {
    std::lock_guard lock(mutex_);
    return changes_;
}

std::vector<std::uint8_t> SimKeyboard::slot(int s) const {
    std::lock_guard lock(mutex_);
    // An out-of-range slot reads back empty, the same as a slot that holds nothing.
    if (s < 0 || s >= kSlots)
        return {};
    return slots_[static_cast<std::size_t>(s)];
}

std::array<std::uint8_t, SimKeyboard::kLightBytes> SimKeyboard::light() const {
    std::lock_guard lock(mutex_);
    return light_;
}

std::array<std::uint32_t, SimKeyboard::kKeys> SimKeyboard::counters() const {
    std::lock_guard lock(mutex_);
    return counters_;
}

void SimKeyboard::setCounters(const std::array<std::uint32_t, kKeys>& counters) {
    std::lock_guard lock(mutex_);
    counters_ = counters;
    ++changes_;
}

bool SimKeyboard::setCounter(int key, std::uint32_t value) {
    if (key < 1 || key > kKeys)
        return false;
    std::lock_guard lock(mutex_);
    counters_[static_cast<std::size_t>(key - 1)] = value;
    ++changes_;
    return true;
}

SimKeyboard::FirmwareStatus SimKeyboard::firmware() const {
    std::lock_guard lock(mutex_);
    return firmware_;
}

LinkEvent SimKeyboard::handleReport(const Report& out, std::vector<Report>& replies) {
    std::lock_guard lock(mutex_);
    // Counted before any fault test, so thresholds compare with the 1-based number of this report:
    // silentAfter = 3 answers reports 1 to 3, and from report 4 on the keyboard neither acts nor
    // answers.
    ++reportsTaken_;
    if (faults_.silent || (faults_.silentAfter > 0 && reportsTaken_ > faults_.silentAfter))
        return LinkEvent::None;
    std::vector<Report> answer;
    LinkEvent event = LinkEvent::None;
    // The report acts before the disconnect and leave faults are checked, so memory changes even
    // when the answer is lost.
    dispatch(out, answer, event);
    if (faults_.disconnectAfter > 0 && reportsTaken_ == faults_.disconnectAfter)
        return LinkEvent::Disconnect; // the cable goes as the report arrives: its answer is lost
    if (faults_.leaveAfter > 0 && reportsTaken_ == faults_.leaveAfter)
        return LinkEvent::Restart; // gone for the restart time, memory kept
    // repliesSent_ counts across reports, and serial is the 1-based number this reply would get. A
    // reply cut off by silentAfterReplies is not counted; a garbage reply is counted as sent.
    for (auto& reply : answer) {
        const std::uint64_t serial = repliesSent_ + 1;
        // Returns with this report's earlier replies already in the vector;
        // InProcessKeyboard::take drops them on Disconnect.
        if (faults_.disconnectAtReply > 0 && serial == faults_.disconnectAtReply)
            return LinkEvent::Disconnect;
        if (faults_.silentAfterReplies > 0 && serial > faults_.silentAfterReplies)
            break;
        ++repliesSent_;
        // serial starts at 1, so a garbageAtReply of 0 never matches.
        if ((faults_.garbageEvery > 0 && serial % faults_.garbageEvery == 0) ||
            serial == faults_.garbageAtReply)
            reply = garbageReply(serial);
        replies.push_back(reply);
    }
    return event;
}

void SimKeyboard::dispatch(const Report& out, std::vector<Report>& replies, LinkEvent& event) {
    const std::uint8_t code = out[kCommandByte];
    for (const auto& command : kCommands)
        if (command.code == code) {
            // The handler's event, such as Restart at the end of a sound firmware download, passes
            // through handleReport unless a fault replaces it.
            event = (this->*command.handler)(out, replies);
            return;
        }
    // Reports the keyboard does not know are taken without an answer.
}

LinkEvent SimKeyboard::onVersionRead(const Report&, std::vector<Report>& replies) {
    Report reply = replyWithCode(CMD_VERSION_READ);
    // r[2] is report byte 3.
    std::copy(version_.begin(), version_.end(), reply.begin() + 1 + kVersionOffset);
    replies.push_back(reply);
    return LinkEvent::None;
}

// Key definitions ------------------------------------------------------------

LinkEvent SimKeyboard::onKeysBegin(const Report&, std::vector<Report>&) {
    keyWrite_ = KeyWrite{}; // a begin in the middle of a write starts it over
    return LinkEvent::None;
}

LinkEvent SimKeyboard::onKeyRecord(const Report& out, std::vector<Report>&) {
    // Records are staged in keyWrite_ and reach slots_ only at the end marker, so a write that
    // never ends changes nothing.
    if (!keyWrite_)
        return LinkEvent::None; // a block outside a write belongs to nothing
    KeyWrite& write = *keyWrite_;
    const std::uint8_t* block = out.data() + 1;
    // A macro in progress takes further blocks whose header repeats its first. When the last
    // expected block arrives, the whole record is staged unless it was dropped.
    if (write.macroBlocksLeft > 0) {
        if (sameMacroHeader(write.macroBlocks.data(), block)) {
            write.macroBlocks.insert(write.macroBlocks.end(), block, block + kBlockBytes);
            if (--write.macroBlocksLeft == 0 && !write.macroDropped)
                write.slots[static_cast<std::size_t>(write.macroSlot)] =
                    std::move(write.macroBlocks);
            return LinkEvent::None;
        }
        // The macro stopped short of the blocks its header promised: it is
        // not stored, so that a read never hands out half a record.
        write.macroBlocksLeft = 0;
        write.macroBlocks.clear();
    }
    const int s = slotOfBlock(block);
    if (s < 0)
        return LinkEvent::None; // names no slot or record class: skipped
    // Counted at a record's first block: a macro's further blocks are no
    // records of their own, and a dropped macro still takes them.
    const bool dropped = ++write.records == faults_.dropRecord;
    const std::size_t blocks = blocksOfRecord(block);
    std::vector<std::uint8_t> bytes(block, block + kBlockBytes);
    // A macro is held aside until all its blocks are in. A later record for a slot already staged
    // replaces the earlier staging.
    if (blocks == 1) {
        if (!dropped)
            write.slots[static_cast<std::size_t>(s)] = std::move(bytes);
    } else {
        write.macroSlot = s;
        write.macroBlocksLeft = blocks - 1;
        write.macroBlocks = std::move(bytes);
        write.macroDropped = dropped;
    }
    return LinkEvent::None;
}

LinkEvent SimKeyboard::onKeysEnd(const Report&, std::vector<Report>&) {
    if (!keyWrite_)
        return LinkEvent::None;
    // Only slots this write staged change, and every other slot keeps its record. A macro still
    // missing blocks was never staged.
    for (std::size_t s = 0; s < slots_.size(); ++s)
        if (keyWrite_->slots[s])
            slots_[s] = std::move(*keyWrite_->slots[s]);
    keyWrite_.reset();
    // Counted even when nothing was staged.
    ++changes_;
    return LinkEvent::None;
}

LinkEvent SimKeyboard::onKeysRead(const Report&, std::vector<Report>& replies) {
    for (std::size_t s = 0; s < slots_.size(); ++s) {
        // flipSlot is 1-based like the manual's slot numbers, so 0 flips nothing. The flip changes
        // only what is read, never slots_.
        const bool flip = faults_.flipSlot == s + 1;
        const std::vector<std::uint8_t> flipped =
            flip ? withFirstCodeFlipped(static_cast<int>(s), slots_[s])
                 : std::vector<std::uint8_t>();
        const auto& blocks = flip ? flipped : slots_[s];
        // One reply per 64-byte block, slot 0 first. Empty slots add no reply, and the end marker
        // follows the last slot.
        for (std::size_t at = 0; at + kBlockBytes <= blocks.size(); at += kBlockBytes) {
            Report reply{};
            std::copy_n(blocks.begin() + static_cast<std::ptrdiff_t>(at), kBlockBytes,
                        reply.begin() + 1);
            replies.push_back(reply);
        }
    }
    replies.push_back(endReply(CMD_KEYS_END));
    return LinkEvent::None;
}

// Light area and press counters ----------------------------------------------

LinkEvent SimKeyboard::onLightBegin(const Report&, std::vector<Report>&) {
    lightWrite_ = LightWrite{};
    lightWrite_->area = light_; // a write that stops short keeps the rest
    return LinkEvent::None;
}

LinkEvent SimKeyboard::onLightData(const Report& out, std::vector<Report>&) {
    if (!lightWrite_)
        return LinkEvent::None;
    LightWrite& write = *lightWrite_;
    // n at byte 3, the bytes from byte 4: never more than the report holds
    // or the area has left.
    const std::size_t n =
        std::min<std::size_t>({out[3], out.size() - 4, kLightBytes - write.position});
    // Example: with 10 bytes left in the area, a report declaring 60 copies 10, and any further
    // data report copies nothing.
    std::copy_n(out.begin() + 4, n,
                write.area.begin() + static_cast<std::ptrdiff_t>(write.position));
    write.position += n;
    return LinkEvent::None;
}

LinkEvent SimKeyboard::onLightEnd(const Report&, std::vector<Report>&) {
    if (!lightWrite_)
        return LinkEvent::None;
    // Data or an end that comes without a begin does nothing; only here does the staged area
    // replace light_.
    light_ = lightWrite_->area;
    lightWrite_.reset();
    ++changes_;
    return LinkEvent::None;
}

namespace {

// Sends an area in pieces: r[1] = code, r[2] = n, r[3..n+2] the bytes.
void sendArea(std::uint8_t code, const std::uint8_t* area, std::size_t size,
              std::vector<Report>& replies) {
    // Pieces of kAreaPieceSize, with a shorter last one: an area of two and a half pieces goes out
    // as two full pieces and a half piece, then the end marker.
    for (std::size_t p = 0; p < size; p += kAreaPieceSize) {
        const std::size_t n = std::min(kAreaPieceSize, size - p);
        Report reply = replyWithCode(code);
        reply[3] = static_cast<std::uint8_t>(n);
        std::copy_n(area + p, n, reply.begin() + 4);
        replies.push_back(reply);
    }
    // The light read and the counters read both end with the CMD_LIGHT_END marker.
    replies.push_back(endReply(CMD_LIGHT_END));
}

} // namespace

LinkEvent SimKeyboard::onLightRead(const Report&, std::vector<Report>& replies) {
    sendArea(CMD_LIGHT_DATA, light_.data(), light_.size(), replies);
    return LinkEvent::None;
}

LinkEvent SimKeyboard::onCountersRead(const Report&, std::vector<Report>& replies) {
    // Each counter fills four bytes, least significant first: 0x01020304 goes out as 04 03 02 01.
    std::array<std::uint8_t, kCounterBytes> area{};
    for (std::size_t i = 0; i < counters_.size(); ++i)
        for (std::size_t b = 0; b < 4; ++b)
            area[4 * i + b] = static_cast<std::uint8_t>(counters_[i] >> (8 * b));
    sendArea(CMD_COUNTERS_READ, area.data(), area.size(), replies);
    return LinkEvent::None;
}

// Firmware -------------------------------------------------------------------

LinkEvent SimKeyboard::onFirmwareLine(const Report& out, std::vector<Report>&) {
    // Under ignoreFirmware a line is neither checked nor counted, and no download opens.
    if (faults_.ignoreFirmware)
        return LinkEvent::None;
    // The first line after a finished or spoilt download, or after a load, clears the status, so
    // lines and rejected count one download.
    if (!firmwareOpen_) {
        firmware_ = {};
        firmwareOpen_ = true;
    }
    const std::uint8_t* record = out.data() + kLineFirst;
    const std::size_t available = out.size() - kLineFirst;
    // record[0] is the data byte count, so length adds the count, address, type and checksum
    // bytes. A length past the report's end makes the line unsound without summing.
    const std::size_t length = record[0] + kRecordOverhead;
    unsigned sum = 0;
    if (length <= available)
        for (std::size_t i = 0; i < length; ++i)
            sum += record[i];
    // The bytes of a record, checksum included, must sum to 0 modulo 256: the end-of-file record
    // 00 00 00 01 FF sums to 0x100.
    const bool sound =
        length <= available && (sum & 0xFF) == 0 && record[kRecordType] <= kLastRecordKind;
    if (!sound) {
        ++firmware_.rejected;
        return LinkEvent::None;
    }
    ++firmware_.lines;
    // Only an end-of-file record with no data bytes ends the download; every other sound line just
    // counts.
    if (record[kRecordType] != kRecordEndOfFile || record[0] != 0)
        return LinkEvent::None;
    // End of the image: the download is over; a sound one is taken and the
    // keyboard restarts on it, a spoilt one is thrown away.
    firmwareOpen_ = false;
    ++changes_;
    // One rejected line spoils the download: it closes without a restart, and the next line opens
    // a new one.
    if (firmware_.rejected > 0)
        return LinkEvent::None;
    firmware_.complete = true;
    restart();
    return LinkEvent::Restart;
}

// Counters are kept, slots and light are cleared only under wipeOnUpdate, and the version changes
// only when a next version was set. Writes in progress are dropped.
void SimKeyboard::restart() {
    if (nextVersion_)
        version_ = *nextVersion_;
    if (faults_.wipeOnUpdate) {
        slots_ = {};
        light_ = {};
    }
    keyWrite_.reset();
    lightWrite_.reset();
}

// State ----------------------------------------------------------------------

std::string SimKeyboard::saveState() const {
    std::lock_guard lock(mutex_);
    // Each slot becomes one hex text, an empty one "", in slot order, so loadState can read them
    // back by index.
    nlohmann::json slots = nlohmann::json::array();
    for (const auto& blocks : slots_)
        slots.push_back(toHex(blocks.data(), blocks.size()));
    nlohmann::json state = {
        {"format", kStateFormat},
        {"model", traitsOf(model_).simName},
        {"version", version_},
        {"slots", slots},
        {"light", toHex(light_.data(), light_.size())},
        {"counters", counters_},
        {"firmware",
         {{"lines", firmware_.lines},
          {"complete", firmware_.complete},
          {"rejected", firmware_.rejected}}},
    };
    // Two-space indentation and a final newline.
    return state.dump(2) + "\n";
}

bool SimKeyboard::loadState(const std::string& json, std::string& error) {
    // With exceptions off, bad JSON comes back marked as discarded instead of throwing.
    nlohmann::json state = nlohmann::json::parse(json, nullptr, false);
    if (state.is_discarded() || !state.is_object()) {
        error = "not a JSON object";
        return false;
    }
    // A missing format is read like a current one.
    if (const auto format = state.find("format"); format != state.end()) {
        if (!format->is_number_unsigned() || format->get<std::uint64_t>() > kStateFormat) {
            error = "\"format\" " + format->dump() + " is not one this simulator reads (1 to " +
                    std::to_string(kStateFormat) + ")";
            return false;
        }
    }
    const auto model = state.find("model");
    const auto version = state.find("version");
    if (model == state.end() || !model->is_string() || version == state.end() ||
        !version->is_string()) {
        error = "\"model\" and \"version\" must be texts";
        return false;
    }
    const std::string modelName = model->get<std::string>();
    const std::string versionText = version->get<std::string>();
    if (!validVersion(versionText)) {
        error = "\"version\" is longer than 62 bytes";
        return false;
    }

    // Every other field may be left out (it then starts empty); a field that
    // is there must be whole.
    std::array<std::vector<std::uint8_t>, kSlots> slots;
    if (const auto field = state.find("slots"); field != state.end()) {
        if (!field->is_array() || field->size() != kSlots) {
            error = "\"slots\" must be a list of 208 texts";
            return false;
        }
        for (int s = 0; s < kSlots; ++s) {
            const auto& text = (*field)[static_cast<std::size_t>(s)];
            auto& bytes = slots[static_cast<std::size_t>(s)];
            if (!text.is_string() || !fromHex(text.get<std::string>(), bytes)) {
                error =
                    "\"slots\"[" + std::to_string(s) + "] is not a text of hexadecimal digit pairs";
                return false;
            }
            if (!validSlotBlocks(s, bytes, error))
                return false;
        }
    }
    std::array<std::uint8_t, kLightBytes> light{};
    if (const auto field = state.find("light"); field != state.end()) {
        std::vector<std::uint8_t> bytes;
        if (!field->is_string() || !fromHex(field->get<std::string>(), bytes) ||
            bytes.size() != kLightBytes) {
            error = "\"light\" must be a text of 624 hexadecimal digits";
            return false;
        }
        std::copy(bytes.begin(), bytes.end(), light.begin());
    }
    std::array<std::uint32_t, kKeys> counters{};
    if (const auto field = state.find("counters"); field != state.end()) {
        if (!field->is_array() || field->size() != kKeys) {
            error = "\"counters\" must be a list of 104 numbers";
            return false;
        }
        for (std::size_t i = 0; i < counters.size(); ++i) {
            const auto& value = (*field)[i];
            // The range is checked on the 64-bit value first, so the 32-bit get below never
            // narrows.
            if (!value.is_number_unsigned() || value.get<std::uint64_t>() > 0xFFFFFFFFu) {
                error = "\"counters\"[" + std::to_string(i) +
                        "] is not a whole number from 0 to 4294967295";
                return false;
            }
            counters[i] = value.get<std::uint32_t>();
        }
    }
    FirmwareStatus firmware;
    if (const auto field = state.find("firmware"); field != state.end()) {
        // find is only called on an object. For any other value the iterators are end(), so the
        // single test below rejects it.
        const auto lines = field->is_object() ? field->find("lines") : field->end();
        const auto complete = field->is_object() ? field->find("complete") : field->end();
        const auto rejected = field->is_object() ? field->find("rejected") : field->end();
        if (!field->is_object() || lines == field->end() || !lines->is_number_unsigned() ||
            complete == field->end() || !complete->is_boolean() ||
            (rejected != field->end() && !rejected->is_number_unsigned())) {
            error = R"("firmware" must be {"lines": number, "complete": true or false})";
            return false;
        }
        firmware.lines = lines->get<std::uint64_t>();
        firmware.complete = complete->get<bool>();
        // A missing "rejected" counts as 0.
        firmware.rejected = rejected != field->end() ? rejected->get<std::uint64_t>() : 0;
    }

    // Nothing is stored before this point, so any error above leaves the keyboard as it was; a
    // state of another model is refused the same way.
    std::lock_guard lock(mutex_);
    if (modelName != traitsOf(model_).simName) {
        error =
            "the state belongs to a " + modelName + " keyboard, not a " + traitsOf(model_).simName;
        return false;
    }
    version_ = versionText;
    slots_ = std::move(slots);
    light_ = light;
    counters_ = counters;
    firmware_ = firmware;
    // Loading drops any key or light write in progress and closes an open firmware download.
    keyWrite_.reset();
    lightWrite_.reset();
    firmwareOpen_ = false;
    ++changes_;
    return true;
}

bool SimKeyboard::loadStateFile(const std::string& path, std::string& error) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        error = "cannot read " + path;
        return false;
    }
    std::ostringstream text;
    text << in.rdbuf();
    if (!loadState(text.str(), error)) {
        error = path + ": " + error;
        return false;
    }
    return true;
}

bool SimKeyboard::saveStateFile(const std::string& path, std::string& error) const {
    // A temporary of our own making beside the file: a predictable name
    // could be a link planted to redirect the write.
    const auto slash = path.rfind('/');
    const std::string folder = slash == std::string::npos ? "." : path.substr(0, slash);
    const std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
    // The temporary sits in the same folder under a dot-prefixed name, so the rename below
    // replaces the file within one file system.
    std::string temporary = folder + "/." + name + ".vantacorv-sim-XXXXXX";
    const int fd = ::mkstemp(temporary.data());
    if (fd < 0) {
        error = "cannot create a temporary file beside " + path + ": " + std::strerror(errno);
        return false;
    }
    // saveState takes the mutex itself, so the text is a snapshot of one moment.
    const std::string text = saveState();
    bool written = true;
    // Short writes continue from where they stopped, and EINTR retries; a write of 0 bytes counts
    // as a failure.
    for (std::size_t at = 0; written && at < text.size();) {
        const ssize_t n = ::write(fd, text.data() + at, text.size() - at);
        if (n < 0 && errno == EINTR)
            continue;
        written = n > 0;
        if (written)
            at += static_cast<std::size_t>(n);
    }
    // fsync runs before the rename, so the renamed file's bytes have been flushed first.
    written = written && ::fsync(fd) == 0;
    // errno is saved here because close may change it.
    int saved = errno;
    // Some file systems report a failed write only when the file is closed.
    if (::close(fd) != 0 && written) {
        written = false;
        saved = errno;
    }
    if (!written) {
        error = "cannot write " + temporary + ": " + std::strerror(saved);
        ::unlink(temporary.c_str());
        return false;
    }
    // On POSIX, rename replaces path in one step: readers see either the old state or the new,
    // never part of one.
    if (std::rename(temporary.c_str(), path.c_str()) != 0) {
        error = "cannot replace " + path + ": " + std::strerror(errno);
        ::unlink(temporary.c_str());
        return false;
    }
    return true;
}

} // namespace sim
