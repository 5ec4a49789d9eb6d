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

// For the start of main: puts a placeholder on standard input, output and
// error where one of them is closed, so that no file, socket or device the
// program opens takes its number and receives what is printed (progress
// text sent to a keyboard as reports). The placeholder refuses what the
// stream would do, as the closed descriptor did: printing to it still fails
// with "Bad file descriptor".
void holdStandardDescriptors();

// For the end of main: closes standard output and, when that shows an error,
// prints "PROGRAM: standard output could not be written: REASON" to standard
// error and returns 1 (or `code` when that already tells of a failure);
// otherwise returns `code`.
int finishStandardOutput(const char* program, int code);

} // namespace platform
