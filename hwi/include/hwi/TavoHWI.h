// SPDX-License-Identifier: GPL-3.0-or-later
// The device library's exported front: one object per keyboard, the only way
// the program reaches the keyboard.
#pragma once

#include "hwi/export.h"
#include "platform/window.h"

#include <atomic>
#include <mutex>
#include <string>
#include <vector>

class CTavoUtil;
class CTavo;

namespace hwi {

// Why the device object's last transfer ended false.
enum class TransferFailure {
    None,         // it succeeded, or none has run
    NoAnswer,     // a write or read failed or timed out, or the device is closed
    DamagedReply, // the keyboard answered with a reply the read could not place
};

// Whether the keyboard took every line of a firmware download.
enum class LinesTaken {
    Unknown,  // no download was sent, or the link may still hold lines for the keyboard
    Every,    // it took every line, the end-of-file record too
    CutShort, // it left before it had taken every line
};

} // namespace hwi

class VANTACORV_HWI_EXPORT CTavoHWI {
  public:
    CTavoHWI();
    ~CTavoHWI();
    // Copies the version text only: each object keeps owning its own open
    // device, so two objects never free the same transport.
    CTavoHWI& operator=(const CTavoHWI& other);
    CTavoHWI(const CTavoHWI&) = delete;

    // Finds the keyboard and opens it. True when a matching interface exists,
    // also when it could not be opened (then every transfer fails at its first
    // write). A second call on an open object does nothing and returns true.
    bool __createDev();
    // Frees every record, closes the transport. Harmless when closed.
    bool __closeDev();
    // Before an operation (never part-way through one: a transfer cut short
    // must not be finished on a new handle and then look whole): opens the
    // keyboard again in place of the open handle when that handle may be
    // dead, because a transfer failed since it was opened, markLinkStale()
    // was called, or the interface opened is no longer listed (a keyboard
    // that left and came back may be a new device at a new path). It follows
    // the keyboard it opened: at its path, or, when that is gone, at a path
    // of its product that was not listed beside it (another keyboard of the
    // product that was there all along is never taken in its place). The
    // records, light and counters held are kept. False when the keyboard is
    // not listed (the handle is left as it was) or it could not be opened
    // (the next call tries again); true when nothing needed doing or the new
    // handle is open. On a closed object it does what __createDev() does.
    bool reopenIfStale();
    // The keyboard may have left and come back since it was opened: the next
    // reopenIfStale() opens it again. Safe from any thread.
    void markLinkStale();

    // True when a matching interface is present; on an open object, when the
    // keyboard it opened is listed (followed as reopenIfStale() follows it).
    // Opens nothing.
    bool DetectDevice();
    // 0 no keyboard, else the device type of the product's row in
    // hwi/DeviceTraits.h: 1 product 502b, 2 product 512b, 3 product 522b.
    int DetectDeviceType();
    // Reads the firmware version into text (at least 64 wide characters).
    // Replies left over from an earlier exchange are dropped or passed over,
    // never read as the version. False, text unchanged, when the device is
    // closed or no version reply came within the read time-out.
    bool ReadKeyboardVersion(wchar_t* text);
    // Reads the version into the object's own text and returns it; after a
    // failed read (or on a closed device) the text is the one read before.
    wchar_t* getHardwareVersion();

    // Key definitions. Layer is the layer index 0 or 1, key 1..104; values is
    // a key definition array:
    //   0, n, codes...                                  key codes
    //   1, delay, n, codes...                           key codes with a delay
    //   2, mode 0..2, cycles, stepDelays, delay, n,     macro; the list is n
    //      then n codes (stepDelays 0) or code, delay,  codes, or 2n - 1
    //      code, .., code (stepDelays 1)                elements; any other
    //                                                   stepDelays has none
    // An empty slot reads back as 0, 0.

    // Empties every slot.
    bool prepare();
    // Puts the definition of the first `count` elements of values into the
    // slot. False, and the slot unchanged, when they are not a definition (an
    // unknown form or play mode, a negative count, fewer elements than the
    // array names, more codes or a longer macro than the wire form carries)
    // or the slot does not exist.
    bool setKeyConfiguration(int layer, int key, int* values, int count);
    // Writes the slot's definition into values, which holds count elements;
    // elements after it stay as they were. False, nothing written, when it
    // does not fit or the slot does not exist.
    bool getKeyConfiguration(int layer, int key, int* values, int count);
    // Sends all 208 slots between the begin and end reports (a macro without
    // steps as an empty slot); posts UM_DEVICE_PROGRESS with the slot index
    // 0..207 after each to progress (null for none). False at the first
    // failed write. The keyboard does not answer: only a later exchange shows
    // that it took the reports.
    bool writeKeyConfigurationToDev(HWND progress);
    // Reads every definition the keyboard holds, posting each slot index as
    // its record arrives, and stores them into their slots (the slots it does
    // not mention keep theirs) when the keyboard's end marker arrived. A read
    // that fails changes no slot: false at a failed write or read (reads time
    // out), and at a reply that cannot be placed (not a record block, no
    // slot, a count or length the block cannot hold, a slot answered twice,
    // a macro's further block that does not repeat its header).
    bool readKeyDefinationFromDev(HWND progress);

    // Light area: 312 values, red, green, blue of keys 1..104 in key order.
    // Stores the low 8 bits of each and sends them; false when the write failed.
    bool setKeyboardLightArea(int* values);
    // The light area as 312 values 0..255. Touches no device.
    bool getKeyboardLightArea(int* values);
    // Reads the keyboard's light area. True when its end marker arrived after
    // pieces that filled the area exactly. A read that fails changes nothing:
    // false at a failed write or read, a piece longer than a reply holds or
    // reaching beyond the area, or an end before the area is full.
    bool readKeyLightFromDev();
    // Reads the press counters as readKeyLightFromDev() reads the light and
    // writes all 104 into counters (key i + 1 at i). False when the read
    // failed; counters then gets what was held before. The keyboard's
    // counters are unsigned 32-bit: each int carries those 32 bits, and a
    // count of 2^31 or more reads as negative until it is taken back as
    // std::uint32_t.
    bool getPressCounterFromDev(int* counters);
    // Downloads an Intel HEX image of `length` characters (zero-terminated)
    // line by line, posting progress 1..150. The whole image is checked first:
    // a malformed one sends nothing and gives false. False also at the first
    // failed write.
    bool WriteFirmwareToKeyboard(char* image, int length, HWND progress);
    // After WriteFirmwareToKeyboard returned true: whether the keyboard took
    // every line. A write returns once the line reached the link, which may
    // hold it ahead of the keyboard; a keyboard that leaves before taking them
    // all has cut the download short. Unknown while the keyboard is there and
    // the link may still hold lines (ask again once it has left), and before
    // any download. reopenIfStale() keeps the answer of the handle it
    // replaces.
    hwi::LinesTaken firmwareLinesTaken();

    // Why the last transfer or version read ended false, for the message that
    // tells the user; read it on the thread that ran the transfer. Defined
    // here so that it adds no symbol to the library's export list.
    hwi::TransferFailure lastTransferFailure() const { return m_failure; }
    // The interface path of the keyboard opened (empty while closed), as the
    // HID list gives it. Defined here for the same reason.
    std::wstring openedPath() const {
        std::lock_guard lock(m_followMutex);
        return m_path;
    }

  private:
    CTavoUtil* m_util;
    CTavo* m_dev;
    wchar_t m_version[64];
    // The interface opened and its device type, and the other keyboards
    // listed beside it when it was last seen, which are never taken for it.
    // Under m_followMutex: DetectDevice() may run beside a transfer.
    std::wstring m_path;
    int m_type = 0;
    std::vector<std::wstring> m_others;
    mutable std::mutex m_followMutex;
    hwi::LinesTaken m_linesTaken = hwi::LinesTaken::Unknown;
    bool m_downloadSent = false; // a download was sent on the open handle
    // Set by a failed transfer, a firmware download sent (the keyboard
    // restarts), a reopen that could not open, and markLinkStale().
    std::atomic<bool> m_stale{false};
    hwi::TransferFailure m_failure = hwi::TransferFailure::None;
};
