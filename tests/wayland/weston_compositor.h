// SPDX-License-Identifier: GPL-3.0-or-later
// A Wayland compositor of a test's own: a headless weston on a socket of its
// own in a private runtime folder, its desktop black, with its screenshooter
// open to clients (--debug), stopped when the object goes.
#pragma once

#include "tests/support/process.h"
#include "tests/support/temp_dir.h"

#include <QImage>
#include <string>

namespace wayland_test {

class WestonCompositor {
  public:
    // Starts weston and waits for its socket; false with why set when weston
    // is missing or does not come up. An output scale above 1 is a
    // high-density screen: clients draw that many pixels per logical one.
    bool start(std::string& why, int scale = 1);
    // The environment that makes a Qt program a client of this compositor.
    testing_support::Environment clientEnvironment() const;
    // What the compositor shows now, as weston-screenshooter captures it;
    // a null image with why set when the capture fails.
    QImage capture(std::string& why) const;

  private:
    testing_support::TempDir runtime_;
    std::string socket_;
    testing_support::BackgroundProcess weston_;
};

} // namespace wayland_test
