// SPDX-License-Identifier: GPL-3.0-or-later
// The main window's keycaps on the flat test skins, with the program on an
// in-process simulated keyboard: each key's label follows its assignment on
// the layer shown, an unassigned key shows the skin alone, a key the keyboard
// does not hold yet is marked until it is written, a Vanta's keys are edged
// in their colours, the labels go off from the window's context menu and stay
// off, and each key is drawn again only when what it shows has changed.
#include "tests/support/gui/key_editor_support.h"

#include "layout/ElementIds.h"
#include "mainwindow/KeycapOverlay.h"
#include "model/KeycapText.h"
#include "model/TavoModel.h"
#include "shell/ProgressWorker.h"
#include "shell/UserSettings.h"
#include "tests/support/traits_param.h"

#include <QApplication>
#include <QHelpEvent>
#include <QMenu>
#include <QPlainTextEdit>
#include <QTextBlock>
#include <QTextCursor>
#include <QTimer>
#include <QToolTip>
#include <QtTest/QTest>
#include <gtest/gtest.h>

#include <map>

namespace {

using namespace key_editor_test;
using shell::KeycapOverlay;
using namespace layout::mainwin;

// The flat skins' colours.
const QColor kBackground(60, 60, 60);
const QColor kSelected(0, 0, 220);
const QColor kMark(0xff, 0xb0, 0x3b);
// A point of the window that is on no element.
const QPoint kBackgroundPoint(60, 480);

constexpr int kW = 30; // key index of W, one of the narrow keys

struct NoPauses {
    NoPauses() {
        shell::setProgressSleep([](int) {});
    }
    ~NoPauses() { shell::setProgressSleep(nullptr); }
};

// Every test starts with the labels shown and leaves them so.
struct LabelsShown {
    LabelsShown() { shell::UserSettings::instance().setKeycapLabels(true); }
    ~LabelsShown() { shell::UserSettings::instance().setKeycapLabels(true); }
};

const layout::SkinElement& elementOf(const shell::CTavoDlg& main, int id) {
    for (const auto& e : main.elements())
        if (e.id == id)
            return e;
    static const layout::SkinElement none;
    ADD_FAILURE() << "no element " << id;
    return none;
}

QRect keyRect(const shell::CTavoDlg& main, int key) {
    const auto& r = elementOf(main, layout::keyElementId(key)).rect;
    return QRect(r.left, r.top, r.width(), r.height());
}

// The window as it paints now, with the mouse away from every element (moved
// there as the window system reports a move, as rightClick presses).
QImage shot(MainDlg& main) {
    QTest::mouseMove(main.windowHandle(), kBackgroundPoint);
    return shell_test::grabImage(main);
}

bool allPixels(const QImage& image, QColor colour) {
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (image.pixelColor(x, y) != colour)
                return false;
    return true;
}

// Pixels of the label's light ink.
int inkPixels(const QImage& image) {
    int n = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            const QColor c = image.pixelColor(x, y);
            n += c.red() > 150 && c.green() > 150 && c.blue() > 150;
        }
    return n;
}

QImage labelOf(MainDlg& main, int key) {
    return shot(main).copy(KeycapOverlay::labelArea(keyRect(main, key)));
}

// The tooltip the window shows for a help request at p; empty for none.
QString tipAt(MainDlg& main, QPoint p) {
    QToolTip::hideText();
    QHelpEvent help(QEvent::ToolTip, p, main.mapToGlobal(p));
    QApplication::sendEvent(&main, &help);
    return QToolTip::isVisible() ? QToolTip::text() : QString();
}

QPoint centre(const QRect& r) {
    return r.center();
}

// The window's context menu as a right click at p showed it: its one
// checkable entry, which was chosen from the keyboard when choose says so.
struct MenuSeen {
    bool opened = false;
    QString text;
    bool checked = false;
};

// A right click as the window system reports it, which makes the window's
// context menu request as well.
MenuSeen rightClick(MainDlg& main, QPoint p, bool choose = false) {
    MenuSeen seen;
    shell_test::WhileMenuUp whileUp([&](QMenu& menu) {
        seen.opened = true;
        QAction* checkable = nullptr;
        for (QAction* a : menu.actions())
            if (a->isCheckable()) {
                EXPECT_EQ(checkable, nullptr) << "one checkable entry";
                checkable = a;
            }
        if (!checkable || !choose) {
            menu.close();
            if (checkable) {
                seen.text = checkable->text();
                seen.checked = checkable->isChecked();
            }
            return;
        }
        seen.text = checkable->text();
        seen.checked = checkable->isChecked();
        menu.setActiveAction(checkable);
        QTest::keyClick(&menu, Qt::Key_Return);
    });
    QTest::mouseClick(main.windowHandle(), Qt::RightButton, {}, p);
    return seen;
}

void assign(int key, int layer, int mode, int hw, const CItemList& list = {}) {
    g_model.keyMode[key][layer] = mode;
    g_model.keyHWCode[key][layer] = hw;
    g_model.keyList[key][layer] = list;
}

CItemList items(std::initializer_list<const wchar_t*> texts) {
    CItemList list(9);
    for (const wchar_t* t : texts)
        list.SetItem(list.Count(), t);
    return list;
}

// One assignment of each mode on the space bar, where no label is cut short,
// two of them saying the same: their labels are drawn alike, every other pair
// differently.
TEST(KeycapLabels, FollowTheAssignmentOfEachModeAndItsTooltipTheWholeText) {
    LabelsShown shown;
    constexpr int kSpace = 70;
    const CItemList login = items({L"A Down", L"<30 ms>", L"A UP"});
    const struct Case {
        const char* what;
        int mode;
        int hw;
        CItemList list;
    } cases[] = {
        {"a key", MODE_SINGLE, 58, {}},
        {"the right control key", MODE_SINGLE, 74, {}},
        {"a combination of that key alone", MODE_COMBO, 0, items({L"Right CONTROL"})},
        {"a combination", MODE_COMBO, 0, items({L"Left CONTROL", L"V"})},
        {"a macro of the library", MODE_MACRO, 0, login},
        {"an emulation of no library", MODE_EMULATE, 0, items({L"H", L"I"})},
        {"multimedia", MODE_MULTIMEDIA, 113, {}},
        {"mouse", MODE_MOUSE, 127, {}},
        {"a function", MODE_FUNCTION, 156, {}},
        {"power", MODE_POWER, 76, {}},
    };
    ProgramRun run;
    run([&](MainDlg& main) {
        g_model.language = "en-US";
        g_model.predefinedMacros.SetItem(0, L"Log");
        g_model.predefinedMacros.SetSubList(0, login);
        const QRect space = keyRect(main, kSpace);
        EXPECT_EQ(inkPixels(labelOf(main, kSpace)), 0) << "nothing assigned";
        std::map<QString, QImage> drawn;
        for (const Case& c : cases) {
            assign(kSpace, 0, c.mode, c.hw, c.list);
            const QImage label = labelOf(main, kSpace);
            const QString want = QString::fromStdWString(KeycapLabel(g_model, kSpace, 0));
            ASSERT_FALSE(want.isEmpty()) << c.what;
            EXPECT_EQ(main.keycaps().shownLabel(kSpace, 0), want) << c.what;
            EXPECT_GT(inkPixels(label), 0) << c.what;
            for (const auto& [text, image] : drawn)
                EXPECT_EQ(image == label, text == want)
                    << c.what << " beside " << text.toStdString();
            drawn[want] = label;
            EXPECT_EQ(tipAt(main, centre(space)),
                      QString::fromStdWString(KeycapTip(g_model, kSpace, 0)))
                << c.what;
        }
        EXPECT_EQ(drawn.size(), std::size(cases) - 1) << "the two right controls are one";
        // Nothing of the top layer shows on the other one.
        clickCommand(main, kLayerSwitch);
        EXPECT_EQ(inkPixels(labelOf(main, kSpace)), 0);
        EXPECT_EQ(main.keycaps().shownLabel(kSpace, 1), "");
    });
}

// A label wider than its cap is cut short; the tooltip has it whole.
TEST(KeycapLabels, TooLongForItsCapIsCutShort) {
    LabelsShown shown;
    ProgramRun run;
    run([&](MainDlg& main) {
        g_model.language = "en-US";
        const CItemList login = items({L"A Down", L"A UP"});
        g_model.predefinedMacros.SetItem(0, L"Log in to the server");
        g_model.predefinedMacros.SetSubList(0, login);
        assign(kW, 0, MODE_MACRO, 0, login);
        EXPECT_GT(inkPixels(labelOf(main, kW)), 0);
        const QString shown = main.keycaps().shownLabel(kW, 0);
        ASSERT_TRUE(shown.endsWith(QChar(0x2026))) << shown.toStdString();
        EXPECT_TRUE(QString("Log in to the server").startsWith(shown.chopped(1)));
        EXPECT_TRUE(tipAt(main, centre(keyRect(main, kW))).contains("\"Log in to the server\""));
    });
}

// The local texts on the caps: the word of a macro no library names.
TEST(KeycapLabels, SpeakTheLanguageShown) {
    LabelsShown shown;
    ProgramRun run;
    run([&](MainDlg& main) {
        assign(kW, 0, MODE_MACRO, 0, items({L"B Down", L"B UP"}));
        ASSERT_EQ(g_model.language, "zh-CN");
        const QImage local = labelOf(main, kW);
        EXPECT_EQ(main.keycaps().shownLabel(kW, 0), QString::fromStdWString(L"매크로"));
        clickCommand(main, kLanguageButton);
        ASSERT_EQ(g_model.language, "en-US");
        EXPECT_NE(labelOf(main, kW), local);
        EXPECT_EQ(main.keycaps().shownLabel(kW, 0), "Macro");
    });
}

// A key that was assigned, marked, cleared and written again looks as the
// skin draws it, as does every key that never had anything.
TEST(KeycapLabels, AnUnassignedKeyShowsTheSkinAlone) {
    NoPauses noPauses;
    LabelsShown shown;
    ProgramRun run;
    run([&](MainDlg& main) {
        g_model.language = "en-US";
        const QImage start = shot(main);
        for (int key = 1; key <= 104; ++key)
            ASSERT_TRUE(allPixels(start.copy(keyRect(main, key)), kBackground)) << key;

        assign(kW, 0, MODE_SINGLE, 58);
        EXPECT_FALSE(allPixels(shot(main).copy(keyRect(main, kW)), kSelected));
        assign(kW, 0, MODE_NOT_SET, kW);
        clickCommand(main, kWriteKeysButton);
        const QImage after = shot(main);
        EXPECT_TRUE(allPixels(after.copy(keyRect(main, kW)), kBackground));
        EXPECT_EQ(tipAt(main, centre(keyRect(main, kW))), "");
    });
}

class KeycapMarkOfProduct : public testing::TestWithParam<hwi::DeviceTraits> {};

INSTANTIATE_TEST_SUITE_P(EveryProduct, KeycapMarkOfProduct, testing::ValuesIn(hwi::kDeviceTraits),
                         testing_support::productName);

// An edit marks its key on its own layer until WriteKeys has sent it.
TEST_P(KeycapMarkOfProduct, AChangedKeyIsMarkedUntilWritten) {
    NoPauses noPauses;
    LabelsShown shown;
    ProgramRun run;
    run.model = sim::modelOf(GetParam());
    run([&](MainDlg& main) {
        g_model.language = "en-US";
        const QPoint top = KeycapOverlay::slotMarkAt(keyRect(main, kW));
        const QPoint fn = KeycapOverlay::slotMarkAt(keyRect(main, 1));
        EXPECT_EQ(shot(main).pixelColor(top), kBackground);

        assign(kW, 0, MODE_SINGLE, 58);
        assign(1, 1, MODE_FUNCTION, 156);
        QImage image = shot(main);
        EXPECT_EQ(image.pixelColor(top), kMark);
        EXPECT_EQ(image.pixelColor(fn), kBackground) << "the Fn layer is not shown";
        EXPECT_TRUE(tipAt(main, centre(keyRect(main, kW)))
                        .endsWith("\nNot written to the keyboard yet (WriteKeys)"));
        clickCommand(main, kLayerSwitch);
        EXPECT_EQ(shot(main).pixelColor(fn), kMark);
        clickCommand(main, kLayerSwitch);

        clickCommand(main, kWriteKeysButton);
        ASSERT_EQ(run.prompts.messages.size(), 1u);
        EXPECT_EQ(run.prompts.messages[0].text, L"OK!!");
        image = shot(main);
        EXPECT_EQ(image.pixelColor(top), kSelected);
        EXPECT_FALSE(tipAt(main, centre(keyRect(main, kW))).contains("Not written"));
        clickCommand(main, kLayerSwitch);
        EXPECT_EQ(shot(main).pixelColor(fn), kSelected);

        // Put back as the keyboard holds it, the slot is no longer marked.
        assign(1, 1, MODE_POWER, 76);
        EXPECT_EQ(shot(main).pixelColor(fn), kMark);
        assign(1, 1, MODE_FUNCTION, 156);
        EXPECT_EQ(shot(main).pixelColor(fn), kSelected);
    });
}

class KeycapEdgeOfProduct : public testing::TestWithParam<hwi::DeviceTraits> {};

INSTANTIATE_TEST_SUITE_P(EveryProduct, KeycapEdgeOfProduct, testing::ValuesIn(hwi::kDeviceTraits),
                         testing_support::productName);

// The key's colour edges its cap where the keyboard has a backlight; the
// label reads the same in any colour, and a colour the keyboard does not
// hold yet is edged in dashes.
TEST_P(KeycapEdgeOfProduct, ShowsTheKeysColourWhereTheKeyboardLightsIt) {
    const hwi::DeviceTraits product = GetParam();
    LabelsShown shown;
    ProgramRun run;
    run.model = sim::modelOf(product);
    run([&](MainDlg& main) {
        const QRect w = keyRect(main, kW);
        const QPoint edge = KeycapOverlay::edgeAt(w);
        assign(kW, 0, MODE_SINGLE, 58);
        const QImage plain = shot(main);
        const QImage plainLabel = plain.copy(KeycapOverlay::labelArea(w));
        EXPECT_EQ(plain.pixelColor(edge), kSelected) << "unlit";

        g_model.keyColour[kW] = {255, 0, 0};
        g_model.keyboardHoldsCurrentColours();
        QImage lit = shot(main);
        EXPECT_EQ(lit.pixelColor(edge), product.backlight ? QColor(255, 0, 0) : kSelected);
        EXPECT_EQ(lit.copy(KeycapOverlay::labelArea(w)), plainLabel);
        // The whole left side is edged.
        int red = 0;
        for (int y = w.top() + 8; y < w.bottom() - 8; ++y)
            red += lit.pixelColor(w.left(), y) == QColor(255, 0, 0);
        EXPECT_EQ(red, product.backlight ? w.height() - 17 : 0);

        // A new colour not written yet: dashes of it.
        g_model.keyColour[kW] = {0, 255, 0};
        lit = shot(main);
        int green = 0;
        for (int y = w.top() + 8; y < w.bottom() - 8; ++y)
            green += lit.pixelColor(w.left(), y) == QColor(0, 255, 0);
        if (product.backlight) {
            EXPECT_GT(green, 0);
            EXPECT_LT(green, w.height() - 17);
        } else {
            EXPECT_EQ(green, 0);
            EXPECT_EQ(lit, plain);
        }
    });
}

// The labels go off and on from the window's context menu, on the
// background only; the choice outlives the program's run.
TEST(KeycapLabels, TurnedOffFromTheContextMenuAndRemembered) {
    LabelsShown shown;
    ProgramRun first;
    first([&](MainDlg& main) {
        g_model.language = "en-US";
        assign(kW, 0, MODE_SINGLE, 58);
        const QRect w = keyRect(main, kW);
        const QImage labelled = shot(main);

        // On a key or a button a right click does nothing.
        const auto& save = elementOf(main, kSaveButton).rect;
        for (QPoint p : {centre(w), centre(keyRect(main, 70)), QPoint(save.left + 5, save.top + 5)})
            EXPECT_FALSE(rightClick(main, p, true).opened) << p.x() << "," << p.y();
        EXPECT_EQ(shot(main), labelled);

        const MenuSeen seen = rightClick(main, kBackgroundPoint, true);
        ASSERT_TRUE(seen.opened);
        EXPECT_EQ(seen.text, "Show key labels");
        EXPECT_TRUE(seen.checked);

        const QImage unlabelled = shot(main);
        EXPECT_EQ(inkPixels(unlabelled.copy(KeycapOverlay::labelArea(w))), 0);
        EXPECT_TRUE(allPixels(unlabelled.copy(KeycapOverlay::labelArea(w)), kSelected));
        EXPECT_EQ(unlabelled.pixelColor(KeycapOverlay::slotMarkAt(w)), kMark) << "marks stay";
        EXPECT_EQ(main.keycaps().shownLabel(kW, 0), "");
        EXPECT_FALSE(rightClick(main, kBackgroundPoint).checked);
    });
    EXPECT_FALSE(shell::UserSettings::instance().keycapLabels());

    ProgramRun second;
    second([&](MainDlg& main) {
        g_model.language = "zh-CN";
        assign(kW, 0, MODE_SINGLE, 58);
        EXPECT_FALSE(main.keycapLabels());
        EXPECT_EQ(inkPixels(labelOf(main, kW)), 0);
        const MenuSeen seen = rightClick(main, kBackgroundPoint, true);
        ASSERT_TRUE(seen.opened);
        EXPECT_EQ(seen.text, QString::fromStdWString(L"키 라벨 표시"));
        EXPECT_FALSE(seen.checked);
        EXPECT_GT(inkPixels(labelOf(main, kW)), 0);
    });
    EXPECT_TRUE(shell::UserSettings::instance().keycapLabels());
}

// Repaints draw the keys' images again only for what changed: the key
// edited, a layer shown for the first time, a library name a label uses.
TEST(KeycapLabels, EachKeyIsDrawnAgainOnlyWhenWhatItShowsChanged) {
    LabelsShown shown;
    ProgramRun run;
    run([&](MainDlg& main) {
        g_model.language = "en-US";
        const CItemList login = items({L"A Down", L"A UP"});
        g_model.predefinedMacros.SetItem(0, L"Log");
        g_model.predefinedMacros.SetSubList(0, login);
        g_model.predefinedMacros.SetItem(1, L"Other");
        assign(kW, 0, MODE_MACRO, 0, login);
        shot(main);
        const auto& caps = main.keycaps();
        const int settled = caps.keysDrawn();
        shot(main);
        EXPECT_EQ(caps.keysDrawn(), settled) << "nothing changed";

        assign(5, 0, MODE_SINGLE, 58);
        shot(main);
        EXPECT_EQ(caps.keysDrawn(), settled + 1) << "one key changed";

        g_model.predefinedMacros.SetItem(1, L"Renamed");
        shot(main);
        EXPECT_EQ(caps.keysDrawn(), settled + 1) << "a name no key shows";
        g_model.predefinedMacros.SetItem(0, L"Sign");
        shot(main);
        EXPECT_EQ(caps.keysDrawn(), settled + 2);
        EXPECT_EQ(caps.shownLabel(kW, 0), "Sign");

        clickCommand(main, kLayerSwitch);
        shot(main);
        const int fnShown = caps.keysDrawn();
        EXPECT_GT(fnShown, settled + 2) << "the Fn layer's keys, once";
        clickCommand(main, kLayerSwitch);
        shot(main);
        clickCommand(main, kLayerSwitch);
        shot(main);
        EXPECT_EQ(caps.keysDrawn(), fnShown) << "each layer keeps its keys";
    });
}

// The information panel and the key editor's title name the key and the
// layer a click edits.
TEST(KeycapLabels, ThePanelAndTheEditorNameTheKeyAndTheLayerEdited) {
    const struct {
        const char* language;
        int layer;
        const char* name;
        const char* next; // the line after it
    } cases[] = {
        {"en-US", 0, "A, top layer", "Top layer Key: Not set "},
        {"en-US", 1, "A, Fn layer", "Top layer Key: Not set "},
        {"zh-CN", 1, "A, Fn 레이어", "기본키 설정：미설정 "},
    };
    for (const auto& c : cases) {
        ProgramRun run;
        run([&](MainDlg& main) {
            g_model.language = c.language;
            if (c.layer == 1)
                clickCommand(main, kLayerSwitch);
            const QPoint a = centre(keyRect(main, 43));
            QTest::mouseMove(&main, a + QPoint(1, 1));
            QTest::mouseMove(&main, a);
            shell_test::grabImage(main);
            const QString panel = main.infoPanel()->toPlainText();
            // Under the count, above what the key does on each layer, in view.
            const QStringList lines = panel.split('\n');
            ASSERT_GE(lines.size(), 4) << panel.toStdString();
            EXPECT_EQ(lines[2], QString::fromUtf8(c.name)) << panel.toStdString();
            EXPECT_EQ(lines[3], QString::fromUtf8(c.next));
            QTextCursor line(main.infoPanel()->document()->findBlockByNumber(2));
            EXPECT_TRUE(
                main.infoPanel()->viewport()->rect().contains(main.infoPanel()->cursorRect(line)));
            QString title;
            editKey(main, 43, [&](Editor& editor) { title = editor.windowTitle(); });
            EXPECT_EQ(title, QString::fromUtf8(c.name));
        });
    }
}

} // namespace
