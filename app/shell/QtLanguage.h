// SPDX-License-Identifier: GPL-3.0-or-later
// Qt's own texts (the standard buttons of message boxes, the file and colour
// dialogs) in the program's language.
#pragma once

#include <QString>
#include <string>

namespace shell {

// Qt's Korean translation, where the distribution installs Qt's translations.
QString qtLocalTranslationFile();

// Installs Qt's Korean translation for the local texts ("zh-CN") and removes
// it for any other language. Without the file Qt's English stays: the
// buttons still work, so nothing is reported. True when the translation is
// installed afterwards.
bool applyQtLanguage(const std::string& language);

} // namespace shell
