// SPDX-License-Identifier: GPL-3.0-or-later
// Every text the windows draw lies inside the rectangle it was given, in
// both text sets: each window's table painted with every text shown, and the
// program's windows as they come up on a simulated keyboard (the keycaps'
// labels, the key editor's pages and modes with their list rows, the
// backlight windows, firmware, progress and the press counts).
#include "tests/support/gui/key_editor_support.h"

#include "backlight/TavoDialogBkLightMultiSelect.h"
#include "backlight/TavoDialogBkLightSettings.h"
#include "firmware/TavoDialogFirmwareUpdate.h"
#include "heatmap/HeatMapPicture.h"
#include "heatmap/HeatMapWindow.h"
#include "hwi/DeviceTraits.h"
#include "layout/ElementIds.h"
#include "layout/WindowLayouts.h"
#include "model/KeycapText.h"
#include "model/TavoModel.h"
#include "shell/ProgressWorker.h"
#include "shell/TavoDialogProgress.h"
#include "widgets/SkinPainter.h"
#include "widgets/TextFit.h"

#include <QApplication>
#include <QImage>
#include <QPainter>
#include <QTimer>
#include <QtTest/QTest>
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <functional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace {

using namespace key_editor_test;
using shell::DrawnText;
using shell::DrawnTextLog;

const char* const kLanguages[] = {"zh-CN", "en-US"};

bool inside(const DrawnText& t) {
    // Fractions of a pixel from the layout's rounding are no overflow.
    return QRectF(t.rect).adjusted(-0.01, -0.01, 0.01, 0.01).contains(t.bounds);
}

std::string describe(const DrawnText& t) {
    std::ostringstream out;
    out << "element " << t.id << " \"" << t.whole.toStdString() << "\" drawn as \""
        << t.shown.toStdString() << "\" at " << t.pixelSize << " px covers (" << t.bounds.left()
        << ", " << t.bounds.top() << ") " << t.bounds.width() << " x " << t.bounds.height()
        << ", its rectangle (" << t.rect.left() << ", " << t.rect.top() << ") " << t.rect.width()
        << " x " << t.rect.height();
    return out.str();
}

// Collects the texts drawn outside their rectangles, per window and text set.
struct Overflows {
    std::vector<std::string> found;
    int drawn = 0;

    // The texts drawn while paint runs; a window that draws none is a fault
    // of the walk.
    void check(const std::string& window, const std::function<void()>& paint) {
        DrawnTextLog log;
        paint();
        EXPECT_FALSE(log.entries.empty()) << window << " drew no text";
        for (const DrawnText& t : log.entries) {
            ++drawn;
            if (!inside(t))
                found.push_back(window + ", " + g_model.language + ": " + describe(t));
        }
    }
    void grab(const std::string& window, QWidget& widget) {
        check(window, [&] { shell_test::grabImage(widget); });
    }
    std::string report() const {
        std::string all;
        for (const std::string& f : found)
            all += f + '\n';
        return all;
    }
};

// Paints a table with every text shown, in the window's own label style, on
// a screen of the given device pixel ratio.
void paintTable(std::vector<layout::SkinElement> elements, const std::string& language,
                shell::SkinLabelStyle style, qreal ratio = 1) {
    for (auto& e : elements)
        e.textVisible = 1;
    shell::SkinPaintState state;
    state.elements = &elements;
    state.fonts = &shell_test::testFonts();
    state.language = language;
    state.labels = style;
    QImage image(QSize(1400, 800) * ratio, QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(ratio);
    QPainter painter(&image);
    shell::paintElements(painter, state);
}

struct Table {
    std::string name;
    std::vector<layout::SkinElement> elements;
    shell::SkinLabelStyle style;
};

// Every skinned window's table: the main window and the key editor's pages
// of both models, progress, firmware, the backlight windows.
std::vector<Table> windowTables() {
    shell::SkinLabelStyle plain;
    shell::SkinLabelStyle centred;
    centred.fixedColours = true;
    centred.alwaysCentred = true;
    std::vector<Table> tables;
    // Device types 1 and 2: a Vanta and a Corv.
    for (int type : {1, 2}) {
        const std::string model = hwi::modelOf(type) == hwi::Model::Corv ? " (Corv)" : " (Vanta)";
        tables.push_back({"main window" + model, layout::mainWindowElements(type), plain});
        for (int page = 1; page <= layout::kKeyEditorPages; ++page)
            tables.push_back({"key editor page " + std::to_string(page) + model,
                              layout::keyEditorElements(page, type), plain});
    }
    tables.push_back({"progress", layout::progressElements(), centred});
    tables.push_back({"firmware", layout::firmwareElements(), centred});
    tables.push_back({"backlight", layout::backlightElements(), plain});
    tables.push_back({"multi-key selection", layout::multiSelectElements(), plain});
    return tables;
}

TEST(WindowTexts, EveryTableTextFitsItsRectangleInBothTextSets) {
    const std::vector<Table> tables = windowTables();
    Overflows overflows;
    const std::string kept = g_model.language;
    for (const char* language : kLanguages) {
        g_model.language = language;
        for (const Table& t : tables)
            overflows.check(t.name, [&] { paintTable(t.elements, language, t.style); });
    }
    g_model.language = kept;
    EXPECT_EQ(overflows.found.size(), 0u) << overflows.report();
    EXPECT_GT(overflows.drawn, 200);
}

// A label's text (a tab's, a button's caption) never runs onto a clickable
// element beside it on its row, only the one it lies on: in every window,
// both text sets, at scale 1 and 1.5.
TEST(WindowTexts, NoLabelRunsOntoANeighbouringTabOrButton) {
    const std::vector<Table> tables = windowTables();
    std::vector<std::string> found;
    int labels = 0;
    const std::string kept = g_model.language;
    for (const qreal ratio : {1.0, 1.5})
        for (const char* language : kLanguages) {
            g_model.language = language;
            for (const Table& t : tables) {
                DrawnTextLog log;
                paintTable(t.elements, language, t.style, ratio);
                for (const DrawnText& d : log.entries) {
                    const layout::SkinElement* label = nullptr;
                    for (const auto& e : t.elements)
                        if (e.isLabel && e.id == d.id && shell::toQRect(e.rect).contains(d.rect))
                            label = &e;
                    if (!label)
                        continue; // a list row's own text
                    ++labels;
                    const int x = (label->rect.left + label->rect.right) / 2;
                    const int y = (label->rect.top + label->rect.bottom) / 2;
                    for (const auto& c : t.elements) {
                        if (c.id < 1 || c.isLabel || c.rect.contains(x, y))
                            continue;
                        // Its neighbours on its row: the next tab, the next
                        // button.
                        const int shared = std::min(c.rect.bottom, label->rect.bottom) -
                                           std::max(c.rect.top, label->rect.top);
                        if (2 * shared < std::min(c.rect.height(), label->rect.height()))
                            continue;
                        const QRectF overlap = QRectF(shell::toQRect(c.rect)).intersected(d.bounds);
                        if (overlap.width() > 0.5 && overlap.height() > 0.5)
                            found.push_back(t.name + ", " + language + ", scale " +
                                            std::to_string(ratio) + ": " + describe(d) +
                                            " runs onto element " + std::to_string(c.id));
                    }
                }
            }
        }
    g_model.language = kept;
    std::string all;
    for (const std::string& f : found)
        all += f + '\n';
    EXPECT_TRUE(found.empty()) << all;
    EXPECT_GT(labels, 200);
}

// Runs open (a click that opens a modal window of type W) and act in the
// window once it is up; a window act leaves open is closed when close says so.
template <typename W>
void onModal(const std::function<void()>& open, const std::function<void(W&)>& act,
             bool close = true) {
    EXPECT_TRUE(whileModalOf<W>(open, act, close))
        << W::staticMetaObject.className() << " never opened";
}

// Every key given something to show, of the kinds that have labels: single
// keys, media, mouse, function and power keys.
void assignEveryKey() {
    for (int key = 1; key < CTavoModel::kKeyRows; ++key) {
        int mode = MODE_SINGLE;
        int code = key;
        switch (key % 5) {
        case 1:
            mode = MODE_MULTIMEDIA;
            code = 108 + key % 18;
            break;
        case 2:
            mode = MODE_MOUSE;
            code = 126 + key % 9;
            break;
        case 3:
            mode = MODE_FUNCTION;
            code = 135 + key % 41;
            break;
        case 4:
            mode = MODE_POWER;
            code = 75 + key % 3;
            break;
        }
        g_model.keyMode[key][0] = mode;
        g_model.keyHWCode[key][0] = code;
    }
}

void clearEveryKey() {
    for (int key = 1; key < CTavoModel::kKeyRows; ++key)
        g_model.keyMode[key][0] = MODE_NOT_SET;
}

TEST(WindowTexts, EveryWindowOfTheProgramDrawsItsTextsInsideTheirRectangles) {
    using namespace layout;
    Overflows overflows;
    // Long enough for the progress window to be seen.
    shell::setProgressSleep(
        [](int) { std::this_thread::sleep_for(std::chrono::milliseconds(20)); });
    ProgramRun run;
    run([&](MainDlg& main) {
        for (const char* language : kLanguages) {
            g_model.language = language;
            const std::string in = std::string(" in ") + language;

            // The keycaps draw a label anew only when it changes.
            clearEveryKey();
            shell_test::grabImage(main);
            assignEveryKey();
            overflows.grab("main window with keycap labels", main);

            // List rows with names longer than they are.
            g_model.predefinedCombos = libraryWith(
                L"A combination named at much greater length than its row", CItemList(9));
            g_model.predefinedMacros =
                libraryWith(L"매크로 이름이 목록의 줄보다 훨씬 긴 경우의 매크로", CItemList(9));
            g_model.predefinedEmulations =
                libraryWith(L"An emulation whose name does not fit its row", CItemList(9));
            editKey(main, 20, [&](Editor& editor) {
                for (int page = 1; page <= kKeyEditorPages; ++page) {
                    clickElement(editor, keyeditor::pageTab(page));
                    const std::string name = "key editor page " + std::to_string(page);
                    if (page == 1) {
                        clickElement(editor, keyeditor::kSingleModeButton);
                        overflows.grab(name + ", single key", editor);
                        clickElement(editor, keyeditor::kComboModeButton);
                        overflows.grab(name + ", combination", editor);
                    } else {
                        overflows.grab(name, editor);
                    }
                }
            });

            onModal<shell::CTavoDialogBkLightSettings>(
                [&] { clickCommand(main, mainwin::kBacklightButton); },
                [&](shell::CTavoDialogBkLightSettings& settings) {
                    overflows.grab("backlight settings", settings);
                    onModal<shell::CTavoDialogBkLightMultiSelect>(
                        [&] { clickCommand(settings, backlightwin::kMultiKeyButton); },
                        [&](shell::CTavoDialogBkLightMultiSelect& selection) {
                            overflows.grab("multi-key selection", selection);
                        });
                });

            onModal<shell::CTavoDialogFirmwareUpdate>(
                [&] { clickCommand(main, mainwin::kFirmwareButton); },
                [&](shell::CTavoDialogFirmwareUpdate& firmware) {
                    overflows.grab("firmware update", firmware);
                });

            // The read goes on to its end once seen.
            onModal<shell::CTavoDialogProgress>(
                [&] { clickCommand(main, mainwin::kReadAllButton); },
                [&](shell::CTavoDialogProgress& progress) { overflows.grab("progress", progress); },
                false);
            shell::waitForDeviceOperations();
            QCoreApplication::processEvents();

            clearEveryKey();
            clickCommand(main, mainwin::kReadCountersButton);
            auto* counts = main.findChild<shell::HeatMapWindow*>();
            ASSERT_NE(counts, nullptr) << "no press counts" << in;
            overflows.grab("press counts", *counts->picture());
            delete counts;
        }
    });
    shell::setProgressSleep(nullptr);
    EXPECT_EQ(overflows.found.size(), 0u) << overflows.report();
    EXPECT_GT(overflows.drawn, 300);
}

// Every window has a title of its own in the window manager, in the
// program's language (the backlight and firmware windows were titled with the
// program's file name), and the key editor's caption names the key and layer
// it edits, as its title does.
TEST(WindowTexts, EveryWindowHasATitleOfItsOwnAndTheKeyEditorsCaptionNamesItsKey) {
    using namespace layout;
    const struct {
        const char* language;
        const char* backlight;
        const char* firmware;
    } cases[] = {
        {"en-US", "Vanta - BackLight Settings", "Vanta - Firmware Update"},
        {"zh-CN", "Vanta - LED 관리패널", "Vanta - 펌웨어 업데이트"},
    };
    ProgramRun run;
    run([&](MainDlg& main) {
        for (const auto& c : cases) {
            g_model.language = c.language;
            onModal<shell::CTavoDialogBkLightSettings>(
                [&] { clickCommand(main, mainwin::kBacklightButton); },
                [&](shell::CTavoDialogBkLightSettings& settings) {
                    EXPECT_EQ(settings.windowTitle(), QString::fromUtf8(c.backlight));
                });
            onModal<shell::CTavoDialogFirmwareUpdate>(
                [&] { clickCommand(main, mainwin::kFirmwareButton); },
                [&](shell::CTavoDialogFirmwareUpdate& firmware) {
                    EXPECT_EQ(firmware.windowTitle(), QString::fromUtf8(c.firmware));
                });
            editKey(main, 20, [&](Editor& editor) {
                const std::wstring named = KeyOnLayerName(20, g_model.currentLayer, c.language);
                EXPECT_EQ(editor.windowTitle(), QString::fromStdWString(named));
                bool captioned = false;
                for (auto e : editor.elements())
                    if (e.id == keyeditor::kTitleLabel && e.isLabel) {
                        EXPECT_EQ(textFor(e.text, c.language), named) << c.language;
                        captioned = true;
                    }
                EXPECT_TRUE(captioned);
            });
        }
    });
}

} // namespace
