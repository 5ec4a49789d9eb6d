// SPDX-License-Identifier: GPL-3.0-or-later
#include "KeyboardAbsence.h"

namespace shell {

KeyboardAbsence::KeyboardAbsence(Hooks hooks, int graceMs, QObject* parent)
    : QObject(parent), hooks_(std::move(hooks)) {
    grace_.setSingleShot(true);
    grace_.setInterval(graceMs);
    poll_.setInterval(kCheckMs);
    connect(&grace_, &QTimer::timeout, this, &KeyboardAbsence::expire);
    connect(&poll_, &QTimer::timeout, this, [this] { check(); });
}

bool KeyboardAbsence::check() {
    const bool present = hooks_.present();
    if (present && away()) {
        grace_.stop();
        poll_.stop();
        hooks_.returned();
    } else if (!present && !away()) {
        grace_.start();
        poll_.start();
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
    hooks_.stayedAway();
}

} // namespace shell
