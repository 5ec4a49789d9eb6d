// SPDX-License-Identifier: GPL-3.0-or-later
// The program with a keyboard that goes away: back within the grace period it
// is opened again and the work goes on; away for good, the user is told and
// the program goes on without it, every window and edit as it was, until a
// keyboard of its model is back.
#include "tests/support/gui/key_editor_support.h"

#include "backlight/TavoDialogBkLightSettings.h"
#include "firmware/TavoDialogFirmwareUpdate.h"
#include "layout/ElementIds.h"
#include "model/TavoModel.h"
#include "shell/ProgressWorker.h"
#include "shell/TavoApp.h"
#include "shell/TavoDialogProgress.h"
#include "tests/support/hex_image.h"
#include "tests/support/temp_dir.h"

#include <QAction>
#include <QApplication>
#include <QMenu>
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

const std::wstring kGone = L"Keyboard is not connected\nYour changes are kept. Writing to the "
                           L"keyboard and reading from it can go on once a keyboard of this model "
                           L"is connected again.";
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

// The keyboard is gone: the grace period ran out without it.
bool goneWithin(shell::ScriptedPrompts& prompts, int ms) {
    return QTest::qWaitFor(
        [&] {
            for (const auto& m : prompts.messages)
                if (m.text == kGone)
                    return true;
            return false;
        },
        ms);
}

// A keyboard of the model is back and the program has seen it.
bool backWithin(int ms) {
    return QTest::qWaitFor([] { return !shell::CTavoApp::current()->keyboardGone(); }, ms);
}

QColor pixelAt(MainDlg& main, int id) {
    for (const auto& e : main.elements())
        if (e.id == id && !e.isLabel) {
            QTest::mouseMove(main.windowHandle(), QPoint(60, 480));
            return shell_test::grabImage(main).pixelColor(
                QPoint((e.rect.left + e.rect.right) / 2, e.rect.top + 3));
        }
    ADD_FAILURE() << "no element " << id;
    return {};
}

std::wstring descriptionOf(MainDlg& main, int id) {
    const auto& elements = main.elements();
    for (std::size_t i = 0; i < elements.size(); ++i)
        if (elements[i].id == id && !elements[i].isLabel)
            return main.elementDescription(static_cast<int>(i));
    ADD_FAILURE() << "no element " << id;
    return {};
}

// Away for good, wherever the user is (the main window, another message):
// "Keyboard is not connected" and that the work is kept, then the program
// goes on without it. Nothing is asked, nothing ends; the commands that need
// the keyboard are dimmed and refused without touching anything; a keyboard
// of the model that comes back is taken up by itself, and the edit is
// written. (The program used to end after offering a profile.)
TEST(KeyboardReturn, AKeyboardThatStaysAwayIsReportedAndTheProgramGoesOnWithoutIt) {
    NoPauses noPauses;
    const struct {
        const char* name;
        bool whileAMessageIsUp;
    } cases[] = {{"from the main window", false}, {"while another message is up", true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ProgramRun run;
        run([&](MainDlg& main) {
            g_model.language = "en-US";
            g_model.keyMode[44][1] = MODE_SINGLE;
            g_model.keyHWCode[44][1] = 7;
            g_model.keysNotWritten = 1;
            const QColor lit = pixelAt(main, kWriteKeysButton);
            if (c.whileAMessageIsUp) {
                bool unplugged = false;
                run.prompts.whileShown = [&](const shell::MessageRequest& m) {
                    if (unplugged || m.text != L"OK!")
                        return;
                    unplugged = true;
                    run.attached.reset();
                    EXPECT_TRUE(goneWithin(run.prompts, kEndMs));
                };
                clickCommand(main, kReadCountersButton);
                run.prompts.whileShown = nullptr;
            } else {
                run.attached.reset();
            }
            ASSERT_TRUE(goneWithin(run.prompts, kEndMs));
            QTest::qWait(3 * kGraceMs);
            EXPECT_TRUE(main.isVisible());
            const std::vector<std::wstring> told = c.whileAMessageIsUp
                                                       ? std::vector<std::wstring>{L"OK!", kGone}
                                                       : std::vector<std::wstring>{kGone};
            EXPECT_EQ(shownTexts(run.prompts), told) << "reported once, nothing asked";
            EXPECT_EQ(g_model.keyHWCode[44][1], 7);
            EXPECT_NE(pixelAt(main, kWriteKeysButton), lit) << "drawn as not available";
            EXPECT_EQ(descriptionOf(main, kReadAllButton), kGone) << "and read so";

            // The comparison is offered disabled.
            bool compareOffered = true;
            {
                shell_test::WhileMenuUp whileUp([&](QMenu& menu) {
                    for (QAction* a : menu.actions())
                        if (a->text() == "Compare with keyboard")
                            compareOffered = a->isEnabled();
                    menu.close();
                });
                QTest::mouseClick(main.windowHandle(), Qt::RightButton, {}, QPoint(60, 480));
            }
            EXPECT_FALSE(compareOffered);

            // Each command that needs the keyboard says it is not there and
            // changes nothing.
            for (const int id :
                 {kWriteKeysButton, kReadAllButton, kReadCountersButton, kFirmwareButton}) {
                run.prompts.messages.clear();
                clickCommand(main, id);
                EXPECT_EQ(shownTexts(run.prompts), std::vector<std::wstring>{kGone}) << id;
                EXPECT_EQ(g_model.keyHWCode[44][1], 7) << id;
                EXPECT_EQ(g_model.keysNotWritten, 1) << id;
                EXPECT_TRUE(main.isVisible()) << id;
            }

            // Back: taken up without a word, and the edit is written.
            run.prompts.messages.clear();
            run.attached = std::make_unique<sim::InProcessKeyboard>(*run.keyboard);
            ASSERT_TRUE(backWithin(5000));
            EXPECT_EQ(pixelAt(main, kWriteKeysButton), lit);
            EXPECT_NE(descriptionOf(main, kReadAllButton), kGone);
            EXPECT_TRUE(run.prompts.messages.empty());
            // It may be another keyboard of the model, or have been changed
            // elsewhere: nothing of it is taken as known until it is written.
            EXPECT_TRUE(g_model.slotNotOnKeyboard(1, 0));
            clickCommand(main, kWriteKeysButton);
            EXPECT_EQ(shownTexts(run.prompts), std::vector<std::wstring>{L"OK!!"});
            EXPECT_EQ(g_model.keysNotWritten, 0);
            EXPECT_FALSE(g_model.slotNotOnKeyboard(1, 0));
            EXPECT_NE(run.keyboard->slot(104 + 44 - 1), std::vector<std::uint8_t>{});

            // Gone again and back again: the same, a second time.
            run.prompts.messages.clear();
            run.attached.reset();
            ASSERT_TRUE(goneWithin(run.prompts, kEndMs));
            run.attached = std::make_unique<sim::InProcessKeyboard>(*run.keyboard);
            ASSERT_TRUE(backWithin(5000));
            clickCommand(main, kReadCountersButton);
            EXPECT_EQ(run.prompts.messages.back().text, L"OK!");
        });
    }
}

// A recording finished in an open key editor, and colours set in an open
// backlight window, while the keyboard goes for good: the window stays open
// with what the user did, its own write is refused without closing it, and
// once the keyboard is back the recording is confirmed and written, the
// colours written from the window. (The key editor used to be closed with
// the program, its recording dropped.)
TEST(KeyboardReturn, NothingDoneInAnOpenWindowIsLostWhileTheKeyboardIsAway) {
    NoPauses noPauses;
    ProgramRun run;
    run([&](MainDlg& main) {
        g_model.language = "en-US";
        constexpr int kKey = 40;
        CItemList macro(9);
        g_model.predefinedMacros = libraryWith(L"Macro", macro);
        const int result = editKey(main, kKey, [&](Editor& editor) {
            clickElement(editor, layout::keyeditor::pageTab(2));
            clickElement(editor, layout::keyeditor::kMacroRecordButton);
            ASSERT_TRUE(editor.macroRecording());
            tap(editor, Qt::Key_A, 38);
            tap(editor, Qt::Key_B, 56);
            clickElement(editor, layout::keyeditor::macroRow(layout::keyeditor::kMacroRows - 1));
            ASSERT_FALSE(editor.macroRecording());
            const std::vector<std::wstring> recorded = editor.content(2).items;
            ASSERT_FALSE(recorded.empty());

            run.attached.reset();
            ASSERT_TRUE(goneWithin(run.prompts, kEndMs));
            QTest::qWait(3 * kGraceMs);
            EXPECT_TRUE(editor.isVisible()) << "the editor stays";
            EXPECT_EQ(editor.content(2).items, recorded);

            run.attached = std::make_unique<sim::InProcessKeyboard>(*run.keyboard);
            ASSERT_TRUE(backWithin(5000));
            clickElement(editor, layout::keyeditor::kOkButton);
            EXPECT_FALSE(editor.isVisible());
        });
        EXPECT_EQ(result, shell::IDOK);
        ASSERT_EQ(g_model.keyMode[kKey][0], MODE_MACRO);
        EXPECT_EQ(g_model.keyList[kKey][0].items.front(), L"A Down");
        run.prompts.messages.clear();
        clickCommand(main, kWriteKeysButton);
        EXPECT_EQ(shownTexts(run.prompts), std::vector<std::wstring>{L"OK!!"});
        EXPECT_EQ(g_model.keysNotWritten, 0);

        // The backlight window, its colours set, Write refused while the
        // keyboard is gone, then written from the same window.
        run.prompts.messages.clear();
        constexpr layout::ColorRef kTeal = layout::rgb(0, 0x80, 0x80);
        const bool written = whileModalOf<shell::CTavoDialogBkLightSettings>(
            [&] { clickCommand(main, kBacklightButton); },
            [&](shell::CTavoDialogBkLightSettings& window) {
                run.prompts.colourAnswers = {kTeal};
                clickCommand(window, layout::backlightwin::kSetAllButton);
                const auto colours = window.workingColours();
                run.attached.reset();
                ASSERT_TRUE(goneWithin(run.prompts, kEndMs));
                run.prompts.messages.clear();
                clickCommand(window, layout::backlightwin::kWriteButton);
                EXPECT_EQ(shownTexts(run.prompts), std::vector<std::wstring>{kGone});
                EXPECT_TRUE(window.isVisible()) << "the window stays";
                EXPECT_EQ(window.workingColours(), colours);

                run.attached = std::make_unique<sim::InProcessKeyboard>(*run.keyboard);
                ASSERT_TRUE(backWithin(5000));
                run.prompts.messages.clear();
                clickCommand(window, layout::backlightwin::kWriteButton);
                EXPECT_EQ(shownTexts(run.prompts), std::vector<std::wstring>{L"OK!"});
            });
        EXPECT_TRUE(written);
        EXPECT_EQ(g_model.coloursNotWritten, 0);
        const auto light = run.keyboard->light();
        EXPECT_EQ(light[3 * (kKey - 1) + 1], 0x80);
        EXPECT_EQ(light[3 * (kKey - 1) + 2], 0x80);
    });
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
