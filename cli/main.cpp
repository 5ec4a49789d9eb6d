// SPDX-License-Identifier: GPL-3.0-or-later
#include "cli/commands.h"
#include "platform/output_check.h"

#include <cstdio>

int main(int argc, char** argv) {
    platform::holdStandardDescriptors();
    cli::Output io{stdout, stderr};
    const int code = cli::runCommandLine(cli::Arguments(argv + 1, argv + argc), io);
    // A failed write was reported by runCommandLine; written is not yet
    // closed, and closing can fail as well.
    if (std::ferror(stdout)) {
        std::fclose(stdout);
        return code;
    }
    return platform::finishStandardOutput("vantacorv-cli", code);
}
