#pragma once

// The version information the system keeps for the running application,
// asked for where the app's own constants are not the source (the phones).

#include <QCoro/QCoroTask>
#include <QString>

#include "orbelin_platform_export.h"

namespace orbelin::platform {

struct ApplicationVersion {
    QString version;
    QString buildNumber;
};

// The application's version (QCoreApplication::applicationVersion) and the
// build number its host recorded as the application object's property
// "buildNumber" (empty when none). Completes on a later turn of the event
// loop, as a system's answer would; fails when the host set no version.
ORBELIN_PLATFORM_EXPORT QCoro::Task<ApplicationVersion> applicationVersion();

} // namespace orbelin::platform
