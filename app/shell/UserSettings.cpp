// SPDX-License-Identifier: GPL-3.0-or-later
#include "shell/UserSettings.h"

#include <QDir>
#include <QFile>
#include <QSettings>
#include <QStandardPaths>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <string>

namespace shell {

namespace {
const char* const kLanguage = "language";
const char* const kRecent = "recentProfiles";
const char* const kLabels = "keycapLabels";

// The settings file in the folder named by its bytes. The toolkit takes file
// names as text, which cannot carry bytes that are not UTF-8: such a folder
// is reached through a descriptor of it, kept open while the program runs.
QString settingsFileIn(const char* folder) {
    const QByteArray bytes(folder);
    const QString text = QFile::decodeName(bytes);
    if (QFile::encodeName(text) == bytes)
        return QDir(text).filePath(QStringLiteral("VantaCorv.conf"));
    std::error_code ec;
    std::filesystem::create_directories(std::string(folder), ec);
    const int fd = ::open(folder, O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    // A descriptor that cannot be open makes a file that cannot be made:
    // nothing is kept rather than kept in another folder.
    return QStringLiteral("/proc/self/fd/%1/VantaCorv.conf").arg(fd < 0 ? -1 : fd);
}
} // namespace

namespace {

// The desktop's configuration folder of the program: $XDG_CONFIG_HOME/VantaCorv,
// else ~/.config/VantaCorv. Named here rather than left to Qt, whose own
// choice of file (VantaCorv.ini) is not the one the documents name.
std::string defaultFolder() {
    if (const char* xdg = std::getenv("XDG_CONFIG_HOME"); xdg && *xdg == '/')
        return std::string(xdg) + "/VantaCorv";
    if (const char* home = std::getenv("HOME"); home && *home)
        return std::string(home) + "/.config/VantaCorv";
    return QFile::encodeName(
               QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation))
               .toStdString() +
           "/VantaCorv";
}

} // namespace

UserSettings::UserSettings() {
    if (const char* dir = std::getenv("VANTACORV_CONFIG_DIR"); dir && *dir)
        setStore(settingsFileIn(dir));
    else
        setStore(settingsFileIn(defaultFolder().c_str()));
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

std::vector<std::string> UserSettings::recentProfiles() const {
    // Entries are bytes; a list written as text (by earlier versions) is
    // read as the UTF-8 it was. A list of one comes back as its one value.
    const QVariant value = store_->value(kRecent);
    QVariantList items;
    if (value.typeId() == QMetaType::QVariantList)
        items = value.toList();
    else if (value.typeId() == QMetaType::QStringList)
        for (const QString& text : value.toStringList())
            items.append(text);
    else if (value.isValid())
        items.append(value);
    std::vector<std::string> list;
    for (const QVariant& item : items) {
        const QByteArray bytes =
            item.typeId() == QMetaType::QByteArray ? item.toByteArray() : item.toString().toUtf8();
        if (!bytes.isEmpty() && list.size() < static_cast<std::size_t>(kRecentProfiles))
            list.push_back(bytes.toStdString());
    }
    return list;
}

void UserSettings::storeRecent(const std::vector<std::string>& list) {
    QVariantList items;
    for (const std::string& path : list)
        items.append(QByteArray::fromStdString(path));
    store_->setValue(kRecent, items);
    store_->sync();
}

void UserSettings::addRecentProfile(const std::string& path) {
    std::vector<std::string> list = recentProfiles();
    std::erase(list, path);
    list.insert(list.begin(), path);
    if (list.size() > static_cast<std::size_t>(kRecentProfiles))
        list.resize(kRecentProfiles);
    storeRecent(list);
}

void UserSettings::removeRecentProfile(const std::string& path) {
    std::vector<std::string> list = recentProfiles();
    std::erase(list, path);
    storeRecent(list);
}

bool UserSettings::keycapLabels() const {
    return store_->value(kLabels, true).toBool();
}

void UserSettings::setKeycapLabels(bool shown) {
    store_->setValue(kLabels, shown);
    store_->sync();
}

} // namespace shell
