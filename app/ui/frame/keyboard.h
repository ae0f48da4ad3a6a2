#pragma once

// How the keyboard works the screens beyond what the controls do by
// themselves: Enter and Return press a button as Space does, Down and Up
// walk a menu-like column of buttons, Tab stays inside the detail sheet
// while it is up, whatever the keyboard opens over a page shows the focus
// on its first control, and whatever opens over a page (a sheet, a drawer,
// a chooser, another page) gives the focus back to where it was when it
// closes.

#include <QHash>
#include <QKeyEvent>
#include <QObject>
#include <QPointer>
#include <QQuickItem>
#include <QQuickWindow>
#include <QtQml/qqmlregistration.h>

#include "orbelin_export.h"

namespace orbelin {

// Attached to a button (ButtonKeys.enterPresses: true): Return and Enter
// press and release it exactly as Space does, with the same pressed look,
// the same click, the same toggle of a switch. With arrowsWalk, for the
// buttons of a menu-like column, Down and Up move the focus on and back as
// Tab and Shift+Tab do.
class ORBELIN_EXPORT ButtonKeysAttached : public QObject {
    Q_OBJECT
    QML_ANONYMOUS
    Q_PROPERTY(bool enterPresses READ enterPresses WRITE setEnterPresses NOTIFY enterPressesChanged)
    Q_PROPERTY(bool arrowsWalk READ arrowsWalk WRITE setArrowsWalk NOTIFY arrowsWalkChanged)

public:
    explicit ButtonKeysAttached(QObject *parent = nullptr);

    bool enterPresses() const { return m_enterPresses; }
    void setEnterPresses(bool on);
    bool arrowsWalk() const { return m_arrowsWalk; }
    void setArrowsWalk(bool on);

signals:
    void enterPressesChanged();
    void arrowsWalkChanged();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void setFlag(bool &flag, bool on, void (ButtonKeysAttached::*changed)());

    bool m_enterPresses = false;
    bool m_arrowsWalk = false;
};

// Hands a button a Return or Enter press (or release) as a Space press (or
// release), which it takes as its own: the pressed look, the click, the
// toggle of a switch. Whether the button took it.
ORBELIN_EXPORT bool pressAsSpace(QObject *button, QKeyEvent *key);

class ORBELIN_EXPORT ButtonKeys : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("attached only")
    // Named in full: the type registration writes the name as it stands here.
    QML_ATTACHED(orbelin::ButtonKeysAttached)
public:
    static ButtonKeysAttached *qmlAttachedProperties(QObject *object) { return new ButtonKeysAttached(object); }
};

// Keeps Tab and Shift+Tab inside an item that stands over the rest of its
// window (the detail sheet): from its last control Tab goes to its first,
// from its first Shift+Tab goes to its last, and from the item itself (when
// it holds the focus but none of its controls) to its first or last.
class ORBELIN_EXPORT TabFence : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QQuickItem *target READ target WRITE setTarget NOTIFY targetChanged)
    Q_PROPERTY(bool enabled MEMBER m_enabled NOTIFY enabledChanged)

public:
    explicit TabFence(QObject *parent = nullptr);

    QQuickItem *target() const { return m_target; }
    void setTarget(QQuickItem *target);

    // The control inside target that Tab (forward) or Shift+Tab reaches
    // from the focused item; nullptr when target holds no tab stop.
    static QQuickItem *nextInside(QQuickItem *target, QQuickItem *focused, bool forward);

signals:
    void targetChanged();
    void enabledChanged();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void watchWindow(QQuickWindow *window);

    QPointer<QQuickItem> m_target;
    QPointer<QQuickWindow> m_window;
    bool m_enabled = true;
};

// Hands the keyboard focus back to the item that had it before a sheet,
// a drawer or a chooser opened, with the focus look again when the keyboard
// had brought it there; and gives it to the first control of one that the
// keyboard opened.
class ORBELIN_EXPORT KeyFocus : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
public:
    using QObject::QObject;

    // Whether a focus that came for that reason came by the keyboard, as
    // the controls' own focus look tells it.
    Q_INVOKABLE static bool isKeyboardReason(Qt::FocusReason reason);
    // Whether item shows that the keyboard brought the focus to it.
    Q_INVOKABLE static bool byKeyboard(QQuickItem *item);
    // Whether the last press was a key's: what the user opens a sheet, a
    // drawer or a chooser with (InputWatch tells).
    Q_INVOKABLE static bool lastPressByKeyboard();
    // Gives the first control under root that Tab reaches the focus, with
    // its focus look; null when root holds none.
    Q_INVOKABLE static QQuickItem *focusFirst(QQuickItem *root);
    // Gives item the focus, with its focus look when byKeyboard; false when
    // item can take no focus (gone, hidden, disabled).
    Q_INVOKABLE static bool giveTo(QQuickItem *item, bool byKeyboard);
    // As giveTo, once the event being handled is done: after a popup's own hand-over,
    // which knows nothing of the keyboard.
    Q_INVOKABLE static void giveBackLater(QQuickItem *item, bool byKeyboard);
    // A page that opens hands its first control for typing (its search
    // field) the keys, without the focus look, unless the user has put them
    // meanwhile on a control of the page or in a popup over the window.
    // Whether it did.
    Q_INVOKABLE static bool giveOnOpening(QQuickItem *field, QQuickItem *page);
};

// Remembers, for each page of a stack of pages, where its keys last were
// and whether the keyboard had brought them there, so that a page back on
// top, the page over it gone, gets them back as they were.
class ORBELIN_EXPORT PageFocus : public QObject {
    Q_OBJECT
    QML_ELEMENT
    // The stack; its pages are its children.
    Q_PROPERTY(QQuickItem *stack READ stack WRITE setStack NOTIFY stackChanged)
    // False while the stack moves its pages: the focus it moves then is
    // not the user's.
    Q_PROPERTY(bool watching MEMBER m_watching NOTIFY watchingChanged)

public:
    explicit PageFocus(QObject *parent = nullptr);

    QQuickItem *stack() const { return m_stack; }
    void setStack(QQuickItem *stack);

    // Hands page its keys back, if it had any that are still there.
    Q_INVOKABLE void restore(QQuickItem *page);

signals:
    void stackChanged();
    void watchingChanged();

private:
    void watchWindow(QQuickWindow *window);
    void remember();

    struct Place {
        QPointer<QQuickItem> item;
        bool byKeyboard = false;
    };
    QPointer<QQuickItem> m_stack;
    QPointer<QQuickWindow> m_window;
    bool m_watching = true;
    QHash<QQuickItem *, Place> m_places;
};

} // namespace orbelin
