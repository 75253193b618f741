#pragma once

#include "app/desktop/update/update_verifier_config.h"

namespace kestrin::desktop {

// Start-up hand-off: true when a verified pending release marked for the next start was handed to
// the updater, in which case the process must end at once with exit code 0.
bool checkPendingUpdateOnLaunch();
// The same with the given settings. A record whose release is not newer than this client is
// deleted instead of being installed.
bool checkPendingUpdateOnLaunch(const UpdateVerifierConfig &config);

} // namespace kestrin::desktop
