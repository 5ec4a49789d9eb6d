// SPDX-License-Identifier: GPL-3.0-or-later
// The backlight settings and the multi-key selection, driven with real mouse
// events at element coordinates, colour pickers answered by script, against
// an in-process simulated keyboard: one key, all keys and marked keys
// coloured; reading and writing the colours; the frames drawn around the
// keys; and the window opened from the main window.
#include "tests/support/gui/gui_support.h"
#include "tests/support/gui/key_editor_support.h"
#include "tests/support/gui/keyboard_tamper.h"

#include "backlight/TavoDialogBkLightMultiSelect.h"
#include "backlight/TavoDialogBkLightSettings.h"
#include "layout/ElementIds.h"
#include "model/TavoModel.h"
#include "shell/ProgressWorker.h"
#include "shell/ScriptedPrompts.h"
#include "shell/TavoApp.h"
#include "shell/TavoDialogProgress.h"
#include "sim/inprocess.h"
#include "tests/support/temp_dir.h"

#include <QApplication>
#include <QMouseEvent>
#include <QTimer>
#include <QtTest/QTest>
#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <memory>
#include <set>
#include <vector>

namespace {

using shell::CTavoApp;
using shell::IDCANCEL;
using shell::IDOK;
using shell::KeyColours;
using shell::KeyRgb;
using Settings = shell::CTavoDialogBkLightSettings;
using MultiSelect = shell::CTavoDialogBkLightMultiSelect;
using namespace shell_test;
namespace backlightwin = layout::backlightwin;
namespace multiselectwin = layout::multiselectwin;
using namespace std::chrono_literals;

const QColor kBackground(60, 60, 60);
const QColor kStatePicture(0, 0, 220);
constexpr layout::ColorRef kRed = layout::rgb(255, 0, 0);
constexpr layout::ColorRef kGreen = layout::rgb(0, 255, 0);

QColor qColour(const KeyRgb& c) {
    return QColor(c[0], c[1], c[2]);
}

// Every key a colour of its own, none of them black.
KeyColours patternColours(int seed) {
    KeyColours colours{};
    for (int k = 1; k < shell::kKeyColourRows; ++k)
        colours[static_cast<std::size_t>(k)] = {(k * 7 + seed) % 256, (k * 3 + 40) % 256, 255 - k};
    return colours;
}

void clickAt(QWidget& window, QPoint p) {
    QTest::mouseClick(&window, Qt::LeftButton, {}, p);
}

// The mouse moved to p, straight to the window: the offscreen platform may
// give a move by cursor position to a window lying under this one.
void moveTo(QWidget& window, QPoint p) {
    QMouseEvent move(QEvent::MouseMove, p, window.mapToGlobal(p), Qt::NoButton, Qt::NoButton,
                     Qt::NoModifier);
    QApplication::sendEvent(&window, &move);
}

// Runs act on the modal window of type T once it is the active one, then
// closes it if act left it open. A window that never comes fails the test.
// The watch ends with owner at the latest.
template <typename T> void whenModal(QObject& owner, std::function<void(T&)> act) {
    auto* timer = new QTimer(&owner);
    const auto deadline = std::chrono::steady_clock::now() + 20s;
    QObject::connect(timer, &QTimer::timeout, [=] {
        if (auto* window = qobject_cast<T*>(QApplication::activeModalWidget())) {
            timer->stop();
            timer->deleteLater();
            act(*window);
            if (window->isVisible())
                window->reject();
        } else if (std::chrono::steady_clock::now() > deadline) {
            timer->stop();
            timer->deleteLater();
            ADD_FAILURE() << "the window never opened";
        }
    });
    timer->start(5);
}

// Closes every window still open after the deadline, so that a test that
// waits for something that never happens fails instead of hanging.
class Watchdog {
  public:
    explicit Watchdog(std::chrono::seconds limit) {
        timer_.setSingleShot(true);
        QObject::connect(&timer_, &QTimer::timeout, [] {
            ADD_FAILURE() << "windows still open at the deadline";
            for (int i = 0; i < 10; ++i)
                if (auto* d = qobject_cast<QDialog*>(QApplication::activeModalWidget()))
                    d->reject();
        });
        timer_.start(limit);
    }

  private:
    QTimer timer_;
};

// The settings window, counting its paints.
class CountingSettings : public Settings {
  public:
    using Settings::Settings;
    int paints = 0;

  protected:
    void paintEvent(QPaintEvent* event) override {
        ++paints;
        Settings::paintEvent(event);
    }
};

// Waits until the window has taken every repaint asked for so far: no
// paint for 200 ms (a window asks for its update on a short timer, and a
// busy machine may be slow to deliver it).
void settle(CountingSettings& window) {
    const auto deadline = std::chrono::steady_clock::now() + 10s;
    int before = -1;
    while (before != window.paints && std::chrono::steady_clock::now() < deadline) {
        before = window.paints;
        QTest::qWait(200);
    }
}

struct Backlight : ::testing::Test {
    shell::ScriptedPrompts prompts;
    // Answers in place of prompts when set.
    shell::Prompts* otherPrompts = nullptr;
    std::unique_ptr<sim::SimKeyboard> keyboard;
    std::unique_ptr<sim::InProcessKeyboard> attached;
    shell::ProgressSleep previousSleep = nullptr;

    void SetUp() override {
        keyboard = std::make_unique<sim::SimKeyboard>(sim::Model::Vanta);
        attached = std::make_unique<sim::InProcessKeyboard>(*keyboard);
        previousSleep = shell::setProgressSleep([](int) {});
    }

    void TearDown() override {
        shell::waitForDeviceOperations();
        shell::setProgressSleep(previousSleep);
        g_model.device.__closeDev();
        attached.reset();
    }

    // Start-up with the fake skins; body runs in place of the main window,
    // with an empty configuration, English texts and the keyboard open.
    void withApp(std::function<void(CTavoApp&)> body) {
        runInPlaceOfMainWindow(otherPrompts ? *otherPrompts : prompts, [&](CTavoApp& app) {
            // As the main window starts: the keyboard is taken to hold it.
            g_model.ResetKeySettings();
            g_model.keyboardHoldsCurrent();
            body(app);
        });
    }

    // Opens the settings modally and runs drive in it; a window drive leaves
    // open is closed. The window's result.
    int runSettings(CTavoApp& app, std::function<void(CountingSettings&)> drive) {
        Watchdog watchdog(60s);
        CountingSettings settings(app);
        QTimer::singleShot(0, &settings, [&] {
            drive(settings);
            if (settings.isVisible())
                settings.reject();
        });
        return settings.exec();
    }

    // The colours the keyboard holds in its light area.
    KeyColours keyboardColours() const {
        const auto light = keyboard->light();
        KeyColours colours{};
        for (std::size_t k = 1; k <= 104; ++k)
            colours[k] = {light[3 * (k - 1)], light[3 * (k - 1) + 1], light[3 * (k - 1) + 2]};
        return colours;
    }

    // Puts colours into the keyboard through a device of its own.
    void programKeyboard(const KeyColours& colours) {
        g_model.device.__closeDev();
        auto other = std::make_unique<CTavoModel>();
        other->keyColour = colours;
        ASSERT_TRUE(other->device.__createDev());
        ASSERT_TRUE(other->writeLightToDevice());
        ASSERT_TRUE(other->confirmWritesTaken());
        other->device.__closeDev();
        ASSERT_TRUE(g_model.device.__createDev());
    }

    std::vector<std::wstring> messageTexts() const {
        std::vector<std::wstring> texts;
        for (const auto& m : prompts.messages)
            texts.push_back(m.text);
        return texts;
    }
};

// --- Default, OK, Cancel -----------------------------------------------------

TEST_F(Backlight, DefaultBlacksOutTheWorkingColoursAndOnlyOkKeepsThem) {
    const struct {
        const char* name;
        int ending;
        int result;
        bool kept;
    } cases[] = {
        {"OK", backlightwin::kOkButton, IDOK, true},
        {"Cancel", backlightwin::kCancelButton, IDCANCEL, false},
        {"close", backlightwin::kCloseButton, IDCANCEL, false},
    };
    withApp([&](CTavoApp& app) {
        for (const auto& c : cases) {
            SCOPED_TRACE(c.name);
            const KeyColours before = patternColours(1);
            g_model.keyColour = before;
            const std::uint64_t reports = keyboard->reportsTaken();
            prompts.messages.clear();

            const int result = runSettings(app, [&](Settings& d) {
                EXPECT_EQ(d.workingColours(), before);
                clickAt(d, d.centreOf(backlightwin::kDefaultButton));
                for (const KeyRgb& colour : d.workingColours())
                    ASSERT_EQ(colour, shell::kBlack);
                // Not in the model until the window is confirmed.
                EXPECT_EQ(g_model.keyColour, before);
                clickAt(d, d.centreOf(c.ending));
                EXPECT_FALSE(d.isVisible());
            });
            EXPECT_EQ(result, c.result);
            EXPECT_EQ(g_model.keyColour, c.kept ? KeyColours{} : before);
            EXPECT_EQ(keyboard->reportsTaken(), reports);
            EXPECT_TRUE(prompts.messages.empty());
        }
    });
}

// --- One key -----------------------------------------------------------------

TEST_F(Backlight, AKeyTakesThePickedColourAndRepaintsOnlyWhenItChanged) {
    constexpr int key = 30; // W
    const KeyColours start = patternColours(5);
    const KeyRgb own = start[key];
    const struct {
        const char* name;
        std::optional<layout::ColorRef> answer;
        KeyRgb expected;
        bool repainted;
    } cases[] = {
        {"another colour", layout::rgb(10, 20, 30), {10, 20, 30}, true},
        {"the same colour", shell::toColorRef(own), own, false},
        {"picker cancelled", std::nullopt, own, false},
    };
    withApp([&](CTavoApp& app) {
        for (const auto& c : cases) {
            SCOPED_TRACE(c.name);
            g_model.keyColour = start;
            runSettings(app, [&](CountingSettings& d) {
                const QPoint centre = d.keyCentre(key);
                // A first click with the picker cancelled, so that the mouse
                // is over the key already and no hover change repaints.
                prompts.colourAnswers = {std::nullopt};
                clickAt(d, centre);
                settle(d);
                d.paints = 0;
                prompts.colours.clear();

                prompts.colourAnswers = {c.answer};
                clickAt(d, centre);
                settle(d);
                ASSERT_EQ(prompts.colours.size(), 1u);
                EXPECT_EQ(prompts.colours[0].initial, shell::toColorRef(own));
                EXPECT_EQ(d.workingColours()[key], c.expected);
                EXPECT_EQ(d.paints > 0, c.repainted) << d.paints;

                // The frame around the key is in its working colour, and the
                // key shows no hover picture under the mouse.
                const auto& r = d.element(layout::keyElementId(key))->rect;
                const QImage image = grabImage(d);
                EXPECT_EQ(image.pixelColor(r.left - 1, r.top + 5), qColour(c.expected));
                EXPECT_EQ(image.pixelColor(r.right + 1, r.bottom + 1), qColour(c.expected));
                EXPECT_EQ(image.pixelColor(r.left + 5, r.bottom), qColour(c.expected));
                EXPECT_EQ(image.pixelColor(centre), kBackground);
                // The neighbour keeps its own.
                const auto& q = d.element(layout::keyElementId(key + 1))->rect;
                EXPECT_EQ(image.pixelColor(q.left - 1, q.top + 5), qColour(start[key + 1]));
            });
            // Cancelled: the model keeps its colours.
            EXPECT_EQ(g_model.keyColour, start);
        }
    });
}

TEST_F(Backlight, AButtonUnderTheMouseShowsTheStatePictureAndAKeyDoesNot) {
    // A point on the button above its label, and the key it moves to.
    auto check = [](shell::BacklightWindow& w, int button, int key) {
        const QPoint top(w.centreOf(button).x(), w.element(button)->rect.top + 2);
        moveTo(w, top);
        QImage image = grabImage(w);
        EXPECT_EQ(image.pixelColor(top), kStatePicture);
        const QPoint onKey = w.keyCentre(key);
        moveTo(w, onKey);
        image = grabImage(w);
        EXPECT_EQ(image.pixelColor(top), kBackground);
        EXPECT_EQ(image.pixelColor(onKey), kBackground);
    };
    withApp([&](CTavoApp& app) {
        runSettings(app, [&](Settings& d) {
            {
                SCOPED_TRACE("settings");
                check(d, backlightwin::kDefaultButton, 1);
            }
            whenModal<MultiSelect>(d, [&](MultiSelect& m) {
                SCOPED_TRACE("multi-key");
                check(m, multiselectwin::kSetColourButton, 60);
            });
            clickAt(d, d.centreOf(backlightwin::kMultiKeyButton));
        });
    });
}

// --- All keys and Write ------------------------------------------------------

TEST_F(Backlight, SetAllRedThenWriteSendsEveryKeyRedAndCloses) {
    withApp([&](CTavoApp& app) {
        g_model.keyColour = patternColours(2);
        const int result = runSettings(app, [&](Settings& d) {
            prompts.colourAnswers = {kRed};
            clickAt(d, d.centreOf(backlightwin::kSetAllButton));
            ASSERT_EQ(prompts.colours.size(), 1u);
            EXPECT_EQ(prompts.colours[0].initial, layout::rgb(0, 0, 0));
            for (const KeyRgb& colour : d.workingColours())
                ASSERT_EQ(colour, (KeyRgb{255, 0, 0}));
            clickAt(d, d.centreOf(backlightwin::kWriteButton));
            EXPECT_FALSE(d.isVisible());
        });
        EXPECT_EQ(result, IDOK);
        EXPECT_EQ(messageTexts(), std::vector<std::wstring>{L"OK!"});
        KeyColours red{};
        red.fill({255, 0, 0});
        EXPECT_EQ(g_model.keyColour, red);
        red[0] = {0, 0, 0};
        EXPECT_EQ(keyboardColours(), red);
    });
}

TEST_F(Backlight, AWriteThatFailsIsReportedAndStillCloses) {
    withApp([&](CTavoApp& app) {
        keyboard->setFaults({.disconnectAfter = keyboard->reportsTaken() + 2});
        const int result = runSettings(app, [&](Settings& d) {
            prompts.colourAnswers = {kGreen};
            clickAt(d, d.centreOf(backlightwin::kSetAllButton));
            clickAt(d, d.centreOf(backlightwin::kWriteButton));
        });
        EXPECT_EQ(result, IDOK);
        EXPECT_EQ(messageTexts(),
                  std::vector<std::wstring>{
                      L"Writing the backlight colours to the keyboard failed. Check the "
                      L"keyboard's connection and try again."});
        EXPECT_EQ(g_model.keyColour[104], (std::array<int, 3>{0, 255, 0}));
    });
}

// Colours a profile did not give whole (a number that is not one, a colour
// given twice) or that the keyboard cannot hold are named, Write sends
// nothing and the window stays open to change them (they used to be sent as
// the loader read them, or refused naming the keyboard's connection);
// changed, they are written.
TEST_F(Backlight, ColoursAProfileDidNotGiveWholeAreNamedAndNotWritten) {
    const struct {
        const char* areas;
        const wchar_t* line;
    } cases[] = {
        {"<AREA ID=\"9\" Red=\"ff\" Green=\"0\" Blue=\"0\"/>",
         L"key 9 F8: Red \"ff\" is not a whole decimal number"},
        {"<AREA ID=\"9\" Red=\"1\" Green=\"0\" Blue=\"0\"/>"
         "<AREA ID=\"9\" Red=\"2\" Green=\"0\" Blue=\"0\"/>",
         L"key 9 F8: AREA entry given 2 times; the last one was read"},
        {"<AREA ID=\"9\" Red=\"300\" Green=\"0\" Blue=\"0\"/>",
         L"key 9 F8: colour value 300 is not 0..255"},
    };
    for (const auto& c : cases) {
        prompts.messages.clear();
        withApp([&](CTavoApp& app) {
            testing_support::TempDir dir;
            const auto file =
                dir.write("colours.pro", std::string("<VantaCorv><BackgroundLightSettings>") +
                                             c.areas + "</BackgroundLightSettings></VantaCorv>");
            ASSERT_TRUE(g_model.LoadProfile(file.wstring()));
            const std::uint64_t before = keyboard->reportsTaken();
            runSettings(app, [&](Settings& d) {
                clickAt(d, d.centreOf(backlightwin::kWriteButton));
                EXPECT_TRUE(d.isVisible());
                EXPECT_EQ(keyboard->reportsTaken(), before);
                prompts.colourAnswers = {kRed};
                clickAt(d, d.centreOf(backlightwin::kSetAllButton));
                clickAt(d, d.centreOf(backlightwin::kWriteButton));
                EXPECT_FALSE(d.isVisible());
            });
            EXPECT_EQ(messageTexts(),
                      (std::vector<std::wstring>{L"The colours were not written: the keyboard "
                                                 L"cannot hold these values. Change them first:\n" +
                                                     std::wstring(c.line),
                                                 L"OK!"}));
            EXPECT_EQ(keyboardColours()[9], (KeyRgb{255, 0, 0}));
        });
    }
}

// The colours' not-written mark follows what the keyboard holds: new colours
// kept with OK set it, a Write or Read that succeeded clears it, a Write that
// failed sets it; the keys' mark is not the colours' business.
TEST_F(Backlight, TheColoursMarkFollowsWhatTheKeyboardHolds) {
    const struct {
        const char* what;
        int button;
        bool fails;
        int mark;
    } steps[] = {
        {"new colours kept", backlightwin::kOkButton, false, 1},
        {"written", backlightwin::kWriteButton, false, 0},
        {"new colours kept again", backlightwin::kOkButton, false, 1},
        {"read back", backlightwin::kReadButton, false, 0},
        {"a write that failed", backlightwin::kWriteButton, true, 1},
    };
    withApp([&](CTavoApp& app) {
        g_model.keysNotWritten = 0;
        g_model.coloursNotWritten = 0;
        int shade = 10;
        for (const auto& step : steps) {
            SCOPED_TRACE(step.what);
            if (step.fails)
                keyboard->setFaults({.disconnectAfter = keyboard->reportsTaken() + 2});
            runSettings(app, [&](Settings& d) {
                prompts.colourAnswers = {layout::rgb(shade++, 0, 0)};
                clickAt(d, d.centreOf(backlightwin::kSetAllButton));
                clickAt(d, d.centreOf(step.button));
                if (d.isVisible())
                    clickAt(d, d.centreOf(backlightwin::kCancelButton));
            });
            keyboard->setFaults({});
            EXPECT_EQ(g_model.coloursNotWritten, step.mark);
            EXPECT_EQ(g_model.keysNotWritten, 0);
        }
    });
}

// The keyboard changes key 9's red between the write and its read-back: the
// write fails naming the key and both colours, the key is marked as holding
// another colour, the colours stay unwritten; the next write that holds
// clears the mark. A read-back that fails is a failure too.
TEST_F(Backlight, AWriteReadBackOtherwiseFailsNamingTheKeysColour) {
    withApp([&](CTavoApp& app) {
        tamper_test::InFirstPause pause(
            [&] { EXPECT_TRUE(tamper_test::setLightByte(*keyboard, 3 * (9 - 1), 0x12)); });
        runSettings(app, [&](Settings& d) {
            prompts.colourAnswers = {kGreen};
            clickAt(d, d.centreOf(backlightwin::kSetAllButton));
            clickAt(d, d.centreOf(backlightwin::kWriteButton));
        });
        ASSERT_EQ(prompts.messages.size(), 1u);
        const std::wstring text = prompts.messages[0].text;
        EXPECT_EQ(text,
                  L"Writing the backlight colours failed: read back, the keyboard holds other "
                  L"colours than were written for these keys, marked red on the keyboard "
                  L"picture. Write them again:\n"
                  L"key 9 F8: colour written 00ff00, keyboard 12ff00");
        EXPECT_EQ(g_model.coloursNotWritten, 1);
        std::vector<int> held;
        for (int k = 0; k < shell::kKeyColourRows; ++k)
            if (g_model.colourHeldOtherwise(k))
                held.push_back(k);
        EXPECT_EQ(held, std::vector<int>{9});
        EXPECT_FALSE(g_model.slotHeldOtherwise(9, 0)) << "the keys are not the colours' business";

        prompts.messages.clear();
        runSettings(app, [&](Settings& d) { clickAt(d, d.centreOf(backlightwin::kWriteButton)); });
        EXPECT_EQ(messageTexts(), std::vector<std::wstring>{L"OK!"});
        EXPECT_FALSE(g_model.colourHeldOtherwise(9));
        EXPECT_EQ(g_model.coloursNotWritten, 0);

        prompts.messages.clear();
        pause.rearm([&] { keyboard->setFaults({.silent = true}); });
        runSettings(app, [&](Settings& d) {
            prompts.colourAnswers = {kRed};
            clickAt(d, d.centreOf(backlightwin::kSetAllButton));
            clickAt(d, d.centreOf(backlightwin::kWriteButton));
        });
        EXPECT_EQ(messageTexts(),
                  std::vector<std::wstring>{
                      L"The backlight colours were sent, but reading them back to check them "
                      L"failed: what the keyboard holds is not known. Check the keyboard's "
                      L"connection and write them again."});
        EXPECT_EQ(g_model.coloursNotWritten, 1);
        keyboard->setFaults({});
    });
}

// --- Read --------------------------------------------------------------------

TEST_F(Backlight, ReadBringsTheKeyboardsColoursFromTheButtonAndItsLabel) {
    // The second point lies on the "Read" label where it reaches past the
    // button; the third on the title, which is not the close button.
    const struct {
        QPoint point;
        bool reads;
    } cases[] = {{QPoint(558, 437), true}, {QPoint(602, 440), true}, {QPoint(600, 30), false}};
    withApp([&](CTavoApp& app) {
        const KeyColours stored = patternColours(9);
        programKeyboard(stored);
        for (const auto& c : cases) {
            SCOPED_TRACE(::testing::Message() << c.point.x() << "," << c.point.y());
            g_model.keyColour = {};
            prompts.messages.clear();
            const int result = runSettings(app, [&](Settings& d) {
                clickAt(d, c.point);
                EXPECT_TRUE(d.isVisible());
                EXPECT_EQ(d.workingColours(), c.reads ? stored : KeyColours{});
                clickAt(d, d.centreOf(backlightwin::kCancelButton));
            });
            EXPECT_EQ(result, IDCANCEL);
            // A read goes to the model at once; Cancel does not undo it.
            EXPECT_EQ(g_model.keyColour, c.reads ? stored : KeyColours{});
            EXPECT_EQ(messageTexts(),
                      c.reads ? std::vector<std::wstring>{L"OK!"} : std::vector<std::wstring>{});
        }
    });
}

TEST_F(Backlight, AReadThatFailsChangesNoColour) {
    withApp([&](CTavoApp& app) {
        programKeyboard(patternColours(3));
        const KeyColours before = patternColours(8);
        g_model.keyColour = before;
        // The cable goes in the middle of the colours.
        keyboard->setFaults({.disconnectAtReply = keyboard->repliesSent() + 2});
        runSettings(app, [&](Settings& d) {
            prompts.colourAnswers = {layout::rgb(1, 2, 3)};
            clickAt(d, d.keyCentre(7));
            KeyColours working = before;
            working[7] = {1, 2, 3};
            clickAt(d, d.centreOf(backlightwin::kReadButton));
            EXPECT_EQ(d.workingColours(), working);
        });
        EXPECT_EQ(g_model.keyColour, before);
        EXPECT_EQ(messageTexts(),
                  std::vector<std::wstring>{
                      L"Reading the backlight colours from the keyboard failed. Check the "
                      L"keyboard's connection and try again."});
    });
}

TEST_F(Backlight, ColoursConfirmedAfterACancelledReadAreNotOverwrittenByIt) {
    withApp([&](CTavoApp& app) {
        programKeyboard(patternColours(6));
        // A slow link: the read runs on well after its window was closed.
        g_model.device.__closeDev();
        attached.reset();
        keyboard->setTiming({.latencyUs = 100000});
        attached = std::make_unique<sim::InProcessKeyboard>(*keyboard);
        ASSERT_TRUE(g_model.device.__createDev());

        const int result = runSettings(app, [&](Settings& d) {
            prompts.colourAnswers = {kGreen};
            clickAt(d, d.centreOf(backlightwin::kSetAllButton));
            bool cancelled = false;
            whenModal<shell::CTavoDialogProgress>(d, [&](shell::CTavoDialogProgress& p) {
                clickAt(p, QPoint(343, 27));
                cancelled = !p.isVisible();
            });
            clickAt(d, d.centreOf(backlightwin::kReadButton));
            ASSERT_TRUE(cancelled);
            EXPECT_TRUE(g_model.deviceOperationRunning());
            EXPECT_EQ(d.workingColours()[1], (KeyRgb{0, 255, 0}));
            clickAt(d, d.centreOf(backlightwin::kOkButton));
        });
        EXPECT_EQ(result, IDOK);
        // OK waited for the read: nothing comes after the colours it gave.
        EXPECT_FALSE(g_model.deviceOperationRunning());
        KeyColours green{};
        green.fill({0, 255, 0});
        EXPECT_EQ(g_model.keyColour, green);
        EXPECT_TRUE(prompts.messages.empty());
    });
}

// --- Multi Key ---------------------------------------------------------------

TEST_F(Backlight, MultiKeyColoursOnlyTheMarkedKeys) {
    enum class End { SetColour, Close };
    const struct {
        const char* name;
        std::vector<int> clicks; // keys clicked in order
        std::vector<std::optional<layout::ColorRef>> pickerAnswers;
        End end;
        std::set<int> green; // keys that end up green
    } cases[] = {
        {"keys 2 and 5", {2, 5}, {kGreen}, End::SetColour, {2, 5}},
        {"closed", {2, 5}, {}, End::Close, {}},
        {"a key clicked twice", {2, 5, 2}, {kGreen}, End::SetColour, {5}},
        {"no key marked", {}, {kGreen}, End::SetColour, {}},
        {"picker cancelled first", {104}, {std::nullopt, kGreen}, End::SetColour, {104}},
    };
    withApp([&](CTavoApp& app) {
        for (const auto& c : cases) {
            SCOPED_TRACE(c.name);
            const KeyColours start = patternColours(4);
            g_model.keyColour = start;
            // Left over from an earlier run: cleared before each selection.
            g_model.multiSelected.fill(true);
            prompts.colours.clear();
            int selectionResult = -1;
            runSettings(app, [&](Settings& d) {
                whenModal<MultiSelect>(d, [&](MultiSelect& m) {
                    EXPECT_EQ(m.frameColours(), start);
                    for (int k = 1; k <= 104; ++k)
                        ASSERT_FALSE(g_model.multiSelected[k] || m.marked(k)) << k;
                    for (int key : c.clicks)
                        clickAt(m, m.keyCentre(key));
                    std::set<int> marked;
                    for (int key : c.clicks)
                        if (!marked.erase(key))
                            marked.insert(key);
                    for (int k = 1; k <= 104; ++k) {
                        ASSERT_EQ(m.marked(k), marked.count(k) == 1) << k;
                        ASSERT_EQ(g_model.multiSelected[k], marked.count(k) == 1) << k;
                    }
                    // Enter ends nothing: only a chosen colour does.
                    QTest::keyClick(&m, Qt::Key_Return);
                    EXPECT_TRUE(m.isVisible());
                    prompts.colourAnswers.assign(c.pickerAnswers.begin(), c.pickerAnswers.end());
                    if (c.end == End::Close) {
                        clickAt(m, m.centreOf(multiselectwin::kCloseButton));
                    } else {
                        for (std::size_t i = 0; i < c.pickerAnswers.size(); ++i) {
                            EXPECT_TRUE(m.isVisible());
                            clickAt(m, m.centreOf(multiselectwin::kSetColourButton));
                        }
                    }
                    EXPECT_FALSE(m.isVisible());
                    selectionResult = m.result();
                });
                clickAt(d, d.centreOf(backlightwin::kMultiKeyButton));
                for (int k = 1; k <= 104; ++k) {
                    const KeyRgb expected =
                        c.green.count(k) ? KeyRgb{0, 255, 0} : start[static_cast<std::size_t>(k)];
                    ASSERT_EQ(d.workingColours()[k], expected) << k;
                }
                // Drawn so at once.
                const QImage image = grabImage(d);
                for (int k : c.green) {
                    const auto& r = d.element(layout::keyElementId(k))->rect;
                    EXPECT_EQ(image.pixelColor(r.left - 1, r.top), QColor(0, 255, 0)) << k;
                }
                clickAt(d, d.centreOf(backlightwin::kOkButton));
            });
            EXPECT_EQ(selectionResult, c.end == End::Close ? QDialog::Rejected : QDialog::Accepted);
            for (const auto& request : prompts.colours)
                EXPECT_EQ(request.initial, layout::rgb(0, 0, 0));
            for (int k = 1; k <= 104; ++k)
                ASSERT_EQ(g_model.keyColour[k],
                          (c.green.count(k) ? KeyRgb{0, 255, 0} : start[std::size_t(k)]))
                    << k;
        }
    });
}

TEST_F(Backlight, MultiKeyFramesShowPureRedAsRedWithGreenOne) {
    const struct {
        KeyRgb colour;
        QColor multiFrame;
    } cases[] = {
        {{255, 0, 0}, QColor(255, 1, 0)},
        {{254, 0, 0}, QColor(254, 0, 0)},
        {{255, 0, 1}, QColor(255, 0, 1)},
        {{0, 0, 0}, QColor(0, 0, 0)},
    };
    withApp([&](CTavoApp& app) {
        constexpr int key = 50;
        for (const auto& c : cases) {
            SCOPED_TRACE(qColour(c.colour).name().toStdString());
            g_model.multiColour[key] = c.colour;
            MultiSelect selection(app);
            const auto& r = selection.element(layout::keyElementId(key))->rect;
            QImage image = grabImage(selection);
            EXPECT_EQ(image.pixelColor(r.left - 2, r.top - 2), c.multiFrame);
            EXPECT_EQ(image.pixelColor(r.right + 1, r.bottom + 1), c.multiFrame);
            EXPECT_EQ(image.pixelColor(r.left + 3, r.top + 3), kBackground);
            // A marked key shows its part of the state picture.
            clickAt(selection, selection.keyCentre(key));
            image = grabImage(selection);
            EXPECT_EQ(image.pixelColor(r.left + 3, r.top + 3), kStatePicture);
            EXPECT_EQ(image.pixelColor(r.left - 1, r.top), c.multiFrame);

            // The settings draw every colour as it is.
            g_model.keyColour[key] = c.colour;
            Settings settings(app);
            EXPECT_EQ(grabImage(settings).pixelColor(r.left - 1, r.top), qColour(c.colour));
        }
    });
}

// A user who cancels every colour picker after adding a custom colour of
// their own to it.
class CustomColourPrompts final : public shell::Prompts {
  public:
    using Prompts::message;
    std::vector<std::array<layout::ColorRef, 16>> customShown;

    int message(const shell::MessageRequest&) override { return IDOK; }
    std::optional<std::wstring> file(const shell::FileRequest&) override { return {}; }
    std::optional<layout::ColorRef> colour(shell::ColourRequest& request) override {
        customShown.push_back(request.custom);
        const int n = static_cast<int>(customShown.size());
        request.custom[static_cast<std::size_t>(n)] = layout::rgb(n, 77, 99);
        return std::nullopt;
    }
    int menu(const std::vector<shell::MenuItem>&) override { return 0; }
    bool openDocument(const std::wstring&) override { return true; }
};

TEST_F(Backlight, EveryPickerShowsTheCustomColoursOfTheOnesBefore) {
    CustomColourPrompts custom;
    otherPrompts = &custom;
    withApp([&](CTavoApp& app) {
        runSettings(app, [&](Settings& d) {
            clickAt(d, d.keyCentre(1));
            clickAt(d, d.centreOf(backlightwin::kSetAllButton));
            whenModal<MultiSelect>(d, [&](MultiSelect& m) {
                clickAt(m, m.centreOf(multiselectwin::kSetColourButton));
            });
            clickAt(d, d.centreOf(backlightwin::kMultiKeyButton));
        });
        // And in the next window.
        runSettings(app, [&](Settings& d) { clickAt(d, d.keyCentre(104)); });
    });
    ASSERT_EQ(custom.customShown.size(), 4u);
    for (std::size_t shown = 1; shown < 4; ++shown)
        for (std::size_t added = 1; added <= shown; ++added)
            EXPECT_EQ(custom.customShown[shown][added], layout::rgb(int(added), 77, 99))
                << shown << " " << added;
}

// --- From the main window ----------------------------------------------------

TEST(BacklightFromMainWindow, TheBacklightButtonOpensTheSettings) {
    shell::ProgressSleep previous = shell::setProgressSleep([](int) {});
    key_editor_test::ProgramRun run;
    run([&](key_editor_test::MainDlg& main) {
        g_model.keyColour[3] = {9, 9, 9};
        bool opened = false;
        whenModal<Settings>(main, [&](Settings& d) {
            opened = true;
            EXPECT_EQ(d.workingColours()[3], (KeyRgb{9, 9, 9}));
            clickAt(d, d.centreOf(backlightwin::kDefaultButton));
            clickAt(d, d.centreOf(backlightwin::kOkButton));
        });
        const auto& button = [&]() -> const layout::SkinElement& {
            for (const auto& e : main.elements())
                if (e.id == layout::mainwin::kBacklightButton && !e.isLabel)
                    return e;
            return main.elements().front();
        }();
        ASSERT_EQ(button.id, layout::mainwin::kBacklightButton);
        clickAt(main, QPoint((button.rect.left + button.rect.right) / 2,
                             (button.rect.top + button.rect.bottom) / 2));
        EXPECT_TRUE(opened);
        EXPECT_EQ(g_model.keyColour[3], (std::array<int, 3>{0, 0, 0}));
    });
    shell::setProgressSleep(previous);
}

} // namespace
