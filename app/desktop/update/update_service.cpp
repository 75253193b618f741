#include "app/desktop/update/update_service.h"

#include "build_config.h"

namespace kestrin::desktop {

QCoro::Task<UpdateCheckResult> fetchLatestRelease(UpdateService service, QString channel, QString clientVersion,
                                                  QString clientBuildNumber)
{
    const backend::QueryMap query{
        {QStringLiteral("channel"), channel},
        {QStringLiteral("currentVersion"), clientVersion},
        {QStringLiteral("currentBuildNumber"), clientBuildNumber},
    };
    auto request = backend::getJson(*service.client, QString::fromUtf8(build::kUpdateRoute), query);
    const backend::Json response = co_await request;
    co_return parseUpdateCheckResult(response);
}

} // namespace kestrin::desktop
