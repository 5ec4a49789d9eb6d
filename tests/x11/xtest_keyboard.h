// SPDX-License-Identifier: GPL-3.0-or-later
// Keys typed on the X server through XTest, as the keyboard types them: a
// connection of its own, apart from the toolkit's. Kept apart from the Qt
// code, whose names the X headers' macros would take.
#pragma once

namespace x11_test {

class XTestKeyboard {
  public:
    // Connects to the server DISPLAY names.
    XTestKeyboard();
    ~XTestKeyboard();
    XTestKeyboard(const XTestKeyboard&) = delete;
    XTestKeyboard& operator=(const XTestKeyboard&) = delete;

    // Connected, and the server offers XTest.
    bool usable() const;
    bool autoRepeatOn() const;
    // The key code of a keysym's key (XK_a ...), 0 for none.
    unsigned keyCodeOf(unsigned long keysym) const;
    // The key goes down or up now; sent before it returns.
    void key(unsigned keyCode, bool down);
    // A window of this connection, as of another program, is shown and
    // takes the input focus, as when the user clicks another program.
    void takeFocus();

  private:
    void* display_ = nullptr;
    bool xtest_ = false;
};

// The keysyms of the letters a and b.
unsigned long letterA();
unsigned long letterB();
// The keysym of a small letter a..z, of the Return key, of the left Control key.
unsigned long letter(char c);
unsigned long returnKey();
unsigned long leftControl();

} // namespace x11_test
