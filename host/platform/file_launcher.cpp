#include "host/platform/file_launcher.h"

#include <QDesktopServices>
#include <QUrl>

namespace kestrin::host::platform {

namespace {

class DesktopFileLauncher : public FileLauncher {
public:
    bool openFile(const QString &path) override { return QDesktopServices::openUrl(QUrl::fromLocalFile(path)); }
};

} // namespace

std::unique_ptr<FileLauncher> createDesktopFileLauncher()
{
    return std::make_unique<DesktopFileLauncher>();
}

} // namespace kestrin::host::platform
