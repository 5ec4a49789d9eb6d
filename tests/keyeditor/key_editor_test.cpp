// SPDX-License-Identifier: GPL-3.0-or-later
// The key editor's shell, opened from the main window: what OK, Clear and
// Cancel leave in the model on each page, the libraries' entries reaching
// the model only by OK on their page, renaming and new entries, Enter in the
// edits, scrolling a library, the pages' controls and the picker tips.
#include "tests/support/gui/key_editor_support.h"

#include "layout/ElementIds.h"
#include "model/TavoModel.h"
#include "widgets/SkinScrollBar.h"

#include <QApplication>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QToolTip>
#include <QWheelEvent>
#include <QtTest/QTest>
#include <functional>
#include <gtest/gtest.h>

namespace {

using namespace key_editor_test;
using namespace layout::keyeditor;

// Each item is appended through SetItem in the order given; the default view of 6 is the size the
// combination libraries use, while macro and emulation lists here pass 9.
CItemList listOf(std::initializer_list<const wchar_t*> items, int view = 6) {
    CItemList list(view);
    for (const wchar_t* item : items)
        list.SetItem(20000, item);
    return list;
}

// A library of named entries with their contents.
CItemList libraryOf(std::initializer_list<std::pair<const wchar_t*, CItemList>> entries,
                    int view = 6) {
    CItemList library(view);
    for (const auto& [name, content] : entries) {
        // The content is attached at CursorPos, the row the name was just set at, so each name
        // stays paired with its own sub-list.
        library.SetItem(200000, name);
        library.SetSubList(library.CursorPos, content);
    }
    // Leaves the first entry selected, which the tests rely on: a first click on row 0 opens the
    // name editor at once, and scrolling starts from entry 0.
    library.SelectIndex(0);
    return library;
}

// Moves the mouse to p and lets the editor paint.
void hover(Editor& editor, QPoint p) {
    // The event goes straight to the editor with no button held, as a plain hover would, rather
    // than through the window handle.
    QMouseEvent move(QEvent::MouseMove, p, editor.mapToGlobal(p), Qt::NoButton, Qt::NoButton,
                     Qt::NoModifier);
    QApplication::sendEvent(&editor, &move);
    shell_test::grabImage(editor);
}

// Sets one layer of one key in the global model; with the default empty list, any list the key
// held on that layer is replaced by an empty one.
void assign(int key, int layer, int mode, int hw, const CItemList& list = CItemList()) {
    g_model.keyMode[key][layer] = mode;
    g_model.keyHWCode[key][layer] = hw;
    g_model.keyList[key][layer].Assign(list);
}

TEST(KeyEditorOk, WhatEachEndingLeavesInTheModel) {
    const CItemList macro = listOf({L"A Down", L"<20 ms>", L"A UP"}, 9);
    // One row per ending: the key's starting state on layer `layer`, the clicks made in the
    // editor, and what the model must hold afterwards.
    const struct {
        const char* what;
        int mode, hw;
        CItemList list;
        int layer;
        std::vector<int> clicks;
        int wantMode, wantHW;
        int otherLayerMode, otherLayerHW; // -1: as before (not set)
    } cases[] = {
        {"a macro, OK on page 4 with nothing chosen",
         MODE_MACRO,
         0,
         macro,
         0,
         {pageTab(4), kOkButton},
         0,
         0,
         -1,
         -1},
        {"a single key, Clear then Cancel",
         MODE_SINGLE,
         30,
         {},
         0,
         {kClearButton, kCancelButton},
         MODE_SINGLE,
         30,
         -1,
         -1},
        {"a single key, Clear then OK",
         MODE_SINGLE,
         30,
         {},
         0,
         {kClearButton, kOkButton},
         0,
         30,
         -1,
         -1},
        {"a single key, OK keeps it", MODE_SINGLE, 30, {}, 1, {kOkButton}, MODE_SINGLE, 30, -1, -1},
        {"a multimedia function, OK on its page",
         MODE_MULTIMEDIA,
         111,
         {},
         0,
         {kOkButton},
         MODE_MULTIMEDIA,
         111,
         -1,
         -1},
        {"a mouse function, OK on page 1",
         MODE_MOUSE,
         130,
         {},
         0,
         {pageTab(1), kOkButton},
         0,
         130,
         -1,
         -1},
        {"the Fn key on the top layer sets both",
         MODE_FUNCTION,
         156,
         {},
         0,
         {kOkButton},
         MODE_FUNCTION,
         156,
         MODE_FUNCTION,
         156},
        {"the Fn key on the Fn layer sets both",
         MODE_FUNCTION,
         156,
         {},
         1,
         {kOkButton},
         MODE_FUNCTION,
         156,
         MODE_FUNCTION,
         156},
        {"another function sets one layer",
         MODE_FUNCTION,
         150,
         {},
         0,
         {kOkButton},
         MODE_FUNCTION,
         150,
         -1,
         -1},
        {"the power key, the close button",
         MODE_POWER,
         76,
         {},
         0,
         {kCloseButton},
         MODE_POWER,
         76,
         -1,
         -1},
    };
    // Each case gets its own ProgramRun, so the model and the editor start from the same state for
    // every row of the table.
    for (const auto& c : cases) {
        ProgramRun run;
        run([&](MainDlg& main) {
            const int key = 30;
            // The editor works on the model's current layer, so it is set to the case's layer
            // before the key is opened.
            g_model.currentLayer = c.layer;
            assign(key, c.layer, c.mode, c.hw, c.list);
            // The other layer starts as MODE_NOT_SET with hardware code 7, a marker the checks
            // below compare against; for the Fn-key rows both layers end as MODE_FUNCTION with
            // 156, for every other row the marker must come back unchanged.
            assign(key, 1 - c.layer, MODE_NOT_SET, 7);
            editKey(main, key, [&](Editor& editor) {
                // Clicks are made in table order; for "Clear then OK" the mode drops to 0 while
                // the hardware code 30 stays, whereas "Clear then Cancel" leaves both as they
                // were.
                for (int id : c.clicks)
                    clickElement(editor, id);
            });
            // Each expectation carries the case's description, so a failure names the row that
            // broke.
            EXPECT_EQ(g_model.keyMode[key][c.layer], c.wantMode) << c.what;
            EXPECT_EQ(g_model.keyHWCode[key][c.layer], c.wantHW) << c.what;
            EXPECT_EQ(g_model.keyMode[key][1 - c.layer],
                      c.otherLayerMode < 0 ? MODE_NOT_SET : c.otherLayerMode)
                << c.what;
            EXPECT_EQ(g_model.keyHWCode[key][1 - c.layer], c.otherLayerHW < 0 ? 7 : c.otherLayerHW)
                << c.what;
        });
    }
}

TEST(KeyEditorLibraries, ADefaultEntryReachesTheModelOnlyByOkOnItsPage) {
    ProgramRun run;
    run([&](MainDlg& main) {
        // The key's combination A, B matches no entry of the one-entry library, so the editor has
        // to add it under another name.
        const CItemList combo = listOf({L"A", L"B"});
        g_model.predefinedCombos.Assign(libraryOf({{L"other", listOf({L"C"})}}));
        assign(40, 0, MODE_COMBO, 0, combo);
        editKey(main, 40, [&](Editor& editor) {
            EXPECT_FALSE(editor.singleMode());
            // The editor's copy of the library has a second entry, "default", holding the key's
            // combination and under the cursor, while the model still has one.
            ASSERT_EQ(editor.library(1).Count(), 2);
            EXPECT_EQ(editor.library(1).GetItem(editor.library(1).CursorPos), L"default");
            EXPECT_EQ(editor.content(1).items, combo.items);
            clickElement(editor, kCancelButton);
        });
        // After Cancel the model's library keeps its single entry "other".
        EXPECT_EQ(g_model.predefinedCombos.Count(), 1) << "Cancel";

        editKey(main, 40, [&](Editor& editor) {
            clickElement(editor, pageTab(2)); // page 2
            clickElement(editor, kOkButton);
        });
        // OK with page 2 showing clears the key's mode and still does not add the "default" entry
        // to the model.
        EXPECT_EQ(g_model.predefinedCombos.Count(), 1) << "OK on another page";
        EXPECT_EQ(g_model.keyMode[40][0], MODE_NOT_SET);

        // The previous OK left the key as MODE_NOT_SET, so the combination is put back before
        // trying OK on page 1.
        assign(40, 0, MODE_COMBO, 0, combo);
        editKey(main, 40, [&](Editor& editor) { clickElement(editor, kOkButton); });
        // Only OK on the combination page appends the entry, at index 1 after "other", and gives
        // the key that combination.
        ASSERT_EQ(g_model.predefinedCombos.Count(), 2);
        EXPECT_EQ(g_model.predefinedCombos.GetItem(1), L"default");
        EXPECT_EQ(g_model.predefinedCombos.GetSubList(1).items, combo.items);
        EXPECT_EQ(g_model.keyMode[40][0], MODE_COMBO);
        EXPECT_EQ(g_model.keyList[40][0].items, combo.items);

        // Opened again, the key's combination is found in the library.
        editKey(main, 40, [&](Editor& editor) {
            EXPECT_EQ(editor.library(1).Count(), 2);
            // Count stays 2 and the cursor lands on index 1: the stored combination is found as
            // the existing "default" entry, and no second one is added.
            EXPECT_EQ(editor.library(1).CursorPos, 1);
        });
    });
}

TEST(KeyEditorLibraries, RenameNewAndDelete) {
    ProgramRun run;
    run([&](MainDlg& main) {
        // The language is fixed so the generated name checked below is the English "New Combo 1".
        g_model.language = "en-US";
        g_model.predefinedCombos.Assign(
            libraryOf({{L"one", listOf({L"A"})}, {L"New Combo 1", listOf({L"B"})}}));
        editKey(main, 41, [&](Editor& editor) {
            QLineEdit* name = editor.lineEdit(Editor::kEditInPlace);
            // A first click selects, a second opens the name editor.
            clickElement(editor, comboRow(1));
            EXPECT_EQ(editor.library(1).CursorPos, 1);
            EXPECT_EQ(editor.content(1).items, std::vector<std::wstring>{L"B"});
            EXPECT_FALSE(editor.inPlaceEditorOpen());
            clickElement(editor, comboRow(1));
            ASSERT_TRUE(editor.inPlaceEditorOpen());
            EXPECT_TRUE(name->isVisible());
            EXPECT_EQ(name->text(), "New Combo 1");
            EXPECT_EQ(name->geometry().topLeft(), QPoint(214, 152));
            // Typing "two" leaves exactly "two" as the name, so the shown text must have been
            // selected when the name editor opened.
            QTest::keyClicks(name, "two");
            clickElement(editor, kSinglePromptButton); // anywhere else stores the name
            EXPECT_FALSE(editor.inPlaceEditorOpen());
            EXPECT_FALSE(name->isVisible());
            EXPECT_EQ(editor.library(1).GetItem(1), L"two");

            // New and Delete act in combination mode only.
            clickElement(editor, kNewComboButton);
            EXPECT_EQ(editor.library(1).Count(), 2);
            clickElement(editor, kComboModeButton);
            clickElement(editor, kNewComboButton);
            // The new entry is appended at index 2, selected and empty.
            ASSERT_EQ(editor.library(1).Count(), 3);
            EXPECT_EQ(editor.library(1).CursorPos, 2);
            EXPECT_TRUE(editor.content(1).IsEmpty());
            // Row 1 is now "two", so the number 1 is free again: with the names "one", "two", the
            // first free name is "New Combo 1".
            EXPECT_EQ(name->text(), "New Combo 1") << "the first number not taken";
            name->setFocus();
            QTest::keyClick(name, Qt::Key_Return);
            EXPECT_TRUE(editor.isVisible()) << "Enter commits the name only";
            EXPECT_FALSE(editor.inPlaceEditorOpen());
            EXPECT_EQ(editor.library(1).GetItem(2), L"New Combo 1");

            // Row 0 is selected first so that Delete removes "one"; the image grab lets the editor
            // paint before the next click.
            clickElement(editor, comboRow(0));
            shell_test::grabImage(editor);
            clickElement(editor, kDeleteComboButton); // deletes "one"
            ASSERT_EQ(editor.library(1).Count(), 2);
            EXPECT_EQ(editor.library(1).GetItem(0), L"two");
            // After deleting row 0, "two" becomes the first entry and its content B is shown.
            EXPECT_EQ(editor.content(1).items, std::vector<std::wstring>{L"B"});
            clickElement(editor, kOkButton);
        });
        ASSERT_EQ(g_model.predefinedCombos.Count(), 2);
        EXPECT_EQ(g_model.predefinedCombos.GetItem(0), L"two");
        EXPECT_EQ(g_model.predefinedCombos.GetItem(1), L"New Combo 1");
        // OK gives the key the selected entry's content, B, in MODE_COMBO; the model's library
        // keeps both remaining entries in order.
        EXPECT_EQ(g_model.keyMode[41][0], MODE_COMBO) << "the selected entry's combination";
        EXPECT_EQ(g_model.keyList[41][0].items, std::vector<std::wstring>{L"B"});
    });
}

TEST(KeyEditorKeyboard, EnterInTheEditsNeverClosesTheEditor) {
    ProgramRun run;
    run([&](MainDlg& main) {
        g_model.predefinedMacros.Assign(libraryOf({{L"m", listOf({L"A Down"}, 9)}}, 9));
        const int result = editKey(main, 42, [&](Editor& editor) {
            clickElement(editor, pageTab(2));
            // Both edits are enabled by hand here, since the pause edit is disabled on every page
            // by default, as the page test checks; each gets the main Return and the keypad Enter.
            for (int id : {Editor::kEditNumber, Editor::kEditPause}) {
                QLineEdit* edit = editor.lineEdit(id);
                edit->setEnabled(true);
                edit->setFocus();
                QTest::keyClick(edit, Qt::Key_Return);
                QTest::keyClick(edit, Qt::Key_Enter, Qt::KeypadModifier);
                EXPECT_TRUE(editor.isVisible()) << id;
            }
            // The name editor over the library row.
            clickElement(editor, macroRow(0));
            ASSERT_TRUE(editor.inPlaceEditorOpen());
            QLineEdit* name = editor.lineEdit(Editor::kEditInPlace);
            // Return in the name editor closes only the name editor, not the dialog.
            QTest::keyClick(name, Qt::Key_Return);
            EXPECT_TRUE(editor.isVisible());
            EXPECT_FALSE(editor.inPlaceEditorOpen());
            // Anywhere else Enter is the OK button.
            editor.setFocus();
            QTest::keyClick(&editor, Qt::Key_Return);
            EXPECT_FALSE(editor.isVisible());
        });
        EXPECT_EQ(result, shell::IDOK);
        EXPECT_EQ(g_model.keyMode[42][0], MODE_MACRO);
    });
}

TEST(KeyEditorLibraries, ScrollingTheLibraryMovesTheContentWithTheSelection) {
    ProgramRun run;
    run([&](MainDlg& main) {
        g_model.predefinedCombos.Assign(
            libraryOf({{L"a", listOf({L"A"})}, {L"b", listOf({L"B"})}, {L"c", listOf({L"C"})}}));
        assign(43, 0, MODE_COMBO, 0, listOf({L"A"}));
        editKey(main, 43, [&](Editor& editor) {
            shell::CSkinScrollBar* bar = editor.scrollBar(Editor::kLibraryBar);
            ASSERT_TRUE(bar->isVisible());
            // With three entries the expected range is 3 + 5 against a page of 6, the view
            // libraryOf gave the list, so the bar shows and its position can still move.
            EXPECT_EQ(bar->scrollInfo().nMax, 3 + 5);
            EXPECT_EQ(bar->scrollInfo().nPage, 6);
            // A point 2 pixels above the bottom of the bar lands on its down arrow.
            const QPoint down(bar->width() / 2, bar->height() - 2);
            QTest::mouseClick(bar, Qt::LeftButton, {}, down);
            // One down click moves the position by 1, and the selection and the content shown
            // follow it from A to B.
            EXPECT_EQ(bar->scrollInfo().nPos, 1);
            EXPECT_EQ(editor.library(1).SelectedIndex(), 1);
            EXPECT_EQ(editor.content(1).items, std::vector<std::wstring>{L"B"});
            QTest::mouseClick(bar, Qt::LeftButton, {}, down);
            EXPECT_EQ(editor.content(1).items, std::vector<std::wstring>{L"C"});
            // A click 2 pixels below the top hits the up arrow, taking the selection back to B.
            QTest::mouseClick(bar, Qt::LeftButton, {}, QPoint(bar->width() / 2, 2));
            shell_test::grabImage(editor);
            EXPECT_EQ(editor.comboEdit()->toPlainText(), "B");
            clickElement(editor, kOkButton);
        });
        // The key takes the content of the entry selected after the scrolling.
        EXPECT_EQ(g_model.keyList[43][0].items, std::vector<std::wstring>{L"B"});
        // Every entry kept its own content.
        ASSERT_EQ(g_model.predefinedCombos.Count(), 3);
        const wchar_t* names[] = {L"A", L"B", L"C"};
        // Entries are checked by index: entry i must still hold the i-th letter, so no entry's
        // content was copied into another while scrolling.
        for (int i = 0; i < 3; ++i)
            EXPECT_EQ(g_model.predefinedCombos.GetSubList(i).items,
                      std::vector<std::wstring>{names[i]});
    });
}

TEST(KeyEditorLibraries, ANameBeingTypedIsStoredBeforeTheListScrolls) {
    ProgramRun run;
    run([&](MainDlg& main) {
        CItemList library(6);
        // Eight entries against a view of 6 make the list taller than the view, so it can scroll.
        for (int i = 0; i < 8; ++i)
            library.SetItem(200000, L"e" + std::to_wstring(i));
        library.SelectIndex(0);
        g_model.predefinedCombos.Assign(library);
        editKey(main, 46, [&](Editor& editor) {
            clickElement(editor, comboRow(0)); // the selected row: the name editor
            ASSERT_TRUE(editor.inPlaceEditorOpen());
            QTest::keyClicks(editor.lineEdit(Editor::kEditInPlace), "first");
            shell::CSkinScrollBar* bar = editor.scrollBar(Editor::kLibraryBar);
            // Seven down clicks move the rows past the first view while the name editor is still
            // open over row 0.
            for (int i = 0; i < 7; ++i)
                QTest::mouseClick(bar, Qt::LeftButton, {},
                                  QPoint(bar->width() / 2, bar->height() - 2));
            EXPECT_FALSE(editor.inPlaceEditorOpen());
            EXPECT_GT(editor.library(1).ViewStartAt, 0) << "the rows moved";
            clickElement(editor, kOkButton);
        });
        ASSERT_EQ(g_model.predefinedCombos.Count(), 8);
        // The typed name went to entry 0, the row it was typed for, and entry 1 kept "e1", even
        // though other rows had moved under the name editor's place.
        EXPECT_EQ(g_model.predefinedCombos.items[0], L"first");
        EXPECT_EQ(g_model.predefinedCombos.items[1], L"e1");
    });
}

// The centre of a part of the bar (a scroll code, or SB_THUMBTRACK).
QPoint partCentre(const shell::CSkinScrollBar& bar, int part) {
    // The parts are computed from the bar's current height, cell size and scroll info, so the
    // point follows the thumb wherever the position has moved it.
    const layout::AxisSpan span =
        layout::scrollBarParts(bar.height(), bar.cellSize(), bar.scrollInfo(),
                               layout::ThumbRule::HitTest)
            .part(part);
    // The point is centred across the bar and at the middle of the part's span along it.
    return {bar.width() / 2, (span.begin + span.end) / 2};
}

void wheel(Editor& editor, QPoint at, int notches) {
    // Each notch is 120 units of vertical angle delta; a negative count scrolls down, a positive
    // one up.
    QWheelEvent event(at, editor.mapToGlobal(at), QPoint(), QPoint(0, 120 * notches), Qt::NoButton,
                      Qt::NoModifier, Qt::NoScrollPhase, false);
    // The event goes to the child widget under the point when there is one, as a real wheel would
    // reach the widget under the cursor, and otherwise to the editor.
    QApplication::sendEvent(editor.childAt(at) ? editor.childAt(at) : &editor, &event);
}

TEST(KeyEditorLibraries, ScrollingDuringARecordingNeitherEndsNorSplitsIt) {
    using Names = std::vector<std::wstring>;
    const struct {
        const char* what;
        int page;
        int recordButton;
        int firstRow;
        CItemList entryContent;
        Names recorded; // A and B pressed and released, no time between
    } pages[] = {
        {"combination", 1, kComboRecordButton, comboRow(0), listOf({L"X"}), {L"A", L"B"}},
        {"macro",
         2,
         kMacroRecordButton,
         macroRow(0),
         listOf({L"X Down", L"<5 ms>", L"X UP"}, 9),
         {L"A Down", L"<0 ms>", L"A UP", L"<0 ms>", L"B Down", L"<0 ms>", L"B UP"}},
        {"emulation", 3, kEmulationRecordButton, emulationRow(0), listOf({L"X"}, 9), {L"A", L"B"}},
    };
    using shell::CSkinScrollBar;
    const struct {
        const char* what;
        std::function<void(Editor&, int firstRow)> scroll;
    } gestures[] = {
        {"the library bar's down arrow",
         [](Editor& e, int) {
             CSkinScrollBar* bar = e.scrollBar(Editor::kLibraryBar);
             QTest::mouseClick(bar, Qt::LeftButton, {}, partCentre(*bar, layout::SB_LINEDOWN));
         }},
        {"the library bar's page area",
         [](Editor& e, int) {
             CSkinScrollBar* bar = e.scrollBar(Editor::kLibraryBar);
             QTest::mouseClick(bar, Qt::LeftButton, {}, partCentre(*bar, layout::SB_PAGEDOWN));
         }},
        {"the library bar's thumb dragged",
         [](Editor& e, int) {
             CSkinScrollBar* bar = e.scrollBar(Editor::kLibraryBar);
             const QPoint thumb = partCentre(*bar, layout::SB_THUMBTRACK);
             QTest::mousePress(bar, Qt::LeftButton, {}, thumb);
             QTest::mouseMove(bar, thumb + QPoint(0, 20));
             QTest::mouseRelease(bar, Qt::LeftButton, {}, thumb + QPoint(0, 20));
         }},
        {"the content bar's arrows",
         [](Editor& e, int) {
             CSkinScrollBar* bar = e.scrollBar(Editor::kContentBar);
             // On the combination page the content bar is hidden, as the page test checks, so this
             // gesture does nothing there.
             if (!bar->isVisible())
                 return;
             QTest::mouseClick(bar, Qt::LeftButton, {}, partCentre(*bar, layout::SB_LINEDOWN));
             QTest::mouseClick(bar, Qt::LeftButton, {}, partCentre(*bar, layout::SB_LINEUP));
         }},
        {"the wheel over the library and over its bar",
         [](Editor& e, int firstRow) {
             // Two notches down over the first row, one more over the library bar, then one back
             // up over the row.
             wheel(e, e.centreOf(firstRow), -2);
             CSkinScrollBar* bar = e.scrollBar(Editor::kLibraryBar);
             wheel(e, bar->geometry().center(), -1);
             wheel(e, e.centreOf(firstRow), 1);
         }},
    };
    // Every page is tried with every gesture, 3 × 5 runs, each with its own ProgramRun.
    for (const auto& p : pages) {
        for (const auto& g : gestures) {
            SCOPED_TRACE(std::string(p.what) + ", " + g.what);
            ProgramRun run;
            run([&](MainDlg& main) {
                // Combination lists use a view of 6 and the other two libraries 9, matching the
                // lists listOf builds for them.
                CItemList library(p.page == 1 ? 6 : 9);
                // Twelve entries, all with the same content, more than either view holds, so every
                // gesture can move the library.
                for (int i = 0; i < 12; ++i) {
                    library.SetItem(200000, L"e" + std::to_wstring(i));
                    library.SetSubList(library.CursorPos, p.entryContent);
                }
                library.SelectIndex(0);
                (p.page == 1   ? g_model.predefinedCombos
                 : p.page == 2 ? g_model.predefinedMacros
                               : g_model.predefinedEmulations)
                    .Assign(library);
                editKey(main, 21, [&](Editor& editor) {
                    // The counter always returns the same value, so no time passes between
                    // recorded events; this is why the macro expects "<0 ms>" between its steps.
                    editor.keyCapture().setCounter([] { return 1000; }, 1000);
                    clickElement(editor, pageTab(p.page));
                    // Recording on page 1 needs combination mode, as New and Delete do.
                    if (p.page == 1)
                        clickElement(editor, kComboModeButton);
                    clickElement(editor, p.recordButton);
                    const auto recording = [&] {
                        return editor.comboRecording() || editor.macroRecording() ||
                               editor.emulationRecording();
                    };
                    ASSERT_TRUE(recording());
                    tap(editor, Qt::Key_A, 38);
                    g.scroll(editor, p.firstRow);
                    EXPECT_TRUE(recording()) << "the recording goes on";
                    EXPECT_TRUE(editor.hookInstalled());
                    tap(editor, Qt::Key_B, 56);
                    // Clicking the page's own tab again ends the recording without leaving the
                    // page.
                    clickElement(editor, pageTab(p.page)); // ends the recording only
                    ASSERT_FALSE(recording());
                    // Scrolling moved only the view: the selection is still entry 0, where the
                    // recording started.
                    EXPECT_EQ(editor.library(p.page).SelectedIndex(), 0);
                    EXPECT_EQ(editor.content(p.page).items, p.recorded);
                    // By absolute index: the view may have moved.
                    const auto& entries = editor.library(p.page).subLists;
                    ASSERT_EQ(entries.size(), 12u);
                    EXPECT_EQ(entries[0].items, p.recorded);
                    for (std::size_t i = 1; i < entries.size(); ++i)
                        EXPECT_EQ(entries[i].items, p.entryContent.items)
                            << "entry " << i << " is untouched";
                    clickElement(editor, kOkButton);
                });
                // OK stores the whole recording, both keys, as the key's list.
                EXPECT_EQ(g_model.keyList[21][0].items, p.recorded);
            });
        }
    }
}

TEST(KeyEditorPages, EachPageShowsItsControlsAndTakesOnlyItsElements) {
    ProgramRun run;
    run([&](MainDlg& main) {
        editKey(main, 44, [&](Editor& editor) {
            // The New macro button lies where page 1 has nothing.
            const auto newMacro = editor.element(kNewMacroButton)->rect;
            // A point just inside the New macro button's top-left corner, where the other pages
            // place nothing that takes a click.
            const QPoint onNewMacro(newMacro.left + 2, newMacro.top + 2);
            // All seven pages are visited in turn, checking which edits and bars each one shows.
            for (int page = 1; page <= 7; ++page) {
                clickElement(editor, pageTab(page));
                EXPECT_EQ(editor.currentPage(), page);
                EXPECT_EQ(editor.comboEdit()->isVisible(), page == 1) << page;
                EXPECT_EQ(editor.lineEdit(Editor::kEditNumber)->isVisible(), page == 2 || page == 3)
                    << page;
                EXPECT_EQ(editor.lineEdit(Editor::kEditPause)->isVisible(), page == 2) << page;
                EXPECT_FALSE(editor.lineEdit(Editor::kEditPause)->isEnabled()) << page;
                EXPECT_FALSE(editor.lineEdit(Editor::kEditInPlace)->isVisible()) << page;
                EXPECT_EQ(editor.scrollBar(Editor::kLibraryBar)->isVisible(), page <= 3) << page;
                EXPECT_EQ(editor.scrollBar(Editor::kContentBar)->isVisible(),
                          page == 2 || page == 3)
                    << page;
                // elementAt gives an index into elements(), or a negative value when no element is
                // hit; only page 2 may report New macro at that point.
                const int hit = editor.elementAt(onNewMacro);
                EXPECT_EQ(hit >= 0 && editor.elements()[hit].id == kNewMacroButton, page == 2)
                    << page;
            }
        });
    });
}

TEST(KeyEditorPages, PickerIconsShowTheirTipsUnlessChosen) {
    ProgramRun run;
    run([&](MainDlg& main) {
        g_model.language = "en-US";
        assign(45, 0, MODE_MULTIMEDIA, 111, {}); // Play/Pause
        editKey(main, 45, [&](Editor& editor) {
            // A key holding a multimedia function opens on page 4, where its icon shows as chosen.
            EXPECT_EQ(editor.currentPage(), 4);
            shell_test::grabImage(editor);
            EXPECT_TRUE(editor.element(kPlayPauseIcon)->selected);
            hover(editor, editor.centreOf(kMediaSelectIcon));
            EXPECT_EQ(editor.toolTipText(), "Media Select");
            hover(editor, editor.centreOf(kPlayPauseIcon));
            // The chosen icon gives no tip, while the icons around it give theirs.
            EXPECT_EQ(editor.toolTipText(), "") << "the chosen icon";
            hover(editor, editor.centreOf(kPreviousTrackIcon));
            EXPECT_EQ(editor.toolTipText(), "Previous Track");
            // Shown after its short delay, the tip stays long enough to read.
            QTest::qWait(1000);
            EXPECT_TRUE(QToolTip::isVisible());
            EXPECT_EQ(QToolTip::text(), "Previous Track");
            hover(editor, editor.centreOf(kOkButton));
            // Elements outside the picker, such as OK, give no tip.
            EXPECT_EQ(editor.toolTipText(), "");
        });
    });
}

} // namespace
