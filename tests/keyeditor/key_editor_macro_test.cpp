// SPDX-License-Identifier: GPL-3.0-or-later
// The key editor's macro page, driven with real clicks and key events:
// recordings with their pauses and limits, the play settings and their
// corrections, the pause editor, the step list's context menu, the two pause
// styles, and a macro written to the simulated keyboard and read back.
#include "tests/support/gui/key_editor_support.h"

#include "layout/ElementIds.h"
#include "model/TavoModel.h"
#include "platform/hook.h"
#include "shell/ProgressWorker.h"
#include "shell/TavoApp.h"
#include "widgets/SkinScrollBar.h"

#include <QApplication>
#include <QLineEdit>
#include <QTimer>
#include <QtTest/QSpontaneKeyEvent>
#include <QtTest/QTest>
#include <gtest/gtest.h>

namespace {

using namespace key_editor_test;
using namespace layout::keyeditor;
using Names = std::vector<std::wstring>;

// Tests for the key editor's macro page, built from a few helpers. macroOf builds a macro entry
// and editMacro makes it the library's only entry before opening the key's editor on the macro
// page. Clock feeds the recorder a time the test advances by hand, so every recorded pause is an
// exact number of milliseconds. Each test checks three places: the visible rows and scroll range,
// the library entry the editor stores, and what g_model holds after OK. The round-trip test adds
// macroBlock to build the 64-byte slot the simulated keyboard is expected to hold after a write.
constexpr int kMacroTab = pageTab(2);
// The library's last row, past its entries: a click there only ends what
// runs or is open.
constexpr int kSpareRow = macroRow(kMacroRows - 1);

// The texts the English menu's mouse commands insert; the left button's press and release both
// show as kLeft.
const std::wstring kLeft = L"Mouse Key Left";
const std::wstring kRight = L"Mouse Key Right";
const std::wstring kWheelDown = L"Mouse Wheel Dn";

// Gives every step an empty sub-list so items and subLists have the same length. The default delay
// of 30 is the value the settings test expects the pause edit to show.
CItemList macroOf(const Names& steps, bool autoPause = false, int delay = 30) {
    CItemList list(9);
    list.items = steps;
    list.subLists.assign(steps.size(), CItemList(9));
    list.IsAutoInterval = autoPause;
    list.Delay = delay;
    return list;
}

// The rows from kFirstStepRow down, which is the scrolled window of steps rather than the whole
// list; tests compare it with nineRows(...).
Names stepRows(Editor& editor) {
    return rowTexts(editor, kFirstStepRow);
}

// Across these tests the maximum is the step count plus 8, so an empty list gives 8 and three
// steps give 11.
int stepBarMaximum(Editor& editor) {
    return editor.scrollBar(Editor::kContentBar)->scrollInfo().nMax;
}

// The hook's clock, in milliseconds, set by the test.
struct Clock {
    // Tests add milliseconds to now between key events, so the pause between two events is the sum
    // added, e.g. 120 between a press and a release gives "<120 ms>".
    std::int64_t now = 1000;
    void attach(Editor& editor) {
        // The counter reads now through this pointer, so the Clock has to outlive every key event
        // the editor records with it.
        editor.keyCapture().setCounter([this] { return now; }, 1000);
    }
};

// The release of a key held long enough to repeat reaches the hook once no
// repeat press follows it: a moment later, or at the next click.
void waitForHeldRelease() {
    // qWait keeps the event loop running for 100 ms, so a release held back to check for a repeat
    // can reach the hook before the test reads the rows.
    QTest::qWait(100);
}

// Types text over the edit's text, as a user does; an empty text clears it.
void typeInto(QLineEdit* edit, const QString& text) {
    // Focus and a full selection first, so the typed text replaces the old text instead of being
    // added to it.
    edit->setFocus();
    edit->selectAll();
    // keyClicks with an empty string sends no keys and would leave the old text, so Backspace
    // deletes the selection instead.
    if (text.isEmpty())
        QTest::keyClick(edit, Qt::Key_Backspace);
    else
        QTest::keyClicks(edit, text);
}

void rightClick(Editor& editor, int id) {
    // A right-button click at the element's centre opens the step list's context menu, whose
    // answer is scripted through run.prompts.
    QTest::mouseClick(&editor, Qt::RightButton, {}, editor.centreOf(id));
}

// Opens key keyIndex's editor on the macro page with one macro in the
// library, and runs drive in it.
int editMacro(MainDlg& main, int keyIndex, const CItemList& macro,
              const std::function<void(Editor&)>& drive) {
    // Replaces the whole library, so sub-list 0 of library(2) is always this macro inside drive.
    // The return value is editKey's result, which a test compares with shell::IDOK.
    g_model.predefinedMacros = libraryWith(L"Macro", macro);
    return editKey(main, keyIndex, [&](Editor& editor) {
        // The editor opens on another page, so the tab is clicked before drive runs.
        clickElement(editor, kMacroTab);
        drive(editor);
    });
}

// --- Recording -------------------------------------------------------------------

TEST(KeyEditorMacro, RecordsPressesAndReleasesWithThePausesBetweenThem) {
    // Each case's keys lambda sends its events while moving the clock; steps is the exact list
    // expected afterwards, pauses included.
    const struct {
        const char* what;
        bool autoPause;
        std::function<void(Editor&, Clock&)> keys;
        Names steps;
    } cases[] = {
        {"A pressed and released",
         false,
         [](Editor& e, Clock& c) {
             sendKey(e, QEvent::KeyPress, Qt::Key_A, 38);
             c.now += 120;
             sendKey(e, QEvent::KeyRelease, Qt::Key_A, 38);
         },
         {L"A Down", L"<120 ms>", L"A UP"}},
        {"A held, repeating its press: the pause is the time it was held",
         false,
         [](Editor& e, Clock& c) {
             sendKey(e, QEvent::KeyPress, Qt::Key_A, 38);
             // Three repeats 500 ms apart and the release 70 ms later: 3 × 500 + 70 = 1570 ms, and
             // the repeats add no steps of their own.
             for (int i = 0; i < 3; ++i) {
                 c.now += 500;
                 sendKey(e, QEvent::KeyPress, Qt::Key_A, 38, {}, true);
             }
             c.now += 70;
             sendKey(e, QEvent::KeyRelease, Qt::Key_A, 38);
             // The release follows a repeated press, so it only reaches the hook after this wait.
             waitForHeldRelease();
         },
         {L"A Down", L"<1570 ms>", L"A UP"}},
        {"A held, repeated as a release and a press each time",
         false,
         [](Editor& e, Clock& c) {
             sendKey(e, QEvent::KeyPress, Qt::Key_A, 38);
             for (int i = 0; i < 3; ++i) {
                 c.now += 500;
                 // Some systems report a repeat as a release plus a press; both are marked as
                 // repeats and must also add no steps.
                 sendKey(e, QEvent::KeyRelease, Qt::Key_A, 38, {}, true);
                 sendKey(e, QEvent::KeyPress, Qt::Key_A, 38, {}, true);
             }
             c.now += 70;
             sendKey(e, QEvent::KeyRelease, Qt::Key_A, 38);
             waitForHeldRelease();
         },
         {L"A Down", L"<1570 ms>", L"A UP"}},
        {"a release whose press came before the start gives no step",
         false,
         [](Editor& e, Clock& c) {
             // C's press came before the recording started, so its release is dropped, and the 40
             // ms before B's press count toward no pause.
             sendKey(e, QEvent::KeyRelease, Qt::Key_C, 54);
             c.now += 40;
             sendKey(e, QEvent::KeyPress, Qt::Key_B, 56);
             c.now += 10;
             sendKey(e, QEvent::KeyRelease, Qt::Key_B, 56);
         },
         {L"B Down", L"<10 ms>", L"B UP"}},
        {"two keys overlapping; a pause longer than 16 bits is cut",
         false,
         [](Editor& e, Clock& c) {
             sendKey(e, QEvent::KeyPress, Qt::Key_Control, 37);
             // 200000 ms does not fit in 16 bits, so the recorded pause is cut to 65535.
             c.now += 200000;
             sendKey(e, QEvent::KeyPress, Qt::Key_C, 54);
             c.now += 5;
             // Both releases arrive at the same clock time, which gives the "<0 ms>" pause between
             // them.
             sendKey(e, QEvent::KeyRelease, Qt::Key_Control, 37);
             sendKey(e, QEvent::KeyRelease, Qt::Key_C, 54);
         },
         {L"Left CONTROL Down", L"<65535 ms>", L"C Down", L"<5 ms>", L"Left CONTROL UP", L"<0 ms>",
          L"C UP"}},
        {"with the automatic pause no pauses are recorded",
         true,
         [](Editor& e, Clock& c) {
             // With the automatic pause the 120 ms wait records nothing, and the repeated press
             // adds no second "A Down".
             sendKey(e, QEvent::KeyPress, Qt::Key_A, 38);
             c.now += 120;
             sendKey(e, QEvent::KeyPress, Qt::Key_A, 38, {}, true);
             sendKey(e, QEvent::KeyRelease, Qt::Key_A, 38);
             tap(e, Qt::Key_B, 56);
         },
         {L"A Down", L"A UP", L"B Down", L"B UP"}},
    };
    for (const auto& c : cases) {
        ProgramRun run;
        run([&](MainDlg& main) {
            g_model.language = "en-US";
            // The entry held other steps and its own play settings.
            CItemList old = macroOf({L"X Down", L"<5 ms>", L"X UP"}, c.autoPause, 400);
            if (c.autoPause)
                old = macroOf({L"X Down", L"X UP"}, true, 400);
            // Values no recording would set, checked on the assigned macro after OK.
            old.Cycles = 7;
            old.PlayMode = 2;
            const int result = editMacro(main, 21, old, [&](Editor& editor) {
                Clock clock;
                clock.attach(editor);
                clickElement(editor, kMacroRecordButton);
                // ASSERT returns from this lambda only; the code after drive still runs.
                ASSERT_TRUE(editor.macroRecording()) << c.what;
                EXPECT_TRUE(editor.hookInstalled()) << c.what;
                EXPECT_TRUE(editor.element(kMacroRecordButton)->selected) << c.what;
                EXPECT_FALSE(editor.element(kMacroRecordLabel)->textVisible) << c.what;
                EXPECT_TRUE(editor.element(kMacroStopLabel)->textVisible) << c.what;
                // A new recording starts empty: nine blank rows and a scroll maximum of 8.
                EXPECT_EQ(stepRows(editor), nineRows({})) << c.what;
                EXPECT_EQ(stepBarMaximum(editor), 8) << c.what;

                c.keys(editor, clock);
                EXPECT_EQ(stepRows(editor), nineRows(c.steps)) << c.what;
                // The scroll range grows with the step count, e.g. three steps give 11.
                EXPECT_EQ(stepBarMaximum(editor), static_cast<int>(c.steps.size()) + 8) << c.what;

                clickElement(editor, kOkButton); // stops the recording only
                EXPECT_TRUE(editor.isVisible()) << c.what;
                EXPECT_FALSE(editor.macroRecording()) << c.what;
                EXPECT_FALSE(platform::keyboardHookInstalled()) << c.what;
                EXPECT_FALSE(editor.element(kMacroRecordButton)->selected) << c.what;
                EXPECT_TRUE(editor.element(kMacroRecordLabel)->textVisible) << c.what;
                EXPECT_FALSE(editor.element(kMacroStopLabel)->textVisible) << c.what;
                // The library entry is already updated here, before the editor closes.
                EXPECT_EQ(editor.library(2).GetSubList(0).items, c.steps)
                    << c.what << ": stored when the recording stops";
                // A key pressed after the recording has stopped must change nothing.
                tap(editor, Qt::Key_Z);
                EXPECT_EQ(editor.content(2).items, c.steps) << c.what << ": nothing after";
                // The second OK closes the editor, since the first only stopped the recording.
                clickElement(editor, kOkButton);
            });
            EXPECT_EQ(result, shell::IDOK) << c.what;
            // The macro the editor assigned, read from index 0 of key 21's list.
            const CItemList& assigned = g_model.keyList[21][0];
            EXPECT_EQ(g_model.keyMode[21][0], MODE_MACRO) << c.what;
            // A macro assignment leaves no hardware code on the key.
            EXPECT_EQ(g_model.keyHWCode[21][0], 0) << c.what;
            EXPECT_EQ(assigned.items, c.steps) << c.what;
            // A recording keeps the play settings.
            EXPECT_EQ(assigned.Cycles, 7) << c.what;
            EXPECT_EQ(assigned.PlayMode, 2) << c.what;
            EXPECT_EQ(assigned.Delay, 400) << c.what;
            EXPECT_EQ(assigned.IsAutoInterval, c.autoPause) << c.what;
            ASSERT_EQ(g_model.predefinedMacros.Count(), 1) << c.what;
            // The library entry and the key's assignment must hold the same content.
            EXPECT_TRUE(g_model.predefinedMacros.GetSubList(0).SameContent(assigned)) << c.what;
        });
    }
}

TEST(KeyEditorMacro, AClickRightAfterAKeyIsReleasedEndsTheRecordingAfterTheRelease) {
    const struct {
        const char* what;
        bool repeated;
    } cases[] = {{"a key tapped", false}, {"a key held until it repeated", true}};
    for (const auto& c : cases) {
        ProgramRun run;
        run([&](MainDlg& main) {
            g_model.language = "en-US";
            editMacro(main, 21, macroOf({}), [&](Editor& editor) {
                Clock clock;
                clock.attach(editor);
                clickElement(editor, kMacroRecordButton);
                sendKey(editor, QEvent::KeyPress, Qt::Key_A, 38);
                if (c.repeated)
                    sendKey(editor, QEvent::KeyPress, Qt::Key_A, 38, {}, true);
                clock.now += 900;
                // Released and clicked at once: the click comes before the
                // hook's message is handled.
                QKeyEvent release(QEvent::KeyRelease, Qt::Key_A, {}, 38, 0, 0);
                release.setTimestamp(900000);
                QSpontaneKeyEvent::setSpontaneous(&release);
                QApplication::sendEvent(&editor, &release);
                // The click lands before the deferred release is handled, yet "A UP" must appear
                // with its 900 ms pause, so the release is taken before the recording ends.
                clickElement(editor, kSpareRow);
                EXPECT_FALSE(editor.macroRecording()) << c.what;
                EXPECT_EQ(editor.content(2).items, (Names{L"A Down", L"<900 ms>", L"A UP"}))
                    << c.what;
                // The stored entry must hold the same steps as the editor's content.
                EXPECT_EQ(editor.library(2).GetSubList(0).items, editor.content(2).items) << c.what;
                clickElement(editor, kOkButton);
            });
        });
    }
}

TEST(KeyEditorMacro, ARecordingNeedsAnEntryAndEndsWithAnyClick) {
    ProgramRun run;
    run([&](MainDlg& main) {
        // With an empty library the record button has no entry to record into.
        g_model.predefinedMacros.Clear();
        editKey(main, 22, [&](Editor& editor) {
            clickElement(editor, kMacroTab);
            // Without an entry the click starts nothing and installs no hook, and keys typed
            // afterwards add no steps.
            clickElement(editor, kMacroRecordButton);
            EXPECT_FALSE(editor.macroRecording());
            EXPECT_FALSE(editor.hookInstalled());
            tap(editor, Qt::Key_A);
            EXPECT_TRUE(editor.content(2).IsEmpty());

            clickElement(editor, kNewMacroButton); // New: the name editor opens
            EXPECT_TRUE(editor.inPlaceEditorOpen());
            // A click on the spare row closes the name editor, which creates the entry.
            clickElement(editor, kSpareRow);
            EXPECT_EQ(editor.library(2).Count(), 1);
            clickElement(editor, kMacroRecordButton);
            ASSERT_TRUE(editor.macroRecording());
            tap(editor, Qt::Key_Q);
            clickElement(editor, kCancelButton); // Cancel stops the recording only
            EXPECT_TRUE(editor.isVisible());
            EXPECT_FALSE(platform::keyboardHookInstalled());
            // Q's press, its pause and its release: three steps.
            EXPECT_EQ(editor.content(2).Count(), 3);
            clickElement(editor, kOkButton);
        });
        EXPECT_EQ(g_model.keyMode[22][0], MODE_MACRO);
        EXPECT_EQ(g_model.keyList[22][0].GetItem(0), L"Q Down");
        ASSERT_EQ(g_model.predefinedMacros.Count(), 1);
        // The name a new entry gets in this run, where no language was set.
        EXPECT_EQ(g_model.predefinedMacros.GetItem(0), L"매크로1");

        // Closed from outside while recording: the hook goes with it.
        editMacro(main, 23, macroOf({}), [&](Editor& editor) {
            clickElement(editor, kMacroRecordButton);
            ASSERT_TRUE(platform::keyboardHookInstalled());
            // Closing the editor directly, not through OK or Cancel, must still remove the
            // keyboard hook.
            editor.close();
        });
        EXPECT_FALSE(platform::keyboardHookInstalled());
    });
}

TEST(KeyEditorMacro, RecordingStopsAtTheLimitOfEachPauseStyle) {
    const struct {
        bool autoPause;
        int taps; // each a press and a release step
        int limit;
    } cases[] = {
        {false, 201, 799}, // 400 steps and 399 pauses; step 401 is not taken
        {true, 801, 1600},
    };
    for (const auto& c : cases) {
        ProgramRun run;
        run([&](MainDlg& main) {
            editMacro(main, 24, macroOf({}, c.autoPause), [&](Editor& editor) {
                Clock clock;
                clock.attach(editor);
                clickElement(editor, kMacroRecordButton);
                // Each tap is 3 ms apart and the keys alternate between A and B, so every tap is a
                // fresh press of a different key.
                for (int i = 0; i < c.taps; ++i) {
                    clock.now += 3;
                    sendKey(editor, QEvent::KeyPress, i % 2 ? Qt::Key_B : Qt::Key_A,
                            i % 2 ? 56 : 38);
                    clock.now += 3;
                    sendKey(editor, QEvent::KeyRelease, i % 2 ? Qt::Key_B : Qt::Key_A,
                            i % 2 ? 56 : 38);
                }
                const CItemList& steps = editor.content(2);
                // Recorded pauses: 201 taps would be 402 steps, but 799 items hold 400 steps and
                // 399 pauses. Automatic pause: 801 taps would be 1602 steps, cut at 1600.
                ASSERT_EQ(steps.Count(), c.limit) << c.autoPause;
                // Step 400 is the release of tap 199, and step 1600 the release of tap 799; both
                // taps are odd, so both are B.
                EXPECT_EQ(steps.items.back(), L"B UP") << "ends on a step, the last that fitted";
                EXPECT_EQ(stepBarMaximum(editor), c.limit + 8);
                // Reaching the limit drops further steps but leaves the recording and its hook
                // running.
                EXPECT_TRUE(editor.macroRecording()) << "the recording goes on";
                // The first OK stops the recording and the second closes the editor.
                clickElement(editor, kOkButton);
                clickElement(editor, kOkButton);
            });
            EXPECT_EQ(g_model.keyList[24][0].Count(), c.limit) << c.autoPause;
        });
    }
}

// --- Settings ----------------------------------------------------------------------

TEST(KeyEditorMacro, PlayModesAndTheRepeatCountAndAutoPauseCorrections) {
    // Each case types into one edit and checks the text shown and the value stored. Repeats run
    // from 1 to 255, with empty and 0 both giving 1; the pause is capped at 60000, and an empty
    // pause stays empty but stores 0.
    const struct {
        int edit;
        QString typed, shown;
        int value;
    } cases[] = {
        {Editor::kEditNumber, "", "1", 1},
        {Editor::kEditNumber, "300", "255", 255},
        {Editor::kEditNumber, "0", "1", 1},
        {Editor::kEditNumber, "255", "255", 255},
        {Editor::kEditNumber, "99999999999999", "255", 255},
        {Editor::kEditNumber, "12", "12", 12},
        {Editor::kEditPause, "70000", "60000", 60000},
        {Editor::kEditPause, "", "", 0},
        {Editor::kEditPause, "60000", "60000", 60000},
        {Editor::kEditPause, "250", "250", 250},
    };
    ProgramRun run;
    run([&](MainDlg& main) {
        editMacro(main, 25, macroOf({L"A Down"}), [&](Editor& editor) {
            QLineEdit* cycles = editor.lineEdit(Editor::kEditNumber);
            QLineEdit* pause = editor.lineEdit(Editor::kEditPause);
            shell_test::grabImage(editor);
            EXPECT_EQ(cycles->text(), "1");
            // 30 is macroOf's default delay.
            EXPECT_EQ(pause->text(), "30");
            EXPECT_TRUE(editor.element(kPlayCyclesButton)->selected);
            EXPECT_TRUE(editor.element(kRecordedPausesButton)->selected);
            EXPECT_FALSE(editor.element(kAutoPauseButton)->selected);
            // The pause edit is only enabled while the automatic pause is chosen.
            EXPECT_FALSE(pause->isEnabled()) << "the automatic pause is off";
            clickElement(editor, kAutoPauseButton);
            EXPECT_TRUE(pause->isEnabled());
            // The cases act on the same entry one after another, so the last of each kind, 12
            // repeats and 250 ms, is what OK assigns.
            for (const auto& c : cases) {
                QLineEdit* edit = editor.lineEdit(c.edit);
                typeInto(edit, c.typed);
                shell_test::grabImage(editor);
                EXPECT_EQ(edit->text(), c.shown) << c.edit << " " << c.typed.toStdString();
                const CItemList stored = editor.library(2).GetSubList(0);
                EXPECT_EQ(c.edit == Editor::kEditNumber ? stored.Cycles : stored.Delay, c.value)
                    << c.edit << " " << c.typed.toStdString();
            }
            // Return in the repeat edit must not act as the dialog's OK.
            QTest::keyClick(cycles, Qt::Key_Return);
            EXPECT_TRUE(editor.isVisible()) << "Enter in the edit does nothing";

            // The expected PlayMode for each button, and whether the repeat edit is enabled; only
            // the repeat-count mode enables it. The last click is Toggle, so PlayMode 2 is
            // assigned.
            const struct {
                int id, mode;
                bool countEnabled;
            } modes[] = {{kPlayWhileHeldButton, 1, false},
                         {kPlayToggleButton, 2, false},
                         {kPlayCyclesButton, 0, true},
                         {kPlayToggleButton, 2, false}};
            for (const auto& m : modes) {
                clickElement(editor, m.id);
                shell_test::grabImage(editor);
                EXPECT_EQ(editor.library(2).GetSubList(0).PlayMode, m.mode) << m.id;
                EXPECT_EQ(cycles->isEnabled(), m.countEnabled) << m.id;
                // Exactly one of the three mode buttons is selected, the one just clicked.
                for (int id : {kPlayCyclesButton, kPlayWhileHeldButton, kPlayToggleButton})
                    EXPECT_EQ(editor.element(id)->selected != 0, id == m.id) << m.id;
            }
            clickElement(editor, kOkButton);
        });
        const CItemList& assigned = g_model.keyList[25][0];
        EXPECT_EQ(assigned.Cycles, 12);
        EXPECT_EQ(assigned.Delay, 250);
        EXPECT_EQ(assigned.PlayMode, 2);
        EXPECT_TRUE(assigned.IsAutoInterval);
    });
}

TEST(KeyEditorMacro, SwitchingPauseStylesBothWaysAndAgainChangesNothing) {
    const Names recorded{L"A Down", L"<50 ms>", L"A UP", L"<20 ms>", L"B Down"};
    ProgramRun run;
    run([&](MainDlg& main) {
        editMacro(main, 26, macroOf(recorded, false, 100), [&](Editor& editor) {
            EXPECT_EQ(stepRows(editor), nineRows(recorded));
            // Switching to the automatic pause removes every pause step: five items become three,
            // and the scroll maximum becomes 3 + 8.
            clickElement(editor, kAutoPauseButton);
            const Names steps{L"A Down", L"A UP", L"B Down"};
            EXPECT_EQ(stepRows(editor), nineRows(steps));
            EXPECT_TRUE(editor.content(2).IsAutoInterval);
            EXPECT_TRUE(editor.element(kAutoPauseButton)->selected);
            EXPECT_FALSE(editor.element(kRecordedPausesButton)->selected);
            EXPECT_EQ(stepBarMaximum(editor), 3 + 8);
            EXPECT_EQ(editor.library(2).GetSubList(0).items, steps) << "stored";

            // A click on the style already chosen must not run the conversion again.
            clickElement(editor, kAutoPauseButton);
            EXPECT_EQ(editor.content(2).items, steps) << "again: no second conversion";

            // The pause edit's value becomes every pause put back between the steps, and it is
            // stored as Delay.
            typeInto(editor.lineEdit(Editor::kEditPause), "75");
            clickElement(editor, kRecordedPausesButton);
            const Names paused{L"A Down", L"<75 ms>", L"A UP", L"<75 ms>", L"B Down"};
            EXPECT_EQ(stepRows(editor), nineRows(paused));
            EXPECT_FALSE(editor.content(2).IsAutoInterval);
            EXPECT_FALSE(editor.lineEdit(Editor::kEditPause)->isEnabled());
            EXPECT_EQ(stepBarMaximum(editor), 5 + 8);

            // A click on the style already chosen must not add a second pause between steps.
            clickElement(editor, kRecordedPausesButton);
            EXPECT_EQ(editor.content(2).items, paused) << "again: no pauses doubled";
            clickElement(editor, kOkButton);
        });
        EXPECT_EQ(g_model.keyList[26][0].items,
                  (Names{L"A Down", L"<75 ms>", L"A UP", L"<75 ms>", L"B Down"}));
        EXPECT_EQ(g_model.keyList[26][0].Delay, 75);
    });
}

TEST(KeyEditorMacro, StepsThatDoNotFitWithTheirPausesAreCutFromTheEnd) {
    Names steps;
    for (int i = 0; i < 500; ++i)
        steps.push_back(L"K" + std::to_wstring(i));
    ProgramRun run;
    run([&](MainDlg& main) {
        editMacro(main, 32, macroOf(steps, true, 10), [&](Editor& editor) {
            // 500 steps with their pauses would be 999 items. Only 799 fit, so K0 to K399 stay
            // with 399 pauses of the entry's 10 ms Delay.
            clickElement(editor, kRecordedPausesButton);
            const CItemList& content = editor.content(2);
            ASSERT_EQ(content.Count(), 799);
            EXPECT_EQ(content.items.back(), L"K399") << "400 steps and their pauses";
            EXPECT_EQ(content.items[1], L"<10 ms>");
            EXPECT_EQ(stepBarMaximum(editor), 799 + 8);
            clickElement(editor, kOkButton);
        });
        EXPECT_EQ(g_model.keyList[32][0].Count(), 799);
    });
}

// --- Step rows --------------------------------------------------------------------

TEST(KeyEditorMacro, ThePauseEditorOpensOnASelectedPauseAndKeepsItsValueIn16Bits) {
    const struct {
        QString typed;
        const wchar_t* stored;
    } cases[] = {
        {"70000", L"<65535 ms>"}, {"65535", L"<65535 ms>"}, {"250", L"<250 ms>"},
        {"", L"<0 ms>"},          {"0", L"<0 ms>"},
    };
    for (const auto& c : cases) {
        ProgramRun run;
        run([&](MainDlg& main) {
            editMacro(main, 27, macroOf({L"A Down", L"<1234 ms>", L"A UP"}), [&](Editor& editor) {
                QLineEdit* inPlace = editor.lineEdit(Editor::kEditInPlace);
                // Two clicks on a key step select it but open no editor.
                clickElement(editor, stepRow(2));
                clickElement(editor, stepRow(2));
                EXPECT_FALSE(editor.inPlaceEditorOpen()) << "a key step has no editor";
                // The first click only moves CursorPos to the row; the second click on the
                // selected pause row opens the editor.
                clickElement(editor, stepRow(1));
                EXPECT_FALSE(editor.inPlaceEditorOpen()) << "the first click selects";
                EXPECT_EQ(editor.content(2).CursorPos, 1);
                clickElement(editor, stepRow(1));
                ASSERT_TRUE(editor.inPlaceEditorOpen());
                EXPECT_EQ(inPlace->text(), "1234");
                // The in-place edit is placed on the row it edits.
                EXPECT_EQ(inPlace->geometry().top(), editor.element(stepRow(1))->rect.top);
                // setText rather than typing, so the value reaches the editor as it stands, 70000
                // included.
                inPlace->setText(c.typed);
                clickElement(editor, kSpareRow); // stores it
                EXPECT_FALSE(editor.inPlaceEditorOpen());
                const Names want{L"A Down", c.stored, L"A UP"};
                EXPECT_EQ(editor.content(2).items, want) << c.typed.toStdString();
                EXPECT_EQ(editor.library(2).GetSubList(0).items, want) << c.typed.toStdString();
                clickElement(editor, kOkButton);
            });
            EXPECT_EQ(g_model.keyList[27][0].GetItem(1), c.stored) << c.typed.toStdString();
        });
    }
}

// row is the index of the step row that gets right-clicked, and command is the menu answer
// scripted for it, where 0 closes the menu without a choice.
struct MenuCase {
    const char* what;
    bool autoPause;
    Names before;
    int row;
    int command;
    Names after;
};

TEST(KeyEditorMacro, TheContextMenuInsertsMouseStepsAndDeletes) {
    const Names five{L"A Down", L"<50 ms>", L"A UP", L"<20 ms>", L"B Down"};
    // Commands: 1137 is a left Click, 1138 right Press, 1139 right Release, 1145 wheel Down, 1147
    // Delete. Inserted steps keep steps and pauses alternating. On a step the new step comes
    // first, so Press on "A UP" gives kRight, "<0 ms>" in front of it. On a pause the new pause
    // comes first, so Click on "<50 ms>" gives "<0 ms>", kLeft, "<0 ms>", kLeft.
    const MenuCase cases[] = {
        {"Click on a pause: four items in front of it",
         false,
         five,
         1,
         1137,
         {L"A Down", L"<0 ms>", kLeft, L"<0 ms>", kLeft, L"<50 ms>", L"A UP", L"<20 ms>",
          L"B Down"}},
        {"Press on a step",
         false,
         five,
         2,
         1138,
         {L"A Down", L"<50 ms>", kRight, L"<0 ms>", L"A UP", L"<20 ms>", L"B Down"}},
        {"Wheel Down on the first step",
         false,
         five,
         0,
         1145,
         {kWheelDown, L"<0 ms>", L"A Down", L"<50 ms>", L"A UP", L"<20 ms>", L"B Down"}},
        {"Click with the automatic pause: no pauses",
         true,
         {L"A Down", L"A UP"},
         1,
         1137,
         {L"A Down", kLeft, kLeft, L"A UP"}},
        {"Release with the automatic pause",
         true,
         {L"A Down", L"A UP"},
         0,
         1139,
         {kRight, L"A Down", L"A UP"}},
        {"Delete a step: its pause goes with it",
         false,
         five,
         2,
         1147,
         {L"A Down", L"<20 ms>", L"B Down"}},
        {"Delete a pause: the step after it goes with it",
         false,
         five,
         1,
         1147,
         {L"A Down", L"<20 ms>", L"B Down"}},
        {"Delete the last step: the pause before it goes",
         false,
         five,
         4,
         1147,
         {L"A Down", L"<50 ms>", L"A UP"}},
        {"Delete the first step", false, five, 0, 1147, {L"A UP", L"<20 ms>", L"B Down"}},
        {"Delete the only step", false, {L"A Down"}, 0, 1147, {}},
        {"Delete with the automatic pause: one step",
         true,
         {L"A Down", L"A UP", L"B Down"},
         1,
         1147,
         {L"A Down", L"B Down"}},
        {"menu closed without a choice", false, five, 1, 0, five},
    };
    for (const auto& c : cases) {
        ProgramRun run;
        run([&](MainDlg& main) {
            g_model.language = "en-US";
            // The scripted answer the next menu returns.
            run.prompts.menuAnswers = {c.command};
            editMacro(main, 28, macroOf(c.before, c.autoPause), [&](Editor& editor) {
                // The clicked row is not the selected one.
                clickElement(editor, stepRow((c.row + 1) % static_cast<int>(c.before.size())));
                rightClick(editor, stepRow(c.row));
                // Exactly one menu was shown, for the right-click.
                ASSERT_EQ(run.prompts.menus.size(), 1u) << c.what;
                EXPECT_EQ(stepRows(editor), nineRows(c.after)) << c.what;
                EXPECT_EQ(stepBarMaximum(editor), static_cast<int>(c.after.size()) + 8) << c.what;
                EXPECT_EQ(editor.library(2).GetSubList(0).items, c.after) << c.what << ": stored";
                clickElement(editor, kOkButton);
            });
            EXPECT_EQ(g_model.keyList[28][0].items, c.after) << c.what;
        });
    }
}

TEST(KeyEditorMacro, TheContextMenuFollowsTheLanguageAndOnlyExistingSteps) {
    ProgramRun run;
    run([&](MainDlg& main) {
        editMacro(main, 29, macroOf({L"A Down", L"<5 ms>", L"A UP"}), [&](Editor& editor) {
            // Neither a row past the last step nor a library row opens a menu.
            rightClick(editor, stepRow(3));  // past the last step
            rightClick(editor, macroRow(0)); // a library row
            EXPECT_TRUE(run.prompts.menus.empty());

            // No language was set in this run, so the menu uses the default texts: five entries,
            // the first with three items.
            rightClick(editor, kFirstStepRow);
            ASSERT_EQ(run.prompts.menus.size(), 1u);
            const auto& local = run.prompts.menus.back();
            ASSERT_EQ(local.size(), 5u);
            EXPECT_EQ(local[0].text, L"좌클릭");
            ASSERT_EQ(local[0].items.size(), 3u);
            EXPECT_EQ(local[0].items[2].text, L"클릭");
            EXPECT_EQ(local[0].items[2].id, 1137);
            EXPECT_EQ(local[4].text, L"삭제");
            EXPECT_EQ(local[4].id, 1147);

            // The language is read each time the menu opens, so this menu shows the English texts.
            g_model.language = "en-US";
            rightClick(editor, stepRow(1));
            const auto& english = run.prompts.menus.back();
            const struct {
                const wchar_t* text;
                std::vector<std::pair<int, const wchar_t*>> items;
            } want[] = {
                {L"Left Click", {{1135, L"Press"}, {1136, L"Release"}, {1137, L"Click"}}},
                {L"Right Click", {{1138, L"Press"}, {1139, L"Release"}, {1140, L"Click"}}},
                {L"Middle Click", {{1141, L"Press"}, {1142, L"Release"}, {1143, L"Click"}}},
                {L"Wheel", {{1144, L"Up"}, {1145, L"Down"}}},
                {L"Delete", {}},
            };
            ASSERT_EQ(english.size(), std::size(want));
            for (std::size_t i = 0; i < english.size(); ++i) {
                EXPECT_EQ(english[i].text, want[i].text);
                ASSERT_EQ(english[i].items.size(), want[i].items.size()) << i;
                for (std::size_t j = 0; j < want[i].items.size(); ++j) {
                    EXPECT_EQ(english[i].items[j].id, want[i].items[j].first);
                    EXPECT_EQ(english[i].items[j].text, want[i].items[j].second);
                }
            }

            // For a language with no texts the menu is empty, so the queued Delete answer matches
            // no item and deletes nothing.
            g_model.language = "fr-FR";
            run.prompts.menuAnswers = {1147};
            rightClick(editor, kFirstStepRow);
            EXPECT_TRUE(run.prompts.menus.back().empty()) << "no texts: an empty menu";
            g_model.language = "zh-CN";
            clickElement(editor, kOkButton);
        });
        EXPECT_EQ(g_model.keyList[29][0].Count(), 3) << "the empty menu deleted nothing";
    });
}

TEST(KeyEditorMacro, ScrolledStepsAreEditedWhereTheRowsShowThem) {
    Names steps;
    // Odd indexes are pauses "<i ms>" and even ones key steps "Ki Down", so index 9 is "<9 ms>"
    // and index 10 is "K10 Down".
    for (int i = 0; i < 15; ++i)
        steps.push_back(i % 2 ? L"<" + std::to_wstring(i) + L" ms>"
                              : L"K" + std::to_wstring(i) + L" Down");
    ProgramRun run;
    run([&](MainDlg& main) {
        run.prompts.menuAnswers = {1137, 1147};
        editMacro(main, 31, macroOf(steps), [&](Editor& editor) {
            // A page down moves the view by nine rows, from 0 to 9, so row 1 shows index 10.
            Q_EMIT editor.scrollBar(Editor::kContentBar)->scrolled(layout::SB_PAGEDOWN, 0);
            ASSERT_EQ(editor.content(2).ViewStartAt, 9);
            EXPECT_EQ(stepRows(editor)[1], L"K10 Down");

            // A Click in front of the step at index 10 inserts kLeft, "<0 ms>", kLeft, "<0 ms>" at
            // indexes 10 to 13.
            rightClick(editor, stepRow(1)); // Click in front of K10
            Names want = steps;
            want.insert(want.begin() + 10, {kLeft, L"<0 ms>", kLeft, L"<0 ms>"});
            EXPECT_EQ(editor.content(2).items, want);
            EXPECT_EQ(stepRows(editor)[1], kLeft);

            // Row 0 is the selected row: one click opens the pause editor.
            clickElement(editor, kFirstStepRow);
            ASSERT_TRUE(editor.inPlaceEditorOpen());
            EXPECT_EQ(editor.lineEdit(Editor::kEditInPlace)->text(), "9");
            editor.lineEdit(Editor::kEditInPlace)->setText("77");
            // The menu stores the pause first, then deletes a pause and its step.
            rightClick(editor, stepRow(2));
            EXPECT_FALSE(editor.inPlaceEditorOpen());
            want[9] = L"<77 ms>";
            want.erase(want.begin() + 11, want.begin() + 13);
            EXPECT_EQ(editor.content(2).items, want);
            EXPECT_EQ(editor.library(2).GetSubList(0).items, want);
            clickElement(editor, kOkButton);
        });
        EXPECT_EQ(g_model.keyList[31][0].Count(), 17);
    });
}

TEST(KeyEditorMacro, InsertionsBeyondTheLimitAreCutFromTheEnd) {
    const struct {
        bool autoPause;
        int count;
        int limit;
    } cases[] = {{false, 797, 799}, {true, 1599, 1600}};
    for (const auto& c : cases) {
        ProgramRun run;
        run([&](MainDlg& main) {
            Names steps;
            for (int i = 0; i < c.count; ++i)
                steps.push_back(!c.autoPause && i % 2 ? L"<1 ms>" : L"K" + std::to_wstring(i));
            run.prompts.menuAnswers = {1137};
            editMacro(main, 30, macroOf(steps, c.autoPause), [&](Editor& editor) {
                rightClick(editor, kFirstStepRow);
                const CItemList& content = editor.content(2);
                ASSERT_EQ(content.Count(), c.limit) << c.autoPause;
                EXPECT_EQ(content.items.front(), kLeft);
                // Steps and pauses still alternate, ending on a step.
                for (int i = 0; !c.autoPause && i < content.Count(); ++i)
                    EXPECT_EQ(content.items[static_cast<std::size_t>(i)][0] == L'<', i % 2 == 1)
                        << i;
                EXPECT_EQ(stepBarMaximum(editor), c.limit + 8);
                clickElement(editor, kOkButton);
            });
            EXPECT_EQ(g_model.keyList[30][0].Count(), c.limit);
        });
    }
}

// --- To the keyboard and back --------------------------------------------------

// The program on a simulated keyboard the test can look into.
void runWithKeyboard(
    const std::function<void(MainDlg&, sim::SimKeyboard&, shell::ScriptedPrompts&)>& check) {
    ProgramRun run;
    run([&](MainDlg& main) { check(main, *run.keyboard, run.prompts); });
}

std::vector<std::uint8_t> macroBlock(std::uint8_t key, std::uint8_t type, std::uint8_t cycles,
                                     std::uint8_t stepDelays, int delay,
                                     const std::vector<std::uint8_t>& payload) {
    // Zero-filled to 64 bytes; the 11-byte header is followed by the payload from offset 11. Delay
    // and payload length are stored high byte first, so a delay of 40 is 0, 40.
    std::vector<std::uint8_t> block(64, 0);
    const std::vector<std::uint8_t> header{0x00,
                                           0xF0,
                                           1,
                                           key,
                                           type,
                                           cycles,
                                           stepDelays,
                                           static_cast<std::uint8_t>(delay >> 8),
                                           static_cast<std::uint8_t>(delay & 0xFF),
                                           static_cast<std::uint8_t>(payload.size() >> 8),
                                           static_cast<std::uint8_t>(payload.size() & 0xFF)};
    std::copy(header.begin(), header.end(), block.begin());
    std::copy(payload.begin(), payload.end(), block.begin() + 11);
    return block;
}

TEST(KeyEditorMacroRoundTrip, ARecordedMacroWithAMouseClickReachesTheKeyboardAndComesBack) {
    // Writing to the keyboard runs without its sleeps; the old sleep function is put back at the
    // end of the test.
    const auto previousSleep = shell::setProgressSleep([](int) {});
    runWithKeyboard(
        [&](MainDlg& main, sim::SimKeyboard& keyboard, shell::ScriptedPrompts& prompts) {
            constexpr int kKey = 40;
            // The keyboard's code for the Windows virtual key 0x41, the A key; a 0 would mean the
            // map has no code for it.
            const auto a = static_cast<std::uint8_t>(g_model.keyCodeToHW[0x41]);
            ASSERT_GT(a, 0);
            constexpr std::uint8_t kLeftButton = 130;
            editMacro(main, kKey, macroOf({}), [&](Editor& editor) {
                Clock clock;
                clock.attach(editor);
                clickElement(editor, kMacroRecordButton);
                sendKey(editor, QEvent::KeyPress, Qt::Key_A, 38);
                clock.now += 150;
                sendKey(editor, QEvent::KeyRelease, Qt::Key_A, 38);
                // The click on the spare row ends the recording.
                clickElement(editor, kSpareRow);
                ASSERT_EQ(editor.content(2).items, (Names{L"A Down", L"<150 ms>", L"A UP"}));
                // A left click in front of the release.
                prompts.menuAnswers = {1137};
                // Click in front of "A UP": kLeft, "<0 ms>", kLeft, "<0 ms>" go in, giving the
                // seven items checked below.
                rightClick(editor, stepRow(2));
                typeInto(editor.lineEdit(Editor::kEditNumber), "3");
                clickElement(editor, kOkButton);
            });
            ASSERT_EQ(g_model.keyMode[kKey][0], MODE_MACRO);
            ASSERT_EQ(g_model.keyList[kKey][0].Count(), 7);

            clickCommand(main, layout::mainwin::kWriteKeysButton);
            // Key 40 is held in slot index 39. In the payload every step is a byte, and with
            // recorded pauses each step before the last is followed by three bytes that end in the
            // pause as a 16-bit value, so 150 ms is 0, 150.
            EXPECT_EQ(keyboard.slot(kKey - 1), macroBlock(kKey, 2, 3, 1, 0,
                                                          {a, 0xC8, 0, 150, kLeftButton, 0xC8, 0, 0,
                                                           kLeftButton, 0xC8, 0, 0, a}));
            clickCommand(main, layout::mainwin::kClearButton);
            ASSERT_EQ(g_model.keyMode[kKey][0], MODE_NOT_SET);
            clickCommand(main, layout::mainwin::kReadAllButton);
            EXPECT_EQ(g_model.keyMode[kKey][0], MODE_MACRO);
            // Read back, a key's press and release both show as "A".
            EXPECT_EQ(g_model.keyList[kKey][0].items,
                      (Names{L"A", L"<150 ms>", kLeft, L"<0 ms>", kLeft, L"<0 ms>", L"A"}));
            EXPECT_EQ(g_model.keyList[kKey][0].Cycles, 3);
            EXPECT_EQ(g_model.keyList[kKey][0].PlayMode, 0);
            EXPECT_FALSE(g_model.keyList[kKey][0].IsAutoInterval);

            // Read back and opened again: the automatic pause, played while held.
            editKey(main, kKey, [&](Editor& editor) {
                // A key holding a macro opens on the macro page.
                EXPECT_EQ(editor.currentPage(), 2);
                clickElement(editor, kAutoPauseButton);
                typeInto(editor.lineEdit(Editor::kEditPause), "40");
                clickElement(editor, kPlayWhileHeldButton);
                clickElement(editor, kOkButton);
            });
            clickCommand(main, layout::mainwin::kWriteKeysButton);
            // With the automatic pause and play-while-held the block carries type 3, no repeat
            // count, the 40 ms delay and steps without pause bytes.
            EXPECT_EQ(keyboard.slot(kKey - 1),
                      macroBlock(kKey, 3, 0, 0, 40, {a, kLeftButton, kLeftButton, a}));
            clickCommand(main, layout::mainwin::kClearButton);
            clickCommand(main, layout::mainwin::kReadAllButton);
            const CItemList& back = g_model.keyList[kKey][0];
            EXPECT_EQ(g_model.keyMode[kKey][0], MODE_MACRO);
            EXPECT_EQ(back.items, (Names{L"A", kLeft, kLeft, L"A"}));
            EXPECT_TRUE(back.IsAutoInterval);
            EXPECT_EQ(back.Delay, 40);
            EXPECT_EQ(back.PlayMode, 1);
        });
    shell::setProgressSleep(previousSleep);
}

} // namespace
