// SPDX-License-Identifier: GPL-3.0-or-later
// The Qt side of the keyboard hook: an application-wide event filter that,
// while a hook is installed, hands every key press and release of the
// program to the hook registry and drops the events the hook swallows. It
// also keeps shortcuts from taking keys first and holds the keyboard grab
// on the active window, so that keys the desktop would act on come here.
// A held key is one press and one release to the hook: the repeats of the
// display server (flagged by the toolkit or not) are answered as the key's
// press was and never heard. One object for the program's life, created
// after the QApplication.
#pragma once

#include "keyeditor/VirtualKeys.h"

#include <QObject>
#include <QPointer>
#include <QTimer>
#include <QWidget>
#include <map>
#include <memory>
#include <optional>

namespace shell {

class KeyHookFeed final : public QObject {
    Q_OBJECT
  public:
    explicit KeyHookFeed(QObject* parent = nullptr);
    // For tests: native codes read as given, not as the platform's.
    KeyHookFeed(NativeKeyCodes codes, QObject* parent);
    ~KeyHookFeed() override;
    KeyHookFeed(const KeyHookFeed&) = delete;
    KeyHookFeed& operator=(const KeyHookFeed&) = delete;

    // The widget holding the keyboard grab for the hook, if any.
    QWidget* grabbedWindow() const { return grabbed_.data(); }

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    // Grabs the keyboard for the active window while a hook is installed,
    // releases it when none is.
    void updateGrab();
    bool feed(QKeyEvent& event);
    // A press or release met for the first time; true when it is swallowed.
    bool pressed(QKeyEvent& event);
    bool released(QKeyEvent& event);
    // The held-back release reaches the hook now.
    void tellHeldBackRelease();

    NativeKeyCodes codes_;
    int watcher_ = 0;
    QPointer<QWidget> grabbed_;
    // A key event passes the filter once for its window and once for each
    // widget it is offered to; the hook hears it once.
    const QEvent* lastEvent_ = nullptr;
    QPointer<QObject> lastReceiver_;
    QEvent::Type lastType_ = QEvent::None;
    int lastKey_ = 0;
    quint64 lastTime_ = 0;
    bool lastSwallowed_ = false;
    // Keys down whose press the hook heard, with its answer: their repeats
    // and their release get the same one, also once the hook is gone.
    struct Held {
        bool swallowed = false;
        quint64 pressTime = 0;
        bool repeated = false;
    };
    std::map<quint64, Held> held_;
    // The release of a key held long enough to repeat is told to the hook
    // once it is known to be no repeat: the display server repeats a key as
    // a release and a press at one instant.
    struct HeldBack {
        quint64 key = 0;
        quint64 time = 0;
        HookKeyEvent hook;
    };
    std::optional<HeldBack> heldBack_;
    QTimer heldBackTimer_;
    // The answer given to a shortcut override, for the press after it.
    struct Pending {
        bool valid = false;
        int key = 0;
        quint64 time = 0;
        bool swallowed = false;
    } pending_;
};

// The program's feed, made once the application object is up.
std::unique_ptr<QObject> makeKeyHookFeed();

} // namespace shell
