#include "app/desktop/update/update_release.h"

#include "app/desktop/update/update_errors.h"

#include <limits>

namespace kestrin::desktop {

namespace {

QString memberText(const Json &object, const char *name)
{
    return backend::jsonTextForm(backend::jsonAt(object, name)).value_or(QString()).trimmed();
}

QString requiredText(const Json &object, const char *name)
{
    const QString text = memberText(object, name);
    if (text.isEmpty())
        throwUpdateFormatError(QStringLiteral("更新信息缺少 ") + QLatin1String(name));
    return text;
}

qint64 nonNegativeInteger(const Json &object, const char *name)
{
    const Json &value = backend::jsonAt(object, name);
    std::optional<qint64> number;
    if (value.is_number_unsigned()) {
        const auto raw = value.get<std::uint64_t>();
        if (raw <= std::uint64_t(std::numeric_limits<qint64>::max()))
            number = qint64(raw);
    } else if (value.is_number_integer()) {
        number = value.get<std::int64_t>();
    } else if (!value.is_null()) {
        number = backend::parseIntegerLiteral(backend::jsonTextForm(value).value_or(QString()));
    }
    if (!number || *number < 0)
        throwUpdateFormatError(QStringLiteral("更新信息中的 ") + QLatin1String(name) + QStringLiteral(" 无效"));
    return *number;
}

std::string utf8(const QString &text)
{
    return text.toStdString();
}

} // namespace

UpdateRelease parseUpdateRelease(const Json &object)
{
    UpdateRelease release;
    release.platform = requiredText(object, "platform");
    release.channel = requiredText(object, "channel");
    release.version = requiredText(object, "version");
    release.buildNumber = nonNegativeInteger(object, "buildNumber");
    release.minSupportedBuildNumber = nonNegativeInteger(object, "minSupportedBuildNumber");
    const Json &force = backend::jsonAt(object, "forceUpdate");
    release.forceUpdate = force.is_boolean() && force.get<bool>();
    release.downloadUrl = requiredText(object, "downloadUrl");
    release.fileSize = nonNegativeInteger(object, "fileSize");
    release.sha256 = requiredText(object, "sha256").toLower();
    release.signature = requiredText(object, "signature");
    release.releaseNotes = memberText(object, "releaseNotes");
    release.publishedAt = requiredText(object, "publishedAt");
    return release;
}

UpdateCheckResult parseUpdateCheckResult(const Json &response)
{
    const Json &data = backend::jsonAt(response, "data");
    if (!data.is_object())
        throwUpdateFormatError(QStringLiteral("更新接口返回格式无效"));
    UpdateCheckResult result;
    const Json &available = backend::jsonAt(data, "updateAvailable");
    result.updateAvailable = available.is_boolean() && available.get<bool>();
    const Json &release = backend::jsonAt(data, "release");
    if (result.updateAvailable && release.is_object())
        result.release = parseUpdateRelease(release);
    return result;
}

PendingUpdateRecord parsePendingUpdateRecord(const Json &object)
{
    const Json &release = backend::jsonAt(object, "release");
    if (!release.is_object())
        throwUpdateFormatError(QStringLiteral("本地更新记录缺少版本信息"));
    PendingUpdateRecord record;
    record.release = parseUpdateRelease(release);
    record.installerPath = memberText(object, "installerPath");
    const Json &flag = backend::jsonAt(object, "installOnNextStart");
    record.installOnNextStart = flag.is_boolean() && flag.get<bool>();
    return record;
}

Json updateReleaseToJson(const UpdateRelease &release)
{
    Json json = Json::object();
    json["platform"] = utf8(release.platform);
    json["channel"] = utf8(release.channel);
    json["version"] = utf8(release.version);
    json["buildNumber"] = release.buildNumber;
    json["minSupportedBuildNumber"] = release.minSupportedBuildNumber;
    json["forceUpdate"] = release.forceUpdate;
    json["downloadUrl"] = utf8(release.downloadUrl);
    json["fileSize"] = release.fileSize;
    json["sha256"] = utf8(release.sha256);
    json["signature"] = utf8(release.signature);
    json["releaseNotes"] = utf8(release.releaseNotes);
    json["publishedAt"] = utf8(release.publishedAt);
    return json;
}

Json pendingUpdateRecordToJson(const PendingUpdateRecord &record)
{
    Json json = Json::object();
    json["release"] = updateReleaseToJson(record.release);
    json["installerPath"] = utf8(record.installerPath);
    json["installOnNextStart"] = record.installOnNextStart;
    return json;
}

QString buildSignedUpdateText(const UpdateRelease &release)
{
    const QStringList lines{
        QString::fromUtf8(kSignedUpdateContextTag),
        release.platform,
        release.channel,
        release.version,
        QString::number(release.buildNumber),
        QString::number(release.minSupportedBuildNumber),
        release.forceUpdate ? QStringLiteral("true") : QStringLiteral("false"),
        release.downloadUrl,
        QString::number(release.fileSize),
        release.sha256,
        release.publishedAt,
    };
    return lines.join(QLatin1Char('\n'));
}

} // namespace kestrin::desktop
