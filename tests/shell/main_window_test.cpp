// SPDX-License-Identifier: GPL-3.0-or-later
// The main window run by start-up on the skins of each model: its element
// table, size and shape, hover over the keys, its information panel, Enter
// and Esc. (A keyboard that goes away: keyboard_return_test.cpp.)
#include "gui_support.h"

#include "ElementIds.h"
#include "ScriptedPrompts.h"
#include "TavoApp.h"
#include "TavoDlg.h"
#include "TavoModel.h"
#include "WindowLayouts.h"
#include "inprocess.h"
#include "support/traits_param.h"

#include <QPlainTextEdit>
#include <QTimer>
#include <QtTest/QTest>
#include <gtest/gtest.h>

namespace {

using shell::CTavoApp;
using shell::CTavoDlg;
using namespace shell_test;

// The colour the grabbed window shows at the space bar's centre while the mouse is elsewhere;
// kHover is what it shows while the mouse is over the key.
const QColor kBackground(60, 60, 60);
const QColor kHover(0, 200, 0);

// Runs start-up with the fake skins and a simulated keyboard of the model,
// and hands the main window to check.
void runMainWindow(sim::Model model, std::function<void(CTavoDlg&)> check,
                   shell::ScriptedPrompts* prompts = nullptr) {
    sim::SimKeyboard keyboard(model);
    auto attached = std::make_unique<sim::InProcessKeyboard>(keyboard);
    // Used only when the caller passes no prompts.
    shell::ScriptedPrompts own;
    CTavoApp::Services s;
    s.windows = shell_test::windowFamilies();
    s.prompts = prompts ? prompts : &own;
    s.resourceFolder = fakeSkinFolder();
    // A no-op, so start-up's pauses cost the test no time.
    s.sleepMs = [](int) {};
    bool ran = false;
    // Start-up calls this in place of showing the real main window. An ASSERT failure here leaves
    // only this lambda, so ran stays false and the EXPECT after InitInstance reports it.
    s.runMainWindow = [&](CTavoApp& app) {
        CTavoDlg dialog(app);
        dialog.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
        ran = true;
        check(dialog);
        (void)attached;
    };
    CTavoApp app(s);
    // Start-up runs here and reaches runMainWindow only if it gets that far.
    app.InitInstance();
    EXPECT_TRUE(ran);
}

// A linear search by id. It returns nullptr when no element has that id. The pointer points into
// dialog.elements() and is only good while the dialog lives.
const layout::SkinElement* find(const CTavoDlg& dialog, int id) {
    for (const auto& e : dialog.elements())
        if (e.id == id)
            return &e;
    return nullptr;
}

class MainWindowOfProduct : public testing::TestWithParam<hwi::DeviceTraits> {};

// One test for each entry of hwi::kDeviceTraits, each named by testing_support::productName.
INSTANTIATE_TEST_SUITE_P(EveryProduct, MainWindowOfProduct, testing::ValuesIn(hwi::kDeviceTraits),
                         testing_support::productName);

TEST_P(MainWindowOfProduct, GetsItsTableSkinAndHover) {
    const hwi::DeviceTraits product = GetParam();
    runMainWindow(sim::modelOf(product), [product](CTavoDlg& dialog) {
        const int type = product.deviceType;
        // Start-up has set the model's device type from the simulated keyboard of this product.
        EXPECT_EQ(g_model.deviceType, type);
        const auto info = layout::windowInfo(layout::Window::Main, type);
        EXPECT_EQ(dialog.size(), QSize(info.width, info.height));
        EXPECT_EQ(dialog.elements().size(), 128u);
        // The backlight button is in the table exactly when the product has a backlight.
        EXPECT_EQ(find(dialog, layout::mainwin::kBacklightButton) != nullptr, product.backlight);
        EXPECT_FALSE(dialog.mask().contains(QPoint(0, 0))); // the colour key

        // Key 70 (the space bar) shows the hover look under the mouse.
        const auto* space = find(dialog, layout::keyElementId(70));
        ASSERT_NE(space, nullptr);
        // The midpoint of the key's rectangle, with integer division. For example, left 300 and
        // right 361 give x 330.
        const QPoint centre((space->rect.left + space->rect.right) / 2,
                            (space->rect.top + space->rect.bottom) / 2);
        EXPECT_EQ(grabImage(dialog).pixelColor(centre), kBackground);
        QTest::mouseMove(&dialog, centre);
        EXPECT_EQ(find(dialog, layout::keyElementId(70))->hover, 1);
        EXPECT_EQ(grabImage(dialog).pixelColor(centre), kHover);
        // A point near the top middle of the window, away from the space bar. Once the mouse is
        // there, the key's hover look goes.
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
    // Each case sets keysNotWritten before the key or close. The scripted answers are used in the
    // order the questions come. The questions list is every message expected, in that order.
    const struct {
        const char* name;
        int key; // 0: the window manager's close
        int keysNotWritten;
        std::vector<int> answers;
        std::vector<std::wstring> questions;
        bool ends;
    } cases[] = {
        {"Enter", Qt::Key_Return, 1, {}, {}, false},
        {"keypad Enter", Qt::Key_Enter, 0, {}, {}, false},
        {"Esc, nothing unwritten, no profile",
         Qt::Key_Escape,
         0,
         {IDNO},
         {L"Save configuration file of key??"},
         true},
        {"Esc, keys unwritten, No stays",
         Qt::Key_Escape,
         1,
         {IDNO},
         {L"Configuration don't be writted,continue to exit??"},
         false},
        {"close, keys unwritten, leave without a profile",
         0,
         1,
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
                // English, so the questions match the English texts in cases.
                g_model.language = "en-US";
                g_model.keysNotWritten = c.keysNotWritten;
                // A key of 0 stands for the window manager's close.
                if (c.key)
                    QTest::keyClick(&dialog, static_cast<Qt::Key>(c.key));
                else
                    dialog.close();
                EXPECT_EQ(dialog.isVisible(), !c.ends) << c.name;
                if (c.ends) {
                    // A window that ends does so as accepted.
                    EXPECT_EQ(dialog.result(), QDialog::Accepted) << c.name;
                }
                // Ends the dialog in every case, including those that stayed open, so that
                // start-up can return.
                dialog.done(QDialog::Rejected);
            },
            &prompts);
        std::vector<std::wstring> asked;
        for (const auto& m : prompts.messages)
            asked.push_back(m.text);
        // For both Enter cases nothing may be asked at all.
        EXPECT_EQ(asked, c.questions) << c.name;
    }
}

} // namespace
