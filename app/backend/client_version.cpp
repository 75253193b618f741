#include "app/backend/client_version.h"

#include "build_config.h"

namespace kestrin::backend {

QString clientVersionText(const QString &version, const QString &buildNumber)
{
    const QString build = buildNumber.trimmed();
    return build.isEmpty() ? version : version + QStringLiteral(" (") + build + QLatin1Char(')');
}

QString clientVersionText()
{
    return clientVersionText(QString::fromUtf8(build::kVersion), QString::number(build::kBuildNumber));
}

}  // namespace kestrin::backend
