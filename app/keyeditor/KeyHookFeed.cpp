// SPDX-License-Identifier: GPL-3.0-or-later
#include "keyeditor/KeyHookFeed.h"

#include "platform/hook.h"
#include "widgets/ThreadHandOff.h"

#include <QApplication>
#include <QThread>
#include <QWindow>

namespace shell {

namespace {

// True when receiver is where an event just offered to previous goes next:
// from a window to a widget in it, or from a widget that ignored it to one
// of its ancestors.
bool isNextStop(const QObject* previous, QObject* receiver) {
    if (!previous || !receiver || !receiver->isWidgetType())
        return false;
    auto* widget = static_cast<QWidget*>(receiver);
    if (previous->isWindowType())
        return widget->window()->windowHandle() == previous;
    if (!previous->isWidgetType())
        return false;
    return widget != previous && widget->isAncestorOf(static_cast<const QWidget*>(previous));
}

// The physical key, as the hook names it: the Qt key of a held key changes
// with the modifiers, and a shortcut override may come without native codes.
quint64 keyOf(const QKeyEvent& event, NativeKeyCodes codes) {
    const VirtualKey key = virtualKeyOf(event, codes);
    if (key.vk == kUnknownVirtualKey)
        return (quint64{1} << 32) | static_cast<quint32>(event.key());
    return key.vk | (key.extended ? 0x100u : 0u);
}

// The press of a repeat follows its release at once, or a moment later when
// the server wrote them apart; a release held back is late by no more.
constexpr int kRepeatPressWithinMs = 25;
// No server repeats a key held for less.
constexpr quint64 kShortestRepeatDelayMs = 100;

bool isPointerButtonOrWheel(QEvent::Type type) {
    return type == QEvent::MouseButtonPress || type == QEvent::MouseButtonRelease ||
           type == QEvent::MouseButtonDblClick || type == QEvent::Wheel;
}

} // namespace

KeyHookFeed::KeyHookFeed(QObject* parent) : KeyHookFeed(nativeKeyCodesOfPlatform(), parent) {}

KeyHookFeed::KeyHookFeed(NativeKeyCodes codes, QObject* parent) : QObject(parent), codes_(codes) {
    heldBackTimer_.setSingleShot(true);
    heldBackTimer_.setInterval(kRepeatPressWithinMs);
    connect(&heldBackTimer_, &QTimer::timeout, this, &KeyHookFeed::tellHeldBackRelease);
    qApp->installEventFilter(this);
    // A window opened during a capture (a message box) takes the grab along.
    connect(qApp, &QGuiApplication::focusWindowChanged, this, &KeyHookFeed::updateGrab);
    watcher_ = platform::addHookWatcher([this] {
        // Told on the thread that installed or removed the hook; the grab is
        // made here at once, so that it holds when the install returns.
        if (QThread::currentThread() == thread())
            updateGrab();
        else
            QMetaObject::invokeMethod(this, &KeyHookFeed::updateGrab, Qt::QueuedConnection);
    });
    updateGrab();
}

KeyHookFeed::~KeyHookFeed() {
    platform::removeHookWatcher(watcher_);
    qApp->removeEventFilter(this);
    if (grabbed_ && QWidget::keyboardGrabber() == grabbed_)
        grabbed_->releaseKeyboard();
}

void KeyHookFeed::updateGrab() {
    QWidget* wanted = nullptr;
    if (platform::keyboardHookInstalled()) {
        wanted = QApplication::activeWindow();
        // The focus went to another program: the keys still come here, or a
        // recording would miss them and the releases of keys held.
        if (!wanted && grabbed_ && grabbed_->isVisible())
            wanted = grabbed_;
    }
    if (wanted == grabbed_)
        return;
    if (grabbed_ && QWidget::keyboardGrabber() == grabbed_)
        grabbed_->releaseKeyboard();
    grabbed_ = wanted;
    if (wanted)
        wanted->grabKeyboard();
}

bool KeyHookFeed::eventFilter(QObject* watched, QEvent* event) {
    takeOver(event); // it sees every event, posted ones from workers too
    const QEvent::Type type = event->type();
    // A click ends a capture: a release before it is heard before it.
    if (isPointerButtonOrWheel(type))
        tellHeldBackRelease();
    if (type != QEvent::KeyPress && type != QEvent::KeyRelease && type != QEvent::ShortcutOverride)
        return false;
    if (!platform::keyboardHookInstalled() && held_.empty() && !heldBack_)
        return false;
    auto& key = static_cast<QKeyEvent&>(*event);

    // The same event offered again to the next receiver: answered before.
    if (event == lastEvent_ && type == lastType_ && key.key() == lastKey_ &&
        key.timestamp() == lastTime_ && isNextStop(lastReceiver_.data(), watched)) {
        lastReceiver_ = watched;
        if (type == QEvent::ShortcutOverride && lastSwallowed_)
            event->accept();
        return lastSwallowed_;
    }

    bool swallowed;
    if (type == QEvent::ShortcutOverride) {
        // Sent before the press, as an event of its own: the hook hears the
        // key now, and a swallowed key is claimed so that no shortcut takes
        // it. The press that follows gets the same answer.
        swallowed = pressed(key);
        pending_ = {true, key.key(), key.timestamp(), swallowed};
        if (swallowed)
            event->accept();
    } else {
        if (type == QEvent::KeyPress && pending_.valid && pending_.key == key.key() &&
            pending_.time == key.timestamp())
            swallowed = pending_.swallowed;
        else if (type == QEvent::KeyPress)
            swallowed = pressed(key);
        else
            swallowed = released(key);
        pending_.valid = false;
    }
    lastEvent_ = event;
    lastReceiver_ = watched;
    lastType_ = type;
    lastKey_ = key.key();
    lastTime_ = key.timestamp();
    lastSwallowed_ = swallowed;
    return swallowed;
}

bool KeyHookFeed::pressed(QKeyEvent& event) {
    const quint64 key = keyOf(event, codes_);
    // A release and a press of one key at one instant (time 0 is no time):
    // the server repeating a held key. Neither is heard; the key stays down.
    if (heldBack_ && heldBack_->key == key && event.timestamp() != 0 &&
        heldBack_->time == event.timestamp()) {
        heldBack_.reset();
        heldBackTimer_.stop();
        return held_.at(key).swallowed;
    }
    tellHeldBackRelease();
    const bool listening = platform::keyboardHookInstalled();
    if (const auto it = held_.find(key); it != held_.end()) {
        // A repeat, flagged or not. Once the hook is gone only a flagged one,
        // so that a release never seen cannot keep a key from its widget.
        if (listening || event.isAutoRepeat()) {
            it->second.repeated = true;
            return it->second.swallowed;
        }
        held_.erase(it);
    }
    // A key that went down before the hook listened is heard from its first
    // repeat on, as one that goes down now.
    if (!listening)
        return false;
    const bool swallowed = feed(event);
    held_[key] = {swallowed, event.timestamp(), false};
    return swallowed;
}

bool KeyHookFeed::released(QKeyEvent& event) {
    const quint64 key = keyOf(event, codes_);
    tellHeldBackRelease();
    const bool listening = platform::keyboardHookInstalled();
    const auto it = held_.find(key);
    if (it == held_.end()) {
        // Its press was not heard: its repeats go nowhere while the hook
        // listens, and its release is the hook's to judge.
        if (event.isAutoRepeat())
            return listening;
        return listening && feed(event);
    }
    Held& held = it->second;
    if (event.isAutoRepeat()) {
        held.repeated = true;
        return held.swallowed;
    }
    const bool swallowed = held.swallowed;
    const bool mayRepeat =
        held.repeated || event.timestamp() - held.pressTime >= kShortestRepeatDelayMs;
    if (!listening || !mayRepeat) {
        held_.erase(it);
        return listening ? feed(event) : swallowed;
    }
    // Maybe the first half of a repeat the toolkit did not flag: told once
    // no press of the key at this instant follows.
    heldBack_ = HeldBack{key, event.timestamp(), hookKeyEventOf(event, codes_)};
    heldBackTimer_.start();
    return swallowed;
}

void KeyHookFeed::tellHeldBackRelease() {
    if (!heldBack_)
        return;
    const HeldBack release = *heldBack_;
    heldBack_.reset();
    heldBackTimer_.stop();
    held_.erase(release.key);
    if (platform::keyboardHookInstalled())
        platform::feedKeyEvent(release.hook.message, release.hook.event);
}

bool KeyHookFeed::feed(QKeyEvent& event) {
    const HookKeyEvent hook = hookKeyEventOf(event, codes_);
    return platform::feedKeyEvent(hook.message, hook.event);
}

std::unique_ptr<QObject> makeKeyHookFeed() {
    return std::make_unique<KeyHookFeed>();
}

} // namespace shell
