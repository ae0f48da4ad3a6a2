#pragma once

// The console: plain lines on stdout, each flushed as it is written.

#include <QString>

#include "orbelin_platform_export.h"

namespace orbelin::platform {

ORBELIN_PLATFORM_EXPORT void printLine(const QString &line);
// One line on stderr, for what went wrong and was dealt with.
ORBELIN_PLATFORM_EXPORT void printErrorLine(const QString &line);

} // namespace orbelin::platform
