// SPDX-License-Identifier: GPL-3.0-or-later
// Follows a keyboard that has left the system, since it often comes back: it
// restarts after a firmware download, a cable is pulled and pushed back, a
// hub resets. While it is away the HID list is checked often (a device
// watcher may report only the departure, or nothing at all for simulated
// keyboards); back within the grace period it is as if it had never gone.
// Away longer, the owner hears of it once and the watch goes idle again.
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

    struct Hooks {
        std::function<bool()> present; // is the keyboard listed now?
        std::function<void()> returned;
        std::function<void()> stayedAway;
    };

    KeyboardAbsence(Hooks hooks, int graceMs = kGraceMs, QObject* parent = nullptr);

    // Looks now (a device change was seen): starts the grace period when the
    // keyboard has just gone, ends it when it is back. Returns whether the
    // keyboard is there.
    bool check();
    // Inside the grace period.
    bool away() const { return grace_.isActive(); }

  private:
    void expire();

    Hooks hooks_;
    QTimer grace_;
    QTimer poll_;
};

} // namespace shell
