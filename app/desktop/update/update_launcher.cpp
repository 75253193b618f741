#include "app/desktop/update/update_launcher.h"

#include "app/desktop/update/update_errors.h"
#include "app/desktop/update/update_files.h"
#include "app/desktop/update/update_verification.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>

#include <stdexcept>

namespace kestrin::desktop {

QStringList updaterArguments(qint64 clientPid, const QString &installerPath, const QString &clientPath,
                             const QString &logPath, const QString &statePath)
{
    return {QStringLiteral("--pid"),   QString::number(clientPid), QStringLiteral("--installer"), installerPath,
            QStringLiteral("--app"),   clientPath,                 QStringLiteral("--log"),       logPath,
            QStringLiteral("--state"), statePath};
}

bool launchUpdater(const UpdateVerifierConfig &config, const PendingUpdateRecord &record)
{
    const UpdateRelease &release = record.release;
    verifyUpdateRelease(config, release);
    // The updater deletes the installer it is given after installing, so only this release's own
    // installer file is handed over.
    const QString expectedInstaller = QFileInfo(updateInstallerPath(config, release)).absoluteFilePath();
    if (QFileInfo(record.installerPath).absoluteFilePath() != expectedInstaller
        || !installerMatchesRelease(record.installerPath, release))
        return false;

    const QString suffix = QString::fromLatin1(kExecutableSuffix);
    const QString clientPath = QFileInfo(config.clientProgramPath()).absoluteFilePath();
    const QString updaterProgram =
        QFileInfo(clientPath).absoluteDir().filePath(QStringLiteral("KestrinUpdater") + suffix);
    if (!QFileInfo(updaterProgram).isFile())
        throwUpdateFileError(QStringLiteral("独立更新程序不存在"));

    const QDir installerFolder = QFileInfo(expectedInstaller).absoluteDir();
    const QString build = QString::number(release.buildNumber);
    const QString updaterCopy = installerFolder.filePath(QStringLiteral("KestrinUpdater-") + build + suffix);
    if (QFileInfo::exists(updaterCopy))
        QFile::remove(updaterCopy);
    if (!QFile::copy(updaterProgram, updaterCopy))
        throwUpdateFileError(QStringLiteral("无法复制独立更新程序"));
    QFile::setPermissions(updaterCopy, QFile::permissions(updaterCopy) | QFileDevice::ExeOwner | QFileDevice::ReadOwner);

    const QString logPath = installerFolder.filePath(QStringLiteral("update-") + build + QStringLiteral(".log"));
    const QString statePath = pendingUpdateRecordFile(config);
    const QStringList arguments = updaterArguments(QCoreApplication::applicationPid(), expectedInstaller, clientPath,
                                                   logPath, statePath);
    if (!QProcess::startDetached(updaterCopy, arguments))
        throw std::runtime_error("the updater could not be started");
    return true;
}

} // namespace kestrin::desktop
