// SPDX-License-Identifier: GPL-3.0-or-later
// The program's main window on a real Wayland compositor, as the compositor
// shows it: weston ignores a window mask, so the corners cut away by the
// colour key must come out transparent, never in the key. Each test starts a
// headless weston of its own and captures its output with the screenshooter;
// at an output scale of 2 the window must fill twice the pixels each way with
// the skin drawn for that ratio, not an enlarged one.
#include "tests/wayland/weston_compositor.h"

#include "tests/support/process.h"

#include <QColor>
#include <QImage>
#include <chrono>
#include <cstdlib>
#include <gtest/gtest.h>
#include <thread>

namespace {

using testing_support::binPath;

// The main window's colour key, 0xFF0000 as a COLORREF.
const QRgb kMainKey = qRgb(0, 0, 255);

bool nearKey(QRgb pixel, QRgb key) {
    return std::abs(qRed(pixel) - qRed(key)) < 60 && std::abs(qGreen(pixel) - qGreen(key)) < 60 &&
           std::abs(qBlue(pixel) - qBlue(key)) < 60;
}

// The bounding box of the pixels that are not the desktop's black.
QRect shownArea(const QImage& shot) {
    QRect box;
    for (int y = 0; y < shot.height(); ++y)
        for (int x = 0; x < shot.width(); ++x)
            if ((shot.pixel(x, y) & 0xFFFFFF) != 0)
                box |= QRect(x, y, 1, 1);
    return box;
}

// The window as the program draws it at a device pixel ratio, transparent
// outside its shape.
QImage reference(const std::string& model, int scale, const testing_support::TempDir& dir) {
    const std::string file = dir.file(model + "-reference.png");
    const auto r = testing_support::runProcess(
        {binPath("vantacorv"), "--simulate", model, "--screenshot", file},
        {{"QT_QPA_PLATFORM", "offscreen"}, {"QT_SCALE_FACTOR", std::to_string(scale)}});
    EXPECT_EQ(r.exitCode, 0) << r.err;
    return QImage(QString::fromStdString(file)).convertToFormat(QImage::Format_ARGB32);
}

struct Screen {
    const char* model;
    int scale;
};

class SkinShapeOnWayland : public ::testing::TestWithParam<Screen> {};

TEST_P(SkinShapeOnWayland, MainWindowShowsNoColourKey) {
    const std::string model = GetParam().model;
    const int scale = GetParam().scale;
    wayland_test::WestonCompositor weston;
    std::string why;
    if (!weston.start(why, scale))
        GTEST_SKIP() << "SKIP: " << why;
    const testing_support::TempDir dir;
    const QImage drawn = reference(model, scale, dir);
    ASSERT_FALSE(drawn.isNull());
    ASSERT_EQ(drawn.size(), QSize(1270, 672) * scale);

    testing_support::BackgroundProcess program;
    ASSERT_TRUE(
        program.start({binPath("vantacorv"), "--simulate", model}, weston.clientEnvironment()));
    // Shown once the whole window is on the output; a few more frames may
    // follow the first, so the window must stay the same over two captures.
    QImage shot;
    QRect area;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    for (QImage previous; std::chrono::steady_clock::now() < deadline;) {
        shot = weston.capture(why);
        ASSERT_FALSE(shot.isNull()) << why;
        area = shownArea(shot);
        if (area.size() == drawn.size() && shot == previous)
            break;
        previous = shot;
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
    }
    ASSERT_EQ(area.size(), drawn.size()) << "the window never showed whole: " << program.errText();

    int keyed = 0, matching = 0, inside = 0, nearKeyOutside = 0;
    for (int y = 0; y < shot.height(); ++y)
        for (int x = 0; x < shot.width(); ++x)
            keyed += (shot.pixel(x, y) & 0xFFFFFF) == (kMainKey & 0xFFFFFF);
    for (int y = 0; y < drawn.height(); ++y)
        for (int x = 0; x < drawn.width(); ++x) {
            const QRgb want = drawn.pixel(x, y);
            const QRgb got = shot.pixel(area.topLeft() + QPoint(x, y));
            if (qAlpha(want) == 255) {
                ++inside;
                matching += std::abs(qRed(want) - qRed(got)) +
                                std::abs(qGreen(want) - qGreen(got)) +
                                std::abs(qBlue(want) - qBlue(got)) <=
                            24;
            } else {
                nearKeyOutside += nearKey(got, kMainKey);
            }
        }
    EXPECT_EQ(keyed, 0) << "pixels of the colour key on the output";
    EXPECT_EQ(nearKeyOutside, 0) << "pixels close to the key where the window is cut away";
    // The skin itself is there: almost every pixel inside the shape as drawn.
    EXPECT_GT(matching, inside * 9 / 10) << matching << " of " << inside;
    EXPECT_LT(inside, drawn.width() * drawn.height()) << "the skin has no corners to cut away";
}

INSTANTIATE_TEST_SUITE_P(Screens, SkinShapeOnWayland,
                         ::testing::Values(Screen{"vanta", 1}, Screen{"corv", 1},
                                           Screen{"vanta", 2}),
                         [](const auto& info) {
                             return std::string(info.param.model) + "AtScale" +
                                    std::to_string(info.param.scale);
                         });

} // namespace
