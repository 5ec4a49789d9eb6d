// SPDX-License-Identifier: GPL-3.0-or-later
// Follows a keyboard that has left the system, since it often comes back: it
// restarts after a firmware download, a cable is pulled and pushed back, a
// hub resets. While it is away the HID list is checked often (a device
// watcher may report only the departure, or nothing at all for simulated
// keyboards); back within the grace period it is as if it had never gone.
// Away longer, the owner hears of it once, and the keyboard is gone: it is
// still looked for, less often, until it is back.
#pragma once

#include <QObject>
#include <QTimer>
#include <functional>

namespace shell {

class KeyboardAbsence final : public QObject {
    Q_OBJECT
  public:
    // A firmware restart takes about two seconds and a replug by hand a few
    // more; USB enumeration and the access rules add a second.
    static constexpr int kGraceMs = 10000;
    static constexpr int kCheckMs = 250;
    // How often a keyboard that is gone is looked for.
    static constexpr int kGoneCheckMs = 1000;

    struct Hooks {
        std::function<bool()> present; // is the keyboard listed now?
        // Back, within the grace period or after it.
        std::function<void()> returned;
        // The grace period is over and it is not back: true takes it as gone,
        // false waits another grace period.
        std::function<bool()> stayedAway;
    };

    KeyboardAbsence(Hooks hooks, int graceMs = kGraceMs, QObject* parent = nullptr);

    // Looks now (a device change was seen): starts the grace period when the
    // keyboard has just gone, ends the wait when it is back. Returns whether
    // the keyboard is there.
    bool check();
    // Inside the grace period.
    bool away() const { return grace_.isActive(); }
    // Past it, until the keyboard is back.
    bool gone() const { return gone_; }

  private:
    void expire();

    Hooks hooks_;
    QTimer grace_;
    QTimer poll_;
    bool gone_ = false;
};

} // namespace shell
