/*
 * An event filter on the application object notes whether the last press was a key's or a
 * pointer's, and passes hover, press and wheel events on to HoverTips. install() puts it in place;
 * until then lastPressByKeyboard() answers false.
 */
#include "input_watch.h"

#include <QCoreApplication>
#include <QEvent>
#include <QPointer>

#include "ui/controls/hover_tips.h"

namespace orbelin {

namespace {

// Sees every event the application delivers, and lets each go on.
class Watch : public QObject {
public:
    bool byKeyboard = false;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        switch (event->type()) {
        case QEvent::HoverEnter:
            HoverTips::pointerEntered(watched);
            break;
        case QEvent::HoverLeave:
            HoverTips::pointerLeft(watched);
            break;
        case QEvent::KeyPress:
            byKeyboard = true;
            HoverTips::putAway();
            break;
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonDblClick:
        case QEvent::TouchBegin:
        case QEvent::TabletPress:
            byKeyboard = false;
            HoverTips::putAway();
            break;
        case QEvent::Wheel:
            HoverTips::putAway();
            break;
        default:
            break;
        }
        return false;
    }
};

// Becomes null when the application deletes the watch, its child: install() can then make a new
// one, and lastPressByKeyboard() answers false instead of following a dangling pointer.
QPointer<Watch> watch;

} // namespace

void InputWatch::install()
{
    if (watch || !QCoreApplication::instance())
        return;
    watch = new Watch;
    watch->setParent(QCoreApplication::instance());
    QCoreApplication::instance()->installEventFilter(watch);
}

bool InputWatch::lastPressByKeyboard()
{
    return watch && watch->byKeyboard;
}

} // namespace orbelin
