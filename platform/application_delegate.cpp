/*
 * Turns Qt's signal that the last window closed into a question to an overridable method.
 */
#include "application_delegate.h"

#include <QGuiApplication>

namespace orbelin::platform {

ApplicationDelegate::ApplicationDelegate(QObject *parent)
    : QObject(parent)
{
}

bool ApplicationDelegate::applicationShouldTerminateAfterLastWindowClosed(QGuiApplication *)
{
    return false;
}

void ApplicationDelegate::attachTo(QGuiApplication *application)
{
    // Qt's own quitting has to be off, or the program would end whatever the delegate answers.
    application->setQuitOnLastWindowClosed(false);
    connect(application, &QGuiApplication::lastWindowClosed, this, [this, application] {
        if (applicationShouldTerminateAfterLastWindowClosed(application))
            QCoreApplication::quit();
    });
}

} // namespace orbelin::platform
