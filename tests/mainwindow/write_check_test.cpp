// SPDX-License-Identifier: GPL-3.0-or-later
// Every write read back, and the keyboard compared with the configuration
// shown, with the program on an in-process simulated keyboard: a write the
// keyboard holds otherwise fails naming the keys and layers and marks them on
// the picture until a write that holds; a read-back that fails is a failure;
// a write whose window was closed is checked all the same; the context menu's
// comparison names what differs (colours too on a keyboard with a backlight)
// without touching the configuration.
#include "tests/support/gui/key_editor_support.h"
#include "tests/support/gui/keyboard_tamper.h"

#include "layout/ElementIds.h"
#include "mainwindow/ConfigHistory.h"
#include "mainwindow/KeycapOverlay.h"
#include "model/DeviceGuard.h"
#include "model/TavoModel.h"
#include "model/backup/KeyboardComparison.h"
#include "platform/codepage.h"
#include "shell/ProgressWorker.h"
#include "shell/TavoDialogProgress.h"
#include "tests/support/traits_param.h"

#include <QApplication>
#include <QHelpEvent>
#include <QMenu>
#include <QTimer>
#include <QToolTip>
#include <QtTest/QTest>
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <string>
#include <vector>

namespace {

using namespace key_editor_test;
using shell::KeycapOverlay;
using tamper_test::InFirstPause;
using namespace layout::mainwin;
using namespace std::chrono_literals;

const QColor kHeld(0xe5, 0x20, 0x20);
const QColor kDot(0xff, 0xb0, 0x3b);
const QPoint kBackgroundPoint(60, 480);

constexpr int kW = 30;

const std::wstring kKeysDiffer =
    L"Writing the key settings failed: read back, the keyboard holds something other than was "
    L"written for these keys, marked red on the keyboard picture. Write them again:";
const std::wstring kKeysUnchecked =
    L"The key settings were sent, but reading them back to check them failed: what the "
    L"keyboard holds is not known. Check the keyboard's connection and write them again.";
const std::wstring kSame = L"The keyboard holds the configuration shown.";
const std::wstring kComparedOtherwise =
    L"The keyboard holds something other than the configuration shown, for the keys marked red "
    L"on the keyboard picture:";

QRect keyRect(const shell::CTavoDlg& main, int key) {
    for (const auto& e : main.elements())
        if (e.id == layout::keyElementId(key) && !e.isLabel)
            return QRect(e.rect.left, e.rect.top, e.rect.width(), e.rect.height());
    ADD_FAILURE() << "no key " << key;
    return {};
}

QImage shot(MainDlg& main) {
    QTest::mouseMove(main.windowHandle(), kBackgroundPoint);
    return shell_test::grabImage(main);
}

// The keys of the layer shown that carry the held-otherwise mark.
std::vector<int> heldMarks(MainDlg& main) {
    const QImage image = shot(main);
    std::vector<int> keys;
    for (int k = 1; k <= 104; ++k) {
        bool present = false;
        for (const auto& e : main.elements())
            present |= e.id == layout::keyElementId(k) && !e.isLabel;
        if (present && image.pixelColor(KeycapOverlay::heldMarkAt(keyRect(main, k))) == kHeld)
            keys.push_back(k);
    }
    return keys;
}

QString tipAt(MainDlg& main, int key) {
    QToolTip::hideText();
    const QPoint p = keyRect(main, key).center();
    QHelpEvent help(QEvent::ToolTip, p, main.mapToGlobal(p));
    QApplication::sendEvent(&main, &help);
    return QToolTip::isVisible() ? QToolTip::text() : QString();
}

void assign(int key, int layer, int mode, int hw) {
    g_model.keyMode[key][layer] = mode;
    g_model.keyHWCode[key][layer] = hw;
    g_model.keyList[key][layer] = CItemList();
}

bool contains(const std::wstring& text, const std::wstring& part) {
    return text.find(part) != std::wstring::npos;
}

std::wstring lastText(const ProgramRun& run) {
    return run.prompts.messages.empty() ? L"" : run.prompts.messages.back().text;
}

// Chooses the entry with this text from the window's context menu, opened by
// a right click on the background as the window system reports one.
void chooseFromMenu(MainDlg& main, const QString& text) {
    bool found = false;
    shell_test::WhileMenuUp whileUp([&](QMenu& menu) {
        for (QAction* a : menu.actions())
            if (a->text() == text) {
                found = true;
                menu.setActiveAction(a);
                QTest::keyClick(&menu, Qt::Key_Return);
                return;
            }
        menu.close();
    });
    QTest::mouseClick(main.windowHandle(), Qt::RightButton, {}, kBackgroundPoint);
    EXPECT_TRUE(found) << text.toStdString();
}

void compare(MainDlg& main) {
    chooseFromMenu(main, QStringLiteral("Compare with keyboard"));
}

class WriteCheckOfProduct : public testing::TestWithParam<hwi::DeviceTraits> {};

INSTANTIATE_TEST_SUITE_P(EveryProduct, WriteCheckOfProduct, testing::ValuesIn(hwi::kDeviceTraits),
                         testing_support::productName);

// The keyboard loses two slots between the write and its read-back: the
// write fails naming W on the top layer and Esc on the Fn layer, those two
// carry the mark on their own layers, nothing is taken as written; a write
// the keyboard then holds clears every mark.
TEST_P(WriteCheckOfProduct, AWriteReadBackOtherwiseFailsNamingAndMarkingItsKeys) {
    ProgramRun run;
    run.model = sim::modelOf(GetParam());
    run([&](MainDlg& main) {
        g_model.language = "en-US";
        assign(kW, 0, MODE_SINGLE, 58);
        assign(1, 1, MODE_FUNCTION, 156);
        InFirstPause pause([&] {
            EXPECT_TRUE(tamper_test::forgetSlot(*run.keyboard, tamper_test::slotOf(kW, 0)));
            EXPECT_TRUE(tamper_test::forgetSlot(*run.keyboard, tamper_test::slotOf(1, 1)));
        });
        clickCommand(main, kWriteKeysButton);
        ASSERT_EQ(run.prompts.messages.size(), 1u);
        const std::wstring text = run.prompts.messages[0].text;
        EXPECT_EQ(text, kKeysDiffer + L"\n" +
                            L"key 30 W, top layer: written Single \"C\", keyboard Not set \"\"\n"
                            L"key 1 Esc, Fn layer: written Function \"FN\", keyboard Not set \"\"")
            << platform::wideToUtf8(text);
        EXPECT_EQ(run.prompts.messages[0].icon, shell::Icon::Error);

        EXPECT_EQ(g_model.keysNotWritten, 1);
        EXPECT_TRUE(g_model.slotNotOnKeyboard(kW, 0)) << "not taken as written";
        EXPECT_EQ(heldMarks(main), std::vector<int>{kW});
        EXPECT_EQ(shot(main).pixelColor(KeycapOverlay::slotMarkAt(keyRect(main, kW))), kDot);
        EXPECT_TRUE(tipAt(main, kW).contains("The keyboard holds something else for this key"));
        clickCommand(main, kLayerSwitch);
        EXPECT_EQ(heldMarks(main), std::vector<int>{1});
        clickCommand(main, kLayerSwitch);

        clickCommand(main, kWriteKeysButton);
        EXPECT_EQ(lastText(run), L"OK!!");
        EXPECT_EQ(g_model.keysNotWritten, 0);
        EXPECT_EQ(heldMarks(main), std::vector<int>{});
        clickCommand(main, kLayerSwitch);
        EXPECT_EQ(heldMarks(main), std::vector<int>{});
        EXPECT_FALSE(tipAt(main, 1).contains("something else"));
    });
}

// The keyboard's own faults: a slot record of the write it does not store,
// a slot that reads back with its first code changed. Each fails the write
// naming that slot alone, marks that key on that layer alone, and a write
// once the keyboard is sound clears it.
TEST_P(WriteCheckOfProduct, AKeyboardThatLosesOrChangesASlotFailsTheWriteOnThatSlot) {
    const struct {
        const char* what;
        sim::Faults faults;
        int key;
        int layer;
        const wchar_t* place;
    } cases[] = {
        {"record 30 dropped", {.dropRecord = 30}, kW, 0, L"key 30 W, top layer: written "},
        {"slot 105 changed", {.flipSlot = 105}, 1, 1, L"key 1 Esc, Fn layer: written "},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ProgramRun run;
        run.model = sim::modelOf(GetParam());
        run([&](MainDlg& main) {
            g_model.language = "en-US";
            shell::setProgressSleep([](int) {});
            assign(kW, 0, MODE_SINGLE, 58);
            assign(1, 1, MODE_FUNCTION, 156);
            run.keyboard->setFaults(c.faults);
            clickCommand(main, kWriteKeysButton);
            ASSERT_EQ(run.prompts.messages.size(), 1u);
            const std::wstring text = run.prompts.messages[0].text;
            EXPECT_EQ(text.rfind(kKeysDiffer + L"\n" + c.place, 0), 0u)
                << platform::wideToUtf8(text);
            EXPECT_EQ(std::count(text.begin(), text.end(), L'\n'), 1) << "that slot alone";
            EXPECT_EQ(g_model.keysNotWritten, 1);
            if (c.layer == 1)
                clickCommand(main, kLayerSwitch);
            EXPECT_EQ(heldMarks(main), std::vector<int>{c.key});
            clickCommand(main, kLayerSwitch);
            EXPECT_EQ(heldMarks(main), std::vector<int>{});

            run.keyboard->setFaults({});
            clickCommand(main, kWriteKeysButton);
            EXPECT_EQ(lastText(run), L"OK!!");
            clickCommand(main, kLayerSwitch);
            EXPECT_EQ(heldMarks(main), std::vector<int>{});
            shell::setProgressSleep(nullptr);
        });
    }
}

// A read-back that fails leaves nobody knowing what the keyboard holds: a
// failure, the keys still to be written, and no key marked as differing.
TEST(WriteCheck, AReadBackThatFailsIsAFailure) {
    ProgramRun run;
    run([&](MainDlg& main) {
        g_model.language = "en-US";
        assign(kW, 0, MODE_SINGLE, 58);
        InFirstPause pause([&] { run.keyboard->setFaults({.silent = true}); });
        clickCommand(main, kWriteKeysButton);
        EXPECT_EQ(shownTexts(run.prompts), std::vector<std::wstring>{kKeysUnchecked});
        EXPECT_EQ(g_model.keysNotWritten, 1);
        EXPECT_TRUE(g_model.slotNotOnKeyboard(kW, 0));
        EXPECT_EQ(heldMarks(main), std::vector<int>{});
    });
}

// Closing the progress window does not stop the write, nor its check: its
// end is reported later with the keys that differ, and they are marked.
TEST(WriteCheck, AWriteWhoseWindowWasClosedIsCheckedAllTheSame) {
    ProgramRun run;
    run([&](MainDlg& main) {
        g_model.language = "en-US";
        assign(kW, 0, MODE_SINGLE, 58);
        std::mutex mutex;
        std::condition_variable changed;
        bool inPause = false, closed = false;
        InFirstPause pause([&] {
            EXPECT_TRUE(tamper_test::forgetSlot(*run.keyboard, tamper_test::slotOf(kW, 0)));
            std::unique_lock lock(mutex);
            inPause = true;
            changed.notify_all();
            changed.wait_for(lock, 20s, [&] { return closed; });
        });
        QTimer closer;
        QObject::connect(&closer, &QTimer::timeout, [&] {
            auto* progress =
                qobject_cast<shell::CTavoDialogProgress*>(QApplication::activeModalWidget());
            std::lock_guard lock(mutex);
            if (!progress || !inPause)
                return;
            closer.stop();
            QTest::keyClick(progress, Qt::Key_Escape);
            closed = true;
            changed.notify_all();
        });
        closer.start(10);
        clickCommand(main, kWriteKeysButton);
        EXPECT_TRUE(QTest::qWaitFor([&] { return !run.prompts.messages.empty(); }, 20000));
        ASSERT_EQ(run.prompts.messages.size(), 1u);
        const std::wstring text = run.prompts.messages[0].text;
        EXPECT_EQ(text.rfind(kKeysDiffer + L"\n", 0), 0u) << platform::wideToUtf8(text);
        EXPECT_TRUE(contains(text, L"W, top layer"));
        EXPECT_EQ(g_model.keysNotWritten, 1);
        EXPECT_EQ(heldMarks(main), std::vector<int>{kW});
    });
}

// The comparison reads the keyboard without taking anything of it: an edit
// not written, and on a keyboard with a backlight a colour, are named and
// marked; after a write the keyboard holds everything shown and the marks go.
TEST_P(WriteCheckOfProduct, CompareWithKeyboardNamesWhatDiffersAndChangesNothing) {
    const hwi::DeviceTraits product = GetParam();
    ProgramRun run;
    run.model = sim::modelOf(product);
    run([&](MainDlg& main) {
        g_model.language = "en-US";
        shell::setProgressSleep([](int) {});
        clickCommand(main, kWriteKeysButton);
        compare(main);
        EXPECT_EQ(lastText(run), kSame);

        assign(kW, 0, MODE_SINGLE, 58);
        g_model.keyColour[9] = {255, 0, 0};
        const auto modes = g_model.keyMode;
        const auto colours = g_model.keyColour;
        const std::size_t before = run.prompts.messages.size();
        compare(main);
        ASSERT_EQ(run.prompts.messages.size(), before + 1);
        const std::wstring text = lastText(run);
        EXPECT_EQ(text.rfind(kComparedOtherwise + L"\n", 0), 0u) << platform::wideToUtf8(text);
        EXPECT_TRUE(contains(text, L"W, top layer: shown ")) << platform::wideToUtf8(text);
        EXPECT_EQ(contains(text, L": colour shown ff0000, keyboard 000000"), product.backlight)
            << platform::wideToUtf8(text);
        EXPECT_EQ(g_model.keyMode, modes);
        EXPECT_EQ(g_model.keyColour, colours);
        EXPECT_TRUE(g_model.slotNotOnKeyboard(kW, 0)) << "still to be written";
        const std::vector<int> marked =
            product.backlight ? std::vector<int>{9, kW} : std::vector<int>{kW};
        EXPECT_EQ(heldMarks(main), marked);

        // A read that fails says so and leaves the marks as they were.
        run.keyboard->setFaults({.silent = true});
        compare(main);
        EXPECT_EQ(lastText(run), L"Reading the key settings from the keyboard failed. Check the "
                                 L"keyboard's connection and try again.");
        EXPECT_EQ(g_model.keyMode, modes);
        EXPECT_EQ(heldMarks(main), marked);
        run.keyboard->setFaults({});

        // Refused while another operation holds the keyboard.
        {
            DeviceOperationGuard other(g_model);
            compare(main);
            EXPECT_EQ(lastText(run),
                      L"Another operation is still using the keyboard. Try again in a moment.");
        }

        clickCommand(main, kWriteKeysButton);
        EXPECT_EQ(lastText(run), L"OK!!");
        if (product.backlight) {
            EXPECT_EQ(heldMarks(main), std::vector<int>{9}) << "the colours were not written";
            g_model.keyColour[9] = {0, 0, 0};
        }
        compare(main);
        EXPECT_EQ(lastText(run), kSame);
        EXPECT_EQ(heldMarks(main), std::vector<int>{});
        shell::setProgressSleep(nullptr);
    });
}

// --- The not-written marks -------------------------------------------------------

// Which slots and (where there is a backlight) colours a set of marks names.
struct Marks {
    std::vector<std::pair<int, int>> slots; // key, layer
    std::vector<int> colours;
    bool operator==(const Marks&) const = default;
    bool empty() const { return slots.empty() && colours.empty(); }
    bool within(const Marks& other) const {
        return std::includes(other.slots.begin(), other.slots.end(), slots.begin(), slots.end()) &&
               std::includes(other.colours.begin(), other.colours.end(), colours.begin(),
                             colours.end());
    }
};

void PrintTo(const Marks& m, std::ostream* out) {
    *out << "slots {";
    for (const auto& [k, l] : m.slots)
        *out << " " << k << "/" << l;
    *out << " } colours {";
    for (int k : m.colours)
        *out << " " << k;
    *out << " }";
}

// What the program marks as not on the keyboard.
Marks marked() {
    Marks m;
    for (int k = 1; k <= 104; ++k)
        for (int l = 0; l < 2; ++l)
            if (g_model.slotNotOnKeyboard(k, l))
                m.slots.emplace_back(k, l);
    if (g_model.traits().backlight)
        for (int k = 1; k <= 104; ++k)
            if (g_model.colourNotOnKeyboard(k))
                m.colours.push_back(k);
    std::sort(m.slots.begin(), m.slots.end());
    return m;
}

// What really differs: the keyboard read behind the program's back and
// compared with the configuration shown.
Marks differing() {
    DeviceOperationGuard guard(g_model);
    EXPECT_TRUE(guard.owns());
    g_model.device.reopenIfStale();
    CTavoModel::DeviceRead read;
    EXPECT_TRUE(g_model.fetchKeysFromDevice(nullptr, read));
    ConfigImage shown = KeysImageOf(g_model);
    if (g_model.traits().backlight) {
        EXPECT_TRUE(g_model.fetchLightFromDevice(read));
        AddColoursOf(g_model, shown);
    }
    const KeyboardDifferences found = CompareImages(shown, ImageOfRead(g_model, read));
    Marks m;
    for (const auto& d : found.slots)
        m.slots.emplace_back(d.key, d.layer);
    for (const auto& d : found.colours)
        m.colours.push_back(d.key);
    std::sort(m.slots.begin(), m.slots.end());
    return m;
}

// The window's shortcuts answer while it is the active window.
void chord(MainDlg& main, int key) {
    main.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&main));
    QTest::keyClick(&main, static_cast<Qt::Key>(key), Qt::ControlModifier);
    QCoreApplication::processEvents();
}

enum class Step {
    SetS,           // key S (W) takes C through the key editor
    SetT,           // key T (E) takes D
    Colour,         // key 9's colour is set, as the backlight window confirms it
    Write,          // WriteKeys
    WriteLosingS,   // WriteKeys on a keyboard that drops S's record
    WriteUnchecked, // WriteKeys whose read-back fails
    ReadAll,
    Clear,
    Undo,
    Redo,
};

constexpr int kS = kW;
constexpr int kT = 18; // E

void take(MainDlg& main, ProgramRun& run, Step step) {
    const auto capture = [&](int key, int qtKey) {
        const int result = editKey(main, key, [&](Editor& editor) {
            clickElement(editor, layout::keyeditor::kSingleCaptureButton);
            tap(editor, qtKey);
            clickElement(editor, layout::keyeditor::kOkButton);
        });
        EXPECT_EQ(result, shell::IDOK);
    };
    switch (step) {
    case Step::SetS:
        capture(kS, Qt::Key_C);
        break;
    case Step::SetT:
        capture(kT, Qt::Key_D);
        break;
    case Step::Colour: {
        const ConfigState before = ConfigState::of(g_model);
        g_model.keyColour[9] = {255, 0, 0};
        g_model.settleNotWritten();
        main.history().record(QStringLiteral("colour"), before);
        break;
    }
    case Step::Write:
        clickCommand(main, kWriteKeysButton);
        break;
    case Step::WriteLosingS:
        run.keyboard->setFaults(
            {.dropRecord = static_cast<std::uint64_t>(tamper_test::slotOf(kS, 0) + 1)});
        clickCommand(main, kWriteKeysButton);
        run.keyboard->setFaults({});
        break;
    case Step::WriteUnchecked: {
        InFirstPause pause([&] { run.keyboard->setFaults({.silent = true}); });
        clickCommand(main, kWriteKeysButton);
        run.keyboard->setFaults({});
        break;
    }
    case Step::ReadAll:
        clickCommand(main, kReadAllButton);
        break;
    case Step::Clear:
        clickCommand(main, kClearButton);
        break;
    case Step::Undo:
        chord(main, Qt::Key_Z);
        break;
    case Step::Redo:
        chord(main, Qt::Key_Y);
        break;
    }
}

// Sequences of edits, writes (whole, failed on one key, unchecked), reads,
// undo and redo: the dots and the question on leaving name exactly what the
// keyboard, read behind the program's back, holds otherwise (all of it where
// a write left nobody knowing), and the comparison agrees with them. They used
// to lie: set S, ReadAll, undo twice kept S's dot while the keyboard held the
// configuration shown; after a write that failed on one key, the keys its
// read-back proved written stayed marked.
TEST_P(WriteCheckOfProduct, TheNotWrittenMarksFollowWhatTheKeyboardIsKnownToHold) {
    using enum Step;
    const struct {
        const char* name;
        std::vector<Step> steps;
        bool known = true; // false: nobody knows what the keyboard holds
    } cases[] = {
        {"set S, read, undo twice", {SetS, ReadAll, Undo, Undo}},
        {"set S, read, undo", {SetS, ReadAll, Undo}},
        {"set S, read, undo, redo", {SetS, ReadAll, Undo, Redo}},
        {"set S, write, undo", {SetS, Write, Undo}},
        {"set S, write, undo, redo", {SetS, Write, Undo, Redo}},
        {"set S, write, clear, read, undo twice", {SetS, Write, Clear, ReadAll, Undo, Undo}},
        {"set S and T, a write that lost S", {SetS, SetT, WriteLosingS}},
        {"set S and T, a write that lost S, undo", {SetS, SetT, WriteLosingS, Undo}},
        {"set S and T, a write that lost S, write", {SetS, SetT, WriteLosingS, Write}},
        {"set S, a write left unchecked", {SetS, WriteUnchecked}, false},
        {"set S, a write left unchecked, read", {SetS, WriteUnchecked, ReadAll}},
        {"set S, a write left unchecked, write", {SetS, WriteUnchecked, Write}},
        {"colour, write the keys", {Colour, Write}},
        {"colour, read, undo", {Colour, ReadAll, Undo}},
        {"colour, read, undo, redo", {Colour, ReadAll, Undo, Redo}},
        {"clear, undo", {Clear, Undo}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ProgramRun run;
        run.model = sim::modelOf(GetParam());
        run([&](MainDlg& main) {
            g_model.language = "en-US";
            shell::setProgressSleep([](int) {});
            for (const Step step : c.steps) {
                g_model.ignoreClicks = 0;
                take(main, run, step);
            }
            const Marks shownAsNotWritten = marked();
            const Marks held = differing();
            if (c.known)
                EXPECT_EQ(shownAsNotWritten, held);
            else
                EXPECT_TRUE(held.within(shownAsNotWritten)) << "nothing is taken as written";
            // The question on leaving follows the marks.
            EXPECT_EQ(g_model.keysNotWritten, shownAsNotWritten.slots.empty() ? 0 : 1);
            EXPECT_EQ(g_model.coloursNotWritten, shownAsNotWritten.colours.empty() ? 0 : 1);
            // And the comparison agrees: it reads what the keyboard holds.
            compare(main);
            EXPECT_EQ(lastText(run) == kSame, held.empty()) << platform::wideToUtf8(lastText(run));
            EXPECT_EQ(marked(), held);
            shell::setProgressSleep(nullptr);
        });
    }
}

} // namespace
