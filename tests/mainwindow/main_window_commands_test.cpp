// SPDX-License-Identifier: GPL-3.0-or-later
// The main window's commands driven with real mouse events at element
// coordinates, prompts answered by script, against an in-process simulated
// keyboard: the start-up checks, both models' layouts, the information panel,
// key hit edges, layers, languages, profiles, the click block after Open,
// Exit with its questions, the notification area, help, and the device
// operations behind the progress window.
#include "tests/support/gui/gui_support.h"

#include "layout/ElementIds.h"
#include "layout/WindowLayouts.h"
#include "mainwindow/GuideWindow.h"
#include "mainwindow/TavoDlg.h"
#include "model/TavoModel.h"
#include "platform/version.h"
#include "shell/DocumentLauncher.h"
#include "shell/ProgressWorker.h"
#include "shell/QtLanguage.h"
#include "shell/ScriptedPrompts.h"
#include "shell/TavoApp.h"
#include "shell/TavoDialogProgress.h"
#include "sim/inprocess.h"
#include "tests/support/traits_param.h"

#include <QApplication>
#include <QDialogButtonBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTextBrowser>
#include <QTextDocument>
#include <QTimer>
#include <QtTest/QTest>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>

namespace {

using shell::CTavoApp;
using shell::CTavoDlg;
using shell::IDCANCEL;
using shell::IDNO;
using shell::IDOK;
using shell::IDYES;
using namespace shell_test;
using namespace layout::mainwin;
using layout::keyElementId;

// The colour a key face is painted when it has no setting on the layer shown; kSelected is the
// colour of a key that has one. The layer test reads both straight from grabbed pixels.
const QColor kBackground(60, 60, 60);
const QColor kSelected(0, 0, 220);

// The main window with the windows it opens replaced by records.
class TestDlg : public CTavoDlg {
  public:
    using CTavoDlg::CTavoDlg;
    // Returned by trayAvailable, so a test decides whether a notification area exists without one
    // being present on the machine.
    bool tray = false;
    int editorResult = IDCANCEL;
    // One entry per editor opening, holding g_model.currentKey at that moment. A test reads which
    // key a click opened, or sees an empty list when a click opened none.
    std::vector<int> editedKeys;

  protected:
    // Replaces the platform check with the test's own tray flag.
    bool trayAvailable() const override { return tray; }
    // Stands in for the key editor window so that a click on a key never blocks the test on a
    // modal dialog.
    int openKeyEditor() override {
        editedKeys.push_back(g_model.currentKey);
        return editorResult;
    }
};

// One start of the program against a simulated keyboard. Set the fields, then call it with a check
// to run inside the shown window.
struct MainRun {
    // Vanta unless a test picks another model; the parameterised layout test sets it from the
    // product traits.
    sim::Model model = sim::Model::Vanta;
    // Answers message boxes, file dialogs and menus from lists given beforehand, and records each
    // prompt shown so the test can read it afterwards.
    shell::ScriptedPrompts prompts;
    // Where the program finds its skins and help files; the help tests point it at a temporary
    // folder.
    QString folder = fakeSkinFolder();
    // Copied into TestDlg::tray when the window is built.
    bool tray = false;
    // The language the main window starts in; empty keeps the model's.
    std::string language;
    // False: start-up finds a keyboard that is not there when the window opens.
    bool attach = true;
    // Set up the keyboard before start-up (faults, contents).
    std::function<void(sim::SimKeyboard&)> prepare;
    // Whether check ended the window itself; otherwise it is closed after.
    int result = -100;
    // Whether the window was visible when the check was due. Start-up refusals close the window
    // before it shows, so this stays false and the check is never run.
    bool shown = false;

    // Builds the keyboard, lets prepare alter it, then starts the application. Start-up calls
    // runMainWindow, whose zero-delay timer runs the check once exec's event loop is going. A
    // window still showing or hidden in the tray afterwards is ended with done(-1). A result of -1
    // therefore means the check left the program running, while Accepted means the window ended
    // itself.
    void operator()(const std::function<void(TestDlg&, sim::SimKeyboard&)>& check) {
        sim::SimKeyboard keyboard(model);
        if (prepare)
            prepare(keyboard);
        // Kept until the call returns, so the keyboard stays attached through all of InitInstance.
        // With nullptr nothing answers when start-up tries to open it.
        auto attached = attach ? std::make_unique<sim::InProcessKeyboard>(keyboard) : nullptr;
        CTavoApp::Services s;
        s.windows = shell_test::windowFamilies();
        // Detection reports a device while nothing is attached, so start-up goes on to open a
        // keyboard and fails there.
        if (!attach)
            s.detectDeviceType = [] { return 1; };
        s.prompts = &prompts;
        s.resourceFolder = folder;
        // Captures by reference the keyboard, check, tray, shown and result, all of which outlive
        // the call that InitInstance makes.
        s.runMainWindow = [&](CTavoApp& app) {
            TestDlg dialog(app);
            dialog.tray = tray;
            // A zero-time timer fires only after exec has shown the window and entered its loop,
            // so the check sees the window as a user would.
            QTimer::singleShot(0, &dialog, [&] {
                shown = dialog.isVisible();
                if (!shown)
                    return;
                check(dialog, keyboard);
                // A window hidden in the tray is not visible but is still running, so both states
                // must be ended here or exec would never return.
                if (dialog.isVisible() || dialog.inTray())
                    dialog.done(-1);
            });
            // Stays -100 while exec runs; the tray test relies on this to show that hiding did not
            // end the window.
            result = dialog.exec();
        };
        CTavoApp app(s);
        // Applied before InitInstance so the first painting is already in that language; left
        // empty, the model's language is kept.
        app.startLanguage = language;
        app.InitInstance();
    }
};

// Linear search by id. On a miss it records a test failure and returns a static default element,
// so the caller can still read rect or selected without crashing.
const layout::SkinElement& element(const CTavoDlg& dialog, int id) {
    for (const auto& e : dialog.elements())
        if (e.id == id)
            return e;
    static const layout::SkinElement none;
    ADD_FAILURE() << "no element " << id;
    return none;
}

// Integer midpoint of the element's rect; for Vanta's backlight button, with left 435, right 535,
// top 92 and bottom 128, this gives (485, 110).
QPoint centreOf(const CTavoDlg& dialog, int id) {
    const auto& r = element(dialog, id).rect;
    return {(r.left + r.right) / 2, (r.top + r.bottom) / 2};
}

// A press and release at p in window coordinates with no modifier keys, delivered as real mouse
// events to the window's own handlers.
void click(CTavoDlg& dialog, QPoint p) {
    QTest::mouseClick(&dialog, Qt::LeftButton, {}, p);
}

void clickElement(CTavoDlg& dialog, int id) {
    click(dialog, centreOf(dialog, id));
}

// Moves the mouse to p (by way of a neighbouring point, so that a window
// opened under a mouse already at p sees a move) and lets the window paint.
void hover(CTavoDlg& dialog, QPoint p) {
    QTest::mouseMove(&dialog, p + QPoint(1, 1));
    QTest::mouseMove(&dialog, p);
    grabImage(dialog);
}

// The information panel's whole text, title line included.
QString panel(const CTavoDlg& dialog) {
    return dialog.infoPanel()->toPlainText();
}

// Empty when no message was shown, so find on the result simply misses rather than indexing into
// an empty list.
std::wstring lastMessage(const shell::ScriptedPrompts& p) {
    return p.messages.empty() ? L"" : p.messages.back().text;
}

// The progress window's pauses take no time in these tests.
struct FastProgress {
    // Swaps in a sleep that returns at once and keeps the one it replaces. Declared before
    // MainRun, it covers the whole run.
    FastProgress() {
        previous = shell::setProgressSleep([](int) {});
    }
    // Restores the previous sleep, so tests after this object ends see the real pauses again.
    ~FastProgress() { shell::setProgressSleep(previous); }
    shell::ProgressSleep previous;
};

// Each case makes start-up fail in a different way. The window must close itself as accepted
// before it is shown, after exactly one message captioned with the program's name.
TEST(MainWindowStart, RefusesAKeyboardItCannotUse) {
    const struct {
        const char* name;
        bool attach;
        std::function<void(sim::SimKeyboard&)> prepare;
        const wchar_t* message;
    } cases[] = {
        {"gone before the window opens", false, nullptr, L"Keyboard is not connected!"},
        // Opened and never answering: nothing holds it, so not "occupied".
        {"does not answer", true, [](sim::SimKeyboard& k) { k.setFaults({.silent = true}); },
         L"Keyboard does not answer!\nIt was found and opened, but it did not reply to the "
         L"program. Unplug it and plug it in again."},
        {"held by another program", true, [](sim::SimKeyboard& k) { k.setFaults({.busy = true}); },
         L"Keyboard has be occupied!"},
        {"not open to this user", true, [](sim::SimKeyboard& k) { k.setFaults({.denied = true}); },
         L"Keyboard has be occupied!\nThis user may not open the keyboard: install the udev rule "
         L"60-vantacorv.rules (the package puts it in /usr/lib/udev/rules.d), then unplug the "
         L"keyboard and plug it in again."},
    };
    // A fresh MainRun per case, so prompts recorded by one case never count for the next.
    for (const auto& c : cases) {
        MainRun run;
        run.attach = c.attach;
        run.prepare = c.prepare;
        // The check is empty because a refused start never reaches it.
        run([](TestDlg&, sim::SimKeyboard&) {});
        EXPECT_FALSE(run.shown) << c.name;
        EXPECT_EQ(run.result, QDialog::Accepted) << c.name;
        ASSERT_EQ(run.prompts.messages.size(), 1u) << c.name;
        EXPECT_EQ(run.prompts.messages[0].text, c.message) << c.name;
        EXPECT_EQ(run.prompts.messages[0].caption, shell::programName()) << c.name;
    }
}

// Runs once per entry of the device traits table, each named by its product name.
class MainWindowLayoutOfProduct : public testing::TestWithParam<hwi::DeviceTraits> {};

INSTANTIATE_TEST_SUITE_P(EveryProduct, MainWindowLayoutOfProduct,
                         testing::ValuesIn(hwi::kDeviceTraits), testing_support::productName);

// Corv has no backlight button or label, so Read all, Firmware and Language each move one place to
// the left. Corv's Read all button takes exactly Vanta's backlight rect, 435..535.
TEST_P(MainWindowLayoutOfProduct, ACorvMovesTheButtonsIntoTheBacklightPlace) {
    // id -> rect on each model; {-1} for an element the model does not have.
    const struct {
        int id;
        layout::Rect vanta, corv;
    } rows[] = {
        {kBacklightButton, {435, 92, 535, 128}, {}},
        {kBacklightLabel, {435, 101, 535, 130}, {}},
        {kReadAllButton, {540, 92, 635, 128}, {435, 92, 535, 128}},
        {kFirmwareButton, {645, 92, 737, 128}, {540, 92, 635, 128}},
        {kLanguageButton, {750, 92, 845, 128}, {645, 92, 737, 128}},
        {kReadAllLabel, {540, 101, 635, 130}, {435, 101, 535, 130}},
        {kLanguageLabel, {752, 101, 845, 130}, {650, 101, 735, 130}},
    };
    // Picks the expected column from the product's model, not from the sim model it was mapped to.
    const hwi::DeviceTraits& product = GetParam();
    MainRun run;
    run.model = sim::modelOf(product);
    run([&](TestDlg& dialog, sim::SimKeyboard&) {
        const bool corv = product.model == hwi::Model::Corv;
        for (const auto& row : rows) {
            const layout::Rect want = corv ? row.corv : row.vanta;
            // Keeps the last element carrying the id should the window list it more than once.
            const layout::SkinElement* found = nullptr;
            for (const auto& e : dialog.elements())
                if (e.id == row.id)
                    found = &e;
            // A negative left in the expected rect means the element must be absent on this model.
            if (want.left < 0) {
                EXPECT_EQ(found, nullptr) << row.id;
                continue;
            }
            ASSERT_NE(found, nullptr) << row.id;
            // Only horizontal edges are compared, since the move is sideways.
            EXPECT_EQ(found->rect.left, want.left) << row.id;
            EXPECT_EQ(found->rect.right, want.right) << row.id;
        }
        // The window title is the product's name as given in the traits table.
        EXPECT_EQ(dialog.windowTitle(), product.name);
    });
}

// One case per model and language. The panel shows title, press count and summary while the mouse
// is over a key, and the title alone elsewhere.
TEST(MainWindowPanel, HoverShowsTheKeySummaryAndOutsideTheTitleAlone) {
    const struct {
        sim::Model model;
        const char* language;
        const char* title;
        const char* summary;
    } cases[] = {
        {sim::Model::Vanta, "en-US", "Vanta Programming Software [Ver %1]\n",
         "\nSpace, top layer\nTop layer Key: Single F3\n\n\nFn layer Key: Not set \n\n"},
        {sim::Model::Corv, "zh-CN", "Corv 설정 프로그램 [ver. %1]\n",
         "\nSpace, 기본 레이어\n기본키 설정：단일 매크로 F3\n\n\nFN조합키 설정：미설정 \n\n"},
    };
    for (const auto& c : cases) {
        MainRun run;
        run.model = c.model;
        run([&](TestDlg& dialog, sim::SimKeyboard&) {
            // Set inside the check because start-up chooses its own language first; the panel text
            // is built when the mouse moves.
            g_model.language = c.language;
            // Key 70 on the top layer gets a single-key setting with HW code 4 and a press count
            // of 17.
            g_model.keyMode[70][0] = MODE_SINGLE;
            g_model.keyHWCode[70][0] = 4; // F3
            g_model.pressCount[70] = 17;
            hover(dialog, centreOf(dialog, keyElementId(70))); // the space bar
            // The title carries the program's own version, as --version prints it.
            const QString title = QString::fromUtf8(c.title).arg(platform::projectVersion());
            // Title, then the count, then the summary, whose leading newline ends the count's
            // line: "…]\n17\nSpace, top layer…".
            EXPECT_EQ(panel(dialog), title + "17" + QString::fromUtf8(c.summary));
            // A point on no key, where the panel falls back to the title.
            hover(dialog, QPoint(1000, 60));
            EXPECT_EQ(panel(dialog), title);
            // A count not read shows no number.
            g_model.pressCount[70] = -1;
            // With the count at -1 the count's line vanishes, and the summary follows the title
            // directly.
            hover(dialog, centreOf(dialog, keyElementId(70)));
            EXPECT_EQ(panel(dialog), title + QString::fromUtf8(c.summary));
        });
    }
}

// Each point is paired with the key it should open, or 0 for none. Key 2 still owns x 261 while x
// 262 already opens key 3. Key 1 owns x 169 and y 215 but not x 170 or y 216, and key 104 owns x
// 1151 but not 1152, so each key covers its left and top edges and stops one pixel short of its
// right and bottom.
TEST(MainWindowKeys, AClickOpensTheKeyUnderItsRightAndBottomEdgesExcluded) {
    const struct {
        QPoint point;
        int key; // 0: no key
    } cases[] = {
        {{262, 200}, 3}, {{261, 200}, 2}, {{124, 168}, 1},    {{169, 215}, 1},
        {{170, 200}, 0}, {{300, 216}, 0}, {{1151, 459}, 104}, {{1152, 459}, 0},
    };
    MainRun run;
    run([&](TestDlg& dialog, sim::SimKeyboard&) {
        // The stub editor now reports OK for every key, which the check of the not-written mark
        // relies on.
        dialog.editorResult = IDOK;
        for (const auto& c : cases) {
            // Cleared per point so each case sees only the editor opened by its own click.
            dialog.editedKeys.clear();
            click(dialog, c.point);
            // An empty vector stands for a click that must open no editor.
            const std::vector<int> want = c.key ? std::vector<int>{c.key} : std::vector<int>{};
            EXPECT_EQ(dialog.editedKeys, want) << c.point.x() << "," << c.point.y();
        }
        // The stand-in editor ends with OK but changes nothing: nothing is
        // left to write.
        EXPECT_EQ(g_model.keysNotWritten, 0);
    });
}

// Esc is set only on the top layer and ~ only on the Fn layer, so each switch must move the
// highlight from one key to the other and swap which layer label is selected.
TEST(MainWindowKeys, TheLayerSwitchShowsTheOtherLayersHighlightsAndLabel) {
    MainRun run;
    run([&](TestDlg& dialog, sim::SimKeyboard&) {
        g_model.keyMode[1][0] = MODE_SINGLE; // Esc on the top layer
        g_model.keyMode[14][1] = MODE_MACRO; // ~ on the Fn layer
        const QPoint esc = centreOf(dialog, keyElementId(1)),
                     tilde = centreOf(dialog, keyElementId(14));
        // Moves the mouse off every key before each grab, so a hover effect cannot change the
        // colours read.
        hover(dialog, QPoint(1000, 60));
        QImage shown = grabImage(dialog);
        EXPECT_EQ(shown.pixelColor(esc), kSelected);
        EXPECT_EQ(shown.pixelColor(tilde), kBackground);
        EXPECT_TRUE(element(dialog, kTopLayerLabel).selected);
        EXPECT_FALSE(element(dialog, kFnLayerLabel).selected);

        // The switch flips g_model.currentLayer between 0 and 1; the window repaints from that
        // value.
        clickElement(dialog, kLayerSwitch);
        EXPECT_EQ(g_model.currentLayer, 1);
        hover(dialog, QPoint(1000, 60));
        shown = grabImage(dialog);
        EXPECT_EQ(shown.pixelColor(esc), kBackground);
        EXPECT_EQ(shown.pixelColor(tilde), kSelected);
        EXPECT_FALSE(element(dialog, kTopLayerLabel).selected);
        EXPECT_TRUE(element(dialog, kFnLayerLabel).selected);

        // A second click returns to the top layer and leaves the switch unselected.
        clickElement(dialog, kLayerSwitch);
        EXPECT_EQ(g_model.currentLayer, 0);
        EXPECT_FALSE(element(dialog, kLayerSwitch).selected);
    });
}

// The program starts in zh-CN. One click moves to en-US and marks the button, and a second click
// moves back.
TEST(MainWindowCommands, TheLanguageButtonTwiceComesBackToKorean) {
    MainRun run;
    run([&](TestDlg& dialog, sim::SimKeyboard&) {
        ASSERT_EQ(g_model.language, "zh-CN");
        clickElement(dialog, kLanguageButton);
        EXPECT_EQ(g_model.language, "en-US");
        EXPECT_TRUE(element(dialog, kLanguageButton).selected);
        // Paints once so the panel shows the title in the new language before it is read.
        grabImage(dialog);
        EXPECT_EQ(panel(dialog),
                  QString("Vanta Programming Software [Ver %1]\n").arg(platform::projectVersion()));
        // The label over the button passes the click on.
        click(dialog, QPoint(800, 120));
        EXPECT_EQ(g_model.language, "zh-CN");
        EXPECT_FALSE(element(dialog, kLanguageButton).selected);
    });
}

// The text Qt gives a message box's standard button now.
QString qtButtonText(QMessageBox::StandardButton which) {
    QMessageBox box;
    box.setStandardButtons(which);
    return box.button(which)->text();
}

TEST(MainWindowCommands, QtsOwnButtonsSpeakTheLanguageChosen) {
    // Qt's own translations are a separate package, so without the file there is nothing to
    // compare against.
    if (!QFile::exists(shell::qtLocalTranslationFile()))
        GTEST_SKIP() << "SKIP: " << shell::qtLocalTranslationFile().toStdString()
                     << " is not installed (qt6-translations-l10n)";
    MainRun run;
    run([&](TestDlg& dialog, sim::SimKeyboard&) {
        ASSERT_EQ(g_model.language, "zh-CN");
        // Before any switch, Qt's buttons already follow the program's start-up language.
        EXPECT_EQ(qtButtonText(QMessageBox::Yes), QString::fromUtf8("예(&Y)"));
        // A box already open follows the switch too.
        QDialogButtonBox open(QDialogButtonBox::No | QDialogButtonBox::Cancel);
        EXPECT_EQ(open.button(QDialogButtonBox::No)->text(), QString::fromUtf8("아니요(&N)"));

        clickElement(dialog, kLanguageButton);
        ASSERT_EQ(g_model.language, "en-US");
        // The language change reaches existing widgets as an event, so the queue must be run
        // before their text is read.
        QCoreApplication::processEvents(); // the open box hears of the change
        EXPECT_EQ(qtButtonText(QMessageBox::Yes), "&Yes");
        EXPECT_EQ(open.button(QDialogButtonBox::No)->text(), "&No");

        clickElement(dialog, kLanguageButton);
        QCoreApplication::processEvents();
        EXPECT_EQ(qtButtonText(QMessageBox::Yes), QString::fromUtf8("예(&Y)"));
        EXPECT_EQ(open.button(QDialogButtonBox::No)->text(), QString::fromUtf8("아니요(&N)"));
    });
}

// With English chosen at start-up, Qt's buttons are not switched into another language.
TEST(MainWindowCommands, AStartInEnglishLeavesQtInEnglish) {
    MainRun run;
    run.language = "en-US";
    run([&](TestDlg&, sim::SimKeyboard&) {
        EXPECT_EQ(qtButtonText(QMessageBox::Yes), "&Yes");
        EXPECT_EQ(qtButtonText(QMessageBox::Cancel), "Cancel");
    });
    // The model outlives the window: the tests after this one start local.
    g_model.language = "zh-CN";
}

// Saves a Fn-layer setting for key 5 to a file, clears it, then opens the file again. No message
// box may appear along the way.
TEST(MainWindowProfiles, SaveOpenAndClear) {
    QTemporaryDir dir;
    const std::wstring file = QDir(dir.path()).filePath("mine.pro").toStdWString();
    MainRun run;
    // One answer for the save dialog and one for the open dialog, in that order.
    run.prompts.fileAnswers = {file, file};
    run([&](TestDlg& dialog, sim::SimKeyboard&) {
        g_model.keyMode[5][1] = MODE_SINGLE;
        g_model.keyHWCode[5][1] = 30;
        clickElement(dialog, kSaveButton);
        ASSERT_EQ(run.prompts.files.size(), 1u);
        EXPECT_TRUE(run.prompts.files[0].save);
        // The filter keeps the pipe-separated form, with a pair of fields per entry and a closing
        // double bar.
        EXPECT_EQ(run.prompts.files[0].filter, L"pro(*.pro)|*.pro|All Files(*.*)|*.*||");
        EXPECT_EQ(run.prompts.files[0].defaultExtension, L"pro");
        EXPECT_TRUE(std::filesystem::exists(file));

        clickElement(dialog, kClearButton); // clear: no question asked
        EXPECT_EQ(g_model.keyMode[5][1], 0);
        EXPECT_TRUE(run.prompts.messages.empty());

        // Opening brings back the key 5 setting that clear removed, which shows the saved file
        // held it.
        clickElement(dialog, kOpenButton);
        EXPECT_FALSE(run.prompts.files[1].save);
        EXPECT_EQ(g_model.keyMode[5][1], MODE_SINGLE);
        EXPECT_EQ(g_model.keyHWCode[5][1], 30);
        EXPECT_TRUE(run.prompts.messages.empty());
    });
}

// The question about changes the keyboard does not hold follows what it
// holds: a profile opened or a configuration cleared counts for what it
// differs from the keyboard in (keys, colours), a failed write leaves nothing
// known; a write or a read that succeeded makes the configuration the
// keyboard's again.
TEST(MainWindowProfiles, TheNotWrittenMarkFollowsWhatTheKeyboardHolds) {
    // Three operations below go through the progress window, so its pauses are switched off first.
    FastProgress fast;
    QTemporaryDir dir;
    const std::wstring file = QDir(dir.path()).filePath("mine.pro").toStdWString();
    MainRun run;
    // One answer for the save and one for each of the three opens below.
    run.prompts.fileAnswers = {file, file, file, file};
    run([&](TestDlg& dialog, sim::SimKeyboard& keyboard) {
        g_model.keyMode[5][1] = MODE_SINGLE;
        g_model.keyHWCode[5][1] = 30;
        // A colour for key 5 as well, so that keys and colours can fall out of step with the
        // keyboard.
        g_model.keyColour[5] = {1, 2, 3};
        clickElement(dialog, kSaveButton);
        ASSERT_TRUE(std::filesystem::exists(file));

        // The marks of the keys and of the colours: a key write sends no
        // colours, so it leaves theirs; the keyboard starts dark.
        const struct {
            const char* what;
            std::function<void()> act;
            int keys, colours;
        } steps[] = {
            {"keys written", [&] { clickElement(dialog, kWriteKeysButton); }, 0, 1},
            {"cleared", [&] { clickElement(dialog, kClearButton); }, 1, 0},
            {"opened", [&] { clickElement(dialog, kOpenButton); }, 0, 1},
            {"read back", [&] { clickElement(dialog, kReadAllButton); }, 0, 0},
            {"opened again", [&] { clickElement(dialog, kOpenButton); }, 0, 1},
            {"cleared again", [&] { clickElement(dialog, kClearButton); }, 1, 0},
            {"written again", [&] { clickElement(dialog, kWriteKeysButton); }, 0, 0},
            {"opened once more", [&] { clickElement(dialog, kOpenButton); }, 1, 1},
            {"a write that failed",
             [&] {
                 keyboard.setFaults({.silent = true});
                 clickElement(dialog, kWriteKeysButton);
                 keyboard.setFaults({});
             },
             1, 1},
        };
        // Traced: the first write sends keys only, so keys read 0 and the colour, unlike the dark
        // keyboard's, reads 1. Clearing empties keys the keyboard holds, giving 1, while the
        // cleared colours match dark, giving 0. After the empty configuration is written, the
        // profile differs from the keyboard in both, so opening it marks 1 and 1.
        for (const auto& step : steps) {
            // The click block after Open would swallow the next click.
            g_model.ignoreClicks = 0;
            step.act();
            EXPECT_EQ(g_model.keysNotWritten, step.keys) << step.what;
            EXPECT_EQ(g_model.coloursNotWritten, step.colours) << step.what;
        }
        // Colours alone not on the keyboard still stop the leaving.
        clickElement(dialog, kReadAllButton);
        g_model.coloursNotWritten = 1;
        g_model.language = "en-US";
        run.prompts.messages.clear();
        // Answering No to the first question keeps the program, which shows that colours alone
        // still trigger it.
        run.prompts.messageAnswers = {IDNO};
        clickElement(dialog, kExitButton);
        EXPECT_TRUE(dialog.isVisible());
        ASSERT_EQ(run.prompts.messages.size(), 1u);
        EXPECT_EQ(run.prompts.messages[0].text,
                  L"Configuration don't be writted,continue to exit??");
    });
}

// One file exists but is not a profile; the other lies in folders that do not exist. Each message
// must name the path with the reason.
TEST(MainWindowProfiles, AFileThatCannotBeReadOrWrittenIsNamedWithItsReason) {
    QTemporaryDir dir;
    const std::wstring broken = QDir(dir.path()).filePath("broken.pro").toStdWString();
    // A well-formed XML file whose root holds nothing a profile needs.
    std::ofstream(std::filesystem::path(broken)) << "<?xml version=\"1.0\"?><Settings/>";
    const std::wstring nowhere = QDir(dir.path()).filePath("no/such/folder.pro").toStdWString();
    MainRun run;
    // The open dialog gets the broken file and the save dialog the unreachable path.
    run.prompts.fileAnswers = {broken, nowhere};
    run([&](TestDlg& dialog, sim::SimKeyboard&) {
        g_model.keyMode[9][0] = MODE_POWER;
        clickElement(dialog, kOpenButton);
        ASSERT_EQ(run.prompts.messages.size(), 1u);
        EXPECT_NE(lastMessage(run.prompts).find(broken + L": not a profile"), std::wstring::npos)
            << QString::fromStdWString(lastMessage(run.prompts)).toStdString();
        // A failed open changes nothing in the configuration.
        EXPECT_EQ(g_model.keyMode[9][0], MODE_POWER); // the configuration stays

        // Waits past the click block that Open starts, or the Save click would be swallowed.
        QTest::qWait(CTavoDlg::kClickBlockMs + 200);
        clickElement(dialog, kSaveButton);
        ASSERT_EQ(run.prompts.messages.size(), 2u);
        EXPECT_NE(lastMessage(run.prompts).find(nowhere + L": No such file or directory"),
                  std::wstring::npos);
    });
}

// A profile whose values the keyboard cannot hold opens whole, with a message
// naming each; WriteKeys then refuses it and sends nothing (it used to say
// "OK!!" while the keyboard stored HW code 300 as 44).
TEST(MainWindowProfiles, ValuesTheKeyboardCannotHoldOpenNamedAndAreNeverWritten) {
    // Builds the profile with a separate model so that the values never pass through the window.
    // Key 30 gets HW code 300, outside 1..204, and key 5's Fn layer gets mode 99, outside 0..8.
    FastProgress fast;
    QTemporaryDir dir;
    const std::wstring file = QDir(dir.path()).filePath("odd.pro").toStdWString();
    {
        CTavoModel m;
        m.BuildKeyTables();
        m.ResetKeySettings();
        m.keyMode[30][0] = MODE_SINGLE;
        m.keyHWCode[30][0] = 300;
        m.keyMode[5][1] = 99;
        ASSERT_TRUE(m.SaveProfile(file));
    }
    // The same two lines appear in both messages, one naming the mode and one naming the HW code.
    const std::wstring lines = L"key 5 F4, Fn layer: mode 99 is not 0..8\n"
                               L"key 30 W, top layer: HW code 300 is not 1..204";
    MainRun run;
    run.prompts.fileAnswers = {file};
    run([&](TestDlg& dialog, sim::SimKeyboard& keyboard) {
        g_model.language = "en-US";
        clickElement(dialog, kOpenButton);
        ASSERT_EQ(run.prompts.messages.size(), 1u);
        EXPECT_EQ(lastMessage(run.prompts),
                  L"The profile was opened. The keyboard cannot hold these values, which will not "
                  L"be written until they are changed, or they were changed on opening:\n" +
                      lines);
        // The values are kept as opened, not clamped, so the user can see them and change them.
        EXPECT_EQ(g_model.keyHWCode[30][0], 300);
        EXPECT_EQ(g_model.keyMode[5][1], 99);

        g_model.ignoreClicks = 0;
        // Any report sent by the refused write would raise this count.
        const auto before = keyboard.reportsTaken();
        clickElement(dialog, kWriteKeysButton);
        ASSERT_EQ(run.prompts.messages.size(), 2u);
        EXPECT_EQ(lastMessage(run.prompts), L"The key settings were not written: the keyboard "
                                            L"cannot hold these values. Change them first:\n" +
                                                lines);
        EXPECT_EQ(keyboard.reportsTaken(), before);
        // The refused write leaves the configuration still marked as not written.
        EXPECT_EQ(g_model.keysNotWritten, 1);

        g_model.language = "zh-CN";
        clickElement(dialog, kWriteKeysButton);
        // rfind with position 0 returning 0 means the message starts with this text.
        EXPECT_EQ(lastMessage(run.prompts).rfind(L"키 설정을 기록하지 않았습니다.", 0), 0u);
        EXPECT_NE(lastMessage(run.prompts).find(L"키 30 W, 기본 레이어: HW 코드 300은(는) 1..204"),
                  std::wstring::npos);

        // Changed, they are written.
        g_model.keyHWCode[30][0] = 43;
        g_model.keyMode[5][1] = MODE_NOT_SET;
        clickElement(dialog, kWriteKeysButton);
        EXPECT_EQ(lastMessage(run.prompts), L"OK!!");
        EXPECT_EQ(g_model.keysNotWritten, 0);
    });
}

// Profiles edited by hand: sections in another order open whole (they used
// to open with every key empty, and WriteKeys then emptied the keyboard's);
// a misnamed section, a number that is not one and an entry given twice open
// named, and WriteKeys refuses them and sends nothing.
TEST(MainWindowProfiles, HandEditedProfilesOpenWholeOrWithWhatCannotBeReadNamed) {
    // Each case opens one hand-edited file, compares the message shown on opening, then tries
    // WriteKeys. The refusal lists only part of what opening named: the colour lines and the AREA
    // line appear on opening but do not stop a key write.
    FastProgress fast;
    // The hand-edited fixtures of the profile loader's tests.
    const std::filesystem::path data =
        std::filesystem::path(VANTACORV_TEST_DIR) / ".." / "model" / "profile" / "data" / "edited";
    struct Case {
        const char* file;
        std::wstring opened;
        std::wstring refused;
    };
    // Empty strings mean that opening shows no message and that the write succeeds.
    const Case cases[] = {
        {"keys_first.pro", L"", L""},
        {"misnamed_section.pro",
         L"profile: 1 element(s) a profile does not have left out (the first: <CurrentSetting> in "
         L"<VantaCorv>)",
         L"profile: 1 element(s) a profile does not have left out (the first: <CurrentSetting> in "
         L"<VantaCorv>)"},
        {"not_numbers.pro",
         L"key 9 F8: Red \"ff\" is not a whole decimal number\n"
         L"key 9 F8: Green \"0x10\" is not a whole decimal number\n"
         L"key 9 F8: Blue \"1e1\" is not a whole decimal number\n"
         L"key 12 F11: Red \"10abc\" is not a whole decimal number\n"
         L"key 3 F2, top layer: Mode \"1.9\" is not a whole decimal number\n"
         L"key 31 E: Level \"1.0\" is not a whole decimal number\n"
         L"profile: KEY ID \"30abc\" is not a whole decimal number",
         L"key 3 F2, top layer: Mode \"1.9\" is not a whole decimal number\n"
         L"key 31 E: Level \"1.0\" is not a whole decimal number\n"
         L"profile: KEY ID \"30abc\" is not a whole decimal number"},
        {"given_twice.pro",
         L"key 9 F8: AREA entry given 2 times; the last one was read\n"
         L"key 3 F2, top layer: 1 item ID(s) given more than once; the last of each was read (the "
         L"first: ID 1)\n"
         L"key 30 W, Fn layer: KEY entry given 2 times; the last one was read",
         L"key 3 F2, top layer: 1 item ID(s) given more than once; the last of each was read (the "
         L"first: ID 1)\n"
         L"key 30 W, Fn layer: KEY entry given 2 times; the last one was read"},
    };
    for (const Case& c : cases) {
        MainRun run;
        run.prompts.fileAnswers = {(data / c.file).wstring()};
        run([&](TestDlg& dialog, sim::SimKeyboard& keyboard) {
            g_model.language = "en-US";
            clickElement(dialog, kOpenButton);
            if (c.opened.empty()) {
                EXPECT_TRUE(run.prompts.messages.empty()) << c.file;
                // The values this file holds, read whole although its sections come in another
                // order.
                EXPECT_EQ(g_model.keyMode[3][0], MODE_MACRO) << c.file;
                EXPECT_EQ(g_model.keyHWCode[30][1], 43) << c.file;
                EXPECT_EQ(g_model.keyColour[9], (std::array<int, 3>{16, 0, 255})) << c.file;
            } else {
                ASSERT_EQ(run.prompts.messages.size(), 1u) << c.file;
                EXPECT_EQ(lastMessage(run.prompts),
                          L"The profile was opened. The keyboard cannot hold these values, which "
                          L"will not be written until they are changed, or they were changed on "
                          L"opening:\n" +
                              c.opened)
                    << c.file;
            }
            // Opening starts the click block; clearing it lets the WriteKeys click through at
            // once.
            g_model.ignoreClicks = 0;
            const auto before = keyboard.reportsTaken();
            // Whatever the mark says after opening (it follows what the
            // keyboard is known to hold), a refused write leaves it alone.
            const int marked = g_model.keysNotWritten;
            clickElement(dialog, kWriteKeysButton);
            if (c.refused.empty()) {
                EXPECT_EQ(lastMessage(run.prompts), L"OK!!") << c.file;
                // Returns from this case's check only; the loop goes on to the next file.
                return;
            }
            EXPECT_EQ(lastMessage(run.prompts),
                      L"The key settings were not written: the keyboard cannot hold these "
                      L"values. Change them first:\n" +
                          c.refused)
                << c.file;
            EXPECT_EQ(keyboard.reportsTaken(), before) << c.file;
            EXPECT_EQ(g_model.keysNotWritten, marked) << c.file;
        });
    }
}

// No file answer is given, so the open dialog returns nothing, yet the block still starts.
TEST(MainWindowProfiles, ClicksWithinHalfASecondAfterOpenDoNothing) {
    MainRun run;
    run([&](TestDlg& dialog, sim::SimKeyboard&) {
        dialog.editorResult = IDOK;
        clickElement(dialog, kOpenButton); // the file dialog is cancelled
        // Set by Open; while it holds, key and layer clicks do nothing.
        EXPECT_EQ(g_model.ignoreClicks, 1);
        clickElement(dialog, keyElementId(1));
        clickElement(dialog, kLayerSwitch);
        EXPECT_TRUE(dialog.editedKeys.empty());
        EXPECT_EQ(g_model.currentLayer, 0);
        // Waits up to five seconds for the block to lift by itself, then a key click opens the
        // editor again.
        EXPECT_TRUE(QTest::qWaitFor([] { return g_model.ignoreClicks == 0; }, 5000));
        clickElement(dialog, keyElementId(1));
        EXPECT_EQ(dialog.editedKeys, std::vector<int>{1});
    });
}

// Each case fixes the unwritten mark and what was done before Exit, then lists the answers, the
// file dialog's results, and the questions expected in order. In "unsaved keys, saved at exit",
// Yes to leaving with unwritten keys and Yes to saving, with the file given, end the program with
// the file on disk.
TEST(MainWindowExit, AsksItsQuestionsAndNoKeepsTheProgram) {
    QTemporaryDir dir;
    const std::wstring file = QDir(dir.path()).filePath("at-exit.pro").toStdWString();
    const std::wstring nowhere = QDir(dir.path()).filePath("no/such.pro").toStdWString();
    const struct {
        const char* name;
        sim::Model model;
        const char* language;
        int keysNotWritten;
        // What was done before Exit: 0 nothing, 1 a key changed, 2 a key
        // changed and the profile saved.
        int before;
        std::vector<int> answers;
        // std::nullopt stands for a file dialog that was cancelled.
        std::vector<std::optional<std::wstring>> files;
        std::vector<std::wstring> questions;
        bool ends;
        bool saved;
    } cases[] = {
        {"nothing changed: no question", sim::Model::Vanta, "en-US", 0, 0, {}, {}, {}, true, false},
        {"changed and saved: no question", sim::Model::Corv, "en-US", 0, 2, {}, {}, {}, true, true},
        {"changed, No leaves without a profile",
         sim::Model::Vanta,
         "en-US",
         0,
         1,
         {IDNO},
         {},
         {L"Save configuration file of key??"},
         true,
         false},
        {"unsaved keys, No keeps running",
         sim::Model::Corv,
         "zh-CN",
         1,
         1,
         {IDNO},
         {},
         {L"해당 설정을 저장하지 않고 종료하시겠습니까?"},
         false,
         false},
        {"unsaved keys, saved at exit",
         sim::Model::Vanta,
         "en-US",
         1,
         1,
         {IDYES, IDYES},
         {file},
         {L"Configuration don't be writted,continue to exit??",
          L"Save configuration file of key??"},
         true,
         true},
        {"save dialog cancelled returns to the program",
         sim::Model::Vanta,
         "zh-CN",
         0,
         1,
         {IDYES},
         {std::nullopt},
         {L"설정한 키를 저장하시겠습니까?"},
         false,
         false},
        {"a failed save keeps the program",
         sim::Model::Vanta,
         "en-US",
         0,
         1,
         {IDYES},
         {nowhere},
         {L"Save configuration file of key??"},
         false,
         false},
    };
    for (const auto& c : cases) {
        // Removed before each case, so saved reflects this case alone.
        std::filesystem::remove(file);
        MainRun run;
        run.model = c.model;
        for (int a : c.answers)
            run.prompts.messageAnswers.push_back(a);
        for (const auto& f : c.files)
            run.prompts.fileAnswers.push_back(f);
        bool visibleAfter = true;
        run([&](TestDlg& dialog, sim::SimKeyboard&) {
            g_model.language = c.language;
            if (c.before >= 1) {
                g_model.keyMode[5][0] = MODE_SINGLE;
                g_model.keyHWCode[5][0] = 20;
            }
            if (c.before == 2) {
                // Saved through the model directly rather than the Save button, so no file dialog
                // uses up an answer.
                ASSERT_TRUE(g_model.SaveProfile(file)) << c.name;
            }
            // Set after the edits, so each case decides the mark itself instead of relying on what
            // the edits would leave.
            g_model.keysNotWritten = c.keysNotWritten;
            clickElement(dialog, kExitButton);
            visibleAfter = dialog.isVisible();
        });
        EXPECT_EQ(visibleAfter, !c.ends) << c.name;
        // -1 comes from MainRun's done(-1), which only runs when Exit left the window open.
        EXPECT_EQ(run.result, c.ends ? QDialog::Accepted : -1) << c.name;
        // At least as many as listed, since a failed save adds its own error message after the
        // question.
        ASSERT_GE(run.prompts.messages.size(), c.questions.size()) << c.name;
        for (std::size_t i = 0; i < c.questions.size(); ++i) {
            EXPECT_EQ(run.prompts.messages[i].text, c.questions[i]) << c.name;
            // Questions are captioned with the model's name, and every one offers Yes and No.
            EXPECT_EQ(run.prompts.messages[i].caption,
                      c.model == sim::Model::Corv ? L"Corv" : L"Vanta")
                << c.name;
            EXPECT_EQ(run.prompts.messages[i].buttons, shell::Buttons::YesNo) << c.name;
        }
        EXPECT_EQ(std::filesystem::exists(file), c.saved) << c.name;
    }
}

TEST(MainWindowTray, HidesOnlyWhereATrayExistsAndComesBack) {
    {
        MainRun run; // no notification area: minimised, never hidden
        run([&](TestDlg& dialog, sim::SimKeyboard&) {
            clickElement(dialog, kHideButton);
            EXPECT_TRUE(dialog.isVisible());
            EXPECT_FALSE(dialog.inTray());
        });
    }
    MainRun run;
    // With a tray, Hide hides the window instead of minimising it. The first menu answer, 0,
    // chooses nothing, and IDCANCEL chooses the Exit item.
    run.tray = true;
    run.prompts.menuAnswers = {0, IDCANCEL};
    run([&](TestDlg& dialog, sim::SimKeyboard&) {
        g_model.keysNotWritten = 1;
        g_model.keyMode[5][0] = MODE_SINGLE;
        g_model.keyHWCode[5][0] = 20;
        clickElement(dialog, kHideButton);
        EXPECT_FALSE(dialog.isVisible());
        EXPECT_TRUE(dialog.inTray());
        // Lets queued events run; exec has still not returned, so result keeps its sentinel.
        QTest::qWait(50); // hiding does not end the window
        EXPECT_EQ(run.result, -100);

        // An icon id other than kTrayIconId is not handled, reported by 1, and leaves the window
        // hidden. The window's own id, reported by 0, brings it back.
        EXPECT_EQ(dialog.OnTrayNotify(7, CTavoDlg::kTrayDoubleClick), 1);
        EXPECT_FALSE(dialog.isVisible());
        EXPECT_EQ(dialog.OnTrayNotify(CTavoDlg::kTrayIconId, CTavoDlg::kTrayDoubleClick), 0);
        EXPECT_TRUE(dialog.isVisible());
        EXPECT_FALSE(dialog.inTray());

        // The icon's menu: nothing chosen, then its one item, which asks
        // the Exit button's questions: the keys are not written (go on),
        // no profile.
        run.prompts.messageAnswers = {IDYES, IDNO};
        clickElement(dialog, kHideButton);
        // First menu: the answer 0 chooses nothing and the window stays in the tray.
        dialog.OnTrayNotify(CTavoDlg::kTrayIconId, CTavoDlg::kTrayRightButtonUp);
        EXPECT_TRUE(dialog.inTray());
        // Switched between the two menus, so each menu is built in the language current when it
        // opens.
        g_model.language = "en-US";
        dialog.OnTrayNotify(CTavoDlg::kTrayIconId, CTavoDlg::kTrayRightButtonUp);
        // The first menu's item is labelled in the start-up language and the second in English;
        // its id IDCANCEL is the answer given, which leads to Exit.
        ASSERT_EQ(run.prompts.menus.size(), 2u);
        EXPECT_EQ(run.prompts.menus[0][0].text, L"关闭");
        EXPECT_EQ(run.prompts.menus[1][0].id, IDCANCEL);
        EXPECT_EQ(run.prompts.menus[1][0].text, L"Exit");
        EXPECT_FALSE(dialog.inTray());
    });
    // Yes to leaving with unwritten keys and No to saving end the program normally.
    EXPECT_EQ(run.result, QDialog::Accepted);
    ASSERT_EQ(run.prompts.messages.size(), 2u);
    EXPECT_EQ(run.prompts.messages[0].text, L"Configuration don't be writted,continue to exit??");
    EXPECT_EQ(run.prompts.messages[1].text, L"Save configuration file of key??");
}

TEST(MainWindowHelp, OpensTheCompiledHelpElseTheGuideElseSaysWhereItLooked) {
    QTemporaryDir dir;
    // The skin library is copied so the program can start from the temporary folder, which at
    // first holds no help.
    ASSERT_TRUE(
        QFile::copy(fakeSkinFolder() + "/libVantaCorvRES.so", dir.filePath("libVantaCorvRES.so")));
    const QString chm = dir.filePath("VantaCorv.chm"), guide = dir.filePath("help/index.html");
    std::vector<std::wstring> messages;
    // Starts the program from that folder, clicks Help and returns the documents handed to the
    // prompts. The messages shown are kept aside in messages.
    auto helpOpens = [&]() {
        MainRun run;
        run.folder = dir.path();
        run([&](TestDlg& dialog, sim::SimKeyboard&) {
            clickElement(dialog, kHelpButton);
            EXPECT_EQ(dialog.guideWindow(), nullptr);
        });
        messages.clear();
        for (const auto& m : run.prompts.messages)
            messages.push_back(m.text);
        return run.prompts.documents;
    };
    // With neither file present nothing opens, and one message names both paths searched.
    EXPECT_TRUE(helpOpens().empty());
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_NE(messages[0].find(chm.toStdWString()), std::wstring::npos);
    EXPECT_NE(messages[0].find(guide.toStdWString()), std::wstring::npos);

    // With only the guide present, the guide is opened.
    QDir(dir.path()).mkdir("help");
    QFile(guide).open(QIODevice::WriteOnly);
    EXPECT_EQ(helpOpens(), std::vector<std::wstring>{guide.toStdWString()});
    EXPECT_TRUE(messages.empty());
    // With both present the compiled help wins over the guide.
    QFile(chm).open(QIODevice::WriteOnly);
    EXPECT_EQ(helpOpens(), std::vector<std::wstring>{chm.toStdWString()});
    EXPECT_TRUE(messages.empty());
}

// PATH replaced for the life of the object.
class PathOverride {
  public:
    // Saves PATH before replacing it; the destructor puts it back even when an assertion ends the
    // test early.
    explicit PathOverride(const QString& path) : saved_(qgetenv("PATH")) {
        qputenv("PATH", path.toLocal8Bit());
    }
    ~PathOverride() { qputenv("PATH", saved_); }
    PathOverride(const PathOverride&) = delete;
    PathOverride& operator=(const PathOverride&) = delete;

  private:
    QByteArray saved_;
};

// ASSERT_TRUE in a void helper returns from this helper only; the test goes on after a failed
// open.
void writeFile(const QString& path, const QByteArray& contents) {
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly)) << path.toStdString();
    f.write(contents);
}

// The program's folder with the skins and a guide of two pages and an
// image; bin is a folder for launchers, on no PATH yet.
struct GuideFolder {
    // Declared first because members are initialised in declaration order, and the paths below are
    // built from it.
    QTemporaryDir dir;
    QString guide = dir.filePath("help/index.html");
    QString bin = dir.filePath("bin");
    // The working launcher writes its argument here; the file exists only if that launcher ran.
    QString launched = dir.filePath("launched");

    GuideFolder() {
        QFile::copy(fakeSkinFolder() + "/libVantaCorvRES.so", dir.filePath("libVantaCorvRES.so"));
        QDir(dir.path()).mkpath("help");
        QDir(dir.path()).mkpath("bin");
        writeFile(guide, "<html><body><h1>Getting started</h1>"
                         "<p><img src=\"shot.png\"></p>"
                         "<p><a href=\"keys.html\">Keys</a></p></body></html>");
        writeFile(dir.filePath("help/keys.html"),
                  "<html><body><h1>Programming a key</h1></body></html>");
        // A small solid image so the guide has a picture to resolve relative to its own folder.
        QImage shot(4, 4, QImage::Format_RGB32);
        shot.fill(Qt::red);
        shot.save(dir.filePath("help/shot.png"));
    }
    // An xdg-open in bin running script.
    void launcher(const QByteArray& script) {
        // Written as a shell script and made executable by its owner, so that with PATH set to bin
        // alone it is the only xdg-open found.
        const QString path = bin + "/xdg-open";
        writeFile(path, "#!/bin/sh\n" + script + "\n");
        QFile::setPermissions(path, QFile::permissions(path) | QFileDevice::ExeOwner);
    }
};

// Whether no launcher exists or the launcher fails, Help falls back to a window of its own showing
// the guide, with no message.
TEST(MainWindowHelp, WithoutALauncherTheGuideOpensInAWindowOfItsOwn) {
    const struct {
        const char* name;
        QByteArray launcher; // empty: none in the folder on PATH
    } cases[] = {
        {"no xdg-open", {}},
        {"xdg-open finding no program", "exit 3"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        GuideFolder folder;
        if (!c.launcher.isEmpty())
            folder.launcher(c.launcher);
        // PATH holds only bin, so no xdg-open from the system can be found.
        PathOverride path(folder.bin);
        MainRun run;
        run.folder = folder.dir.path();
        // The real launcher is used instead of recording the path, so its failure drives the
        // fallback.
        run.prompts.documentOpener = [](const std::wstring& p) {
            return shell::launchDocument(QString::fromStdWString(p));
        };
        run([&](TestDlg& dialog, sim::SimKeyboard&) {
            clickElement(dialog, kHelpButton);
            auto* window = qobject_cast<shell::GuideWindow*>(dialog.guideWindow());
            ASSERT_NE(window, nullptr);
            EXPECT_TRUE(window->isVisible());
            EXPECT_TRUE(window->windowTitle().contains(folder.guide));
            EXPECT_TRUE(window->pathLine()->text().contains(folder.guide));
            QTextBrowser* browser = window->browser();
            EXPECT_TRUE(browser->toPlainText().startsWith("Getting started"))
                << browser->toPlainText().toStdString();
            // The image is looked up from the guide's folder, so a null value would mean relative
            // paths were not resolved.
            const QVariant shot =
                browser->document()->resource(QTextDocument::ImageResource, QUrl("shot.png"));
            EXPECT_FALSE(shot.isNull()) << "the guide's image";

            // The link followed inside, from the keyboard.
            browser->setFocus();
            // Tab moves focus to the guide's one link, and Return follows it inside the same
            // browser.
            QTest::keyClick(browser, Qt::Key_Tab);
            QTest::keyClick(browser, Qt::Key_Return);
            EXPECT_TRUE(browser->toPlainText().startsWith("Programming a key"))
                << browser->toPlainText().toStdString();

            // Help again brings back the same window.
            clickElement(dialog, kHelpButton);
            EXPECT_EQ(dialog.guideWindow(), window);
        });
        EXPECT_TRUE(run.prompts.messages.empty());
        // Neither case has a launcher that writes this file.
        EXPECT_FALSE(QFile::exists(folder.launched));
    }
}

TEST(MainWindowHelp, AWorkingLauncherIsGivenTheGuideAndNoWindowOpens) {
    GuideFolder folder;
    // The script writes its first argument, without a newline, into the launched file.
    folder.launcher("printf '%s' \"$1\" > '" + folder.launched.toLocal8Bit() + "'");
    PathOverride path(folder.bin);
    MainRun run;
    run.folder = folder.dir.path();
    run.prompts.documentOpener = [](const std::wstring& p) {
        return shell::launchDocument(QString::fromStdWString(p));
    };
    run([&](TestDlg& dialog, sim::SimKeyboard&) {
        clickElement(dialog, kHelpButton);
        // A working launcher is enough; no guide window is created.
        EXPECT_EQ(dialog.guideWindow(), nullptr);
    });
    EXPECT_TRUE(run.prompts.messages.empty());
    QFile launched(folder.launched);
    ASSERT_TRUE(launched.open(QIODevice::ReadOnly)) << "xdg-open was not run";
    EXPECT_EQ(QString::fromLocal8Bit(launched.readAll()), folder.guide);
}

TEST(MainWindowDevice, WriteReadAndCountersGoThroughTheProgressWindow) {
    FastProgress fast;
    MainRun run;
    // Key 5's press counter is set on the keyboard before start-up, to be read back later.
    run.prepare = [](sim::SimKeyboard& k) { k.setCounter(5, 1234); };
    run([&](TestDlg& dialog, sim::SimKeyboard& keyboard) {
        g_model.keyMode[20][0] = MODE_SINGLE;
        g_model.keyHWCode[20][0] = 7;
        g_model.keysNotWritten = 1;
        // Writing sends the keys and clears the unwritten mark once the keyboard confirms them.
        clickElement(dialog, kWriteKeysButton);
        EXPECT_EQ(lastMessage(run.prompts), L"OK!!");
        EXPECT_EQ(g_model.keysNotWritten, 0);
        EXPECT_FALSE(keyboard.slot(19).empty()); // key 20, top layer

        // Read back into a cleared configuration.
        clickElement(dialog, kClearButton);
        clickElement(dialog, kReadAllButton);
        EXPECT_EQ(lastMessage(run.prompts), L"OK!");
        EXPECT_EQ(g_model.keyMode[20][0], MODE_SINGLE);
        EXPECT_EQ(g_model.keyHWCode[20][0], 7);

        clickElement(dialog, kReadCountersButton);
        EXPECT_EQ(lastMessage(run.prompts), L"OK!");
        EXPECT_EQ(g_model.pressCount[5], 1234);
        g_model.language = "en-US";
        // The panel now shows the read count on the line after the title.
        hover(dialog, centreOf(dialog, keyElementId(5)));
        EXPECT_TRUE(panel(dialog).startsWith(QString("Vanta Programming Software [Ver %1]\n1234\n")
                                                 .arg(platform::projectVersion())));
    });
}

TEST(MainWindowDevice, AWriteCutShortIsReportedAndTheKeysStayUnwritten) {
    FastProgress fast;
    MainRun run;
    run([&](TestDlg& dialog, sim::SimKeyboard& keyboard) {
        g_model.keyMode[20][0] = MODE_SINGLE;
        g_model.keysNotWritten = 1;
        // The keyboard drops off 40 reports after the current count, in the middle of a key write.
        keyboard.setFaults({.disconnectAfter = keyboard.reportsTaken() + 40});
        clickElement(dialog, kWriteKeysButton);
        // A write cut short leaves the mark set, and no message claims success.
        EXPECT_EQ(g_model.keysNotWritten, 1);
        EXPECT_FALSE(run.prompts.messages.empty());
        for (const auto& m : run.prompts.messages)
            EXPECT_NE(m.text, L"OK!!");
    });
}

TEST(MainWindowDevice, LeavingWaitsForACancelledWriteBeforeTheKeyboardCloses) {
    FastProgress fast;
    MainRun run;
    // About two seconds for the 210 reports of a write: long enough to be
    // cancelled on a slow machine.
    run.prepare = [](sim::SimKeyboard& k) { k.setTiming({.latencyUs = 10000}); };
    bool cancelled = false, stillRunning = false;
    run([&](TestDlg& dialog, sim::SimKeyboard&) {
        // Cancels the progress window as soon as it is up.
        QTimer poll;
        QObject::connect(&poll, &QTimer::timeout, [&] {
            auto* progress =
                qobject_cast<shell::CTavoDialogProgress*>(QApplication::activeModalWidget());
            if (!progress || !progress->isVisible())
                return;
            poll.stop();
            cancelled = true;
            QTest::mouseClick(progress, Qt::LeftButton, {}, QPoint(250, 220)); // "Cancel"
        });
        poll.start(20);
        g_model.keysNotWritten = 1;
        clickElement(dialog, kWriteKeysButton);
        // Read right after the cancelled write returns, while the worker may still be finishing
        // its reports.
        stillRunning = g_model.deviceOperationRunning();
        EXPECT_EQ(g_model.keysNotWritten, 1);
        // Esc asks the Exit questions: leave without writing, no profile.
        run.prompts.messageAnswers = {IDYES, IDNO};
        // Escape runs the same Exit questions: Yes leaves with unwritten keys, No skips the
        // profile.
        QTest::keyClick(&dialog, Qt::Key_Escape);
    });
    // Proves the progress window really appeared and was cancelled, so the waiting checked below
    // took place.
    ASSERT_TRUE(cancelled);
    EXPECT_TRUE(stillRunning);
    // Start-up has given the keyboard back only after the worker ended.
    EXPECT_FALSE(g_model.deviceOperationRunning());
    EXPECT_EQ(run.result, QDialog::Accepted);
}

} // namespace
