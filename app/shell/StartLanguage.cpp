// SPDX-License-Identifier: GPL-3.0-or-later
#include "shell/StartLanguage.h"

namespace shell {

std::string startLanguage(const std::string& given, const QString& remembered,
                          QLocale::Language desktop) {
    if (!given.empty())
        return given;
    // Only these two exact codes are kept; any other remembered text, such as "de-DE", falls
    // through to the desktop rule.
    if (remembered == QLatin1String("zh-CN") || remembered == QLatin1String("en-US"))
        return remembered.toStdString();
    // Both a Korean and a Chinese desktop start in "zh-CN"; every other desktop language starts in
    // "en-US".
    return desktop == QLocale::Korean || desktop == QLocale::Chinese ? "zh-CN" : "en-US";
}

} // namespace shell
