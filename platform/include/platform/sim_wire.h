// SPDX-License-Identifier: GPL-3.0-or-later
// The socket protocol between a simulated keyboard (vantacorv-sim) and the
// HID list's simulator backend.
//
// A client connects to the simulator's Unix stream socket and sends one
// request byte:
//   'I'  identify: the simulator answers with one line
//          "VCSIM <vid> <pid> <interface>\n"   (hex, e.g. "VCSIM 0483 512b 01")
//        and closes the connection. Answered even while the keyboard is held.
//   'O'  open: the simulator answers 'A' (accepted) and the identity line, or
//        'B' (busy: another client holds the keyboard, or it acts busy) or
//        'D' (denied: it acts as a device node this user may not open) and
//        closes. After 'A' both sides exchange reports as frames of exactly
//        65 bytes: output reports from the client, input reports from the
//        simulator, byte 0 the report ID 0 in both directions.
// Only one client holds the keyboard at a time, as with an exclusive open.
// When the keyboard ends the connection itself (it restarts, leaves or is
// unplugged), its last frame to the holder has byte 0 = kLinkEnd and bytes
// 1..8 the number of reports it took on this connection (least significant
// byte first), so that the holder knows whether every report it wrote
// arrived: the link holds reports ahead of the keyboard, and a write that
// returned has only reached the link.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <sys/un.h>

namespace platform::simwire {

constexpr char kIdentify = 'I';
constexpr char kOpen = 'O';
constexpr char kAccepted = 'A';
constexpr char kBusy = 'B';
constexpr char kDenied = 'D';
constexpr std::size_t kMaxIdentityLine = 64;
constexpr std::uint8_t kLinkEnd = 0xFF;

struct Identity {
    std::uint16_t vendorId = 0;
    std::uint16_t productId = 0;
    int interfaceNumber = 0;
};

std::string identityLine(const Identity& identity);
bool parseIdentityLine(const std::string& line, Identity& identity);

// The socket's address; false for a path that is empty or too long for it.
bool socketAddress(const std::string& path, sockaddr_un& addr);
// Sends every byte, retrying after signals and short writes; false when the
// peer is gone. Never raises SIGPIPE.
bool sendAll(int fd, const void* data, std::size_t length);

} // namespace platform::simwire
