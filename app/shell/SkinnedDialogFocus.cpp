// SPDX-License-Identifier: GPL-3.0-or-later
// The keyboard focus of a skinned window among its drawn elements and its
// child widgets, the keys that act on the focused element and the mark drawn
// around it.
#include "ElementFocus.h"
#include "ElementNames.h"
#include "FocusMark.h"
#include "SkinAccessible.h"
#include "SkinnedDialog.h"

#include <QContextMenuEvent>
#include <QCoreApplication>
#include <QKeyEvent>
#include <QPainter>
#include <QPointer>

namespace shell {

namespace {

// A QRect built from two points includes both corners, so one is taken off the element's right and
// bottom: left 10 and right 30 give a mark 20 pixels wide.
QRect markRect(const layout::SkinElement& e) {
    return QRect(QPoint(e.rect.left, e.rect.top), QPoint(e.rect.right - 1, e.rect.bottom - 1));
}

} // namespace

// The index is bounds-checked before the element is read, so a stale or negative index is simply
// not focusable.
bool SkinnedDialog::elementFocusable(int index) const {
    return index >= 0 && index < static_cast<int>(elements_.size()) &&
           focusableElement(elements_[static_cast<std::size_t>(index)], unfocusable_);
}

// While a child widget holds the focus no element counts as focused, even though focusIndex_ still
// holds the last one; the index is rechecked because the elements may have changed since it was
// set.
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

// A negative index clears the element focus; a non-negative index that is not focusable is ignored
// and the current focus is kept. The old mark's area is repainted before the index changes so that
// the old mark is erased.
void SkinnedDialog::focusElement(int index) {
    if (index >= 0 && !elementFocusable(index))
        return;
    updateMark(focusIndex_);
    focusIndex_ = index;
    if (index < 0)
        return;
    // The dialog itself must hold the keyboard focus, taken from any child, for focusedElement()
    // to report the element.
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
    // The QPointer catches a dialog deleted by onCommand; the focus is dropped only when it is
    // still on this index and that index is no longer focusable.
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
    // The element table's own name comes first; only when it is empty is names_ searched by id,
    // and the first entry with a matching id is used.
    std::wstring name = elementNameIn(elements_, static_cast<std::size_t>(index), lang);
    if (name.empty())
        for (const auto& [named, text] : names_)
            if (named == id)
                return text.in(lang);
    return name;
}

// By default no element has a description.
std::wstring SkinnedDialog::elementDescription(int) const {
    return {};
}

std::vector<SkinnedDialog::FocusStop> SkinnedDialog::focusStops() const {
    std::vector<FocusStop> stops;
    for (int index : elementFocusOrder(elements_, unfocusable_))
        stops.push_back({index, nullptr});
    // Then the child widgets that take focus by Tab, in their own order.
    int guard = 0;
    // The walk stops when the chain comes back to the dialog, ends, or after 1000 steps, so a
    // chain that never closes cannot loop forever.
    for (QWidget* w = nextInFocusChain(); w && w != this && guard < 1000;
         w = w->nextInFocusChain(), ++guard)
        if (w->window() == this && w->isVisible() && w->isEnabled() && !w->focusProxy() &&
            (w->focusPolicy() & Qt::TabFocus))
            stops.push_back({-1, w});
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
        // A widget stop matches when the focus is on that widget or inside it; an element stop
        // matches only when the dialog itself holds the focus and focusIndex_ is that element.
        if (stop.widget ? focus && (focus == stop.widget || stop.widget->isAncestorOf(focus))
                        : (!focus || focus == this) && stop.element == focusIndex_)
            at = i;
    }
    // The move wraps around: with 5 stops, next from stop 4 goes to 0 and previous from stop 0
    // goes to (0 + 4) % 5 = 4. With no current stop, next starts at the first and previous at the
    // last.
    const int to = at < 0 ? (next ? 0 : count - 1) : (at + (next ? 1 : count - 1)) % count;
    const FocusStop& stop = stops[static_cast<std::size_t>(to)];
    if (stop.widget) {
        // The element's mark is erased and its index cleared before the child takes the focus, so
        // no mark stays drawn behind it.
        updateMark(focusIndex_);
        focusIndex_ = -1;
        stop.widget->setFocus(next ? Qt::TabFocusReason : Qt::BacktabFocusReason);
    } else {
        focusElement(stop.element);
    }
    return true;
}

// Repainting the mark area on focus changes keeps the mark in step with focusedElement(), which
// depends on who has the focus.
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
        // The menu opens at the focused element's centre, or at the window's centre when no
        // element is focused.
        at = QPoint((r.left + r.right) / 2, (r.top + r.bottom) / 2);
    }
    QContextMenuEvent menu(QContextMenuEvent::Keyboard, at, mapToGlobal(at));
    QCoreApplication::sendEvent(this, &menu);
}

bool SkinnedDialog::elementKey(QKeyEvent* event) {
    const int key = event->key();
    // The keypad flag is removed so that keypad Enter and the keypad arrows count as unmodified
    // keys.
    const Qt::KeyboardModifiers modifiers = event->modifiers() & ~Qt::KeypadModifier;
    if ((key == Qt::Key_Menu && modifiers == Qt::NoModifier) ||
        (key == Qt::Key_F10 && modifiers == Qt::ShiftModifier)) {
        openKeyboardContextMenu();
        return true;
    }
    const int index = focusedElement();
    // With no focused element, or with any modifier held, the key is left to other handlers.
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
        // Arrows move only from arrow-navigable elements; from these they are taken even when no
        // element lies in that direction.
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
    const int index = focusedElement();
    if (index < 0)
        return;
    drawFocusMark(painter, markRect(elements_[static_cast<std::size_t>(index)]));
}

} // namespace shell
