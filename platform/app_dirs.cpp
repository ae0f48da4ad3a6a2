#include "app_dirs.h"

#include <QDir>
#include <QStandardPaths>

namespace orbelin::platform {

namespace {
QString &databasesOverride()
{
    static QString dir;
    return dir;
}
} // namespace

QString databasesDirectory()
{
    if (!databasesOverride().isEmpty())
        return databasesOverride();
    const QString data = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
    if (data.isEmpty())
        return {};
    return QDir(data).filePath(QStringLiteral("databases"));
}

void setDatabasesDirectoryOverride(const QString &dir)
{
    databasesOverride() = dir;
}

} // namespace orbelin::platform
