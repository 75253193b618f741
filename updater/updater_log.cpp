#include "updater/updater_log.h"

#include <cstdio>

#include <fcntl.h>
#include <unistd.h>

namespace kestrin::updater {

std::string formatUpdaterLogLine(std::time_t utcTime, const std::string &message)
{
    std::tm parts{};
    gmtime_r(&utcTime, &parts);
    char stamp[64];
    std::snprintf(stamp, sizeof stamp, "%04d-%02d-%02dT%02d:%02d:%02dZ ", parts.tm_year + 1900, parts.tm_mon + 1,
                  parts.tm_mday, parts.tm_hour, parts.tm_min, parts.tm_sec);
    return stamp + message + "\r\n";
}

void appendUpdaterLog(const std::string &logPath, const std::string &message)
{
    if (logPath.empty())
        return;
    const int fd = ::open(logPath.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0644);
    if (fd < 0)
        return;
    const std::string line = formatUpdaterLogLine(std::time(nullptr), message);
    size_t written = 0;
    while (written < line.size()) {
        const ssize_t n = ::write(fd, line.data() + written, line.size() - written);
        if (n <= 0)
            break;
        written += size_t(n);
    }
    ::close(fd);
}

} // namespace kestrin::updater
