// SPDX-License-Identifier: GPL-3.0-or-later
#include "verify.h"

#include "KeyboardComparison.h"
#include "command_keyboard.h"
#include "command_runs.h"
#include "exit_codes.h"
#include "platform/codepage.h"
#include "profile_file.h"
#include "progress.h"
#include "terminal_text.h"

#include <nlohmann/json.hpp>

namespace cli {

namespace {

constexpr int kSlotSteps = 208;

void printLines(std::FILE* to, const KeyboardDifferences& found, const std::wstring& side,
                const std::string& language) {
    for (const auto& line : DifferenceLines(found, language, side))
        std::fprintf(to, "%s\n", shown(line).c_str());
}

// The differences a write left, on standard error.
int writeDiffers(const KeyboardDifferences& found, const char* what, const std::string& language,
                 Output& io) {
    if (found.none())
        return kDone;
    printLines(io.err, found, L"written", language);
    std::fprintf(io.err,
                 "The keyboard does not hold the %s that were written: %zu difference%s (read "
                 "back after the write).\n",
                 what, found.count(), found.count() == 1 ? "" : "s");
    return kDeviceFailed;
}

nlohmann::json side(const std::wstring& mode, const std::wstring& text,
                    const std::vector<int>& definition) {
    return {{"mode", platform::wideToUtf8(mode)},
            {"text", platform::wideToUtf8(text)},
            {"definition", definition}};
}

// The differences as one JSON document: what the profile and the keyboard
// hold for each slot and colour that differ.
std::string differencesJson(const std::string& path, const KeyboardDifferences& found) {
    nlohmann::json list = nlohmann::json::array();
    for (const auto& d : found.slots)
        list.push_back({{"kind", "slot"},
                        {"key", d.key},
                        {"name", keyName(d.key)},
                        {"layer", d.layer == 0 ? "top" : "fn"},
                        {"profile", side(d.meantMode, d.meantText, d.meant)},
                        {"keyboard", side(d.heldMode, d.heldText, d.held)}});
    for (const auto& d : found.colours)
        list.push_back({{"kind", "colour"},
                        {"key", d.key},
                        {"name", keyName(d.key)},
                        {"profile", platform::wideToUtf8(ColourText(d.meant))},
                        {"keyboard", platform::wideToUtf8(ColourText(d.held))}});
    const nlohmann::json document = {{"profile", path},
                                     {"keysCompared", found.keysCompared},
                                     {"coloursCompared", found.coloursCompared},
                                     {"equal", found.none()},
                                     {"differences", list}};
    return document.dump(2, ' ', false, nlohmann::json::error_handler_t::replace) + "\n";
}

} // namespace

int checkKeysWritten(CTavoModel& model, Output& io) {
    KeyboardDifferences found;
    Progress progress(io.err, "Reading keys back", kSlotSteps, 0);
    const bool ok = model.checkKeysWritten(progress.window(), found);
    progress.finish(ok);
    if (!ok)
        return readFailed("reading the keys back", model.device, io);
    return writeDiffers(found, "keys", model.language, io);
}

int writeColours(CTavoModel& model, bool verify, Output& io) {
    if (!model.writeLightToDevice() || !model.confirmWritesTaken())
        return deviceFailed("writing the colours", io);
    if (!verify)
        return kDone;
    KeyboardDifferences found;
    if (!model.checkColoursWritten(found))
        return readFailed("reading the colours back", model.device, io);
    return writeDiffers(found, "colours", model.language, io);
}

const char* notReadBack(const Invocation& inv) {
    return inv.verify ? "" : " (not read back)";
}

int runVerify(const Arguments& args, Output& io) {
    Invocation inv;
    if (const int code = parseInvocation("verify", args, inv, io); code != kDone)
        return code;
    const std::string& path = inv.positional[0];
    Keyboard keyboard;
    if (const int code = keyboard.select(inv.device, inv.language, io); code != kDone)
        return code;
    CTavoModel& held = keyboard.model();
    auto profile = newModel(inv.language, held.deviceType);
    if (const int code = loadProfile(*profile, path, io); code != kDone)
        return code;
    if (const int code = keyboard.open(io); code != kDone)
        return code;

    CTavoModel::DeviceRead read;
    {
        Progress progress(io.err, "Reading keys", kSlotSteps, 0);
        const bool ok = held.fetchKeysFromDevice(progress.window(), read);
        progress.finish(ok);
        if (!ok)
            return readFailed("reading the keys", held.device, io);
    }
    ConfigImage meant = KeysImageOf(*profile);
    if (keyboard.takesColours()) {
        if (!held.fetchLightFromDevice(read))
            return readFailed("reading the colours", held.device, io);
        AddColoursOf(*profile, meant);
    }
    const KeyboardDifferences found = CompareImages(meant, ImageOfRead(held, read));

    if (inv.json) {
        std::fputs(differencesJson(path, found).c_str(), io.out);
        return found.none() ? kDone : kDeviceFailed;
    }
    printLines(io.out, found, L"profile", inv.language);
    if (found.none()) {
        std::fprintf(io.out, "The keyboard holds %s.\n", shown(path).c_str());
        return kDone;
    }
    std::fprintf(io.out, "%zu difference%s between %s and the keyboard.\n", found.count(),
                 found.count() == 1 ? "" : "s", shown(path).c_str());
    return kDeviceFailed;
}

} // namespace cli
