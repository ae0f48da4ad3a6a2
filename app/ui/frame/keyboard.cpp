/*
 * Turns key presses into button presses and focus moves, and keeps track of where the focus was.
 * Two event filters do the key work: one sits on a single button and hands it Space in place of
 * Return or Enter, the other sits on a window and moves Tab around inside one item. TabFence and
 * PageFocus both follow their item from window to window through windowChanged. PageFocus records
 * the focused item of a page as the focus changes, and restore() gives it back through
 * KeyFocus::giveTo(), which also sets the focus reason that byKeyboard() reads.
 */
#include "keyboard.h"

#include <QCoreApplication>
#include <QKeyEvent>
#include <QTimer>
#include <QtQuickTemplates2/private/qquickcontrol_p.h>
#include <QtQuickTemplates2/private/qquickoverlay_p.h>
#include <QtQuickTemplates2/private/qquicktextfield_p.h>
#include <algorithm>

#include "ui/frame/input_watch.h"

namespace orbelin {

ButtonKeysAttached::ButtonKeysAttached(QObject *parent)
    : QObject(parent)
{
}

void ButtonKeysAttached::setEnterPresses(bool on)
{
    setFlag(m_enterPresses, on, &ButtonKeysAttached::enterPressesChanged);
}

void ButtonKeysAttached::setArrowsWalk(bool on)
{
    setFlag(m_arrowsWalk, on, &ButtonKeysAttached::arrowsWalkChanged);
}

void ButtonKeysAttached::setFlag(bool &flag, bool on, void (ButtonKeysAttached::*changed)())
{
    if (flag == on)
        return;
    flag = on;
    // The button's keys are watched while either flag is on.
    if (QObject *button = parent()) {
        // Taken off first in either case: with one flag still on it is put back, with both off it
        // stays off.
        button->removeEventFilter(this);
        if (m_enterPresses || m_arrowsWalk)
            button->installEventFilter(this);
    }
    emit(this->*changed)();
}

bool ButtonKeysAttached::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() != QEvent::KeyPress && event->type() != QEvent::KeyRelease)
        return false;
    auto *key = static_cast<QKeyEvent *>(event);
    // A key with Shift, Ctrl or another modifier goes to the button unchanged. The keypad's own
    // Enter and arrows carry KeypadModifier, so that one is let through.
    if (key->modifiers() & ~Qt::KeypadModifier)
        return false;
    if (m_arrowsWalk && (key->key() == Qt::Key_Down || key->key() == Qt::Key_Up)) {
        // The window walks its tab chain for a Tab press as it always
        // does (inside a popup, inside the detail sheet's fence).
        auto *item = qobject_cast<QQuickItem *>(watched);
        if (event->type() == QEvent::KeyPress && item && item->window()) {
            const bool down = key->key() == Qt::Key_Down;
            QKeyEvent tab(QEvent::KeyPress, down ? Qt::Key_Tab : Qt::Key_Backtab,
                          down ? Qt::NoModifier : Qt::ShiftModifier);
            QCoreApplication::sendEvent(item->window(), &tab);
        }
        // The release is swallowed as well as the press, so the button does not see half of an
        // arrow key.
        return true;
    }
    if (!m_enterPresses || (key->key() != Qt::Key_Return && key->key() != Qt::Key_Enter))
        return false;
    return pressAsSpace(watched, key);
}

bool pressAsSpace(QObject *button, QKeyEvent *key)
{
    // The button takes Space for its press and its release; hand it that.
    QKeyEvent space(key->type(), Qt::Key_Space, key->modifiers() & ~Qt::KeypadModifier, QStringLiteral(" "),
                    key->isAutoRepeat(), ushort(key->count()));
    // The Space passes through the button's event filters as well; ButtonKeysAttached lets it by,
    // since it is neither an arrow nor Return. When the button ignores it, the filter returns
    // false and the original key goes on to the button.
    QCoreApplication::sendEvent(button, &space);
    key->setAccepted(space.isAccepted());
    return space.isAccepted();
}

namespace {

bool isTabStop(const QQuickItem *item)
{
    return item->activeFocusOnTab() && item->isVisible() && item->isEnabled();
}

// The first (or last) tab stop under root, in the order Tab walks.
QQuickItem *edgeTabStop(QQuickItem *root, bool first)
{
    if (!root->isVisible() || !root->isEnabled())
        return nullptr;
    // Going forward the root is tested before its children, going back after them, so both
    // directions keep one order: for a root A with children B and C, all tab stops, the first is A
    // and the last is C.
    if (first && isTabStop(root))
        return root;
    QList<QQuickItem *> children = root->childItems();
    if (!first)
        std::reverse(children.begin(), children.end());
    for (QQuickItem *child : children)
        if (QQuickItem *found = edgeTabStop(child, first))
            return found;
    if (!first && isTabStop(root))
        return root;
    return nullptr;
}

} // namespace

TabFence::TabFence(QObject *parent)
    : QObject(parent)
{
}

void TabFence::setTarget(QQuickItem *target)
{
    if (target == m_target)
        return;
    if (m_target)
        disconnect(m_target, nullptr, this, nullptr);
    m_target = target;
    watchWindow(target ? target->window() : nullptr);
    // The signal carries null when the target leaves its window, which makes watchWindow() take
    // the filter off.
    if (target)
        connect(target, &QQuickItem::windowChanged, this, &TabFence::watchWindow);
    emit targetChanged();
}

void TabFence::watchWindow(QQuickWindow *window)
{
    if (window == m_window)
        return;
    if (m_window)
        m_window->removeEventFilter(this);
    m_window = window;
    if (window)
        window->installEventFilter(this);
}

QQuickItem *TabFence::nextInside(QQuickItem *target, QQuickItem *focused, bool forward)
{
    if (!target)
        return nullptr;
    // Follows the window's own focus chain while it stays inside target, and wraps at the edge.
    // With tab stops A, B and C, forward from B gives C; from C the chain leaves target, so
    // edgeTabStop() gives A, and backward from A it gives C. A focused item that is no tab stop
    // goes to the edge too.
    if (focused && focused != target && target->isAncestorOf(focused) && isTabStop(focused)) {
        QQuickItem *next = focused->nextItemInFocusChain(forward);
        if (next && next != focused && target->isAncestorOf(next))
            return next;
    }
    return edgeTabStop(target, forward);
}

bool TabFence::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() != QEvent::KeyPress || !m_enabled || !m_target || watched != m_window)
        return false;
    auto *key = static_cast<QKeyEvent *>(event);
    if (key->modifiers() & (Qt::ControlModifier | Qt::AltModifier))
        return false;
    // Shift+Tab may come as Key_Backtab or as Key_Tab with Shift held; both count as backward.
    const bool backward = key->key() == Qt::Key_Backtab || (key->key() == Qt::Key_Tab && (key->modifiers() & Qt::ShiftModifier));
    if (key->key() != Qt::Key_Tab && !backward)
        return false;
    QQuickItem *focused = m_window->activeFocusItem();
    // The filter sees the whole window's keys, so Tab keeps its usual course while the focus is
    // outside target.
    if (!focused || (focused != m_target && !m_target->isAncestorOf(focused)))
        return false;
    if (QQuickItem *next = nextInside(m_target, focused, !backward))
        next->forceActiveFocus(backward ? Qt::BacktabFocusReason : Qt::TabFocusReason);
    // Taken even when target holds no tab stop, since a Tab let through would carry the focus out
    // of it.
    return true;
}

bool KeyFocus::isKeyboardReason(Qt::FocusReason reason)
{
    return reason == Qt::TabFocusReason || reason == Qt::BacktabFocusReason || reason == Qt::ShortcutFocusReason;
}

bool KeyFocus::byKeyboard(QQuickItem *item)
{
    if (auto *control = qobject_cast<QQuickControl *>(item))
        return control->hasVisualFocus();
    // A text field tells only why it has the focus.
    if (auto *field = qobject_cast<QQuickTextField *>(item))
        return field->hasActiveFocus() && isKeyboardReason(field->focusReason());
    return false;
}

bool KeyFocus::lastPressByKeyboard()
{
    return InputWatch::lastPressByKeyboard();
}

QQuickItem *KeyFocus::focusFirst(QQuickItem *root)
{
    QQuickItem *first = root ? edgeTabStop(root, true) : nullptr;
    if (first)
        first->forceActiveFocus(Qt::TabFocusReason);
    return first;
}

bool KeyFocus::giveTo(QQuickItem *item, bool byKeyboard)
{
    if (!item || !item->window() || !item->isVisible() || !item->isEnabled())
        return false;
    const Qt::FocusReason reason = byKeyboard ? Qt::TabFocusReason : Qt::OtherFocusReason;
    item->forceActiveFocus(reason);
    // An item that had the focus already keeps its old reason: a control
    // or a text field is told the new one.
    if (auto *control = qobject_cast<QQuickControl *>(item))
        control->setFocusReason(reason);
    else if (auto *field = qobject_cast<QQuickTextField *>(item))
        field->setFocusReason(reason);
    return item->hasActiveFocus();
}

void KeyFocus::giveBackLater(QQuickItem *item, bool byKeyboard)
{
    if (!item)
        return;
    // The item is also the timer's context object: if it is destroyed before the call is due, the
    // call is dropped, so the pointer held by the lambda is not used after its item is gone.
    QTimer::singleShot(0, item, [item, byKeyboard] { giveTo(item, byKeyboard); });
}

bool KeyFocus::giveOnOpening(QQuickItem *field, QQuickItem *page)
{
    if (!field || !page || !field->window())
        return false;
    QQuickItem *focused = field->window()->activeFocusItem();
    const QQuickOverlay *overlay = QQuickOverlay::overlay(field->window());
    // Popups stand in the window's overlay and not under the page, hence the two tests.
    // isAncestorOf() is false for the item itself, so focus on the bare page does not keep the
    // field from getting it.
    const bool inPopup = focused && overlay && overlay->isAncestorOf(focused);
    const bool onPage = focused && page->isAncestorOf(focused);
    if (inPopup || onPage)
        return false;
    field->forceActiveFocus(Qt::OtherFocusReason);
    return true;
}

PageFocus::PageFocus(QObject *parent)
    : QObject(parent)
{
}

void PageFocus::setStack(QQuickItem *stack)
{
    if (stack == m_stack)
        return;
    if (m_stack)
        disconnect(m_stack, nullptr, this, nullptr);
    m_stack = stack;
    // The places belong to the old stack's pages. Their destroyed connections stay, which is
    // harmless: removing a key that is not there does nothing.
    m_places.clear();
    watchWindow(stack ? stack->window() : nullptr);
    if (stack)
        connect(stack, &QQuickItem::windowChanged, this, &PageFocus::watchWindow);
    emit stackChanged();
}

void PageFocus::watchWindow(QQuickWindow *window)
{
    if (window == m_window)
        return;
    if (m_window)
        disconnect(m_window, nullptr, this, nullptr);
    m_window = window;
    if (window)
        connect(window, &QQuickWindow::activeFocusItemChanged, this, &PageFocus::remember);
}

void PageFocus::remember()
{
    QQuickItem *item = m_window ? m_window->activeFocusItem() : nullptr;
    if (!item || !m_stack || !m_watching)
        return;
    // Climbs to the child of the stack that holds the focused item: from a field in a column in a
    // page it stops at the page. Focus outside the stack ends at null and is ignored, so the page
    // under a popup keeps its last place.
    QQuickItem *page = item;
    while (page && page->parentItem() != m_stack)
        page = page->parentItem();
    if (!page)
        return;
    // The keys are raw pointers, so an entry must go with its page; otherwise a new page at the
    // same address could find the old one's place.
    if (!m_places.contains(page))
        connect(page, &QObject::destroyed, this, [this, page] { m_places.remove(page); });
    m_places[page] = {item, KeyFocus::byKeyboard(item)};
}

void PageFocus::restore(QQuickItem *page)
{
    const auto place = m_places.constFind(page);
    // The stored item reads as null once destroyed, and the ancestor test turns down one that has
    // since left this page.
    if (place == m_places.constEnd() || !place->item || !page->isAncestorOf(place->item))
        return;
    // Both arguments are read before giveTo() runs; the focus change it makes can call remember(),
    // which rewrites this same entry.
    KeyFocus::giveTo(place->item, place->byKeyboard);
}

} // namespace orbelin
