// SPDX-License-Identifier: GPL-3.0-or-later
#include "widgets/SkinAccessible.h"

#include "widgets/SkinnedDialog.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QPointer>
#include <map>
#include <vector>

namespace shell {

namespace {

// One drawn element, by its index in the dialog's table: it reads the
// element as it is when asked, so that it follows page changes and texts.
class ElementAccessible : public QAccessibleInterface, public QAccessibleActionInterface {
  public:
    // Holds only the dialog and an index, so every answer below rereads the dialog's current
    // element table.
    ElementAccessible(SkinnedDialog* dialog, int index) : dialog_(dialog), index_(index) {}

    int index() const { return index_; }

    // Invalid once the dialog is gone, the index falls outside the table, or the element there has
    // an id of 0 or less.
    bool isValid() const override { return element() != nullptr; }
    // No QObject stands behind a drawn element; the interface is known by the id it is registered
    // under.
    QObject* object() const override { return nullptr; }
    QWindow* window() const override { return dialog_ ? dialog_->windowHandle() : nullptr; }
    QAccessibleInterface* parent() const override {
        return dialog_ ? QAccessible::queryAccessibleInterface(dialog_.data()) : nullptr;
    }
    // Elements are leaves: no children and no hit testing below them.
    QAccessibleInterface* child(int) const override { return nullptr; }
    int childCount() const override { return 0; }
    int indexOfChild(const QAccessibleInterface*) const override { return -1; }
    QAccessibleInterface* childAt(int, int) const override { return nullptr; }

    QString text(QAccessible::Text t) const override {
        if (!element())
            return {};
        switch (t) {
        case QAccessible::Name:
            return QString::fromStdWString(dialog_->elementName(index_));
        case QAccessible::Description:
            return QString::fromStdWString(dialog_->elementDescription(index_));
        default:
            return {};
        }
    }
    void setText(QAccessible::Text, const QString&) override {}

    QRect rect() const override {
        const layout::SkinElement* e = element();
        if (!e)
            return {};
        // Element rects are in dialog coordinates; the top-left is mapped to the screen and the
        // size kept, since accessible rectangles are in screen coordinates.
        return QRect(dialog_->mapToGlobal(QPoint(e->rect.left, e->rect.top)),
                     QSize(e->rect.width(), e->rect.height()));
    }

    QAccessible::Role role() const override {
        const layout::SkinElement* e = element();
        // Labels are static text; every other element, and one that is gone, reads as a push
        // button.
        return e && e->isLabel ? QAccessible::StaticText : QAccessible::PushButton;
    }

    QAccessible::State state() const override {
        QAccessible::State s;
        const layout::SkinElement* e = element();
        if (!e) {
            s.invalid = true;
            return s;
        }
        // Each element takes the dialog's visibility; focused also needs focusable, so a focus
        // index on a non-focusable element is not reported.
        s.invisible = !dialog_->isVisible();
        s.focusable = dialog_->elementFocusable(index_);
        s.focused = s.focusable && dialog_->focusedElement() == index_;
        // Mirrors the hover flag that trackHover keeps for the mouse position.
        s.hotTracked = e->hover != 0;
        return s;
    }

    void* interface_cast(QAccessible::InterfaceType type) override {
        // Offered only for focusable elements, matching actionNames, so labels expose no actions.
        if (type == QAccessible::ActionInterface && dialog_ && dialog_->elementFocusable(index_))
            return static_cast<QAccessibleActionInterface*>(this);
        return nullptr;
    }

    QStringList actionNames() const override {
        if (!dialog_ || !dialog_->elementFocusable(index_))
            return {};
        // The two names doAction acts on; any other name is ignored there.
        return {pressAction(), setFocusAction()};
    }
    void doAction(const QString& action) override {
        if (!dialog_)
            return;
        if (action == pressAction())
            dialog_->pressElement(index_);
        else if (action == setFocusAction())
            dialog_->focusElement(index_);
    }
    QStringList keyBindingsForAction(const QString&) const override { return {}; }

  private:
    const layout::SkinElement* element() const {
        // Checked on every call, since the table may change between calls.
        if (!dialog_ || index_ < 0 || index_ >= static_cast<int>(dialog_->elements().size()))
            return nullptr;
        const auto& e = dialog_->elements()[static_cast<std::size_t>(index_)];
        // An id of 0 or less marks a slot that is not shown and counts as no element.
        return e.id > 0 ? &e : nullptr;
    }

    // Turns null when the dialog is destroyed, which every method checks before use.
    QPointer<SkinnedDialog> dialog_;
    int index_;
};

// The dialog: its child widgets first, then the elements it shows in table
// order.
class DialogAccessible : public QAccessibleWidget {
  public:
    explicit DialogAccessible(SkinnedDialog* dialog)
        : QAccessibleWidget(dialog, QAccessible::Dialog) {}
    ~DialogAccessible() override {
        // Each interface element() made is deleted through QAccessible by its id, which also
        // unregisters it.
        for (const auto& [index, id] : ids_)
            QAccessible::deleteAccessibleInterface(id);
    }

    int childCount() const override {
        // Widgets come first, then shown elements: with 2 widgets and elements 0, 3 and 5 shown,
        // child 3 is k = 1, the element at table index 3.
        return QAccessibleWidget::childCount() + static_cast<int>(shown().size());
    }

    QAccessibleInterface* child(int at) const override {
        const int widgets = QAccessibleWidget::childCount();
        if (at < widgets)
            return QAccessibleWidget::child(at);
        const std::vector<int> elements = shown();
        const auto k = static_cast<std::size_t>(at - widgets);
        return k < elements.size() ? element(elements[k]) : nullptr;
    }

    int indexOfChild(const QAccessibleInterface* child) const override {
        // Element children are matched by table index, not pointer; an index no longer shown gives
        // -1.
        if (const auto* e = dynamic_cast<const ElementAccessible*>(child)) {
            const std::vector<int> elements = shown();
            for (std::size_t k = 0; k < elements.size(); ++k)
                if (elements[k] == e->index())
                    return QAccessibleWidget::childCount() + static_cast<int>(k);
            return -1;
        }
        return QAccessibleWidget::indexOfChild(child);
    }

    QAccessibleInterface* focusChild() const override {
        // A focused element wins over focused child widgets; -1 falls back to the widget focus.
        const int focused = dialog()->focusedElement();
        return focused >= 0 ? element(focused) : QAccessibleWidget::focusChild();
    }

    QAccessibleInterface* childAt(int x, int y) const override {
        // Child widgets are checked before elements; among elements the first in table order
        // holding the point wins.
        if (QAccessibleInterface* widget = QAccessibleWidget::childAt(x, y))
            return widget;
        const QPoint p = dialog()->mapFromGlobal(QPoint(x, y));
        const auto& elements = dialog()->elements();
        for (std::size_t i = 0; i < elements.size(); ++i)
            if (elements[i].id > 0 && elements[i].rect.contains(p.x(), p.y()))
                return element(static_cast<int>(i));
        return nullptr;
    }

    // The interface of element index, made when first asked for and kept
    // (the cache owns it) until the dialog ends.
    QAccessibleInterface* element(int index) const {
        // A cached id whose interface QAccessible no longer knows is replaced by a fresh one
        // below.
        if (const auto found = ids_.find(index); found != ids_.end())
            if (QAccessibleInterface* known = QAccessible::accessibleInterface(found->second))
                return known;
        auto* made = new ElementAccessible(dialog(), index);
        // The id is kept for reuse on later calls and for deletion in the destructor.
        ids_[index] = QAccessible::registerAccessibleInterface(made);
        return made;
    }

  private:
    // The static cast holds because the factory makes this class only for a SkinnedDialog.
    SkinnedDialog* dialog() const { return static_cast<SkinnedDialog*>(widget()); }

    std::vector<int> shown() const {
        // Table indexes of elements with id > 0, in table order, labels included.
        std::vector<int> indexes;
        const auto& elements = dialog()->elements();
        for (std::size_t i = 0; i < elements.size(); ++i)
            if (elements[i].id > 0)
                indexes.push_back(static_cast<int>(i));
        return indexes;
    }

    // Mutable because element() fills the cache from const overrides such as child().
    mutable std::map<int, QAccessible::Id> ids_;
};

// The class name is unused; returning null for other objects leaves them to other factories or the
// defaults.
QAccessibleInterface* skinnedDialogFactory(const QString&, QObject* object) {
    if (auto* dialog = qobject_cast<SkinnedDialog*>(object))
        return new DialogAccessible(dialog);
    return nullptr;
}

std::function<void(QAccessibleEvent&)>& focusHearer() {
    // One hearer shared by every dialog, made on first use.
    static std::function<void(QAccessibleEvent&)> hear;
    return hear;
}

} // namespace

void exposeToAccessibility(SkinnedDialog& dialog) {
    // The static's initialiser runs once per process, so the factory is installed for the first
    // dialog only.
    static const bool installed = [] {
        QAccessible::installFactory(&skinnedDialogFactory);
        return true;
    }();
    (void)installed;
    // Returns early when no accessibility client is active; the factory stays installed for later
    // queries.
    if (!QAccessible::isActive())
        return;
    // Made while the dialog was only a QDialog, as a plain widget's.
    QAccessibleInterface* made = QAccessible::queryAccessibleInterface(&dialog);
    // Deleting the cached plain interface makes the next query go through the factory and yield a
    // DialogAccessible.
    if (made && !dynamic_cast<DialogAccessible*>(made))
        QAccessible::deleteAccessibleInterface(QAccessible::uniqueId(made));
}

void announceElementFocus(SkinnedDialog& dialog, int index) {
    // Nothing to do when neither a screen reader nor a hearer listens.
    if (!QAccessible::isActive() && !focusHearer())
        return;
    // No event is sent when the dialog's interface is not the element-aware one.
    auto* shown = dynamic_cast<DialogAccessible*>(QAccessible::queryAccessibleInterface(&dialog));
    if (!shown)
        return;
    // element() makes and registers the element's interface if it has none yet, so the event has a
    // target.
    QAccessibleEvent event(shown->element(index), QAccessible::Focus);
    // The hearer gets the event before QAccessible, even where the platform would drop it.
    if (focusHearer())
        focusHearer()(event);
    QAccessible::updateAccessibility(&event);
}

void hearElementFocus(std::function<void(QAccessibleEvent&)> hear) {
    // Replaces any earlier hearer; an empty function switches it off.
    focusHearer() = std::move(hear);
}

} // namespace shell
