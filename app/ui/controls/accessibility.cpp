/*
 * Gives screen readers a view of the Qt Quick controls that holds only what shows, in reading
 * order. installAccessibility() registers a factory that picks an interface by the object's type.
 * ShownAccessible answers child(), childCount() and indexOfChild() from one list, listed(), so the
 * three agree; buttons and item views supply lists of their own. PopupName stands apart and puts
 * an accessible name on a popup's item.
 */
#include "accessibility.h"

#include <QAccessible>
#include <QtQml/qqml.h>
#include <QtQuick/private/qquickaccessibleattached_p.h>
#include <QtQuick/private/qquickitem_p.h>
#include <QtQuick/private/qquickitemview_p.h>
#include <QtQuick/private/qquicktext_p.h>
#include <QtQuickTemplates2/private/qquickabstractbutton_p_p.h>
#include <QtQuickTemplates2/private/qquickcombobox_p.h>
#include <QtQuickTemplates2/private/qquickpopup_p.h>
#include <algorithm>

namespace orbelin {

namespace {

// Walks up from the parent, so a view does not count as inside itself. The whole chain is searched
// because a delegate's direct parent is the view's content item, not the view.
bool inItemView(const QQuickItem *item)
{
    for (const QQuickItem *p = item->parentItem(); p; p = p->parentItem())
        if (qobject_cast<const QQuickItemView *>(p))
            return true;
    return false;
}

// Item views keep some delegates outside the viewport alive and mark them culled while isVisible()
// stays true, so both must be tested.
bool shown(QQuickItem *item)
{
    return item->isVisible() && !QQuickItemPrivate::get(item)->culled;
}

// The accessible items at or under item that show, through the items a
// screen reader does not see, in the items' order.
void collectShown(QQuickItem *item, QList<QQuickItem *> *out)
{
    // A hidden item ends the walk here, and its whole subtree is left out with it.
    if (!shown(item))
        return;
    // The walk stops at an accessible item: what lies beneath it is reported by that item's own
    // interface, and going on would list it twice.
    if (QQuickItemPrivate::get(item)->isAccessible) {
        out->append(item);
        return;
    }
    for (QQuickItem *child : item->childItems())
        collectShown(child, out);
}

QList<QQuickItem *> shownChildren(const QQuickItem *item)
{
    QList<QQuickItem *> out;
    for (QQuickItem *child : item->childItems())
        collectShown(child, &out);
    return out;
}

// The general case must come last, since views, buttons and combo boxes are Quick items too.
// Returning nullptr leaves the object to the other factories.
QAccessibleInterface *controlsAccessible(const QString &, QObject *object)
{
    if (auto *view = qobject_cast<QQuickItemView *>(object))
        return new ReadingOrderAccessible(view);
    if (auto *button = qobject_cast<QQuickAbstractButton *>(object))
        return new ButtonAccessible(button);
    if (auto *comboBox = qobject_cast<QQuickComboBox *>(object))
        return new ComboBoxAccessible(comboBox);
    // Any other item Qt Quick would read, as it would, with only the
    // children that show.
    if (object && object->isQuickItemType() && QQuickItemPrivate::get(static_cast<QQuickItem *>(object))->isAccessible)
        return new ShownAccessible(static_cast<QQuickItem *>(object));
    return nullptr;
}

} // namespace

// Qt keeps the interface it has made for an object, so this must run before the objects concerned
// are first queried.
void installAccessibility()
{
    QAccessible::installFactory(controlsAccessible);
}

ShownAccessible::ShownAccessible(QQuickItem *item)
    : QAccessibleQuickItem(item)
{
}

QList<QQuickItem *> ShownAccessible::listed() const
{
    return shownChildren(item());
}

QAccessibleInterface *ShownAccessible::child(int index) const
{
    // The list is built anew for each call, so an index holds only until items are shown, hidden,
    // culled or moved.
    const QList<QQuickItem *> children = listed();
    return index >= 0 && index < children.size() ? QAccessible::queryAccessibleInterface(children.at(index)) : nullptr;
}

int ShownAccessible::childCount() const
{
    return int(listed().size());
}

int ShownAccessible::indexOfChild(const QAccessibleInterface *child) const
{
    // An interface whose object is not a Quick item casts to nullptr, which the list never holds,
    // so it gives -1 as well.
    return child ? int(listed().indexOf(qobject_cast<QQuickItem *>(child->object()))) : -1;
}

ButtonAccessible::ButtonAccessible(QQuickItem *button)
    : ShownAccessible(button)
{
}

QAccessible::Role ButtonAccessible::role() const
{
    // An item delegate says it is a list item wherever it stands.
    const QAccessible::Role own = QAccessibleQuickItem::role();
    // Only a list item outside every item view changes role; other roles, such as a check box's,
    // pass through.
    if (own == QAccessible::ListItem && !inItemView(item()))
        return QAccessible::Button;
    return own;
}

QAccessible::State ButtonAccessible::state() const
{
    // Qt Quick calls every button focusable; one the keys never reach (a
    // result's heart, which the detail sheet offers the keys) is not.
    QAccessible::State state = QAccessibleQuickItem::state();
    if (static_cast<QQuickAbstractButton *>(item())->focusPolicy() == Qt::NoFocus)
        state.focusable = false;
    return state;
}

QList<QQuickItem *> ButtonAccessible::listed() const
{
    QList<QQuickItem *> out = ShownAccessible::listed();
    // A Text inside the button would otherwise be met as an element of its own besides the button.
    out.removeIf([](QQuickItem *child) { return qobject_cast<QQuickText *>(child) != nullptr; });
    return out;
}

QStringList ButtonAccessible::actionNames() const
{
    QStringList names = QAccessibleQuickItem::actionNames();
    // A disabled button (a row without an action) offers nothing to do.
    if (!item()->isEnabled()) {
        names.removeAll(QAccessibleActionInterface::pressAction());
        names.removeAll(QAccessibleActionInterface::toggleAction());
        return names;
    }
    if (!names.contains(QAccessibleActionInterface::pressAction()))
        names.prepend(QAccessibleActionInterface::pressAction());
    // The attached Accessible lists a press its QML answers a second time.
    names.removeDuplicates();
    return names;
}

void ButtonAccessible::doAction(const QString &actionName)
{
    auto *button = static_cast<QQuickAbstractButton *>(item());
    // Press and toggle take the same path below, so toggling a button that is not checkable is a
    // plain click.
    const bool press = actionName == QAccessibleActionInterface::pressAction();
    const bool toggle = actionName == QAccessibleActionInterface::toggleAction();
    if (!press && !toggle) {
        QAccessibleQuickItem::doAction(actionName);
        return;
    }
    // A handler attached in QML takes the action first, and returning then keeps the click below
    // from carrying it out a second time. doAction() returns true only if such a handler is
    // connected.
    if (QQuickAccessibleAttached *attached = QQuickAccessibleAttached::attachedProperties(button);
        attached && attached->doAction(actionName))
        return;
    if (!button->isEnabled())
        return;
    // As a click does: a checkable button first changes its state, and
    // says so (toggled).
    QQuickAbstractButtonPrivate *d = QQuickAbstractButtonPrivate::get(button);
    // The toggle comes before the click so that a clicked handler already reads the new state: an
    // unchecked box becomes checked, emits toggled, then clicked.
    if (button->isCheckable())
        d->toggle(!button->isChecked());
    d->click();
}

ComboBoxAccessible::ComboBoxAccessible(QQuickItem *comboBox)
    : ShownAccessible(comboBox)
{
}

QAccessible::Role ComboBoxAccessible::role() const
{
    return QAccessible::ComboBox;
}

QString ComboBoxAccessible::text(QAccessible::Text kind) const
{
    // The value is the text the closed box displays; the other kinds come from Qt Quick.
    if (kind == QAccessible::Value)
        return static_cast<QQuickComboBox *>(item())->displayText();
    return QAccessibleQuickItem::text(kind);
}

QStringList ComboBoxAccessible::actionNames() const
{
    if (!item()->isEnabled())
        return {};
    // Both names open the list in doAction(), so a reader that knows only one of them can still
    // use the box.
    return {QAccessibleActionInterface::showMenuAction(), QAccessibleActionInterface::pressAction()};
}

void ComboBoxAccessible::doAction(const QString &actionName)
{
    auto *comboBox = static_cast<QQuickComboBox *>(item());
    if (!comboBox->isEnabled())
        return;
    if (actionName != QAccessibleActionInterface::showMenuAction()
        && actionName != QAccessibleActionInterface::pressAction()) {
        QAccessibleQuickItem::doAction(actionName);
        return;
    }
    // As a click does: the keys to the drop-down, its list open.
    comboBox->forceActiveFocus(Qt::OtherFocusReason);
    if (QQuickPopup *list = comboBox->popup())
        list->open();
}

ReadingOrderAccessible::ReadingOrderAccessible(QQuickItem *view)
    : ShownAccessible(view)
{
}

QList<QQuickItem *> ReadingOrderAccessible::listed() const
{
    auto *view = static_cast<QQuickFlickable *>(item());
    QQuickItem *content = view->contentItem();
    QList<QQuickItem *> places = content->childItems();
    // Child order follows how the view creates and reuses its delegates, not where they stand.
    // Sorting by y, then x, turns places at (x, y) = (0, 100), (70, 0), (0, 0) into (0, 0), (70,
    // 0), (0, 100). Cells of one row must have exactly equal y; places at the same point keep
    // their child order.
    std::stable_sort(places.begin(), places.end(), [](const QQuickItem *a, const QQuickItem *b) {
        return a->y() != b->y() ? a->y() < b->y() : a->x() < b->x();
    });
    QList<QQuickItem *> out;
    for (QQuickItem *place : std::as_const(places))
        collectShown(place, &out);
    // Items placed directly on the view, such as scroll bars, follow its contents. The content
    // item is skipped because its children are already in the list.
    for (QQuickItem *child : view->childItems())
        if (child != content)
            collectShown(child, &out);
    return out;
}

PopupName::PopupName(QObject *parent)
    : QObject(parent)
{
}

QQuickPopup *PopupName::popup() const
{
    return m_popup;
}

// The popup and the name may be set in either order, as each setter calls apply().
void PopupName::setPopup(QQuickPopup *popup)
{
    if (m_popup == popup)
        return;
    m_popup = popup;
    apply();
    emit popupChanged();
}

void PopupName::setName(const QString &name)
{
    if (m_name == name)
        return;
    m_name = name;
    apply();
    emit nameChanged();
}

void PopupName::apply()
{
    // The popup's item is what a screen reader meets; the popup itself
    // takes no attached Accessible.
    QQuickItem *shown = m_popup ? m_popup->popupItem() : nullptr;
    if (!shown)
        return;
    // Passing true creates the attached object if the item has none yet.
    if (auto *accessible = qobject_cast<QQuickAccessibleAttached *>(
            qmlAttachedPropertiesObject<QQuickAccessibleAttached>(shown, true)))
        accessible->setName(m_name);
}

} // namespace orbelin
