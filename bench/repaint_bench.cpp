// SPDX-License-Identifier: GPL-3.0-or-later
// Repaint benchmark: the main window of each model on the offscreen platform,
// drawn from the real skins of the build's skin library, on a simulated
// keyboard inside the process, with the mouse over a key; the whole window
// repainted many times, the median beside its limit. Each model is measured
// as it starts (nothing assigned) and with every key of both layers assigned
// and coloured, not yet written, so that every keycap draws all it can.
//
//   repaint_bench [--quick] [--runs N]
//     --quick  fewer repaints (a smoke run for CI)
#include "bench/bench_line.h"
#include "mainwindow/TavoDlg.h"
#include "model/TavoModel.h"
#include "shell/ScriptedPrompts.h"
#include "shell/TavoApp.h"

#include "platform/hid.h"
#include "sim/inprocess.h"
#include "sim/sim_keyboard.h"

#include <QApplication>
#include <QCoreApplication>
#include <QMouseEvent>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <initializer_list>
#include <tuple>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

constexpr double kLimitMs = 5;

struct Figures {
    double median = -1, low = -1, high = -1; // median, fastest, 9th decile
};

// Counts the paint events a widget receives, so that every timed repaint is
// known to have painted.
class PaintCounter : public QObject {
  public:
    int paints = 0;

  protected:
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::Paint)
            ++paints;
        return false;
    }
};

Figures figuresOf(std::vector<double> ms) {
    if (ms.empty())
        return {};
    std::sort(ms.begin(), ms.end());
    return {ms[ms.size() / 2], ms.front(), ms[ms.size() * 9 / 10]};
}

// The centre of the space bar, where the mouse rests during the repaints so
// that a key is drawn from the hover image too.
QPoint spaceBar(const shell::CTavoDlg& dialog) {
    for (const auto& e : dialog.elements())
        if (e.keyIndex == 70)
            return QPoint((e.rect.left + e.rect.right) / 2, (e.rect.top + e.rect.bottom) / 2);
    return QPoint(dialog.width() / 2, dialog.height() / 2);
}

// Every slot assigned, the modes taken in turn, named macros, emulations and
// combinations in the libraries, and every key in a colour of its own.
void assignEveryKey() {
    const auto list = [](std::initializer_list<const wchar_t*> items) {
        CItemList l(9);
        for (const wchar_t* item : items)
            l.SetItem(l.Count(), item);
        return l;
    };
    const CItemList combo = list({L"Left CONTROL", L"Left SHIFT", L"C"});
    const CItemList macro = list({L"A Down", L"<30 ms>", L"A UP", L"<30 ms>", L"B Down"});
    const CItemList emulation = list({L"H", L"E", L"L", L"L", L"O"});
    for (auto [library, content, name] :
         {std::tuple{&g_model.predefinedCombos, &combo, L"Copy all"},
          {&g_model.predefinedMacros, &macro, L"Login sequence"},
          {&g_model.predefinedEmulations, &emulation, L"Greeting"}}) {
        library->SetItem(library->Count(), name);
        library->SetSubList(library->Count() - 1, *content);
    }
    for (int k = 1; k < CTavoModel::kKeyRows; ++k) {
        const auto key = static_cast<std::size_t>(k);
        for (std::size_t l = 0; l < CTavoModel::kLayers; ++l) {
            const int mode = 1 + (k + static_cast<int>(l)) % 8;
            g_model.keyMode[key][l] = mode;
            g_model.keyHWCode[key][l] = mode == MODE_MULTIMEDIA ? 110
                                        : mode == MODE_MOUSE    ? 128
                                        : mode == MODE_FUNCTION ? 145
                                        : mode == MODE_POWER    ? 76
                                                                : 1 + k % 104;
            g_model.keyList[key][l] = mode == MODE_COMBO     ? combo
                                      : mode == MODE_MACRO   ? macro
                                      : mode == MODE_EMULATE ? emulation
                                                             : CItemList();
        }
        g_model.keyColour[key] = {(k * 37) % 256, (k * 91) % 256, (k * 53) % 256};
    }
}

// Start-up as the program runs it, then `runs` timed repaints of the shown
// main window, every key assigned when `assigned` says so. False when the
// window could not be shown or a repaint did not paint.
bool measure(sim::Model model, bool assigned, int runs, Figures& out) {
    sim::SimKeyboard keyboard(model);
    sim::InProcessKeyboard attached(keyboard);
    shell::ScriptedPrompts prompts;
    shell::CTavoApp::Services services;
    services.prompts = &prompts;
    services.resourceFolder = QCoreApplication::applicationDirPath();
    bool shown = false;
    services.runMainWindow = [&](shell::CTavoApp& app) {
        shell::CTavoDlg dialog(app);
        dialog.show();
        // The first paint, then the hover and selected images it decodes
        // right after.
        for (int i = 0; i < 20; ++i)
            QCoreApplication::processEvents();
        if (!dialog.isVisible())
            return;
        if (assigned)
            assignEveryKey();
        const QPoint at = spaceBar(dialog);
        QMouseEvent move(QEvent::MouseMove, at, dialog.mapToGlobal(at), Qt::NoButton, Qt::NoButton,
                         Qt::NoModifier);
        QCoreApplication::sendEvent(&dialog, &move);
        // The widget's own synchronous repaint (the window's repaint() only
        // schedules one).
        QWidget& widget = dialog;
        for (int i = 0; i < 5; ++i) // warm: glyph caches, the backing store
            widget.repaint();
        PaintCounter counter;
        dialog.installEventFilter(&counter);
        std::vector<double> ms;
        for (int i = 0; i < runs; ++i) {
            const auto start = Clock::now();
            widget.repaint();
            ms.push_back(std::chrono::duration<double, std::milli>(Clock::now() - start).count());
        }
        dialog.removeEventFilter(&counter);
        if (counter.paints != runs) {
            std::fprintf(stderr, "repaint_bench: %d paints for %d repaints\n", counter.paints,
                         runs);
            return;
        }
        out = figuresOf(std::move(ms));
        shown = true;
        dialog.done(QDialog::Rejected);
    };
    shell::CTavoApp app(services);
    app.InitInstance();
    if (!prompts.messages.empty())
        std::fprintf(stderr, "repaint_bench: %ls\n", prompts.messages.front().text.c_str());
    return shown && app.exitCode() == 0;
}

} // namespace

int main(int argc, char** argv) {
    int runs = 400;
    for (int i = 1; i < argc; ++i) {
        if (!std::strcmp(argv[i], "--quick")) {
            runs = 60;
        } else if (!std::strcmp(argv[i], "--runs") && i + 1 < argc) {
            runs = std::max(1, std::atoi(argv[++i]));
        } else {
            std::fprintf(stderr, "usage: %s [--quick] [--runs N]\n", argv[0]);
            return 2;
        }
    }
    ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
    // Only the simulated keyboard is seen.
    platform::hidSetSystemDevicesEnabled(false);
    ::unsetenv("VANTACORV_SIM");
    QApplication qt(argc, argv);

    std::printf("full repaint of the main window (offscreen, real skins), %d runs each:\n", runs);
    double worst[2] = {0, 0}; // as started, every key assigned
    for (const bool assigned : {false, true}) {
        for (auto [model, name] :
             {std::pair{sim::Model::Vanta, "vanta"}, {sim::Model::Corv, "corv"}}) {
            Figures f;
            if (!measure(model, assigned, runs, f)) {
                std::fprintf(stderr, "repaint_bench: the %s main window was not shown\n", name);
                return 1;
            }
            std::printf("  %-6s %-14s median %6.2f ms  fastest %6.2f ms  9th decile %6.2f ms  "
                        "(limit %.0f ms)\n",
                        name, assigned ? "every key set" : "as started", f.median, f.low, f.high,
                        kLimitMs);
            worst[assigned] = std::max(worst[assigned], f.median);
        }
    }
    bench::print({"main_repaint", worst[0], "ms", -1, "5ms"});
    bench::print({"main_repaint_assigned", worst[1], "ms", -1, "5ms"});
    return std::max(worst[0], worst[1]) <= kLimitMs ? 0 : 2;
}
