#pragma once

// What a screen reader is told beyond what Qt Quick tells by itself: an
// item lists only the children that show (Qt Quick lists hidden ones too);
// every button presses when the reader presses it (Qt 6.4's controls take
// no press from it) unless it is disabled, one drawn as an item delegate
// outside a list view is a button to it, its labels are read as its name
// and not again as texts inside it, and one the keyboard never reaches
// takes no focus from it; a drop-down is a combo box with its value and an
// action that opens its list; a list view or a grid lists what it shows in
// the order it shows it, not in the order it made or reused its items; and
// a popup can be named.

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

// An item whose children a screen reader meets are those listed(): by
// default the accessible items under it that show, in the items' order.
class ORBELIN_EXPORT ShownAccessible : public QAccessibleQuickItem {
public:
    explicit ShownAccessible(QQuickItem *item);

    QAccessibleInterface *child(int index) const override;
    int childCount() const override;
    int indexOfChild(const QAccessibleInterface *child) const override;

protected:
    virtual QList<QQuickItem *> listed() const;
};

// A button as a screen reader works it.
class ORBELIN_EXPORT ButtonAccessible : public ShownAccessible {
public:
    explicit ButtonAccessible(QQuickItem *button);

    QAccessible::Role role() const override;
    QAccessible::State state() const override;
    // Press (and Toggle, for one that toggles) while it is enabled.
    QStringList actionNames() const override;
    // Press clicks the button, and first toggles one that toggles; Toggle
    // likewise. A press the button's QML answers itself is left to it.
    void doAction(const QString &actionName) override;

protected:
    // What it holds beyond its labels, such as buttons of its own.
    QList<QQuickItem *> listed() const override;
};

// A drop-down as a screen reader works it: a combo box whose value is the
// text it shows, opened by ShowMenu or Press; the text field that draws its
// value is no child of its own.
class ORBELIN_EXPORT ComboBoxAccessible : public ShownAccessible {
public:
    explicit ComboBoxAccessible(QQuickItem *comboBox);

    QAccessible::Role role() const override;
    QString text(QAccessible::Text kind) const override;
    QStringList actionNames() const override;
    void doAction(const QString &actionName) override;

protected:
    QList<QQuickItem *> listed() const override { return {}; }
};

// An item view whose children a screen reader reads as the view shows them:
// what lies in its content (its header, its delegates, its footer) from the
// top, each row from the start, leaving out what it holds unshown (a reused
// item waiting in its pool); then the rest, such as its scroll bar.
class ORBELIN_EXPORT ReadingOrderAccessible : public ShownAccessible {
public:
    explicit ReadingOrderAccessible(QQuickItem *view);

protected:
    QList<QQuickItem *> listed() const override;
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
