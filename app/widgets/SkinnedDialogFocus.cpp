// SPDX-License-Identifier: GPL-3.0-or-later
// The keyboard focus of a skinned window among its drawn elements and its
// child widgets, the keys that act on the focused element and the mark drawn
// around it.
#include "widgets/ElementFocus.h"
#include "widgets/ElementNames.h"
#include "widgets/FocusMark.h"
#include "widgets/SkinAccessible.h"
#include "widgets/SkinnedDialog.h"

#include <QContextMenuEvent>
#include <QCoreApplication>
#include <QKeyEvent>
#include <QPainter>
#include <QPointer>
#include <algorithm>

namespace shell {

namespace {

QRect markRect(const layout::SkinElement& e) {
    return QRect(QPoint(e.rect.left, e.rect.top), QPoint(e.rect.right - 1, e.rect.bottom - 1));
}

} // namespace

bool SkinnedDialog::elementFocusable(int index) const {
    return index >= 0 && index < static_cast<int>(elements_.size()) &&
           focusableElement(elements_[static_cast<std::size_t>(index)], unfocusable_);
}

int SkinnedDialog::focusedElement() const {
    const QWidget* focus = focusWidget();
    if (focus && focus != this)
        return -1;
    return elementFocusable(focusIndex_) ? focusIndex_ : -1;
}

void SkinnedDialog::updateMark(int index) {
    if (index >= 0 && index < static_cast<int>(elements_.size()))
        update(markRect(elements_[static_cast<std::size_t>(index)]));
}

void SkinnedDialog::focusElement(int index) {
    if (index >= 0 && !elementFocusable(index))
        return;
    updateMark(focusIndex_);
    focusIndex_ = index;
    if (index < 0)
        return;
    if (focusWidget() != this)
        setFocus(Qt::TabFocusReason);
    updateMark(index);
    announceElementFocus(*this, index);
}

void SkinnedDialog::pressElement(int index) {
    if (!elementFocusable(index))
        return;
    const int id = elements_[static_cast<std::size_t>(index)].id;
    // The click may end the window or change its elements (another page):
    // the focus stays on the element only while it is still there.
    const QPointer<SkinnedDialog> alive(this);
    onCommand(id);
    if (alive && focusIndex_ == index && !elementFocusable(index)) {
        updateMark(index);
        focusIndex_ = -1;
    }
}

std::wstring SkinnedDialog::elementName(int index) const {
    if (index < 0 || index >= static_cast<int>(elements_.size()))
        return {};
    const int id = elements_[static_cast<std::size_t>(index)].id;
    const std::string lang = language();
    std::wstring name = elementNameIn(elements_, static_cast<std::size_t>(index), lang);
    if (name.empty())
        for (const auto& [named, text] : names_)
            if (named == id)
                return text.in(lang);
    return name;
}

std::wstring SkinnedDialog::elementDescription(int) const {
    return {};
}

std::vector<SkinnedDialog::FocusStop> SkinnedDialog::focusStops() const {
    std::vector<FocusStop> found;
    std::vector<layout::Rect> rects;
    // An element mostly under a child widget shown over it (the rows a
    // page's text box covers) can be neither seen nor clicked: no stop.
    std::vector<QRect> covers;
    for (QObject* child : children())
        if (auto* w = qobject_cast<QWidget*>(child); w && !w->isWindow() && w->isVisible())
            covers.push_back(w->geometry());
    const auto covered = [&](const layout::Rect& r) {
        const QRect area(r.left, r.top, r.width(), r.height());
        const auto size = [](const QRect& q) { return q.width() * q.height(); };
        return std::any_of(covers.begin(), covers.end(), [&](const QRect& c) {
            return 4 * size(c.intersected(area)) >= 3 * size(area);
        });
    };
    for (int index : elementFocusOrder(elements_, unfocusable_)) {
        const layout::Rect& r = elements_[static_cast<std::size_t>(index)].rect;
        if (covered(r))
            continue;
        found.push_back({index, nullptr});
        rects.push_back(r);
    }
    // The child widgets that take focus by Tab, where they are on the window.
    int guard = 0;
    for (QWidget* w = nextInFocusChain(); w && w != this && guard < 1000;
         w = w->nextInFocusChain(), ++guard)
        if (w->window() == this && w->isVisible() && w->isEnabled() && !w->focusProxy() &&
            (w->focusPolicy() & Qt::TabFocus)) {
            found.push_back({-1, w});
            const QRect r(w->mapTo(this, QPoint(0, 0)), w->size());
            rects.push_back({r.left(), r.top(), r.right() + 1, r.bottom() + 1});
        }
    // All of them as the screen shows them: left to right, top to bottom.
    std::vector<FocusStop> stops;
    for (int at : readingOrder(rects))
        stops.push_back(found[static_cast<std::size_t>(at)]);
    return stops;
}

bool SkinnedDialog::focusNextPrevChild(bool next) {
    QWidget* focus = focusWidget();
    // A child being hidden or disabled hands its focus on as it always did:
    // only Tab takes the focus to an element, where Enter would press it.
    if (focus && focus != this && (focus->isHidden() || !focus->isVisible() || !focus->isEnabled()))
        return QDialog::focusNextPrevChild(next);
    const std::vector<FocusStop> stops = focusStops();
    if (stops.empty())
        return false;
    const int count = static_cast<int>(stops.size());
    int at = -1;
    for (int i = 0; i < count && at < 0; ++i) {
        const FocusStop& stop = stops[static_cast<std::size_t>(i)];
        if (stop.widget ? focus && (focus == stop.widget || stop.widget->isAncestorOf(focus))
                        : (!focus || focus == this) && stop.element == focusIndex_)
            at = i;
    }
    const int to = at < 0 ? (next ? 0 : count - 1) : (at + (next ? 1 : count - 1)) % count;
    const FocusStop& stop = stops[static_cast<std::size_t>(to)];
    if (stop.widget) {
        updateMark(focusIndex_);
        focusIndex_ = -1;
        stop.widget->setFocus(next ? Qt::TabFocusReason : Qt::BacktabFocusReason);
    } else {
        focusElement(stop.element);
    }
    return true;
}

void SkinnedDialog::focusInEvent(QFocusEvent* event) {
    updateMark(focusIndex_);
    QDialog::focusInEvent(event);
}

void SkinnedDialog::focusOutEvent(QFocusEvent* event) {
    updateMark(focusIndex_);
    QDialog::focusOutEvent(event);
}

void SkinnedDialog::openKeyboardContextMenu() {
    const int index = focusedElement();
    QPoint at = rect().center();
    if (index >= 0) {
        const auto& r = elements_[static_cast<std::size_t>(index)].rect;
        at = QPoint((r.left + r.right) / 2, (r.top + r.bottom) / 2);
    }
    QContextMenuEvent menu(QContextMenuEvent::Keyboard, at, mapToGlobal(at));
    QCoreApplication::sendEvent(this, &menu);
}

bool SkinnedDialog::elementKey(QKeyEvent* event) {
    const int key = event->key();
    const Qt::KeyboardModifiers modifiers = event->modifiers() & ~Qt::KeypadModifier;
    if ((key == Qt::Key_Menu && modifiers == Qt::NoModifier) ||
        (key == Qt::Key_F10 && modifiers == Qt::ShiftModifier)) {
        openKeyboardContextMenu();
        return true;
    }
    const int index = focusedElement();
    if (index < 0 || modifiers != Qt::NoModifier)
        return false;
    switch (key) {
    case Qt::Key_Space:
    case Qt::Key_Return:
    case Qt::Key_Enter:
        // A key held down is one click.
        if (!event->isAutoRepeat())
            pressElement(index);
        return true;
    case Qt::Key_Left:
    case Qt::Key_Right:
    case Qt::Key_Up:
    case Qt::Key_Down: {
        if (!arrowNavigable(elements_[static_cast<std::size_t>(index)]))
            return false;
        const int dx = key == Qt::Key_Left ? -1 : key == Qt::Key_Right ? 1 : 0;
        const int dy = key == Qt::Key_Up ? -1 : key == Qt::Key_Down ? 1 : 0;
        const int to = nearestInDirection(elements_, index, dx, dy, unfocusable_);
        if (to >= 0)
            focusElement(to);
        return true;
    }
    default:
        return false;
    }
}

void SkinnedDialog::paintFocusMark(QPainter& painter) {
    // A display-only edit with the focus shows no caret: the mark goes round
    // it, just outside.
    if (QWidget* focus = focusWidget(); focus && focus != this) {
        const bool displayOnly = std::find(displayOnlyEdits_.begin(), displayOnlyEdits_.end(),
                                           focus) != displayOnlyEdits_.end();
        if (displayOnly && focus->isVisible())
            drawFocusMark(painter, focus->geometry().adjusted(-kEditMarkMargin, -kEditMarkMargin,
                                                              kEditMarkMargin, kEditMarkMargin));
        return;
    }
    const int index = focusedElement();
    if (index < 0)
        return;
    drawFocusMark(painter, markRect(elements_[static_cast<std::size_t>(index)]));
}

} // namespace shell
