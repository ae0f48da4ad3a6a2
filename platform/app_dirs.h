#pragma once

// Where the application keeps its files.

#include <QString>

#include "orbelin_platform_export.h"

namespace orbelin::platform {

// The directory the SQLite host keeps its databases in: the application's
// data directory joined with "databases". Only names it; creating it is left
// to whoever writes there.
ORBELIN_PLATFORM_EXPORT QString databasesDirectory();

// Tests and build tools: use this directory instead; the empty text restores
// the real one.
ORBELIN_PLATFORM_EXPORT void setDatabasesDirectoryOverride(const QString &dir);

} // namespace orbelin::platform
