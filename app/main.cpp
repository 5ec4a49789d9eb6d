// SPDX-License-Identifier: GPL-3.0-or-later
// vantacorv: the keyboard configurator. With --simulate it runs on a
// simulated keyboard inside the process; with VANTACORV_SIM set it also lists
// the keyboards of vantacorv-sim daemons.
#include "shell/FamilyList.h"
#include "shell/PrintedPrompts.h"
#include "shell/StartLanguage.h"
#include "shell/TavoApp.h"
#include "shell/UserSettings.h"
#include "startup/StartOptions.h"
#include "widgets/FontWarmup.h"
#include "xml/XmlSafeWrite.h"

#include "platform/codepage.h"
#include "platform/hid.h"
#include "platform/manual.h"
#include "platform/native_path.h"
#include "platform/output_check.h"
#include "platform/shown_text.h"
#include "sim/inprocess.h"
#include "sim/sim_keyboard.h"
#include "sim/sim_options.h"

#include <QApplication>
#include <array>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <utility>

namespace {

int usage(const shell::StartOptions& options) {
    if (!options.error.empty())
        std::fprintf(stderr, "vantacorv: %s\n", platform::shownText(options.error).c_str());
    std::fputs(shell::startUsage().c_str(), options.help ? stdout : stderr);
    return options.help ? platform::finishStandardOutput("vantacorv", 0) : 2;
}

bool unset(const char* name) {
    const char* value = std::getenv(name);
    return !value || !*value;
}

// The counters a --counters file gives the simulated keyboard; false, with
// the reason on standard error, for a file that cannot be read or used.
bool readCounters(const std::string& path,
                  std::array<std::uint32_t, sim::SimKeyboard::kKeys>& counters) {
    std::ifstream in(path, std::ios::binary);
    const std::string text{std::istreambuf_iterator<char>(in), {}};
    std::string error = in.bad() || !in.is_open() ? "cannot be read" : "";
    if (error.empty() && sim::parseCounterList(text, counters, error))
        return true;
    std::fprintf(stderr, "vantacorv: --counters %s: %s\n", platform::shownText(path).c_str(),
                 error.c_str());
    return false;
}

} // namespace

int main(int argc, char** argv) {
    platform::holdStandardDescriptors();
    // The command line is judged before the window system is opened, so that
    // --help, --version and mistakes need no display.
    const shell::StartOptions options = shell::parseStartOptions({argv + 1, argv + argc});
    if (options.help || !options.error.empty())
        return usage(options);
    if (options.version) {
        std::fputs(platform::manual::versionLine("vantacorv").c_str(), stdout);
        return platform::finishStandardOutput("vantacorv", 0);
    }

    // Where the screenshot goes is checked before anything is shown or read
    // from a keyboard (the counts window reads the counters first).
    if (std::wstring why;
        !options.screenshot.empty() && !xmlfile::checkReplaceable(options.screenshot, why)) {
        std::fprintf(stderr, "vantacorv: The screenshot could not be written to %s (%s)\n",
                     options.screenshot.c_str(), platform::wideToUtf8(why).c_str());
        return 1;
    }

    // Without a display Qt would abort. A screenshot needs none: its window
    // is drawn off screen (a platform the user named still wins).
    if (unset("DISPLAY") && unset("WAYLAND_DISPLAY") && unset("QT_QPA_PLATFORM") &&
        !options.platformNamed) {
        if (options.screenshot.empty()) {
            std::fputs("vantacorv: no display to show the window on: set DISPLAY or "
                       "WAYLAND_DISPLAY, or use --screenshot, which needs none\n",
                       stderr);
            return 1;
        }
        ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
    }

    // The font configuration loads while the display connects.
    shell::FontWarmup fonts;
    QApplication qt(argc, argv);
    fonts.wait();

    std::unique_ptr<sim::SimKeyboard> keyboard;
    std::unique_ptr<sim::InProcessKeyboard> attached;
    if (!options.simulate.empty()) {
        // The simulated keyboard is the only one the program sees.
        platform::hidSetSystemDevicesEnabled(false);
        // The start options took a simulator model name of the traits table.
        sim::Model model = sim::Model::Vanta;
        sim::modelFromName(options.simulate, model);
        keyboard = std::make_unique<sim::SimKeyboard>(model);
        if (!options.counters.empty()) {
            std::array<std::uint32_t, sim::SimKeyboard::kKeys> counters{};
            if (!readCounters(options.counters, counters))
                return 2;
            keyboard->setCounters(counters);
        }
        attached = std::make_unique<sim::InProcessKeyboard>(*keyboard);
    }

    shell::CTavoApp::Services services;
    // A screenshot run never waits on a message box: what it would have
    // asked goes to standard error, and the run fails.
    shell::PrintedPrompts printed;
    if (!options.screenshot.empty())
        services.prompts = &printed;
    family::fillAll(services);
    shell::CTavoApp app(std::move(services));
    app.startLanguage = shell::startLanguage(
        options.language, shell::UserSettings::instance().language(), QLocale::system().language());
    app.firstPaintExit = options.firstPaintExit;
    // File names are bytes: never through text, which would change those
    // that are not UTF-8.
    app.startProfile = platform::widePath(options.profile);
    app.screenshotPath = options.screenshot;
    app.screenshotWindow = options.screenshotWindow;
    app.InitInstance();
    if (printed.printed() > 0)
        return 1;
    // A measuring run (--first-paint-exit) prints its results.
    return platform::finishStandardOutput("vantacorv", app.exitCode());
}
