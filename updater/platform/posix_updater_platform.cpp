#include "updater/platform/updater_platform.h"

#include <cerrno>
#include <cstdlib>
#include <climits>
#include <csignal>
#include <thread>

#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/file.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

extern char **environ;

namespace kestrin::updater::platform {

namespace {

// One updater per login session: the lock file lives in the session's runtime folder.
std::string lockFilePath()
{
    const char *runtime = std::getenv("XDG_RUNTIME_DIR");
    if (runtime && *runtime)
        return std::string(runtime) + "/KestrinUpdater.lock";
    return "/tmp/KestrinUpdater-" + std::to_string(::getuid()) + ".lock";
}

class FileLock final : public UpdaterLock {
public:
    explicit FileLock(int fd) : m_fd(fd) {}
    ~FileLock() override
    {
        ::flock(m_fd, LOCK_UN);
        ::close(m_fd);
    }

private:
    int m_fd;
};

int openProcessHandle(pid_t pid)
{
#ifdef SYS_pidfd_open
    return int(::syscall(SYS_pidfd_open, pid, 0));
#else
    errno = ENOSYS;
    return -1;
#endif
}

std::vector<char *> argumentVector(std::vector<std::string> &elements)
{
    std::vector<char *> argv;
    for (std::string &element : elements)
        argv.push_back(element.data());
    argv.push_back(nullptr);
    return argv;
}

using Clock = std::chrono::steady_clock;

} // namespace

std::unique_ptr<UpdaterLock> acquireUpdaterLock()
{
    const int fd = ::open(lockFilePath().c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    if (fd < 0)
        return nullptr;
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        ::close(fd);
        return nullptr;
    }
    return std::make_unique<FileLock>(fd);
}

ClientWait waitForProcessExit(std::uint32_t pid, std::chrono::milliseconds timeout)
{
    if (pid == 0 || pid > std::uint32_t(INT_MAX))
        return ClientWait::NotFound;
    const int handle = openProcessHandle(pid_t(pid));
    if (handle >= 0) {
        pollfd entry{handle, POLLIN, 0};
        int ready;
        do {
            ready = ::poll(&entry, 1, int(timeout.count()));
        } while (ready < 0 && errno == EINTR);
        ::close(handle);
        return ready > 0 ? ClientWait::Exited : ClientWait::TimedOut;
    }
    if (errno != ENOSYS)
        return ClientWait::NotFound;
    // Kernels without process handles: poll for the process.
    if (::kill(pid_t(pid), 0) != 0 && errno == ESRCH)
        return ClientWait::NotFound;
    const auto deadline = Clock::now() + timeout;
    while (Clock::now() < deadline) {
        if (::kill(pid_t(pid), 0) != 0 && errno == ESRCH)
            return ClientWait::Exited;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return ClientWait::TimedOut;
}

InstallerRun runAndWait(const std::string &program, const std::vector<std::string> &arguments,
                        std::chrono::milliseconds timeout)
{
    InstallerRun run;
    std::vector<std::string> elements{program};
    elements.insert(elements.end(), arguments.begin(), arguments.end());
    auto argv = argumentVector(elements);
    pid_t child = 0;
    const int error = ::posix_spawn(&child, program.c_str(), nullptr, nullptr, argv.data(), environ);
    if (error != 0) {
        run.startError = std::uint32_t(error);
        return run;
    }
    run.started = true;
    const auto deadline = Clock::now() + timeout;
    for (;;) {
        int status = 0;
        const pid_t done = ::waitpid(child, &status, WNOHANG);
        if (done == child) {
            run.finished = true;
            if (WIFEXITED(status))
                run.exitCode = std::uint32_t(WEXITSTATUS(status));
            else if (WIFSIGNALED(status))
                run.exitCode = 128u + std::uint32_t(WTERMSIG(status));
            return run;
        }
        if (done < 0 && errno != EINTR)
            return run; // the wait failed: treated like a time-out
        if (Clock::now() >= deadline)
            return run;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
}

bool startDetached(const std::string &program)
{
    std::vector<std::string> elements{program};
    auto argv = argumentVector(elements);
    posix_spawnattr_t attributes;
    ::posix_spawnattr_init(&attributes);
    ::posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSID);
    pid_t child = 0;
    const int error = ::posix_spawn(&child, program.c_str(), nullptr, &attributes, argv.data(), environ);
    ::posix_spawnattr_destroy(&attributes);
    return error == 0;
}

std::string createPrivateFolder(const std::string &parent)
{
    // mkdtemp creates the folder with mode 0700 under a name nobody could have prepared.
    std::string pattern = parent + "/.kestrin-install-XXXXXX";
    if (!::mkdtemp(pattern.data()))
        return {};
    return pattern;
}

void removeFile(const std::string &path)
{
    ::unlink(path.c_str());
}

} // namespace kestrin::updater::platform
