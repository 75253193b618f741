#pragma once
// The start-up hand-off: a release the user scheduled for the next start is handed to the updater
// before anything else of the client opens.

#include "app/desktop/update/update_release.h"
#include "app/desktop/update/update_verifier_config.h"

#include <optional>

namespace kestrin::desktop {

// The pending record when it reads, verifies, its installer is intact and its release is newer than
// this client; otherwise the record file is deleted (when it exists) and the result is none. A
// record of the running or an older version is what a finished installation leaves behind. Never
// throws.
std::optional<PendingUpdateRecord> applyPendingUpdateAtStart(const UpdateVerifierConfig &config);

// True when a pending record marked for the next start was handed to the updater, in which case
// the process must end at once with exit code 0. The mark is cleared before the hand-off, so a
// record is handed over automatically only once; after a failed installation the release is
// offered again as ready. Never throws.
bool checkPendingUpdateOnLaunch();
// The same with the given settings.
bool checkPendingUpdateOnLaunch(const UpdateVerifierConfig &config);

} // namespace kestrin::desktop
