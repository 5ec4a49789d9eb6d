// SPDX-License-Identifier: GPL-3.0-or-later
// The prompts: the filter strings as Qt's name filters, Qt's dialogs answered
// through their own widgets, and the scripted prompts' defaults.
#include "tests/support/gui/gui_support.h"

#include "shell/QtPrompts.h"
#include "shell/ScriptedPrompts.h"

#include <QAbstractButton>
#include <QApplication>
#include <QColorDialog>
#include <QFileDialog>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest/QTest>
#include <chrono>
#include <functional>
#include <gtest/gtest.h>
#include <memory>

namespace {

using namespace shell;
using shell_test::whenOpen;

TEST(Prompts, FilterStringsBecomeQtNameFilters) {
    const std::pair<std::wstring, QStringList> cases[] = {
        {L"pro(*.pro)|*.pro|All Files(*.*)|*.*||", {"pro(*.pro) (*.pro)", "All Files(*.*) (*.*)"}},
        {L"Firmware|xrgb*.bin; xled*.bin||", {"Firmware (xrgb*.bin xled*.bin)"}},
        {L"bin(*.bin)|*.bin", {"bin(*.bin) (*.bin)"}},
        {L"lonely", {}},
        {L"", {}},
        {L"||", {}},
    };
    // The filter is streamed with a failure so the message names the case that broke.
    for (const auto& [filter, expected] : cases)
        EXPECT_EQ(qtNameFilters(filter), expected) << QString::fromStdWString(filter).toStdString();
}

// whenOpen's handler runs once the modal box is up, records what it shows and clicks a button.
// message() returns only after that click, with the Win32-style ID of the button pressed.
TEST(Prompts, MessageBoxHasCaptionIconAndButtonsAndAnswersTheClickedOne) {
    struct Case {
        Buttons buttons;
        Icon icon;
        QMessageBox::StandardButton click;
        int answer;
        QMessageBox::Icon qtIcon;
    };
    const Case cases[] = {
        {Buttons::Ok, Icon::Error, QMessageBox::Ok, IDOK, QMessageBox::Critical},
        {Buttons::YesNo, Icon::Question, QMessageBox::No, IDNO, QMessageBox::Question},
        {Buttons::YesNo, Icon::Question, QMessageBox::Yes, IDYES, QMessageBox::Question},
        {Buttons::OkCancel, Icon::None, QMessageBox::Cancel, IDCANCEL, QMessageBox::NoIcon},
    };
    QtPrompts prompts;
    for (const auto& c : cases) {
        QString title, text;
        int buttonCount = 0;
        QMessageBox::Icon icon{};
        whenOpen<QMessageBox>([&](QMessageBox* box) {
            title = box->windowTitle();
            text = box->text();
            icon = box->icon();
            // Only visible buttons are counted: one for Ok, two for YesNo and OkCancel.
            for (QAbstractButton* b : box->buttons())
                buttonCount += b->isVisible() ? 1 : 0;
            box->button(c.click)->click();
        });
        EXPECT_EQ(prompts.message(L"Keyboard is not connected!", c.buttons, c.icon), c.answer);
        // The caption is the program name whatever buttons or icon are asked for.
        EXPECT_EQ(title, "VantaCorv");
        EXPECT_EQ(text, "Keyboard is not connected!");
        EXPECT_EQ(icon, c.qtIcon);
        EXPECT_EQ(buttonCount, c.buttons == Buttons::Ok ? 1 : 2);
    }
}

// A message the program ends by itself: the box is up while ended() says
// no, and closes, answering 0, once it says yes; the user can still answer
// it first.
TEST(Prompts, AMessageEndsByItselfWhenTheProgramSaysSo) {
    QtPrompts prompts;
    shell::MessageRequest request;
    request.text = L"Keyboard is not connected!";
    int looks = 0;
    bool shown = false;
    whenOpen<QMessageBox>([&](QMessageBox* box) { shown = box->isVisible(); });
    // The third argument is the poll interval in milliseconds. The predicate is checked once
    // before the box is shown (looks 1, false), then on each poll while it is up, until the 20th
    // look returns true and the box closes with 0.
    EXPECT_EQ(prompts.messageUntil(
                  request, [&] { return ++looks >= 20; }, 20),
              0);
    EXPECT_TRUE(shown);
    EXPECT_EQ(looks, 20); // once before showing, then while shown until it ended
    // When the box ends by itself, no modal widget is left behind.
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
    // The watcher, which did not close the box, sees it gone and ends.
    QTest::qWait(100);

    // Answered before it ends.
    whenOpen<QMessageBox>([&](QMessageBox* box) { box->button(QMessageBox::Ok)->click(); });
    // A click before the predicate turns true wins, and the box answers with that button's ID.
    EXPECT_EQ(prompts.messageUntil(
                  request, [] { return false; }, 10),
              IDOK);
    // Ended before it was shown: no box at all.
    EXPECT_EQ(prompts.messageUntil(
                  request, [] { return true; }, 10),
              0);
}

// Esc or the box's close answers no question: a yes/no box answers IDCANCEL
// ("back to where it was asked"), never No, so that nothing is discarded by
// closing it; a box with OK alone answers OK.
TEST(Prompts, EscOrTheBoxsCloseAnswersNeitherYesNorNo) {
    // Each case sends either Esc or a window close and expects the same answer either way.
    const struct {
        const char* name;
        Buttons buttons;
        bool escape; // else the box's close
        int answer;
    } cases[] = {
        {"Esc on yes/no", Buttons::YesNo, true, IDCANCEL},
        {"close on yes/no", Buttons::YesNo, false, IDCANCEL},
        {"Esc on OK", Buttons::Ok, true, IDOK},
        {"close on OK", Buttons::Ok, false, IDOK},
        {"Esc on OK/Cancel", Buttons::OkCancel, true, IDCANCEL},
    };
    QtPrompts prompts;
    for (const auto& c : cases) {
        whenOpen<QMessageBox>([&](QMessageBox* box) {
            if (c.escape)
                QTest::keyClick(box, Qt::Key_Escape);
            else
                box->close();
        });
        EXPECT_EQ(prompts.message(L"Save configuration file of key??", c.buttons, Icon::Question),
                  c.answer)
            << c.name;
        // closedAnswer() gives the same mapping without a dialog, so code that needs the dismissal
        // answer agrees with what the real box returns.
        EXPECT_EQ(closedAnswer(c.buttons), c.answer) << c.name;
    }
    ScriptedPrompts unanswered;
    // With no answers queued, the scripted prompts dismiss a yes/no question the same way a closed
    // Qt box does.
    EXPECT_EQ(unanswered.message(L"Save configuration file of key??", Buttons::YesNo), IDCANCEL);
}

TEST(Prompts, SaveDialogShowsTheFiltersAndAddsTheDefaultExtension) {
    QTemporaryDir dir;
    QtPrompts prompts;
    QStringList filters;
    whenOpen<QFileDialog>([&](QFileDialog* dialog) {
        filters = dialog->nameFilters();
        // Pointing the dialog at the temporary folder makes the expected path known in advance.
        dialog->setDirectory(dir.path());
        // Typed into the name field: selectFile() leaves a focused field
        // as it is, so the dialog would answer with the folder.
        auto* name = dialog->findChild<QLineEdit*>("fileNameEdit");
        ASSERT_TRUE(name);
        name->clear();
        QTest::keyClicks(name, "mine");
        static_cast<QDialog*>(dialog)->accept();
    });
    // The typed name "mine" has no extension. The result ending in "mine.pro" shows that the
    // default extension "pro" was added. The filter string reaches the dialog as the two name
    // filters checked below.
    const auto chosen = prompts.file({true, L"pro(*.pro)|*.pro|All Files(*.*)|*.*||", L"pro", L""});
    ASSERT_TRUE(chosen);
    EXPECT_EQ(QString::fromStdWString(*chosen), dir.filePath("mine.pro"));
    EXPECT_EQ(filters, QStringList({"pro(*.pro) (*.pro)", "All Files(*.*) (*.*)"}));

    // Rejecting the dialog yields an empty optional rather than a path.
    whenOpen<QFileDialog>([](QFileDialog* dialog) { dialog->reject(); });
    EXPECT_FALSE(prompts.file({false, L"pro(*.pro)|*.pro||", L"pro", L""}));
}

TEST(Prompts, ColourChooserStartsOnTheColourWithTheCustomColours) {
    QtPrompts prompts;
    ColourRequest request;
    // The value is laid out as 0x00BBGGRR. Red is 0xFF, green 0x80 and blue 0x00, which is why the
    // dialog starts on QColor(0xFF, 0x80, 0x00).
    request.initial = 0x0080FF; // orange
    request.custom[3] = 0x00FF00;
    QColor start, custom3;
    whenOpen<QColorDialog>([&](QColorDialog* dialog) {
        start = dialog->currentColor();
        custom3 = QColorDialog::customColor(3);
        // A custom colour changed inside the dialog is copied back into request.custom after it
        // closes, as the check on custom[5] shows.
        QColorDialog::setCustomColor(5, QColor(1, 2, 3));
        dialog->setCurrentColor(QColor(10, 20, 30));
        dialog->accept();
    });
    const auto chosen = prompts.colour(request);
    EXPECT_EQ(start, QColor(0xFF, 0x80, 0x00));
    EXPECT_EQ(custom3, QColor(0, 0xFF, 0));
    ASSERT_TRUE(chosen);
    EXPECT_EQ(*chosen, layout::rgb(10, 20, 30));
    EXPECT_EQ(request.custom[5], layout::rgb(1, 2, 3));
}

// The menu answers the id attached to the chosen entry, not its position. Picking the second
// action (index 1) returns its id, 2.
TEST(Prompts, PopupMenuAnswersTheChosenItem) {
    QtPrompts prompts;
    QStringList texts;
    whenOpen<QMenu>([&](QMenu* menu) {
        for (QAction* a : menu->actions())
            texts << a->text();
        menu->setActiveAction(menu->actions().at(1));
        QTest::keyClick(menu, Qt::Key_Return);
    });
    EXPECT_EQ(prompts.menu({{5, L"Show"}, {2, L"Exit"}}), 2);
    EXPECT_EQ(texts, QStringList({"Show", "Exit"}));
}

// An entry with id 0 and children appears as a submenu whose text the test marks with " >".
// Key_Right opens it from the active item, and Return on its second item answers that item's id,
// 1145.
TEST(Prompts, PopupMenuAnswersAnItemOfASubmenu) {
    QtPrompts prompts;
    QStringList texts;
    whenOpen<QMenu>([&](QMenu* menu) {
        for (QAction* a : menu->actions())
            texts << a->text() + (a->menu() ? " >" : "");
        menu->setActiveAction(menu->actions().at(1));
        QTest::keyClick(menu, Qt::Key_Right);
        QMenu* sub = menu->actions().at(1)->menu();
        ASSERT_NE(sub, nullptr);
        for (QAction* a : sub->actions())
            texts << a->text();
        sub->setActiveAction(sub->actions().at(1));
        QTest::keyClick(sub, Qt::Key_Return);
    });
    // A menu left open would hold the test for ever.
    QTimer deadline;
    deadline.setSingleShot(true);
    // After ten seconds every open top-level menu is closed, so menu() returns and the
    // expectations fail instead of the run hanging.
    QObject::connect(&deadline, &QTimer::timeout, [] {
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* m = qobject_cast<QMenu*>(w))
                m->close();
    });
    deadline.start(10000);
    EXPECT_EQ(prompts.menu({{1147, L"Delete"}, {0, L"Wheel", {{1144, L"Up"}, {1145, L"Down"}}}}),
              1145);
    EXPECT_EQ(texts, QStringList({"Delete", "Wheel >", "Up", "Down"}));
}

// Queued answers are used in order. Once they run out, a yes/no question answers IDCANCEL and a
// plain message answers IDOK. Every call is recorded with the program caption.
TEST(Prompts, ScriptedPromptsRecordAndAnswerInTurn) {
    ScriptedPrompts prompts;
    prompts.messageAnswers = {IDYES};
    EXPECT_EQ(prompts.message(L"first?", Buttons::YesNo, Icon::Question), IDYES);
    EXPECT_EQ(prompts.message(L"second?", Buttons::YesNo, Icon::Question), IDCANCEL);
    EXPECT_EQ(prompts.message(L"done"), IDOK);
    ASSERT_EQ(prompts.messages.size(), 3u);
    EXPECT_EQ(prompts.messages[0].caption, L"VantaCorv");
    prompts.fileAnswers = {std::wstring(L"/tmp/a.pro")};
    // A queued file answer is used once; the next request finds none and answers empty.
    EXPECT_EQ(prompts.file({}), std::optional<std::wstring>(L"/tmp/a.pro"));
    EXPECT_FALSE(prompts.file({}));
}

} // namespace
