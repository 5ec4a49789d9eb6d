// SPDX-License-Identifier: GPL-3.0-or-later
// An X server of a test's own: Xvfb on a display number it chooses itself
// (so that runs side by side never meet), with the keyboard's auto-repeat
// on, stopped when the object goes.
#pragma once

#include <string>
#include <sys/types.h>

namespace x11_test {

class XvfbServer {
  public:
    XvfbServer() = default;
    ~XvfbServer();
    XvfbServer(const XvfbServer&) = delete;
    XvfbServer& operator=(const XvfbServer&) = delete;

    // Starts the server and waits until it takes connections; a held key
    // repeats after delayMs, every intervalMs. False with error set when it
    // does not come up.
    bool start(int delayMs, int intervalMs, std::string& error);
    // ":N", for DISPLAY.
    const std::string& display() const { return display_; }

  private:
    pid_t pid_ = -1;
    std::string display_;
};

// True in the program a test ran on its own server (runOnOwnServer).
bool onOwnServer();
// Runs the current test again, alone, in a copy of this program connected
// to a server of its own through the xcb platform. False with its output in
// report when the server does not start or the test fails there.
bool runOnOwnServer(std::string& report);

} // namespace x11_test
