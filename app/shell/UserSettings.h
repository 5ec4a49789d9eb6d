// SPDX-License-Identifier: GPL-3.0-or-later
// What the program remembers between runs, in the desktop's standard place
// for configuration (Qt's settings: ~/.config/VantaCorv/VantaCorv.conf here).
// Tests point it at a folder of their own with VANTACORV_CONFIG_DIR (or
// setStore) so that they never read or write the user's.
#pragma once

#include <QString>
#include <QStringList>
#include <memory>

class QSettings;

namespace shell {

class UserSettings {
  public:
    // The settings of the program: in VANTACORV_CONFIG_DIR when it is set,
    // else in the desktop's configuration folder.
    static UserSettings& instance();

    // The language the user chose last; empty before any choice.
    QString language() const;
    void setLanguage(const QString& language);

    // Profiles opened or saved, newest first, at most kRecentProfiles.
    static constexpr int kRecentProfiles = 8;
    QStringList recentProfiles() const;
    // Puts path first (an earlier entry of it goes), drops what falls off the end.
    void addRecentProfile(const QString& path);
    void removeRecentProfile(const QString& path);

    // Whether the keycaps show their assignments (on unless turned off).
    bool keycapLabels() const;
    void setKeycapLabels(bool shown);

    // Reads and writes a settings file at path from now on (tests).
    void setStore(const QString& path);

  private:
    UserSettings();
    std::unique_ptr<QSettings> store_;
};

} // namespace shell
