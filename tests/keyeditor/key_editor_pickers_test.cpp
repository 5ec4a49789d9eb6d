// SPDX-License-Identifier: GPL-3.0-or-later
// The key editor's emulation page and its function pickers, driven with real
// clicks and key events: emulations recorded from the keyboard with their
// delay, and the multimedia, mouse, keyboard-function and power icons chosen,
// cleared and assigned on either layer, on both keyboard models.
#include "tests/support/gui/key_editor_support.h"

#include "layout/ElementIds.h"
#include "model/TavoModel.h"
#include "platform/hook.h"
#include "shell/ProgressWorker.h"
#include "tests/support/traits_param.h"
#include "widgets/SkinScrollBar.h"

#include <QApplication>
#include <QLineEdit>
#include <QMouseEvent>
#include <QtTest/QTest>
#include <gtest/gtest.h>

#include <set>

namespace {

using namespace key_editor_test;
using namespace layout::keyeditor;
using Names = std::vector<std::wstring>;

// Drives the key editor inside a running program. Each test starts a ProgramRun, opens one key
// with editKey, clicks elements and sends key events to the Editor, then checks the editor's state
// during the edit and the global g_model after the editor closes. The helpers build emulation
// lists, read the emulation key rows, hover to raise tooltips, move the main window to the Fn
// layer and retype the delay field. The picker tests share one table of pages, and each page ties
// its index and tab to the key mode it assigns and the icon ids it holds. A cancelled editor
// leaves g_model as it was. The last test writes keys to the device, clears them and reads them
// back. kEmulationTab is the tab element of editor page 3, the emulation page.
constexpr int kEmulationTab = pageTab(3);

// Builds an emulation whose items are the given key names, in order, with the given delay. The
// tests use it both to seed library entries and to assign keys directly.
CItemList emulationOf(const Names& keys, int delay) {
    CItemList list(9);
    for (const auto& k : keys)
        list.SetItem(20000, k);
    list.Delay = delay;
    return list;
}

// Returns the texts of the nine emulation key rows, starting at the first row, so a check can
// compare them with nineRows(names).
Names keyRows(Editor& editor) {
    return rowTexts(editor, kFirstEmulationKeyRow);
}

// Sends a button-less mouse move to the editor at p, mapping p to global coordinates for the
// event. It then grabs an image of the editor, so toolTipText() is read after the move has been
// handled.
void hover(Editor& editor, QPoint p) {
    QMouseEvent move(QEvent::MouseMove, p, editor.mapToGlobal(p), Qt::NoButton, Qt::NoButton,
                     Qt::NoModifier);
    QApplication::sendEvent(&editor, &move);
    shell_test::grabImage(editor);
}

// The main window's layer switch: the Fn layer after one click.
void switchLayer(MainDlg& main) {
    // Finds the switch among the main window's elements and clicks the centre of its rect. For
    // example, left 10 and right 30 give x 20.
    for (const auto& e : main.elements())
        if (e.id == layout::mainwin::kLayerSwitch) {
            click(main, {(e.rect.left + e.rect.right) / 2, (e.rect.top + e.rect.bottom) / 2});
            return;
        }
    // This is a non-fatal failure. The test goes on, but on the top layer.
    ADD_FAILURE() << "no layer switch";
}

// Replaces the delay edit's text by typing, as a user does.
void typeDelay(Editor& editor, const QString& text) {
    // The delay lives in the editor's number edit. Focus is set first so that the simulated keys
    // reach it.
    QLineEdit* edit = editor.lineEdit(Editor::kEditNumber);
    edit->setFocus();
    edit->selectAll();
    // Select-all followed by Backspace empties the edit. Empty text then types nothing, which is
    // how the delay tests enter an empty value.
    QTest::keyClick(edit, Qt::Key_Backspace);
    QTest::keyClicks(edit, text);
}

// --- Emulations ----------------------------------------------------------------

TEST(KeyEditorEmulation, RecordsUpToSixPressesAndKeepsTheDelay) {
    // Each case gives a key sequence to send while recording and the key names the recording must
    // hold afterwards.
    const struct {
        const char* what;
        std::function<void(Editor&)> keys;
        Names names;
    } cases[] = {
        {"A, B, A",
         [](Editor& e) {
             tap(e, Qt::Key_A, 38);
             tap(e, Qt::Key_B, 56);
             tap(e, Qt::Key_A, 38);
         },
         {L"A", L"B", L"A"}},
        {"A held: its repeats are one press",
         [](Editor& e) {
             // A press followed by three auto-repeat presses of the same key, all before the
             // single release.
             sendKey(e, QEvent::KeyPress, Qt::Key_A, 38);
             for (int i = 0; i < 3; ++i)
                 sendKey(e, QEvent::KeyPress, Qt::Key_A, 38, {}, true);
             sendKey(e, QEvent::KeyRelease, Qt::Key_A, 38);
         },
         {L"A"}},
        {"A twice, released between",
         [](Editor& e) {
             tap(e, Qt::Key_A, 38);
             tap(e, Qt::Key_A, 38);
         },
         {L"A", L"A"}},
        {"a release whose press came before the start, then B",
         [](Editor& e) {
             // A release with no matching press during the recording must add nothing.
             sendKey(e, QEvent::KeyRelease, Qt::Key_C, 54);
             tap(e, Qt::Key_B, 56);
         },
         {L"B"}},
        {"a key held while another one is released: still one press",
         [](Editor& e) {
             sendKey(e, QEvent::KeyPress, Qt::Key_A, 38);
             sendKey(e, QEvent::KeyRelease, Qt::Key_B, 56); // pressed before the start
             sendKey(e, QEvent::KeyPress, Qt::Key_A, 38, {}, true);
             sendKey(e, QEvent::KeyRelease, Qt::Key_A, 38);
         },
         {L"A"}},
        {"two keys held together",
         [](Editor& e) {
             // Both keys are down together and are released in reverse order, giving two names in
             // press order.
             sendKey(e, QEvent::KeyPress, Qt::Key_Control, 37);
             sendKey(e, QEvent::KeyPress, Qt::Key_C, 54);
             sendKey(e, QEvent::KeyRelease, Qt::Key_C, 54);
             sendKey(e, QEvent::KeyRelease, Qt::Key_Control, 37);
         },
         {L"Left CONTROL", L"C"}},
        {"the seventh key is ignored",
         [](Editor& e) {
             // Seven taps with only the key given. Six names are kept and the seventh is dropped,
             // while recording stays on.
             for (int k :
                  {Qt::Key_A, Qt::Key_B, Qt::Key_C, Qt::Key_D, Qt::Key_E, Qt::Key_F, Qt::Key_G})
                 tap(e, k);
             EXPECT_TRUE(e.emulationRecording()) << "the recording goes on";
         },
         {L"A", L"B", L"C", L"D", L"E", L"F"}},
    };
    // Each case gets a fresh ProgramRun, so the model changes made by one case don't carry into
    // the next.
    for (const auto& c : cases) {
        ProgramRun run;
        run([&](MainDlg& main) {
            // The entry held other keys; a recording replaces them all.
            g_model.predefinedEmulations = libraryWith(L"Emu", emulationOf({L"X", L"Y"}, 250));
            editKey(main, 21, [&](Editor& editor) {
                // Record acts on the selected entry of the emulation page, here the single entry
                // "Emu".
                clickElement(editor, kEmulationTab);
                clickElement(editor, kEmulationRecordButton);
                // While recording, the keyboard hook is installed, the record button is drawn
                // selected, and its label swaps from the record text to the stop text.
                ASSERT_TRUE(editor.emulationRecording()) << c.what;
                EXPECT_TRUE(editor.hookInstalled()) << c.what;
                EXPECT_TRUE(editor.element(kEmulationRecordButton)->selected) << c.what;
                EXPECT_FALSE(editor.element(kEmulationRecordLabel)->textVisible) << c.what;
                EXPECT_TRUE(editor.element(kEmulationStopLabel)->textVisible) << c.what;
                // Starting a recording empties the key rows at once, before any key arrives.
                EXPECT_EQ(keyRows(editor), nineRows({})) << c.what;
                c.keys(editor);
                EXPECT_EQ(keyRows(editor), nineRows(c.names)) << c.what;
                const auto& bar = editor.scrollBar(Editor::kContentBar)->scrollInfo();
                // The scroll range is the key count plus 8. For example, A, B, A gives nMax 11,
                // and the single held A gives 9.
                EXPECT_EQ(bar.nMax, static_cast<int>(c.names.size()) + 8) << c.what;
                // The recording keeps the entry's delay of 250 rather than resetting it.
                EXPECT_EQ(editor.lineEdit(Editor::kEditNumber)->text(), "250") << c.what;

                clickElement(editor, kOkButton); // stops the recording only
                // The first OK leaves the editor open, removes the hook and restores the record
                // and stop labels.
                EXPECT_TRUE(editor.isVisible()) << c.what;
                EXPECT_FALSE(editor.emulationRecording()) << c.what;
                EXPECT_FALSE(editor.hookInstalled()) << c.what;
                EXPECT_FALSE(editor.element(kEmulationRecordButton)->selected) << c.what;
                EXPECT_TRUE(editor.element(kEmulationRecordLabel)->textVisible) << c.what;
                EXPECT_FALSE(editor.element(kEmulationStopLabel)->textVisible) << c.what;
                // The recorded keys replace the old X, Y in library entry 0 when the recording
                // stops.
                EXPECT_EQ(editor.library(3).GetSubList(0).items, c.names)
                    << c.what << ": stored when the recording stops";
                // Keys pressed now go nowhere.
                tap(editor, Qt::Key_Z);
                // The tap on Z after stopping must leave the current content unchanged.
                EXPECT_EQ(editor.content(3).items, c.names) << c.what;
                // This second OK closes the editor and assigns the emulation page's content to the
                // key.
                clickElement(editor, kOkButton);
            });
            // Key 21 on layer 0 becomes an emulation with hardware code 0, the recorded names and
            // the entry's delay of 250.
            EXPECT_EQ(g_model.keyMode[21][0], MODE_EMULATE) << c.what;
            EXPECT_EQ(g_model.keyHWCode[21][0], 0) << c.what;
            EXPECT_EQ(g_model.keyList[21][0].items, c.names) << c.what;
            EXPECT_EQ(g_model.keyList[21][0].Delay, 250) << c.what;
            // The library entry itself is updated. There is still exactly one entry, and it holds
            // the recorded names.
            ASSERT_EQ(g_model.predefinedEmulations.Count(), 1) << c.what;
            EXPECT_EQ(g_model.predefinedEmulations.GetSubList(0).items, c.names) << c.what;
        });
    }
}

TEST(KeyEditorEmulation, ARecordingNeedsAnEntryToRecordInto) {
    ProgramRun run;
    run([&](MainDlg& main) {
        // The key starts as a single key on the top layer, and no emulation entry is set up in
        // this run.
        g_model.keyMode[22][0] = MODE_SINGLE;
        g_model.keyHWCode[22][0] = 30;
        editKey(main, 22, [&](Editor& editor) {
            clickElement(editor, kEmulationTab);
            // With no entry to record into, Record neither starts recording nor installs the hook,
            // and typed keys are not collected.
            clickElement(editor, kEmulationRecordButton);
            EXPECT_FALSE(editor.emulationRecording());
            EXPECT_FALSE(editor.hookInstalled());
            tap(editor, Qt::Key_A);
            EXPECT_TRUE(editor.content(3).IsEmpty());
            clickElement(editor, kOkButton);
        });
        // OK on an empty emulation page replaces the earlier single-key assignment with no
        // assignment.
        EXPECT_EQ(g_model.keyMode[22][0], MODE_NOT_SET) << "an empty emulation assigns nothing";

        // A new entry takes a recording once its name is stored.
        editKey(main, 22, [&](Editor& editor) {
            clickElement(editor, kEmulationTab);
            clickElement(editor, kNewEmulationButton);    // New: the name editor opens
            clickElement(editor, kEmulationRecordButton); // stores the name only
            EXPECT_FALSE(editor.emulationRecording());
            // Once the new entry's name is stored by the first click, a second click on Record
            // starts recording.
            clickElement(editor, kEmulationRecordButton);
            EXPECT_TRUE(editor.emulationRecording());
            tap(editor, Qt::Key_Q);
            clickElement(editor, kDelayButton); // any click stops it
            clickElement(editor, kOkButton);
        });
        EXPECT_EQ(g_model.keyMode[22][0], MODE_EMULATE);
        EXPECT_EQ(g_model.keyList[22][0].items, Names{L"Q"});
        // The recorded key Q is assigned with the delay the new entry was created with.
        EXPECT_EQ(g_model.keyList[22][0].Delay, 30) << "a new emulation's delay";
        ASSERT_EQ(g_model.predefinedEmulations.Count(), 1);
        // The new entry carries the name the editor gives it by default.
        EXPECT_EQ(g_model.predefinedEmulations.GetItem(0), L"애뮬레이터1");
    });
}

TEST(KeyEditorEmulation, CancelStopsTheRecordingFirstAndNoEndingLeavesTheHook) {
    // Each case ends a recording in its own way, and both must close the editor as cancelled with
    // the hook removed.
    const struct {
        const char* what;
        std::function<void(Editor&)> end;
    } cases[] = {
        {"Cancel twice",
         [](Editor& e) {
             clickElement(e, kCancelButton);
             EXPECT_TRUE(e.isVisible()) << "the first click stops the recording only";
             // The first Cancel already removes the keyboard hook, even though the editor stays
             // open.
             EXPECT_FALSE(platform::keyboardHookInstalled());
             clickElement(e, kCancelButton);
         }},
        {"closed from outside", [](Editor& e) { e.close(); }},
    };
    for (const auto& c : cases) {
        ProgramRun run;
        run([&](MainDlg& main) {
            g_model.predefinedEmulations = libraryWith(L"Emu", emulationOf({L"X"}, 30));
            // editKey returns the editor's result, which is compared with shell::IDCANCEL below.
            const int result = editKey(main, 34, [&](Editor& editor) {
                clickElement(editor, kEmulationTab);
                clickElement(editor, kEmulationRecordButton);
                ASSERT_TRUE(platform::keyboardHookInstalled()) << c.what;
                // The tap on A changes only the editor's copy of the entry, as the check on the
                // library below shows.
                tap(editor, Qt::Key_A);
                c.end(editor);
                EXPECT_FALSE(editor.isVisible()) << c.what;
            });
            EXPECT_EQ(result, shell::IDCANCEL) << c.what;
            EXPECT_FALSE(platform::keyboardHookInstalled()) << c.what;
            EXPECT_EQ(g_model.predefinedEmulations.GetSubList(0).items, Names{L"X"})
                << c.what << ": the model is not touched";
        });
    }
}

TEST(KeyEditorEmulation, TheDelayIsCorrectedAbove6000AndStoredInItsEntry) {
    // The cases run in order on one open editor. Each retypes the delay and checks the text shown,
    // the current content's delay and the stored entry's delay.
    const struct {
        QString typed;
        QString shown;
        int delay;
    } cases[] = {
        {"7000", "6000", 6000},
        {"6000", "6000", 6000},
        {"6001", "6000", 6000},
        {"", "", 0},
        {"250", "250", 250},
        {"0", "0", 0},
        {"123456789012345", "6000", 6000},
        {"45", "45", 45},
    };
    ProgramRun run;
    run([&](MainDlg& main) {
        g_model.predefinedEmulations = libraryWith(L"Emu", emulationOf({L"A"}, 30));
        editKey(main, 23, [&](Editor& editor) {
            clickElement(editor, kEmulationTab);
            QLineEdit* edit = editor.lineEdit(Editor::kEditNumber);
            shell_test::grabImage(editor);
            EXPECT_EQ(edit->text(), "30");
            for (const auto& c : cases) {
                typeDelay(editor, c.typed);
                shell_test::grabImage(editor);
                EXPECT_EQ(edit->text(), c.shown) << c.typed.toStdString();
                EXPECT_EQ(editor.content(3).Delay, c.delay) << c.typed.toStdString();
                // Each edit goes straight into the selected library entry, not only into the
                // current content.
                EXPECT_EQ(editor.library(3).GetSubList(0).Delay, c.delay) << c.typed.toStdString();
            }
            // Enter in the edit neither closes nor assigns.
            QTest::keyClick(edit, Qt::Key_Return);
            EXPECT_TRUE(editor.isVisible());
            clickElement(editor, kOkButton);
        });
        EXPECT_EQ(g_model.keyMode[23][0], MODE_EMULATE);
        EXPECT_EQ(g_model.keyList[23][0].Delay, 45);
        EXPECT_EQ(g_model.predefinedEmulations.GetSubList(0).Delay, 45);
    });
}

TEST(KeyEditorEmulation, AnAssignedEmulationOpensWithItsKeysAndDelay) {
    ProgramRun run;
    run([&](MainDlg& main) {
        // The language is set before the editor opens, and the entry name checked below is the one
        // expected under "en-US".
        g_model.language = "en-US";
        // Key 24 has an emulation on the Fn layer only. switchLayer makes the editor open that
        // layer.
        g_model.keyMode[24][1] = MODE_EMULATE;
        g_model.keyList[24][1] = emulationOf({L"A", L"B", L"C"}, 1500);
        switchLayer(main);
        editKey(main, 24, [&](Editor& editor) {
            // The editor opens on the page of the key's assigned kind, here page 3 for an
            // emulation.
            EXPECT_EQ(editor.currentPage(), 3);
            EXPECT_EQ(keyRows(editor), nineRows({L"A", L"B", L"C"}));
            EXPECT_EQ(editor.lineEdit(Editor::kEditNumber)->text(), "1500");
            // The emulation was in no entry: it gets one of its own.
            ASSERT_EQ(editor.library(3).Count(), 1);
            EXPECT_EQ(editor.library(3).GetItem(0), L"default");
            // Three keys give a scroll range of 3 + 8 = 11.
            EXPECT_EQ(editor.scrollBar(Editor::kContentBar)->scrollInfo().nMax, 3 + 8);

            // A click on a key selects its row; the keys stay as they are.
            clickElement(editor, emulationKeyRow(2));
            shell_test::grabImage(editor);
            EXPECT_EQ(editor.content(3).CursorPos, 2);
            EXPECT_TRUE(editor.element(emulationKeyRow(2))->selected);
            EXPECT_FALSE(editor.element(kFirstEmulationKeyRow)->selected);
            // Clicking the selected row again keeps the cursor on it rather than clearing it.
            clickElement(editor, emulationKeyRow(2));
            EXPECT_EQ(editor.content(3).CursorPos, 2);
            // Row 5 holds no key, since the last key is at index 2. The click leaves the cursor at
            // 2 and the keys unchanged.
            clickElement(editor, emulationKeyRow(5)); // past the last key
            EXPECT_EQ(editor.content(3).CursorPos, 2);
            EXPECT_EQ(editor.content(3).items, (Names{L"A", L"B", L"C"}));
            clickElement(editor, kOkButton);
        });
        // OK assigns to the layer being edited. Layer 0 of key 24 stays unset.
        EXPECT_EQ(g_model.keyMode[24][1], MODE_EMULATE);
        EXPECT_EQ(g_model.keyList[24][1].items, (Names{L"A", L"B", L"C"}));
        EXPECT_EQ(g_model.keyList[24][1].Delay, 1500);
        EXPECT_EQ(g_model.keyMode[24][0], MODE_NOT_SET);
        // The entry the editor made for the unlisted emulation is saved into the model's library.
        ASSERT_EQ(g_model.predefinedEmulations.Count(), 1);
        EXPECT_EQ(g_model.predefinedEmulations.GetItem(0), L"default");
    });
}

TEST(KeyEditorEmulation, EachEntryKeepsItsKeysAndDelay) {
    ProgramRun run;
    run([&](MainDlg& main) {
        CItemList library = libraryWith(L"one", emulationOf({L"A"}, 100));
        // A second entry named "two" is added. SetSubList uses the cursor, which the check below
        // relies on pointing at "two", to give it B, C with delay 2000.
        library.SetItem(200000, L"two");
        library.SetSubList(library.CursorPos, emulationOf({L"B", L"C"}, 2000));
        // The selection is moved back to "one", so the emulation page opens on A with delay 100.
        library.SelectIndex(0);
        g_model.predefinedEmulations = library;
        editKey(main, 33, [&](Editor& editor) {
            QLineEdit* delay = editor.lineEdit(Editor::kEditNumber);
            clickElement(editor, kEmulationTab);
            EXPECT_EQ(keyRows(editor), nineRows({L"A"}));
            EXPECT_EQ(delay->text(), "100");

            // Selecting another entry shows that entry's keys and delay, and the scroll range
            // follows its key count of 2.
            clickElement(editor, emulationRow(1));
            EXPECT_EQ(keyRows(editor), nineRows({L"B", L"C"}));
            EXPECT_EQ(delay->text(), "2000");
            EXPECT_EQ(editor.scrollBar(Editor::kContentBar)->scrollInfo().nMax, 2 + 8);
            // The new delay goes only into the selected entry "two". Entry "one" keeps 100.
            typeDelay(editor, "500");
            EXPECT_EQ(editor.library(3).GetSubList(1).Delay, 500);
            EXPECT_EQ(editor.library(3).GetSubList(0).Delay, 100) << "the other entry";

            clickElement(editor, emulationRow(0));
            EXPECT_EQ(keyRows(editor), nineRows({L"A"}));
            EXPECT_EQ(delay->text(), "100");
            // Deleting the selected entry leaves "two" selected, showing its keys and its edited
            // delay of 500.
            clickElement(editor, kDeleteEmulationButton); // removes "one"
            ASSERT_EQ(editor.library(3).Count(), 1);
            EXPECT_EQ(keyRows(editor), nineRows({L"B", L"C"}));
            EXPECT_EQ(delay->text(), "500");
            clickElement(editor, kOkButton);
        });
        // The key gets the entry selected at OK, so B, C with delay 500.
        EXPECT_EQ(g_model.keyMode[33][0], MODE_EMULATE);
        EXPECT_EQ(g_model.keyList[33][0].items, (Names{L"B", L"C"}));
        EXPECT_EQ(g_model.keyList[33][0].Delay, 500);
        ASSERT_EQ(g_model.predefinedEmulations.Count(), 1);
        EXPECT_EQ(g_model.predefinedEmulations.GetItem(0), L"two");
        EXPECT_EQ(g_model.predefinedEmulations.GetSubList(0).Delay, 500);
    });
}

// --- Pickers -------------------------------------------------------------------

struct PickerPage {
    // page is the editor page index, tab the element that opens it, and mode the key mode that OK
    // assigns for a choice on it. icons holds the page's icon element ids.
    int page, tab, mode;
    std::vector<int> icons;
};

// Expands each inclusive pair into every id from its first to its second value. For example, {{3,
// 5}, {9, 9}} gives 3, 4, 5, 9, and a pair whose first value exceeds its second gives nothing.
std::vector<int> idRange(std::initializer_list<std::pair<int, int>> ranges) {
    std::vector<int> ids;
    for (auto [from, to] : ranges)
        for (int id = from; id <= to; ++id)
            ids.push_back(id);
    return ids;
}

const std::vector<PickerPage>& pickerPages() {
    // The table is built once, on first use, and shared by the picker tests.
    static const std::vector<PickerPage> pages{
        {4, pageTab(4), MODE_MULTIMEDIA, idRange({{kFirstMultimediaIcon, kLastMultimediaIcon}})},
        {5, pageTab(5), MODE_MOUSE, idRange({{kFirstMouseIcon, kLastMouseIcon}})},
        {6, pageTab(6), MODE_FUNCTION,
         idRange({{kAdjustTriggerIcon, kAdjustTriggerIcon},
                  {kWinMacSwapIcon, kKeyResponseDelayIcon},
                  {kFnKeyIcon, kCapsCtrlSwapIcon},
                  {kLedDemoIcon, kLedRecord4Icon},
                  {kLedSwitchIcon, kLedRecord6Icon}})},
        {7, pageTab(7), MODE_POWER, idRange({{kFirstPowerIcon, kLastPowerIcon}})},
    };
    return pages;
}

// The icons of the page drawn selected.
std::vector<int> selectedIcons(Editor& editor, const PickerPage& page) {
    // The image is grabbed first, so the selection flags are read after the editor has painted.
    shell_test::grabImage(editor);
    std::vector<int> selected;
    for (int id : page.icons)
        if (const auto* e = editor.element(id); e && e->selected)
            selected.push_back(id);
    return selected;
}

TEST(KeyEditorPickers, EveryIconChoosesItsFunctionAndOkAssignsItWithThePagesKind) {
    // Each page runs in a fresh ProgramRun, so key 25 starts unassigned each time.
    for (const PickerPage& page : pickerPages()) {
        ProgramRun run;
        run([&](MainDlg& main) {
            int chosen = -1;
            editKey(main, 25, [&](Editor& editor) {
                clickElement(editor, page.tab);
                // pickerCode is -1 while nothing on the page is chosen.
                EXPECT_EQ(editor.pickerCode(page.page), -1);
                EXPECT_TRUE(selectedIcons(editor, page).empty());
                std::set<int> codes;
                for (int id : page.icons) {
                    SCOPED_TRACE(id);
                    // Clicking each icon in turn must make that icon the single selected one, with
                    // the icon's own hardware code as the page's choice.
                    clickElement(editor, id);
                    const int code = editor.pickerCode(page.page);
                    EXPECT_EQ(code, editor.element(id)->hwCode);
                    // The chosen code must have a name other than CTavoModel::kNoName in the
                    // model's tables.
                    EXPECT_NE(g_model.HWCodeName(code), CTavoModel::kNoName)
                        << "a function the tables know";
                    codes.insert(code);
                    EXPECT_EQ(selectedIcons(editor, page), std::vector<int>{id});
                    chosen = code;
                }
                // Collecting the codes in a set checks that no two icons on a page share a
                // function.
                EXPECT_EQ(codes.size(), page.icons.size()) << "one function per icon";
                clickElement(editor, kOkButton);
            });
            // Only the last icon clicked is assigned, with the page's mode, on layer 0. Layer 1
            // stays unset.
            EXPECT_EQ(g_model.keyMode[25][0], page.mode) << page.page;
            EXPECT_EQ(g_model.keyHWCode[25][0], chosen) << page.page;
            EXPECT_EQ(g_model.keyMode[25][1], MODE_NOT_SET) << page.page;

            // Opened again, the page shows the choice.
            editKey(main, 25, [&](Editor& editor) {
                // Reopening lands on the page matching the assigned mode, with the last icon of
                // the page selected.
                EXPECT_EQ(editor.currentPage(), page.page);
                EXPECT_EQ(selectedIcons(editor, page), std::vector<int>{page.icons.back()});
            });
        });
    }
}

TEST(KeyEditorPickers, KnownIconsAssignTheirFunctions) {
    const struct {
        const char* what;
        int tab, icon, mode, hw;
    } cases[] = {
        {"Left Double Click", pageTab(5), kLeftDoubleClickIcon, MODE_MOUSE, 199},
        {"Mute", pageTab(4), kMuteIcon, MODE_MULTIMEDIA, 112},
        {"Calculator", pageTab(4), kCalculatorIcon, MODE_MULTIMEDIA, 117},
        {"Keyboard Lock", pageTab(6), kKeyboardLockIcon, MODE_FUNCTION, 150},
        {"Backlight Record6", pageTab(6), kLedRecord6Icon, MODE_FUNCTION, 165},
        {"Sleep", pageTab(7), kSleepIcon, MODE_POWER, 76},
    };
    ProgramRun run;
    run([&](MainDlg& main) {
        g_model.language = "en-US";
        // Every case edits key 26 again, so each assignment overwrites the previous one.
        for (const auto& c : cases) {
            editKey(main, 26, [&](Editor& editor) {
                clickElement(editor, c.tab);
                clickElement(editor, c.icon);
                clickElement(editor, kOkButton);
            });
            EXPECT_EQ(g_model.keyMode[26][0], c.mode) << c.what;
            EXPECT_EQ(g_model.keyHWCode[26][0], c.hw) << c.what;
        }
        // The mouse and power pages name their icons by labels over them; a
        // click on a label is a click on its icon.
        editKey(main, 26, [&](Editor& editor) {
            clickElement(editor, pageTab(5));
            EXPECT_EQ(editor.element(mouseIconLabel(kLeftDoubleClickIcon))->text.at("en-US"),
                      L"Left Double Click");
            hover(editor, editor.centreOf(kLeftDoubleClickIcon));
            // A hover over a mouse icon gives an empty tooltip.
            EXPECT_EQ(editor.toolTipText(), "") << "mouse icons have no tips";
            // The label click selects its icon. pickerCode(5) becomes 199, the same code the Left
            // Double Click case assigns.
            clickElement(editor, mouseIconLabel(kLeftDoubleClickIcon));
            EXPECT_EQ(editor.pickerCode(5), 199);
            clickElement(editor, pageTab(7));
            EXPECT_EQ(editor.element(kPowerLabel)->text.at("en-US"), L"Power");
            hover(editor, editor.centreOf(kPowerLabel));
            EXPECT_EQ(editor.toolTipText(), "Power");
            // The label over the wake-up icon selects code 75, and the OK below assigns it as a
            // power function.
            clickElement(editor, kWakeUpLabel);
            EXPECT_EQ(editor.pickerCode(7), 75);
            clickElement(editor, kOkButton);
        });
        EXPECT_EQ(g_model.keyMode[26][0], MODE_POWER);
        EXPECT_EQ(g_model.keyHWCode[26][0], 75);
    });
}

TEST(KeyEditorPickers, AChoiceIsClearedByItsIconAgainAndNothingChosenUnassigns) {
    const struct {
        const char* what;
        // mode and hw preset key 27 on layer 0 before the editor opens. The clicks follow, and
        // wantMode and wantHW are what the key holds afterwards.
        int mode, hw; // what the key had
        std::vector<int> clicks;
        int wantMode, wantHW;
    } cases[] = {
        {"the chosen multimedia icon again",
         MODE_MULTIMEDIA,
         111,
         {kPlayPauseIcon, kOkButton},
         MODE_NOT_SET,
         111},
        {"a macro, OK on the mouse page", MODE_MACRO, 0, {pageTab(5), kOkButton}, MODE_NOT_SET, 0},
        {"another icon moves the choice",
         MODE_NOT_SET,
         0,
         {pageTab(4), kMediaSelectIcon, kPreviousTrackIcon, kOkButton},
         MODE_MULTIMEDIA,
         109},
        {"chosen, cleared, chosen again",
         MODE_NOT_SET,
         0,
         {pageTab(7), kPowerIcon, kPowerIcon, kWakeUpIcon, kOkButton},
         MODE_POWER,
         75},
        {"power chosen and cleared", MODE_POWER, 77, {kPowerIcon, kOkButton}, MODE_NOT_SET, 77},
        {"switching pages keeps the choice",
         MODE_NOT_SET,
         0,
         {pageTab(4), kMediaStopIcon, pageTab(5), pageTab(6), pageTab(4), kOkButton},
         MODE_MULTIMEDIA,
         110},
        {"a choice on another page assigns nothing here",
         MODE_NOT_SET,
         0,
         {pageTab(4), kMediaStopIcon, pageTab(7), kOkButton},
         MODE_NOT_SET,
         0},
        {"Clear leaves the pickers' choices",
         MODE_MOUSE,
         130,
         {kClearButton, pageTab(5), kOkButton},
         MODE_MOUSE,
         130},
    };
    // Each case starts from a fresh ProgramRun so earlier assignments don't leak.
    for (const auto& c : cases) {
        ProgramRun run;
        run([&](MainDlg& main) {
            g_model.keyMode[27][0] = c.mode;
            g_model.keyHWCode[27][0] = c.hw;
            editKey(main, 27, [&](Editor& editor) {
                for (int id : c.clicks) {
                    clickElement(editor, id);
                    // The editor is repainted after every click, including the OK that closes it.
                    shell_test::grabImage(editor);
                }
            });
            EXPECT_EQ(g_model.keyMode[27][0], c.wantMode) << c.what;
            EXPECT_EQ(g_model.keyHWCode[27][0], c.wantHW) << c.what;
        });
    }
}

// The function page differs per model: the Corv has no "Back Color
// Exchange" and its custom-backlight icon lights everything.
TEST(KeyEditorPickers, TheFunctionPageOfEachModel) {
    // Each case sets the model to run, whether it has the colour swap icon, and the
    // custom-backlight icon's tip in the "zh-CN" entry and as shown in en-US.
    const struct {
        sim::Model model;
        bool hasColourSwap;
        const wchar_t* customTipLocal;
        const char* customTipEnglish;
    } cases[] = {
        {sim::Model::Vanta, true, L"LED 사용자설정 모드", "Backlight Macro"},
        {sim::Model::Corv, false, L"100% 완창", "100% all light"},
    };
    for (const auto& c : cases) {
        ProgramRun run;
        run.model = c.model;
        run([&](MainDlg& main) {
            const char* what = c.hasColourSwap ? "Vanta" : "Corv";
            // The Corv is the model whose deviceType is 2.
            EXPECT_EQ(g_model.deviceType == 2, !c.hasColourSwap) << what;
            g_model.language = "en-US";
            editKey(main, 28, [&](Editor& editor) {
                clickElement(editor, pageTab(6));
                // The colour swap icon exists only on the Vanta.
                EXPECT_EQ(editor.element(kBackColourSwapIcon) != nullptr, c.hasColourSwap) << what;
                const auto* custom = editor.element(kLedCustomIcon);
                ASSERT_NE(custom, nullptr) << what;
                // The custom icon gives code 136 on both models, and that is the code assigned
                // below.
                EXPECT_EQ(custom->hwCode, 136) << what;
                EXPECT_EQ(custom->tip.at("zh-CN"), c.customTipLocal) << what;
                hover(editor, editor.centreOf(kLedCustomIcon));
                EXPECT_EQ(editor.toolTipText(), c.customTipEnglish) << what;
                // Where the colour swap icon lies on the Vanta.
                const QPoint spot(372, 283);
                hover(editor, spot);
                EXPECT_EQ(editor.toolTipText(), c.hasColourSwap ? "Back Color Exchange" : "")
                    << what;
                // On the Corv the click at the same spot hits no icon, so pickerCode stays -1. On
                // the Vanta it chooses 148.
                click(editor, spot);
                EXPECT_EQ(editor.pickerCode(6), c.hasColourSwap ? 148 : -1) << what;
                // Choosing the custom icon replaces the Vanta's choice of 148, so both models end
                // with 136.
                clickElement(editor, kLedCustomIcon);
                clickElement(editor, kOkButton);
            });
            EXPECT_EQ(g_model.keyMode[28][0], MODE_FUNCTION) << what;
            EXPECT_EQ(g_model.keyHWCode[28][0], 136) << what;
        });
    }
}

TEST(KeyEditorPickers, FunctionsOnTheFnLayer) {
    ProgramRun run;
    run([&](MainDlg& main) {
        // The top layer holds a single key that the Fn-layer edit must not disturb.
        g_model.keyMode[29][0] = MODE_SINGLE;
        g_model.keyHWCode[29][0] = 30;
        switchLayer(main);
        // After one click on the switch, the model's current layer is 1, the Fn layer.
        ASSERT_EQ(g_model.currentLayer, 1);
        editKey(main, 29, [&](Editor& editor) {
            clickElement(editor, pageTab(4));
            clickElement(editor, kVolumeUpIcon); // Volume Up
            clickElement(editor, kOkButton);
        });
        // The Volume Up choice lands on layer 1 only, with code 113.
        EXPECT_EQ(g_model.keyMode[29][1], MODE_MULTIMEDIA);
        EXPECT_EQ(g_model.keyHWCode[29][1], 113);
        EXPECT_EQ(g_model.keyMode[29][0], MODE_SINGLE) << "the top layer keeps its key";
        EXPECT_EQ(g_model.keyHWCode[29][0], 30);

        // The Fn key chosen on the Fn layer goes to both layers.
        editKey(main, 29, [&](Editor& editor) {
            // The key's Fn-layer multimedia assignment opens the editor on page 4.
            EXPECT_EQ(editor.currentPage(), 4);
            clickElement(editor, pageTab(6));
            clickElement(editor, kFnKeyIcon);
            clickElement(editor, kOkButton);
        });
        // The Fn key's code of 156 is written as a function on both layers, replacing the top
        // layer's single key.
        for (int layer : {0, 1}) {
            EXPECT_EQ(g_model.keyMode[29][layer], MODE_FUNCTION) << layer;
            EXPECT_EQ(g_model.keyHWCode[29][layer], 156) << layer;
        }
    });
}

// --- To the keyboard and back -------------------------------------------------

std::wstring lastMessage(const shell::ScriptedPrompts& prompts) {
    // Returns the text of the newest scripted prompt, or an empty string when none was shown.
    return prompts.messages.empty() ? std::wstring() : prompts.messages.back().text;
}

class KeyEditorRoundTrip : public testing::TestWithParam<hwi::DeviceTraits> {};

// The test below runs once per device in hwi::kDeviceTraits, named by its product.
INSTANTIATE_TEST_SUITE_P(EveryProduct, KeyEditorRoundTrip, testing::ValuesIn(hwi::kDeviceTraits),
                         testing_support::productName);

TEST_P(KeyEditorRoundTrip, AnEmulationAndAFnLayerMultimediaKeyAreWrittenAndReadBack) {
    // Progress waits become a no-op for this test. The previous sleep is kept and restored at the
    // end.
    const auto previousSleep = shell::setProgressSleep([](int) {});
    const char* what = GetParam().name;
    ProgramRun run;
    run.model = sim::modelOf(GetParam());
    run([&](MainDlg& main) {
        // The entry starts with no keys and a delay of 30. The recorded A, B and the typed delay
        // replace both.
        g_model.predefinedEmulations = libraryWith(L"Emu", emulationOf({}, 30));
        editKey(main, 31, [&](Editor& editor) {
            clickElement(editor, kEmulationTab);
            clickElement(editor, kEmulationRecordButton);
            tap(editor, Qt::Key_A, 38);
            tap(editor, Qt::Key_B, 56);
            // The click on the delay button stops the recording, so the typing that follows goes
            // to the edit.
            clickElement(editor, kDelayButton);
            typeDelay(editor, "120");
            clickElement(editor, kOkButton);
        });
        // The Play/Pause assignment below goes to layer 1 of key 32.
        switchLayer(main);
        editKey(main, 32, [&](Editor& editor) {
            clickElement(editor, pageTab(4));
            clickElement(editor, kPlayPauseIcon); // Play/Pause
            clickElement(editor, kOkButton);
        });
        ASSERT_EQ(g_model.keyMode[31][0], MODE_EMULATE) << what;
        ASSERT_EQ(g_model.keyMode[32][1], MODE_MULTIMEDIA) << what;

        // Writing to the device reports "OK!!". Clear then empties both assignments in the model
        // so the read has something to restore.
        clickCommand(main, layout::mainwin::kWriteKeysButton);
        EXPECT_EQ(lastMessage(run.prompts), L"OK!!") << what;
        clickCommand(main, layout::mainwin::kClearButton);
        ASSERT_EQ(g_model.keyMode[31][0], MODE_NOT_SET) << what;
        ASSERT_EQ(g_model.keyMode[32][1], MODE_NOT_SET) << what;
        // A full read reports "OK!" and must bring back the emulation's keys and delay and the
        // Fn-layer code of 111, with layer 0 of key 32 still unset.
        clickCommand(main, layout::mainwin::kReadAllButton);
        EXPECT_EQ(lastMessage(run.prompts), L"OK!") << what;

        EXPECT_EQ(g_model.keyMode[31][0], MODE_EMULATE) << what;
        EXPECT_EQ(g_model.keyList[31][0].items, (Names{L"A", L"B"})) << what;
        EXPECT_EQ(g_model.keyList[31][0].Delay, 120) << what;
        EXPECT_EQ(g_model.keyMode[32][1], MODE_MULTIMEDIA) << what;
        EXPECT_EQ(g_model.keyHWCode[32][1], 111) << what;
        EXPECT_EQ(g_model.keyMode[32][0], MODE_NOT_SET) << what;
    });
    shell::setProgressSleep(previousSleep);
}

} // namespace
