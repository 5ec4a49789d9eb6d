// SPDX-License-Identifier: GPL-3.0-or-later
#include "tests/x11/xtest_keyboard.h"

#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

namespace x11_test {

namespace {

// The header keeps the display as void*, so that it needn't include the X headers; this casts it
// back.
Display* of(void* display) {
    return static_cast<Display*>(display);
}

} // namespace

// XOpenDisplay(nullptr) connects to the server DISPLAY names; if that fails, display_ is null and
// the && leaves xtest_ false.
XTestKeyboard::XTestKeyboard() : display_(XOpenDisplay(nullptr)) {
    int event = 0, error = 0, major = 0, minor = 0;
    xtest_ = display_ && XTestQueryExtension(of(display_), &event, &error, &major, &minor);
}

XTestKeyboard::~XTestKeyboard() {
    if (display_)
        XCloseDisplay(of(display_));
}

bool XTestKeyboard::usable() const {
    return display_ && xtest_;
}

bool XTestKeyboard::autoRepeatOn() const {
    XKeyboardState state{};
    XGetKeyboardControl(of(display_), &state);
    return state.global_auto_repeat == AutoRepeatModeOn;
}

unsigned XTestKeyboard::keyCodeOf(unsigned long keysym) const {
    return XKeysymToKeycode(of(display_), keysym);
}

// CurrentTime makes the server apply the event at once, and XFlush sends the request before key
// returns.
void XTestKeyboard::key(unsigned keyCode, bool down) {
    XTestFakeKeyEvent(of(display_), keyCode, down ? True : False, CurrentTime);
    XFlush(of(display_));
}

void XTestKeyboard::takeFocus() {
    Display* d = of(display_);
    const Window window = XCreateSimpleWindow(d, DefaultRootWindow(d), 0, 0, 100, 100, 0, 0, 0);
    XSelectInput(d, window, StructureNotifyMask);
    XMapWindow(d, window);
    // Focus goes only to a window on the screen.
    XEvent event{};
    // Waits for MapNotify, which StructureNotifyMask selects, because the focus can only go to a
    // window that is shown.
    do
        XNextEvent(d, &event);
    while (event.type != MapNotify);
    XSetInputFocus(d, window, RevertToParent, CurrentTime);
    // XSync waits until the server has handled the focus change.
    XSync(d, False);
}

unsigned long letterA() {
    return XK_a;
}

unsigned long letterB() {
    return XK_b;
}

unsigned long letter(char c) {
    // The keysyms XK_a to XK_z are consecutive, so 'c' gives XK_a + 2; any other character gives
    // 0.
    return c >= 'a' && c <= 'z' ? XK_a + static_cast<unsigned long>(c - 'a') : 0;
}

unsigned long returnKey() {
    return XK_Return;
}

unsigned long leftControl() {
    return XK_Control_L;
}

} // namespace x11_test
