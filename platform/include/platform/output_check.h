// SPDX-License-Identifier: GPL-3.0-or-later
// Whether what a program printed reached its standard output: a full disk, a
// closed descriptor or a broken device shows only when the stream is flushed
// or closed, after the text was handed over.
#pragma once

#include <cstdio>
#include <string>

namespace platform {

// Flushes `out` and tells whether every write to it so far succeeded; false
// with the system's reason when one did not.
bool outputWritten(std::FILE* out, std::string& reason);

// outputWritten, then closes `out` (for standard output, at the end of the
// program): false with the reason when anything failed.
bool closeOutput(std::FILE* out, std::string& reason);

// For the end of main: closes standard output and, when that shows an error,
// prints "PROGRAM: standard output could not be written: REASON" to standard
// error and returns 1 (or `code` when that already tells of a failure);
// otherwise returns `code`.
int finishStandardOutput(const char* program, int code);

} // namespace platform
