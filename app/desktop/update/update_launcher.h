#pragma once
// Hand-off to the standalone updater: the updater program beside the client is copied next to the
// installer and started detached with the client's process id and the paths it works on.

#include "app/desktop/update/update_release.h"
#include "app/desktop/update/update_verifier_config.h"

namespace kestrin::desktop {

// True once the updater has been started; false when the installer on disk no longer matches the
// record. Throws the release's verification error, the file error "独立更新程序不存在" or
// "无法复制独立更新程序", or a start failure. Blocking file work: call it off the UI thread once
// the UI runs.
bool launchUpdater(const UpdateVerifierConfig &config, const PendingUpdateRecord &record);

// The arguments, in the order the updater reads them.
QStringList updaterArguments(qint64 clientPid, const QString &installerPath, const QString &clientPath,
                             const QString &logPath, const QString &statePath);

} // namespace kestrin::desktop
