// SPDX-License-Identifier: GPL-3.0-or-later
#include "KeyboardBackup.h"

#include "KeyboardComparison.h"
#include "platform/codepage.h"
#include "platform/folders.h"
#include "platform/native_path.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <ctime>
#include <system_error>
#include <vector>

namespace backup {

namespace {

// Three colour values for each of the 104 keys, laid out key by key as WriteBack fills them.
constexpr int kLightValues = 3 * 104;

// "vanta-2026-12-13-211500": the model's simulator name is its short name.
std::string Stem(const CTavoModel& tables) {
    // The stamp is 17 chars in local time. Backups made within the same second share a stem, which
    // SaveBackup resolves with a number.
    std::string model = tables.traits().simName;
    std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    char stamp[32];
    std::strftime(stamp, sizeof stamp, "%Y-%m-%d-%H%M%S", &local);
    return model + "-" + stamp;
}

// A backup's name: a model name, a dash, the date and time, perhaps "-N".
bool IsBackupName(const std::string& name) {
    // A name passes when it ends in ".pro", its first dash is not at the start, and the 17 chars
    // after that dash are digits with dashes at 4, 7 and 10. Nothing between the stamp and ".pro"
    // is checked.
    if (name.size() < 4 || name.compare(name.size() - 4, 4, ".pro") != 0)
        return false;
    const std::size_t dash = name.find('-');
    // Room for the dash, the 17-char stamp and ".pro" after the first dash.
    if (dash == std::string::npos || dash == 0 || name.size() < dash + 1 + 17 + 4)
        return false;
    const std::string stamp = name.substr(dash + 1, 17); // 2026-12-13-211500
    for (std::size_t i = 0; i < stamp.size(); ++i) {
        const bool dashHere = i == 4 || i == 7 || i == 10;
        if (dashHere ? stamp[i] != '-' : !std::isdigit(static_cast<unsigned char>(stamp[i])))
            return false;
    }
    return true;
}

// The newest first: by the stamp in the name, then by the number after it.
void RemoveOldBackups(const std::filesystem::path& folder) {
    // Errors stay in ec. A folder that cannot be listed yields no names, so nothing is removed.
    std::error_code ec;
    std::vector<std::filesystem::path> found;
    for (const auto& entry : std::filesystem::directory_iterator(folder, ec))
        if (entry.is_regular_file(ec) && IsBackupName(entry.path().filename().string()))
            found.push_back(entry.path());
    if (found.size() <= static_cast<std::size_t>(kKept))
        return;
    // The key is (stamp, N), and an unnumbered name counts as 1, so "-2" ranks newer than the
    // plain name of the same second. The fixed-width, zero-padded stamps compare as text in time
    // order.
    auto order = [](const std::filesystem::path& p) {
        const std::string name = p.filename().string();
        const std::string rest = name.substr(name.find('-') + 1);
        const std::string stamp = rest.substr(0, 17);
        const std::string tail = rest.substr(17, rest.size() - 17 - 4); // "" or "-N"
        const int n = tail.size() > 1 ? std::atoi(tail.c_str() + 1) : 1;
        return std::make_pair(stamp, n);
    };
    // Sorted newest first, so the first kKept are kept; failures to remove the rest are ignored.
    std::sort(found.begin(), found.end(),
              [&](const auto& a, const auto& b) { return order(a) > order(b); });
    for (std::size_t i = static_cast<std::size_t>(kKept); i < found.size(); ++i)
        std::filesystem::remove(found[i], ec);
}

// A model without backlight skips the light read and counts as a success.
bool ReadLight(CTavoModel& model, CTavoModel::DeviceRead& read) {
    return !model.traits().backlight || model.fetchLightFromDevice(read);
}

} // namespace

std::filesystem::path BackupFolder() {
    const std::filesystem::path data = platform::userDataFolder();
    // An empty data folder gives an empty path, which SaveBackup reports.
    return data.empty() ? data : data / "backups";
}

bool ReadKeyboard(CTavoModel& model, HWND progress, CTavoModel::DeviceRead& read) {
    // The light is read only after the keys were read.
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
    // deviceType is set before BuildKeyTables, and the settings are reset before the read is
    // applied. The read's counters are not carried into the copy.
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
    // highest is 0 when nothing of this second exists, 1 for the plain name, and N for "-N". With
    // the plain name and "-3" present, the new file is "-4". atoi reads the digits up to ".pro".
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
    // The copy's profileError gives the reason.
    if (!copy.SaveProfile(platform::widePath(path.native()))) {
        why = platform::widePath(path.native()) + L": " + copy.profileError;
        return false;
    }
    // The copy beside a replaced profile is of no use here.
    std::filesystem::remove(path.native() + platform::nativePath(CTavoModel::kProfileBackupSuffix),
                            ec);
    saved = path;
    RemoveOldBackups(folder);
    return true;
}

bool WriteBack(CTavoModel& model, const CTavoModel::DeviceRead& read, HWND progress,
               KeyboardDifferences& left) {
    if (!read.arrays.empty()) {
        if (!model.device.prepare())
            return false;
        // s walks the read's arrays in the order layer by layer, key 1 to 104, and stops when they
        // run out. A key whose travelled form is {0, 0} is not sent.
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
        // The keys go to the device in one write, and the write must be confirmed as taken before
        // the light is touched.
        if (!model.device.writeKeyConfigurationToDev(progress) || !model.confirmWritesTaken())
            return false;
    }
    if (read.colours) {
        // colours are indexed by key number 1..104 and a channel 0..2.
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
    // Only the parts present in read are read back, so only they are compared; found is set only
    // on success.
    if (!read.arrays.empty() && !model.fetchKeysFromDevice(progress, now))
        return false;
    if (read.colours && !model.fetchLightFromDevice(now))
        return false;
    found = CompareImages(ImageOfRead(model, read), ImageOfRead(model, now));
    return true;
}

} // namespace backup
