#pragma once
// Recording stand-ins for the host's platform services.

#include "host/platform/desktop_notifier.h"
#include "host/platform/file_launcher.h"
#include "host/platform/global_hotkey.h"
#include "host/platform/tray_icon.h"
#include "host/platform/window_attention.h"

#include <QStringList>
#include <QTimer>

#include <set>

namespace kestrin::host::test {

class FakeTrayIcon : public platform::TrayIcon {
public:
    explicit FakeTrayIcon(bool present) : present(present) {}

    void setHandlers(Handlers h) override { handlers = std::move(h); }
    bool add() override
    {
        ++addCalls;
        added = present;
        return added;
    }
    void remove() override
    {
        added = false;
        ++removeCalls;
    }
    bool hasTrayIcon() const override
    {
        ++queries;
        return added;
    }
    void setToolTip(const QString &text) override { toolTips.push_back(text); }
    void setBlankFrame(bool blank) override { frames.push_back(blank); }

    bool present;
    bool added = false;
    Handlers handlers;
    QStringList toolTips;
    std::vector<bool> frames;
    int addCalls = 0;
    int removeCalls = 0;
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

class RecordingAttention : public platform::WindowAttention {
public:
    void flash(QWidget *) override { ++flashes; }
    void stop(QWidget *) override { ++stops; }
    int flashes = 0;
    int stops = 0;
};

// Answers each notification on a later turn of the event loop with `accepts`.
class FakeNotifier : public platform::DesktopNotifier {
public:
    struct Shown {
        QString title;
        QString body;
    };
    bool canNotify() const override { return available; }
    void show(const QString &title, const QString &body, Done done) override
    {
        shown.push_back({title, body});
        QTimer::singleShot(0, this, [this, done = std::move(done)] { done(accepts); });
    }
    void withdraw() override { ++withdrawals; }
    void click() { Q_EMIT clicked(); }

    std::vector<Shown> shown;
    bool available = true;
    bool accepts = true;
    int withdrawals = 0;
};

// Keys in `taken` are held by another program.
class FakeHotkey : public platform::GlobalHotkey {
public:
    QString registerHotkey() override
    {
        unregisterHotkey();
        QString label = platform::registerFirstFreeHotkey(
            [this](char key) {
                tried.push_back(key);
                return !taken.count(key);
            },
            &key);
        return label;
    }
    void unregisterHotkey() override
    {
        if (key)
            ++releases;
        key = 0;
    }
    bool isRegistered() const override { return key != 0; }
    void press() { Q_EMIT pressed(); }

    std::set<char> taken;
    std::vector<char> tried;
    char key = 0;
    int releases = 0;
};

} // namespace kestrin::host::test
