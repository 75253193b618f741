#include "updater/updater_run.h"

#include "updater/installer_check.h"
#include "updater/platform/updater_platform.h"
#include "updater/updater_log.h"

#include <cctype>

namespace kestrin::updater {

namespace {

std::string valueOr(const UpdaterArguments &arguments, const std::string &key, const std::string &fallback = {})
{
    const auto found = arguments.find(key);
    return found == arguments.end() ? fallback : found->second;
}

// Leading decimal digits, none giving 0, kept to 32 bits.
std::uint32_t readProcessId(const std::string &text)
{
    std::uint32_t value = 0;
    for (const char c : text) {
        if (!std::isdigit(static_cast<unsigned char>(c)))
            break;
        value = value * 10u + std::uint32_t(c - '0');
    }
    return value;
}

std::uint32_t finish(const std::string &logPath, std::uint32_t result)
{
    appendUpdaterLog(logPath, "Updater result code " + std::to_string(result) + ".");
    return result;
}

} // namespace

std::string installerParameters(const std::string &logPath)
{
    std::string parameters = "/VERYSILENT /SUPPRESSMSGBOXES /NORESTART /CLOSEAPPLICATIONS";
    if (!logPath.empty())
        parameters += " /LOG=" + quoteCommandLineArgument(logPath + ".inno.log");
    return parameters;
}

bool waitForClientExit(std::uint32_t pid, const std::string &logPath, std::chrono::milliseconds timeout)
{
    switch (platform::waitForProcessExit(pid, timeout)) {
    case platform::ClientWait::NotFound:
        appendUpdaterLog(logPath, "Client process already exited.");
        return true;
    case platform::ClientWait::Exited:
        appendUpdaterLog(logPath, "Client process exited.");
        return true;
    case platform::ClientWait::TimedOut:
        break;
    }
    appendUpdaterLog(logPath, "Timed out waiting for the client process to exit.");
    return false;
}

bool restartClient(const std::string &clientPath, const std::string &logPath)
{
    if (platform::startDetached(clientPath)) {
        appendUpdaterLog(logPath, "Kestrin restarted.");
        return true;
    }
    appendUpdaterLog(logPath, "Unable to restart Kestrin.");
    return false;
}

std::uint32_t updaterMain(const UpdaterArguments &arguments, const UpdaterLimits &limits)
{
    const std::string logPath = valueOr(arguments, "--log");
    appendUpdaterLog(logPath, "Kestrin updater started.");

    const auto lock = platform::acquireUpdaterLock();
    if (!lock) {
        appendUpdaterLog(logPath, "Another updater process is already running.");
        return finish(logPath, kResultAlreadyExists);
    }
    if (!arguments.count("--pid") || !arguments.count("--installer") || !arguments.count("--app")) {
        appendUpdaterLog(logPath, "Required updater arguments are missing.");
        return finish(logPath, kResultInvalidParameter);
    }
    const std::uint32_t pid = readProcessId(arguments.at("--pid"));
    const std::string installerPath = arguments.at("--installer");
    const std::string clientPath = arguments.at("--app");
    const std::string statePath = valueOr(arguments, "--state");

    if (!waitForClientExit(pid, logPath, limits.clientWait))
        return finish(logPath, kResultTimeout);

    // The installer may have been replaced since the client checked it: only a private copy of the
    // recorded file runs.
    const StagedInstaller staged = stageRecordedInstaller(installerPath, statePath);
    if (staged.outcome == StagedInstaller::Outcome::Mismatch) {
        appendUpdaterLog(logPath, "Installer does not match the downloaded release; it was not run and has been removed.");
        platform::removeFile(installerPath);
        if (!statePath.empty())
            platform::removeFile(statePath);
        restartClient(clientPath, logPath);
        return finish(logPath, kResultInstallerMismatch);
    }
    if (staged.outcome == StagedInstaller::Outcome::CopyFailed) {
        appendUpdaterLog(logPath, "Unable to copy the installer into a private folder; it was not run.");
        restartClient(clientPath, logPath);
        return finish(logPath, kResultInstallerNotCopied);
    }

    appendUpdaterLog(logPath, "Starting the installer.");
    const auto run = platform::runAndWait(staged.program, splitCommandLine(installerParameters(logPath)),
                                          limits.installerWait);
    std::uint32_t result;
    if (!run.started) {
        appendUpdaterLog(logPath, "Unable to start the installer.");
        result = run.startError != 0 ? run.startError : kResultProcessAborted;
    } else if (!run.finished) {
        // Starting the old client while the installer may be replacing it would break both. The
        // copy stays: the installer may still read its own file.
        appendUpdaterLog(logPath, "Installer is still running after the time limit; Kestrin is not restarted.");
        return finish(logPath, kResultTimeout);
    } else {
        result = run.exitCode;
    }
    removeStagedInstaller(staged);

    if (result != kResultSuccess) {
        appendUpdaterLog(logPath, "Installer failed; restarting the existing client.");
    } else {
        appendUpdaterLog(logPath, "Installer completed successfully.");
        if (!statePath.empty())
            platform::removeFile(statePath);
        platform::removeFile(installerPath);
    }
    restartClient(clientPath, logPath);
    return finish(logPath, result);
}

int exitStatusForResult(std::uint32_t result)
{
    if (result <= 255)
        return int(result);
    return result == kResultTimeout ? 124 : 125;
}

} // namespace kestrin::updater
