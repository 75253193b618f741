#pragma once
// The last check before the installer runs: the file given on the command line must still be the
// one the client downloaded and recorded (path, size and SHA-256 from the pending-update record).

#include <cstdint>
#include <optional>
#include <string>

namespace kestrin::updater {

struct RecordedInstaller {
    std::string installerPath;
    std::int64_t fileSize = 0;
    std::string sha256; // lower case
};

// The installer facts of a pending-update record; none when the file does not read as one.
std::optional<RecordedInstaller> readRecordedInstaller(const std::string &statePath);

// 64 lower-case hex digits, or none when the file cannot be read.
std::optional<std::string> sha256OfFile(const std::string &path);

// The installer exists at the recorded path with the recorded size and digest.
bool installerMatchesRecord(const std::string &installerPath, const std::string &statePath);

} // namespace kestrin::updater
