// SPDX-License-Identifier: GPL-3.0-or-later
#include "shell/ShownNames.h"

#include "platform/shown_text.h"

namespace shell {

QString shownName(const std::wstring& name) {
    return QString::fromStdWString(platform::shownText(name));
}

QString shownName(const QString& name) {
    return shownName(name.toStdWString());
}

// Each '&' is doubled so Qt does not take it as a shortcut marker: "Save & Quit" becomes "Save &&
// Quit", which the menu shows as "Save & Quit".
QString menuEntry(QString text) {
    text.replace(QLatin1Char('&'), QStringLiteral("&&"));
    return text;
}

} // namespace shell
