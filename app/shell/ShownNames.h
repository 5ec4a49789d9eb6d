// SPDX-License-Identifier: GPL-3.0-or-later
// File names and paths as the windows show them (title, menus, messages,
// fields): by the command line's rule (platform::shownText), so that a name
// holding a line break or a tab shows whole, on one line, as itself.
#pragma once

#include <QString>
#include <string>

namespace shell {

QString shownName(const std::wstring& name);
QString shownName(const QString& name);

// A text for a menu entry as it stands: a '&' is no shortcut letter.
QString menuEntry(QString text);

} // namespace shell
