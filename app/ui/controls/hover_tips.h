#pragma once

// Tooltips as a desktop shows them: once the pointer has rested on a
// button that shows only its icon, its name; on a result that does not
// show its whole name, its icon key. One tooltip serves the whole program
// (the toolkit's own, made the first time one shows), and an item is given
// what it needs for it only when the pointer comes to it: a row that is
// never hovered costs nothing. A press, a key or the wheel puts it away.

#include <QObject>
#include <QPointer>
#include <QString>
#include <QtQml/qqmlregistration.h>
#include <QtQuickTemplates2/private/qquicktooltip_p.h>

#include "orbelin_export.h"

class QQmlEngine;
class QJSEngine;
class QQuickItem;

namespace orbelin {

// Attached to an icon button (HoverTips.text): what its tooltip says in
// place of its accessible name.
class ORBELIN_EXPORT HoverTipsAttached : public QObject {
    Q_OBJECT
    QML_ANONYMOUS
    Q_PROPERTY(QString text READ text WRITE setText NOTIFY textChanged)

public:
    using QObject::QObject;

    QString text() const { return m_text; }
    void setText(const QString &text);

signals:
    void textChanged();

private:
    QString m_text;
};

class ORBELIN_EXPORT HoverTips : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("attached only")
    // Named in full: the type registration writes the name as it stands here.
    QML_ATTACHED(orbelin::HoverTipsAttached)

public:
    static HoverTipsAttached *qmlAttachedProperties(QObject *object) { return new HoverTipsAttached(object); }

    // How long the pointer rests before a tooltip shows: the wake-up delay
    // of Qt's desktop styles, which Qt 6.4's style hints do not carry.
    static int delay();
    // The delay the program starts with.
    static int defaultDelay();
    // Tests: another delay; negative: no tooltip ever shows.
    static void setDelayForTesting(int ms);

    // What the application's input watch reports: the pointer came to or
    // left an object (an icon-only button shows or puts away its tooltip);
    // a press, a key or the wheel (whatever shows goes).
    static void pointerEntered(QObject *object);
    static void pointerLeft(QObject *object);
    static void putAway();

    // What an icon-only button's tooltip says: its HoverTips.text, else its
    // accessible name.
    static QString textOf(QQuickItem *button);

    // Shows text as item's tooltip after the delay, in place of any other.
    static void show(QQuickItem *item, const QString &text);
    // Puts item's tooltip away; another item's stays.
    static void hide(QQuickItem *item);
    // The item whose tooltip shows or waits for its delay, if any.
    static QQuickItem *shownFor();
};

// QML's handle on the engine's one tooltip, once it is made: the shell gives
// it the text colour of the style's own tooltip, which it would otherwise
// take from the page, whose colour it does not stand on.
class ORBELIN_EXPORT SharedToolTip : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    // Null until the first tooltip shows.
    Q_PROPERTY(QQuickToolTip *toolTip READ toolTip NOTIFY toolTipChanged)

public:
    explicit SharedToolTip(QQmlEngine *engine);
    static SharedToolTip *create(QQmlEngine *engine, QJSEngine *);
    // The engine's, once its QML has named it (the shell does), or nullptr.
    static SharedToolTip *of(QQmlEngine *engine);

    QQuickToolTip *toolTip() const { return m_toolTip; }
    void setToolTip(QQuickToolTip *toolTip);

signals:
    void toolTipChanged();

private:
    QPointer<QQuickToolTip> m_toolTip;
};

} // namespace orbelin
