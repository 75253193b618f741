#include "app/desktop/update/pending_update_launch.h"

#include "app/desktop/update/update_files.h"
#include "app/desktop/update/update_launcher.h"
#include "app/desktop/update/update_verification.h"

namespace kestrin::desktop {

std::optional<PendingUpdateRecord> applyPendingUpdateAtStart(const UpdateVerifierConfig &config)
{
    try {
        auto record = loadPendingUpdateRecord(config);
        if (record && isNewerRelease(record->release, config.clientVersion, config.clientBuildNumber))
            return record;
        if (record)
            deletePendingUpdateRecord(config);
    } catch (...) {
    }
    return std::nullopt;
}

bool checkPendingUpdateOnLaunch()
{
    return checkPendingUpdateOnLaunch(defaultUpdateVerifierConfig());
}

bool checkPendingUpdateOnLaunch(const UpdateVerifierConfig &config)
{
    const auto record = applyPendingUpdateAtStart(config);
    if (!record || !record->installOnNextStart)
        return false;
    try {
        // The schedule is used up by this attempt. When the installation fails, the updater starts
        // this client again, and that start must not hand the same record over once more: it keeps
        // the verified download and offers it again instead.
        PendingUpdateRecord attempt = *record;
        attempt.installOnNextStart = false;
        writePendingUpdateRecord(config, attempt);
        return launchUpdater(config, attempt);
    } catch (...) {
        return false;
    }
}

} // namespace kestrin::desktop
