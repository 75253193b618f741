#pragma once
// Recording stand-ins for the host's platform services.

#include "host/platform/file_launcher.h"
#include "host/platform/tray_icon.h"

#include <QStringList>

namespace kestrin::host::test {

class FakeTrayIcon : public platform::TrayIcon {
public:
    explicit FakeTrayIcon(bool present) : present(present) {}
    bool hasTrayIcon() const override
    {
        ++queries;
        return present;
    }

    bool present;
    mutable int queries = 0;
};

class RecordingFileLauncher : public platform::FileLauncher {
public:
    bool openFile(const QString &path) override
    {
        opened.push_back(path);
        return succeeds;
    }

    QStringList opened;
    bool succeeds = true;
};

} // namespace kestrin::host::test
