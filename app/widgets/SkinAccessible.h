// SPDX-License-Identifier: GPL-3.0-or-later
// What a screen reader sees of a skinned window: the dialog with its drawn
// elements as children (buttons, keys, picker icons and list rows as push
// buttons a screen reader can press; labels as static text), named in the
// window's language, and told where the keyboard focus goes among them.
#pragma once

#include <functional>

class QAccessibleEvent;

namespace shell {

class SkinnedDialog;

// Makes the dialog's accessible interface the one that shows its elements
// (registering the factory that makes it, once). Called while the dialog is
// made: an interface made for it earlier, before it was a skinned dialog,
// is dropped.
void exposeToAccessibility(SkinnedDialog& dialog);

// The keyboard focus is now on element index of the dialog: a focus event
// for the element goes to the screen reader.
void announceElementFocus(SkinnedDialog& dialog, int index);

// Also hands every such event to hear (none when empty), whether or not a
// screen reader listens: a platform without accessibility (offscreen) drops
// the events before any update handler sees them.
void hearElementFocus(std::function<void(QAccessibleEvent&)> hear);

} // namespace shell
