// SPDX-License-Identifier: GPL-3.0-or-later
// Key editor opening: from the click on a key of the main window to the key
// editor's first paint, on the offscreen platform with the build's real skins
// and a simulated keyboard inside the process. Each run is a process of its
// own, so that every first open is cold (the editor's skin images are decoded
// on first use); a second open in the same process is timed beside it.
//
//   editor_open_bench [--quick] [--runs N]
#include "bench/bench_line.h"
#include "keyeditor/KeyHookFeed.h"
#include "keyeditor/KeyMapSettings.h"
#include "mainwindow/TavoDlg.h"
#include "model/TavoModel.h"
#include "shell/ScriptedPrompts.h"
#include "shell/TavoApp.h"

#include "platform/hid.h"
#include "sim/inprocess.h"
#include "sim/sim_keyboard.h"

#include <QApplication>
#include <QMouseEvent>
#include <QTimer>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;
constexpr double kBudgetMs = 50;

// Keeps the time at which the key editor's first paint has finished (the
// filter sees the paint event before the editor handles it; a zero timer
// runs once it has) and then ends the editor.
class FirstPaint : public QObject {
  public:
    Clock::time_point painted{};
    bool seen = false;

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Paint && !seen) {
            if (auto* editor = qobject_cast<shell::CTavoDialogKeyMapSettings*>(watched)) {
                seen = true;
                QTimer::singleShot(0, editor, [this, editor] {
                    painted = Clock::now();
                    editor->done(shell::IDCANCEL);
                });
            }
        }
        return false;
    }
};

// The offscreen platform says at every skinned window that it draws no
// window shapes; that is known and not what is measured.
void quietShapeWarning(QtMsgType type, const QMessageLogContext&, const QString& text) {
    if (!text.contains(QLatin1String("window masks")))
        std::fprintf(stderr, "%s%s\n", type == QtWarningMsg ? "warning: " : "", qPrintable(text));
}

QPoint keyCentre(const shell::CTavoDlg& dialog, int keyIndex) {
    for (const auto& e : dialog.elements())
        if (e.keyIndex == keyIndex)
            return QPoint((e.rect.left + e.rect.right) / 2, (e.rect.top + e.rect.bottom) / 2);
    return {};
}

// Clicks key A and returns the milliseconds to the editor's first paint, or
// a negative value when it did not open.
double openOnce(shell::CTavoDlg& dialog) {
    g_model.ignoreClicks = 0;
    const QPoint at = keyCentre(dialog, 43);
    FirstPaint filter;
    qApp->installEventFilter(&filter);
    QMouseEvent press(QEvent::MouseButtonPress, at, dialog.mapToGlobal(at), Qt::LeftButton,
                      Qt::LeftButton, Qt::NoModifier);
    QMouseEvent release(QEvent::MouseButtonRelease, at, dialog.mapToGlobal(at), Qt::LeftButton,
                        Qt::NoButton, Qt::NoModifier);
    const auto start = Clock::now();
    QCoreApplication::sendEvent(&dialog, &press);
    // The editor runs modally inside the release's handler until it ends.
    QCoreApplication::sendEvent(&dialog, &release);
    qApp->removeEventFilter(&filter);
    if (!filter.seen || filter.painted == Clock::time_point{})
        return -1;
    return std::chrono::duration<double, std::milli>(filter.painted - start).count();
}

// One process's figures: the cold open, then a warm one.
struct Run {
    double cold = -1, warm = -1;
};

Run measureInThisProcess(int argc, char** argv) {
    ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
    platform::hidSetSystemDevicesEnabled(false);
    ::unsetenv("VANTACORV_SIM");
    qInstallMessageHandler(quietShapeWarning);
    QApplication qt(argc, argv);
    sim::SimKeyboard keyboard(sim::Model::Vanta);
    sim::InProcessKeyboard attached(keyboard);
    shell::ScriptedPrompts prompts;
    shell::CTavoApp::Services services;
    services.windows.keyEditor = &shell::runKeyEditor;
    services.windows.makeHookFeed = &shell::makeKeyHookFeed;
    services.prompts = &prompts;
    services.resourceFolder = QCoreApplication::applicationDirPath();
    Run run;
    services.runMainWindow = [&](shell::CTavoApp& app) {
        shell::CTavoDlg dialog(app);
        dialog.show();
        for (int i = 0; i < 20; ++i)
            QCoreApplication::processEvents();
        if (!dialog.isVisible())
            return;
        run.cold = openOnce(dialog);
        run.warm = openOnce(dialog);
        dialog.done(QDialog::Rejected);
    };
    shell::CTavoApp app(services);
    app.InitInstance();
    if (!prompts.messages.empty())
        std::fprintf(stderr, "editor_open_bench: %ls\n", prompts.messages.front().text.c_str());
    return run;
}

double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

} // namespace

int main(int argc, char** argv) {
    int runs = 7;
    for (int i = 1; i < argc; ++i) {
        if (!std::strcmp(argv[i], "--quick")) {
            runs = 1;
        } else if (!std::strcmp(argv[i], "--runs") && i + 1 < argc) {
            runs = std::max(1, std::atoi(argv[++i]));
        } else {
            std::fprintf(stderr, "usage: %s [--quick] [--runs N]\n", argv[0]);
            return 2;
        }
    }
    std::vector<double> cold, warm;
    for (int i = 0; i < runs; ++i) {
        int fds[2];
        if (::pipe(fds) != 0)
            return 2;
        const pid_t pid = ::fork();
        if (pid == 0) {
            ::close(fds[0]);
            const Run run = measureInThisProcess(argc, argv);
            const bool ok = ::write(fds[1], &run, sizeof run) == sizeof run;
            ::_exit(ok ? 0 : 1);
        }
        ::close(fds[1]);
        Run run;
        const bool got = pid > 0 && ::read(fds[0], &run, sizeof run) == sizeof run;
        ::close(fds[0]);
        int status = 0;
        if (pid > 0)
            ::waitpid(pid, &status, 0);
        if (!got || run.cold < 0 || run.warm < 0) {
            std::fprintf(stderr, "editor_open_bench: the key editor did not open\n");
            return 1;
        }
        cold.push_back(run.cold);
        warm.push_back(run.warm);
    }
    const double c = median(cold), w = median(warm);
    std::printf("key editor, click to first paint (offscreen, real skins), median of %d runs:\n",
                runs);
    std::printf("  first open  %7.2f ms  (budget %.0f ms)\n", c, kBudgetMs);
    std::printf("  second open %7.2f ms\n", w);
    bench::print({"editor_open", c, "ms", -1, "50ms"});
    return c <= kBudgetMs ? 0 : 2;
}
