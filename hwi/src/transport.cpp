// SPDX-License-Identifier: GPL-3.0-or-later
#include "hwi/src/transport.h"

#include "hwi/protocol.h"
#include "platform/codepage.h"

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <cstring>

namespace {

#if VANTACORV_HEXDUMP_REPORTS
constexpr bool kTraceReports = true;
#else
constexpr bool kTraceReports = false;
#endif

constexpr int kDefaultReadTimeoutCapMs = 2000;
constexpr int kReportsPerTimeOut = 20;
// No link holds more reports ahead of the keyboard than this (the simulator's
// holds 64, a USB interrupt endpoint one or two): writes beyond it wait until
// the keyboard has taken some, so that time is already paid when the reply
// is awaited, and it shows how fast the link is.
constexpr int kMaxReportsHeld = 64;
// Twice the pace the writes showed: the link may hold a few more reports
// than assumed, and takes them on a frame grid.
constexpr int kPaceMargin = 2;
constexpr int kMaxReportsCounted = 1 << 20;
// Replies one drain or one version read passes over at most: a device that
// keeps talking cannot hold the caller.
constexpr int kMaxRepliesPassedOver = 4096;

// Replies of the other exchanges: key blocks and the key read's end marker,
// light and counter pieces and their end marker. None of them is a version.
bool isReplyOfAnotherExchange(const unsigned char* r) {
    using namespace hwi::protocol;
    return r[0] == CMD_KEYS_END || r[1] == CMD_KEY_RECORD || r[1] == CMD_LIGHT_DATA ||
           r[1] == CMD_COUNTERS_READ || r[1] == CMD_LIGHT_END;
}

} // namespace

CKeyboardUtil::~CKeyboardUtil() {
    delete m_handle;
}

int CKeyboardUtil::readTimeoutCapMs() {
    static const int cap = [] {
        if (const char* text = std::getenv("VANTACORV_READ_TIMEOUT_MS")) {
            const int value = std::atoi(text);
            if (value > 0)
                return value;
        }
        return kDefaultReadTimeoutCapMs;
    }();
    return cap;
}

int CKeyboardUtil::reportAllowanceMs() {
    return std::max(1, readTimeoutCapMs() / kReportsPerTimeOut);
}

bool CKeyboardUtil::writeReport(const unsigned char* bytes, int length) {
    if (!m_handle || !bytes || length <= 0)
        return false;
    if constexpr (kTraceReports)
        platform::hidDumpReport("out", bytes, static_cast<std::size_t>(length));
    const auto start = std::chrono::steady_clock::now();
    if (!m_handle->write(bytes, static_cast<std::size_t>(length)))
        return false;
    if (m_reportsAhead == 0)
        m_firstWriteAt = start;
    m_lastWriteAt = std::chrono::steady_clock::now();
    m_reportsAhead = std::min(m_reportsAhead + 1, kMaxReportsCounted);
    return true;
}

long long CKeyboardUtil::linkWaitMs() const {
    using namespace std::chrono;
    const long long held = std::min(m_reportsAhead, kMaxReportsHeld);
    long long perReportUs = reportAllowanceMs() * 1000LL;
    // The keyboard took at least the reports beyond what the link holds
    // while they were written: no report takes it longer than that did.
    if (m_reportsAhead > kMaxReportsHeld) {
        const long long writingUs =
            duration_cast<microseconds>(m_lastWriteAt - m_firstWriteAt).count();
        perReportUs =
            std::min(perReportUs, kPaceMargin * writingUs / (m_reportsAhead - kMaxReportsHeld) + 1);
    }
    return (held * perReportUs + 999) / 1000;
}

bool CKeyboardUtil::readReport(unsigned char* buffer, int* length, int timeout) {
    if (!m_handle || !buffer || !length)
        return false;
    platform::Report report{};
    // The time-out is the keyboard's to answer; the time the link takes to
    // bring it the reports written before is added to it.
    const long long waitMs = std::clamp(timeout, 0, readTimeoutCapMs()) + linkWaitMs();
    if (m_handle->read(report, static_cast<int>(std::min<long long>(waitMs, INT_MAX))) !=
        platform::ReadStatus::Ok) {
        m_repliesMayFollow = true;
        return false;
    }
    m_reportsAhead = 0;
    if constexpr (kTraceReports)
        platform::hidDumpReport("in ", report.data(), report.size());
    const int count = std::clamp(*length, 0, static_cast<int>(hwi::protocol::kReplySize));
    std::memcpy(buffer, report.data() + 1, static_cast<std::size_t>(count));
    return true;
}

void CKeyboardUtil::discardPendingReplies() {
    if (!m_handle)
        return;
    platform::Report report{};
    // After a failed read the rest of its replies may still be on the link;
    // otherwise every reply came before its exchange ended. A device that
    // keeps talking holds the caller no longer than one read time-out.
    const int quietMs = m_repliesMayFollow ? reportAllowanceMs() : 0;
    const auto deadline =
        std::chrono::steady_clock::now() + std::chrono::milliseconds(readTimeoutCapMs());
    for (int i = 0; i < kMaxRepliesPassedOver; ++i) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            deadline - std::chrono::steady_clock::now());
        const int waitMs = static_cast<int>(std::clamp<long long>(left.count(), 0, quietMs));
        if (m_handle->read(report, waitMs) != platform::ReadStatus::Ok)
            break;
    }
    m_repliesMayFollow = false;
}

bool CTavoUtil::readVersion(wchar_t* text) {
    using namespace hwi::protocol;
    discardPendingReplies();
    unsigned char request[kReportSize] = {};
    request[kCommandByte] = CMD_VERSION_READ;
    if (!writeReport(request, kReportSize))
        return false;
    unsigned char reply[kReplySize] = {};
    // A reply of an earlier exchange that arrived after the drain is passed
    // over, not read as the version; it shows nothing about the reports
    // still ahead of the request.
    const int ahead = m_reportsAhead;
    for (int passed = 0;; ++passed) {
        int length = kReplySize;
        if (passed == kMaxRepliesPassedOver || !readReport(reply, &length, kReadTimeoutArgument))
            return false;
        if (!isReplyOfAnotherExchange(reply))
            break;
        m_reportsAhead = ahead;
    }
    // The keyboard pads with zero bytes; zero bytes become zero characters,
    // so the first one ends the text. Position 62 always ends it.
    std::fill(text, text + kVersionLength + 1, L'\0');
    platform::narrowToWide(reinterpret_cast<const char*>(reply + kVersionOffset), kVersionLength,
                           text, kVersionLength);
    return true;
}
