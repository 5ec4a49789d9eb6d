// SPDX-License-Identifier: GPL-3.0-or-later
// A simulated keyboard: answers output reports with the input reports the
// real keyboard sends, and keeps its memory (key definition blocks, light
// area, press counters, version text, firmware download) as a JSON state.
#pragma once

#include "hwi/DeviceTraits.h"
#include "platform/hid.h"

#include <array>
#include <cstdint>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace sim {

// The product a simulated keyboard is. Its value is the device type of its
// row in hwi/DeviceTraits.h, which holds all the rest: the product ID, the
// name on the command line and in state files (simName), the version text it
// starts with (simVersion). A product added to that table is simulated
// without a name here: modelOf(row) or modelFromName(row.simName).
enum class Model { Vanta = 1, Corv = 2, Third = 3 };

namespace detail {
constexpr bool hasRow(Model simModel) {
    return hwi::hasDeviceType(static_cast<int>(simModel));
}
constexpr bool behavesAs(Model simModel, hwi::Model model) {
    return hasRow(simModel) && hwi::modelOf(static_cast<int>(simModel)) == model;
}
} // namespace detail
static_assert(detail::behavesAs(Model::Vanta, hwi::Model::Vanta) &&
                  detail::behavesAs(Model::Corv, hwi::Model::Corv) && detail::hasRow(Model::Third),
              "sim::Model names rows of hwi::kDeviceTraits");

constexpr Model modelOf(const hwi::DeviceTraits& traits) {
    return static_cast<Model>(traits.deviceType);
}
// The model's row in the traits table; the first row for a value the table
// does not hold.
const hwi::DeviceTraits& traitsOf(Model model);
// The model of a simulator name (the table's simName); false for any other.
bool modelFromName(const std::string& name, Model& model);

// Ways the simulated keyboard can misbehave on purpose. A count of 0 switches
// that fault off.
struct Faults {
    bool busy = false;   // every open is refused, as if another program held it
    bool denied = false; // every open is refused, as if this user lacked permission
    bool silent = false; // takes every report and never answers
    // Takes every firmware line without acting on it: nothing is stored, the
    // download never completes and the keyboard never restarts, as one that
    // is not listening for an image. Everything else is answered as ever.
    bool ignoreFirmware = false;
    // A download that completes restarts the keyboard without its key
    // definitions and light area (as never written, all dark); counters and
    // version as without the fault.
    bool wipeOnUpdate = false;
    std::uint64_t silentAfter = 0;     // answers the first N reports, then acts silent
    std::uint64_t disconnectAfter = 0; // unplugs as it takes report N (its answer is lost), once
    // Leaves as it takes report N (its answer is lost), is gone from the list
    // for LinkTiming::restartMs and then comes back with its memory, once: a
    // cable pulled and plugged back, a hub that resets.
    std::uint64_t leaveAfter = 0;
    std::uint64_t garbageEvery = 0; // every Nth reply sent is replaced by bytes of no meaning
    // The same, counted in replies sent since start, so that a fault can hit
    // reply k of one read: reply N is bytes of no meaning (once); replies
    // after the Nth are never sent; the cable goes as reply N would be sent.
    std::uint64_t garbageAtReply = 0;
    std::uint64_t silentAfterReplies = 0;
    std::uint64_t disconnectAtReply = 0;
    // In every key write the Nth slot record received (a macro of several
    // blocks counts once) is not stored: its slot keeps what it held, so that
    // only a read after the write can tell.
    std::uint64_t dropRecord = 0;
    // Slot N (1..208, in the order of a key write) reads back with its first
    // code changed, 4 to 5 and any other to 4; a slot without codes reads as
    // one code 4. Its memory, and so the state, keeps the true record.
    std::uint64_t flipSlot = 0;
};

// How the link to the keyboard behaves in time.
struct LinkTiming {
    // Every report takes this long on the wire, each direction on its own:
    // 1000 models a full-speed interrupt endpoint (one report per ms each way).
    int latencyUs = 0;
    // How long the keyboard is gone from discovery while it restarts.
    int restartMs = 2000;
};

// What the host of the keyboard (in-process device or socket server) must do
// after a report.
enum class LinkEvent {
    None,
    Disconnect, // drop the holder as an unplugged cable does; present again at once
    Restart,    // leave discovery for LinkTiming::restartMs, then come back
};

class SimKeyboard {
  public:
    static constexpr std::size_t kMaxVersionBytes = 62;
    static constexpr int kSlots = 208;
    static constexpr int kKeys = 104;
    static constexpr std::size_t kBlockBytes = 64;
    static constexpr std::size_t kLightBytes = 312;

    struct FirmwareStatus {
        std::uint64_t lines = 0;    // lines of the current (or last) download with a sound record
        std::uint64_t rejected = 0; // lines of that download whose record was malformed
        bool complete = false;      // its end-of-file record arrived with every line sound
    };

    explicit SimKeyboard(Model model);

    Model model() const;
    std::string version() const;
    // False (and nothing changes) when the text does not fit the reply.
    bool setVersion(const std::string& version);
    // The version the keyboard reports after a firmware download restarted
    // it; without one the version stays.
    bool setNextVersion(const std::string& version);
    Faults faults() const;
    void setFaults(const Faults& faults);
    LinkTiming timing() const;
    void setTiming(const LinkTiming& timing);

    // Takes one output report (65 bytes, byte 0 the report ID) and appends the
    // input reports the keyboard sends in answer.
    LinkEvent handleReport(const platform::Report& out, std::vector<platform::Report>& replies);
    // Reports taken since start, answered or not.
    std::uint64_t reportsTaken() const;
    // Replies sent since start (those a fault held back not counted).
    std::uint64_t repliesSent() const;
    // Grows whenever the memory that the state holds changes.
    std::uint64_t changeCount() const;

    // Slot s = (layer - 1) * 104 + key - 1: the blocks stored for it, each the
    // bytes 1..64 of the report that carried it; empty when never written.
    std::vector<std::uint8_t> slot(int s) const;
    std::array<std::uint8_t, kLightBytes> light() const;
    // Counter i (0..103) belongs to key i + 1.
    std::array<std::uint32_t, kKeys> counters() const;
    void setCounters(const std::array<std::uint32_t, kKeys>& counters);
    // False for a key outside 1..104.
    bool setCounter(int key, std::uint32_t value);
    FirmwareStatus firmware() const;

    // State as a JSON object; loading refuses a state of another model or a
    // malformed one and then changes nothing.
    std::string saveState() const;
    bool loadState(const std::string& json, std::string& error);
    bool loadStateFile(const std::string& path, std::string& error);
    // Written to a temporary file and renamed over the old one.
    bool saveStateFile(const std::string& path, std::string& error) const;

  private:
    using Handler = LinkEvent (SimKeyboard::*)(const platform::Report& out,
                                               std::vector<platform::Report>& replies);
    struct Command {
        std::uint8_t code;
        Handler handler;
    };
    static const Command kCommands[];
    using Block = std::array<std::uint8_t, kBlockBytes>;

    LinkEvent onVersionRead(const platform::Report& out, std::vector<platform::Report>& replies);
    LinkEvent onKeysBegin(const platform::Report& out, std::vector<platform::Report>& replies);
    LinkEvent onKeyRecord(const platform::Report& out, std::vector<platform::Report>& replies);
    LinkEvent onKeysEnd(const platform::Report& out, std::vector<platform::Report>& replies);
    LinkEvent onKeysRead(const platform::Report& out, std::vector<platform::Report>& replies);
    LinkEvent onLightBegin(const platform::Report& out, std::vector<platform::Report>& replies);
    LinkEvent onLightData(const platform::Report& out, std::vector<platform::Report>& replies);
    LinkEvent onLightEnd(const platform::Report& out, std::vector<platform::Report>& replies);
    LinkEvent onLightRead(const platform::Report& out, std::vector<platform::Report>& replies);
    LinkEvent onCountersRead(const platform::Report& out, std::vector<platform::Report>& replies);
    LinkEvent onFirmwareLine(const platform::Report& out, std::vector<platform::Report>& replies);

    void dispatch(const platform::Report& out, std::vector<platform::Report>& replies,
                  LinkEvent& event);
    void restart();

    mutable std::mutex mutex_;
    Model model_;
    std::string version_;
    std::optional<std::string> nextVersion_;
    Faults faults_;
    LinkTiming timing_;
    std::uint64_t reportsTaken_ = 0;
    std::uint64_t repliesSent_ = 0;
    std::uint64_t changes_ = 0;

    // What the keyboard keeps.
    std::array<std::vector<std::uint8_t>, kSlots> slots_;
    std::array<std::uint8_t, kLightBytes> light_{};
    std::array<std::uint32_t, kKeys> counters_{};
    FirmwareStatus firmware_;

    // A key write under way: the slots it has received so far, and a macro
    // whose further blocks are still to come.
    struct KeyWrite {
        std::array<std::optional<std::vector<std::uint8_t>>, kSlots> slots;
        int macroSlot = -1;
        std::size_t macroBlocksLeft = 0;
        std::vector<std::uint8_t> macroBlocks;
        bool macroDropped = false;
        std::uint64_t records = 0; // slot records begun, for the drop-record fault
    };
    std::optional<KeyWrite> keyWrite_;
    // A light write under way: the area it builds and the position it is at.
    struct LightWrite {
        std::array<std::uint8_t, kLightBytes> area{};
        std::size_t position = 0;
    };
    std::optional<LightWrite> lightWrite_;
    bool firmwareOpen_ = false; // a download is under way (lines arrive for it)
};

} // namespace sim
