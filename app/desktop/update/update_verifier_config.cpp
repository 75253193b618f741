#include "app/desktop/update/update_verifier_config.h"

#include "build_config.h"

#include <QCoreApplication>
#include <QStandardPaths>
#include <QUrl>

namespace kestrin::desktop {

namespace {

QSet<QString> splitHosts(const QString &text)
{
    QSet<QString> hosts;
    for (const QString &entry : text.split(QLatin1Char(','))) {
        const QString host = entry.trimmed().toLower();
        if (!host.isEmpty())
            hosts.insert(host);
    }
    return hosts;
}

} // namespace

QSet<QString> trustedUpdateHostsFrom(const QString &setting, const QString &defaultBackendUrl)
{
    if (!setting.trimmed().isEmpty())
        return splitHosts(setting);
    return splitHosts(QUrl(defaultBackendUrl.trimmed()).host());
}

QSet<QString> trustedUpdateHosts()
{
    return trustedUpdateHostsFrom(QString::fromUtf8(build::kTrustedUpdateHosts),
                                  QString::fromUtf8(build::kDefaultBackendBaseUrl));
}

UpdateVerifierConfig defaultUpdateVerifierConfig()
{
    UpdateVerifierConfig config;
    config.verificationKey = QString::fromUtf8(build::kUpdateVerificationKey);
    config.trustedHosts = trustedUpdateHosts();
    config.applicationSupportFolder = [] {
        return QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
    };
    config.clientProgramPath = [] { return QCoreApplication::applicationFilePath(); };
    config.clientVersion = QString::fromUtf8(build::kVersion);
    config.clientBuildNumber = build::kBuildNumber;
    return config;
}

} // namespace kestrin::desktop
