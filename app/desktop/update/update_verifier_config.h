#pragma once
// What the release checks, the download and the hand-off need: the verification key, the trusted
// download hosts, the folders, and the running client's identity.

#include <QSet>
#include <QString>

#include <functional>

namespace kestrin::desktop {

struct UpdateVerifierConfig {
    // Base64 DER SubjectPublicKeyInfo of the release service's RSA key.
    QString verificationKey;
    // Exact host names, lower case.
    QSet<QString> trustedHosts;
    // The user's application-support folder; the "updates" folder lies under it.
    std::function<QString()> applicationSupportFolder;
    // Full path of the running client program; the updater program is looked up beside it.
    std::function<QString()> clientProgramPath;

    QString clientVersion;
    int clientBuildNumber = 0;
    QString updateChannel = QStringLiteral("stable");

    // A download connection that makes no progress (connecting, or no data) for this long fails.
    int downloadIdleTimeoutMs = 20000;

    // Tests serve releases over plain http on 127.0.0.1. Only code can set this: the product
    // always builds its configuration with defaultUpdateVerifierConfig(), which leaves it off.
    bool allowPlainHttpForTests = false;
};

// The trusted-hosts setting split at commas, trimmed, lower-cased, empty entries dropped; a blank
// setting gives the host of the default backend address.
QSet<QString> trustedUpdateHostsFrom(const QString &setting, const QString &defaultBackendUrl);
// trustedUpdateHostsFrom the build's setting and built-in default backend.
QSet<QString> trustedUpdateHosts();

// The build's key and hosts, the XDG application-support folder and the running program.
UpdateVerifierConfig defaultUpdateVerifierConfig();

} // namespace kestrin::desktop
