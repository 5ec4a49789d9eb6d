// SPDX-License-Identifier: GPL-3.0-or-later
// The key list of the key editor's first page: a small window of its own that
// offers every key a key can be given as a single key, by name, so that keys
// the user cannot press (missing from the user's keyboard, or taken by the
// desktop before any program hears them) can be chosen too. Typing filters
// the list (any part of a name, in either case; a name equal to the text
// comes first, then names that start with it, then the rest, each in the
// keyboard's order); Up, Down, Page Up and Page Down move in the list while
// the typing stays in the filter; Enter or a double click chooses; Esc
// closes the window without a choice.
#pragma once

#include "model/SingleKeyChoices.h"

#include <QDialog>
#include <QRect>
#include <QStringList>
#include <vector>

class QLineEdit;
class QListView;
class QStringListModel;

namespace shell {

class KeyPicker final : public QDialog {
    Q_OBJECT
  public:
    KeyPicker(std::vector<KeyChoice> choices, QWidget* owner);

    // The whole list again, the filter empty and the first row current, with
    // the window's texts in the language of the moment.
    void reset(const QString& title, const QString& filterHint);

    QLineEdit* filterEdit() const { return filter_; }
    QListView* listView() const { return list_; }
    // The names listed now, in order.
    QStringList shownNames() const;
    // The key code of the current row; -1 for none.
    int currentCode() const;

  Q_SIGNALS:
    // A key was chosen; the window has closed.
    void chosen(int keyCode);

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    void refilter();
    void choose(int row);

    std::vector<KeyChoice> choices_;
    std::vector<std::size_t> shown_; // the choices listed, by row
    QLineEdit* filter_;
    QListView* list_;
    QStringListModel* names_;
};

// Where a window of this size goes so that it covers none of the owner's
// frame: to its right where the screen has room, else to its left, below or
// above it; on a screen too small for any of these, to its right as far as
// the screen lets it. Beside the owner it starts level with its top, kept
// on the screen.
QRect placeBeside(const QRect& owner, const QSize& size, const QRect& screen);

} // namespace shell
