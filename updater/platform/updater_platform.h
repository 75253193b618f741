#pragma once
// The operating-system services the updater uses: its single-instance lock, waiting for another
// process, running the installer and waiting for it, starting the client, a private folder for the
// installer's copy, and file clean-up.

#include <chrono>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace kestrin::updater::platform {

// Held for the whole run; released when destroyed.
class UpdaterLock {
public:
    virtual ~UpdaterLock() = default;
};

// Null when another updater of this session holds the lock or the lock cannot be created.
std::unique_ptr<UpdaterLock> acquireUpdaterLock();

enum class ClientWait { NotFound, Exited, TimedOut };
// NotFound when the process cannot be opened (gone, id 0 or invalid).
ClientWait waitForProcessExit(std::uint32_t pid, std::chrono::milliseconds timeout);

struct InstallerRun {
    bool started = false;
    std::uint32_t startError = 0;  // system error code of a failed start
    bool finished = false;         // false: still running when the wait ran out (left running)
    std::uint32_t exitCode = 0;
};
// Starts program with the given arguments and waits for it up to timeout.
InstallerRun runAndWait(const std::string &program, const std::vector<std::string> &arguments,
                        std::chrono::milliseconds timeout);

// Starts program without arguments and does not wait; false when it could not be started.
bool startDetached(const std::string &program);

// A new, empty folder inside parent that only this user can enter (mode 0700); empty when it
// cannot be made.
std::string createPrivateFolder(const std::string &parent);

// Failures are ignored.
void removeFile(const std::string &path);

} // namespace kestrin::updater::platform
