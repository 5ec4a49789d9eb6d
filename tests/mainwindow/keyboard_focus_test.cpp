// SPDX-License-Identifier: GPL-3.0-or-later
// The skinned windows from the keyboard alone, with the program on an
// in-process simulated keyboard: Tab walks every command of the main window
// and of each page of the key editor and comes round again, in every window
// as the screen shows them (left to right, top to bottom), marking each stop,
// each named for a screen reader (which hears the focus move); Space and
// Enter on the focused command do what a click does (a page switch, OK and
// Cancel closing the editor, a key opening it) while Enter and Esc keep their
// meaning where no command has the focus; the arrows move across the keyboard
// picture by its geometry; the focused command is marked; the main window's
// context menu opens from the Menu key and Shift+F10, and so do the key
// editor's (the key list, a step's menu); the key editor's scroll bar scrolls
// from the keyboard.
#include "tests/support/gui/key_editor_support.h"

#include "backlight/TavoDialogBkLightMultiSelect.h"
#include "backlight/TavoDialogBkLightSettings.h"
#include "firmware/TavoDialogFirmwareUpdate.h"
#include "keyeditor/MacroSteps.h"
#include "keytables/KeyTables.h"
#include "layout/ElementIds.h"
#include "model/TavoModel.h"
#include "widgets/SkinAccessible.h"
#include "widgets/SkinScrollBar.h"
#include "widgets/SkinnedDialog.h"

#include <QAccessible>
#include <QApplication>
#include <QMenu>
#include <QtTest/QTest>
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <functional>
#include <string>
#include <vector>

namespace {

using namespace key_editor_test;
using shell::SkinnedDialog;
namespace ke = layout::keyeditor;
namespace mw = layout::mainwin;

// The names of the focus events a screen reader was sent, while it lives.
std::vector<QString> g_heard;

class ScreenReader {
  public:
    ScreenReader() {
        g_heard.clear();
        shell::hearElementFocus([](QAccessibleEvent& event) {
            EXPECT_EQ(event.type(), QAccessible::Focus);
            if (QAccessibleInterface* told = event.accessibleInterface())
                g_heard.push_back(told->text(QAccessible::Name));
        });
    }
    ~ScreenReader() { shell::hearElementFocus(nullptr); }
};

// The program's texts in English.
void english() {
    g_model.language = "en-US";
}

// What a screen reader finds in focus in the window.
QAccessibleInterface* focused(QWidget& window) {
    QAccessibleInterface* dialog = QAccessible::queryAccessibleInterface(&window);
    return dialog ? dialog->focusChild() : nullptr;
}

QString focusedName(QWidget& window) {
    QAccessibleInterface* child = focused(window);
    return child ? child->text(QAccessible::Name) : QString();
}

// A key typed where the window's keyboard focus is.
void type(QWidget& window, Qt::Key key, Qt::KeyboardModifiers modifiers = {}) {
    QWidget* target = window.focusWidget() ? window.focusWidget() : &window;
    QTest::keyClick(target, key, modifiers);
}

// Where Tab has put the focus: an element, or a child widget.
struct Stop {
    int element = -1;
    QWidget* widget = nullptr;
    bool operator==(const Stop&) const = default;
};

Stop stopOf(SkinnedDialog& window) {
    const int element = window.focusedElement();
    return {element, element >= 0 ? nullptr : window.focusWidget()};
}

int idAt(const SkinnedDialog& window, int index) {
    return window.elements()[static_cast<std::size_t>(index)].id;
}

// Tabs until the element with this id has the focus; false when a round
// never reaches it.
bool tabTo(SkinnedDialog& window, int id) {
    for (int i = 0; i < 400; ++i) {
        const int at = window.focusedElement();
        if (at >= 0 && idAt(window, at) == id)
            return true;
        type(window, Qt::Key_Tab);
    }
    return false;
}

int keyIndexOf(const wchar_t* cap) {
    for (const auto& key : keytables::kCatalogue)
        if (std::wstring(key.cap) == cap)
            return key.index;
    ADD_FAILURE() << "no key with the cap given";
    return -1;
}

// The elements a click does something on: drawn, not labels, and none of
// the window's inert ones.
std::vector<int> commandElements(const SkinnedDialog& window, const std::vector<int>& inert) {
    std::vector<int> indexes;
    const auto& elements = window.elements();
    for (std::size_t i = 0; i < elements.size(); ++i)
        if (elements[i].id > 0 && !elements[i].isLabel &&
            std::find(inert.begin(), inert.end(), elements[i].id) == inert.end())
            indexes.push_back(static_cast<int>(i));
    return indexes;
}

// Tab from wherever the focus is until it comes back to the first stop, at
// each element checking what a screen reader reads and hears; the elements
// met, in order.
std::vector<int> walkRound(SkinnedDialog& window, const std::string& what) {
    std::vector<Stop> stops;
    std::vector<int> elements;
    type(window, Qt::Key_Tab);
    const Stop first = stopOf(window);
    bool cycled = false;
    for (int step = 0; step < 400 && !cycled; ++step) {
        const Stop here = stopOf(window);
        EXPECT_EQ(std::count(stops.begin(), stops.end(), here), 0)
            << what << ": a stop met twice in one round, step " << step;
        stops.push_back(here);
        if (here.element >= 0) {
            elements.push_back(here.element);
            const int id = idAt(window, here.element);
            QAccessibleInterface* child = focused(window);
            if (!child) {
                ADD_FAILURE() << what << ": no focused child at element " << id;
            } else {
                const QString name = child->text(QAccessible::Name);
                EXPECT_FALSE(name.trimmed().isEmpty()) << what << ": element " << id << " unnamed";
                EXPECT_EQ(child->role(), QAccessible::PushButton) << what << ", element " << id;
                EXPECT_TRUE(child->state().focused) << what << ", element " << id;
                EXPECT_TRUE(!g_heard.empty() && g_heard.back() == name)
                    << what << ": the focus on " << name.toStdString() << " was not told";
            }
        }
        type(window, Qt::Key_Tab);
        cycled = stopOf(window) == first;
    }
    EXPECT_TRUE(cycled) << what << ": Tab never came round";
    return elements;
}

// --- Tab round ----------------------------------------------------------

struct RoundCase {
    const char* what;
    int page; // 0: the main window, else the key editor's page
    std::vector<int> inert;
};

// The commands met, in table order (the order Tab meets them in is
// TabOrder's to check).
std::vector<int> inTableOrder(std::vector<int> round) {
    std::sort(round.begin(), round.end());
    return round;
}

class TabRound : public ::testing::TestWithParam<RoundCase> {};

TEST_P(TabRound, ReachesAndNamesEveryCommandOnce) {
    const RoundCase& c = GetParam();
    ScreenReader reader;
    ProgramRun run;
    run([&](MainDlg& main) {
        english();
        if (c.page == 0) {
            const std::vector<int> table = commandElements(main, c.inert);
            EXPECT_EQ(inTableOrder(walkRound(main, c.what)), table);
            return;
        }
        editKey(main, keyIndexOf(L"A"), [&](Editor& editor) {
            if (c.page != 1) {
                // To the page as the keyboard goes there: its tab, Space.
                ASSERT_TRUE(tabTo(editor, ke::pageTab(c.page)));
                type(editor, Qt::Key_Space);
                ASSERT_EQ(editor.currentPage(), c.page);
            }
            const std::vector<int> table = commandElements(editor, c.inert);
            EXPECT_EQ(inTableOrder(walkRound(editor, c.what)), table);
        });
    });
}

INSTANTIATE_TEST_SUITE_P(
    Windows, TabRound,
    ::testing::Values(RoundCase{"main window", 0, {}},
                      // The combination's key rows lie under its text box.
                      RoundCase{"key editor page 1",
                                1,
                                {ke::kSinglePromptButton, ke::kFirstComboKeyRow,
                                 ke::kFirstComboKeyRow + 1, ke::kFirstComboKeyRow + 2,
                                 ke::kFirstComboKeyRow + 3, ke::kFirstComboKeyRow + 4,
                                 ke::kFirstComboKeyRow + 5}},
                      RoundCase{"key editor page 2", 2, {}}, RoundCase{"key editor page 3", 3, {}},
                      RoundCase{"key editor page 4", 4, {}}, RoundCase{"key editor page 5", 5, {}},
                      RoundCase{"key editor page 6", 6, {}}, RoundCase{"key editor page 7", 7, {}}),
    [](const auto& info) { return "Page" + std::to_string(info.param.page); });

// --- Tab follows the screen, and every stop is marked -------------------

// Where a stop lies on its window.
QRect stopRect(SkinnedDialog& window, const Stop& stop) {
    if (stop.widget)
        return QRect(stop.widget->mapTo(&window, QPoint(0, 0)), stop.widget->size());
    const auto& r = window.elements()[static_cast<std::size_t>(stop.element)].rect;
    return QRect(QPoint(r.left, r.top), QPoint(r.right - 1, r.bottom - 1));
}

// Whether b comes before a on the screen: wholly above it, or on its row
// (each one's vertical middle within the other's height) and wholly left of
// it.
bool screenBefore(const QRect& b, const QRect& a) {
    if (b.bottom() < a.top())
        return true;
    const auto within = [](const QRect& r, const QRect& other) {
        const double middle = r.top() + r.height() / 2.0;
        return middle >= other.top() && middle <= other.top() + other.height();
    };
    return within(a, b) && within(b, a) && b.right() < a.left();
}

// Every Tab stop of a window round once, from the stop the first Tab reaches.
std::vector<Stop> tabRound(SkinnedDialog& window, const std::string& what) {
    std::vector<Stop> stops;
    type(window, Qt::Key_Tab);
    const Stop first = stopOf(window);
    for (int step = 0; step < 400; ++step) {
        stops.push_back(stopOf(window));
        type(window, Qt::Key_Tab);
        if (stopOf(window) == first)
            return stops;
    }
    ADD_FAILURE() << what << ": Tab never came round";
    return stops;
}

std::string describeStop(SkinnedDialog& window, const Stop& stop) {
    const QRect r = stopRect(window, stop);
    std::string name = stop.widget ? "widget " + stop.widget->objectName().toStdString()
                                   : "element " + std::to_string(idAt(window, stop.element));
    return name + " at (" + std::to_string(r.left()) + ", " + std::to_string(r.top()) + ") " +
           std::to_string(r.width()) + " x " + std::to_string(r.height());
}

// Walks Tab round the window: the stops come as the screen shows them (left
// to right, top to bottom; the round may begin anywhere, and steps back to
// its start once), and at each one the focus is drawn: the mark around an
// element, a look of its own on a child widget.
void checkTabRound(SkinnedDialog& window, const std::string& what) {
    // A child widget hears of its focus only once its window is active, which
    // a slow run (a sanitizer's) may not have reached yet.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window)) << what;
    std::vector<Stop> round = tabRound(window, what);
    ASSERT_GE(round.size(), 2u) << what;
    // The round as read from its top left: the one step back (from the last
    // stop to the first) is where it starts.
    const std::size_t n = round.size();
    std::size_t start = 0;
    for (std::size_t i = 0; i < n; ++i)
        if (screenBefore(stopRect(window, round[(i + 1) % n]), stopRect(window, round[i])))
            start = (i + 1) % n;
    std::rotate(round.begin(), round.begin() + static_cast<std::ptrdiff_t>(start), round.end());
    for (std::size_t i = 0; i < n; ++i)
        for (std::size_t j = i + 1; j < n; ++j)
            EXPECT_FALSE(screenBefore(stopRect(window, round[j]), stopRect(window, round[i])))
                << what << ": Tab reaches " << describeStop(window, round[j]) << " after "
                << describeStop(window, round[i]) << ", which the screen shows after it";

    // Each stop shows that it has the focus.
    for (const Stop& stop : round) {
        if (stop.widget) {
            stop.widget->setFocus(Qt::TabFocusReason);
            const QRect r = stopRect(window, stop).adjusted(-2, -2, 2, 2);
            const QImage focused = shell_test::grabImage(window).copy(r);
            window.setFocus(Qt::OtherFocusReason);
            window.focusElement(-1);
            const QImage unfocused = shell_test::grabImage(window).copy(r);
            EXPECT_NE(focused, unfocused)
                << what << ": " << describeStop(window, stop) << " shows no focus";
            continue;
        }
        window.focusElement(stop.element);
        ASSERT_EQ(window.focusedElement(), stop.element) << what;
        const QImage image = shell_test::grabImage(window);
        const QRect r = stopRect(window, stop);
        // The mark's inner line at the middle of each side, wherever no child
        // widget (a scroll bar beside it) lies over it.
        std::vector<QRect> over;
        for (QWidget* child : window.findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
            if (!child->isWindow() && child->isVisible())
                over.push_back(child->geometry());
        const QPoint sides[] = {{r.left() + 1, r.center().y()},
                                {r.right() - 1, r.center().y()},
                                {r.center().x(), r.top() + 1},
                                {r.center().x(), r.bottom() - 1}};
        int open = 0;
        for (const QPoint p : sides) {
            if (std::any_of(over.begin(), over.end(),
                            [&](const QRect& o) { return o.contains(p); }))
                continue;
            ++open;
            EXPECT_EQ(image.pixel(p), SkinnedDialog::kFocusMarkColour)
                << what << ": " << describeStop(window, stop) << " shows no focus mark at ("
                << p.x() << ", " << p.y() << ")";
        }
        EXPECT_GT(open, 0) << what << ": " << describeStop(window, stop) << " lies under a widget";
    }
}

struct WindowCase {
    const char* what;
    sim::Model model;
    // Opens the window from the main one and runs check in it.
    std::function<void(MainDlg&, const std::function<void(SkinnedDialog&)>&)> open;
};

class TabOrder : public ::testing::TestWithParam<WindowCase> {};

TEST_P(TabOrder, FollowsTheScreenAndEveryStopShowsTheFocus) {
    const WindowCase& c = GetParam();
    ProgramRun run;
    run.model = c.model;
    run([&](MainDlg& main) {
        english();
        c.open(main, [&](SkinnedDialog& window) { checkTabRound(window, c.what); });
    });
}

void inMain(MainDlg& main, const std::function<void(SkinnedDialog&)>& check) {
    check(main);
}

std::function<void(MainDlg&, const std::function<void(SkinnedDialog&)>&)> editorPage(int page) {
    return [page](MainDlg& main, const std::function<void(SkinnedDialog&)>& check) {
        editKey(main, keyIndexOf(L"A"), [&](Editor& editor) {
            if (page != 1) {
                ASSERT_TRUE(tabTo(editor, ke::pageTab(page)));
                type(editor, Qt::Key_Space);
            }
            ASSERT_EQ(editor.currentPage(), page);
            check(editor);
        });
    };
}

void inBacklight(MainDlg& main, const std::function<void(SkinnedDialog&)>& check) {
    EXPECT_TRUE(whileModalOf<shell::CTavoDialogBkLightSettings>(
        [&] { clickCommand(main, mw::kBacklightButton); },
        [&](shell::CTavoDialogBkLightSettings& settings) { check(settings); }));
}

void inMultiSelect(MainDlg& main, const std::function<void(SkinnedDialog&)>& check) {
    EXPECT_TRUE(whileModalOf<shell::CTavoDialogBkLightSettings>(
        [&] { clickCommand(main, mw::kBacklightButton); },
        [&](shell::CTavoDialogBkLightSettings& settings) {
            EXPECT_TRUE(whileModalOf<shell::CTavoDialogBkLightMultiSelect>(
                [&] { clickCommand(settings, layout::backlightwin::kMultiKeyButton); },
                [&](shell::CTavoDialogBkLightMultiSelect& selection) { check(selection); }));
        }));
}

void inFirmware(MainDlg& main, const std::function<void(SkinnedDialog&)>& check) {
    EXPECT_TRUE(whileModalOf<shell::CTavoDialogFirmwareUpdate>(
        [&] { clickCommand(main, mw::kFirmwareButton); },
        [&](shell::CTavoDialogFirmwareUpdate& firmware) { check(firmware); }));
}

INSTANTIATE_TEST_SUITE_P(
    EveryWindow, TabOrder,
    ::testing::Values(WindowCase{"main window (Vanta)", sim::Model::Vanta, inMain},
                      WindowCase{"main window (Corv)", sim::Model::Corv, inMain},
                      WindowCase{"key editor page 1", sim::Model::Vanta, editorPage(1)},
                      WindowCase{"key editor page 2", sim::Model::Vanta, editorPage(2)},
                      WindowCase{"key editor page 3", sim::Model::Vanta, editorPage(3)},
                      WindowCase{"key editor page 4", sim::Model::Vanta, editorPage(4)},
                      WindowCase{"key editor page 5", sim::Model::Vanta, editorPage(5)},
                      WindowCase{"key editor page 6", sim::Model::Vanta, editorPage(6)},
                      WindowCase{"key editor page 7", sim::Model::Vanta, editorPage(7)},
                      WindowCase{"backlight", sim::Model::Vanta, inBacklight},
                      WindowCase{"multi-key selection", sim::Model::Vanta, inMultiSelect},
                      WindowCase{"firmware update", sim::Model::Vanta, inFirmware}),
    [](const auto& info) {
        std::string name;
        for (const char* p = info.param.what; *p; ++p)
            if (std::isalnum(static_cast<unsigned char>(*p)))
                name += *p;
        return name;
    });

// --- Keys on the focused command in the key editor -----------------------

struct EditorKeyCase {
    const char* what;
    int focusOn; // 0: no element has the focus
    Qt::Key key;
    std::function<void(Editor&)> expect;
};

void closedWith(Editor& editor, int result) {
    EXPECT_FALSE(editor.isVisible());
    EXPECT_EQ(editor.result(), result);
}

class EditorKeys : public ::testing::TestWithParam<EditorKeyCase> {};

TEST_P(EditorKeys, DoWhatAClickDoes) {
    const EditorKeyCase& c = GetParam();
    ProgramRun run;
    run([&](MainDlg& main) {
        english();
        editKey(main, keyIndexOf(L"A"), [&](Editor& editor) {
            if (c.focusOn) {
                ASSERT_TRUE(tabTo(editor, c.focusOn));
            } else {
                ASSERT_EQ(editor.focusedElement(), -1);
            }
            type(editor, c.key);
            c.expect(editor);
        });
    });
}

INSTANTIATE_TEST_SUITE_P(
    Presses, EditorKeys,
    ::testing::Values(EditorKeyCase{"SpaceOnPageTab", ke::pageTab(3), Qt::Key_Space,
                                    [](Editor& e) {
                                        EXPECT_EQ(e.currentPage(), 3);
                                        // The focus stays on the tab, and says so.
                                        ASSERT_GE(e.focusedElement(), 0);
                                        EXPECT_EQ(idAt(e, e.focusedElement()), ke::pageTab(3));
                                    }},
                      EditorKeyCase{"EnterOnPageTab", ke::pageTab(5), Qt::Key_Return,
                                    [](Editor& e) {
                                        EXPECT_EQ(e.currentPage(), 5);
                                        EXPECT_TRUE(e.isVisible());
                                    }},
                      EditorKeyCase{"SpaceOnComboMode", ke::kComboModeButton, Qt::Key_Space,
                                    [](Editor& e) { EXPECT_FALSE(e.singleMode()); }},
                      EditorKeyCase{"EnterOnOk", ke::kOkButton, Qt::Key_Enter,
                                    [](Editor& e) { closedWith(e, shell::IDOK); }},
                      // Enter is OK elsewhere in the editor: on Cancel it cancels.
                      EditorKeyCase{"EnterOnCancel", ke::kCancelButton, Qt::Key_Return,
                                    [](Editor& e) { closedWith(e, shell::IDCANCEL); }},
                      EditorKeyCase{"SpaceOnClose", ke::kCloseButton, Qt::Key_Space,
                                    [](Editor& e) { closedWith(e, shell::IDCANCEL); }},
                      EditorKeyCase{"EnterWithoutFocusIsOk", 0, Qt::Key_Return,
                                    [](Editor& e) { closedWith(e, shell::IDOK); }},
                      EditorKeyCase{"EscapeOnPageTabCancels", ke::pageTab(2), Qt::Key_Escape,
                                    [](Editor& e) { closedWith(e, shell::IDCANCEL); }}),
    [](const auto& info) { return std::string(info.param.what); });

// --- The main window -------------------------------------------------------

// Types key in the main window and runs drive in the modal window it opens
// (then cancelled if drive left it open); false when none opened.
bool inWindowOpenedBy(MainDlg& main, Qt::Key key,
                      const std::function<void(SkinnedDialog&)>& drive) {
    return whileModal([&] { type(main, key); },
                      [&](QDialog& shown) {
                          auto* window = qobject_cast<SkinnedDialog*>(&shown);
                          if (!window || window == &main)
                              return false;
                          drive(*window);
                          return true;
                      },
                      2000);
}

TEST(MainWindowKeys, EnterOnAKeyOpensItsEditorAndSpaceSwitchesTheLayer) {
    ProgramRun run;
    run([&](MainDlg& main) {
        english();
        const int a = keyIndexOf(L"A");
        ASSERT_TRUE(tabTo(main, layout::keyElementId(a)));
        QString title;
        EXPECT_TRUE(inWindowOpenedBy(main, Qt::Key_Return, [&](SkinnedDialog& opened) {
            EXPECT_NE(qobject_cast<Editor*>(&opened), nullptr);
            title = opened.windowTitle();
        }));
        EXPECT_EQ(title, "A, top layer");
        // The focus is where it was.
        EXPECT_EQ(main.focusedElement() >= 0 ? idAt(main, main.focusedElement()) : -1,
                  layout::keyElementId(a));

        ASSERT_TRUE(tabTo(main, mw::kLayerSwitch));
        const int layer = g_model.currentLayer;
        type(main, Qt::Key_Space);
        EXPECT_NE(g_model.currentLayer, layer);
        type(main, Qt::Key_Space);
        EXPECT_EQ(g_model.currentLayer, layer);
    });
}

TEST(MainWindowKeys, KeyNamesSayWhatTheKeyDoes) {
    ProgramRun run;
    run([&](MainDlg& main) {
        english();
        const int a = keyIndexOf(L"A");
        const auto k = static_cast<std::size_t>(a);
        ASSERT_TRUE(tabTo(main, layout::keyElementId(a)));
        EXPECT_EQ(focusedName(main), "A");
        // Assigned to Ctrl+C on the layer shown: the keycap's words for it.
        CItemList combo;
        combo.items = {L"Left Control", L"C"};
        g_model.keyMode[k][0] = MODE_COMBO;
        g_model.keyList[k][0] = combo;
        const QString name = focusedName(main);
        EXPECT_EQ(name, "A: " + QString::fromStdWString(g_model.KeyAssignmentText(a, 0)));
        EXPECT_TRUE(name.contains("Left Control")) << name.toStdString();
    });
}

struct ArrowCase {
    bool backlight; // in the backlight settings, else the main window
    const wchar_t* from;
    Qt::Key key;
    const wchar_t* to;
};

void arrowFrom(SkinnedDialog& window, const ArrowCase& c) {
    ASSERT_TRUE(tabTo(window, layout::keyElementId(keyIndexOf(c.from))));
    type(window, c.key);
    const int at = window.focusedElement();
    ASSERT_GE(at, 0);
    EXPECT_EQ(window.elements()[static_cast<std::size_t>(at)].keyIndex, keyIndexOf(c.to));
}

class Arrows : public ::testing::TestWithParam<ArrowCase> {};

TEST_P(Arrows, MoveToTheNearestKeyThatWay) {
    const ArrowCase& c = GetParam();
    ProgramRun run;
    run([&](MainDlg& main) {
        if (!c.backlight) {
            arrowFrom(main, c);
            return;
        }
        ASSERT_TRUE(tabTo(main, mw::kBacklightButton));
        EXPECT_TRUE(inWindowOpenedBy(main, Qt::Key_Space,
                                     [&](SkinnedDialog& backlight) { arrowFrom(backlight, c); }));
    });
}

INSTANTIATE_TEST_SUITE_P(KeyboardPicture, Arrows,
                         ::testing::Values(ArrowCase{false, L"A", Qt::Key_Right, L"S"},
                                           ArrowCase{false, L"A", Qt::Key_Up, L"Q"},
                                           ArrowCase{false, L"Q", Qt::Key_Down, L"A"},
                                           ArrowCase{false, L"S", Qt::Key_Left, L"A"},
                                           ArrowCase{false, L"A", Qt::Key_Down, L"Z"},
                                           ArrowCase{true, L"A", Qt::Key_Right, L"S"},
                                           ArrowCase{true, L"A", Qt::Key_Up, L"Q"},
                                           ArrowCase{true, L"S", Qt::Key_Left, L"A"}),
                         [](const auto& info) {
                             return std::string(info.param.backlight ? "Backlight" : "Main") +
                                    std::to_string(info.index);
                         });

TEST(ScreenReader, SeesTheEditorsElementsAndPressesThem) {
    ProgramRun run;
    run([&](MainDlg& main) {
        english();
        editKey(main, keyIndexOf(L"A"), [&](Editor& editor) {
            QAccessibleInterface* dialog = QAccessible::queryAccessibleInterface(&editor);
            ASSERT_NE(dialog, nullptr);
            QAccessibleInterface* macroTab = nullptr;
            int labels = 0;
            for (int i = 0; i < dialog->childCount(); ++i) {
                QAccessibleInterface* child = dialog->child(i);
                ASSERT_NE(child, nullptr) << i;
                EXPECT_EQ(dialog->indexOfChild(child), i);
                EXPECT_EQ(child->parent(), dialog) << i;
                if (child->role() == QAccessible::StaticText)
                    ++labels;
                // The tab drawn with "Macro" over it is named by it.
                if (child->role() == QAccessible::PushButton &&
                    child->text(QAccessible::Name) == "Macro")
                    macroTab = child;
            }
            EXPECT_GT(labels, 0);
            ASSERT_NE(macroTab, nullptr);
            // Found where it is drawn.
            const QRect drawn = macroTab->rect();
            EXPECT_EQ(dialog->childAt(drawn.center().x(), drawn.center().y()), macroTab);
            QAccessibleActionInterface* actions = macroTab->actionInterface();
            ASSERT_NE(actions, nullptr);
            actions->doAction(QAccessibleActionInterface::pressAction());
            EXPECT_EQ(editor.currentPage(), 2);
            actions->doAction(QAccessibleActionInterface::setFocusAction());
            EXPECT_EQ(dialog->focusChild(), macroTab);
            EXPECT_TRUE(macroTab->state().focused);
        });
    });
}

struct ScrollCase {
    const char* what;
    std::vector<Qt::Key> keys;
    // Where the bar ends; -1 for its last position.
    int position;
};

class ScrollBarKeys : public ::testing::TestWithParam<ScrollCase> {};

TEST_P(ScrollBarKeys, ScrollTheLibraryOnceTabReachesIt) {
    const ScrollCase& c = GetParam();
    ProgramRun run;
    run([&](MainDlg& main) {
        english();
        CItemList macros(9);
        for (int i = 0; i < 20; ++i)
            macros.SetItem(200000, (L"m" + std::to_wstring(i)).c_str());
        macros.SelectIndex(0);
        g_model.predefinedMacros.Assign(macros);
        editKey(main, keyIndexOf(L"A"), [&](Editor& editor) {
            // The bar hears of its focus once the editor is the active window,
            // which a slow run (a sanitizer's) may not have reached yet.
            ASSERT_TRUE(QTest::qWaitForWindowActive(&editor));
            ASSERT_TRUE(tabTo(editor, ke::pageTab(2)));
            type(editor, Qt::Key_Space);
            shell::CSkinScrollBar* bar = editor.scrollBar(Editor::kLibraryBar);
            for (int i = 0; i < 100 && editor.focusWidget() != bar; ++i)
                type(editor, Qt::Key_Tab);
            ASSERT_EQ(editor.focusWidget(), bar);
            EXPECT_EQ(focusedName(editor), "List scroll bar");
            const QImage marked = shell_test::grabImage(*bar);
            EXPECT_EQ(marked.pixel(1, marked.height() / 2), shell::kFocusMarkColour);
            ASSERT_EQ(bar->scrollInfo().nPos, 0);
            for (Qt::Key key : c.keys)
                type(editor, key);
            const auto& info = bar->scrollInfo();
            EXPECT_EQ(info.nPos, c.position >= 0 ? c.position : info.nMax - info.nPage + 1);
            EXPECT_GT(info.nMax - info.nPage + 1, 9) << "room for a page and more";
        });
    });
}

INSTANTIATE_TEST_SUITE_P(
    Keys, ScrollBarKeys,
    ::testing::Values(ScrollCase{"Down", {Qt::Key_Down}, 1},
                      ScrollCase{"DownDownUp", {Qt::Key_Down, Qt::Key_Down, Qt::Key_Up}, 1},
                      ScrollCase{"PageDown", {Qt::Key_PageDown}, 9},
                      ScrollCase{"End", {Qt::Key_End}, -1},
                      ScrollCase{"EndHome", {Qt::Key_End, Qt::Key_Home}, 0}),
    [](const auto& info) { return std::string(info.param.what); });

TEST(MainWindowKeys, TheFocusedElementIsMarked) {
    ProgramRun run;
    run([&](MainDlg& main) {
        english();
        const auto markShown = [&](int id) {
            for (const auto& e : main.elements())
                if (e.id == id && !e.isLabel) {
                    const QImage image = shell_test::grabImage(main);
                    const QPoint p(e.rect.left + 1, (e.rect.top + e.rect.bottom) / 2);
                    return image.pixel(p) == SkinnedDialog::kFocusMarkColour;
                }
            ADD_FAILURE() << "no element " << id;
            return false;
        };
        const int a = layout::keyElementId(keyIndexOf(L"A"));
        EXPECT_FALSE(markShown(a));
        ASSERT_TRUE(tabTo(main, a));
        EXPECT_TRUE(markShown(a));
        type(main, Qt::Key_Right);
        EXPECT_FALSE(markShown(a));
        EXPECT_TRUE(markShown(layout::keyElementId(keyIndexOf(L"S"))));
    });
}

struct MenuKeyCase {
    const char* what;
    Qt::Key key;
    Qt::KeyboardModifiers modifiers;
};

class ContextMenuKeys : public ::testing::TestWithParam<MenuKeyCase> {};

TEST_P(ContextMenuKeys, OpenTheMainWindowsMenu) {
    const MenuKeyCase& c = GetParam();
    ProgramRun run;
    run([&](MainDlg& main) {
        english();
        // On a key too: by the keyboard the menu is the window's.
        ASSERT_TRUE(tabTo(main, layout::keyElementId(keyIndexOf(L"A"))));
        int opened = 0;
        QStringList entries;
        shell_test::WhileMenuUp whileUp([&](QMenu& menu) {
            ++opened;
            for (QAction* a : menu.actions())
                if (!a->isSeparator())
                    entries << a->text();
            menu.close();
        });
        type(main, c.key, c.modifiers);
        EXPECT_EQ(opened, 1);
        EXPECT_TRUE(entries.contains("Compare with keyboard")) << entries.join('|').toStdString();
    });
}

INSTANTIATE_TEST_SUITE_P(Keys, ContextMenuKeys,
                         ::testing::Values(MenuKeyCase{"MenuKey", Qt::Key_Menu, Qt::NoModifier},
                                           MenuKeyCase{"ShiftF10", Qt::Key_F10, Qt::ShiftModifier}),
                         [](const auto& info) { return std::string(info.param.what); });

struct EditorMenuCase {
    const char* what;
    int page;
    int focusOn; // 0: no element has the focus
    Qt::Key key;
    Qt::KeyboardModifiers modifiers;
    int offered; // a command the menu must offer
};

class EditorMenuKeys : public ::testing::TestWithParam<EditorMenuCase> {};

TEST_P(EditorMenuKeys, OfferTheRightClicksMenu) {
    const EditorMenuCase& c = GetParam();
    ProgramRun run;
    run([&](MainDlg& main) {
        english();
        CItemList steps(9);
        steps.SetItem(200000, L"A Down");
        g_model.predefinedMacros.Assign(libraryWith(L"m", steps));
        editKey(main, keyIndexOf(L"A"), [&](Editor& editor) {
            if (editor.currentPage() != c.page) {
                ASSERT_TRUE(tabTo(editor, ke::pageTab(c.page)));
                type(editor, Qt::Key_Space);
            }
            if (c.focusOn) {
                ASSERT_TRUE(tabTo(editor, c.focusOn));
            }
            run.prompts.menus.clear();
            type(editor, c.key, c.modifiers);
            ASSERT_EQ(run.prompts.menus.size(), 1u);
            bool offered = false;
            for (const auto& item : run.prompts.menus.front())
                offered = offered || item.id == c.offered ||
                          std::any_of(item.items.begin(), item.items.end(),
                                      [&](const auto& sub) { return sub.id == c.offered; });
            EXPECT_TRUE(offered);
        });
    });
}

INSTANTIATE_TEST_SUITE_P(
    Keys, EditorMenuKeys,
    ::testing::Values(EditorMenuCase{"KeyListByShiftF10", 1, 0, Qt::Key_F10, Qt::ShiftModifier,
                                     Editor::kKeyListCommand},
                      EditorMenuCase{"StepMenuByMenuKey", 2, ke::stepRow(0), Qt::Key_Menu,
                                     Qt::NoModifier, shell::macro::kLeftPress}),
    [](const auto& info) { return std::string(info.param.what); });

} // namespace
