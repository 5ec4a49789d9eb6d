// SPDX-License-Identifier: GPL-3.0-or-later
// The key editor on a real X server with the keyboard's auto-repeat on,
// typed on through XTest while a macro is recorded: a key held for over a
// second, and another program taking the focus. Each test runs again in a
// copy of this program on an Xvfb of its own, through Qt's xcb platform and
// the program's own hook feed.
#include "tests/support/gui/key_editor_support.h"
#include "tests/x11/xtest_keyboard.h"
#include "tests/x11/xvfb_server.h"

#include "layout/ElementIds.h"
#include "model/TavoModel.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QtTest/QTest>
#include <cstdlib>
#include <functional>
#include <gtest/gtest.h>
#include <memory>
#include <set>
#include <utility>
#include <xcb/xcb.h>

namespace {

using namespace key_editor_test;
using namespace layout::keyeditor;
using Names = std::vector<std::wstring>;

// Lets the program run until done() holds or timeoutMs passed.
bool waitFor(const std::function<bool()>& done, int timeoutMs) {
    QElapsedTimer waited;
    waited.start();
    while (!done() && waited.elapsed() < timeoutMs)
        QTest::qWait(10);
    return done();
}

// The presses and releases of one X key the program receives, each once
// (an event is offered to its window and then to the widgets).
class KeyEventsSeen final : public QObject {
  public:
    explicit KeyEventsSeen(quint32 keyCode) : keyCode_(keyCode) { qApp->installEventFilter(this); }
    ~KeyEventsSeen() override { qApp->removeEventFilter(this); }
    int presses = 0;
    int releases = 0;

  protected:
    bool eventFilter(QObject*, QEvent* event) override {
        const QEvent::Type type = event->type();
        if (type != QEvent::KeyPress && type != QEvent::KeyRelease)
            return false;
        const auto* key = static_cast<QKeyEvent*>(event);
        if (key->nativeScanCode() == keyCode_ && seen_.insert({type, key->timestamp()}).second)
            ++(type == QEvent::KeyPress ? presses : releases);
        return false;
    }

  private:
    quint32 keyCode_;
    std::set<std::pair<int, quint64>> seen_;
};

// Waits until the X server has taken every request the program made so far,
// a keyboard grab or its release among them.
void syncProgramWithServer() {
    auto* x11 = qApp->nativeInterface<QNativeInterface::QX11Application>();
    ASSERT_NE(x11, nullptr);
    xcb_connection_t* connection = x11->connection();
    std::free(xcb_get_input_focus_reply(connection, xcb_get_input_focus(connection), nullptr));
}

// "<N ms>" as N, -1 for any other step.
int pauseOf(const std::wstring& step) {
    int ms = -1;
    return std::swscanf(step.c_str(), L"<%d ms>", &ms) == 1 ? ms : -1;
}

std::string joined(const std::vector<std::wstring>& steps) {
    std::string out;
    for (const auto& s : steps)
        out += std::string(s.begin(), s.end()) + "; ";
    return out;
}

class X11KeyEditor : public ::testing::Test {
  protected:
    void SetUp() override {
        if (!x11_test::onOwnServer())
            return;
        ASSERT_EQ(QGuiApplication::platformName(), QStringLiteral("xcb"));
        keyboard_ = std::make_unique<x11_test::XTestKeyboard>();
        ASSERT_TRUE(keyboard_->usable());
        ASSERT_TRUE(keyboard_->autoRepeatOn());
    }

    // Opens the editor of a key with one empty macro in the library, once
    // it is on the screen and has the keyboard, and runs drive on page 2.
    void onMacroPage(const std::function<void(Editor&)>& drive) {
        ProgramRun run;
        run([&](MainDlg& main) {
            g_model.language = "en-US";
            g_model.predefinedMacros = libraryWith(L"Macro", CItemList(9));
            editKey(main, kKey, [&](Editor& editor) {
                ASSERT_TRUE(QTest::qWaitForWindowExposed(&editor, 10000));
                editor.activateWindow();
                ASSERT_TRUE(QTest::qWaitForWindowActive(&editor, 10000));
                clickElement(editor, pageTab(2));
                drive(editor);
            });
        });
    }

    static constexpr int kKey = 21;
    std::unique_ptr<x11_test::XTestKeyboard> keyboard_;
};

TEST_F(X11KeyEditor, AKeyHeldWhileAMacroIsRecordedIsOnePressAndOneReleaseWithTheTimeHeld) {
    if (!x11_test::onOwnServer()) {
        std::string report;
        EXPECT_TRUE(x11_test::runOnOwnServer(report)) << report;
        return;
    }
    constexpr int kHoldMs = 1200;
    const unsigned a = keyboard_->keyCodeOf(x11_test::letterA());
    ASSERT_NE(a, 0u);
    qint64 heldMs = 0;
    onMacroPage([&](Editor& editor) {
        clickElement(editor, kMacroRecordButton);
        ASSERT_TRUE(editor.macroRecording());
        ASSERT_EQ(QWidget::keyboardGrabber(), &editor) << "the keys come to the editor";

        KeyEventsSeen seen(a);
        const auto& steps = editor.content(2).items;
        QElapsedTimer held;
        keyboard_->key(a, true);
        held.start();
        ASSERT_TRUE(waitFor([&] { return !steps.empty(); }, 5000)) << "the press never came";
        QTest::qWait(static_cast<int>(std::max<qint64>(0, kHoldMs - held.elapsed())));
        keyboard_->key(a, false);
        heldMs = held.elapsed();
        ASSERT_TRUE(waitFor([&] { return !steps.empty() && steps.back() == L"A UP"; }, 5000))
            << joined(steps);
        QTest::qWait(100);                // nothing more comes
        clickElement(editor, pageTab(2)); // ends the recording
        ASSERT_FALSE(editor.macroRecording());

        EXPECT_GT(seen.presses, 5) << "the server repeats a held key";
        ASSERT_EQ(steps.size(), 3u) << joined(steps);
        EXPECT_EQ(steps[0], L"A Down");
        EXPECT_EQ(steps[2], L"A UP");
        const int pause = pauseOf(steps[1]);
        EXPECT_GE(pause, heldMs - 150) << joined(steps) << "held " << heldMs << " ms";
        EXPECT_LE(pause, heldMs + 400) << joined(steps) << "held " << heldMs << " ms";
        clickElement(editor, kOkButton);
    });
    EXPECT_EQ(g_model.keyMode[kKey][0], MODE_MACRO);
    EXPECT_EQ(g_model.keyList[kKey][0].items.size(), 3u);
}

TEST_F(X11KeyEditor, AnotherProgramTakingTheFocusDoesNotCutARecordingShort) {
    if (!x11_test::onOwnServer()) {
        std::string report;
        EXPECT_TRUE(x11_test::runOnOwnServer(report)) << report;
        return;
    }
    const unsigned a = keyboard_->keyCodeOf(x11_test::letterA());
    const unsigned b = keyboard_->keyCodeOf(x11_test::letterB());
    onMacroPage([&](Editor& editor) {
        clickElement(editor, kMacroRecordButton);
        const auto& steps = editor.content(2).items;
        keyboard_->key(a, true);
        ASSERT_TRUE(waitFor([&] { return !steps.empty(); }, 5000)) << "the press never came";
        keyboard_->takeFocus();
        ASSERT_TRUE(waitFor([] { return QGuiApplication::focusWindow() == nullptr; }, 5000));
        syncProgramWithServer();
        // Released where the focus is now, then another key typed there.
        keyboard_->key(a, false);
        keyboard_->key(b, true);
        keyboard_->key(b, false);
        ASSERT_TRUE(waitFor([&] { return steps.size() >= 7; }, 5000)) << joined(steps);
        clickElement(editor, pageTab(2)); // ends the recording
        ASSERT_EQ(steps.size(), 7u) << joined(steps);
        const Names keys = {steps[0], steps[2], steps[4], steps[6]};
        EXPECT_EQ(keys, (Names{L"A Down", L"A UP", L"B Down", L"B UP"})) << joined(steps);
        clickElement(editor, kOkButton);
    });
}

} // namespace
