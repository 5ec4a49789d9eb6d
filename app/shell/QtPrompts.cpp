// SPDX-License-Identifier: GPL-3.0-or-later
#include "shell/QtPrompts.h"

#include "shell/DocumentLauncher.h"
#include "widgets/ColorRef.h"
#include "widgets/DarkWindow.h"

#include <QColorDialog>
#include <QCursor>
#include <QFileDialog>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>

namespace shell {

namespace {

// Wraps std::wstring to QString conversion so the dialogs below can take the requests' wide texts
// directly.
QString qs(const std::wstring& text) {
    return QString::fromStdWString(text);
}

// Icon::None, and any value the switch does not list, fall through to QMessageBox::NoIcon.
QMessageBox::Icon qtIcon(Icon icon) {
    switch (icon) {
    case Icon::Information:
        return QMessageBox::Information;
    case Icon::Question:
        return QMessageBox::Question;
    case Icon::Warning:
        return QMessageBox::Warning;
    case Icon::Error:
        return QMessageBox::Critical;
    case Icon::None:
        break;
    }
    return QMessageBox::NoIcon;
}

// Only red, green and blue are kept; the colour's alpha is dropped.
layout::ColorRef toColorRef(const QColor& c) {
    return layout::rgb(c.red(), c.green(), c.blue());
}

} // namespace

QStringList qtNameFilters(const std::wstring& filter) {
    QStringList out;
    for (const auto& f : parseFileFilter(filter)) {
        QStringList patterns;
        for (const auto& p : f.patterns)
            patterns << qs(p);
        out << qs(f.description) + QStringLiteral(" (") + patterns.join(' ') + QStringLiteral(")");
    }
    return out;
}

int QtPrompts::message(const MessageRequest& request) {
    return showMessage(request, nullptr, 0);
}

int QtPrompts::messageUntil(const MessageRequest& request, const std::function<bool()>& ended,
                            int pollMs) {
    // Asked once before any box is built, so a condition that already holds returns 0 without
    // showing anything.
    if (ended())
        return 0;
    return showMessage(request, &ended, pollMs);
}

int QtPrompts::showMessage(const MessageRequest& request, const std::function<bool()>* ended,
                           int pollMs) {
    QMessageBox box(qtIcon(request.icon), qs(request.caption), qs(request.text),
                    QMessageBox::NoButton, parent_);
    darken(box);
    switch (request.buttons) {
    // With Ok as the escape button, Esc and the window's close click Ok, so the answer is IDOK.
    case Buttons::Ok:
        box.setStandardButtons(QMessageBox::Ok);
        box.setEscapeButton(QMessageBox::Ok);
        break;
    case Buttons::OkCancel:
        box.setStandardButtons(QMessageBox::Ok | QMessageBox::Cancel);
        break;
    case Buttons::YesNo:
        // Esc and the box's close answer neither: a Cancel nobody sees takes
        // them (without an escape button the box would refuse its close, and
        // Qt would take No for one).
        box.setStandardButtons(QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel);
        box.button(QMessageBox::Cancel)->hide();
        box.setEscapeButton(QMessageBox::Cancel);
        break;
    // Qt takes Cancel as the escape button here; Esc, close and Cancel all reach the default case
    // and are answered by closedAnswer.
    case Buttons::YesNoCancel:
        box.setStandardButtons(QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel);
        break;
    }
    // The timer and the lambda's captured references live on this stack frame; they stay valid
    // because exec() runs and returns inside this function.
    QTimer poll;
    bool endedByProgram = false;
    if (ended) {
        QObject::connect(&poll, &QTimer::timeout, &box, [&] {
            if ((*ended)()) {
                endedByProgram = true;
                poll.stop();
                // done(0) ends exec(); endedByProgram then makes the answer 0 whatever button
                // state the box is left in.
                box.done(0);
            }
        });
        poll.start(pollMs);
    }
    box.exec();
    if (endedByProgram)
        return 0;
    // Only Ok, Yes and No map to a button id; every other outcome, the hidden Cancel included, is
    // answered by closedAnswer.
    switch (box.standardButton(box.clickedButton())) {
    case QMessageBox::Ok:
        return IDOK;
    case QMessageBox::Yes:
        return IDYES;
    case QMessageBox::No:
        return IDNO;
    default:
        break;
    }
    return closedAnswer(request.buttons);
}

std::optional<std::wstring> QtPrompts::file(const FileRequest& request) {
    QFileDialog dialog(parent_);
    darken(dialog);
    dialog.setAcceptMode(request.save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
    // A save accepts a name that does not exist yet; an open only accepts an existing file.
    dialog.setFileMode(request.save ? QFileDialog::AnyFile : QFileDialog::ExistingFile);
    dialog.setOption(QFileDialog::HideNameFilterDetails);
    const QStringList filters = qtNameFilters(request.filter);
    if (!filters.isEmpty())
        dialog.setNameFilters(filters);
    if (!request.defaultExtension.empty())
        dialog.setDefaultSuffix(qs(request.defaultExtension));
    if (!request.initialName.empty())
        dialog.selectFile(qs(request.initialName));
    // A rejected dialog or an empty selection gives no path; otherwise the first selected file is
    // the answer.
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return std::nullopt;
    return dialog.selectedFiles().front().toStdWString();
}

std::optional<layout::ColorRef> QtPrompts::colour(ColourRequest& request) {
    for (int i = 0; i < 16; ++i)
        QColorDialog::setCustomColor(i, fromColorRef(request.custom[i]));
    QColorDialog dialog(fromColorRef(request.initial), parent_);
    darken(dialog);
    const bool chosen = dialog.exec() == QDialog::Accepted;
    for (int i = 0; i < 16; ++i)
        request.custom[i] = toColorRef(QColorDialog::customColor(i));
    if (!chosen)
        return std::nullopt;
    return toColorRef(dialog.selectedColor());
}

namespace {

// Recursive: an item with children becomes a submenu and carries no id of its own; only leaf
// actions hold their id in the action's data.
void addItems(QMenu& menu, const std::vector<MenuItem>& items) {
    for (const auto& item : items) {
        if (item.items.empty())
            menu.addAction(qs(item.text))->setData(item.id);
        else
            addItems(*menu.addMenu(qs(item.text)), item.items);
    }
}

} // namespace

int QtPrompts::menu(const std::vector<MenuItem>& items) {
    QMenu menu(parent_);
    addItems(menu, items);
    QAction* chosen = menu.exec(QCursor::pos());
    // A dismissed menu returns no action, which gives 0.
    return chosen ? chosen->data().toInt() : 0;
}

// The result is launchDocument's, passed on unchanged.
bool QtPrompts::openDocument(const std::wstring& path) {
    return launchDocument(QString::fromStdWString(path));
}

} // namespace shell
