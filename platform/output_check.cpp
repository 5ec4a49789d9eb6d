// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/output_check.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

namespace platform {

namespace {

std::string reasonOf(int error) {
    // A stream can hold an error from an earlier write whose reason is gone
    // (a flush in the middle of the program failed).
    return error != 0 ? std::strerror(error) : "an earlier write to it failed";
}

} // namespace

void holdStandardDescriptors() {
    for (int fd = 0; fd <= 2; ++fd) {
        if (::fcntl(fd, F_GETFD) != -1 || errno != EBADF)
            continue;
        // Open the other way round from the stream's use: a read from a
        // write-only descriptor and a write to a read-only one fail with
        // EBADF, as they would on the closed one.
        const int held = ::open("/dev/null", fd == 0 ? O_WRONLY : O_RDONLY);
        if (held >= 0 && held != fd) {
            ::dup2(held, fd);
            ::close(held);
        }
    }
}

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
