// SPDX-License-Identifier: GPL-3.0-or-later
// Simulator backend: keyboards served by vantacorv-sim on Unix sockets, named
// in VANTACORV_SIM as a colon-separated list of socket paths.
#include "platform/hid_backend.h"

#include "platform/sim_wire.h"

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

namespace platform::backend {

namespace {

using Clock = std::chrono::steady_clock;

// A simulator that does not answer its identity request within this time is
// left out of the list rather than holding up discovery.
constexpr int kHandshakeTimeoutMs = 1000;
// The socket holds only a few reports on their way: the simulator keeps the
// link's own 64, and a socket that took thousands more would let a long
// write return long before the keyboard took it.
constexpr int kSendBufferBytes = 4096;

int remainingMs(Clock::time_point deadline) {
    const auto left =
        std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
    return left > 0 ? static_cast<int>(left) : 0;
}

bool waitFor(int fd, short events, Clock::time_point deadline) {
    for (;;) {
        pollfd p{fd, events, 0};
        const int r = ::poll(&p, 1, remainingMs(deadline));
        if (r > 0)
            return (p.revents & (events | POLLHUP | POLLERR)) != 0;
        if (r == 0)
            return false;
        if (errno != EINTR)
            return false;
    }
}

// Connects to a socket path; returns the descriptor or -1 with errno set.
int connectTo(const std::string& socketPath) {
    sockaddr_un addr;
    if (!simwire::socketAddress(socketPath, addr)) {
        errno = ENAMETOOLONG;
        return -1;
    }
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return -1;
    if (::connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0) {
        const int saved = errno;
        ::close(fd);
        errno = saved;
        return -1;
    }
    return fd;
}

// Reads one identity line (at most kMaxIdentityLine bytes) before the deadline.
bool readLine(int fd, std::string& line, Clock::time_point deadline) {
    char c;
    while (line.size() < simwire::kMaxIdentityLine) {
        if (!waitFor(fd, POLLIN, deadline))
            return false;
        const ssize_t n = ::recv(fd, &c, 1, 0);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        line += c;
        if (c == '\n')
            return true;
    }
    return false;
}

bool readByte(int fd, char& c, Clock::time_point deadline) {
    for (;;) {
        if (!waitFor(fd, POLLIN, deadline))
            return false;
        const ssize_t n = ::recv(fd, &c, 1, 0);
        if (n < 0 && errno == EINTR)
            continue;
        return n == 1;
    }
}

std::vector<std::string> socketPathsFromEnvironment() {
    std::vector<std::string> paths;
    const char* list = std::getenv("VANTACORV_SIM");
    if (!list)
        return paths;
    std::string all = list;
    std::size_t start = 0;
    while (start <= all.size()) {
        const std::size_t colon = all.find(':', start);
        const std::string part =
            all.substr(start, colon == std::string::npos ? std::string::npos : colon - start);
        if (!part.empty())
            paths.push_back(part);
        if (colon == std::string::npos)
            break;
        start = colon + 1;
    }
    return paths;
}

class SimHandle final : public HidDevice {
  public:
    explicit SimHandle(int fd) : fd_(fd) {}
    ~SimHandle() override { ::close(fd_); }

    bool write(const std::uint8_t* data, std::size_t length) override {
        Report frame{};
        std::memcpy(frame.data(), data, std::min(length, kReportSize));
        if (!simwire::sendAll(fd_, frame.data(), frame.size()))
            return false;
        ++written_;
        return true;
    }

    ReadStatus read(Report& report, int timeoutMs) override {
        const auto deadline = Clock::now() + std::chrono::milliseconds(timeoutMs);
        while (!ended_) {
            if (!receive(deadline))
                return ended_ ? ReadStatus::Error : ReadStatus::Timeout;
            if (pendingLength_ < kReportSize)
                continue;
            pendingLength_ = 0;
            if (pending_[0] == simwire::kLinkEnd) {
                noteLinkEnd();
                break;
            }
            report = pending_;
            report[0] = 0;
            return ReadStatus::Ok;
        }
        return ReadStatus::Error; // the keyboard went away
    }

    Delivery delivered() override {
        // Replies still waiting are passed over: no one asks for a delivery
        // while it waits for a reply.
        while (!ended_ && receive(Clock::now())) {
            if (pendingLength_ < kReportSize)
                continue;
            pendingLength_ = 0;
            if (pending_[0] == simwire::kLinkEnd)
                noteLinkEnd();
        }
        if (!ended_)
            return Delivery::Unknown;
        return taken_ >= written_ ? Delivery::Whole : Delivery::CutShort;
    }

  private:
    // Takes what has arrived of the next frame by the deadline; false on
    // time-out, and when the link ended (ended_ set).
    bool receive(Clock::time_point deadline) {
        if (!waitFor(fd_, POLLIN, deadline))
            return false;
        for (;;) {
            const ssize_t n =
                ::recv(fd_, pending_.data() + pendingLength_, kReportSize - pendingLength_, 0);
            if (n < 0 && errno == EINTR)
                continue;
            if (n <= 0) {
                ended_ = true; // the simulator went away without a word: nothing is proven
                return false;
            }
            pendingLength_ += static_cast<std::size_t>(n);
            return true;
        }
    }

    void noteLinkEnd() {
        std::uint64_t taken = 0;
        for (int i = 8; i >= 1; --i)
            taken = taken << 8 | pending_[static_cast<std::size_t>(i)];
        taken_ = taken;
        ended_ = true;
    }

    int fd_;
    Report pending_{}; // a frame may arrive in pieces
    std::size_t pendingLength_ = 0;
    std::uint64_t written_ = 0; // reports written on this connection
    std::uint64_t taken_ = 0;   // reports the keyboard took, as its last frame says
    bool ended_ = false;        // the keyboard ended the connection
};

} // namespace

void simEnumerate(std::vector<HidEntry>& out) {
    for (const auto& socketPath : socketPathsFromEnvironment()) {
        const int fd = connectTo(socketPath);
        if (fd < 0)
            continue; // gone, or names nothing: not a keyboard
        const auto deadline = Clock::now() + std::chrono::milliseconds(kHandshakeTimeoutMs);
        std::string line;
        simwire::Identity identity;
        const bool ok = simwire::sendAll(fd, &simwire::kIdentify, 1) &&
                        readLine(fd, line, deadline) && simwire::parseIdentityLine(line, identity);
        ::close(fd);
        if (!ok)
            continue;
        HidEntry entry;
        entry.vendorId = identity.vendorId;
        entry.productId = identity.productId;
        entry.interfaceNumber = identity.interfaceNumber;
        entry.path = hidWindowsPath(identity.vendorId, identity.productId, identity.interfaceNumber,
                                    kSimPrefix + socketPath);
        out.push_back(std::move(entry));
    }
}

OpenResult simOpen(const std::string& socketPath) {
    OpenResult result;
    const int fd = connectTo(socketPath);
    if (fd < 0) {
        result.error =
            (errno == EACCES || errno == EPERM) ? OpenError::Permission : OpenError::NotFound;
        return result;
    }
    const auto deadline = Clock::now() + std::chrono::milliseconds(kHandshakeTimeoutMs);
    char answer = 0;
    std::string line;
    if (!simwire::sendAll(fd, &simwire::kOpen, 1) || !readByte(fd, answer, deadline)) {
        ::close(fd);
        result.error = OpenError::Io;
        return result;
    }
    if (answer == simwire::kBusy || answer == simwire::kDenied) {
        ::close(fd);
        result.error = answer == simwire::kBusy ? OpenError::Busy : OpenError::Permission;
        return result;
    }
    simwire::Identity identity;
    if (answer != simwire::kAccepted || !readLine(fd, line, deadline) ||
        !simwire::parseIdentityLine(line, identity)) {
        ::close(fd);
        result.error = OpenError::Io;
        return result;
    }
    ::setsockopt(fd, SOL_SOCKET, SO_SNDBUF, &kSendBufferBytes, sizeof kSendBufferBytes);
    result.device = std::make_unique<SimHandle>(fd);
    result.error = OpenError::None;
    return result;
}

} // namespace platform::backend
