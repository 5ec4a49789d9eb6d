// SPDX-License-Identifier: GPL-3.0-or-later
#include "keyeditor/KeyPicker.h"

#include "widgets/DarkWindow.h"

#include <QCoreApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QListView>
#include <QStringListModel>
#include <QVBoxLayout>
#include <algorithm>

namespace shell {

namespace {

// The window's starting size, given to resize() in the constructor; the layout may still change
// it.
constexpr int kWidth = 240;
constexpr int kHeight = 320;
// Between the owner's frame and the window.
constexpr int kGap = 8;

// How well a name matches the typed text; -1 for not at all.
int matchRank(const QString& name, const QString& text) {
    // An empty filter ranks every name 2, so after the stable sort the whole list stays in the
    // keyboard's order. With text "f1", for example, "F1" ranks 0, "F10" ranks 1 and any name that
    // merely contains "f1" ranks 2.
    if (text.isEmpty())
        return 2;
    if (name.compare(text, Qt::CaseInsensitive) == 0)
        return 0;
    if (name.startsWith(text, Qt::CaseInsensitive))
        return 1;
    if (name.contains(text, Qt::CaseInsensitive))
        return 2;
    return -1;
}

// The keys the filter hands on to the list instead of using them itself.
bool isListMove(int key) {
    return key == Qt::Key_Up || key == Qt::Key_Down || key == Qt::Key_PageUp ||
           key == Qt::Key_PageDown;
}

} // namespace

KeyPicker::KeyPicker(std::vector<KeyChoice> choices, QWidget* owner)
    : QDialog(owner), choices_(std::move(choices)), filter_(new QLineEdit(this)),
      list_(new QListView(this)), names_(new QStringListModel(this)) {
    setObjectName("keyPicker");
    darken(*this);
    setWindowModality(Qt::WindowModal);
    setSizeGripEnabled(false);
    filter_->setObjectName("keyPickerFilter");
    filter_->setClearButtonEnabled(true);
    list_->setObjectName("keyPickerList");
    list_->setModel(names_);
    list_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    list_->setSelectionMode(QAbstractItemView::SingleSelection);
    list_->setUniformItemSizes(true);
    // The typing stays in the filter; the list follows its arrow keys.
    list_->setFocusPolicy(Qt::NoFocus);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(6, 6, 6, 6);
    layout->setSpacing(4);
    layout->addWidget(filter_);
    layout->addWidget(list_);
    resize(kWidth, kHeight);
    filter_->installEventFilter(this);
    connect(filter_, &QLineEdit::textChanged, this, [this] { refilter(); });
    connect(list_, &QListView::doubleClicked, this,
            [this](const QModelIndex& index) { choose(index.row()); });
    // Fills the list once, so the choices show before any typing or reset().
    refilter();
}

void KeyPicker::reset(const QString& title, const QString& filterHint) {
    setWindowTitle(title);
    filter_->setPlaceholderText(filterHint);
    filter_->clear();
    refilter();
    filter_->setFocus();
}

// Ranks every choice against the filter text and drops those ranked -1. shown_ maps each listed
// row back to its index in choices_, which currentCode() and choose() rely on. The first row
// becomes current, so Enter takes the best match; on an empty list no row is current.
void KeyPicker::refilter() {
    const QString text = filter_->text();
    std::vector<std::pair<int, std::size_t>> ranked;
    for (std::size_t i = 0; i < choices_.size(); ++i) {
        const int rank = matchRank(QString::fromStdWString(choices_[i].name), text);
        if (rank >= 0)
            ranked.emplace_back(rank, i);
    }
    // The choices are in the keyboard's order: that order holds within a rank.
    std::stable_sort(ranked.begin(), ranked.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });
    shown_.clear();
    QStringList names;
    for (const auto& [rank, i] : ranked) {
        shown_.push_back(i);
        names << QString::fromStdWString(choices_[i].name);
    }
    names_->setStringList(names);
    if (!names.isEmpty())
        list_->setCurrentIndex(names_->index(0));
}

QStringList KeyPicker::shownNames() const {
    return names_->stringList();
}

int KeyPicker::currentCode() const {
    // An invalid index, as after a filter that matches nothing, gives -1.
    const int row = list_->currentIndex().isValid() ? list_->currentIndex().row() : -1;
    if (row < 0 || static_cast<std::size_t>(row) >= shown_.size())
        return -1;
    return choices_[shown_[static_cast<std::size_t>(row)]].code;
}

void KeyPicker::choose(int row) {
    // Rows outside shown_, including the -1 that Enter passes when no row is current, choose
    // nothing and leave the window open.
    if (row < 0 || static_cast<std::size_t>(row) >= shown_.size())
        return;
    const int code = choices_[shown_[static_cast<std::size_t>(row)]].code;
    // The window is accepted before the signal, so it has already closed when the receivers of
    // chosen() run.
    accept();
    Q_EMIT chosen(code);
}

bool KeyPicker::eventFilter(QObject* watched, QEvent* event) {
    // Only key presses in the filter are handled here; everything else goes to QDialog.
    if (watched != filter_ || event->type() != QEvent::KeyPress)
        return QDialog::eventFilter(watched, event);
    auto* key = static_cast<QKeyEvent*>(event);
    if (isListMove(key->key())) {
        // The key is sent to the list again as a new press without modifiers, and the filter never
        // sees it.
        QKeyEvent moved(QEvent::KeyPress, key->key(), Qt::NoModifier);
        QCoreApplication::sendEvent(list_, &moved);
        return true;
    }
    switch (key->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
        choose(list_->currentIndex().isValid() ? list_->currentIndex().row() : -1);
        return true;
    case Qt::Key_Escape:
        reject();
        return true;
    default:
        return QDialog::eventFilter(watched, event);
    }
}

QRect placeBeside(const QRect& owner, const QSize& size, const QRect& screen) {
    const auto within = [&screen](const QRect& r) { return screen.contains(r); };
    // Level with the owner's top, or its left edge, as far as the screen lets it.
    const int top = std::clamp(owner.top(), screen.top(), screen.bottom() - size.height() + 1);
    const int left = std::clamp(owner.left(), screen.left(), screen.right() - size.width() + 1);
    const QRect right({owner.right() + 1 + kGap, top}, size);
    const QRect candidates[] = {
        right,
        {{owner.left() - kGap - size.width(), top}, size},
        {{left, owner.bottom() + 1 + kGap}, size},
        {{left, owner.top() - kGap - size.height()}, size},
    };
    // The first candidate that lies wholly on the screen wins, in the order right, left, below,
    // above.
    for (const QRect& r : candidates)
        if (within(r))
            return r;
    // If no candidate fits, the right-hand place is kept and only its left edge is pulled onto the
    // screen. For example, with screen right 1919 and width 240, a left edge of 1809 becomes 1680.
    // If the window is wider than the screen, the edge stops at screen.left().
    QRect kept = right;
    kept.moveLeft(
        std::max(screen.left(), std::min(right.left(), screen.right() - size.width() + 1)));
    return kept;
}

} // namespace shell
