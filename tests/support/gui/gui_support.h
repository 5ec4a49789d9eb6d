// SPDX-License-Identifier: GPL-3.0-or-later
// What the shell's GUI tests share: a QApplication for the whole program
// (on the offscreen platform unless QT_QPA_PLATFORM says otherwise), the
// fake skin library's folder and small image helpers.
#pragma once

#include "layout/SkinElement.h"
#include "widgets/FontTable.h"

#include <QApplication>
#include <QColor>
#include <QImage>
#include <QPixmap>
#include <QString>
#include <QTimer>
#include <QWidget>

class QMenu;
#include <chrono>
#include <functional>
#include <gtest/gtest.h>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

// Readable QStrings in test failures.
inline void PrintTo(const QString& text, std::ostream* out) {
    *out << '"' << text.toStdString() << '"';
}

namespace shell {
class CTavoApp;
class Prompts;
struct WindowFamilies;
} // namespace shell

namespace shell_test {

// The folder holding the fake libVantaCorvRES.so.
QString fakeSkinFolder();
// The IDs the fake skin library handed out (or was asked for) since the last
// call.
std::vector<int> takeRequestedSkinIds();

// One font table for every test window.
const shell::FontTable& testFonts();

QPixmap solidPixmap(int width, int height, QColor colour);
// The widget as it paints now.
QImage grabImage(QWidget& widget);

// Every window the main window opens, as the program wires them.
shell::WindowFamilies windowFamilies();

// Start-up with the fake skins and these prompts; body runs in place of the
// main window, with English texts and the keyboard open.
void runInPlaceOfMainWindow(shell::Prompts& prompts,
                            const std::function<void(shell::CTavoApp&)>& body);

// Hands the popup menu that is up a moment after this is made (the right
// click that opens one comes next) to withMenu; nothing when none is up by
// then. Keep it alive until the click has returned.
class WhileMenuUp {
  public:
    explicit WhileMenuUp(std::function<void(QMenu&)> withMenu);

  private:
    QTimer timer_;
};

layout::SkinElement button(int id, layout::Rect rect);
layout::SkinElement label(int id, layout::Rect rect, layout::LocalText text);

// Runs act on the first widget of type T that opens, from the event loop of
// the dialog under test. A dialog that never shows, or that act failed to
// end, is closed after a few seconds so that the test fails instead of
// hanging.
template <typename T> void whenOpen(std::function<void(T*)> act) {
    auto* timer = new QTimer;
    timer->setInterval(20);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    auto acted = std::make_shared<bool>(false);
    QObject::connect(timer, &QTimer::timeout, [timer, act, deadline, acted] {
        T* found = nullptr;
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* t = qobject_cast<T*>(w); t && t->isVisible())
                found = t;
        const bool late = std::chrono::steady_clock::now() > deadline;
        if (*acted && !found) {
            timer->stop();
            timer->deleteLater();
        } else if (late) {
            ADD_FAILURE() << (*acted ? "the window stayed open" : "no window opened");
            timer->stop();
            timer->deleteLater();
            if (found)
                found->close();
            else if (QWidget* modal = QApplication::activeModalWidget())
                modal->close();
        } else if (found && !*acted) {
            *acted = true;
            act(found);
            if (!found->isVisible()) {
                timer->stop();
                timer->deleteLater();
            }
        }
    });
    timer->start();
}

} // namespace shell_test
