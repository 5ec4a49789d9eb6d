// SPDX-License-Identifier: GPL-3.0-or-later
// vantacorv-docgen: writes a program's manual page or shell completion from
// the manual table the program prints --help from.
//   vantacorv-docgen man|bash|fish PROGRAM OUTPUT [DATE]
#include "docgen/docgen.h"

#include "cli/commands.h"
#include "platform/version.h"
#include "sim/manual.h"
#include "startup/StartManual.h"

#include <cstdio>
#include <cstring>
#include <fstream>

namespace {

// Matches the program name exactly and gives nullptr for any other name, so main can refuse it
// before anything is written.
const platform::manual::Page* pageOf(const std::string& program) {
    if (program == "vantacorv")
        return &shell::startManual();
    if (program == "vantacorv-cli")
        return &cli::manual();
    if (program == "vantacorv-sim")
        return &sim::manual();
    return nullptr;
}

} // namespace

int main(int argc, char** argv) {
    // Takes a kind, a program and an output path, plus a DATE that only the man page uses; bash
    // and fish ignore it.
    if (argc != 4 && argc != 5) {
        std::fprintf(stderr, "usage: vantacorv-docgen man|bash|fish PROGRAM OUTPUT [DATE]\n");
        return 2;
    }
    const std::string kind = argv[1];
    const platform::manual::Page* page = pageOf(argv[2]);
    if (!page) {
        std::fprintf(stderr, "vantacorv-docgen: no manual for %s\n", argv[2]);
        return 2;
    }
    std::string text;
    if (kind == "man")
        text = docgen::roffPage(*page, platform::projectVersion(), argc == 5 ? argv[4] : "");
    else if (kind == "bash")
        text = docgen::bashCompletion(*page);
    else if (kind == "fish")
        text = docgen::fishCompletion(*page);
    else {
        std::fprintf(stderr, "vantacorv-docgen: unknown kind %s\n", argv[1]);
        return 2;
    }
    // Binary mode writes the text's line ends unchanged, and trunc replaces any older file.
    std::ofstream out(argv[3], std::ios::binary | std::ios::trunc);
    out << text;
    // Closing first flushes the buffer, so a failed final write also shows in the stream state. A
    // write failure exits with 1, and usage errors exit with 2.
    out.close();
    if (!out) {
        std::fprintf(stderr, "vantacorv-docgen: cannot write %s\n", argv[3]);
        return 1;
    }
    return 0;
}
