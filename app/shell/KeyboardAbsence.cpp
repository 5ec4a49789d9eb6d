// SPDX-License-Identifier: GPL-3.0-or-later
#include "shell/KeyboardAbsence.h"

namespace shell {

KeyboardAbsence::KeyboardAbsence(Hooks hooks, int graceMs, QObject* parent)
    : QObject(parent), hooks_(std::move(hooks)) {
    grace_.setSingleShot(true);
    grace_.setInterval(graceMs);
    connect(&grace_, &QTimer::timeout, this, &KeyboardAbsence::expire);
    connect(&poll_, &QTimer::timeout, this, [this] { check(); });
}

bool KeyboardAbsence::check() {
    const bool present = hooks_.present();
    if (present && (away() || gone_)) {
        grace_.stop();
        poll_.stop();
        gone_ = false;
        hooks_.returned();
    } else if (!present && !away() && !gone_) {
        grace_.start();
        poll_.start(kCheckMs);
    }
    return present;
}

void KeyboardAbsence::expire() {
    poll_.stop();
    // It may have come back since the last look.
    if (hooks_.present()) {
        hooks_.returned();
        return;
    }
    // Gone before the owner hears of it: what it does then (a message that
    // waits for the user) may outlast the keyboard's return, which the poll
    // still sees.
    gone_ = true;
    poll_.start(kGoneCheckMs);
    if (!hooks_.stayedAway()) {
        gone_ = false;
        poll_.stop();
        if (check())
            hooks_.returned();
    }
}

} // namespace shell
