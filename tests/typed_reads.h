#pragma once

// Reads of Qt Quick's own items and controls through their C++ types, and of
// a page's state through the class behind it: a control of another kind
// than the test expects fails the test, where a read by name would give an
// empty value.

#include <QObject>
#include <QString>
#include <QtQuick/private/qquickitemview_p.h>
#include <QtQuick/private/qquickgridview_p.h>
#include <QtQuick/private/qquicktext_p.h>
#include <QtQuick/private/qquicktextinput_p.h>
#include <QtQuickTemplates2/private/qquickabstractbutton_p.h>
#include <QtQuickTemplates2/private/qquickcontrol_p.h>
#include <QtQuickTemplates2/private/qquickpopup_p.h>
#include <QtQuickTemplates2/private/qquickstackview_p.h>
#include <QtQuickTemplates2/private/qquicktextfield_p.h>
#include <gtest/gtest.h>

namespace orbelin::test {

// object as a T, or a failure of the test (and null) when it is none.
template<typename T>
T *as(QObject *object)
{
    auto *typed = qobject_cast<T *>(object);
    if (!typed)
        ADD_FAILURE() << (object ? object->metaObject()->className() : "null") << " is no "
                      << T::staticMetaObject.className();
    return typed;
}

// The state a page declares inside itself (its SearchPageState, ...): a
// page's own objects are its content item's children.
template<typename State>
State *stateOf(const QObject *page)
{
    return page ? page->findChild<State *>() : nullptr;
}

// What a label, a text field or a button shows.
inline QString textOf(QObject *item)
{
    if (auto *text = qobject_cast<QQuickText *>(item))
        return text->text();
    if (auto *input = qobject_cast<QQuickTextInput *>(item))
        return input->text();
    auto *button = as<QQuickAbstractButton>(item);
    return button ? button->text() : QString();
}

// How many rows or cells a list or a grid has.
inline int countOf(QObject *view)
{
    auto *v = as<QQuickItemView>(view);
    return v ? v->count() : -1;
}

inline double cellWidthOf(QObject *grid)
{
    auto *g = as<QQuickGridView>(grid);
    return g ? g->cellWidth() : -1;
}

inline double cellHeightOf(QObject *grid)
{
    auto *g = as<QQuickGridView>(grid);
    return g ? g->cellHeight() : -1;
}

// A popup, drawer or sheet stands open (its opening movement is over).
inline bool isOpened(QObject *popup)
{
    auto *p = as<QQuickPopup>(popup);
    return p && p->isOpened();
}

inline bool isHovered(QObject *control)
{
    if (auto *field = qobject_cast<QQuickTextField *>(control))
        return field->isHovered();
    auto *c = as<QQuickControl>(control);
    return c && c->isHovered();
}

// The control has the keyboard's focus, given by a key; a text field,
// which shows its focus by its caret, never has.
inline bool hasVisualFocus(QObject *control)
{
    if (qobject_cast<QQuickTextField *>(control))
        return false;
    auto *c = as<QQuickControl>(control);
    return c && c->hasVisualFocus();
}

inline bool isPressed(QObject *button)
{
    auto *b = as<QQuickAbstractButton>(button);
    return b && b->isPressed();
}

} // namespace orbelin::test
