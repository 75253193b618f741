#pragma once
// The updater's log: one UTF-8 line per event, appended, each opened and closed on its own so the
// file is complete up to the last line however the updater ends.

#include <ctime>
#include <string>

namespace kestrin::updater {

// "%04d-%02d-%02dT%02d:%02d:%02dZ %s\r\n" with the UTC time.
std::string formatUpdaterLogLine(std::time_t utcTime, const std::string &message);

// An empty path means no logging; a line that cannot be written is dropped silently.
void appendUpdaterLog(const std::string &logPath, const std::string &message);

} // namespace kestrin::updater
