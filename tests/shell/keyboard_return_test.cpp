// SPDX-License-Identifier: GPL-3.0-or-later
// The program with a keyboard that goes away: back within the grace period it
// is opened again and the work goes on; away for good, the user is told and
// offered to save before the program ends, whatever else is on the screen.
#include "key_editor_support.h"

#include "ElementIds.h"
#include "ProgressWorker.h"
#include "TavoApp.h"
#include "TavoDialogFirmwareUpdate.h"
#include "TavoDialogProgress.h"
#include "TavoModel.h"
#include "support/hex_image.h"
#include "support/temp_dir.h"

#include <QApplication>
#include <QTimer>
#include <QtTest/QTest>
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace {

using namespace key_editor_test;
using namespace layout::mainwin;

const std::wstring kNotConnected = L"Keyboard is not connected";
const std::wstring kSaveQuestion = L"Save configuration file of key??";
const std::wstring kWriteFailed = L"Writing the key settings to the keyboard failed. Check the "
                                  L"keyboard's connection and try again.";

// Operations run without their pauses.
struct NoPauses {
    NoPauses() {
        shell::setProgressSleep([](int) {});
    }
    ~NoPauses() { shell::setProgressSleep(nullptr); }
};

// The modal window of type W once it is shown, handed to act.
template <typename W> void whenShown(std::function<void(W&)> act) {
    auto* timer = new QTimer;
    timer->setInterval(10);
    QObject::connect(timer, &QTimer::timeout, [timer, act] {
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* window = qobject_cast<W*>(w); window && window->isVisible()) {
                timer->stop();
                timer->deleteLater();
                act(*window);
                return;
            }
    });
    timer->start();
}

// The keyboard was unplugged: the presence poll notices within a second, and
// the grace period then runs out.
bool endsWithin(MainDlg& main, int ms) {
    return QTest::qWaitFor([&] { return !main.isVisible(); }, ms);
}

constexpr int kEndMs = 1500 + 10 * kGraceMs;

TEST(KeyboardReturn, AWriteCutShortByALeavingKeyboardFailsAndRunsAgainOnceItIsBack) {
    NoPauses noPauses;
    // Reports of the key write: its first record, one in the middle, the
    // version request that confirms it.
    for (const std::uint64_t at : {1u, 100u, 210u}) {
        SCOPED_TRACE(::testing::Message() << "left at report " << at);
        ProgramRun run;
        run([&](MainDlg& main) {
            g_model.language = "en-US";
            g_model.keyMode[30][0] = MODE_SINGLE;
            g_model.keyHWCode[30][0] = 5;
            clickCommand(main, kWriteKeysButton);
            ASSERT_EQ(shownTexts(run.prompts), std::vector<std::wstring>{L"OK!!"});
            const auto first = run.keyboard->slot(29);

            g_model.keyHWCode[30][0] = 6;
            run.keyboard->setTiming({.restartMs = 300});
            run.keyboard->setFaults({.leaveAfter = run.keyboard->reportsTaken() + at});
            run.prompts.messages.clear();
            clickCommand(main, kWriteKeysButton);
            EXPECT_EQ(shownTexts(run.prompts), std::vector<std::wstring>{kWriteFailed});
            EXPECT_EQ(g_model.keysNotWritten, 1);

            // Back after its restart: no word of it, and the write goes through.
            ASSERT_TRUE(run.attached->waitAttached(true, 5000));
            QTest::qWait(3 * kGraceMs);
            run.prompts.messages.clear();
            clickCommand(main, kWriteKeysButton);
            EXPECT_EQ(shownTexts(run.prompts), std::vector<std::wstring>{L"OK!!"});
            EXPECT_EQ(g_model.keysNotWritten, 0);
            EXPECT_NE(run.keyboard->slot(29), first);
            EXPECT_TRUE(main.isVisible());
        });
    }
}

// Pulled and pushed back while nothing ran, quicker than any look or after
// the window noticed it gone: the next operation does not fail on the handle
// that died.
TEST(KeyboardReturn, UnpluggedAndBackWhileIdleTheNextOperationWorks) {
    NoPauses noPauses;
    for (const int awayMs : {0, 600}) {
        SCOPED_TRACE(::testing::Message() << "away " << awayMs << " ms");
        ProgramRun run;
        run([&](MainDlg& main) {
            g_model.language = "en-US";
            run.attached.reset();
            QTest::qWait(awayMs);
            run.attached = std::make_unique<sim::InProcessKeyboard>(*run.keyboard);
            QTest::qWait(1500);
            EXPECT_TRUE(run.prompts.messages.empty());
            clickCommand(main, kReadCountersButton);
            EXPECT_EQ(shownTexts(run.prompts), std::vector<std::wstring>{L"OK!"});
            EXPECT_TRUE(main.isVisible());
        });
    }
}

// Away for good: "Keyboard is not connected", then the Exit button's offer
// to save; only a save that did not happen keeps the program open.
TEST(KeyboardReturn, AKeyboardThatStaysAwayIsReportedAndTheConfigurationOfferedToAProfile) {
    testing_support::TempDir dir;
    const std::wstring profile = std::filesystem::path(dir.file("kept.pro")).wstring();
    const struct Case {
        const char* name;
        std::vector<int> answers;
        std::optional<std::wstring> file;
        bool ends;
    } cases[] = {
        {"no to saving", {shell::IDOK, shell::IDNO}, std::nullopt, true},
        {"saved", {shell::IDOK, shell::IDYES}, profile, true},
        {"the save dialog cancelled", {shell::IDOK, shell::IDYES}, std::nullopt, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ProgramRun run;
        run.prompts.messageAnswers.assign(c.answers.begin(), c.answers.end());
        if (c.file)
            run.prompts.fileAnswers.push_back(c.file);
        run([&](MainDlg& main) {
            g_model.language = "en-US";
            g_model.keyMode[44][1] = MODE_SINGLE;
            g_model.keyHWCode[44][1] = 7;
            run.attached.reset();
            EXPECT_EQ(endsWithin(main, kEndMs), c.ends);
            EXPECT_EQ(shownTexts(run.prompts),
                      (std::vector<std::wstring>{kNotConnected, kSaveQuestion}));
            if (c.ends) {
                EXPECT_EQ(main.result(), QDialog::Rejected);
                return;
            }
            // Still there with the configuration; the keyboard comes back and
            // is used.
            EXPECT_EQ(g_model.keyHWCode[44][1], 7);
            run.attached = std::make_unique<sim::InProcessKeyboard>(*run.keyboard);
            QTest::qWait(1500);
            run.prompts.messages.clear();
            clickCommand(main, kReadCountersButton);
            EXPECT_EQ(shownTexts(run.prompts), std::vector<std::wstring>{L"OK!"});
        });
        if (c.file) {
            CTavoModel loaded;
            ASSERT_TRUE(loaded.LoadProfile(*c.file));
            EXPECT_EQ(loaded.keyHWCode[44][1], 7);
        }
    }
}

// The keyboard goes for good while the user reads another message: the
// report and the offer to save still come, then everything ends.
TEST(KeyboardReturn, AKeyboardLostWhileAnotherMessageIsUpIsStillOfferedToAProfile) {
    NoPauses noPauses;
    testing_support::TempDir dir;
    const std::wstring profile = std::filesystem::path(dir.file("kept.pro")).wstring();
    ProgramRun run;
    // Answered as they close: the two asked while "OK!" is up come first.
    run.prompts.messageAnswers = {shell::IDOK, shell::IDYES, shell::IDOK};
    run.prompts.fileAnswers.push_back(profile);
    bool unplugged = false;
    run([&](MainDlg& main) {
        g_model.language = "en-US";
        g_model.keyMode[9][0] = MODE_SINGLE;
        g_model.keyHWCode[9][0] = 11;
        run.prompts.whileShown = [&](const shell::MessageRequest& m) {
            if (unplugged || m.text != L"OK!")
                return;
            unplugged = true;
            run.attached.reset();
            EXPECT_TRUE(QTest::qWaitFor([&] { return run.prompts.messages.size() > 2; }, kEndMs));
        };
        clickCommand(main, kReadCountersButton);
        EXPECT_TRUE(endsWithin(main, kEndMs));
        EXPECT_EQ(main.result(), QDialog::Rejected);
    });
    EXPECT_EQ(shownTexts(run.prompts),
              (std::vector<std::wstring>{L"OK!", kNotConnected, kSaveQuestion}));
    CTavoModel loaded;
    ASSERT_TRUE(loaded.LoadProfile(profile));
    EXPECT_EQ(loaded.keyHWCode[9][0], 11);
}

// Edit, cancel a read, update the firmware, unplug and replug, leave: the
// edits are there at every step and reach the profile saved at the end.
TEST(KeyboardReturn, AWalkThroughThatLosesNothing) {
    // Pauses long enough for the progress window to be closed part-way.
    shell::setProgressSleep(
        [](int) { std::this_thread::sleep_for(std::chrono::milliseconds(150)); });
    testing_support::TempDir dir;
    const std::wstring profile = std::filesystem::path(dir.file("end.pro")).wstring();
    const std::string image = dir.file("731RV(XRGB)WP_1.bin");
    std::ofstream(image, std::ios::binary) << testing_support::hexImage(40);
    ProgramRun run;
    run([&](MainDlg& main) {
        g_model.language = "en-US";
        run.keyboard->setTiming({.restartMs = 300});
        const auto edited = [] {
            return g_model.keyMode[20][0] == MODE_SINGLE && g_model.keyHWCode[20][0] == 17 &&
                   g_model.keyHWCode[21][1] == 18;
        };
        g_model.keyMode[20][0] = MODE_SINGLE;
        g_model.keyHWCode[20][0] = 17;

        // A ReadAll closed part-way, and an edit while its worker runs on.
        whenShown<shell::CTavoDialogProgress>(
            [](shell::CTavoDialogProgress& progress) { click(progress, QPoint(343, 27)); });
        clickCommand(main, kReadAllButton);
        EXPECT_TRUE(run.prompts.messages.empty()) << "the read was not cancelled";
        g_model.keyMode[21][1] = MODE_SINGLE;
        g_model.keyHWCode[21][1] = 18;
        shell::waitForDeviceOperations();
        QCoreApplication::processEvents();
        EXPECT_TRUE(edited());

        // The firmware, from its window; the keyboard restarts on it.
        run.prompts.fileAnswers.push_back(std::filesystem::path(image).wstring());
        whenShown<shell::CTavoDialogFirmwareUpdate>([&](shell::CTavoDialogFirmwareUpdate& w) {
            clickCommand(w, layout::firmwarewin::kChooseFileButton);
            clickCommand(w, layout::firmwarewin::kUpdateButton);
            EXPECT_TRUE(QTest::qWaitFor([&] { return !w.downloading(); }, 10000));
            clickCommand(w, layout::firmwarewin::kCloseButton);
        });
        clickCommand(main, kFirmwareButton);
        ASSERT_FALSE(run.prompts.messages.empty());
        EXPECT_EQ(run.prompts.messages.back().text.rfind(L"The Firmware is downloaded", 0), 0u);
        EXPECT_TRUE(run.keyboard->firmware().complete);
        QTest::qWait(1500);
        EXPECT_TRUE(main.isVisible());
        EXPECT_TRUE(edited());

        // The keyboard on its new firmware takes the keys.
        run.prompts.messages.clear();
        clickCommand(main, kWriteKeysButton);
        EXPECT_EQ(shownTexts(run.prompts), std::vector<std::wstring>{L"OK!!"});

        // Unplugged and plugged back in.
        run.attached.reset();
        QTest::qWait(400);
        run.attached = std::make_unique<sim::InProcessKeyboard>(*run.keyboard);
        QTest::qWait(1500);
        run.prompts.messages.clear();
        clickCommand(main, kReadCountersButton);
        EXPECT_EQ(shownTexts(run.prompts), std::vector<std::wstring>{L"OK!"});

        // Leaving with a changed key: not written, saved.
        g_model.keyHWCode[21][1] = 19;
        g_model.keysNotWritten = 1;
        run.prompts.messages.clear();
        run.prompts.messageAnswers = {shell::IDYES, shell::IDYES};
        run.prompts.fileAnswers.push_back(profile);
        clickCommand(main, kExitButton);
        EXPECT_FALSE(main.isVisible());
    });
    shell::setProgressSleep(nullptr);
    CTavoModel saved;
    ASSERT_TRUE(saved.LoadProfile(profile));
    EXPECT_EQ(saved.keyHWCode[20][0], 17);
    EXPECT_EQ(saved.keyHWCode[21][1], 19);
}

} // namespace
