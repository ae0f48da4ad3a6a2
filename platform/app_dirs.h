#pragma once

// Where the application keeps its files: the application directories
// plug-in's native side.

#include <QString>

#include "orbelin_platform_export.h"

namespace orbelin::platform {

class ORBELIN_PLATFORM_EXPORT AppDirectories {
public:
    // The one registered by AppDirectoriesPlugin; throws MissingPluginError
    // when that plug-in was not registered. Safe from any thread.
    static AppDirectories &instance();

    // The application's data directory joined with "databases".
    QString databasesDirectory() const;
    // The application's cache directory.
    QString cacheDirectory() const;

private:
    friend class AppDirectoriesPlugin;
    AppDirectories() = default;
};

// The directory the SQLite host keeps its databases in: the application's
// data directory joined with "databases". Only names it; creating it is left
// to whoever writes there.
ORBELIN_PLATFORM_EXPORT QString databasesDirectory();

// Tests and build tools: use this directory instead; the empty text restores
// the real one.
ORBELIN_PLATFORM_EXPORT void setDatabasesDirectoryOverride(const QString &dir);

} // namespace orbelin::platform
