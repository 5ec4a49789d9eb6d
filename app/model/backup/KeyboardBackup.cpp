// SPDX-License-Identifier: GPL-3.0-or-later
#include "model/backup/KeyboardBackup.h"

#include "model/backup/KeyboardComparison.h"
#include "platform/codepage.h"
#include "platform/folders.h"
#include "platform/native_path.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <ctime>
#include <system_error>
#include <tuple>
#include <vector>

namespace backup {

namespace {

constexpr int kLightValues = 3 * 104;

// "vanta-20261213T211500Z": the model's simulator name is its short name,
// the moment is UTC in ISO 8601, so that names sort as the moments they were
// made in, whatever the time zone or its summer time.
std::string Stem(const CTavoModel& tables) {
    std::string model = tables.traits().simName;
    std::time_t now = std::time(nullptr);
    std::tm utc{};
    gmtime_r(&now, &utc);
    char stamp[32];
    std::strftime(stamp, sizeof stamp, "%Y%m%dT%H%M%SZ", &utc);
    return model + "-" + stamp;
}

bool DigitsAt(const std::string& text, std::size_t from, std::size_t count) {
    for (std::size_t i = from; i < from + count; ++i)
        if (i >= text.size() || !std::isdigit(static_cast<unsigned char>(text[i])))
            return false;
    return true;
}

struct Stamp {
    long long seconds = 0;  // since the epoch
    std::size_t length = 0; // of the stamp in the name; 0 for no backup's name
};

// The moment in a backup's stamp: "20261213T211500Z" (UTC), or, as names
// were before, "2026-12-13-211500" (local time, read in today's zone).
Stamp StampAt(const std::string& name, std::size_t at) {
    std::tm when{};
    const auto number = [&](std::size_t from, std::size_t count) {
        return std::atoi(name.substr(from, count).c_str());
    };
    if (DigitsAt(name, at, 8) && name.size() > at + 16 && name[at + 8] == 'T' &&
        DigitsAt(name, at + 9, 6) && name[at + 15] == 'Z') {
        when.tm_year = number(at, 4) - 1900;
        when.tm_mon = number(at + 4, 2) - 1;
        when.tm_mday = number(at + 6, 2);
        when.tm_hour = number(at + 9, 2);
        when.tm_min = number(at + 11, 2);
        when.tm_sec = number(at + 13, 2);
        return {static_cast<long long>(timegm(&when)), 16};
    }
    if (DigitsAt(name, at, 4) && name.size() > at + 17 && name[at + 4] == '-' &&
        DigitsAt(name, at + 5, 2) && name[at + 7] == '-' && DigitsAt(name, at + 8, 2) &&
        name[at + 10] == '-' && DigitsAt(name, at + 11, 6)) {
        when.tm_year = number(at, 4) - 1900;
        when.tm_mon = number(at + 5, 2) - 1;
        when.tm_mday = number(at + 8, 2);
        when.tm_hour = number(at + 11, 2);
        when.tm_min = number(at + 13, 2);
        when.tm_sec = number(at + 15, 2);
        when.tm_isdst = -1;
        return {static_cast<long long>(std::mktime(&when)), 17};
    }
    return {};
}

struct BackupName {
    bool valid = false;
    long long seconds = 0;
    int number = 1; // "-N" after the stamp, 1 without
};

// A backup's name: a model name, a dash, the stamp, perhaps "-N", ".pro".
BackupName ParseBackupName(const std::string& name) {
    if (name.size() < 4 || name.compare(name.size() - 4, 4, ".pro") != 0)
        return {};
    const std::size_t dash = name.find('-');
    if (dash == std::string::npos || dash == 0)
        return {};
    const Stamp stamp = StampAt(name, dash + 1);
    if (stamp.length == 0)
        return {};
    const std::string tail =
        name.substr(dash + 1 + stamp.length, name.size() - 4 - dash - 1 - stamp.length);
    if (!tail.empty() && (tail[0] != '-' || !DigitsAt(tail, 1, tail.size() - 1) || tail.size() < 2))
        return {};
    return {true, stamp.seconds, tail.empty() ? 1 : std::atoi(tail.c_str() + 1)};
}

bool IsBackupName(const std::string& name) {
    return ParseBackupName(name).valid;
}

// Keeps the kKept newest by the moment in their names, the one just made
// always among them: a clock set back would make it look the oldest.
void RemoveOldBackups(const std::filesystem::path& folder, const std::filesystem::path& made) {
    std::error_code ec;
    std::vector<std::pair<BackupName, std::filesystem::path>> found;
    for (const auto& entry : std::filesystem::directory_iterator(folder, ec)) {
        if (!entry.is_regular_file(ec) || entry.path() == made)
            continue;
        if (const BackupName name = ParseBackupName(entry.path().filename().string()); name.valid)
            found.emplace_back(name, entry.path());
    }
    if (found.size() < static_cast<std::size_t>(kKept))
        return;
    std::sort(found.begin(), found.end(), [](const auto& a, const auto& b) {
        return std::tie(a.first.seconds, a.first.number) >
               std::tie(b.first.seconds, b.first.number);
    });
    for (std::size_t i = static_cast<std::size_t>(kKept) - 1; i < found.size(); ++i)
        std::filesystem::remove(found[i].second, ec);
}

bool ReadLight(CTavoModel& model, CTavoModel::DeviceRead& read) {
    return !model.traits().backlight || model.fetchLightFromDevice(read);
}

} // namespace

std::filesystem::path BackupFolder() {
    const std::filesystem::path data = platform::userDataFolder();
    return data.empty() ? data : data / "backups";
}

bool ReadKeyboard(CTavoModel& model, HWND progress, CTavoModel::DeviceRead& read) {
    return model.fetchKeysFromDevice(progress, read) && ReadLight(model, read);
}

bool SaveBackup(const CTavoModel& tables, const CTavoModel::DeviceRead& read,
                const std::filesystem::path& folder, std::filesystem::path& saved,
                std::wstring& why) {
    if (folder.empty()) {
        why = L"there is no folder for backups (HOME is not set)";
        return false;
    }
    std::error_code ec;
    std::filesystem::create_directories(folder, ec);
    if (ec) {
        why = platform::widePath(folder.native()) + platform::utf8ToWide(": " + ec.message());
        return false;
    }
    // A fresh model for the file, so that the configuration being edited is
    // neither saved nor touched.
    CTavoModel copy;
    copy.deviceType = tables.deviceType;
    copy.BuildKeyTables();
    copy.language = tables.language;
    copy.ResetKeySettings();
    CTavoModel::DeviceRead taken = read;
    taken.counters.reset();
    copy.applyDeviceRead(std::move(taken));

    // Numbered after the highest of the second: a free lower number (one
    // removed as old) would sort as the oldest and be removed at once.
    const std::string stem = Stem(tables);
    int highest = 0;
    for (const auto& entry : std::filesystem::directory_iterator(folder, ec)) {
        const std::string name = entry.path().filename().string();
        if (name == stem + ".pro")
            highest = std::max(highest, 1);
        else if (name.rfind(stem + "-", 0) == 0 && IsBackupName(name))
            highest = std::max(highest, std::atoi(name.c_str() + stem.size() + 1));
    }
    const std::filesystem::path path =
        folder / (highest == 0 ? stem + ".pro" : stem + "-" + std::to_string(highest + 1) + ".pro");
    if (!copy.SaveProfile(platform::widePath(path.native()))) {
        why = platform::widePath(path.native()) + L": " + copy.profileError;
        return false;
    }
    // The copy beside a replaced profile is of no use here.
    std::filesystem::remove(path.native() + platform::nativePath(CTavoModel::kProfileBackupSuffix),
                            ec);
    saved = path;
    RemoveOldBackups(folder, path);
    return true;
}

bool WriteBack(CTavoModel& model, const CTavoModel::DeviceRead& read, HWND progress,
               KeyboardDifferences& left) {
    if (!read.arrays.empty()) {
        if (!model.device.prepare())
            return false;
        std::size_t s = 0;
        for (int l = 0; l < CTavoModel::kLayers; ++l) {
            for (int k = 1; k <= 104; ++k, ++s) {
                if (s >= read.arrays.size())
                    break;
                std::vector<int> v = TravelledForm(read.arrays[s]);
                if (v == std::vector<int>{0, 0})
                    continue;
                if (!model.device.setKeyConfiguration(l, k, v.data(), static_cast<int>(v.size())))
                    return false;
            }
        }
        if (!model.device.writeKeyConfigurationToDev(progress) || !model.confirmWritesTaken())
            return false;
    }
    if (read.colours) {
        int light[kLightValues];
        for (int k = 1; k <= 104; ++k)
            for (int c = 0; c < 3; ++c)
                light[3 * (k - 1) + c] = (*read.colours)[k][c];
        if (!model.device.setKeyboardLightArea(light) || !model.confirmWritesTaken())
            return false;
    }
    return Compare(model, read, progress, left);
}

bool Compare(CTavoModel& model, const CTavoModel::DeviceRead& read, HWND progress,
             KeyboardDifferences& found) {
    CTavoModel::DeviceRead now;
    if (!read.arrays.empty() && !model.fetchKeysFromDevice(progress, now))
        return false;
    if (read.colours && !model.fetchLightFromDevice(now))
        return false;
    found = CompareImages(ImageOfRead(model, read), ImageOfRead(model, now));
    return true;
}

} // namespace backup
