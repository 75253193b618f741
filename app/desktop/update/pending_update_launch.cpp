#include "app/desktop/update/pending_update_launch.h"

#include "app/desktop/update/update_files.h"
#include "app/desktop/update/update_launcher.h"
#include "app/desktop/update/update_verification.h"

namespace kestrin::desktop {

bool checkPendingUpdateOnLaunch()
{
    return checkPendingUpdateOnLaunch(defaultUpdateVerifierConfig());
}

bool checkPendingUpdateOnLaunch(const UpdateVerifierConfig &config)
{
    try {
        const auto record = loadPendingUpdateRecord(config);
        if (!record)
            return false;
        if (!isNewerRelease(record->release, config.clientVersion, config.clientBuildNumber)) {
            deletePendingUpdateRecord(config);
            return false;
        }
        if (!record->installOnNextStart)
            return false;
        return launchUpdater(config, *record);
    } catch (...) {
        return false;
    }
}

} // namespace kestrin::desktop
