#include "app/frame/startup/database_folder.h"

#include <QDir>
#include <QMutex>
#include <QStandardPaths>

namespace kestrin::frame {

namespace {

QMutex g_folderMutex;
QString g_defaultFolder;

}  // namespace

QString databasesFolderPath()
{
    return QDir(QStandardPaths::writableLocation(QStandardPaths::AppDataLocation)).filePath(QStringLiteral("databases"));
}

bool prepareDatabasesFolder()
{
    const QString folder = databasesFolderPath();
    const bool created = QDir().mkpath(folder);
    setDefaultDatabaseFolder(folder);
    return created;
}

void setDefaultDatabaseFolder(const QString &folder)
{
    const QMutexLocker lock(&g_folderMutex);
    g_defaultFolder = folder;
}

QString defaultDatabaseFolder()
{
    const QMutexLocker lock(&g_folderMutex);
    return g_defaultFolder;
}

}  // namespace kestrin::frame
