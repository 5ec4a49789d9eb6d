// SPDX-License-Identifier: GPL-3.0-or-later
#include "shell/QtLanguage.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QTranslator>

namespace shell {

namespace {

// The local texts are mostly Korean.
constexpr const char* kLocalTranslation = "qtbase_ko";

struct QtTranslation {
    QTranslator translator;
    bool tried = false;
    bool loaded = false;
    bool installed = false;
};

QtTranslation& qtTranslation() {
    static QtTranslation t;
    return t;
}

} // namespace

QString qtLocalTranslationFile() {
    return QLibraryInfo::path(QLibraryInfo::TranslationsPath) + QLatin1Char('/') +
           QLatin1String(kLocalTranslation) + QLatin1String(".qm");
}

bool applyQtLanguage(const std::string& language) {
    QtTranslation& t = qtTranslation();
    const bool local = language == "zh-CN";
    if (local && !t.tried) {
        t.tried = true;
        t.loaded = t.translator.load(qtLocalTranslationFile());
    }
    const bool wanted = local && t.loaded;
    if (wanted != t.installed) {
        // Installing and removing both send the open windows LanguageChange,
        // which retranslates the buttons already shown.
        t.installed = wanted ? QCoreApplication::installTranslator(&t.translator)
                             : !QCoreApplication::removeTranslator(&t.translator);
    }
    return t.installed;
}

} // namespace shell
