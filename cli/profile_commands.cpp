// SPDX-License-Identifier: GPL-3.0-or-later
// show: a profile's assignments, without a keyboard.
#include "cli/command_runs.h"

#include "cli/arguments.h"
#include "cli/command_keyboard.h"
#include "cli/exit_codes.h"
#include "cli/profile_file.h"
#include "cli/terminal_text.h"

namespace cli {

int runShow(const Arguments& args, Output& io) {
    Invocation inv;
    if (const int code = parseInvocation("show", args, inv, io); code != kDone)
        return code;
    auto model = newModel(inv.language);
    // Shown as the program opens it, values the keyboard cannot hold
    // included; they are named after it and make the exit code 3.
    const std::string& path = inv.positional[0];
    if (const int code = readProfile(*model, path, io); code != kDone)
        return code;
    // Key by key, the top layer before the Fn layer, as the keyboard numbers
    // them in the profile.
    for (int k = 1; k <= 104; ++k) {
        for (int l = 0; l < CTavoModel::kLayers; ++l) {
            const int mode = model->keyMode[k][l];
            if (mode == MODE_NOT_SET)
                continue;
            std::fprintf(io.out, "%s\t%s\t%s\t%s\n", keyName(k).c_str(), l == 0 ? "top" : "Fn",
                         shown(model->modeName(mode)).c_str(),
                         shown(model->KeyAssignmentText(k, l)).c_str());
        }
    }
    return judgeProfile(*model, path, io);
}

} // namespace cli
