#pragma once

// The app's version and build number, fixed at build time.

#include <QString>

#include "orbelin_export.h"

namespace orbelin {

ORBELIN_EXPORT const QString &qnVersion();
ORBELIN_EXPORT const QString &qnBuild();

} // namespace orbelin
