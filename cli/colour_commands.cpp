// SPDX-License-Identifier: GPL-3.0-or-later
// set-all and set: colours changed straight on the keyboard (a Vanta).
#include "cli/command_runs.h"

#include "cli/arguments.h"
#include "cli/command_keyboard.h"
#include "cli/exit_codes.h"
#include "cli/profile_file.h"
#include "cli/verify.h"

namespace cli {

namespace {

// Each channel prints as two lower-case hexadecimal digits, so {255, 0, 16} reads "ff0010"; the
// text notReadBack gives for this invocation follows the colour.
void printColour(Output& io, const std::string& what, const std::array<int, 3>& c,
                 const Invocation& inv) {
    std::fprintf(io.out, "%s set to %02x%02x%02x%s.\n", what.c_str(), c[0], c[1], c[2],
                 notReadBack(inv));
}

} // namespace

// Arguments and the colour are checked before any keyboard is selected, so a mistyped colour is a
// usage error that never touches the device; only then come selecting, the colour check, opening
// and writing, in that order.
int runSetAll(const Arguments& args, Output& io) {
    Invocation inv;
    if (const int code = parseInvocation("set-all", args, inv, io); code != kDone)
        return code;
    const auto colour = parseColour(inv.positional[0]);
    if (!colour)
        return usageError("set-all", "'" + inv.positional[0] + "' is not a colour RRGGBB", io);
    Keyboard keyboard;
    if (const int code = keyboard.select(inv.device, inv.language, io); code != kDone)
        return code;
    if (!keyboard.takesColours())
        return refuseColours("set-all", keyboard, io);
    if (const int code = keyboard.open(io); code != kDone)
        return code;
    CTavoModel& model = keyboard.model();
    // Keys run 1..104, the range parseKey accepts; index 0 of keyColour is left as it is.
    for (int k = 1; k <= 104; ++k)
        for (int c = 0; c < 3; ++c)
            model.keyColour[k][c] = (*colour)[static_cast<std::size_t>(c)];
    if (const int code = writeColours(model, inv.verify, io); code != kDone)
        return code;
    printColour(io, "Every key", *colour, inv);
    return kDone;
}

// The key is read before the colour, so a command with both wrong reports the key first; each
// mistake returns kUsage through usageError.
int runSet(const Arguments& args, Output& io) {
    Invocation inv;
    if (const int code = parseInvocation("set", args, inv, io); code != kDone)
        return code;
    std::string why;
    const auto key = parseKey(inv.positional[0], why);
    if (!key)
        return usageError("set", why, io);
    const auto colour = parseColour(inv.positional[1]);
    if (!colour)
        return usageError("set", "'" + inv.positional[1] + "' is not a colour RRGGBB", io);
    Keyboard keyboard;
    if (const int code = keyboard.select(inv.device, inv.language, io); code != kDone)
        return code;
    if (!keyboard.takesColours())
        return refuseColours("set", keyboard, io);
    if (const int code = keyboard.open(io); code != kDone)
        return code;
    // The keyboard takes the whole light area at once: the other keys keep
    // the colours it holds now.
    CTavoModel& model = keyboard.model();
    // A failed read stops here, before anything is written, so the other keys are never sent
    // colours that were not read from the keyboard.
    if (!model.readLightFromDevice())
        return readFailed("reading the colours", model.device, io);
    for (int c = 0; c < 3; ++c)
        model.keyColour[*key][c] = (*colour)[static_cast<std::size_t>(c)];
    if (const int code = writeColours(model, inv.verify, io); code != kDone)
        return code;
    // The message names the key by keyName rather than by its index.
    printColour(io, keyName(*key), *colour, inv);
    return kDone;
}

} // namespace cli
