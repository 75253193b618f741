#pragma once
// One run of the updater: single instance, wait for the client, check a private copy of the
// installer and run it silently, clean up after success, start the client again. The result code is the exit code.

#include "updater/updater_arguments.h"

#include <chrono>
#include <cstdint>
#include <string>
#include <vector>

namespace kestrin::updater {

// Result codes: Windows system error codes where one fits, and two of the updater's own above the
// range of system error numbers and of "killed by a signal" exit statuses. Besides these, the result
// is the installer's own exit code, or the system error number of a failed installer start.
inline constexpr std::uint32_t kResultSuccess = 0;
inline constexpr std::uint32_t kResultInvalidParameter = 87;   // a required argument is missing
inline constexpr std::uint32_t kResultAlreadyExists = 183;     // another updater is running
inline constexpr std::uint32_t kResultInstallerMismatch = 200; // installer differs from its record
inline constexpr std::uint32_t kResultInstallerNotCopied = 201; // no private copy could be made
inline constexpr std::uint32_t kResultProcessAborted = 1067;   // start failed without an error code
inline constexpr std::uint32_t kResultTimeout = 1460;          // client or installer wait ran out

struct UpdaterLimits {
    std::chrono::milliseconds clientWait{300000};
    std::chrono::milliseconds installerWait{1200000};
};

// "/VERYSILENT /SUPPRESSMSGBOXES /NORESTART /CLOSEAPPLICATIONS", plus " /LOG=" and the quoted log
// path with ".inno.log" appended when there is a log path.
std::string installerParameters(const std::string &logPath);

bool waitForClientExit(std::uint32_t pid, const std::string &logPath, std::chrono::milliseconds timeout);
bool restartClient(const std::string &clientPath, const std::string &logPath);

std::uint32_t updaterMain(const UpdaterArguments &arguments, const UpdaterLimits &limits = {});

// Process exit statuses have 8 bits here: codes up to 255 pass unchanged, the time-out code
// becomes 124 and any other larger code 125. The log keeps the full code.
int exitStatusForResult(std::uint32_t result);

} // namespace kestrin::updater
