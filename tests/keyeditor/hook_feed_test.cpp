// SPDX-License-Identifier: GPL-3.0-or-later
// The Qt side of the keyboard hook: Qt key events as virtual keys and hook
// messages, and the application filter with real key events on real
// widgets, with the device library's hook installed.
#include "tests/support/gui/gui_support.h"

#include "hwi/Hook.h"
#include "keyeditor/KeyHookFeed.h"
#include "keyeditor/VirtualKeys.h"

#include <QApplication>
#include <QDialog>
#include <QShortcut>
#include <QtTest/QSpontaneKeyEvent>
#include <QtTest/QTest>
#include <functional>
#include <gtest/gtest.h>
#include <thread>

namespace {

using shell::NativeKeyCodes;
using namespace platform;

// One row of the virtual-key table: the Qt key and modifiers, the native scan code and native
// virtual key a Qt event would carry, the native code set those numbers belong to, and the virtual
// key and extended flag expected back. Rows with None and zero natives check the fallback from the
// Qt key alone.
struct KeyCase {
    const char* what;
    int qtKey;
    Qt::KeyboardModifiers modifiers;
    // On the X11 rows the scan code is the X key code and the native virtual key the keysym;
    // "right Shift by keysym" has a zero scan code, so the keysym alone must tell the right side
    // apart.
    quint32 nativeScanCode, nativeVirtualKey;
    NativeKeyCodes codes;
    std::uint32_t vk;
    bool extended;
};

// The rows pin down the sided keys and the keypad. Left and right Shift, Ctrl and Alt are told
// apart only through native codes, and "Shift, nothing else known" falls back to the left one. A
// keypad key with NumLock off arrives as Home, Up or Delete, yet stays non-extended because it
// carries the keypad modifier, while the same Qt key without it is extended. Keypad Enter and
// keypad slash are extended, but main Enter is not. A key without a code yields 0xFF.
TEST(VirtualKeys, QtKeysAndNativeCodesGiveTheSystemsCodes) {
    const auto None = NativeKeyCodes::None;
    const auto X11 = NativeKeyCodes::X11;
    // The empty modifier set, named to keep the table readable; pad is the keypad modifier alone.
    const Qt::KeyboardModifiers no;
    const Qt::KeyboardModifiers pad = Qt::KeypadModifier;
    const KeyCase cases[] = {
        {"A", Qt::Key_A, no, 38, 0x61, X11, 0x41, false},
        {"A from the Qt key", Qt::Key_A, no, 0, 0, None, 0x41, false},
        {"shifted 8", Qt::Key_Asterisk, Qt::ShiftModifier, 0, 0, None, '8', false},
        {"back tab", Qt::Key_Backtab, Qt::ShiftModifier, 0, 0, None, 0x09, false},
        {"left Shift", Qt::Key_Shift, no, 50, 0xffe1, X11, 0xA0, false},
        {"right Shift", Qt::Key_Shift, no, 62, 0xffe2, X11, 0xA1, false},
        {"right Shift by keysym", Qt::Key_Shift, no, 0, 0xffe2, X11, 0xA1, false},
        {"Shift, nothing else known", Qt::Key_Shift, no, 0, 0, None, 0xA0, false},
        {"left Ctrl", Qt::Key_Control, no, 37, 0xffe3, X11, 0xA2, false},
        {"right Ctrl", Qt::Key_Control, no, 105, 0xffe4, X11, 0xA3, true},
        {"left Alt", Qt::Key_Alt, no, 64, 0xffe9, X11, 0xA4, false},
        {"right Alt", Qt::Key_Alt, no, 108, 0xffea, X11, 0xA5, true},
        {"AltGr", Qt::Key_AltGr, no, 108, 0xfe03, X11, 0xA5, true},
        {"AltGr from the Qt key", Qt::Key_AltGr, no, 0, 0, None, 0xA5, true},
        {"left Windows", Qt::Key_Super_L, no, 133, 0xffeb, X11, 0x5B, true},
        {"right Windows", Qt::Key_Super_R, no, 134, 0xffec, X11, 0x5C, true},
        {"Meta", Qt::Key_Meta, no, 0, 0, None, 0x5B, true},
        {"keypad 7, NumLock on", Qt::Key_7, pad, 79, 0xffb7, X11, 0x67, false},
        {"keypad 7, NumLock off", Qt::Key_Home, pad, 79, 0xff95, X11, 0x24, false},
        {"keypad 7 from the Qt key", Qt::Key_7, pad, 0, 0, None, 0x67, false},
        {"keypad 7 off from the Qt key", Qt::Key_Home, pad, 0, 0, None, 0x24, false},
        {"keypad 0, NumLock on", Qt::Key_0, pad, 90, 0xffb0, X11, 0x60, false},
        {"keypad 0, NumLock off", Qt::Key_Insert, pad, 0, 0, None, 0x2D, false},
        {"keypad point", Qt::Key_Period, pad, 91, 0xffae, X11, 0x6E, false},
        {"keypad point, NumLock off", Qt::Key_Delete, pad, 0, 0, None, 0x2E, false},
        {"keypad 5, NumLock off", Qt::Key_Clear, pad, 84, 0xff9d, X11, 0x0C, false},
        {"main 7", Qt::Key_7, no, 16, 0x37, X11, '7', false},
        {"Home of the cluster", Qt::Key_Home, no, 110, 0xff50, X11, 0x24, true},
        {"Home of the cluster from the Qt key", Qt::Key_Home, no, 0, 0, None, 0x24, true},
        {"Up of the cluster", Qt::Key_Up, no, 111, 0xff52, X11, 0x26, true},
        {"Up of the cluster from the Qt key", Qt::Key_Up, no, 0, 0, None, 0x26, true},
        {"keypad 8, NumLock off", Qt::Key_Up, pad, 80, 0xff97, X11, 0x26, false},
        {"Delete of the cluster", Qt::Key_Delete, no, 119, 0xffff, X11, 0x2E, true},
        {"PageDown of the cluster", Qt::Key_PageDown, no, 0, 0, None, 0x22, true},
        {"main Enter", Qt::Key_Return, no, 36, 0xff0d, X11, 0x0D, false},
        {"keypad Enter", Qt::Key_Enter, pad, 104, 0xff8d, X11, 0x0D, true},
        {"keypad Enter from the Qt key", Qt::Key_Enter, pad, 0, 0, None, 0x0D, true},
        {"keypad slash", Qt::Key_Slash, pad, 0, 0, None, 0x6F, true},
        {"main slash", Qt::Key_Slash, no, 0, 0, None, 0xBF, false},
        {"keypad star", Qt::Key_Asterisk, pad, 63, 0xffaa, X11, 0x6A, false},
        {"keypad plus", Qt::Key_Plus, pad, 0, 0, None, 0x6B, false},
        {"NumLock", Qt::Key_NumLock, no, 77, 0xff7f, X11, 0x90, true},
        {"the key left of Z", Qt::Key_Less, no, 94, 0x3c, X11, 0xE2, false},
        {"F10", Qt::Key_F10, no, 76, 0xffc7, X11, 0x79, false},
        {"a key without a code", Qt::Key_unknown, no, 0, 0, None, 0xFF, false},
    };
    for (const auto& c : cases) {
        // Each row becomes a bare press event; the trailing 0 is the native modifiers. When the
        // codes are None and both natives are 0, virtualKeyOf has only the Qt key and the keypad
        // modifier to go on.
        const QKeyEvent event(QEvent::KeyPress, c.qtKey, c.modifiers, c.nativeScanCode,
                              c.nativeVirtualKey, 0);
        const shell::VirtualKey key = shell::virtualKeyOf(event, c.codes);
        EXPECT_EQ(key.vk, c.vk) << c.what;
        EXPECT_EQ(key.extended, c.extended) << c.what;
    }
}

// The scanCode in the result is not the X key code that was passed in but a translated one: X code
// 38 for A comes back as 0x1E, 111 for Up as 0x48, and 62 for right Shift as 0x36.
TEST(VirtualKeys, ScanCodesAreTheSystemsOwn) {
    const QKeyEvent a(QEvent::KeyPress, Qt::Key_A, {}, 38, 0x61, 0);
    EXPECT_EQ(shell::virtualKeyOf(a, NativeKeyCodes::X11).scanCode, 0x1Eu);
    const QKeyEvent up(QEvent::KeyPress, Qt::Key_Up, {}, 111, 0xff52, 0);
    EXPECT_EQ(shell::virtualKeyOf(up, NativeKeyCodes::X11).scanCode, 0x48u);
    const QKeyEvent rshift(QEvent::KeyPress, Qt::Key_Shift, {}, 62, 0xffe2, 0);
    EXPECT_EQ(shell::virtualKeyOf(rshift, NativeKeyCodes::X11).scanCode, 0x36u);
}

// hookKeyEventOf picks the message and flags from the key, the event type and the modifiers. A
// bare Alt press is a system key-down with the Alt flag. An Alt release is a plain key-up even
// though AltModifier is still set on it. Tab released while Alt is held is a system key-up.
// Ctrl+Alt+Delete stays a plain key-down although it carries the Alt flag. F10 is a system
// key-down without that flag. The event's timestamp is copied into the hook's time.
TEST(VirtualKeys, MessagesAndFlagsOfPressesAndReleases) {
    struct Case {
        const char* what;
        QEvent::Type type;
        int qtKey;
        Qt::KeyboardModifiers modifiers;
        quint32 nativeScanCode;
        unsigned message;
        std::uint32_t flags;
    };
    const Case cases[] = {
        {"A down", QEvent::KeyPress, Qt::Key_A, {}, 0, WM_KEYDOWN, 0},
        {"A up", QEvent::KeyRelease, Qt::Key_A, {}, 0, WM_KEYUP, LLKHF_UP},
        {"Alt down", QEvent::KeyPress, Qt::Key_Alt, {}, 64, WM_SYSKEYDOWN, LLKHF_ALTDOWN},
        {"Alt up", QEvent::KeyRelease, Qt::Key_Alt, Qt::AltModifier, 64, WM_KEYUP, LLKHF_UP},
        {"Tab down with Alt", QEvent::KeyPress, Qt::Key_Tab, Qt::AltModifier, 0, WM_SYSKEYDOWN,
         LLKHF_ALTDOWN},
        {"Tab up with Alt", QEvent::KeyRelease, Qt::Key_Tab, Qt::AltModifier, 0, WM_SYSKEYUP,
         LLKHF_ALTDOWN | LLKHF_UP},
        {"right Alt down",
         QEvent::KeyPress,
         Qt::Key_AltGr,
         {},
         108,
         WM_SYSKEYDOWN,
         LLKHF_ALTDOWN | LLKHF_EXTENDED},
        {"Ctrl+Alt+Delete", QEvent::KeyPress, Qt::Key_Delete, Qt::ControlModifier | Qt::AltModifier,
         119, WM_KEYDOWN, LLKHF_ALTDOWN | LLKHF_EXTENDED},
        {"F10", QEvent::KeyPress, Qt::Key_F10, {}, 0, WM_SYSKEYDOWN, 0},
        {"keypad Enter up", QEvent::KeyRelease, Qt::Key_Enter, Qt::KeypadModifier, 104, WM_KEYUP,
         LLKHF_UP | LLKHF_EXTENDED},
    };
    for (const auto& c : cases) {
        // The native virtual key is left at 0, so only the scan code (64, 108, 119, 104) can mark
        // the right-hand or extended keys under the X11 set.
        QKeyEvent event(c.type, c.qtKey, c.modifiers, c.nativeScanCode, 0, 0);
        // An arbitrary timestamp, checked below to come through unchanged as hook.event.time.
        event.setTimestamp(4321);
        const shell::HookKeyEvent hook = shell::hookKeyEventOf(event, NativeKeyCodes::X11);
        EXPECT_EQ(hook.message, c.message) << c.what;
        EXPECT_EQ(hook.event.flags, c.flags) << c.what;
        EXPECT_EQ(hook.event.time, 4321u) << c.what;
    }
}

// Records every key event that reaches it, before any handling of its own.
class KeyTarget : public QWidget {
  public:
    // Strong focus lets SetUp give this widget the keyboard focus, so that QTest key clicks reach
    // it.
    explicit KeyTarget(QWidget* parent = nullptr) : QWidget(parent) {
        setFocusPolicy(Qt::StrongFocus);
    }
    // The type and Qt key of each event, in arrival order, as seen before any shortcut handling or
    // key handler of the widget runs.
    std::vector<std::pair<QEvent::Type, int>> keys;
    // When set, each key event is refused so that Qt offers it to the parent next; the
    // passing-hook test uses this to count how often one key is offered.
    bool ignoreKeys = false;

  protected:
    // Recording happens here rather than in keyPressEvent, so every delivered event is seen. A
    // press taken by a QShortcut is consumed before delivery and never shows up here.
    bool event(QEvent* e) override {
        if (e->type() == QEvent::KeyPress || e->type() == QEvent::KeyRelease) {
            keys.emplace_back(e->type(), static_cast<QKeyEvent*>(e)->key());
            if (ignoreKeys) {
                e->ignore();
                // Returning false together with ignore() is what lets Qt propagate the event to
                // the parent widget.
                return false;
            }
        }
        return QWidget::event(e);
    }
};

// Takes the messages queued at the window and keeps the wParam of each UM_HOOK_KEY message in
// order, dropping any other message. When lParams is given, it fills up in step with the result,
// so that index i of both belongs to one message.
std::vector<std::uintptr_t> hookKeys(MessageQueueWindow& window,
                                     std::vector<std::intptr_t>* lParams = nullptr) {
    std::vector<std::uintptr_t> out;
    for (const auto& m : window.take()) {
        if (m.message != UM_HOOK_KEY)
            continue;
        out.push_back(m.wParam);
        if (lParams)
            lParams->push_back(m.lParam);
    }
    return out;
}

// Before each test the target is shown, made active and focused, because the feed grabs the
// keyboard for the active window. TearDown removes any hook a test left behind, then checks that
// no keyboard grab outlives it.
class HookFeed : public ::testing::Test {
  protected:
    void SetUp() override {
        target.resize(120, 80);
        target.show();
        target.activateWindow();
        // If the window never becomes active, the test stops here instead of running with keys
        // going nowhere.
        ASSERT_TRUE(QTest::qWaitForWindowActive(&target));
        target.setFocus();
    }
    void TearDown() override {
        UninstallHook();
        EXPECT_EQ(QWidget::keyboardGrabber(), nullptr);
    }

    // Esc, Tab, then Alt+F (Alt down, F down and up, Alt up).
    void typeKeys() {
        QTest::keyClick(&target, Qt::Key_Escape);
        QTest::keyClick(&target, Qt::Key_Tab);
        QTest::keyClick(&target, Qt::Key_F, Qt::AltModifier);
    }

    // Built with no native code set and a null second argument. The tests only look at it through
    // grabbedWindow, which shows which widget it grabbed for the installed hook.
    shell::KeyHookFeed feed{NativeKeyCodes::None, nullptr};
    KeyTarget target;
    // Its handle is what InstallHook receives, and the hook's UM_HOOK_KEY messages queue up here
    // for hookKeys to take.
    MessageQueueWindow editor;
};

// Without a hook, keys take Qt's normal route. The Alt+F press goes to the shortcut, so the widget
// sees only F's release, while Alt's press and release reach it.
TEST_F(HookFeed, WithoutAHookKeysReachTheWidget) {
    int shortcuts = 0;
    QShortcut altF(QKeySequence(Qt::ALT | Qt::Key_F), &target);
    QObject::connect(&altF, &QShortcut::activated, [&] { ++shortcuts; });
    typeKeys();
    const std::vector<std::pair<QEvent::Type, int>> expected = {
        {QEvent::KeyPress, Qt::Key_Escape},
        {QEvent::KeyRelease, Qt::Key_Escape},
        {QEvent::KeyPress, Qt::Key_Tab},
        {QEvent::KeyRelease, Qt::Key_Tab},
        {QEvent::KeyPress, Qt::Key_Alt},
        {QEvent::KeyRelease, Qt::Key_F}, // the shortcut took the press
        {QEvent::KeyRelease, Qt::Key_Alt},
    };
    EXPECT_EQ(target.keys, expected);
    EXPECT_EQ(shortcuts, 1);
    EXPECT_TRUE(hookKeys(editor).empty());
    EXPECT_EQ(feed.grabbedWindow(), nullptr);
}

// Installing the hook makes the feed grab the keyboard for the active window. From then on every
// key, including keypad Enter and the Windows key, becomes a hook message, and neither the widget
// nor the shortcut sees anything.
TEST_F(HookFeed, WhileAHookIsInstalledEveryKeyGoesToItAndNowhereElse) {
    int shortcuts = 0;
    QShortcut altF(QKeySequence(Qt::ALT | Qt::Key_F), &target);
    QObject::connect(&altF, &QShortcut::activated, [&] { ++shortcuts; });
    InstallHook(editor.handle());
    EXPECT_EQ(QWidget::keyboardGrabber(), &target);
    EXPECT_EQ(feed.grabbedWindow(), &target);

    typeKeys();
    QTest::keyClick(&target, Qt::Key_Enter, Qt::KeypadModifier);
    QTest::keyClick(&target, Qt::Key_Meta);

    EXPECT_TRUE(target.keys.empty());
    EXPECT_EQ(shortcuts, 0);
    std::vector<std::intptr_t> lParams;
    // Each wParam is the virtual key, with the top bit set on a release and the next bit set while
    // Alt is held: Alt's own press and both halves of F. Alt's release has only the release bit.
    const std::vector<std::uintptr_t> expected = {
        0x1B,       0x8000001B, // Esc
        0x09,       0x80000009, // Tab
        0x400000A4,             // Alt down
        0x40000046, 0xC0000046, // F with Alt
        0x800000A4,             // Alt up
        0x0D,       0x8000000D, // keypad Enter
        0x5B,       0x8000005B, // Windows key
    };
    EXPECT_EQ(hookKeys(editor, &lParams), expected);
    ASSERT_EQ(lParams.size(), expected.size());
    EXPECT_EQ(lParams[0], 0);
    // Index 8 is the keypad Enter press and index 10 the Windows key press. Both carry the
    // extended bit in lParam, while the Esc press at index 0 carries nothing.
    EXPECT_EQ(lParams[8], 0x01000000) << "keypad Enter is extended";
    EXPECT_EQ(lParams[10], 0x01000000);

    // Removing the hook drops the grab. The next Escape click reaches the widget as a press and a
    // release, and the hook window gets nothing.
    UninstallHook();
    EXPECT_EQ(QWidget::keyboardGrabber(), nullptr);
    EXPECT_EQ(feed.grabbedWindow(), nullptr);
    QTest::keyClick(&target, Qt::Key_Escape);
    EXPECT_EQ(target.keys.size(), 2u) << "keys take their normal route again";
    EXPECT_TRUE(hookKeys(editor).empty());
}

// The grab belongs to the active window, here the dialog rather than the fixture's target. While
// the hook listens, Escape becomes two hook messages and does not reject the dialog; once the hook
// is gone, the same key closes it.
TEST_F(HookFeed, EscDoesNotCloseADialogWhileAHookListens) {
    QDialog dialog;
    dialog.show();
    dialog.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&dialog));
    InstallHook(editor.handle());
    EXPECT_EQ(QWidget::keyboardGrabber(), &dialog) << "the grab is the active window's";
    QTest::keyClick(&dialog, Qt::Key_Escape);
    EXPECT_TRUE(dialog.isVisible());
    EXPECT_EQ(hookKeys(editor).size(), 2u);
    UninstallHook();
    QTest::keyClick(&dialog, Qt::Key_Escape);
    EXPECT_FALSE(dialog.isVisible());
}

// A window that becomes active during the capture takes the grab over. A hook installed or removed
// from another thread changes the grab later, on the UI thread, so QTRY_COMPARE keeps running the
// event loop until the grab shows up.
TEST_F(HookFeed, TheGrabFollowsTheActiveWindowAndHooksOfOtherThreads) {
    InstallHook(editor.handle());
    // A window opened during the capture (a message box) takes the grab.
    QWidget box;
    box.resize(60, 40);
    box.show();
    box.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&box));
    EXPECT_EQ(QWidget::keyboardGrabber(), &box);
    QTest::keyClick(&box, Qt::Key_A);
    EXPECT_EQ(hookKeys(editor), (std::vector<std::uintptr_t>{0x41, 0x80000041}));
    UninstallHook();
    EXPECT_EQ(QWidget::keyboardGrabber(), nullptr);

    // Installed and removed elsewhere: the grab follows on the UI thread.
    std::thread([&] { InstallHook(editor.handle()); }).join();
    QTRY_COMPARE(QWidget::keyboardGrabber(), &box);
    std::thread([] { UninstallHook(); }).join();
    QTRY_COMPARE(QWidget::keyboardGrabber(), static_cast<QWidget*>(nullptr));
}

// Counts the calls of passingProc; it returns 0, and with that this test expects the key to go on
// to the widgets.
int g_passingCalls = 0;
LRESULT passingProc(int, WPARAM, LPARAM) {
    ++g_passingCalls;
    return 0;
}

// The child refuses each key, so Qt offers it to the child and then to the parent. The hook must
// still be called only once per event: two clicks make two presses and two releases, so 4 calls,
// while each widget records 4 events.
TEST_F(HookFeed, AKeyTheHookPassesIsHeardOnceAndGoesOnItsWay) {
    KeyTarget child(&target);
    child.ignoreKeys = true;
    child.show();
    // A low-level keyboard hook through the device library, with a null module and thread 0; the
    // counter is reset after installing so that only the clicks below are counted.
    HHOOK hook = setWindowsHookEx(WH_KEYBOARD_LL, &passingProc, nullptr, 0);
    g_passingCalls = 0;
    QTest::keyClick(&child, Qt::Key_B);
    QTest::keyClick(&child, Qt::Key_B);
    // Removed before the checks, so that a failed expectation does not leave the hook in place for
    // the fixture's TearDown.
    unhookWindowsHookEx(hook);
    // Two presses and two releases, each offered to the child and then to
    // its parent.
    EXPECT_EQ(g_passingCalls, 4);
    EXPECT_EQ(child.keys.size(), 4u);
    EXPECT_EQ(target.keys.size(), 4u);
}

// A key event as the window system delivers it: with its X key code, the
// server's time and the toolkit's repeat flag.
void deliver(QWidget& target, QEvent::Type type, quint64 time, bool autoRepeat = false,
             int qtKey = Qt::Key_A, quint32 x11Code = 38) {
    // The X key code goes in as the native scan code, and the empty text and the repeat flag are
    // set the way the toolkit would set them. The event is marked spontaneous like one from the
    // window system and sent synchronously, so the feed handles it before deliver returns.
    QKeyEvent event(type, qtKey, {}, x11Code, 0, 0, QString(), autoRepeat);
    event.setTimestamp(time);
    QSpontaneKeyEvent::setSpontaneous(&event);
    QApplication::sendEvent(&target, &event);
}

void settle() {
    // Handles whatever is pending, such as the events the feed posted while it handled the last
    // key.
    QCoreApplication::processEvents();
}

// Lets the feed's timers that are due by now fire. QTest::qWait alone may
// return without a last look at the timers when the process was kept from
// running past its end (a busy machine), leaving a due timer unfired.
void waitAndSettle(int ms) {
    QTest::qWait(ms);
    settle();
}

// What the hook heard once the release of a key held long enough to repeat
// has been told: the feed holds it back a moment for a repeat press.
std::vector<std::uintptr_t> heardOnceSettled(MessageQueueWindow& window) {
    // 100 ms gives the feed's hold-back of a release time to run out, so that a release held back
    // for a possible repeat press is passed on before the messages are taken.
    waitAndSettle(100);
    return hookKeys(window);
}

// The feed turns the window system's auto-repeat into one press and one release. The cases run one
// after another with a single hook, each drained by heardOnceSettled, and the widget must never
// see a key. A release and a press at the same instant count as a repeat whether or not the
// toolkit flagged them; presses alone after the first count as repeats too. Distinct timestamps, a
// different key, or a press arriving after the hold-back expired each start a keystroke of their
// own.
TEST_F(HookFeed, AHeldKeyIsOnePressAndOneReleaseHoweverTheServerRepeatsIt) {
    constexpr std::uintptr_t aDown = 0x41, aUp = 0x80000041, bDown = 0x42, bUp = 0x80000042;
    const QEvent::Type press = QEvent::KeyPress, release = QEvent::KeyRelease;
    const struct {
        const char* what;
        std::function<void(QWidget&)> events;
        std::vector<std::uintptr_t> heard;
    } cases[] = {
        {"repeats flagged by the toolkit: release and press pairs",
         [&](QWidget& w) {
             deliver(w, press, 100);
             // Each repeat is a release and a press with the same timestamp, flagged as a repeat
             // by the toolkit.
             for (quint64 t : {600, 630, 660}) {
                 deliver(w, release, t, true);
                 deliver(w, press, t, true);
                 settle();
             }
             // A release at a later time than the last repeat ends the hold, so the hook hears
             // this one release only.
             deliver(w, release, 700);
         },
         {aDown, aUp}},
        {"repeats not flagged: a release and a press at one instant, arriving together",
         [&](QWidget& w) {
             deliver(w, press, 100);
             settle();
             for (quint64 t : {600, 630, 660}) {
                 deliver(w, release, t);
                 deliver(w, press, t);
                 settle();
             }
             deliver(w, release, 700);
         },
         {aDown, aUp}},
        {"repeated presses without releases",
         [&](QWidget& w) {
             deliver(w, press, 100);
             settle();
             // The unflagged press at 600 comes while A is still down, so it too is taken as a
             // repeat and not as a new press.
             deliver(w, press, 600);
             deliver(w, press, 630, true);
             settle();
             deliver(w, release, 700);
         },
         {aDown, aUp}},
        {"pressed twice",
         [&](QWidget& w) {
             deliver(w, press, 100);
             deliver(w, release, 200);
             deliver(w, press, 300);
             deliver(w, release, 400);
         },
         {aDown, aUp, aDown, aUp}},
        {"released, and another key pressed at that instant",
         [&](QWidget& w) {
             deliver(w, press, 100);
             deliver(w, release, 200);
             // Key B at the instant of A's release is a different key, so A's release is not a
             // repeat and goes out before B's press.
             deliver(w, press, 200, false, Qt::Key_B, 56);
             deliver(w, release, 300, false, Qt::Key_B, 56);
         },
         {aDown, aUp, bDown, bUp}},
        {"a press at the instant of a release told long before: a keystroke of its own",
         [&](QWidget& w) {
             deliver(w, press, 100);
             deliver(w, release, 600);
             // Letting the held-back release of A go out first means the press at the same instant
             // 600 cannot be paired with it, and it starts a second keystroke.
             waitAndSettle(100);
             deliver(w, press, 600);
             deliver(w, release, 700);
         },
         {aDown, aUp, aDown, aUp}},
    };
    // Installed once for all the cases, so each case also checks that the one before it left no
    // key behind.
    InstallHook(editor.handle());
    for (const auto& c : cases) {
        c.events(target);
        EXPECT_EQ(heardOnceSettled(editor), c.heard) << c.what;
        EXPECT_TRUE(target.keys.empty()) << c.what;
    }
}

// A key belongs to wherever its press went. Pressed while the hook listens and released after it
// is gone, the key's repeats and release reach neither the widget nor the hook, which heard only
// the press. Other keys go to the widget again at once.
TEST_F(HookFeed, AKeyHeldWhileTheHookComesOrGoesRepeatsWhereItsPressWent) {
    // Pressed while the hook listens, released after it went: the widget
    // hears nothing of it, and other keys reach it again.
    InstallHook(editor.handle());
    deliver(target, QEvent::KeyPress, 100);
    settle();
    UninstallHook();
    for (quint64 t : {600, 630}) {
        deliver(target, QEvent::KeyRelease, t, true);
        deliver(target, QEvent::KeyPress, t, true);
    }
    deliver(target, QEvent::KeyRelease, 700);
    EXPECT_TRUE(target.keys.empty());
    EXPECT_EQ(hookKeys(editor), std::vector<std::uintptr_t>{0x41});
    deliver(target, QEvent::KeyPress, 800, false, Qt::Key_B, 56);
    deliver(target, QEvent::KeyRelease, 900, false, Qt::Key_B, 56);
    // B was pressed after the hook went, so its press and release both reach the widget.
    EXPECT_EQ(target.keys.size(), 2u);

    // Pressed before the hook: its repeats go to the hook alone, the first
    // one standing for the press, so that the hook hears a whole keystroke.
    target.keys.clear();
    deliver(target, QEvent::KeyPress, 1000);
    settle();
    // Here the press has already reached the widget, so it is the only thing the widget records.
    // After installing, the repeats and the release go to the hook; the first repeat press stands
    // in for the press, so the hook hears a whole press and release.
    InstallHook(editor.handle());
    for (quint64 t : {1600, 1630}) {
        deliver(target, QEvent::KeyRelease, t, true);
        deliver(target, QEvent::KeyPress, t, true);
        settle();
    }
    deliver(target, QEvent::KeyRelease, 1700);
    EXPECT_EQ(heardOnceSettled(editor), (std::vector<std::uintptr_t>{0x41, 0x80000041}));
    const std::vector<std::pair<QEvent::Type, int>> before = {{QEvent::KeyPress, Qt::Key_A}};
    EXPECT_EQ(target.keys, before);
}

} // namespace
