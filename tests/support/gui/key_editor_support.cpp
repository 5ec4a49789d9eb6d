// SPDX-License-Identifier: GPL-3.0-or-later
#include "tests/support/gui/key_editor_support.h"

#include "model/TavoModel.h"
#include "shell/TavoApp.h"

#include <QApplication>
#include <QDialog>
#include <QElapsedTimer>
#include <QTimer>
#include <QtTest/QSpontaneKeyEvent>
#include <QtTest/QTest>
#include <gtest/gtest.h>

namespace key_editor_test {

// qWaitFor keeps processing events for up to 10 * kGraceMs = 2000 ms, so the program's
// grace-period timers can fire; its result is ignored because with the keyboard present the window
// stays open and the wait simply times out.
void MainDlg::deviceChanged() {
    OnDeviceChange();
    // Present, it returns at the end of the wait with the window still open.
    static_cast<void>(QTest::qWaitFor([this] { return !isVisible(); }, 10 * kGraceMs));
}

void ProgramRun::operator()(const std::function<void(MainDlg&)>& check) {
    // The simulated keyboard lives in this frame; keyboard and attached point to it only while the
    // program runs and are cleared before it is destroyed.
    sim::SimKeyboard own(model);
    if (simulated) {
        keyboard = &own;
        attached = std::make_unique<sim::InProcessKeyboard>(own);
    }
    shell::CTavoApp::Services s;
    s.windows = shell_test::windowFamilies();
    s.prompts = &prompts;
    s.resourceFolder = shell_test::fakeSkinFolder();
    s.runMainWindow = [&](shell::CTavoApp& app) {
        MainDlg dialog(app);
        // Posted with a zero delay, so the check runs once exec's event loop has started; a dialog
        // already closed by then is skipped and checked stays false.
        QTimer::singleShot(0, &dialog, [&] {
            if (!dialog.isVisible())
                return;
            checked = true;
            check(dialog);
            if (dialog.isVisible())
                dialog.done(-1);
        });
        dialog.exec();
    };
    shell::CTavoApp app(s);
    // Set before InitInstance so that start-up's waits already use the short grace period.
    app.keyboardGraceMs = kGraceMs;
    app.InitInstance();
    attached.reset();
    keyboard = nullptr;
    EXPECT_TRUE(checked) << "the main window never ran";
}

CItemList libraryWith(const wchar_t* name, const CItemList& content) {
    CItemList library(9);
    library.SetItem(200000, name);
    library.SetSubList(library.CursorPos, content);
    library.SelectIndex(0);
    return library;
}

// Grabbing paints the editor, which brings the row elements' texts up to date; the image itself is
// discarded, and at throws when a row has no text in the current language.
std::vector<std::wstring> rowTexts(Editor& editor, int firstRowId) {
    shell_test::grabImage(editor);
    std::vector<std::wstring> rows;
    for (int r = 0; r < 9; ++r)
        rows.push_back(editor.element(firstRowId + r)->text.at(g_model.language));
    return rows;
}

std::vector<std::wstring> nineRows(std::vector<std::wstring> names) {
    // Longer lists are cut to nine entries and shorter ones are padded with empty strings.
    names.resize(9);
    return names;
}

bool whileModal(const std::function<void()>& open, const std::function<bool(QDialog&)>& take,
                int waitMs, bool cancel) {
    // The window runs modally inside open: it is driven from a timer.
    QTimer timer;
    // Set up before open because open blocks in the modal loop; the 5 ms timer fires inside that
    // nested loop and polls the active modal dialog.
    timer.setInterval(5);
    QElapsedTimer waited;
    waited.start();
    bool taken = false;
    QObject::connect(&timer, &QTimer::timeout, [&] {
        auto* shown = qobject_cast<QDialog*>(QApplication::activeModalWidget());
        if (!shown || !take(*shown)) {
            // Once waitMs has passed, polling stops; open still runs until the dialog ends by
            // itself.
            if (waited.elapsed() > waitMs)
                timer.stop();
            return;
        }
        timer.stop();
        taken = true;
        if (cancel && shown->isVisible())
            shown->reject();
    });
    timer.start();
    open();
    // Stops the timer as well when open returned before any dialog was taken.
    timer.stop();
    return taken;
}

int editKey(MainDlg& main, int keyIndex, const std::function<void(Editor&)>& drive) {
    int result = shell::IDCANCEL;
    const bool opened = whileModalOf<Editor>(
        [&] { click(main, keyCentre(main, keyIndex)); },
        [&](Editor& editor) {
            // Connected before drive runs, so that an end drive causes is also seen; anything
            // other than IDOK, a cancel by whileModal included, counts as IDCANCEL.
            QObject::connect(&editor, &QDialog::finished, &editor, [&result](int ended) {
                result = ended == shell::IDOK ? shell::IDOK : shell::IDCANCEL;
            });
            drive(editor);
        });
    return opened ? result : -1;
}

void click(QWidget& widget, QPoint p) {
    QTest::mouseClick(&widget, Qt::LeftButton, {}, p);
}

void clickElement(Editor& editor, int id) {
    ASSERT_NE(editor.element(id), nullptr) << id;
    click(editor, editor.centreOf(id));
}

void clickCommand(shell::SkinnedDialog& window, int id) {
    for (const auto& e : window.elements())
        if (e.id == id && !e.isLabel) {
            click(window,
                  QPoint((e.rect.left + e.rect.right) / 2, (e.rect.top + e.rect.bottom) / 2));
            return;
        }
    ADD_FAILURE() << "no element " << id;
}

std::vector<std::wstring> shownTexts(const shell::ScriptedPrompts& prompts) {
    std::vector<std::wstring> all;
    for (const auto& m : prompts.messages)
        all.push_back(m.text);
    return all;
}

// Two passes, so that events posted while the first pass runs are delivered too.
void deliverPosted() {
    QCoreApplication::processEvents();
    QCoreApplication::processEvents();
}

void sendKey(QWidget& target, QEvent::Type type, int qtKey, quint32 scanCode,
             Qt::KeyboardModifiers modifiers, bool autoRepeat) {
    // Incremented for each event, so every event carries a later timestamp than the one before it.
    static quint64 time = 1000;
    QKeyEvent event(type, qtKey, modifiers, scanCode, 0, 0, QString(), autoRepeat);
    event.setTimestamp(++time);
    // As the window system delivers it: with its native codes and no
    // shortcut override made up from the Qt key alone.
    QSpontaneKeyEvent::setSpontaneous(&event);
    QApplication::sendEvent(&target, &event);
    deliverPosted();
}

void tap(QWidget& target, int qtKey, quint32 scanCode, Qt::KeyboardModifiers modifiers) {
    sendKey(target, QEvent::KeyPress, qtKey, scanCode, modifiers);
    sendKey(target, QEvent::KeyRelease, qtKey, scanCode, modifiers);
}

QPoint keyCentre(const shell::CTavoDlg& main, int keyIndex) {
    for (const auto& e : main.elements())
        if (e.keyIndex == keyIndex && e.id > 0)
            return {(e.rect.left + e.rect.right) / 2, (e.rect.top + e.rect.bottom) / 2};
    ADD_FAILURE() << "no key " << keyIndex;
    return {};
}

} // namespace key_editor_test
