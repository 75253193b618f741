// Preferences of one test in a folder of their own, cleared before and after.
#pragma once

#include <QSettings>
#include <QStandardPaths>
#include <QTemporaryDir>

namespace kestrin::test_support {

class IsolatedPreferences {
public:
    IsolatedPreferences()
    {
        QStandardPaths::setTestModeEnabled(true);
        QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, m_dir.path());
        QSettings().clear();
    }
    ~IsolatedPreferences() { QSettings().clear(); }

private:
    QTemporaryDir m_dir;
};

}  // namespace kestrin::test_support
