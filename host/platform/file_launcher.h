#pragma once
// Opens a local file with the program the desktop associates with its type.

#include <QString>

#include <memory>

namespace kestrin::host::platform {

class FileLauncher {
public:
    virtual ~FileLauncher() = default;
    // True when the desktop accepted the request; the opened program is not waited for.
    virtual bool openFile(const QString &path) = 0;
};

std::unique_ptr<FileLauncher> createDesktopFileLauncher();

} // namespace kestrin::host::platform
