// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/output_check.h"

#include <cerrno>
#include <cstring>

namespace platform {

namespace {

std::string reasonOf(int error) {
    // A stream can hold an error from an earlier write whose reason is gone
    // (a flush in the middle of the program failed).
    return error != 0 ? std::strerror(error) : "an earlier write to it failed";
}

} // namespace

bool outputWritten(std::FILE* out, std::string& reason) {
    errno = 0;
    const bool flushed = std::fflush(out) == 0;
    const int error = errno;
    if (flushed && !std::ferror(out))
        return true;
    reason = reasonOf(error);
    return false;
}

bool closeOutput(std::FILE* out, std::string& reason) {
    const bool written = outputWritten(out, reason);
    errno = 0;
    const bool closed = std::fclose(out) == 0;
    const int error = errno;
    if (!written)
        return false;
    // Nothing written to a descriptor that was closed from the start is not
    // a failure: there was nothing to lose.
    if (!closed && error != EBADF) {
        reason = reasonOf(error);
        return false;
    }
    return true;
}

int finishStandardOutput(const char* program, int code) {
    std::string reason;
    if (closeOutput(stdout, reason))
        return code;
    std::fprintf(stderr, "%s: standard output could not be written: %s\n", program, reason.c_str());
    return code == 0 ? 1 : code;
}

} // namespace platform
