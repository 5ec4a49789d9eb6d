// SPDX-License-Identifier: GPL-3.0-or-later
// The language the program starts in.
#pragma once

#include <QLocale>
#include <QString>
#include <string>

namespace shell {

// The language the command line names ("zh-CN", "en-US") when it names one;
// else the one the user last chose with the language button; else the
// desktop's: the local texts on a Korean or Chinese desktop, English on any
// other. A remembered value that is neither language is passed over.
std::string startLanguage(const std::string& given, const QString& remembered,
                          QLocale::Language desktop);

} // namespace shell
