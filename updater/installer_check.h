#pragma once
// The last check before the installer runs: the file given on the command line must still be the
// one the client downloaded and recorded (path, size and SHA-256 from the pending-update record).
// The check is made while the file is copied into a private folder, and the copy is what runs, so
// nothing swapped in after the check can run.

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

// A copy of the recorded installer in a new folder beside it that only this user can enter.
struct StagedInstaller {
    enum class Outcome {
        Staged,     // program is the checked copy
        Mismatch,   // the installer is not the recorded one (or there is no record)
        CopyFailed, // the private folder or the copy could not be made
    };
    Outcome outcome = Outcome::CopyFailed;
    std::string folder;  // the private folder (mode 0700), empty unless staged
    std::string program; // the copy to run (mode 0700), empty unless staged
};

// Copies the installer into a private folder, hashing the bytes as they are copied, and keeps the
// copy only when those bytes are the recorded ones. Nothing is left behind unless staged.
StagedInstaller stageRecordedInstaller(const std::string &installerPath, const std::string &statePath);

// Removes the copy and its folder; failures are ignored.
void removeStagedInstaller(const StagedInstaller &staged);

} // namespace kestrin::updater
