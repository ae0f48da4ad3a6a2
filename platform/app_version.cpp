/*
 * Reads the version details off the application object, after giving up control once.
 */
#include "app_version.h"

#include <QCoreApplication>
#include <QVariant>
#include <QCoro/QCoroTimer>
#include <chrono>
#include <stdexcept>

namespace orbelin::platform {

QCoro::Task<ApplicationVersion> applicationVersion()
{
    // Even a zero wait ends in the event loop, so the caller has its task before anything is read.
    co_await QCoro::sleepFor(std::chrono::milliseconds(0));
    ApplicationVersion info;
    info.version = QCoreApplication::applicationVersion();
    if (info.version.isEmpty())
        throw std::runtime_error("the system has no version information for the application");
    if (QCoreApplication *app = QCoreApplication::instance())
        info.buildNumber = app->property("buildNumber").toString();
    co_return info;
}

} // namespace orbelin::platform
