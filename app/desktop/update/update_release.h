#pragma once
// The signed release description of the release service, its answer, the local record of a
// downloaded release, and the exact text the release signature covers.

#include "app/backend/json_readers.h"

#include <QString>

#include <optional>

namespace kestrin::desktop {

using backend::Json;

// Opens every signed text; shared with the release service's signer.
inline constexpr const char *kSignedUpdateContextTag = "KESTRIN-CLIENT-UPDATE-V1";

struct UpdateRelease {
    QString platform;
    QString channel;
    QString version;
    qint64 buildNumber = 0;
    qint64 minSupportedBuildNumber = 0;
    bool forceUpdate = false;
    QString downloadUrl;
    qint64 fileSize = 0;
    QString sha256; // lower case
    QString signature;
    QString releaseNotes;
    QString publishedAt;

    bool operator==(const UpdateRelease &) const = default;
};

struct UpdateCheckResult {
    bool updateAvailable = false;
    std::optional<UpdateRelease> release;
};

struct PendingUpdateRecord {
    UpdateRelease release;
    QString installerPath;
    bool installOnNextStart = false;

    bool operator==(const PendingUpdateRecord &) const = default;
};

// Members are read in table order so that the first bad one gives the message; failures throw a
// format UpdateError ("更新信息缺少 version", "更新信息中的 fileSize 无效").
UpdateRelease parseUpdateRelease(const Json &object);
// The checked envelope of the release service; "更新接口返回格式无效" when data is not an object.
UpdateCheckResult parseUpdateCheckResult(const Json &response);
// "本地更新记录缺少版本信息" when release is not an object.
PendingUpdateRecord parsePendingUpdateRecord(const Json &object);

Json updateReleaseToJson(const UpdateRelease &release);
Json pendingUpdateRecordToJson(const PendingUpdateRecord &record);

// Eleven lines joined by "\n" without a final line feed.
QString buildSignedUpdateText(const UpdateRelease &release);

} // namespace kestrin::desktop
