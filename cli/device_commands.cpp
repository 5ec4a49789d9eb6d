// SPDX-License-Identifier: GPL-3.0-or-later
// The commands that list keyboards and move whole configurations: version,
// writing keys and colours from a profile, reading a keyboard into one, the
// press counters.
#include "cli/command_runs.h"

#include "cli/arguments.h"
#include "cli/command_keyboard.h"
#include "cli/exit_codes.h"
#include "cli/profile_file.h"
#include "cli/progress.h"
#include "cli/terminal_text.h"
#include "cli/verify.h"
#include "hwi/DeviceTraits.h"
#include "hwi/pathmatch/pathmatch.h"
#include "model/SlotArray.h"
#include "platform/codepage.h"
#include "platform/hid.h"
#include "platform/native_path.h"
#include "xml/XmlSafeWrite.h"

#include <cstdint>
#include <optional>
#include <sys/stat.h>

namespace cli {

namespace {

constexpr int kSlotSteps = 208;
constexpr const char* kFailedVersionText[2] = {"키보드 버전 읽기 실패",
                                               "Failed on reading keyboard version infomation"};

// Every assigned slot must be a definition the library takes: it refuses,
// without sending anything, an array that does not fit the wire form. Checked
// before the write so that such a profile is a bad file, not a failed write.
int checkSlotsFit(Keyboard& keyboard, const std::string& path, Output& io) {
    CTavoModel& model = keyboard.model();
    for (int l = 0; l < CTavoModel::kLayers; ++l) {
        for (int k = 1; k <= 104; ++k) {
            std::vector<int> v = SlotDefinitionArray(model, k, l);
            if (v.empty())
                continue;
            if (!model.device.setKeyConfiguration(l, k, v.data(), static_cast<int>(v.size()))) {
                std::fprintf(io.err,
                             "vantacorv-cli: %s: %s: the assignment does not fit a key "
                             "definition of the keyboard\n",
                             shown(path).c_str(), slotName(k, l).c_str());
                return kBadInput;
            }
        }
    }
    model.device.prepare();
    return kDone;
}

int writeKeys(Keyboard& keyboard, bool verify, Output& io) {
    CTavoModel& model = keyboard.model();
    {
        Progress progress(io.err, "Writing keys", kSlotSteps, 0);
        const bool ok = model.writeKeysToDevice(progress.window()) && model.confirmWritesTaken();
        progress.finish(ok);
        if (!ok)
            return deviceFailed("writing the keys", io);
    }
    return verify ? checkKeysWritten(model, io) : kDone;
}

// What write-keys, write-lights and write share: load, open, check, send.
int writeProfile(const char* name, const Arguments& args, bool keys, bool lights, Output& io) {
    Invocation inv;
    if (const int code = parseInvocation(name, args, inv, io); code != kDone)
        return code;
    const std::string& path = inv.positional[0];
    Keyboard keyboard;
    if (const int code = keyboard.select(inv.device, inv.language, io); code != kDone)
        return code;
    if (!keys && !keyboard.takesColours())
        return refuseColours(name, keyboard, io);
    if (const int code = loadProfile(keyboard.model(), path, io); code != kDone)
        return code;
    if (const int code = keyboard.open(io); code != kDone)
        return code;
    // A Corv's lighting is left alone, as the program does.
    lights = lights && keyboard.takesColours();
    if (keys) {
        if (const int code = checkSlotsFit(keyboard, path, io); code != kDone)
            return code;
        if (const int code = writeKeys(keyboard, inv.verify, io); code != kDone)
            return code;
        std::fprintf(io.out, "Keys written from %s%s.\n", shown(path).c_str(), notReadBack(inv));
    }
    if (lights) {
        if (const int code = writeColours(keyboard.model(), inv.verify, io); code != kDone)
            return code;
        std::fprintf(io.out, "Colours written from %s%s.\n", shown(path).c_str(), notReadBack(inv));
    }
    return kDone;
}

// The combination, macro and emulation libraries of a profile: the keyboard
// holds none of them, so a read over a profile keeps them.
struct Libraries {
    CItemList combos, macros, emulations;
};

// The libraries of the profile at path, when there is one: none for a new
// name or an empty file. A file that cannot be read as a profile is refused
// (kBadInput) before the keyboard is read: replacing it would lose what it
// holds for good after a second read, when its backup is replaced too.
int librariesOf(const std::string& path, std::optional<Libraries>& kept, Output& io) {
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0 || st.st_size == 0)
        return kDone;
    auto existing = newModel("en-US");
    if (!existing->LoadProfile(platform::widePath(path))) {
        std::fprintf(io.err,
                     "vantacorv-cli: %s: the file there cannot be read as a profile (%s), so "
                     "its combination, macro and emulation libraries could not be kept; "
                     "nothing was read (read into another name, or move the file away)\n",
                     shown(path).c_str(), shown(existing->profileError).c_str());
        return kBadInput;
    }
    kept = Libraries{existing->predefinedCombos, existing->predefinedMacros,
                     existing->predefinedEmulations};
    return kDone;
}

std::string keptText(const Libraries& kept) {
    auto count = [](const CItemList& list, const char* one, const char* many) {
        return std::to_string(list.Count()) + ' ' + (list.Count() == 1 ? one : many);
    };
    return count(kept.combos, "combination", "combinations") + ", " +
           count(kept.macros, "macro", "macros") + ", " +
           count(kept.emulations, "emulation", "emulations");
}

} // namespace

int runList(const Arguments& args, Output& io) {
    Invocation inv;
    if (const int code = parseInvocation("list", args, inv, io); code != kDone)
        return code;
    const auto entries = platform::hidEnumerate();
    int shown = 0;
    for (std::size_t i = 0; i < entries.size(); ++i) {
        const int type = hwi::keyboardTypeOfPath(entries[i].path.c_str());
        if (type == 0)
            continue;
        std::fprintf(io.out, "%zu %d %s %s\n", i, type, hwi::traitsOrDefault(type).name,
                     cli::shown(entries[i].path).c_str());
        ++shown;
    }
    if (shown == 0) {
        std::fprintf(io.err, "Keyboard is not connected!\n");
        return kNoKeyboard;
    }
    return kDone;
}

int runVersion(const Arguments& args, Output& io) {
    Invocation inv;
    if (const int code = parseInvocation("version", args, inv, io); code != kDone)
        return code;
    Keyboard keyboard;
    if (const int code = keyboard.selectAndOpen(inv.device, inv.language, io); code != kDone)
        return code;
    wchar_t text[64] = {};
    if (!keyboard.model().device.ReadKeyboardVersion(text)) {
        // The program's message, and the same reason the other commands give.
        std::fprintf(io.err, "%s (the keyboard did not complete the version request)\n",
                     kFailedVersionText[inv.language == "zh-CN" ? 0 : 1]);
        return kDeviceFailed;
    }
    std::fprintf(io.out, "%s\n", shown(std::wstring(text)).c_str());
    return kDone;
}

int runWriteKeys(const Arguments& args, Output& io) {
    return writeProfile("write-keys", args, true, false, io);
}

int runWriteLights(const Arguments& args, Output& io) {
    return writeProfile("write-lights", args, false, true, io);
}

int runWrite(const Arguments& args, Output& io) {
    return writeProfile("write", args, true, true, io);
}

int runRead(const Arguments& args, Output& io) {
    Invocation inv;
    if (const int code = parseInvocation("read", args, inv, io); code != kDone)
        return code;
    const std::string& path = inv.positional[0];
    // A folder, a pipe or a device, a folder that takes no file, a backup
    // that cannot be made, is refused before the keyboard is read.
    const std::string backup = path + platform::wideToUtf8(CTavoModel::kProfileBackupSuffix);
    if (std::wstring why; !xmlfile::checkReplaceable(path, why, backup)) {
        std::fprintf(io.err, "vantacorv-cli: %s: %s\n", shown(path).c_str(), shown(why).c_str());
        return kBadInput;
    }
    std::optional<Libraries> kept;
    if (const int code = librariesOf(path, kept, io); code != kDone)
        return code;
    Keyboard keyboard;
    if (const int code = keyboard.selectAndOpen(inv.device, inv.language, io); code != kDone)
        return code;
    CTavoModel& model = keyboard.model();
    {
        Progress progress(io.err, "Reading keys", kSlotSteps, 0);
        const bool ok = model.readKeysFromDevice(progress.window());
        progress.finish(ok);
        if (!ok)
            return readFailed("reading the keys", model.device, io);
    }
    if (!model.readLightFromDevice())
        return readFailed("reading the colours", model.device, io);
    if (kept) {
        model.predefinedCombos = kept->combos;
        model.predefinedMacros = kept->macros;
        model.predefinedEmulations = kept->emulations;
    }
    // Only a whole read is saved; a file that was there stays until then.
    if (!model.SaveProfile(platform::widePath(path))) {
        std::fprintf(io.err, "vantacorv-cli: %s: the profile could not be written: %s\n",
                     shown(path).c_str(), shown(model.profileError).c_str());
        return kBadInput;
    }
    std::fprintf(io.out, "Keys and colours read into %s.\n", shown(path).c_str());
    // Said only when there was something to keep.
    if (kept && kept->combos.Count() + kept->macros.Count() + kept->emulations.Count() > 0)
        std::fprintf(io.out,
                     "Kept from the profile it replaced (the keyboard does not hold them): %s.\n",
                     keptText(*kept).c_str());
    return kDone;
}

int runCounters(const Arguments& args, Output& io) {
    Invocation inv;
    if (const int code = parseInvocation("counters", args, inv, io); code != kDone)
        return code;
    Keyboard keyboard;
    if (const int code = keyboard.selectAndOpen(inv.device, inv.language, io); code != kDone)
        return code;
    CTavoModel& model = keyboard.model();
    if (!model.readPressCounters())
        return readFailed("reading the press counters", model.device, io);
    // Every counter was read: the counts are the keyboard's 0..2^32 - 1.
    auto count = [&](int k) { return std::to_string(model.pressCount[k]); };
    for (int k = 1; k <= 104; ++k)
        std::fprintf(io.out, "%s: %s\n", keyName(k).c_str(), count(k).c_str());
    auto extreme = [&](const char* what, int k) {
        if (k < 1)
            std::fprintf(io.out, "%s: none\n", what);
        else
            std::fprintf(io.out, "%s: %s (%s)\n", what, keyName(k).c_str(), count(k).c_str());
    };
    extreme("most pressed", model.mostPressedKey);
    extreme("least pressed", model.leastPressedKey);
    return kDone;
}

} // namespace cli
