#include "background.h"

#include <QMetaObject>
#include <QObject>

namespace orbelin::platform::detail {

QObject *threadContext()
{
    // Deliberately never deleted: answers may still be posted to it while
    // the thread winds down, and a QObject must not die under them.
    thread_local QObject *context = new QObject;
    return context;
}

void resumeOn(QObject *context, std::coroutine_handle<> handle)
{
    QMetaObject::invokeMethod(context, [handle] { handle.resume(); }, Qt::QueuedConnection);
}

} // namespace orbelin::platform::detail
