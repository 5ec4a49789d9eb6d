// SPDX-License-Identifier: GPL-3.0-or-later
// The key editor's captures: hook messages decoded (release bit, keypad
// Enter, left and right Shift, the time between messages), a single key
// captured and stored, combinations recorded from real key events, the
// message for a key the tables do not map back, and the hook removed however
// the editor ends.
#include "tests/support/gui/key_editor_support.h"

#include "keyeditor/KeyCapture.h"
#include "keyeditor/KeyHookFeed.h"
#include "layout/ElementIds.h"
#include "model/TavoModel.h"
#include "platform/hook.h"
#include "shell/TavoApp.h"

#include <QPlainTextEdit>
#include <QtTest/QTest>
#include <gtest/gtest.h>

namespace {

using namespace key_editor_test;
using namespace layout::keyeditor;
using shell::HookKey;
using shell::KeyCapture;

// The top bit of a hook wParam marks a release; kSystem is the bit set while Alt is held, which
// decode drops. kExtended is the lParam bit of an extended key, which tells keypad Enter from main
// Enter.
constexpr std::uintptr_t kUp = 0x80000000u;
constexpr std::uintptr_t kSystem = 0x40000000u;
constexpr std::intptr_t kExtended = 0x01000000;

// Answers the capture's Shift-state questions from these fields: any virtual key other than
// VK_LSHIFT is treated as the right Shift.
class FakeShift final : public shell::ShiftKeyStates {
  public:
    int left = 0, right = 0;
    bool leftDown = false, rightDown = false;
    int keyState(int vk) const override { return vk == shell::VK_LSHIFT ? left : right; }
    bool asyncDown(int vk) const override { return vk == shell::VK_LSHIFT ? leftDown : rightDown; }
};

// decode keeps only the low byte of wParam as the code and adds 0x200 on a release, so A up gives
// 0x241. A press of extended Enter becomes 269, which is 256 + 13, but its release keeps the plain
// 0x20D. Extended arrows are not changed, and the upper bits of 0x1141 are dropped to give 0x41.
TEST(KeyCaptureDecode, KeyCodesOfHookMessages) {
    const struct {
        const char* what;
        std::uintptr_t wParam;
        std::intptr_t lParam;
        int code;
        bool released;
    } cases[] = {
        {"A down", 0x41, 0, 0x41, false},
        {"A up", kUp | 0x41, 0, 0x241, true},
        {"system bit ignored", kSystem | 0x46, 0, 0x46, false},
        {"system key up", kUp | kSystem | 0x46, 0, 0x246, true},
        {"main Enter", 0x0D, 0, 13, false},
        {"keypad Enter", 0x0D, kExtended, 269, false},
        {"keypad Enter released keeps the plain code", kUp | 0x0D, kExtended, 0x20D, true},
        {"extended arrow", 0x26, kExtended, 0x26, false},
        {"left Shift as such", 0xA0, 0, 160, false},
        {"bits above the code", 0x1141, 0, 0x41, false},
    };
    for (const auto& c : cases) {
        // A new capture is started for each row, so no case sees state left over from the one
        // before.
        KeyCapture capture;
        capture.start();
        const HookKey key = capture.decode(c.wParam, c.lParam);
        EXPECT_EQ(key.code, c.code) << c.what;
        EXPECT_EQ(key.released, c.released) << c.what;
    }
}

// Virtual key 0x10 alone does not say which Shift it was. On a press, whichever side the async
// state reports down wins, with the left checked first, so both down gives 160; with neither down
// the code stays 16. On a release, the side whose keyState differs from the value remembered at
// the last release wins. The remembered values live outside any single capture, so they are
// forgotten before and after this test.
TEST(KeyCaptureDecode, ABareShiftIsTheKeyWhoseStateChanged) {
    KeyCapture::forgetRememberedShiftStates();
    FakeShift states;
    KeyCapture capture;
    capture.setShiftStates(&states);
    capture.start();
    // Presses: the key held now.
    states.rightDown = true;
    EXPECT_EQ(capture.decode(0x10, 0).code, 161);
    states.leftDown = true;
    EXPECT_EQ(capture.decode(0x10, 0).code, 160);
    states.leftDown = states.rightDown = false;
    EXPECT_EQ(capture.decode(0x10, 0).code, 16) << "nothing held: undecided";
    // Releases: the key whose state differs from the one remembered at the
    // last release.
    states.left = 1;
    // left changed from 0 to 1, so the left Shift was the one released; the new value is
    // remembered, and the next release with nothing changed stays undecided at 16.
    EXPECT_EQ(capture.decode(kUp | 0x10, 0).code, 0x200 | 160);
    EXPECT_EQ(capture.decode(kUp | 0x10, 0).code, 0x200 | 16) << "both remembered";
    states.right = 1;
    EXPECT_EQ(capture.decode(kUp | 0x10, 0).code, 0x200 | 161);
    KeyCapture::forgetRememberedShiftStates();
}

// The counter runs at 1,000,000 ticks a second. From the first key to the second 1,234,567 ticks
// pass, which is 1234 ms after truncation. A gap of 100 s saturates at 65535. start() resets
// lastKeyCode to -1. elapsedMilliseconds gives 0 when the end lies before the start, and 2999
// ticks at 3000 a second truncate to 999 ms.
TEST(KeyCaptureDecode, TimeSinceThePreviousMessage) {
    std::int64_t now = 0;
    KeyCapture capture;
    capture.setCounter([&] { return now; }, 1000000);
    capture.start();
    now = 5000000;
    // The first message after start has nothing to measure from; finish() records its time and
    // code for the next one.
    HookKey first = capture.decode(0x41, 0);
    EXPECT_FALSE(first.hasPrevious);
    capture.finish(first);
    EXPECT_EQ(capture.lastKeyCode(), 0x41);
    now += 1234567;
    HookKey second = capture.decode(kUp | 0x41, 0);
    EXPECT_TRUE(second.hasPrevious);
    EXPECT_EQ(second.elapsedMs, 1234);
    capture.finish(second);
    now += std::int64_t(1000000) * 100; // 100 s
    // No finish is called after this decode, so this gap is measured from the release recorded by
    // the second finish.
    EXPECT_EQ(capture.decode(0x42, 0).elapsedMs, 65535);
    capture.start();
    EXPECT_EQ(capture.lastKeyCode(), -1);

    EXPECT_EQ(shell::elapsedMilliseconds(10, 5, 1000), 0);
    EXPECT_EQ(shell::elapsedMilliseconds(0, INT64_MAX, 3), 65535);
    EXPECT_EQ(shell::elapsedMilliseconds(0, 2999, 3000), 999);
}

// takeTransition accepts a press only for a key not already down, and a release only for a key
// whose press it took. start() forgets every key that is down, so A counts as a fresh press after
// it.
TEST(KeyCaptureDecode, PressesAndReleasesPairUp) {
    KeyCapture capture;
    capture.start();
    const HookKey down{0x41, 0x41, false}, up{0x241, 0x41, true};
    EXPECT_FALSE(capture.takeTransition(up)) << "a release whose press came before the start";
    EXPECT_TRUE(capture.takeTransition(down));
    EXPECT_FALSE(capture.takeTransition(down)) << "auto-repeat";
    EXPECT_TRUE(capture.takeTransition(up));
    capture.start();
    EXPECT_TRUE(capture.takeTransition(down));
}

// A press and release handed to the hook registry as the feed hands them on.
void feedVirtualKey(std::uint32_t vk) {
    platform::KBDLLHOOKSTRUCT event;
    event.vkCode = vk;
    platform::feedKeyEvent(platform::WM_KEYDOWN, event);
    event.flags = platform::LLKHF_UP;
    platform::feedKeyEvent(platform::WM_KEYUP, event);
    deliverPosted();
}

// Opens key 7 in combination mode with one new entry, records keys and
// presses OK.
struct Recorded {
    std::vector<std::wstring> list;
    int mode = -1;
    QString shown;
};

// The first click on the record button only stores the name of the new entry; the second one
// starts recording and installs the hook. After OK, key 7's first list must hold the recorded
// names in combination mode, the hook must be gone, and the one predefined combination under its
// generated name must hold the same list.
Recorded recordCombination(const std::function<void(Editor&)>& keys) {
    Recorded out;
    ProgramRun run;
    run([&](MainDlg& main) {
        editKey(main, 7, [&](Editor& editor) {
            clickElement(editor, kComboModeButton);
            clickElement(editor, kNewComboButton);    // New: opens the name editor
            clickElement(editor, kComboRecordButton); // stores the name, nothing more
            EXPECT_FALSE(editor.comboRecording());
            clickElement(editor, kComboRecordButton);
            EXPECT_TRUE(editor.comboRecording());
            EXPECT_TRUE(platform::keyboardHookInstalled());
            keys(editor);
            shell_test::grabImage(editor);
            out.shown = editor.comboEdit()->toPlainText();
            clickElement(editor, kOkButton); // stops the recording, then OK
        });
        out.list = g_model.keyList[7][0].items;
        out.mode = g_model.keyMode[7][0];
        EXPECT_FALSE(platform::keyboardHookInstalled());
        ASSERT_EQ(g_model.predefinedCombos.Count(), 1);
        EXPECT_EQ(g_model.predefinedCombos.GetItem(0), L"키 조합1");
        EXPECT_EQ(g_model.predefinedCombos.GetSubList(0).items, out.list);
    });
    return out;
}

// Each case records into a fresh program run. Held-key repeats count once, A tapped twice counts
// twice, the two Shifts and the two Enters get names of their own, and a seventh key is left out
// while recording goes on. The edit box shows the names joined with " + ".
TEST(KeyEditorCombination, RecordsEachNewKeyPressOnce) {
    using V = std::vector<std::wstring>;
    const struct {
        const char* what;
        std::function<void(Editor&)> keys;
        V names;
    } cases[] = {
        {"A, B, A",
         [](Editor& e) {
             tap(e, Qt::Key_A, 38);
             tap(e, Qt::Key_B, 56);
             tap(e, Qt::Key_A, 38);
         },
         {L"A", L"B", L"A"}},
        {"A held: its repeats are the same key",
         [](Editor& e) {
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
        {"left and right Shift, Enter and the keypad Enter",
         [](Editor& e) {
             // Shift as the feed hands it on where the platform tells the
             // two apart (the Qt key alone does not).
             feedVirtualKey(shell::VK_LSHIFT);
             feedVirtualKey(shell::VK_RSHIFT);
             tap(e, Qt::Key_Return);
             tap(e, Qt::Key_Enter, 0, Qt::KeypadModifier);
         },
         {L"Left SHIFT", L"Right SHIFT", L"ENTER", L"(Enter)"}},
        {"seven keys keep six",
         [](Editor& e) {
             for (int k :
                  {Qt::Key_A, Qt::Key_B, Qt::Key_C, Qt::Key_D, Qt::Key_E, Qt::Key_F, Qt::Key_G})
                 tap(e, k);
             EXPECT_TRUE(e.comboRecording()) << "the recording goes on";
         },
         {L"A", L"B", L"C", L"D", L"E", L"F"}},
    };
    for (const auto& c : cases) {
        const Recorded r = recordCombination(c.keys);
        EXPECT_EQ(r.list, c.names) << c.what;
        EXPECT_EQ(r.mode, MODE_COMBO) << c.what;
        QStringList joined;
        for (const auto& n : c.names)
            joined << QString::fromStdWString(n);
        EXPECT_EQ(r.shown, joined.join(" + ")) << c.what;
    }
}

// Key 5 opens on page 1 in single mode. Capturing swaps the capture label for the stop label, and
// each tap replaces the key before it, so Q, Escape and then A leave A. Escape does not close the
// editor because the hook has it. OK stores the hardware code of 'A' and removes the hook, and the
// main window paints the key in its assigned colour.
TEST(KeyEditorSingleKey, ACapturedKeyIsStoredOnOkAndHighlighted) {
    ProgramRun run;
    run([&](MainDlg& main) {
        const QPoint key5 = keyCentre(main, 5);
        const QColor before = shell_test::grabImage(main).pixelColor(key5);
        const int result = editKey(main, 5, [&](Editor& editor) {
            EXPECT_EQ(editor.currentPage(), 1);
            EXPECT_TRUE(editor.singleMode());
            clickElement(editor, kSingleCaptureButton);
            EXPECT_TRUE(editor.captureRunning());
            EXPECT_TRUE(editor.hookInstalled());
            EXPECT_FALSE(editor.element(kCaptureLabel)->textVisible);
            EXPECT_TRUE(editor.element(kCaptureStopLabel)->textVisible);
            tap(editor, Qt::Key_Q);
            tap(editor, Qt::Key_Escape); // the hook has it, not the dialog
            EXPECT_TRUE(editor.isVisible());
            tap(editor, Qt::Key_A);
            shell_test::grabImage(editor);
            EXPECT_EQ(editor.element(kCapturedKeyName)->text.at("zh-CN"), L"A");
            EXPECT_TRUE(run.prompts.messages.empty());
            clickElement(editor, kOkButton);
        });
        EXPECT_EQ(result, shell::IDOK);
        EXPECT_FALSE(platform::keyboardHookInstalled());
        EXPECT_EQ(g_model.keyMode[5][0], MODE_SINGLE);
        EXPECT_EQ(g_model.keyHWCode[5][0], g_model.keyCodeToHW['A']);
        EXPECT_GT(g_model.keyHWCode[5][0], 0);
        const QColor after = shell_test::grabImage(main).pixelColor(key5);
        EXPECT_NE(after, before);
        EXPECT_EQ(after, QColor(0, 0, 220)) << "the main window marks the assigned key";

        // Opened again, it shows the key; a click elsewhere stops a capture
        // without closing.
        editKey(main, 5, [&](Editor& editor) {
            EXPECT_EQ(editor.singleKey(), 'A');
            clickElement(editor, kSingleCaptureButton);
            clickElement(editor, kSinglePromptButton);
            EXPECT_FALSE(editor.captureRunning());
            EXPECT_FALSE(platform::keyboardHookInstalled());
            EXPECT_TRUE(editor.isVisible());
            // In combination mode the capture button does nothing.
            clickElement(editor, kComboModeButton);
            clickElement(editor, kSingleCaptureButton);
            EXPECT_FALSE(editor.captureRunning());
        });
        EXPECT_EQ(g_model.keyHWCode[5][0], g_model.keyCodeToHW['A']);
    });
}

// F20 has no virtual key of its own and arrives as 255. Its hardware code maps back to some other
// key code, and the editor reports the three numbers in one message, keeps the mapped-back key and
// goes on capturing, so a later B replaces it.
TEST(KeyEditorSingleKey, AKeyTheTablesDoNotMapBackIsToldAndTheCaptureGoesOn) {
    ProgramRun run;
    run([&](MainDlg& main) {
        editKey(main, 9, [&](Editor& editor) {
            clickElement(editor, kSingleCaptureButton);
            tap(editor, Qt::Key_F20); // no virtual key of its own: 255
            const int hw = g_model.keyCodeToHW[255];
            const int back = g_model.HWCodeToKeyCode(hw);
            ASSERT_NE(back, 255);
            ASSERT_EQ(run.prompts.messages.size(), 1u);
            EXPECT_EQ(run.prompts.messages[0].text,
                      L"a=255, b=" + std::to_wstring(hw) + L", c=" + std::to_wstring(back));
            EXPECT_TRUE(editor.captureRunning());
            EXPECT_EQ(editor.singleKey(), back);
            tap(editor, Qt::Key_B);
            EXPECT_EQ(editor.singleKey(), 'B');
            clickElement(editor, kOkButton);
        });
        EXPECT_EQ(g_model.keyHWCode[9][0], g_model.keyCodeToHW['B']);
    });
}

// Every way the editor can end leaves no hook behind.
TEST(KeyEditorEnding, TheHookNeverOutlivesTheEditor) {
    enum class Start { Capture, Combination };
    const struct {
        const char* what;
        Start start;
        std::function<void(MainDlg&, Editor&, ProgramRun&)> end;
        int result;
    } cases[] = {
        {"OK", Start::Capture, [](MainDlg&, Editor& e, ProgramRun&) { clickElement(e, kOkButton); },
         shell::IDOK},
        {"Cancel", Start::Capture,
         [](MainDlg&, Editor& e, ProgramRun&) { clickElement(e, kCancelButton); }, shell::IDCANCEL},
        {"the close button", Start::Combination,
         [](MainDlg&, Editor& e, ProgramRun&) {
             clickElement(e, kCloseButton); // stops the recording only
             EXPECT_TRUE(e.isVisible());
             clickElement(e, kCloseButton);
         },
         shell::IDCANCEL},
        {"OK during a recording", Start::Combination,
         [](MainDlg&, Editor& e, ProgramRun&) { clickElement(e, kOkButton); }, shell::IDOK},
        {"closed from outside", Start::Capture, [](MainDlg&, Editor& e, ProgramRun&) { e.close(); },
         shell::IDCANCEL},
        {"rejected by its owner", Start::Combination,
         [](MainDlg&, Editor& e, ProgramRun&) { e.reject(); }, shell::IDCANCEL},
        {"Cancel after the keyboard went away for good", Start::Capture,
         [](MainDlg& main, Editor& e, ProgramRun& run) {
             run.attached.reset();
             main.deviceChanged();
             // The program goes on without the keyboard, the editor with it.
             EXPECT_TRUE(main.isVisible());
             EXPECT_TRUE(e.isVisible());
             EXPECT_TRUE(platform::keyboardHookInstalled());
             clickElement(e, kCancelButton);
         },
         shell::IDCANCEL},
    };
    for (const auto& c : cases) {
        ProgramRun run;
        run([&](MainDlg& main) {
            // The combination cases first put one entry into the predefined combinations before
            // the editor opens.
            if (c.start == Start::Combination) {
                CItemList entry(6);
                entry.SetItem(200000, L"one");
                g_model.predefinedCombos.Assign(entry);
            }
            const int result = editKey(main, 12, [&](Editor& editor) {
                if (c.start == Start::Combination)
                    clickElement(editor, kComboModeButton);
                clickElement(editor,
                             c.start == Start::Capture ? kSingleCaptureButton : kComboRecordButton);
                ASSERT_TRUE(platform::keyboardHookInstalled()) << c.what;
                c.end(main, editor, run);
                EXPECT_FALSE(editor.isVisible()) << c.what;
                EXPECT_FALSE(platform::keyboardHookInstalled()) << c.what;
            });
            EXPECT_EQ(result, c.result) << c.what;
            EXPECT_FALSE(platform::keyboardHookInstalled()) << c.what;
        });
    }

    // Destroyed while it listens.
    ProgramRun run;
    // Deleting the editor while it captures must remove the hook in its destructor, without any
    // OK, Cancel or close.
    run([&](MainDlg& main) {
        auto* editor = new Editor(*shell::CTavoApp::current(), &main);
        editor->show();
        clickElement(*editor, kSingleCaptureButton);
        EXPECT_TRUE(platform::keyboardHookInstalled());
        delete editor;
        EXPECT_FALSE(platform::keyboardHookInstalled());
    });
}

} // namespace
