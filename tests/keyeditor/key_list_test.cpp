// SPDX-License-Identifier: GPL-3.0-or-later
// Page 1's key list, driven with real key and mouse events: a key chosen by
// name is stored exactly as a capture of it would be, also one nobody can
// press here; the filter narrows the list and Enter or a double click takes
// a row; Esc and the editor's own ending choose nothing; a combination gets
// keys appended; a running capture ends before the list opens and never
// hears its typing; the list's texts follow the language; and the window
// goes where it covers none of the editor.
#include "tests/support/gui/key_editor_support.h"

#include "keyeditor/KeyPicker.h"
#include "layout/ElementIds.h"
#include "model/SingleKeyChoices.h"
#include "model/TavoModel.h"
#include "platform/hook.h"

#include <QLineEdit>
#include <QListView>
#include <QPlainTextEdit>
#include <QtTest/QTest>
#include <gtest/gtest.h>

namespace {

using namespace key_editor_test;
using namespace layout::keyeditor;
using shell::KeyPicker;

// The key code the model names so; -1 for none.
int codeNamed(const std::wstring& name) {
    for (const auto& [code, n] : g_model.keyNames)
        if (n == name)
            return code;
    return -1;
}

// Keys as the window system hands them to a window: to its focus widget,
// through the shortcut map.
void press(QWidget& window, Qt::Key key, Qt::KeyboardModifiers modifiers = {}) {
    QTest::keyClick(window.windowHandle(), key, modifiers);
    deliverPosted();
}

void type(QWidget& window, const char* text) {
    for (const char* c = text; *c; ++c)
        QTest::keyClick(window.windowHandle(), *c);
    deliverPosted();
}

// A double click as the window system sends it: press, release, and a second
// press that is the double click, then its release.
void doubleClick(QWidget& widget, QPoint p) {
    QTest::mousePress(&widget, Qt::LeftButton, {}, p);
    QTest::mouseRelease(&widget, Qt::LeftButton, {}, p);
    QTest::mouseDClick(&widget, Qt::LeftButton, {}, p);
    QTest::mouseRelease(&widget, Qt::LeftButton, {}, p);
}

// The list open over the editor, or null.
KeyPicker* shownList(Editor& editor) {
    KeyPicker* list = editor.keyList();
    return list && list->isVisible() ? list : nullptr;
}

KeyPicker* openByShortcut(Editor& editor) {
    press(editor, Qt::Key_K, Qt::ControlModifier);
    return shownList(editor);
}

KeyPicker* openByMenu(Editor& editor, ProgramRun& run) {
    run.prompts.menuAnswers = {Editor::kKeyListCommand};
    QTest::mouseClick(&editor, Qt::RightButton, {}, editor.centreOf(kSinglePromptButton));
    return shownList(editor);
}

std::wstring shownKeyName(Editor& editor) {
    shell_test::grabImage(editor);
    return editor.element(kCapturedKeyName)->text.at(g_model.language);
}

struct Stored {
    int mode = -1;
    int hw = -1;
    std::wstring shown;
};

// What OK stores for key `key` after drive gave it a single key.
Stored storeSingle(MainDlg& main, int key, const std::function<void(Editor&)>& drive) {
    Stored s;
    editKey(main, key, [&](Editor& editor) {
        drive(editor);
        s.shown = shownKeyName(editor);
        clickElement(editor, kOkButton);
    });
    s.mode = g_model.keyMode[key][0];
    s.hw = g_model.keyHWCode[key][0];
    return s;
}

TEST(KeyEditorKeyList, StoresTheSingleKeyACaptureOfTheKeyStores) {
    const struct {
        const char* what;
        Qt::Key key;
        Qt::KeyboardModifiers modifiers;
        const char* filter;
        int code;
    } cases[] = {
        {"a letter, its name typed in small letters", Qt::Key_A, {}, "a", 'A'},
        {"a function key", Qt::Key_F12, {}, "f12", 123},
        {"a navigation key", Qt::Key_Home, {}, "home", 36},
        {"the keypad Enter", Qt::Key_Enter, Qt::KeypadModifier, "(enter", 269},
    };
    for (const auto& c : cases) {
        ProgramRun run;
        run([&](MainDlg& main) {
            const Stored captured = storeSingle(main, 5, [&](Editor& editor) {
                clickElement(editor, kSingleCaptureButton);
                tap(editor, c.key, 0, c.modifiers);
                EXPECT_EQ(editor.singleKey(), c.code) << c.what;
            });
            const Stored listed = storeSingle(main, 6, [&](Editor& editor) {
                KeyPicker* list = openByShortcut(editor);
                ASSERT_NE(list, nullptr) << c.what;
                type(*list, c.filter);
                press(*list, Qt::Key_Return);
                EXPECT_FALSE(list->isVisible()) << c.what;
                EXPECT_EQ(editor.singleKey(), c.code) << c.what;
            });
            EXPECT_EQ(captured.mode, MODE_SINGLE) << c.what;
            EXPECT_EQ(listed.mode, captured.mode) << c.what;
            EXPECT_EQ(listed.hw, captured.hw) << c.what;
            EXPECT_EQ(listed.shown, captured.shown) << c.what;
            EXPECT_TRUE(run.prompts.messages.empty()) << c.what;
        });
    }
}

// Keys a desktop keeps for itself or a keyboard lacks: Print Screen, the key
// beside left Shift of the 105-key layout, the keypad's Num Lock.
TEST(KeyEditorKeyList, StoresKeysNobodyPressed) {
    const struct {
        const char* filter;
        const wchar_t* name;
        int code;
    } cases[] = {
        {"print", L"PRINT SCREEN", 44},
        {"<>", L"<>|", 226},
        {"num", L"NUM LOCK", 144},
    };
    ProgramRun run;
    run([&](MainDlg& main) {
        int key = 20;
        for (const auto& c : cases) {
            const Stored s = storeSingle(main, ++key, [&](Editor& editor) {
                KeyPicker* list = openByMenu(editor, run);
                ASSERT_NE(list, nullptr) << c.filter;
                type(*list, c.filter);
                press(*list, Qt::Key_Return);
                EXPECT_FALSE(platform::keyboardHookInstalled());
            });
            EXPECT_EQ(s.mode, MODE_SINGLE) << c.filter;
            EXPECT_EQ(s.hw, g_model.keyCodeToHW[static_cast<std::size_t>(c.code)]) << c.filter;
            EXPECT_GT(s.hw, 0) << c.filter;
            EXPECT_TRUE(IsSingleKeyHWCode(s.hw)) << c.filter;
            EXPECT_EQ(g_model.HWCodeName(s.hw), c.name);
            EXPECT_EQ(s.shown, c.name);
        }
        EXPECT_TRUE(run.prompts.messages.empty());
    });
}

TEST(KeyEditorKeyList, TheFilterNarrowsTheListAndEnterOrADoubleClickTakesARow) {
    using Names = std::vector<std::wstring>;
    enum class Take { Enter, DownEnter, DoubleClickSecond };
    const struct {
        const char* filter;
        Names firstRows; // the rows shown first, in order
        Take take;
        const wchar_t* chosen; // null: nothing is chosen
    } cases[] = {
        {"page", {L"PAGE UP", L"PAGE DOWN"}, Take::Enter, L"PAGE UP"},
        {"PaGe", {L"PAGE UP", L"PAGE DOWN"}, Take::DownEnter, L"PAGE DOWN"},
        {"page", {L"PAGE UP", L"PAGE DOWN"}, Take::DoubleClickSecond, L"PAGE DOWN"},
        // The name that is the text comes first, then the names it begins.
        {"f1", {L"F1", L"F10", L"F11", L"F12"}, Take::Enter, L"F1"},
        {"a", {L"A", L"Applications", L"BACKSPACE", L"TAB"}, Take::DownEnter, L"Applications"},
        // The media keys are the multimedia page's: no single key.
        {"volume", {}, Take::Enter, nullptr},
    };
    ProgramRun run;
    run([&](MainDlg& main) {
        const std::size_t all = SingleKeyChoices(g_model).size();
        for (const auto& c : cases) {
            editKey(main, 30, [&](Editor& editor) {
                KeyPicker* list = openByShortcut(editor);
                ASSERT_NE(list, nullptr) << c.filter;
                EXPECT_EQ(static_cast<std::size_t>(list->shownNames().size()), all);
                type(*list, c.filter);
                EXPECT_EQ(list->filterEdit()->text(), c.filter) << "the typing is the filter's";
                const QStringList shown = list->shownNames();
                EXPECT_LT(static_cast<std::size_t>(shown.size()), all) << c.filter;
                for (const QString& name : shown)
                    EXPECT_TRUE(name.contains(c.filter, Qt::CaseInsensitive))
                        << c.filter << ": " << name.toStdString();
                ASSERT_GE(shown.size(), static_cast<qsizetype>(c.firstRows.size())) << c.filter;
                for (std::size_t i = 0; i < c.firstRows.size(); ++i)
                    EXPECT_EQ(shown[static_cast<qsizetype>(i)].toStdWString(), c.firstRows[i])
                        << c.filter << " row " << i;
                switch (c.take) {
                case Take::Enter:
                    press(*list, Qt::Key_Return);
                    break;
                case Take::DownEnter:
                    press(*list, Qt::Key_Down);
                    press(*list, Qt::Key_Enter);
                    break;
                case Take::DoubleClickSecond: {
                    QListView* view = list->listView();
                    const QRect row = view->visualRect(view->model()->index(1, 0));
                    doubleClick(*view->viewport(), row.center());
                    break;
                }
                }
                if (!c.chosen) {
                    EXPECT_TRUE(list->isVisible()) << "Enter on no row keeps the list open";
                    EXPECT_EQ(editor.singleKey(), -1);
                    press(*list, Qt::Key_Escape);
                } else {
                    EXPECT_FALSE(list->isVisible()) << c.filter;
                    EXPECT_EQ(editor.singleKey(), codeNamed(c.chosen)) << c.filter;
                }
                EXPECT_TRUE(editor.isVisible());
            });
        }
    });
}

// Esc, and the editor ending while the list is open, leave the key and the
// combination as they were; the next opening starts afresh.
TEST(KeyEditorKeyList, EscAndTheEditorsEndingChooseNothing) {
    ProgramRun run;
    run([&](MainDlg& main) {
        const int hwA = g_model.keyCodeToHW['A'];
        g_model.keyMode[40][0] = MODE_SINGLE;
        g_model.keyHWCode[40][0] = hwA;
        const int result = editKey(main, 40, [&](Editor& editor) {
            KeyPicker* list = openByShortcut(editor);
            ASSERT_NE(list, nullptr);
            type(*list, "print");
            press(*list, Qt::Key_Down);
            press(*list, Qt::Key_Escape);
            EXPECT_FALSE(list->isVisible());
            EXPECT_TRUE(editor.isVisible()) << "Esc closes the list, not the editor";
            EXPECT_EQ(editor.singleKey(), 'A');
            EXPECT_EQ(shownKeyName(editor), L"A");
            // Opened again: the whole list, the first row current.
            ASSERT_EQ(openByShortcut(editor), list);
            EXPECT_TRUE(list->filterEdit()->text().isEmpty());
            EXPECT_EQ(list->currentCode(), SingleKeyChoices(g_model).front().code);
            press(*list, Qt::Key_Escape);
            clickElement(editor, kOkButton);
        });
        EXPECT_EQ(result, shell::IDOK);
        EXPECT_EQ(g_model.keyMode[40][0], MODE_SINGLE);
        EXPECT_EQ(g_model.keyHWCode[40][0], hwA);

        // The editor rejected from outside with the list open.
        KeyPicker* left = nullptr;
        editKey(main, 40, [&](Editor& editor) {
            left = openByShortcut(editor);
            ASSERT_NE(left, nullptr);
            type(*left, "home");
            editor.reject();
            EXPECT_FALSE(left->isVisible());
            EXPECT_EQ(editor.singleKey(), 'A');
        });
        EXPECT_EQ(g_model.keyHWCode[40][0], hwA);
    });
}

TEST(KeyEditorKeyList, AppendsKeysToTheCombination) {
    ProgramRun run;
    run([&](MainDlg& main) {
        g_model.predefinedCombos.Assign(libraryWith(L"one", CItemList(6)));
        editKey(main, 7, [&](Editor& editor) {
            clickElement(editor, kComboModeButton);
            clickElement(editor, kComboRecordButton);
            tap(editor, Qt::Key_Enter, 0, Qt::KeypadModifier);
            // The right click stops the recording, as a click does, and keeps it.
            KeyPicker* list = openByMenu(editor, run);
            ASSERT_NE(list, nullptr);
            EXPECT_FALSE(editor.comboRecording());
            type(*list, "(enter");
            press(*list, Qt::Key_Return);
            ASSERT_EQ(openByShortcut(editor), list);
            type(*list, "print");
            press(*list, Qt::Key_Return);
            const std::vector<std::wstring> want{L"(Enter)", L"(Enter)", L"PRINT SCREEN"};
            EXPECT_EQ(editor.content(1).items, want) << "a listed key is named as a recorded one";
            EXPECT_EQ(editor.library(1).GetSubList(0).items, want) << "the entry holds it at once";
            shell_test::grabImage(editor);
            EXPECT_EQ(editor.comboEdit()->toPlainText(), "(Enter) + (Enter) + PRINT SCREEN");
            clickElement(editor, kOkButton);
        });
        const std::vector<std::wstring> want{L"(Enter)", L"(Enter)", L"PRINT SCREEN"};
        EXPECT_EQ(g_model.keyMode[7][0], MODE_COMBO);
        EXPECT_EQ(g_model.keyList[7][0].items, want);
        EXPECT_EQ(g_model.predefinedCombos.GetSubList(0).items, want);
    });
}

// The list opens only where a key it gives would be taken: not for a full
// combination, nor in combination mode without an entry, nor off page 1.
TEST(KeyEditorKeyList, OpensOnlyWhereAKeyIsTaken) {
    CItemList six(6);
    for (const wchar_t* k : {L"A", L"B", L"C", L"D", L"E", L"F"})
        six.SetItem(20000, k);
    const struct {
        const char* what;
        CItemList library;
        std::vector<int> clicks;
    } cases[] = {
        {"six keys", libraryWith(L"full", six), {kComboModeButton}},
        {"no entry", CItemList(6), {kComboModeButton}},
        {"page 3", CItemList(6), {pageTab(3)}},
    };
    for (const auto& c : cases) {
        ProgramRun run;
        run([&](MainDlg& main) {
            g_model.predefinedCombos.Assign(c.library);
            editKey(main, 3, [&](Editor& editor) {
                for (int id : c.clicks)
                    clickElement(editor, id);
                EXPECT_EQ(openByShortcut(editor), nullptr) << c.what;
                EXPECT_EQ(openByMenu(editor, run), nullptr) << c.what;
                EXPECT_TRUE(run.prompts.menus.empty()) << c.what << ": no menu without its item";
                EXPECT_EQ(editor.content(1).Count(), c.library.GetSubList(0).Count()) << c.what;
            });
        });
    }
}

// While a capture runs its hook has every key, Ctrl+K too. A right click ends
// the capture before the list opens, so the list's typing reaches the list
// alone, and a capture started afterwards hears keys as before.
TEST(KeyEditorKeyList, TheCaptureAndTheListNeverShareAKey) {
    ProgramRun run;
    run([&](MainDlg& main) {
        editKey(main, 11, [&](Editor& editor) {
            clickElement(editor, kSingleCaptureButton);
            tap(editor, Qt::Key_K, 0, Qt::ControlModifier);
            EXPECT_EQ(shownList(editor), nullptr) << "Ctrl+K was the capture's";
            EXPECT_EQ(editor.singleKey(), 'K');
            EXPECT_TRUE(editor.captureRunning());

            KeyPicker* list = openByMenu(editor, run);
            ASSERT_NE(list, nullptr);
            EXPECT_FALSE(editor.captureRunning());
            EXPECT_FALSE(platform::keyboardHookInstalled());
            EXPECT_TRUE(editor.element(kCaptureLabel)->textVisible);
            EXPECT_FALSE(editor.element(kCaptureStopLabel)->textVisible);
            type(*list, "print");
            EXPECT_EQ(editor.singleKey(), 'K') << "the capture heard none of the typing";
            EXPECT_EQ(list->filterEdit()->text(), "print");
            press(*list, Qt::Key_Return);
            EXPECT_EQ(editor.singleKey(), 44);

            clickElement(editor, kSingleCaptureButton);
            EXPECT_TRUE(platform::keyboardHookInstalled());
            tap(editor, Qt::Key_B);
            EXPECT_EQ(editor.singleKey(), 'B');
            clickElement(editor, kOkButton);
        });
        EXPECT_FALSE(platform::keyboardHookInstalled());
        EXPECT_EQ(g_model.keyHWCode[11][0], g_model.keyCodeToHW['B']);
    });
}

class KeyEditorKeyListLanguage : public testing::TestWithParam<const char*> {};

TEST_P(KeyEditorKeyListLanguage, ShowsItsTextsInTheLanguage) {
    const std::string language = GetParam();
    const bool english = language == "en-US";
    ProgramRun run;
    run([&](MainDlg& main) {
        g_model.language = language;
        editKey(main, 14, [&](Editor& editor) {
            KeyPicker* list = openByMenu(editor, run);
            ASSERT_NE(list, nullptr);
            ASSERT_EQ(run.prompts.menus.size(), 1u);
            ASSERT_EQ(run.prompts.menus[0].size(), 1u);
            EXPECT_EQ(run.prompts.menus[0][0].text, english ? L"Choose a key from the list (Ctrl+K)"
                                                            : L"목록에서 키 선택 (Ctrl+K)");
            EXPECT_EQ(list->windowTitle(),
                      english ? "Key list" : QString::fromStdWString(L"키 목록"));
            EXPECT_EQ(list->filterEdit()->placeholderText(),
                      english ? "Type part of a key's name"
                              : QString::fromStdWString(L"키 이름 입력"));
            // The rows are the model's names of the keys.
            QStringList names;
            for (const KeyChoice& c : SingleKeyChoices(g_model))
                names << QString::fromStdWString(g_model.KeyCodeName(c.code, false));
            EXPECT_EQ(list->shownNames(), names);
            type(*list, "scroll");
            press(*list, Qt::Key_Return);
            EXPECT_EQ(shownKeyName(editor), g_model.KeyCodeName(145, false));
        });
    });
}

INSTANTIATE_TEST_SUITE_P(BothLanguages, KeyEditorKeyListLanguage, testing::Values("zh-CN", "en-US"),
                         [](const auto& info) {
                             return std::string(info.param) == "zh-CN" ? "Local" : "English";
                         });

TEST(KeyListPlace, GoesWhereItCoversNoneOfTheOwner) {
    enum class Side { Right, Left, Below, Above, RightOverlapping };
    const QSize size(240, 320);
    const QRect fullHD(0, 0, 1920, 1080);
    const struct {
        const char* what;
        QRect owner, screen;
        Side side;
        int aligned; // the top beside the owner, the left below or above it
    } cases[] = {
        {"room on the right", {100, 100, 573, 360}, fullHD, Side::Right, 100},
        {"room on the left only", {1300, 100, 573, 360}, fullHD, Side::Left, 100},
        {"the top kept on the screen", {100, 900, 573, 160}, fullHD, Side::Right, 1080 - 320},
        {"below only", {0, 0, 573, 300}, {0, 0, 640, 800}, Side::Below, 0},
        {"above only", {0, 450, 573, 300}, {0, 0, 640, 800}, Side::Above, 0},
        {"a second screen", {2000, 100, 573, 360}, {1920, 0, 1920, 1080}, Side::Right, 100},
        {"no room anywhere", {113, 120, 573, 360}, {0, 0, 800, 600}, Side::RightOverlapping, 120},
    };
    for (const auto& c : cases) {
        const QRect placed = shell::placeBeside(c.owner, size, c.screen);
        EXPECT_EQ(placed.size(), size) << c.what;
        EXPECT_TRUE(c.screen.contains(placed)) << c.what;
        EXPECT_EQ(placed.intersects(c.owner), c.side == Side::RightOverlapping) << c.what;
        switch (c.side) {
        case Side::Right:
            EXPECT_GT(placed.left(), c.owner.right()) << c.what;
            EXPECT_EQ(placed.top(), c.aligned) << c.what;
            break;
        case Side::Left:
            EXPECT_LT(placed.right(), c.owner.left()) << c.what;
            EXPECT_EQ(placed.top(), c.aligned) << c.what;
            break;
        case Side::Below:
            EXPECT_GT(placed.top(), c.owner.bottom()) << c.what;
            EXPECT_EQ(placed.left(), c.aligned) << c.what;
            break;
        case Side::Above:
            EXPECT_LT(placed.bottom(), c.owner.top()) << c.what;
            EXPECT_EQ(placed.left(), c.aligned) << c.what;
            break;
        case Side::RightOverlapping:
            EXPECT_EQ(placed.right(), c.screen.right()) << c.what << ": as far right as it goes";
            EXPECT_EQ(placed.top(), c.aligned) << c.what;
            break;
        }
    }
}

} // namespace
