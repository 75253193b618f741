#pragma once
// The release service as the client asks it: the latest release of this platform and channel.

#include "app/backend/api_client.h"
#include "app/desktop/update/update_release.h"

#include <QCoroTask>

namespace kestrin::desktop {

// Holds the API client of the update check; the controller owns it and closes it when released.
struct UpdateService {
    backend::ApiClientPtr client;
};

// GET of the platform's release route with channel, currentVersion and currentBuildNumber.
QCoro::Task<UpdateCheckResult> fetchLatestRelease(UpdateService service, QString channel, QString clientVersion,
                                                  QString clientBuildNumber);

} // namespace kestrin::desktop
