// SPDX-License-Identifier: GPL-3.0-or-later
// CTavoModel: everything the program knows about the user's configuration,
// the code and name tables, the device object and the working data of the
// dialogs. The program keeps one instance, g_model; tests and tools may build
// their own.
//
// Per-key arrays have 105 rows indexed by key index (row 0 is never used).
// Per-key-and-layer arrays are [105][2]: entry [k][l] is slot k * 2 + l, layer
// 0 being the top layer and layer 1 the Fn layer.
#pragma once

#include "keytables/KeyTables.h"
#include "model/ConfigJudge.h"
#include "model/ConfigState.h"
#include "model/ItemList.h"
#include "model/KeyboardDifferences.h"
#include "model/PressCount.h"

#include "hwi/DeviceTraits.h"
#include "hwi/TavoHWI.h"
#include "platform/window.h"

#include <array>
#include <atomic>
#include <map>
#include <optional>
#include <string>
#include <vector>

// The kind of a key's assignment, as stored per slot and in profile files.
enum KeyMode : int {
    MODE_NOT_SET = 0,    // the key keeps its own function
    MODE_SINGLE = 1,     // keyHWCode: the HW code of one key
    MODE_COMBO = 2,      // keyList: the key names of the combination
    MODE_MACRO = 3,      // keyList: key events and pauses, with the play settings
    MODE_EMULATE = 4,    // keyList: key names, with Delay
    MODE_MULTIMEDIA = 5, // keyHWCode 108..125
    MODE_MOUSE = 6,      // keyHWCode 126..134 or 199 (157, 158, 173 when read back)
    MODE_FUNCTION = 7,   // keyHWCode 135..175
    MODE_POWER = 8,      // keyHWCode 75..77
};

struct XmlLimits;

class CTavoModel {
  public:
    static constexpr int kKeyRows = 105;
    static constexpr int kLayers = 2;
    static constexpr int kSlots = kKeyRows * kLayers;
    // The name shown for a code without one.
    static constexpr const wchar_t* kNoName = L"-- --";

    // "zh-CN" (label set 0) or "en-US" (label set 1).
    std::string language;
    // DetectDeviceType at start: 0 none, else the product's row in
    // hwi/DeviceTraits.h (traits()).
    int deviceType = 0;
    // 1 while a slot differs from what the keyboard is known to hold, or
    // what it holds there is not known; worked out by settleNotWritten.
    int keysNotWritten = 0;
    // The same for the key colours, which a key write does not send.
    int coloursNotWritten = 0;
    // 1 for a short while after a profile was opened.
    int ignoreClicks = 0;

    // Display names by key code (0..511).
    std::map<int, std::wstring> keyNames;
    // HW code by key code; 0 where the key code has none. Index with
    // (code & 511).
    std::array<int, keytables::kCodeTableSize> keyCodeToHW{};
    // Key code by HW code, the inverse of keyCodeToHW; entry 0 holds 1023.
    std::array<int, keytables::kCodeTableSize> hwToKeyCode{};
    // Names of the nine key modes, set 0 for "zh-CN", set 1 otherwise.
    std::array<std::array<std::wstring, keytables::kModeCount>, 2> modeNames;

    // Key index being edited, and the layer shown and edited (0 or 1).
    int currentKey = 0;
    int currentLayer = 0;

    // The libraries of named macros, combos and emulations; each entry's
    // sub-list is its content.
    CItemList predefinedMacros;
    CItemList predefinedCombos;
    CItemList predefinedEmulations;

    // Red, green, blue (0..255) of each key's backlight.
    std::array<std::array<int, 3>, kKeyRows> keyColour{};
    // Assignment per slot: the KeyMode, the HW code and the item list.
    std::array<std::array<int, kLayers>, kKeyRows> keyMode{};
    std::array<std::array<int, kLayers>, kKeyRows> keyHWCode{};
    std::array<std::array<CItemList, kLayers>, kKeyRows> keyList;

    // Press counter per key as last read from the keyboard (0..2^32 - 1),
    // kCountNotRead for a key whose counter was never read.
    std::array<PressCount, kKeyRows> pressCount;
    // Key index with the highest and the lowest count, -1 for none.
    int mostPressedKey = -1;
    int leastPressedKey = -1;

    // Working data of the backlight multi-selection.
    std::array<bool, kKeyRows> multiSelected{};
    std::array<std::array<int, 3>, kKeyRows> multiColour{};
    int pickRed = 0;
    int pickGreen = 0;
    int pickBlue = 0;

    // The device object; every transfer goes through it.
    CTavoHWI device;
    // The window the library's progress messages go to during a transfer.
    HWND progressWindow = nullptr;
    // The firmware image to download.
    std::wstring firmwarePath;

    CTavoModel();
    CTavoModel(const CTavoModel&) = delete;
    CTavoModel& operator=(const CTavoModel&) = delete;

    // The traits of the attached product (its model, name, backlight,
    // firmware names); those of the default row, the Vanta, while deviceType
    // names none.
    const hwi::DeviceTraits& traits() const { return hwi::traitsOrDefault(deviceType); }

    // --- Code and name tables -------------------------------------------

    // Fills keyNames, keyCodeToHW, hwToKeyCode and modeNames and sets the
    // language to "zh-CN". The name of key code 392 follows deviceType as it
    // is at this call.
    bool BuildKeyTables();
    // The name of (code & 511), followed when withDirection is set by " UP"
    // for a release (code >> 9 non-zero) or " Down" for a press; "-- --"
    // without a suffix when the code has no name.
    std::wstring KeyCodeName(int code, bool withDirection) const;
    // The name of the key code an HW code stands for, "-- --" when it has
    // none (also for codes outside the table).
    const std::wstring& HWCodeName(int hw) const;
    // The key code an HW code stands for; -1 for a code outside the table
    // (negative or 1024 and above).
    int HWCodeToKeyCode(int hw) const;
    // The number an item text of a combo, macro or emulation list stands for:
    // the milliseconds of a pause item, else the HW code of the first key
    // name it matches (bare, with " UP" or with " Down"), else 0.
    int codeFromStepText(const std::wstring& text) const;
    // The display name of a key mode in the current language; empty for a
    // mode outside 0..8.
    std::wstring modeName(int mode) const;

    // --- Key configuration ----------------------------------------------

    // Clears the whole key configuration: empty libraries (with their view
    // sizes 9, 6, 9), black colours, every slot not set with its own key
    // index as HW code and an empty list, no load notes. Nothing else
    // changes.
    void ResetKeySettings();
    // Marks every press counter as not read (kCountNotRead) and forgets the
    // most and least pressed keys.
    void markPressCountsNotRead();
    // The one-line text the main window shows for a key on a layer; empty for
    // a key or layer outside the tables.
    std::wstring KeyAssignmentText(int keyIndex, int layer) const;
    // The same text for an assignment held elsewhere (one read back, one
    // sent): its mode, HW code and list.
    std::wstring assignmentText(int mode, int hwCode, const CItemList& list) const;

    // --- Transfers between the model and the keyboard --------------------
    //
    // Each runs the library calls on `device`, which must be open, and returns
    // true only when every one of them succeeded. None of them locks the
    // model; a caller that runs one on a worker thread holds a
    // DeviceOperationGuard (DeviceGuard.h) for as long as it runs.

    // Converts every assigned slot to its key definition array and sends all
    // 208 slots, empty ones included, posting progress to progress. Nothing is
    // sent when the judge finds a value the keyboard cannot hold (JudgeKeys,
    // which callers ask first to say which) or a slot is refused by the
    // library; false then as for a failed transfer.
    bool writeKeysToDevice(HWND progress);
    // Sends the colours of the 104 keys; nothing, and false, when a colour
    // does not fit its byte.
    bool writeLightToDevice();
    // Reads the press counters into pressCount and works out mostPressedKey
    // and leastPressedKey. On failure nothing in the model changes.
    bool readPressCounters();

    // What reads from the keyboard brought, held apart from the model: an
    // operation of several reads (keys, then colours) fills one of these and
    // the model takes it in one step once every read succeeded, so that a
    // read that failed part-way or was cancelled changes nothing.
    struct DeviceRead {
        struct Slot {
            int mode = MODE_NOT_SET;
            bool setsHWCode = false;
            int hwCode = 0;
            bool setsList = false;
            CItemList list;
        };
        // Every slot, layer by layer and key by key; empty when keys were not
        // read.
        std::vector<Slot> slots;
        // The key definition array of each of those slots as the library
        // gave it, cut to the length its header names.
        std::vector<std::vector<int>> arrays;
        std::optional<std::array<std::array<int, 3>, kKeyRows>> colours;
        std::optional<std::array<PressCount, kKeyRows>> counters;
    };
    // The reads alone: each fills its part of into and touches nothing of the
    // model; false (and into's part left unset) when the read failed.
    bool fetchKeysFromDevice(HWND progress, DeviceRead& into);
    bool fetchLightFromDevice(DeviceRead& into);
    bool fetchPressCounters(DeviceRead& into);
    // Takes every part the read holds into the model; keys read replace the
    // load notes of the profile they replace.
    void applyDeviceRead(DeviceRead&& read);
    // Reads every key definition the keyboard holds into keyMode, keyHWCode
    // and keyList, posting progress to progress. A slot read back as a
    // one-code assignment or as not set keeps its keyList, one read back as
    // not set or list-based keeps its keyHWCode. On failure nothing in the
    // model changes.
    bool readKeysFromDevice(HWND progress);
    // Reads the colours from the keyboard into keyColour. On failure nothing
    // in the model changes.
    bool readLightFromDevice();
    // True once the keyboard has taken every report written before: it
    // answers a version request only after them, so a write whose reports
    // were lost on the way (a link that holds reports ahead of the keyboard,
    // then drops them) fails here instead of passing for done. On a slow
    // link the answer waits for the link to bring the keyboard those reports.
    bool confirmWritesTaken();
    // After a write and confirmWritesTaken: reads back what the last key
    // write (or colour write) sent and compares it with what the keyboard
    // now holds, the read's progress going to progress. False when the read
    // failed (found then says nothing); true with the differences otherwise,
    // none when the keyboard holds the write. The model's configuration is
    // not touched either way.
    bool checkKeysWritten(HWND progress, KeyboardDifferences& found);
    bool checkColoursWritten(KeyboardDifferences& found);

    // --- What the keyboard and the profile hold -----------------------------
    // What the keyboard is known to hold is kept slot by slot and colour by
    // colour in the form the wire carries it (what a read gives back): a slot
    // is not written while the configuration's slot would travel otherwise, or
    // while nobody knows what the keyboard holds there (after a write that
    // failed without a read-back). keysNotWritten and coloursNotWritten are
    // worked out from it (settleNotWritten) after every write, read,
    // comparison, undo and redo; colours only where the model has a backlight.
    //
    // The configuration as the profile last opened or saved holds it (the
    // start state before any); what differs from it is not saved yet.
    ConfigState inProfile;
    // The path of that profile; empty before any.
    std::wstring profilePath;
    // Takes the configuration as it is now for what the keyboard holds
    // (keys, colours, both) and clears the matching not-written marks.
    void keyboardHoldsCurrentKeys();
    void keyboardHoldsCurrentColours();
    void keyboardHoldsCurrent();
    // A write's content becomes what the keyboard holds once the caller
    // knows it ended whole: what the last key or colour write sent.
    void keyboardTookKeysWrite();
    void keyboardTookColoursWrite();
    // A write whose read-back found the keyboard holding something else: it
    // holds what was sent, except where found says what it holds instead
    // (the keys or the colours, as found compared them).
    void keyboardTookWriteExcept(const KeyboardDifferences& found);
    // A key write (keys) or colour write that failed without a read-back:
    // what the keyboard holds of that part is not known.
    void keyboardHoldsUnknown(bool keys);
    // What a read brought, taken in (applyDeviceRead) or only compared: the
    // keyboard holds it, for each part it read.
    void keyboardHoldsRead(const DeviceRead& read);
    // Works keysNotWritten and coloursNotWritten out from what the keyboard
    // is known to hold.
    void settleNotWritten();
    // Whether the slot (key 1..104, layer 0 or 1) or the key's colour differs
    // from what the keyboard holds, or what it holds there is not known.
    bool slotNotOnKeyboard(int key, int layer) const;
    bool colourNotOnKeyboard(int key) const;
    // Where the keyboard was last found holding something other than what it
    // was meant to: by a write's read-back or a comparison. What found
    // compared replaces the marks of that kind (keys, colours); a write or
    // read that leaves the keyboard holding the configuration clears them.
    void keyboardHeldOtherwise(const KeyboardDifferences& found);
    bool slotHeldOtherwise(int key, int layer) const;
    bool colourHeldOtherwise(int key) const;
    // Whether anything differs from the profile last opened or saved.
    bool differsFromProfile() const;

    // --- One device operation at a time -------------------------------------

    // Claims the device for one operation. False at once, without waiting,
    // while another claim holds it. Prefer DeviceOperationGuard.
    bool tryBeginDeviceOperation();
    // Gives back a claim that tryBeginDeviceOperation granted.
    void endDeviceOperation();
    // True while a claim holds the device.
    bool deviceOperationRunning() const;

    // --- Profile files --------------------------------------------------

    // Writes the libraries, the colours and every slot's assignment to a
    // profile file at path, replacing it only once the whole new file is on
    // disk and has read back as written; the file it replaces is kept beside
    // it as path + kProfileBackupSuffix. False when the file could not be
    // written; the old one then stays.
    bool SaveProfile(const std::wstring& path);
    static constexpr const wchar_t* kProfileBackupSuffix = L".bak";
    // Replaces the profile content of the model with the file at path. False,
    // with the model untouched, when the file cannot be read, is damaged (not
    // well-formed), is not a profile or goes beyond kProfileLimits or the
    // lists' item budget. What a profile does not supply takes the values
    // ResetKeySettings gives.
    bool LoadProfile(const std::wstring& path);
    // The document limits a profile is read with.
    static const XmlLimits kProfileLimits; // xml/XmlLimits.h
    // Why the last SaveProfile or LoadProfile failed, in words for the user
    // ("No such file or directory", "not a profile"); empty after a success.
    std::wstring profileError;
    // What the last LoadProfile left out or cut (the judge reports them with
    // its findings); cleared when the configuration is cleared or read from
    // the keyboard.
    std::vector<LoadNote> loadNotes;

  private:
    // Where slot (key, layer) stands in ConfigImage order: the top layer's
    // keys 1..104, then the Fn layer's.
    static std::size_t slotIndex(int key, int layer);
    // What the keyboard is known to hold (see settleNotWritten): per slot in
    // ConfigImage order, the array a read gives back; per key, its colour.
    std::vector<std::optional<std::vector<int>>> keysHeld_ =
        std::vector<std::optional<std::vector<int>>>(kLayers * (kKeyRows - 1));
    std::array<std::optional<std::array<int, 3>>, kKeyRows> coloursHeld_{};
    // What the last colour write sent (see keyboardTook...).
    ConfigState sentColours_;
    // The same in the form a read-back is compared with.
    ConfigImage sentKeysImage_;
    ConfigImage sentColoursImage_;
    std::array<std::array<bool, kLayers>, kKeyRows> slotsHeldOtherwise_{};
    std::array<bool, kKeyRows> coloursHeldOtherwise_{};
    std::atomic<bool> deviceOperationRunning_{false};
};

// The program's configuration.
extern CTavoModel g_model;
