#pragma once

// Tooltips as a desktop shows them: once the pointer has rested on a
// button that shows only its icon, its name; on a result whose name is cut
// short, its icon key. One tooltip serves the whole program
// (the toolkit's own, made the first time one shows), and an item is given
// what it needs for it only when the pointer comes to it: a row that is
// never hovered costs nothing. A press, a key or the wheel puts it away.

#include <QString>

#include "orbelin_export.h"

class QObject;
class QQuickItem;

namespace orbelin {

class ORBELIN_EXPORT HoverTips {
public:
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

    // Shows text as item's tooltip after the delay, in place of any other.
    static void show(QQuickItem *item, const QString &text);
    // Puts item's tooltip away; another item's stays.
    static void hide(QQuickItem *item);
    // The item whose tooltip shows or waits for its delay, if any.
    static QQuickItem *shownFor();
};

} // namespace orbelin
