// SPDX-License-Identifier: GPL-3.0-or-later
// Report transport to the keyboard's configuration interface.
#pragma once

#include "platform/hid.h"

#include <chrono>

// The open interface; writes and reads 65-byte reports. The handle is null
// when the interface could not be opened: every write then fails.
class CKeyboardUtil {
  public:
    explicit CKeyboardUtil(platform::HidDevice* handle) : m_handle(handle) {}
    ~CKeyboardUtil();
    CKeyboardUtil(const CKeyboardUtil&) = delete;
    CKeyboardUtil& operator=(const CKeyboardUtil&) = delete;

    // Sends one output report (callers pass 65 bytes, byte 0 the report ID).
    virtual bool writeReport(const unsigned char* bytes, int length);
    // Reads one input report and hands on its bytes after the report ID:
    // *length of them (at most 64) into buffer. Waits at most `timeout`
    // milliseconds, and never longer than readTimeoutCapMs(), plus the time
    // the link may still take to bring the keyboard the reports written
    // since the last reply.
    virtual bool readReport(unsigned char* buffer, int* length, int timeout);

    // Drops the replies an earlier exchange left behind, so that they never
    // answer the next request: those already waiting, and after a failed
    // read also those that still arrive until the link has been quiet for
    // reportAllowanceMs().
    void discardPendingReplies();

    // A transfer gave up on a reply stream part-way: the rest of it is still
    // on its way, and the next drain waits for the link to go quiet.
    void expectLateReplies() { m_repliesMayFollow = true; }

    bool isOpen() const { return m_handle != nullptr; }
    // Whether the keyboard took every report written (see platform::HidDevice);
    // CutShort for an interface that could not be opened.
    platform::Delivery delivered() const {
        return m_handle ? m_handle->delivered() : platform::Delivery::CutShort;
    }

    // The longest a read waits for the keyboard: 2000 ms, or the value of
    // VANTACORV_READ_TIMEOUT_MS when set.
    static int readTimeoutCapMs();
    // How long the link may take to bring one report to the keyboard: a
    // twentieth of the read time-out (100 ms of the default 2 s).
    static int reportAllowanceMs();

  protected:
    // Reports written since the last reply arrived. The link may hold them
    // ahead of the keyboard, which answers a request only once it has taken
    // every report before it; a reply shows that it has.
    int m_reportsAhead = 0;
    std::chrono::steady_clock::time_point m_firstWriteAt{};
    std::chrono::steady_clock::time_point m_lastWriteAt{};
    // A read failed: replies of that exchange may still be on their way.
    bool m_repliesMayFollow = false;

  private:
    // Up to reportAllowanceMs() for each report the link may hold ahead of
    // the keyboard; less when a long write showed a faster link.
    long long linkWaitMs() const;

    platform::HidDevice* m_handle;
};

// Adds the firmware version request.
class CTavoUtil final : public CKeyboardUtil {
  public:
    using CKeyboardUtil::CKeyboardUtil;

    // Asks for the version text and writes it as 62 wide characters into
    // text (which holds at least 64), zero-terminated.
    virtual bool readVersion(wchar_t* text);
};

// The time-out every caller of readReport passes.
constexpr int kReadTimeoutArgument = 100000;
