// SPDX-License-Identifier: GPL-3.0-or-later
#include "tests/wayland/weston_compositor.h"

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <unistd.h>

namespace wayland_test {

using testing_support::onPath;

bool WestonCompositor::start(std::string& why, int scale) {
    const std::string weston = onPath("weston");
    if (weston.empty() || onPath("weston-screenshooter").empty()) {
        why = "weston or weston-screenshooter is not installed (scripts/setup installs weston)";
        return false;
    }
    // Wayland wants its runtime folder private to the user.
    std::filesystem::permissions(runtime_.folder(), std::filesystem::perms::owner_all,
                                 std::filesystem::perm_options::replace);
    socket_ = "vantacorv-" + std::to_string(::getpid());
    // The desktop on plain black with no panel, nothing on it but the
    // windows; the output is large enough for the shell to place the
    // biggest window wholly on it, also at a scale of 2.
    const std::string config = runtime_.file("weston.ini");
    testing_support::writeFile(config, "[core]\nidle-time=0\n"
                                       "[shell]\nbackground-color=0xff000000\nbackground-image=\n"
                                       "panel-position=none\nlocking=false\n");
    if (!weston_.start({weston, "--backend=headless-backend.so", "--use-pixman", "--width=2600",
                        "--height=1800", "--scale=" + std::to_string(scale), "--socket=" + socket_,
                        "--debug", "--config=" + config},
                       {{"XDG_RUNTIME_DIR", runtime_.path()},
                        {"WAYLAND_DISPLAY", ""},
                        {"WAYLAND_SOCKET", ""},
                        {"DISPLAY", ""}})) {
        why = "weston could not be started";
        return false;
    }
    if (!testing_support::waitForSocket(runtime_.file(socket_), 20000)) {
        why = "weston did not open its socket: " + weston_.errText();
        return false;
    }
    return true;
}

testing_support::Environment WestonCompositor::clientEnvironment() const {
    return {{"XDG_RUNTIME_DIR", runtime_.path()},
            {"WAYLAND_DISPLAY", socket_},
            {"QT_QPA_PLATFORM", "wayland"},
            {"DISPLAY", ""},
            // No client-side decorations: the window is frameless anyway, and
            // a plugin's differences stay out of the picture.
            {"QT_WAYLAND_DISABLE_WINDOWDECORATION", "1"}};
}

QImage WestonCompositor::capture(std::string& why) const {
    // weston-screenshooter writes its PNG into its working folder.
    const testing_support::TempDir shots;
    auto env = clientEnvironment();
    env.push_back({"SHOTS", shots.path()});
    const auto r = testing_support::runProcess(
        {"/bin/sh", "-c", "cd \"$SHOTS\" && exec weston-screenshooter"}, env, 20000);
    for (const auto& entry : std::filesystem::directory_iterator(shots.folder()))
        if (entry.path().extension() == ".png") {
            QImage image(QString::fromStdString(entry.path().string()));
            if (!image.isNull())
                return image.convertToFormat(QImage::Format_RGB32);
        }
    why = "weston-screenshooter wrote no picture (exit " + std::to_string(r.exitCode) +
          "): " + r.out + r.err;
    return {};
}

} // namespace wayland_test
