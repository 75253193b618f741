// KestrinUpdater: installs a downloaded release once the client has exited, then starts the client.
#include "updater/updater_run.h"

#ifndef KESTRIN_UPDATER_CLIENT_WAIT_MS
#define KESTRIN_UPDATER_CLIENT_WAIT_MS 300000
#endif
#ifndef KESTRIN_UPDATER_INSTALLER_WAIT_MS
#define KESTRIN_UPDATER_INSTALLER_WAIT_MS 1200000
#endif

int main(int argc, char **argv)
{
    using namespace kestrin::updater;
    const std::vector<std::string> elements(argv, argv + argc);
    UpdaterLimits limits;
    limits.clientWait = std::chrono::milliseconds(KESTRIN_UPDATER_CLIENT_WAIT_MS);
    limits.installerWait = std::chrono::milliseconds(KESTRIN_UPDATER_INSTALLER_WAIT_MS);
    return exitStatusForResult(updaterMain(parseUpdaterArguments(elements), limits));
}
