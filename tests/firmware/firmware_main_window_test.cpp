// SPDX-License-Identifier: GPL-3.0-or-later
// The firmware update inside the running program: the main window's watch
// for a keyboard that left must not end the program while a download waits
// for the keyboard's restart, however long the restart takes within the
// download's own wait.
#include "tests/support/gui/key_editor_support.h"

#include "firmware/TavoDialogFirmwareUpdate.h"
#include "layout/ElementIds.h"
#include "model/TavoModel.h"
#include "tests/support/hex_image.h"
#include "tests/support/temp_dir.h"

#include <QApplication>
#include <QTimer>
#include <QtTest/QTest>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

namespace {

using namespace key_editor_test;

TEST(FirmwareInTheProgram, ARestartLongerThanTheGraceIsWaitedForAndConfirmed) {
    testing_support::TempDir dir;
    const std::string image = dir.file("731RV(XRGB)WP_1.bin");
    std::ofstream(image, std::ios::binary) << testing_support::hexImage(40);
    // Away for many times the run's grace period (and past the presence
    // poll's second).
    constexpr int kRestartMs = 10 * kGraceMs + 1000;
    ProgramRun run;
    run([&](MainDlg& main) {
        g_model.language = "en-US";
        run.keyboard->setTiming({.restartMs = kRestartMs});
        run.prompts.fileAnswers.push_back(std::filesystem::path(image).wstring());
        bool sawConfirming = false;
        auto* timer = new QTimer(&main);
        timer->setInterval(10);
        QObject::connect(timer, &QTimer::timeout, [&, timer] {
            for (QWidget* w : QApplication::topLevelWidgets()) {
                auto* window = qobject_cast<shell::CTavoDialogFirmwareUpdate*>(w);
                if (!window || !window->isVisible())
                    continue;
                timer->stop();
                clickCommand(*window, layout::firmwarewin::kChooseFileButton);
                clickCommand(*window, layout::firmwarewin::kUpdateButton);
                EXPECT_TRUE(QTest::qWaitFor(
                    [&] {
                        sawConfirming = sawConfirming || window->confirming();
                        return !window->downloading();
                    },
                    3 * kRestartMs));
                clickCommand(*window, layout::firmwarewin::kCloseButton);
                return;
            }
        });
        timer->start();
        clickCommand(main, layout::mainwin::kFirmwareButton);
        EXPECT_TRUE(sawConfirming);
        ASSERT_EQ(run.prompts.messages.size(), 1u);
        EXPECT_EQ(run.prompts.messages[0].text.rfind(L"The Firmware is downloaded", 0), 0u);
        EXPECT_EQ(run.attached->departures(), 1);
        // Back, the keyboard is not reported as gone later either.
        QTest::qWait(1500);
        EXPECT_TRUE(main.isVisible());
        EXPECT_EQ(run.prompts.messages.size(), 1u);
    });
}

} // namespace
