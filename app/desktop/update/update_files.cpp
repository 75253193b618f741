#include "app/desktop/update/update_files.h"

#include "app/desktop/update/update_errors.h"
#include "app/desktop/update/update_verification.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSaveFile>

namespace kestrin::desktop {

namespace {

QString safeNamePart(const QString &text)
{
    static const QRegularExpression outside(QStringLiteral("[^0-9A-Za-z.+\\-]"));
    QString result = text;
    return result.replace(outside, QStringLiteral("_"));
}

void refuseUnsafeVersion(const QString &version)
{
    if (version.contains(QLatin1Char('/')) || version.contains(QLatin1Char('\\'))
        || version.contains(QStringLiteral("..")))
        throwUpdateFormatError(QStringLiteral("更新包版本号无效"));
}

} // namespace

QString updatesFolder(const UpdateVerifierConfig &config)
{
    return QDir(config.applicationSupportFolder()).filePath(QStringLiteral("updates"));
}

QString updateReleaseKey(const UpdateRelease &release)
{
    return safeNamePart(release.version + QLatin1Char('+') + QString::number(release.buildNumber));
}

QString updateReleaseFolder(const UpdateVerifierConfig &config, const UpdateRelease &release)
{
    refuseUnsafeVersion(release.version);
    return QDir(updatesFolder(config)).filePath(updateReleaseKey(release));
}

QString updatePartFilePath(const UpdateVerifierConfig &config, const UpdateRelease &release)
{
    return QDir(updateReleaseFolder(config, release)).filePath(QStringLiteral("installer.exe.part"));
}

QString updateInstallerPath(const UpdateVerifierConfig &config, const UpdateRelease &release)
{
    const QString name = QStringLiteral("KestrinSetup-") + safeNamePart(release.version) + QStringLiteral("-x64")
        + QString::fromLatin1(kExecutableSuffix);
    return QDir(updateReleaseFolder(config, release)).filePath(name);
}

QString pendingUpdateRecordFile(const UpdateVerifierConfig &config)
{
    const QString folder = updatesFolder(config);
    if (!QDir().mkpath(folder))
        throwUpdateFileError(QStringLiteral("无法创建更新目录"));
    return QDir(folder).filePath(QStringLiteral("pending-update.json"));
}

bool hasPartialDownload(const UpdateVerifierConfig &config, const UpdateRelease &release)
{
    const QFileInfo part(updatePartFilePath(config, release));
    return part.isFile() && part.size() > 0;
}

QString sha256OfFile(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throwUpdateFileError(QStringLiteral("无法读取更新包"));
    QCryptographicHash hash(QCryptographicHash::Sha256);
    if (!hash.addData(&file))
        throwUpdateFileError(QStringLiteral("无法读取更新包"));
    return QString::fromLatin1(hash.result().toHex());
}

bool installerMatchesRelease(const QString &path, const UpdateRelease &release)
{
    const QFileInfo info(path);
    if (path.isEmpty() || !info.isFile() || info.size() != release.fileSize)
        return false;
    try {
        return sha256OfFile(path) == release.sha256;
    } catch (const UpdateError &) {
        return false;
    }
}

void writePendingUpdateRecord(const UpdateVerifierConfig &config, const PendingUpdateRecord &record)
{
    QSaveFile file(pendingUpdateRecordFile(config));
    const QByteArray text = QByteArray::fromStdString(pendingUpdateRecordToJson(record).dump());
    if (!file.open(QIODevice::WriteOnly) || file.write(text) != text.size() || !file.commit())
        throwUpdateFileError(QStringLiteral("无法写入本地更新记录"));
}

PendingUpdateRecord markInstallOnNextStart(const UpdateVerifierConfig &config, const PendingUpdateRecord &record)
{
    PendingUpdateRecord marked = record;
    marked.installOnNextStart = true;
    writePendingUpdateRecord(config, marked);
    return marked;
}

void deletePendingUpdateRecord(const UpdateVerifierConfig &config)
{
    QFile::remove(QDir(updatesFolder(config)).filePath(QStringLiteral("pending-update.json")));
}

std::optional<PendingUpdateRecord> loadPendingUpdateRecord(const UpdateVerifierConfig &config)
{
    try {
        QFile file(pendingUpdateRecordFile(config));
        if (!file.exists())
            return std::nullopt;
        std::optional<PendingUpdateRecord> record;
        if (file.open(QIODevice::ReadOnly)) {
            const Json json = backend::decodeJsonText(file.readAll().toStdString()).value_or(Json());
            if (json.is_object()) {
                PendingUpdateRecord parsed = parsePendingUpdateRecord(json);
                verifyUpdateRelease(config, parsed.release);
                // The updater deletes the installer path it is given; only this release's own file qualifies.
                if (QFileInfo(parsed.installerPath).absoluteFilePath()
                        == QFileInfo(updateInstallerPath(config, parsed.release)).absoluteFilePath()
                    && installerMatchesRelease(parsed.installerPath, parsed.release))
                    record = std::move(parsed);
            }
        }
        if (record)
            return record;
    } catch (...) {
    }
    deletePendingUpdateRecord(config);
    return std::nullopt;
}

} // namespace kestrin::desktop
