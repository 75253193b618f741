#pragma once
// Host side of "com.corvane.oa/file_opener": opens a file the application has downloaded with the
// program the desktop associates with it. Only files inside the application's own folders are
// opened, and never programs, scripts or launchers.

#include "channel/method_channel.h"

#include <QStringList>

#include <optional>

namespace kestrin::host {

namespace platform {
class FileLauncher;
}

class FileOpenerChannel {
public:
    static constexpr const char *kName = "com.corvane.oa/file_opener";

    // roots: the folders whose files may be opened, whether or not they exist yet.
    FileOpenerChannel(channel::BinaryMessenger &messenger, platform::FileLauncher &launcher, QStringList roots);

    // nullopt on success, else the error to answer.
    std::optional<channel::MethodError> openFile(const channel::EncodableValue &arguments);

    // True for files that would run code when opened: programs, scripts, launchers, anything executable.
    static bool isExecutableFile(const QString &path);

private:
    void handleFileOpenerMethodCall(const channel::MethodCall &call, std::unique_ptr<channel::MethodResult> result);
    bool isInsideRoots(const QString &canonicalPath) const;

    platform::FileLauncher &m_launcher;
    QStringList m_roots;
    channel::MethodChannel m_channel;
};

} // namespace kestrin::host
