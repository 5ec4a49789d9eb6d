// SPDX-License-Identifier: GPL-3.0-or-later
// The vantacorv program as a user starts it: on its own simulated keyboard,
// on a simulator daemon, and with a wrong command line.
#include "model/heatmap/HeatRamp.h"
#include "tests/support/byte_names.h"
#include "tests/support/process.h"

#include "shell/UserSettings.h"

#include <QImage>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>

namespace {

using testing_support::binPath;
using testing_support::runProcess;

const testing_support::Environment kOffscreen = {{"QT_QPA_PLATFORM", "offscreen"}};

TEST(Program, ShowsItsMainWindowOnASimulatedKeyboardOfEachModel) {
    for (const char* model : {"vanta", "corv"}) {
        const auto r = runProcess({binPath("vantacorv"), "--simulate", model, "--first-paint-exit"},
                                  kOffscreen);
        EXPECT_EQ(r.exitCode, 0) << model << ": " << r.err;
        EXPECT_NE(r.out.find("first-paint ms="), std::string::npos) << model;
    }
}

// What the program prints for a measuring run is its result: printed to a
// full device, the run fails with the reason.
TEST(Program, MeasurementsThatCannotBeWrittenAreAFailure) {
    const auto r = runProcess({"/bin/sh", "-c", "exec \"$0\" \"$@\" >/dev/full",
                               binPath("vantacorv"), "--simulate", "corv", "--first-paint-exit"},
                              kOffscreen);
    EXPECT_EQ(r.exitCode, 1) << r.err;
    // The write that failed was flushed at once; its reason is gone by the end.
    EXPECT_NE(r.err.find("vantacorv: standard output could not be written: an earlier write to "
                         "it failed\n"),
              std::string::npos)
        << r.err;
}

// Without a keyboard the program says so at once, with what helps (it used
// to say nothing for eleven seconds). A run that shows nothing ends there,
// as a failure.
TEST(Program, WithoutAKeyboardSaysSoAtOnceWithWhatHelps) {
    testing_support::TempDir dir;
    auto env = kOffscreen;
    env.push_back({"VANTACORV_SIM", dir.file("nothing.sock")});
    env.push_back({"VANTACORV_SIM_ONLY", "1"});
    const auto started = std::chrono::steady_clock::now();
    const auto r = runProcess({binPath("vantacorv"), "--screenshot", dir.file("shot.png")}, env);
    const auto took = std::chrono::steady_clock::now() - started;
    EXPECT_EQ(r.exitCode, 1) << r.err;
    EXPECT_NE(r.err.find("Keyboard is not connected!"), std::string::npos) << r.err;
    EXPECT_NE(r.err.find("vantacorv --simulate vanta"), std::string::npos) << r.err;
    EXPECT_FALSE(std::filesystem::exists(dir.file("shot.png")));
    // A bound far from the old eleven seconds, loose enough for a sanitizer run.
    EXPECT_LT(took, std::chrono::seconds(6));
}

TEST(Program, UsesASimulatorDaemonNamedInTheEnvironment) {
    testing_support::TempDir dir;
    testing_support::BackgroundProcess daemon;
    ASSERT_TRUE(daemon.start({binPath("vantacorv-sim"), "--model", "corv", "--socket",
                              dir.file("sim.sock"), "--state", dir.file("sim.state")}));
    auto env = kOffscreen;
    env.push_back({"VANTACORV_SIM", dir.file("sim.sock")});
    // The daemon may take a moment to serve; detection waits for it.
    const auto r = runProcess({binPath("vantacorv"), "--first-paint-exit"}, env, 30000);
    EXPECT_EQ(r.exitCode, 0) << r.err;
    EXPECT_NE(r.out.find("first-paint ms="), std::string::npos);
}

TEST(Program, RendersItsMainWindowWithAProfileOpenedAtStart) {
    testing_support::TempDir dir;
    // The space bar (key 70) gets a key on the top layer; its neighbour
    // keeps none.
    std::ofstream(dir.file("space.pro"))
        << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n<VantaCorv><CurrentSettings>"
           "<KEY ID=\"70\" Level=\"0\" Mode=\"1\" HWCode=\"4\"/></CurrentSettings></VantaCorv>";
    const std::string shot = dir.file("main.png");
    const auto r = runProcess({binPath("vantacorv"), "--simulate", "vanta", "--profile",
                               dir.file("space.pro"), "--screenshot", shot},
                              kOffscreen);
    ASSERT_EQ(r.exitCode, 0) << r.err;
    const QImage image(QString::fromStdString(shot));
    ASSERT_EQ(image.size(), QSize(1270, 672));
    // An assigned key is drawn from the selected look, its neighbour not.
    const QColor space = image.pixelColor(330, 440), altKey = image.pixelColor(600, 440);
    EXPECT_NE(space, altKey);
    EXPECT_GT(space.blue(), space.red() + 40) << "the accent of an assigned key";
}

TEST(Program, RendersTheKeyEditorInEnglishWithoutTheColourKey) {
    testing_support::TempDir dir;
    const std::string shot = dir.file("editor.png");
    const auto r = runProcess({binPath("vantacorv"), "--simulate", "corv", "--lang", "en-US",
                               "--screenshot", shot, "--screenshot-window", "key:43"},
                              kOffscreen);
    ASSERT_EQ(r.exitCode, 0) << r.err;
    const QImage image(QString::fromStdString(shot));
    ASSERT_FALSE(image.isNull());
    EXPECT_EQ(image.size(), QSize(600, 372)); // the key editor, not the main window
    // The corner lies outside the window's shape.
    EXPECT_EQ(image.pixelColor(0, 0).alpha(), 0);
    EXPECT_EQ(image.pixelColor(300, 200).alpha(), 255);
}

// The press counts window as the user guide's picture of it is made: the
// simulated keyboard's counters from a file, the window as a counter read
// opens it.
TEST(Program, RendersThePressCountsWindowWithCountersFromAFile) {
    testing_support::TempDir dir;
    std::string counters;
    for (int k = 1; k <= 104; ++k)
        counters += k == 70 ? "9000, " : "1, ";
    std::ofstream(dir.file("counts.txt")) << counters;
    const std::string shot = dir.file("counts.png");
    const auto r = runProcess({binPath("vantacorv"), "--simulate", "vanta", "--counters",
                               dir.file("counts.txt"), "--lang", "en-US", "--screenshot", shot,
                               "--screenshot-window", "counts"},
                              kOffscreen);
    ASSERT_EQ(r.exitCode, 0) << r.err;
    const QImage image(QString::fromStdString(shot));
    ASSERT_FALSE(image.isNull());
    EXPECT_LT(image.width(), 1270) << "the counts window, not the main window";
    // The space bar, a wide key, alone in the hottest colour (the scale's
    // end shows it too, on a few pixels).
    const heatmap::Rgb hot = heatmap::rampColour(1.0);
    int hotPixels = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            hotPixels += image.pixelColor(x, y) == QColor(hot.r, hot.g, hot.b);
    EXPECT_GT(hotPixels, 1000);
}

// Without VANTACORV_CONFIG_DIR the settings go where the documents say,
// $XDG_CONFIG_HOME/VantaCorv/VantaCorv.conf (they used to go to a VantaCorv.ini
// there, which no document names).
TEST(Program, KeepsItsSettingsInTheFileTheDocumentsName) {
    testing_support::TempDir dir;
    const std::string profile = dir.file("kept.pro");
    std::ofstream(profile) << "<VantaCorv><CurrentSettings></CurrentSettings></VantaCorv>";
    auto env = kOffscreen;
    env.push_back({"VANTACORV_CONFIG_DIR", ""});
    env.push_back({"XDG_CONFIG_HOME", dir.file("xdg")});
    const auto r = runProcess({binPath("vantacorv"), "--simulate", "vanta", "--lang", "en-US",
                               "--screenshot", dir.file("shot.png"), profile},
                              env);
    ASSERT_EQ(r.exitCode, 0) << r.err;
    const std::string kept = dir.file("xdg/VantaCorv/VantaCorv.conf");
    ASSERT_TRUE(std::filesystem::is_regular_file(kept));
    EXPECT_NE(testing_support::readFile(kept).find("kept.pro"), std::string::npos);
    EXPECT_FALSE(std::filesystem::exists(dir.file("xdg/VantaCorv/VantaCorv.ini")));
}

// File names from the command line and the environment reach the system as
// they were given, byte for byte: the profile opened at start (never the one
// a text conversion of its name would reach), the screenshot written, the
// settings folder and the recent profile it keeps.
TEST(Program, NamesThatAreNotUtf8ReachTheFilesTheyName) {
    testing_support::TempDir dir;
    const std::string space =
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n<VantaCorv><CurrentSettings>"
        "<KEY ID=\"70\" Level=\"0\" Mode=\"1\" HWCode=\"4\"/></CurrentSettings></VantaCorv>";
    const std::string empty = "<VantaCorv><CurrentSettings></CurrentSettings></VantaCorv>";
    const auto shoot = [&](const std::string& profile, const std::string& shot,
                           const std::string& config) {
        std::vector<std::string> argv = {
            binPath("vantacorv"), "--simulate", "vanta", "--lang", "en-US", "--screenshot", shot};
        if (!profile.empty())
            argv.push_back(profile);
        auto env = kOffscreen;
        env.push_back({"VANTACORV_CONFIG_DIR", config});
        return runProcess(argv, env);
    };
    const auto picture = [](const std::string& path) {
        return QImage::fromData(QByteArray::fromStdString(testing_support::readFile(path)), "PNG");
    };
    ASSERT_EQ(shoot("", dir.file("none.png"), dir.file("conf")).exitCode, 0);
    const QImage none = picture(dir.file("none.png"));
    ASSERT_FALSE(none.isNull());
    int round = 0;
    for (const auto& name : testing_support::byteNames()) {
        SCOPED_TRACE(name.what);
        const std::string n = std::to_string(++round);
        const std::string profile = dir.file(n + name.bytes + ".pro");
        std::ofstream(profile) << space;
        // What the name would turn into holds a profile without the key.
        const std::string replaced = testing_support::replacedName(name.bytes);
        if (replaced != name.bytes)
            std::ofstream(dir.file(n + replaced + ".pro")) << empty;
        const std::string shot = dir.file(n + "shot" + name.bytes + ".png");
        const std::string config = dir.file(n + "conf" + name.bytes);
        const auto r = shoot(profile, shot, config);
        EXPECT_EQ(r.exitCode, 0) << r.err;
        ASSERT_TRUE(std::filesystem::is_regular_file(shot));
        const QImage shown = picture(shot);
        EXPECT_FALSE(shown.isNull());
        EXPECT_NE(shown, none) << "the profile's key is drawn";
        // The recent profile is kept, as bytes, in the folder named.
        const std::string kept = config + "/VantaCorv.conf";
        ASSERT_TRUE(std::filesystem::is_regular_file(kept));
        std::filesystem::copy_file(kept, dir.file(n + "copy.conf"));
        auto& settings = shell::UserSettings::instance();
        settings.setStore(QString::fromStdString(dir.file(n + "copy.conf")));
        const auto recent = settings.recentProfiles();
        settings.setStore(QString::fromLocal8Bit(std::getenv("VANTACORV_CONFIG_DIR")) +
                          "/VantaCorv.conf");
        EXPECT_EQ(recent, std::vector<std::string>{profile});
        if (replaced != name.bytes) {
            EXPECT_FALSE(std::filesystem::exists(dir.file(n + "shot" + replaced + ".png")));
            EXPECT_FALSE(std::filesystem::exists(dir.file(n + "conf" + replaced)));
        }
        // A file it cannot read is named with its bytes written out.
        const auto gone = runProcess({binPath("vantacorv"), "--simulate", "vanta", "--counters",
                                      dir.file(n + "gone" + name.bytes)},
                                     kOffscreen);
        EXPECT_EQ(gone.exitCode, 2);
        EXPECT_NE(gone.err.find("vantacorv: --counters " + dir.file(n + "gone" + name.shown) +
                                ": cannot be read\n"),
                  std::string::npos)
            << gone.err;
    }
}

// A profile named on the command line opens at start, bare as the desktop
// hands over a file opened with the program, or after --profile; a bad one
// is refused the same way either.
TEST(Program, OpensTheProfileItsCommandLineNames) {
    testing_support::TempDir dir;
    std::ofstream(dir.file("space.pro"))
        << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n<VantaCorv><CurrentSettings>"
           "<KEY ID=\"70\" Level=\"0\" Mode=\"1\" HWCode=\"4\"/></CurrentSettings></VantaCorv>";
    std::ofstream(dir.file("bad.pro")) << "<VantaCorv><CurrentSettings><KEY";
    const auto shoot = [&](std::vector<std::string> args, const std::string& shot) {
        std::vector<std::string> argv = {binPath("vantacorv"), "--simulate", "vanta", "--lang",
                                         "en-US"};
        argv.insert(argv.end(), args.begin(), args.end());
        argv.insert(argv.end(), {"--screenshot", dir.file(shot)});
        return runProcess(argv, kOffscreen);
    };
    const auto named = shoot({"--profile", dir.file("space.pro")}, "named.png");
    const auto bare = shoot({dir.file("space.pro")}, "bare.png");
    const auto none = shoot({}, "none.png");
    ASSERT_EQ(named.exitCode, 0) << named.err;
    ASSERT_EQ(bare.exitCode, 0) << bare.err;
    ASSERT_EQ(none.exitCode, 0) << none.err;
    const QImage picture(QString::fromStdString(dir.file("bare.png")));
    ASSERT_FALSE(picture.isNull());
    EXPECT_EQ(picture, QImage(QString::fromStdString(dir.file("named.png"))));
    EXPECT_NE(picture, QImage(QString::fromStdString(dir.file("none.png"))));

    for (const bool flag : {false, true}) {
        std::vector<std::string> args = {dir.file("bad.pro")};
        if (flag)
            args.insert(args.begin(), "--profile");
        const auto r = shoot(args, "bad.png");
        EXPECT_EQ(r.exitCode, 1) << flag;
        EXPECT_NE(r.err.find("The profile could not be opened"), std::string::npos) << r.err;
        EXPECT_NE(r.err.find(dir.file("bad.pro")), std::string::npos) << r.err;
    }
}

// The first start speaks the desktop's language: the local texts on a Korean
// or Chinese desktop, English on any other. Later starts speak the language
// last chosen with the language button; --lang wins over both.
TEST(Program, StartsInTheLanguageChosenLastElseInTheDesktops) {
    testing_support::TempDir dir;
    int runs = 0;
    // The same fonts whatever the locale, so that the pictures differ only
    // by their texts.
    const auto shoot = [&](const std::string& locale, const std::string& remembered,
                           const std::string& lang) {
        const testing_support::TempDir config;
        if (!remembered.empty()) {
            auto& settings = shell::UserSettings::instance();
            settings.setStore(QString::fromStdString(config.file("VantaCorv.conf")));
            settings.setLanguage(QString::fromStdString(remembered));
            settings.setStore(QString::fromLocal8Bit(std::getenv("VANTACORV_CONFIG_DIR")) +
                              "/VantaCorv.conf");
        }
        const std::string shot = dir.file(std::to_string(++runs) + ".png");
        std::vector<std::string> argv = {binPath("vantacorv"), "--simulate", "corv", "--screenshot",
                                         shot};
        if (!lang.empty())
            argv.insert(argv.end(), {"--lang", lang});
        const auto r = runProcess(argv, {{"QT_QPA_PLATFORM", "offscreen"},
                                         {"LC_ALL", locale},
                                         {"LANG", locale},
                                         {"LC_MESSAGES", ""},
                                         {"LANGUAGE", ""},
                                         {"FC_LANG", "en"},
                                         {"VANTACORV_CONFIG_DIR", config.path()}});
        EXPECT_EQ(r.exitCode, 0) << r.err;
        return QImage(QString::fromStdString(shot));
    };
    const QImage local = shoot("C", "", "zh-CN"), english = shoot("C", "", "en-US");
    ASSERT_FALSE(local.isNull());
    ASSERT_NE(local, english);
    const struct {
        const char* locale;
        const char* remembered;
        const char* lang;
        bool local;
    } cases[] = {
        {"ko_KR.UTF-8", "", "", true},           {"zh_CN.UTF-8", "", "", true},
        {"de_DE.UTF-8", "", "", false},          {"en_US.UTF-8", "", "", false},
        {"ko_KR.UTF-8", "en-US", "", false},     {"en_US.UTF-8", "zh-CN", "", true},
        {"ko_KR.UTF-8", "en-US", "zh-CN", true}, {"de_DE.UTF-8", "zh-CN", "en-US", false},
    };
    for (const auto& c : cases)
        EXPECT_TRUE(shoot(c.locale, c.remembered, c.lang) == (c.local ? local : english))
            << c.locale << ", remembered " << c.remembered << ", --lang " << c.lang;
}

// The README's screenshot needs no display, and a screenshot run never waits
// on a message box: what it cannot do ends it with a message and exit 1.
TEST(Program, AScreenshotNeedsNoDisplayAndNeverWaitsOnAMessage) {
    testing_support::TempDir dir;
    std::ofstream(dir.file("bad.pro")) << "<VantaCorv><CurrentSettings><KEY";
    const testing_support::Environment noDisplay = {
        {"DISPLAY", ""}, {"WAYLAND_DISPLAY", ""}, {"QT_QPA_PLATFORM", ""}};
    struct Case {
        const char* name;
        std::vector<std::string> extra;
        std::string shot;
        int exitCode;
        const char* err;
    };
    const Case cases[] = {
        {"no display", {}, dir.file("plain.png"), 0, ""},
        {"a refused profile",
         {"--profile", dir.file("bad.pro")},
         dir.file("refused.png"),
         1,
         "The profile could not be opened"},
        {"an unwritable picture",
         {},
         dir.file("no-such-folder/shot.png"),
         1,
         "The screenshot could not be written"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<std::string> argv = {binPath("vantacorv"), "--simulate", "corv", "--lang",
                                         "en-US"};
        argv.insert(argv.end(), c.extra.begin(), c.extra.end());
        argv.insert(argv.end(), {"--screenshot", c.shot});
        const auto r = runProcess(argv, noDisplay, 60000);
        EXPECT_EQ(r.exitCode, c.exitCode) << r.err;
        EXPECT_NE(r.err.find(c.err), std::string::npos) << r.err;
        EXPECT_EQ(QImage(QString::fromStdString(c.shot)).isNull(), c.exitCode != 0);
    }
}

// A picture the disk took only part of is a failure, and the file at its
// name stays as it was (here the file size limit cuts it short where a full
// disk would).
TEST(Program, AScreenshotCutShortIsAFailureAndTheFileThereStays) {
    testing_support::TempDir dir;
    const testing_support::Environment noDisplay = {
        {"DISPLAY", ""}, {"WAYLAND_DISPLAY", ""}, {"QT_QPA_PLATFORM", ""}};
    auto shoot = [&](const std::string& shot, const std::string& limit) {
        return runProcess({"/bin/sh", "-c", "trap '' XFSZ; " + limit + " exec \"$0\" \"$@\"",
                           binPath("vantacorv"), "--simulate", "corv", "--lang", "en-US",
                           "--screenshot", shot},
                          noDisplay, 60000);
    };
    const auto whole = shoot(dir.file("whole.png"), "");
    ASSERT_EQ(whole.exitCode, 0) << whole.err;
    const std::size_t size = testing_support::readFile(dir.file("whole.png")).size();
    ASSERT_GT(size, 1024u);
    // Blocks of 512 bytes: the picture's last block does not fit.
    const std::string limit = "ulimit -f " + std::to_string((size - 1) / 512) + ";";

    testing_support::writeFile(dir.file("old.png"), "the picture that was there");
    for (const char* name : {"old.png", "new.png"}) {
        SCOPED_TRACE(name);
        const auto cut = shoot(dir.file(name), limit);
        EXPECT_EQ(cut.exitCode, 1) << cut.err;
        EXPECT_NE(cut.err.find("The screenshot could not be written to " + dir.file(name)),
                  std::string::npos)
            << cut.err;
    }
    EXPECT_EQ(testing_support::readFile(dir.file("old.png")), "the picture that was there");
    EXPECT_EQ(dir.entries(), 2u) << "whole.png and old.png, nothing cut short";
}

TEST(Program, AnswersHelpAndRefusesAWrongCommandLine) {
    struct Case {
        std::vector<std::string> args;
        int exitCode;
        const char* text;
    };
    const Case cases[] = {
        {{"--help"}, 0, "usage: vantacorv"},
        {{"--simulate", "keyboard"}, 2, "unknown model for --simulate: keyboard"},
        {{"--simulate"}, 2, "--simulate needs a model"},
        {{"--frobnicate"}, 2, "unknown argument: --frobnicate"},
        {{"--profile"}, 2, "--profile needs a file"},
        {{"--screenshot="}, 2, "--screenshot needs a file"},
        {{"--screenshot-window", "key:105"}, 2, "unknown window for --screenshot-window: key:105"},
        {{"--screenshot-window=key:"}, 2, "unknown window for --screenshot-window: key:"},
        {{"--screenshot-window", "keys"}, 2, "unknown window for --screenshot-window: keys"},
        {{"--lang", "ko-KR"}, 2, "unknown language for --lang: ko-KR"},
        {{"--lang"}, 2, "--lang needs a language"},
        {{"--counters", "counts.txt"}, 2, "--counters needs --simulate"},
        {{"--simulate", "vanta", "--counters", "/no/such/counts.txt"},
         2,
         "--counters /no/such/counts.txt: cannot be read"},
        {{"a.pro", "b.pro"}, 2, "one profile at a time: a.pro and b.pro"},
    };
    for (const auto& c : cases) {
        std::vector<std::string> argv = {binPath("vantacorv")};
        argv.insert(argv.end(), c.args.begin(), c.args.end());
        const auto r = runProcess(argv, kOffscreen);
        EXPECT_EQ(r.exitCode, c.exitCode) << c.args[0];
        EXPECT_NE((r.out + r.err).find(c.text), std::string::npos) << r.out << r.err;
    }
}

} // namespace
