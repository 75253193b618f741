#include "app/backend/files/local_file_locations.h"

#include "app/backend/files/media_cache_pruner.h"

#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

namespace kestrin::backend {

namespace {

std::optional<QStringList> &rootOverride()
{
    static std::optional<QStringList> roots;
    return roots;
}

}  // namespace

QString applicationDownloadFolder()
{
    return QDir(QStandardPaths::writableLocation(QStandardPaths::AppDataLocation)).filePath(QStringLiteral("downloads"));
}

QStringList localFileRoots()
{
    if (rootOverride())
        return *rootOverride();
    return {messageMediaCacheFolder(), applicationDownloadFolder()};
}

void setLocalFileRoots(std::optional<QStringList> roots)
{
    rootOverride() = std::move(roots);
}

bool isInsideLocalFileRoots(const QString &path)
{
    const QString canonical = QFileInfo(path).canonicalFilePath();
    if (canonical.isEmpty())
        return false;
    for (const QString &root : localFileRoots()) {
        QString folder = QFileInfo(root).canonicalFilePath();
        if (folder.isEmpty())
            continue;
        if (!folder.endsWith(QLatin1Char('/')))
            folder += QLatin1Char('/');
        if (canonical.startsWith(folder))
            return true;
    }
    return false;
}

}  // namespace kestrin::backend
