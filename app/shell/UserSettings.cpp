// SPDX-License-Identifier: GPL-3.0-or-later
#include "UserSettings.h"

#include <QDir>
#include <QSettings>
#include <cstdlib>

namespace shell {

namespace {
const char* const kLanguage = "language";
const char* const kRecent = "recentProfiles";
const char* const kLabels = "keycapLabels";
} // namespace

UserSettings::UserSettings() {
    if (const char* dir = std::getenv("VANTACORV_CONFIG_DIR"); dir && *dir)
        setStore(QDir(QString::fromLocal8Bit(dir)).filePath(QStringLiteral("VantaCorv.conf")));
    else
        store_ =
            std::make_unique<QSettings>(QSettings::IniFormat, QSettings::UserScope,
                                        QStringLiteral("VantaCorv"), QStringLiteral("VantaCorv"));
}

UserSettings& UserSettings::instance() {
    static UserSettings settings;
    return settings;
}

void UserSettings::setStore(const QString& path) {
    store_ = std::make_unique<QSettings>(path, QSettings::IniFormat);
}

QString UserSettings::language() const {
    return store_->value(kLanguage).toString();
}

void UserSettings::setLanguage(const QString& language) {
    store_->setValue(kLanguage, language);
    store_->sync();
}

QStringList UserSettings::recentProfiles() const {
    QStringList list = store_->value(kRecent).toStringList();
    list.removeAll(QString());
    while (list.size() > kRecentProfiles)
        list.removeLast();
    return list;
}

void UserSettings::addRecentProfile(const QString& path) {
    QStringList list = recentProfiles();
    list.removeAll(path);
    list.prepend(path);
    while (list.size() > kRecentProfiles)
        list.removeLast();
    store_->setValue(kRecent, list);
    store_->sync();
}

void UserSettings::removeRecentProfile(const QString& path) {
    QStringList list = recentProfiles();
    list.removeAll(path);
    store_->setValue(kRecent, list);
    store_->sync();
}

bool UserSettings::keycapLabels() const {
    return store_->value(kLabels, true).toBool();
}

void UserSettings::setKeycapLabels(bool shown) {
    store_->setValue(kLabels, shown);
    store_->sync();
}

} // namespace shell
