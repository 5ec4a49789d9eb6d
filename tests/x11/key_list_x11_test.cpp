// SPDX-License-Identifier: GPL-3.0-or-later
// Page 1's key list on a real X server, typed on through XTest: while a
// capture runs the editor holds the keyboard grab and Ctrl+K is the
// capture's; the right click that opens the list ends the capture and lets
// the grab go, so that the keys typed into the list reach the list and the
// capture hears none of them. Runs again in a copy of this program on an
// Xvfb of its own.
#include "tests/support/gui/key_editor_support.h"
#include "tests/x11/xtest_keyboard.h"
#include "tests/x11/xvfb_server.h"

#include "keyeditor/KeyPicker.h"
#include "layout/ElementIds.h"
#include "model/TavoModel.h"
#include "platform/hook.h"

#include <QElapsedTimer>
#include <QGuiApplication>
#include <QLineEdit>
#include <QtTest/QTest>
#include <functional>
#include <gtest/gtest.h>
#include <memory>
#include <xcb/xcb.h>

namespace {

using namespace key_editor_test;
using namespace layout::keyeditor;

bool waitUntil(const std::function<bool()>& done, int timeoutMs) {
    QElapsedTimer waited;
    waited.start();
    while (!done() && waited.elapsed() < timeoutMs)
        QTest::qWait(10);
    return done();
}

// The server has taken every request of the program so far (a grab or its
// release among them).
void syncWithServer() {
    auto* x11 = qApp->nativeInterface<QNativeInterface::QX11Application>();
    ASSERT_NE(x11, nullptr);
    xcb_connection_t* connection = x11->connection();
    std::free(xcb_get_input_focus_reply(connection, xcb_get_input_focus(connection), nullptr));
}

TEST(X11KeyList, TypingReachesTheListOnceTheCaptureHasEnded) {
    if (!x11_test::onOwnServer()) {
        std::string report;
        EXPECT_TRUE(x11_test::runOnOwnServer(report)) << report;
        return;
    }
    ASSERT_EQ(QGuiApplication::platformName(), QStringLiteral("xcb"));
    x11_test::XTestKeyboard keyboard;
    ASSERT_TRUE(keyboard.usable());
    const auto code = [&](unsigned long keysym) {
        const unsigned c = keyboard.keyCodeOf(keysym);
        EXPECT_NE(c, 0u) << keysym;
        return c;
    };
    const auto tapKey = [&](unsigned c) {
        keyboard.key(c, true);
        keyboard.key(c, false);
    };
    constexpr int kKey = 23;
    constexpr int kPrintScreen = 44;
    ProgramRun run;
    run([&](MainDlg& main) {
        g_model.language = "en-US";
        editKey(main, kKey, [&](Editor& editor) {
            ASSERT_TRUE(QTest::qWaitForWindowExposed(&editor, 10000));
            editor.activateWindow();
            ASSERT_TRUE(QTest::qWaitForWindowActive(&editor, 10000));
            clickElement(editor, kSingleCaptureButton);
            ASSERT_EQ(QWidget::keyboardGrabber(), &editor);

            // Ctrl+K on the keyboard: two keys for the capture, no list.
            const unsigned control = code(x11_test::leftControl());
            keyboard.key(control, true);
            tapKey(code(x11_test::letter('k')));
            keyboard.key(control, false);
            ASSERT_TRUE(waitUntil([&] { return editor.singleKey() == 'K'; }, 5000))
                << editor.singleKey();
            EXPECT_TRUE(editor.keyList() == nullptr || !editor.keyList()->isVisible());

            run.prompts.menuAnswers = {Editor::kKeyListCommand};
            QTest::mouseClick(&editor, Qt::RightButton, {}, editor.centreOf(kSinglePromptButton));
            shell::KeyPicker* list = editor.keyList();
            ASSERT_NE(list, nullptr);
            ASSERT_TRUE(list->isVisible());
            EXPECT_FALSE(platform::keyboardHookInstalled());
            syncWithServer();
            EXPECT_EQ(QWidget::keyboardGrabber(), nullptr);
            // Active as the editor's child would not do: the keys go to the
            // window with the input focus.
            ASSERT_TRUE(waitUntil(
                [&] { return QGuiApplication::focusWindow() == list->windowHandle(); }, 10000));

            for (char c : std::string("print"))
                tapKey(code(x11_test::letter(c)));
            ASSERT_TRUE(waitUntil([&] { return list->filterEdit()->text() == "print"; }, 5000))
                << list->filterEdit()->text().toStdString();
            EXPECT_EQ(editor.singleKey(), 'K') << "the capture heard none of it";
            tapKey(code(x11_test::returnKey()));
            ASSERT_TRUE(waitUntil([&] { return !list->isVisible(); }, 5000));
            EXPECT_EQ(editor.singleKey(), kPrintScreen);
            clickElement(editor, kOkButton);
        });
        EXPECT_EQ(g_model.keyMode[kKey][0], MODE_SINGLE);
        EXPECT_EQ(g_model.keyHWCode[kKey][0], g_model.keyCodeToHW[kPrintScreen]);
    });
}

} // namespace
