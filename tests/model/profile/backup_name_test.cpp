// SPDX-License-Identifier: GPL-3.0-or-later
// The backup a save keeps beside the profile: a symbolic link at its name is
// replaced, never written through, and a name too long for a backup beside it
// still gets one, under a name that fits.
#include "model/TavoModel.h"
#include "platform/codepage.h"
#include "tests/support/temp_dir.h"

#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <memory>
#include <set>
#include <sstream>

namespace fs = std::filesystem;

namespace {

using testing_support::TempDir;

std::string readBytes(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

std::set<std::string> listing(const fs::path& folder) {
    std::set<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder))
        names.insert(entry.path().filename().string());
    return names;
}

std::unique_ptr<CTavoModel> modelWith(int seed) {
    auto m = std::make_unique<CTavoModel>();
    m->ResetKeySettings();
    for (int k = 1; k < CTavoModel::kKeyRows; ++k)
        m->keyColour[k] = {(k * seed) % 256, seed, 255 - seed};
    return m;
}

bool save(CTavoModel& model, const fs::path& file) {
    return model.SaveProfile(platform::utf8ToWide(file.string()));
}

std::string reason(const CTavoModel& model) {
    return platform::wideToUtf8(model.profileError);
}

TEST(SaveTarget, ALinkAtTheBackupsNameIsReplacedAndWhatItPointsAtIsLeftAlone) {
    TempDir dir;
    auto a = modelWith(1), b = modelWith(2);
    const struct {
        const char* what;
        const char* saveTo;   // in the case's folder
        const char* linkName; // the link at the backup's name
        const char* linkTo;   // what it says
        const char* victim;   // the file or folder it points at, if any
        bool victimExists;
    } cases[] = {
        {"to an unrelated file", "p.pro", "p.pro.bak", "other.txt", "other.txt", true},
        {"to a file not made yet", "p.pro", "p.pro.bak", "made.txt", "made.txt", false},
        {"into a folder that is not there", "p.pro", "p.pro.bak", "missing/p.pro.bak", nullptr,
         false},
        {"to the profile itself", "p.pro", "p.pro.bak", "p.pro", nullptr, true},
        {"to a folder", "p.pro", "p.pro.bak", "sub", "sub", true},
        {"beside a profile reached through a link", "via.pro", "via.pro.bak", "other.txt",
         "other.txt", true},
    };
    int n = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const fs::path folder = dir.folder() / std::to_string(n++);
        fs::create_directory(folder);
        fs::create_directory(folder / "sub");
        std::ofstream(folder / "sub" / "inside") << "mine";
        std::ofstream(folder / "other.txt") << "mine";
        const fs::path file = folder / c.saveTo;
        if (std::string(c.saveTo) == "via.pro") {
            fs::create_directory(folder / "real");
            fs::create_symlink("real/p.pro", file);
        }
        ASSERT_TRUE(save(*a, file)) << reason(*a);
        const std::string bytesA = readBytes(file);
        fs::create_symlink(c.linkTo, folder / c.linkName);

        ASSERT_TRUE(save(*b, file)) << reason(*b);
        EXPECT_NE(readBytes(file), bytesA);
        // The backup stands at its name as a file of its own, with the old
        // profile.
        EXPECT_FALSE(fs::is_symlink(folder / c.linkName));
        EXPECT_TRUE(fs::is_regular_file(folder / c.linkName));
        EXPECT_EQ(readBytes(folder / c.linkName), bytesA);
        // What the link pointed at is as it was.
        EXPECT_EQ(readBytes(folder / "other.txt"), "mine");
        EXPECT_EQ(listing(folder / "sub"), (std::set<std::string>{"inside"}));
        EXPECT_EQ(readBytes(folder / "sub" / "inside"), "mine");
        if (c.victim && !c.victimExists) {
            EXPECT_FALSE(fs::exists(folder / c.victim));
        }
        EXPECT_FALSE(fs::exists(folder / "missing"));
    }
}

// A file name of `length` bytes ending in ".pro": ASCII, or two-byte
// characters (with one ASCII letter where the length is odd).
std::string nameOf(std::size_t length, bool wide) {
    std::string stem;
    while (stem.size() + 4 < length)
        stem += wide && stem.size() + 6 <= length ? "\xc3\xa9" : "a";
    return stem + ".pro";
}

TEST(SaveTarget, ANameTooLongForItsBackupStillGetsOneUnderANameThatFits) {
    TempDir dir;
    auto a = modelWith(1), b = modelWith(2);
    int n = 0;
    for (const bool wide : {false, true}) {
        for (std::size_t length = 230; length <= 255; ++length) {
            const std::string name = nameOf(length, wide);
            ASSERT_EQ(name.size(), length);
            SCOPED_TRACE((wide ? "two-byte characters, " : "ASCII, ") + std::to_string(length) +
                         " bytes");
            const fs::path folder = dir.folder() / std::to_string(n++);
            fs::create_directory(folder);
            ASSERT_TRUE(save(*a, folder / name)) << reason(*a);
            const std::string bytesA = readBytes(folder / name);
            ASSERT_TRUE(save(*b, folder / name)) << reason(*b);
            const std::string bytesB = readBytes(folder / name);

            // The profile and one backup, nothing else.
            auto names = listing(folder);
            ASSERT_EQ(names.size(), 2u);
            ASSERT_EQ(names.count(name), 1u);
            names.erase(name);
            const std::string backup = *names.begin();
            EXPECT_EQ(readBytes(folder / backup), bytesA);
            if (length + 4 <= 255) {
                EXPECT_EQ(backup, name + ".bak");
            } else {
                // Its leading bytes, whole characters, a mark and ".bak".
                EXPECT_LE(backup.size(), 255u);
                ASSERT_GT(backup.size(), 13u);
                const std::string head = backup.substr(0, backup.size() - 13);
                EXPECT_EQ(name.compare(0, head.size(), head), 0) << backup;
                EXPECT_GE(head.size(), 230u);
                EXPECT_EQ(backup.substr(backup.size() - 4), ".bak");
                EXPECT_EQ(backup[head.size()], '~');
                if (wide) {
                    EXPECT_EQ(head.size() % 2, 0u) << "a character cut in half";
                }
            }
            // The next save replaces that backup.
            ASSERT_TRUE(save(*a, folder / name)) << reason(*a);
            EXPECT_EQ(listing(folder).size(), 2u);
            EXPECT_EQ(readBytes(folder / backup), bytesB);
        }
    }

    // Two long names that differ only at their end keep a backup each.
    const fs::path folder = dir.folder() / "pair";
    fs::create_directory(folder);
    const std::string stem(250, 'a');
    for (const char* end : {"1.pro", "2.pro"}) {
        ASSERT_TRUE(save(*a, folder / (stem + end)));
        ASSERT_TRUE(save(*b, folder / (stem + end))) << reason(*b);
    }
    EXPECT_EQ(listing(folder).size(), 4u);
}

} // namespace
