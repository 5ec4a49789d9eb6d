// SPDX-License-Identifier: GPL-3.0-or-later
// Undo and redo on the main window: every confirmed change is one step, a
// hundred of them go back to the start and forward again byte for byte (as
// the profile saved at each point holds them), the steps carry their names,
// and the not-written marks follow while the keyboard keeps what it was given.
#include "tests/support/gui/key_editor_support.h"

#include "keytables/KeyTables.h"
#include "layout/ElementIds.h"
#include "mainwindow/ConfigHistory.h"
#include "model/TavoModel.h"
#include "tests/support/process.h"
#include "tests/support/temp_dir.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QMenu>
#include <QTimer>
#include <QtTest/QTest>
#include <gtest/gtest.h>

namespace {

using namespace key_editor_test;
using namespace layout::keyeditor;

// Assigns the captured key to keyIndex through the editor, confirmed with OK.
void assignByEditor(MainDlg& main, int keyIndex, int qtKey) {
    const int result = editKey(main, keyIndex, [&](Editor& editor) {
        clickElement(editor, kSingleCaptureButton);
        tap(editor, qtKey);
        clickElement(editor, kOkButton);
    });
    EXPECT_EQ(result, shell::IDOK);
}

std::string profileBytes(const testing_support::TempDir& dir) {
    const std::string path = dir.file("now.pro");
    EXPECT_TRUE(g_model.SaveProfile(std::wstring(path.begin(), path.end())));
    return testing_support::readFile(path);
}

// The window's shortcuts answer while it is the active window.
void keyChord(MainDlg& main, int key, Qt::KeyboardModifiers modifiers) {
    main.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&main));
    QTest::keyClick(&main, static_cast<Qt::Key>(key), modifiers);
    QCoreApplication::processEvents();
}

TEST(UndoHistory, AHundredStepsGoBackToTheStartAndForwardAgainByteForByte) {
    ProgramRun run;
    run([&](MainDlg& main) {
        testing_support::TempDir dir;
        std::vector<std::string> at{profileBytes(dir)};
        for (int i = 1; i <= 100; ++i) {
            if (i % 10 == 0) {
                clickCommand(main, layout::mainwin::kClearButton);
            } else {
                if (i % 25 == 0)
                    clickCommand(main, layout::mainwin::kLayerSwitch); // not a step
                assignByEditor(main, 1 + (i * 7) % 104, Qt::Key_A + i % 26);
            }
            at.push_back(profileBytes(dir));
        }
        ASSERT_EQ(main.history().steps(), 100);

        for (int i = 100; i >= 1; --i) {
            keyChord(main, Qt::Key_Z, Qt::ControlModifier);
            ASSERT_TRUE(profileBytes(dir) == at[i - 1]) << "after undoing step " << i;
        }
        EXPECT_FALSE(main.history().canUndo());
        for (int i = 1; i <= 100; ++i) {
            // Both redo chords.
            if (i % 2)
                keyChord(main, Qt::Key_Y, Qt::ControlModifier);
            else
                keyChord(main, Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier);
            ASSERT_TRUE(profileBytes(dir) == at[i]) << "after redoing step " << i;
        }
        EXPECT_FALSE(main.history().canRedo());
    });
}

int indexOfCap(const wchar_t* cap) {
    for (const auto& key : keytables::kCatalogue)
        if (std::wstring(key.cap) == cap)
            return key.index;
    return -1;
}

// The first two entries of the main window's context menu (undo and redo),
// read while it is up.
std::vector<QString> contextMenuTexts(MainDlg& main) {
    std::vector<QString> texts;
    QTimer::singleShot(50, [&] {
        if (auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget())) {
            for (QAction* a : menu->actions().mid(0, 2))
                texts.push_back(a->text() + (a->isEnabled() ? "" : " (off)"));
            menu->close();
        }
    });
    QContextMenuEvent event(QContextMenuEvent::Mouse, QPoint(5, 5), main.mapToGlobal(QPoint(5, 5)));
    QCoreApplication::sendEvent(&main, &event);
    return texts;
}

TEST(UndoHistory, StepsAreNamedAndTheMarksFollowWhileTheKeyboardKeepsItsWrite) {
    ProgramRun run;
    run([&](MainDlg& main) {
        g_model.language = "en-US";
        const int a = indexOfCap(L"A");
        ASSERT_GT(a, 0);
        EXPECT_EQ(contextMenuTexts(main), (std::vector<QString>{"Undo (off)", "Redo (off)"}));

        clickCommand(main, layout::mainwin::kLayerSwitch);
        assignByEditor(main, a, Qt::Key_B);
        EXPECT_EQ(main.history().undoText(), "Undo: key A, Fn layer");
        clickCommand(main, layout::mainwin::kWriteKeysButton);
        ASSERT_EQ(g_model.keysNotWritten, 0);
        const auto written = run.keyboard->slot(104 + a - 1);

        clickCommand(main, layout::mainwin::kClearButton);
        EXPECT_EQ(g_model.keysNotWritten, 1);
        EXPECT_TRUE(g_model.slotNotOnKeyboard(a, 1));
        EXPECT_EQ(contextMenuTexts(main), (std::vector<QString>{"Undo: Clear", "Redo (off)"}));

        // Back to what was written: nothing left to write.
        keyChord(main, Qt::Key_Z, Qt::ControlModifier);
        EXPECT_EQ(g_model.keysNotWritten, 0);
        EXPECT_FALSE(g_model.slotNotOnKeyboard(a, 1));
        EXPECT_EQ(main.history().redoText(), "Redo: Clear");
        // Further back than the write: the keyboard still holds the write.
        keyChord(main, Qt::Key_Z, Qt::ControlModifier);
        EXPECT_EQ(g_model.keysNotWritten, 1);
        EXPECT_TRUE(g_model.slotNotOnKeyboard(a, 1));
        EXPECT_EQ(run.keyboard->slot(104 + a - 1), written);
        keyChord(main, Qt::Key_Y, Qt::ControlModifier);
        EXPECT_EQ(g_model.keysNotWritten, 0);

        // An editor closed with Cancel, or OK with nothing changed, is no step.
        const int steps = main.history().steps();
        editKey(main, a, [&](Editor& editor) { editor.reject(); });
        EXPECT_EQ(main.history().steps(), steps);
        // A new step forgets what could have been redone.
        assignByEditor(main, a, Qt::Key_C);
        EXPECT_FALSE(main.history().canRedo());
    });
}

} // namespace
