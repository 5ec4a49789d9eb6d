// SPDX-License-Identifier: GPL-3.0-or-later
// What the program remembers between runs, in the desktop's standard place
// for configuration ($XDG_CONFIG_HOME/VantaCorv/VantaCorv.conf, else
// ~/.config/VantaCorv/VantaCorv.conf).
// Tests point it at a folder of their own with VANTACORV_CONFIG_DIR (or
// setStore) so that they never read or write the user's.
#pragma once

#include <QString>
#include <QStringList>
#include <memory>
#include <string>
#include <vector>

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

    // Profiles opened or saved, newest first, at most kRecentProfiles. A
    // path is the file name's bytes, which need not be UTF-8: kept as bytes
    // in the settings, never as text.
    static constexpr int kRecentProfiles = 8;
    std::vector<std::string> recentProfiles() const;
    // Puts path first (an earlier entry of it goes), drops what falls off the end.
    void addRecentProfile(const std::string& path);
    void removeRecentProfile(const std::string& path);

    // Whether the keycaps show their assignments (on unless turned off).
    bool keycapLabels() const;
    void setKeycapLabels(bool shown);

    // Reads and writes a settings file at path from now on (tests).
    void setStore(const QString& path);

  private:
    UserSettings();
    void storeRecent(const std::vector<std::string>& list);
    std::unique_ptr<QSettings> store_;
};

} // namespace shell
