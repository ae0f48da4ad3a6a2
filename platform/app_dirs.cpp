/*
 * Looks up the standard locations afresh on each call; one process-wide override, when not empty,
 * replaces the databases directory and leaves the cache directory alone.
 */
#include "app_dirs.h"

#include <QDir>
#include <QStandardPaths>

#include "plugin_registry.h"

namespace orbelin::platform {

namespace {
QString &databasesOverride()
{
    static QString dir;
    return dir;
}
} // namespace

AppDirectories &AppDirectories::instance()
{
    return registeredPlugin<AppDirectories>(AppDirectoriesPlugin::key());
}

QString AppDirectories::databasesDirectory() const
{
    if (!databasesOverride().isEmpty())
        return databasesOverride();
    const QString data = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
    // Without a data location the result is empty too: joined anyway, "databases" would become a
    // relative path under the working directory.
    if (data.isEmpty())
        return {};
    return QDir(data).filePath(QStringLiteral("databases"));
}

QString AppDirectories::cacheDirectory() const
{
    return QStandardPaths::writableLocation(QStandardPaths::CacheLocation);
}

QString databasesDirectory()
{
    return AppDirectories::instance().databasesDirectory();
}

void setDatabasesDirectoryOverride(const QString &dir)
{
    databasesOverride() = dir;
}

} // namespace orbelin::platform
