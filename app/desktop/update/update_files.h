#pragma once
// Where a release lives on disk (the "updates" folder under application support), the digest of a
// file, and the pending-update record that survives restarts of the client.

#include "app/desktop/update/update_release.h"
#include "app/desktop/update/update_verifier_config.h"

#include <QString>

#include <optional>

namespace kestrin::desktop {

#if defined(_WIN32)
inline constexpr const char *kExecutableSuffix = ".exe";
#else
inline constexpr const char *kExecutableSuffix = "";
#endif

// Not created.
QString updatesFolder(const UpdateVerifierConfig &config);
// version + "+" + buildNumber with every character outside [0-9A-Za-z.+-] replaced by "_".
QString updateReleaseKey(const UpdateRelease &release);
QString updateReleaseFolder(const UpdateVerifierConfig &config, const UpdateRelease &release);
QString updatePartFilePath(const UpdateVerifierConfig &config, const UpdateRelease &release);
// "KestrinSetup-<version>-x64" with the version under the folder-name rule. A version holding a
// path separator or ".." throws the format error "更新包版本号无效".
QString updateInstallerPath(const UpdateVerifierConfig &config, const UpdateRelease &release);
// Creates the updates folder first.
QString pendingUpdateRecordFile(const UpdateVerifierConfig &config);

bool hasPartialDownload(const UpdateVerifierConfig &config, const UpdateRelease &release);

// 64 lower-case hex digits, read as a stream; throws a file UpdateError when unreadable.
QString sha256OfFile(const QString &path);
// The file exists with exactly the release's size and digest.
bool installerMatchesRelease(const QString &path, const UpdateRelease &release);

// Compact UTF-8 JSON replacing the whole file, on disk before returning; throws a file UpdateError.
void writePendingUpdateRecord(const UpdateVerifierConfig &config, const PendingUpdateRecord &record);
PendingUpdateRecord markInstallOnNextStart(const UpdateVerifierConfig &config, const PendingUpdateRecord &record);
// The record when it reads, verifies, names this release's installer path and that installer is
// intact; otherwise the record file is deleted and the result is none. Never throws.
std::optional<PendingUpdateRecord> loadPendingUpdateRecord(const UpdateVerifierConfig &config);
void deletePendingUpdateRecord(const UpdateVerifierConfig &config);

} // namespace kestrin::desktop
