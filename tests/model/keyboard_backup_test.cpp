// SPDX-License-Identifier: GPL-3.0-or-later
// The keyboard's configuration kept through a firmware download, against the
// in-process simulated keyboard: the backup is a profile of what the keyboard
// held, only the newest are kept, a keyboard that kept its configuration is
// left alone, one the update wiped gets it back, and a backup that cannot be
// taken stops the download before its first line.
#include "model/backup/KeyboardBackup.h"
#include "model/backup/KeyboardComparison.h"
#include "model/firmware/FirmwareKeep.h"

#include "sim/inprocess.h"
#include "sim/sim_keyboard.h"
#include "tests/model/model_fixture.h"
#include "tests/support/hex_image.h"
#include "tests/support/sim_memory.h"
#include "tests/support/temp_dir.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace {

using firmware::DownloadEnd;
using firmware::Kept;

// Puts the 100 ms read time-out into the environment during static initialisation, so it is in
// place before any Bench below opens a keyboard; the last argument of setenv, 1, replaces a value
// the caller may already have set.
const bool kShortTimeOut = [] {
    setenv("VANTACORV_READ_TIMEOUT_MS", "100", 1);
    return true;
}();

// One key slot to configure: the layer, the key number and the definition array, which configure
// hands to setKeyConfiguration unchanged.
struct SlotValue {
    int layer; // 0 top, 1 Fn
    int key;
    std::vector<int> definition;
};

// A single key, a key with a delay and a macro on the Fn layer.
const std::vector<SlotValue> kSlots = {
    {0, 5, {0, 1, 0x1E}},
    {0, 43, {1, 50, 2, 0x04, 0x06}},
    {1, 10, {2, 0, 1, 0, 10, 3, 0x04, 0x05, 0x06}},
};

// A backlight colour for one key; key counts from 1, since configure writes its three channels at
// light[3 * (key - 1)] onwards.
struct Colour {
    int key;
    int rgb[3];
};
// Key 104 goes to light[309], light[310] and light[311], the last triple of configure's
// 312-element array, so both ends of the colour range are written.
const std::vector<Colour> kColours = {{1, {255, 0, 0}}, {50, {10, 20, 30}}, {104, {0, 0, 255}}};

using testing_support::memoryOf;

// A keyboard of the model attached in-process and opened by a model with
// English tables, its data folder a fresh one of the test.
struct Bench {
    // Kept so that vanta() can pick the checks that depend on the model.
    sim::Model simModel;
    // Declared before attached, so it is built first and destroyed last: attached, made from it in
    // the constructor body, never outlives it.
    sim::SimKeyboard keyboard;
    // Created only after setTiming, so the keyboard it attaches already has zero latency.
    std::unique_ptr<sim::InProcessKeyboard> attached;
    // Built by the fixture's NewModel while the members are initialised; the constructor body then
    // gives it the device type and tables of simModel.
    std::unique_ptr<CTavoModel> model = NewModel();
    // A fresh folder for each Bench; it becomes VANTACORV_DATA_DIR, so backups left by one test
    // never count in another.
    testing_support::TempDir data;

    // deviceType is set before BuildKeyTables and the language before ResetKeySettings, and the
    // data folder goes into the environment before the device is created.
    explicit Bench(sim::Model m) : simModel(m), keyboard(m) {
        keyboard.setTiming({.latencyUs = 0, .restartMs = 50});
        attached = std::make_unique<sim::InProcessKeyboard>(keyboard);
        model->deviceType = static_cast<int>(m);
        model->BuildKeyTables();
        model->language = "en-US";
        model->ResetKeySettings();
        // Overwrites the folder of any earlier Bench; backup::BackupFolder() is expected to
        // resolve to <data>/backups, as the first test checks.
        setenv("VANTACORV_DATA_DIR", data.path().c_str(), 1);
        // EXPECT rather than ASSERT, because a constructor cannot use ASSERT; a failure is
        // reported, but the Bench is still built.
        EXPECT_TRUE(model->device.__createDev());
    }

    // Only the Vanta model is given colours by configure and is expected to return colours in a
    // read.
    bool vanta() const { return simModel == sim::Model::Vanta; }

    // Writes kSlots, and on a Vanta kColours, to the keyboard.
    void configure() {
        // An ASSERT here returns from configure only, not from the test; the calling test goes on
        // with a partly configured keyboard.
        ASSERT_TRUE(model->device.prepare());
        for (const auto& s : kSlots) {
            // The definition is copied because setKeyConfiguration takes a non-const int pointer,
            // while kSlots is const.
            std::vector<int> v = s.definition;
            ASSERT_TRUE(model->device.setKeyConfiguration(s.layer, s.key, v.data(),
                                                          static_cast<int>(v.size())));
        }
        // All the slots are set first and then sent in a single write to the device.
        ASSERT_TRUE(model->device.writeKeyConfigurationToDev(nullptr));
        if (vanta()) {
            // 312 is 104 keys times 3 channels; every key not listed in kColours stays 0, 0, 0.
            int light[312] = {};
            for (const auto& c : kColours)
                for (int i = 0; i < 3; ++i)
                    light[3 * (c.key - 1) + i] = c.rgb[i];
            ASSERT_TRUE(model->device.setKeyboardLightArea(light));
        }
        ASSERT_TRUE(model->confirmWritesTaken());
    }

    // Lists every entry of the folder, not only the ones named like backups; with the error_code
    // overload a folder that does not exist gives an empty list instead of throwing.
    std::vector<std::filesystem::path> backups() const {
        std::vector<std::filesystem::path> found;
        std::error_code ec;
        for (const auto& e : std::filesystem::directory_iterator(backup::BackupFolder(), ec))
            found.push_back(e.path());
        return found;
    }

    // The number of firmware lines the simulated keyboard received; tests use it to show that a
    // refused download sent none.
    std::uint64_t linesSent() const { return keyboard.firmware().lines; }
};

struct Outcome {
    firmware::KeepingEnd end;
    // How many times options.readingKeyboard ran; the download tests expect exactly one read, or
    // none when backup is off.
    int readings = 0;
    // How many times options.restoring ran, which counts each start of a write-back.
    int restorings = 0;
};

// Downloads a small image keeping the configuration; wipeIt makes the
// keyboard come back from the update empty; atRestore runs before the
// write-back.
Outcome download(Bench& b, bool wipeIt, const std::function<void()>& atRestore = {}) {
    std::string image = testing_support::hexImage(20);
    Outcome run;
    firmware::KeepingOptions options;
    options.download.waitMs = 3000;
    // The faults are read, changed and written back, so a fault set before the call, such as
    // silent in the cases below, survives; only wipeOnUpdate is replaced.
    sim::Faults faults = b.keyboard.faults();
    faults.wipeOnUpdate = wipeIt;
    b.keyboard.setFaults(faults);
    // The callbacks capture run by reference; they are stored in the local options and so never
    // outlive run.
    options.readingKeyboard = [&] { ++run.readings; };
    // The counter is raised before atRestore runs, so a hook that silences the keyboard still
    // counts as a write-back started.
    options.restoring = [&] {
        ++run.restorings;
        if (atRestore)
            atRestore();
    };
    run.end = firmware::downloadKeepingConfiguration(*b.model, image.data(),
                                                     static_cast<int>(image.size()), options);
    return run;
}

// Every download test runs once for each model, with a fresh Bench each time.
const sim::Model kModels[] = {sim::Model::Vanta, sim::Model::Corv};

std::string nameOf(sim::Model m) {
    return m == sim::Model::Vanta ? "Vanta" : "Corv";
}

// --- The backup file --------------------------------------------------------

TEST(KeyboardBackup, TheBackupIsAProfileOfWhatTheKeyboardHeldInTheDataFolder) {
    // Checks that the static initialiser above ran, so the short time-out is in force.
    ASSERT_TRUE(kShortTimeOut);
    for (sim::Model m : kModels) {
        SCOPED_TRACE(nameOf(m));
        Bench b(m);
        b.configure();
        CTavoModel::DeviceRead read;
        // Reads into a separate DeviceRead; the comparison below shows that the read leaves the
        // model's own key arrays at their defaults.
        ASSERT_TRUE(backup::ReadKeyboard(*b.model, nullptr, read));
        EXPECT_EQ(read.colours.has_value(), b.vanta());
        // The model's own configuration is not touched by the read.
        EXPECT_EQ(KeysImageOf(*b.model).arrays, KeysImageOf(*NewModel()).arrays);

        std::filesystem::path saved;
        std::wstring why;
        // why carries the reason for a failure and is printed if the save fails.
        ASSERT_TRUE(backup::SaveBackup(*b.model, read, backup::BackupFolder(), saved, why)) << why;
        EXPECT_EQ(saved.parent_path(), std::filesystem::path(b.data.path()) / "backups");
        const std::string name = saved.filename().string();
        // rfind(prefix, 0) == 0 is a starts-with test: the name begins with the model's prefix.
        EXPECT_EQ(name.rfind(b.vanta() ? "vanta-" : "corv-", 0), 0u) << name;
        EXPECT_EQ(b.backups(), std::vector<std::filesystem::path>{saved});

        // Loaded as a profile, it is what the keyboard holds.
        auto loaded = NewModel();
        // Set up with the same device type before loading, so the profile is read against that
        // model's key tables.
        loaded->deviceType = static_cast<int>(m);
        loaded->BuildKeyTables();
        ASSERT_TRUE(loaded->LoadProfile(saved.wstring())) << loaded->profileError;
        ConfigImage profile = KeysImageOf(*loaded);
        // Colours are added only for the Vanta model, so they are compared only where the keyboard
        // held them.
        if (b.vanta())
            AddColoursOf(*loaded, profile);
        const KeyboardDifferences found = CompareImages(profile, ImageOfRead(*b.model, read));
        EXPECT_TRUE(found.keysCompared);
        EXPECT_EQ(found.coloursCompared, b.vanta());
        // On failure, DifferenceText lists at most 10 differences.
        EXPECT_TRUE(found.none()) << DifferenceText(found, "en-US", L"backup", 10);
        // It holds the configuration, not an empty one.
        EXPECT_FALSE(CompareImages(profile, KeysImageOf(*NewModel())).none());
    }
}

TEST(KeyboardBackup, OnlyTheFiveNewestAreKeptAndNamesAreUniqueWithinASecond) {
    // The keyboard is left unconfigured: the test is about names and pruning, not about content.
    Bench b(sim::Model::Vanta);
    CTavoModel::DeviceRead read;
    ASSERT_TRUE(backup::ReadKeyboard(*b.model, nullptr, read));
    const std::filesystem::path folder = backup::BackupFolder();
    std::filesystem::create_directories(folder);
    // Older backups, and files of the user's that are not backups.
    for (const char* name : {"vanta-2020-01-01-000000.pro", "corv-2021-06-30-235959-3.pro",
                             "mine.pro", "vanta-notes.pro", "vanta-2020-01-01-000000.txt"})
        std::ofstream(folder / name) << "x";

    std::vector<std::filesystem::path> saved;
    // Eleven saves, which run within the same few seconds, so names that share a second must still
    // differ.
    for (int i = 0; i < 11; ++i) {
        std::filesystem::path path;
        std::wstring why;
        ASSERT_TRUE(backup::SaveBackup(*b.model, read, folder, path, why));
        saved.push_back(path);
    }
    // The set is the same size as the vector only when all eleven paths are distinct.
    EXPECT_EQ(std::set<std::filesystem::path>(saved.begin(), saved.end()).size(), saved.size());
    // Of the thirteen backups (two seeded, eleven saved), only the newest kKept remain, so both
    // seeded ones, the corv- one included, are removed.
    std::set<std::filesystem::path> expected(saved.end() - backup::kKept, saved.end());
    for (const char* name : {"mine.pro", "vanta-notes.pro", "vanta-2020-01-01-000000.txt"})
        expected.insert(folder / name);
    const auto left = b.backups();
    EXPECT_EQ(std::set<std::filesystem::path>(left.begin(), left.end()), expected);
}

// Named by the moment in UTC: a change of time zone or of summer time never
// makes the newest name sort as an older one.
TEST(KeyboardBackup, NamesAreTheMomentInUtc) {
    Bench b(sim::Model::Corv);
    CTavoModel::DeviceRead read;
    ASSERT_TRUE(backup::ReadKeyboard(*b.model, nullptr, read));
    // The value is copied into zone because setenv may invalidate the pointer that getenv
    // returned.
    const char* saved = std::getenv("TZ");
    const std::string zone = saved ? saved : "";
    // The zones lie far apart, fourteen hours ahead of UTC and ten behind it, so a name built from
    // local time would differ from the UTC stamp.
    for (const char* tz : {"UTC", "Pacific/Kiritimati", "America/Adak", "Europe/Berlin"}) {
        SCOPED_TRACE(tz);
        setenv("TZ", tz, 1);
        // tzset makes the C library take up the new TZ value.
        tzset();
        const std::time_t before = std::time(nullptr);
        std::filesystem::path path;
        std::wstring why;
        ASSERT_TRUE(backup::SaveBackup(*b.model, read, backup::BackupFolder(), path, why));
        const std::time_t after = std::time(nullptr);
        bool matches = false;
        // The save happened somewhere between before and after; trying each second in that window
        // lets a clock tick during the save still match.
        for (std::time_t t = before; t <= after; ++t) {
            std::tm utc{};
            gmtime_r(&t, &utc);
            char stamp[32];
            // The expected prefix is the model, then year, month and day, 'T', hour, minute and
            // second, then 'Z'; a prefix test still accepts a uniqueness suffix such as -2.
            std::strftime(stamp, sizeof stamp, "corv-%Y%m%dT%H%M%SZ", &utc);
            matches = matches || path.filename().string().rfind(stamp, 0) == 0;
        }
        EXPECT_TRUE(matches) << path;
    }
    // Restores TZ as it was, or removes it if it was unset, so later tests see the original zone.
    if (saved)
        setenv("TZ", zone.c_str(), 1);
    else
        unsetenv("TZ");
    tzset();
}

// Backups that look newer than now (the clock was set back, or they were made
// in a zone ahead when names were local): the one just made is kept all the
// same, with the four newest of the others.
TEST(KeyboardBackup, TheBackupJustMadeIsNeverRemoved) {
    Bench b(sim::Model::Vanta);
    CTavoModel::DeviceRead read;
    ASSERT_TRUE(backup::ReadKeyboard(*b.model, nullptr, read));
    const std::filesystem::path folder = backup::BackupFolder();
    std::filesystem::create_directories(folder);
    // Six stamps far ahead of now, ordered by their last digits 0 to 5, in both the compact and
    // the dash form, one with a -2 suffix.
    const char* ahead[] = {"vanta-20990101T000000Z.pro",  "vanta-20990101T000001Z.pro",
                           "vanta-2099-01-01-000002.pro", "vanta-20990101T000003Z-2.pro",
                           "vanta-20990101T000004Z.pro",  "vanta-20990101T000005Z.pro"};
    for (const char* name : ahead)
        std::ofstream(folder / name) << "x";
    std::filesystem::path made;
    std::wstring why;
    // Made now, this backup is older by name than all six; the rule that keeps it applies all the
    // same.
    ASSERT_TRUE(backup::SaveBackup(*b.model, read, folder, made, why));
    ASSERT_TRUE(std::filesystem::exists(made));
    const auto left = b.backups();
    std::set<std::filesystem::path> expected = {made};
    // The newest four of the others, ahead[2] to ahead[5], stay beside made; ahead[0] and
    // ahead[1], the two oldest, go.
    for (std::size_t i = 2; i < std::size(ahead); ++i)
        expected.insert(folder / ahead[i]);
    EXPECT_EQ(std::set<std::filesystem::path>(left.begin(), left.end()), expected);
    // The message names a file that is there.
    std::filesystem::path again;
    // The folder now holds kKept files; one more save still leaves the new file on disk.
    ASSERT_TRUE(backup::SaveBackup(*b.model, read, folder, again, why));
    EXPECT_TRUE(std::filesystem::exists(again));
    // After this save, pruning brings the folder back to kKept entries.
    EXPECT_EQ(b.backups().size(), static_cast<std::size_t>(backup::kKept));
}

TEST(KeyboardBackup, AFolderThatCannotBeMadeIsSaidAndNothingIsSaved) {
    Bench b(sim::Model::Corv);
    CTavoModel::DeviceRead read;
    ASSERT_TRUE(backup::ReadKeyboard(*b.model, nullptr, read));
    // A regular file: the requested folder lies under it, so it cannot be created.
    const std::filesystem::path blocker = b.data.write("file", "x");
    std::filesystem::path saved;
    std::wstring why;
    // The folder is passed directly, not taken from BackupFolder, so the environment is left as it
    // is.
    EXPECT_FALSE(backup::SaveBackup(*b.model, read, blocker / "backups", saved, why));
    EXPECT_FALSE(why.empty());
    // On failure no path is reported.
    EXPECT_TRUE(saved.empty());
}

// --- Through a download ------------------------------------------------------

TEST(FirmwareKeep, AKeyboardThatKeptItsConfigurationIsLeftAlone) {
    for (sim::Model m : kModels) {
        SCOPED_TRACE(nameOf(m));
        Bench b(m);
        b.configure();
        // A snapshot of the simulated keyboard's memory, taken to compare with its state after the
        // download.
        const auto before = memoryOf(b.keyboard);
        const Outcome run = download(b, false);
        EXPECT_EQ(run.end.download, DownloadEnd::Confirmed);
        // Unchanged: with wipeOnUpdate off, the keyboard still held its configuration after the
        // update.
        EXPECT_EQ(run.end.kept, Kept::Unchanged);
        // The keyboard was read once, for the backup, and no write-back ran.
        EXPECT_EQ(run.readings, 1);
        EXPECT_EQ(run.restorings, 0);
        EXPECT_TRUE(run.end.lost.none());
        EXPECT_TRUE(b.keyboard.firmware().complete);
        EXPECT_EQ(memoryOf(b.keyboard), before);
        ASSERT_EQ(b.backups().size(), 1u);
        // The path in the result is the single file in the backup folder.
        EXPECT_EQ(run.end.backup, b.backups()[0]);
        // The message shown to the user names the backup file.
        EXPECT_NE(firmware::keepingText(run.end, "en-US").find(run.end.backup.wstring()),
                  std::wstring::npos);
    }
}

TEST(FirmwareKeep, AWipedKeyboardGetsItsConfigurationBackAndItIsChecked) {
    for (sim::Model m : kModels) {
        SCOPED_TRACE(nameOf(m));
        Bench b(m);
        b.configure();
        const auto before = memoryOf(b.keyboard);
        // wipeOnUpdate set: the keyboard comes back from the update empty.
        const Outcome run = download(b, true);
        EXPECT_EQ(run.end.download, DownloadEnd::Confirmed);
        EXPECT_EQ(run.end.kept, Kept::Restored);
        EXPECT_EQ(run.restorings, 1);
        // What the update took: every slot given, and on a Vanta its colours.
        EXPECT_EQ(run.end.lost.slots.size(), kSlots.size());
        EXPECT_EQ(run.end.lost.colours.size(), b.vanta() ? kColours.size() : 0u);
        // left is empty: the check after the write-back found no difference.
        EXPECT_TRUE(run.end.left.none());
        // The memory is the same as before the download, so the write-back restored everything
        // that was wiped.
        EXPECT_EQ(memoryOf(b.keyboard), before);
        const std::wstring text = firmware::keepingText(run.end, "en-US");
        EXPECT_EQ(text, L"The update had wiped the keyboard's configuration: it was written back "
                        L"from the backup and checked: " +
                            run.end.backup.wstring());
        EXPECT_TRUE(std::filesystem::exists(run.end.backup));
    }
}

TEST(FirmwareKeep, ABackupThatCannotBeTakenSendsNothing) {
    struct Case {
        const char* what;
        bool silent;   // the keyboard does not answer the read
        bool noFolder; // the backup folder cannot be made
        const wchar_t* why;
    };
    // The first case expects an exact reason; the second leaves why null, and only a non-empty
    // reason is checked.
    const Case cases[] = {
        {"the read fails", true, false, L"the keyboard could not be read"},
        {"the folder cannot be made", false, true, nullptr},
    };
    for (sim::Model m : kModels) {
        for (const auto& c : cases) {
            SCOPED_TRACE(nameOf(m) + ", " + c.what);
            Bench b(m);
            b.configure();
            if (c.noFolder) {
                // Points the data folder at a regular file after the Bench has set its own, so the
                // backup folder cannot be made under it.
                const std::filesystem::path blocker = b.data.write("file", "x");
                setenv("VANTACORV_DATA_DIR", blocker.c_str(), 1);
            }
            if (c.silent)
                b.keyboard.setFaults({.silent = true});
            const Outcome run = download(b, false);
            EXPECT_EQ(run.end.kept, Kept::NotTaken);
            EXPECT_EQ(run.end.download, DownloadEnd::Failed);
            // No line was sent and none was rejected: the download stopped before its first line.
            EXPECT_EQ(b.linesSent(), 0u);
            EXPECT_EQ(b.keyboard.firmware().rejected, 0u);
            EXPECT_TRUE(run.end.backup.empty());
            EXPECT_FALSE(run.end.why.empty());
            if (c.why) {
                EXPECT_EQ(run.end.why, c.why);
            }
            const std::wstring text = firmware::keepingText(run.end, "en-US");
            // The message begins with this fixed sentence, and the reason follows in it.
            EXPECT_EQ(text.rfind(L"The keyboard's configuration could not be kept before the "
                                 L"update, so nothing was sent to the keyboard: ",
                                 0),
                      0u);
            EXPECT_NE(text.find(run.end.why), std::wstring::npos);
        }
    }
}

TEST(FirmwareKeep, AWriteBackThatFailsSaysWhereTheBackupIsAndHowToWriteItBack) {
    for (sim::Model m : kModels) {
        SCOPED_TRACE(nameOf(m));
        Bench b(m);
        b.configure();
        // The keyboard stops answering once the write-back begins.
        const Outcome run = download(b, true, [&] { b.keyboard.setFaults({.silent = true}); });
        // The download itself is confirmed; only the write-back failed.
        EXPECT_EQ(run.end.download, DownloadEnd::Confirmed);
        EXPECT_EQ(run.end.kept, Kept::RestoreFailed);
        EXPECT_FALSE(run.end.lost.none());
        ASSERT_TRUE(std::filesystem::exists(run.end.backup));
        const std::wstring path = run.end.backup.wstring();
        // The exact English text names the backup path twice: as the file to open and in the
        // command.
        EXPECT_EQ(firmware::keepingText(run.end, "en-US"),
                  L"The update changed the keyboard's configuration and it could not be written "
                  L"back. The backup: " +
                      path +
                      L"\nTo write it back, open this profile in the program and press WriteKeys "
                      L"(on a Vanta also Write in the backlight window), or run: vantacorv-cli "
                      L"write " +
                      path);
        // The local text names the same file and command.
        const std::wstring local = firmware::keepingText(run.end, "zh-CN");
        // In the other language the command and path appear word for word.
        EXPECT_NE(local.find(L"vantacorv-cli write " + path), std::wstring::npos);
    }
}

// Calls downloadKeepingConfiguration directly, without download(), so no fault is set or changed.
TEST(FirmwareKeep, WithoutABackupOnlyTheDownloadRuns) {
    Bench b(sim::Model::Vanta);
    b.configure();
    std::string image = testing_support::hexImage(20);
    firmware::KeepingOptions options;
    // With backup off, the keyboard is neither read nor written back, and the message is empty.
    options.backup = false;
    int readings = 0;
    options.readingKeyboard = [&] { ++readings; };
    const firmware::KeepingEnd end = firmware::downloadKeepingConfiguration(
        *b.model, image.data(), static_cast<int>(image.size()), options);
    EXPECT_EQ(end.kept, Kept::Skipped);
    EXPECT_EQ(end.download, DownloadEnd::Confirmed);
    EXPECT_EQ(readings, 0);
    EXPECT_TRUE(b.backups().empty());
    EXPECT_EQ(firmware::keepingText(end, "en-US"), L"");
}

} // namespace
