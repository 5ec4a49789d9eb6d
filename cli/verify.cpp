// SPDX-License-Identifier: GPL-3.0-or-later
#include "cli/verify.h"

#include "cli/command_keyboard.h"
#include "cli/command_runs.h"
#include "cli/exit_codes.h"
#include "cli/profile_file.h"
#include "cli/progress.h"
#include "cli/terminal_text.h"
#include "model/backup/KeyboardComparison.h"
#include "platform/codepage.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <nlohmann/json.hpp>
#include <optional>

namespace cli {

namespace {

// One progress step per slot: show's 104 keys on each of the two layers, top and Fn, 104 × 2 =
// 208. With firstValue 0 the offset is 1, so a posted 207 becomes 208, which is 100%.
constexpr int kSlotSteps = 208;

// Each line passes through shown(), so names from the file or the keyboard are printed with their
// control characters escaped. side labels the column the lines give for what was meant.
void printLines(std::FILE* to, const KeyboardDifferences& found, const std::wstring& side,
                const std::string& language) {
    for (const auto& line : DifferenceLines(found, language, side))
        std::fprintf(to, "%s\n", shown(line).c_str());
}

// The differences a write left, on standard error.
int writeDiffers(const KeyboardDifferences& found, const char* what, const std::string& language,
                 Output& io) {
    // No differences: nothing is printed and the write counts as done.
    if (found.none())
        return kDone;
    printLines(io.err, found, L"written", language);
    // The count picks the plural: 1 gives "1 difference", 3 gives "3 differences".
    std::fprintf(io.err,
                 "The keyboard does not hold the %s that were written: %zu difference%s (read "
                 "back after the write).\n",
                 what, found.count(), found.count() == 1 ? "" : "s");
    // A write the keyboard did not keep is reported as a device failure, not as a difference.
    return kDeviceFailed;
}

// One side of a slot difference; definition becomes a JSON array of its ints.
nlohmann::json side(const std::wstring& mode, const std::wstring& text,
                    const std::vector<int>& definition) {
    return {{"mode", platform::wideToUtf8(mode)},
            {"text", platform::wideToUtf8(text)},
            {"definition", definition}};
}

// The differences as one JSON document: what the profile and the keyboard
// hold for each slot and colour that differ.
std::string differencesJson(const std::string& path, const KeyboardDifferences& found) {
    // Starting from array() makes an equal comparison print "differences": [] rather than null.
    nlohmann::json list = nlohmann::json::array();
    // Slots are listed before colours; layer 0 is "top" and any other layer "fn".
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
    // nlohmann::json keeps object keys in a sorted map, so the printed order is alphabetical, not
    // the order written here.
    const nlohmann::json document = {{"profile", path},
                                     {"keysCompared", found.keysCompared},
                                     {"coloursCompared", found.coloursCompared},
                                     {"equal", found.none()},
                                     {"differences", list}};
    // Indent 2, non-ASCII kept as UTF-8 (ensure_ascii false), and invalid UTF-8 replaced by U+FFFD
    // instead of throwing, so a damaged name cannot abort the output.
    return document.dump(2, ' ', false, nlohmann::json::error_handler_t::replace) + "\n";
}

} // namespace

int checkKeysWritten(CTavoModel& model, Output& io) {
    KeyboardDifferences found;
    // The bar goes to standard error; its window handle lets the library post progress to it while
    // the read runs.
    Progress progress(io.err, "Reading keys back", kSlotSteps, 0);
    const bool ok = model.checkKeysWritten(progress.window(), found);
    // finish(true) draws 100% only after a successful read; a failed read leaves the bar where it
    // stopped.
    progress.finish(ok);
    if (!ok)
        return readFailed("reading the keys back", model.device, io);
    return writeDiffers(found, "keys", model.language, io);
}

int writeColours(CTavoModel& model, bool verify, Output& io) {
    // The || short-circuits: confirmation is asked for only after the send succeeded, and both
    // failures give the same message. No progress bar is shown here.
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

namespace {

// Runs one step of verify whose failure prints its reason on standard
// error. The text goes to standard error as ever; under --json the reason
// is kept for the JSON object too.
template <class Step> int keepingReason(Output& io, std::string& reason, Step&& step) {
    // open_memstream allocates text with malloc and sets text and size; if it cannot be opened,
    // the step runs straight on io and no reason is kept.
    char* text = nullptr;
    std::size_t size = 0;
    std::FILE* captured = ::open_memstream(&text, &size);
    if (!captured)
        return step(io);
    Output into{io.out, captured};
    const int code = step(into);
    // The buffer and its size are final only once the stream is closed, so the copy is made after
    // fclose and the buffer is freed right after.
    std::fclose(captured);
    const std::string said(text, size);
    std::free(text);
    // The captured text is replayed on the real standard error, so the user sees what the step
    // said, only after the step has ended.
    std::fputs(said.c_str(), io.err);
    // Only the first failing step's text is kept; reason.empty() keeps a later message from
    // replacing it.
    if (code != kDone && reason.empty()) {
        // Its first paragraph, on one line (a usage message is followed by
        // the command's help).
        for (std::size_t from = 0; from < said.size();) {
            const std::size_t end = std::min(said.find('\n', from), said.size());
            // An empty line ends the first paragraph: "bad usage\nsee below\n\nhelp…" yields "bad
            // usage see below".
            if (end == from)
                break;
            reason += (reason.empty() ? "" : " ") + said.substr(from, end - from);
            from = end + 1;
        }
    }
    return code;
}

// The JSON object of a comparison that could not be made.
std::string notComparedJson(const std::optional<std::string>& path, const std::string& reason) {
    // Without a path the profile is JSON null; equal is always null here, marking that no
    // comparison was made.
    const nlohmann::json document = {{"profile", path ? nlohmann::json(*path) : nlohmann::json()},
                                     {"equal", nullptr},
                                     {"error", reason}};
    return document.dump(2, ' ', false, nlohmann::json::error_handler_t::replace) + "\n";
}

// Whether the arguments ask for --json (before a "--" that ends the options).
bool asksForJson(const Arguments& args) {
    // This reads the raw arguments because inv.json is only set when parsing succeeds.
    for (const auto& arg : args) {
        if (arg == "--")
            return false;
        if (arg == "--json")
            return true;
    }
    return false;
}

// The profile is loaded after the keyboard is selected, so it is judged against held.deviceType,
// but before the keyboard is opened, so a bad file stops with its exit code before the device is
// used. Each step runs through keepingReason, so the first failure's text becomes the JSON reason.
int compare(const Invocation& inv, std::string& reason, Output& io) {
    const std::string& path = inv.positional[0];
    auto step = [&](auto&& run) { return keepingReason(io, reason, run); };
    Keyboard keyboard;
    if (const int code =
            step([&](Output& o) { return keyboard.select(inv.device, inv.language, o); });
        code != kDone)
        return code;
    CTavoModel& held = keyboard.model();
    auto profile = newModel(inv.language, held.deviceType);
    if (const int code = step([&](Output& o) { return loadProfile(*profile, path, o); });
        code != kDone)
        return code;
    if (const int code = step([&](Output& o) { return keyboard.open(o); }); code != kDone)
        return code;

    CTavoModel::DeviceRead read;
    {
        // The braces end the Progress, unregistering its window, before the colours are read.
        Progress progress(io.err, "Reading keys", kSlotSteps, 0);
        const bool ok = held.fetchKeysFromDevice(progress.window(), read);
        progress.finish(ok);
        if (!ok)
            return step([&](Output& o) { return readFailed("reading the keys", held.device, o); });
    }
    ConfigImage meant = KeysImageOf(*profile);
    // Colours are read and added to what was meant only when the keyboard takes them; for any
    // other keyboard only keys are compared.
    if (keyboard.takesColours()) {
        if (!held.fetchLightFromDevice(read))
            return step(
                [&](Output& o) { return readFailed("reading the colours", held.device, o); });
        AddColoursOf(*profile, meant);
    }
    const KeyboardDifferences found = CompareImages(meant, ImageOfRead(held, read));

    // Under --json standard output carries only the JSON object, and the exit code still tells
    // equal from different.
    if (inv.json) {
        std::fputs(differencesJson(path, found).c_str(), io.out);
        return found.none() ? kDone : kDiffers;
    }
    printLines(io.out, found, L"profile", inv.language);
    if (found.none()) {
        std::fprintf(io.out, "The keyboard holds %s.\n", shown(path).c_str());
        return kDone;
    }
    std::fprintf(io.out, "%zu difference%s between %s and the keyboard.\n", found.count(),
                 found.count() == 1 ? "" : "s", shown(path).c_str());
    return kDiffers;
}

} // namespace

// Parsing runs through keepingReason too, so a usage error's text can become the JSON reason.
int runVerify(const Arguments& args, Output& io) {
    Invocation inv;
    std::string reason;
    const int parsed = keepingReason(
        io, reason, [&](Output& o) { return parseInvocation("verify", args, inv, o); });
    // When parsing failed, inv.json may not have been set, so the raw arguments decide.
    const bool json = inv.json || (parsed != kDone && asksForJson(args));
    const int code = parsed == kDone ? compare(inv, reason, io) : parsed;
    // Under --json there is one object whatever happened: the differences,
    // or why there are none to give.
    if (json && code != kDone && code != kDiffers) {
        // Empty when parsing stopped before the positional was read; the JSON then gives null for
        // the profile.
        std::optional<std::string> path;
        if (!inv.positional.empty())
            path = inv.positional[0];
        std::fputs(notComparedJson(path, reason).c_str(), io.out);
    }
    return code;
}

} // namespace cli
