#pragma once

// What a screen reader is told beyond what Qt Quick tells by itself: every
// button presses when the reader presses it (Qt 6.4's controls take no
// press from it), one drawn as an item delegate outside a list view is a
// button to it, its labels are read as its name and not again as texts
// inside it, and one the keyboard never reaches takes no focus from it; a
// list view or a grid lists what it shows in the order it shows it, not in
// the order it made or reused its items; and a popup can be named.

#include <QObject>
#include <QPointer>
#include <QString>
#include <QtQml/qqmlregistration.h>
#include <QtQuick/private/qaccessiblequickitem_p.h>
#include <QtQuickTemplates2/private/qquickpopup_p.h>

#include "orbelin_export.h"

namespace orbelin {

// Asks for this program's accessible interfaces before the toolkit's own;
// once, before the first window shows.
ORBELIN_EXPORT void installAccessibility();

// A button as a screen reader works it.
class ORBELIN_EXPORT ButtonAccessible : public QAccessibleQuickItem {
public:
    explicit ButtonAccessible(QQuickItem *button);

    QAccessible::Role role() const override;
    QAccessible::State state() const override;
    // What it holds beyond its labels, such as buttons of its own.
    QAccessibleInterface *child(int index) const override;
    int childCount() const override;
    int indexOfChild(const QAccessibleInterface *child) const override;
    QStringList actionNames() const override;
    // Press clicks the button, and first toggles one that toggles; Toggle
    // likewise. A press the button's QML answers itself is left to it.
    void doAction(const QString &actionName) override;

private:
    QList<QQuickItem *> childrenBesideLabels() const;
};

// An item view whose children a screen reader reads as the view shows them:
// what lies in its content (its header, its delegates, its footer) from the
// top, each row from the start, leaving out what it holds unshown (a reused
// item waiting in its pool); then the rest, such as its scroll bar.
class ORBELIN_EXPORT ReadingOrderAccessible : public QAccessibleQuickItem {
public:
    explicit ReadingOrderAccessible(QQuickItem *view);

    QAccessibleInterface *child(int index) const override;
    int childCount() const override;
    int indexOfChild(const QAccessibleInterface *child) const override;

protected:
    QList<QQuickItem *> orderedChildren() const;
};

// Names a popup for a screen reader, which reads it as a dialog of that
// name: declared inside it (PopupName { popup: drawer; name: "..." }).
class ORBELIN_EXPORT PopupName : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QQuickPopup *popup READ popup WRITE setPopup NOTIFY popupChanged)
    Q_PROPERTY(QString name READ name WRITE setName NOTIFY nameChanged)

public:
    explicit PopupName(QObject *parent = nullptr);

    QQuickPopup *popup() const;
    void setPopup(QQuickPopup *popup);
    QString name() const { return m_name; }
    void setName(const QString &name);

signals:
    void popupChanged();
    void nameChanged();

private:
    void apply();

    QPointer<QQuickPopup> m_popup;
    QString m_name;
};

} // namespace orbelin
