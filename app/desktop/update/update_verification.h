#pragma once
// The checks a release passes before the client acts on it: platform, numbers, digest, publication
// time, download host and the RSA signature of the release service.

#include "app/desktop/update/update_release.h"
#include "app/desktop/update/update_verifier_config.h"

#include <QUrl>

#include <optional>

namespace kestrin::desktop {

// Runs every check in order; the first failure throws a format UpdateError with its message.
void verifyUpdateRelease(const UpdateVerifierConfig &config, const UpdateRelease &release);

// Throws "更新包下载地址不在可信 HTTPS 域名内" unless the address is https (plain http only when the
// configuration allows it for tests) and its host is one of the trusted hosts, matched exactly.
void isTrustedUpdateUrl(const UpdateVerifierConfig &config, const std::optional<QUrl> &address);

// RSASSA-PKCS1-v1_5 with SHA-256 over buildSignedUpdateText; never throws.
bool verifyReleaseSignature(const QString &verificationKey, const UpdateRelease &release);

bool isNewerRelease(const UpdateRelease &release, const QString &clientVersion, qint64 clientBuildNumber);
int compareUpdateVersions(const QString &a, const QString &b);

} // namespace kestrin::desktop
