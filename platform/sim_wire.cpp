// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/sim_wire.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <sys/socket.h>

namespace platform::simwire {

std::string identityLine(const Identity& identity) {
    char line[kMaxIdentityLine];
    // The interface is masked to one byte so it prints as two hex digits; {0x0483, 0x512b, 1}
    // gives "VCSIM 0483 512b 01\n".
    std::snprintf(line, sizeof line, "VCSIM %04x %04x %02x\n", identity.vendorId,
                  identity.productId, identity.interfaceNumber & 0xff);
    return line;
}

bool parseIdentityLine(const std::string& line, Identity& identity) {
    unsigned vid = 0, pid = 0, iface = 0;
    char end = 0;
    // All four fields must convert and the character right after the interface must be the
    // newline, so a line without it or with more text is refused; the field widths keep each value
    // within its target type.
    if (std::sscanf(line.c_str(), "VCSIM %4x %4x %2x%c", &vid, &pid, &iface, &end) != 4 ||
        end != '\n')
        return false;
    identity.vendorId = static_cast<std::uint16_t>(vid);
    identity.productId = static_cast<std::uint16_t>(pid);
    identity.interfaceNumber = static_cast<int>(iface);
    return true;
}

bool socketAddress(const std::string& path, sockaddr_un& addr) {
    addr = {};
    addr.sun_family = AF_UNIX;
    // The length must leave room for the terminating NUL that the copy includes.
    if (path.empty() || path.size() >= sizeof addr.sun_path)
        return false;
    std::memcpy(addr.sun_path, path.c_str(), path.size() + 1);
    return true;
}

bool sendAll(int fd, const void* data, std::size_t length) {
    const auto* p = static_cast<const char*>(data);
    while (length > 0) {
        // MSG_NOSIGNAL turns a closed peer into an error return instead of SIGPIPE; a return of 0
        // also counts as failure.
        const ssize_t n = ::send(fd, p, length, MSG_NOSIGNAL);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        p += n;
        length -= static_cast<std::size_t>(n);
    }
    return true;
}

} // namespace platform::simwire
