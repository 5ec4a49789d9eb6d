// SPDX-License-Identifier: GPL-3.0-or-later
#include "commands.h"

// The program name is dropped, and runCommandLine's result becomes the exit status.
int main(int argc, char** argv) {
    cli::Output io{stdout, stderr};
    return cli::runCommandLine(cli::Arguments(argv + 1, argv + argc), io);
}
