// SPDX-License-Identifier: GPL-3.0-or-later
// The main window run by start-up on the skins of each model: its element
// table, size and shape, hover over the keys, its information panel, Enter
// and Esc. (A keyboard that goes away: keyboard_return_test.cpp.)
#include "tests/support/gui/gui_support.h"

#include "layout/ElementIds.h"
#include "layout/WindowLayouts.h"
#include "mainwindow/TavoDlg.h"
#include "model/TavoModel.h"
#include "shell/QtPrompts.h"
#include "shell/ScriptedPrompts.h"
#include "shell/TavoApp.h"
#include "sim/inprocess.h"
#include "tests/support/traits_param.h"

#include <QAbstractButton>
#include <QApplication>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QTimer>
#include <QtTest/QTest>
#include <gtest/gtest.h>

namespace {

using shell::CTavoApp;
using shell::CTavoDlg;
using namespace shell_test;

const QColor kBackground(60, 60, 60);
const QColor kHover(0, 200, 0);

// Runs start-up with the fake skins and a simulated keyboard of the model,
// and hands the main window to check.
void runMainWindow(sim::Model model, std::function<void(CTavoDlg&)> check,
                   shell::Prompts* prompts = nullptr) {
    sim::SimKeyboard keyboard(model);
    auto attached = std::make_unique<sim::InProcessKeyboard>(keyboard);
    shell::ScriptedPrompts own;
    CTavoApp::Services s;
    s.windows = shell_test::windowFamilies();
    s.prompts = prompts ? prompts : &own;
    s.resourceFolder = fakeSkinFolder();
    bool ran = false;
    s.runMainWindow = [&](CTavoApp& app) {
        CTavoDlg dialog(app);
        dialog.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
        ran = true;
        check(dialog);
        (void)attached;
    };
    CTavoApp app(s);
    app.InitInstance();
    EXPECT_TRUE(ran);
}

const layout::SkinElement* find(const CTavoDlg& dialog, int id) {
    for (const auto& e : dialog.elements())
        if (e.id == id)
            return &e;
    return nullptr;
}

class MainWindowOfProduct : public testing::TestWithParam<hwi::DeviceTraits> {};

INSTANTIATE_TEST_SUITE_P(EveryProduct, MainWindowOfProduct, testing::ValuesIn(hwi::kDeviceTraits),
                         testing_support::productName);

TEST_P(MainWindowOfProduct, GetsItsTableSkinAndHover) {
    const hwi::DeviceTraits product = GetParam();
    runMainWindow(sim::modelOf(product), [product](CTavoDlg& dialog) {
        const int type = product.deviceType;
        EXPECT_EQ(g_model.deviceType, type);
        const auto info = layout::windowInfo(layout::Window::Main, type);
        EXPECT_EQ(dialog.size(), QSize(info.width, info.height));
        EXPECT_EQ(dialog.elements().size(), 128u);
        EXPECT_EQ(find(dialog, layout::mainwin::kBacklightButton) != nullptr, product.backlight);
        EXPECT_FALSE(dialog.mask().contains(QPoint(0, 0))); // the colour key

        // Key 70 (the space bar) shows the hover look under the mouse.
        const auto* space = find(dialog, layout::keyElementId(70));
        ASSERT_NE(space, nullptr);
        const QPoint centre((space->rect.left + space->rect.right) / 2,
                            (space->rect.top + space->rect.bottom) / 2);
        EXPECT_EQ(grabImage(dialog).pixelColor(centre), kBackground);
        QTest::mouseMove(&dialog, centre);
        EXPECT_EQ(find(dialog, layout::keyElementId(70))->hover, 1);
        EXPECT_EQ(grabImage(dialog).pixelColor(centre), kHover);
        QTest::mouseMove(&dialog, QPoint(info.width / 2, 60));
        EXPECT_EQ(grabImage(dialog).pixelColor(centre), kBackground);

        auto* panel = dialog.infoPanel();
        EXPECT_EQ(panel->geometry(), QRect(27, 506, 933, 144));
        EXPECT_TRUE(panel->isReadOnly());
        EXPECT_EQ(panel->palette().color(QPalette::Base), QColor(0x14, 0x14, 0x14));
    });
}

// Enter never ends the program; Esc and the window's close ask what the Exit
// button asks, and end it only as the answers say.
TEST(MainWindow, EnterStaysAndEscOrCloseAskAsExitDoes) {
    using shell::IDNO;
    using shell::IDYES;
    const struct {
        const char* name;
        int key; // 0: the window manager's close
        int keysNotWritten;
        bool edited; // a key changed since the start
        std::vector<int> answers;
        std::vector<std::wstring> questions;
        bool ends;
    } cases[] = {
        {"Enter", Qt::Key_Return, 1, true, {}, {}, false},
        {"keypad Enter", Qt::Key_Enter, 0, true, {}, {}, false},
        {"Esc, nothing changed, leaves at once", Qt::Key_Escape, 0, false, {}, {}, true},
        {"Esc, a key changed, leave without a profile",
         Qt::Key_Escape,
         0,
         true,
         {IDNO},
         {L"Save configuration file of key??"},
         true},
        {"Esc, keys unwritten, No stays",
         Qt::Key_Escape,
         1,
         true,
         {IDNO},
         {L"Configuration don't be writted,continue to exit??"},
         false},
        {"close, keys unwritten, leave without a profile",
         0,
         1,
         true,
         {IDYES, IDNO},
         {L"Configuration don't be writted,continue to exit??",
          L"Save configuration file of key??"},
         true},
    };
    for (const auto& c : cases) {
        shell::ScriptedPrompts prompts;
        prompts.messageAnswers.assign(c.answers.begin(), c.answers.end());
        runMainWindow(
            sim::Model::Vanta,
            [&](CTavoDlg& dialog) {
                g_model.language = "en-US";
                if (c.edited) {
                    g_model.keyMode[33][1] = MODE_SINGLE;
                    g_model.keyHWCode[33][1] = 12;
                }
                g_model.keysNotWritten = c.keysNotWritten;
                if (c.key)
                    QTest::keyClick(&dialog, static_cast<Qt::Key>(c.key));
                else
                    dialog.close();
                EXPECT_EQ(dialog.isVisible(), !c.ends) << c.name;
                if (c.ends) {
                    EXPECT_EQ(dialog.result(), QDialog::Accepted) << c.name;
                }
                dialog.done(QDialog::Rejected);
            },
            &prompts);
        std::vector<std::wstring> asked;
        for (const auto& m : prompts.messages)
            asked.push_back(m.text);
        EXPECT_EQ(asked, c.questions) << c.name;
    }
}

// Leaving through Qt's own boxes: Esc or the box's close on either question
// is "back to the program" with every edit kept; only an explicit No to
// saving leaves without a profile. (Esc used to count as No: the program
// ended and the edits were gone.)
TEST(MainWindow, EscOrClosingAQuestionAboutLeavingReturnsToTheProgramWithTheEdits) {
    enum Act { Yes, No, Escape, Close };
    const struct {
        const char* name;
        int keysNotWritten;
        std::vector<Act> acts; // one per box, in turn
        bool ends;
    } cases[] = {
        {"Esc at the save question", 0, {Escape}, false},
        {"close at the save question", 0, {Close}, false},
        {"Esc at the not-written question", 1, {Escape}, false},
        {"close at the not-written question", 1, {Close}, false},
        {"Yes to leaving unwritten, then Esc at the save question", 1, {Yes, Escape}, false},
        {"an explicit No to saving leaves", 0, {No}, true},
    };
    for (const auto& c : cases) {
        shell::QtPrompts prompts;
        std::vector<QString> asked;
        std::size_t next = 0;
        // Answers each box as it comes up, from inside its own loop.
        QTimer answerer;
        answerer.setInterval(20);
        QObject::connect(&answerer, &QTimer::timeout, [&] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            if (!box || !box->isVisible() || next >= c.acts.size())
                return;
            asked.push_back(box->text());
            switch (c.acts[next++]) {
            case Yes:
                box->button(QMessageBox::Yes)->click();
                break;
            case No:
                box->button(QMessageBox::No)->click();
                break;
            case Escape:
                QTest::keyClick(box, Qt::Key_Escape);
                break;
            case Close:
                box->close();
                break;
            }
        });
        answerer.start();
        runMainWindow(
            sim::Model::Vanta,
            [&](CTavoDlg& dialog) {
                g_model.language = "en-US";
                g_model.keyMode[33][1] = MODE_SINGLE;
                g_model.keyHWCode[33][1] = 12;
                g_model.keysNotWritten = c.keysNotWritten;
                QTest::keyClick(&dialog, Qt::Key_Escape);
                EXPECT_EQ(next, c.acts.size()) << c.name;
                EXPECT_EQ(dialog.isVisible(), !c.ends) << c.name;
                // Still there, edits and all.
                EXPECT_EQ(g_model.keyMode[33][1], MODE_SINGLE) << c.name;
                EXPECT_EQ(g_model.keyHWCode[33][1], 12) << c.name;
                EXPECT_EQ(g_model.keysNotWritten, c.keysNotWritten) << c.name;
                answerer.stop();
                if (dialog.isVisible())
                    dialog.done(QDialog::Rejected);
            },
            &prompts);
        ASSERT_FALSE(asked.empty()) << c.name;
        EXPECT_EQ(asked.front(), c.keysNotWritten
                                     ? "Configuration don't be writted,continue to exit??"
                                     : "Save configuration file of key??")
            << c.name;
    }
}

} // namespace
