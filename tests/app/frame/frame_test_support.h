// Shared pieces of the frame tests: isolated preferences, a host side for the desktop channel,
// and a running application with a signed-in session.
#pragma once

#include "app/backend/json_readers.h"
#include "app/backend/session_store.h"
#include "app/desktop/desktop_integration.h"
#include "app/frame/root/desktop_app_host.h"
#include "app/frame/root/root_app.h"
#include "app/frame/shell/app_shell.h"
#include "app/frame/sidebar/sidebar_nav_item.h"
#include "app/frame/startup/app_start.h"
#include "app/finance/spending/views/finance_centre.h"
#include "app/finance/spending/views/finance_tab_strip.h"
#include "channel/engine.h"
#include "channel/method_channel.h"
#include "fakes/fake_http_server.h"
#include "fakes/memory_secure_storage.h"
#include "fakes/wait_for_task.h"

#include <QApplication>
#include <QDir>
#include <QLabel>
#include <QSettings>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QWidget>

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <memory>

namespace kestrin::frame::shell_testing {

using channel::EncodableMap;
using channel::EncodableValue;
using Json = backend::Json;

// Preferences and application folders of one test, in a folder of their own.
class IsolatedSettings {
public:
    IsolatedSettings()
    {
        QStandardPaths::setTestModeEnabled(true);
        QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, m_dir.path());
        QSettings().clear();
    }
    ~IsolatedSettings() { QSettings().clear(); }

    static void recordConsent(const QString &version = QStringLiteral("2026-07-21-v1.0"))
    {
        QSettings settings;
        settings.setValue(QStringLiteral("privacy.accepted.version"), version);
        settings.sync();
    }

private:
    QTemporaryDir m_dir;
};

// The host's end of "com.corvane.oa/windows_desktop": records every call and answers as a host
// that serves the channel. answers[method] replaces the default answer of a method.
class FakeDesktopHost {
public:
    using Answer = std::function<void(const channel::MethodCall &, std::unique_ptr<channel::MethodResult>)>;

    struct Call {
        std::string method;
        EncodableValue arguments;
    };

    explicit FakeDesktopHost(channel::Engine &engine) : m_channel(engine.hostMessenger(), desktop::kDesktopChannelName)
    {
        m_channel.setMethodCallHandler(
            [this](const channel::MethodCall &call, std::unique_ptr<channel::MethodResult> result) {
                calls.push_back({call.method, call.arguments});
                const auto custom = answers.find(call.method);
                if (custom != answers.end()) {
                    custom->second(call, std::move(result));
                    return;
                }
                if (call.method == "initialize" || call.method == "showNotification" ||
                    call.method == "writeClipboardPng")
                    result->success(EncodableValue(true));
                else if (call.method == "configureScreenCaptureHotkey")
                    result->success(EncodableValue(std::string("Alt+A")));
                else if (call.method == "beginScreenCapture")
                    result->success();  // cancelled in the overlay
                else
                    result->success();
            });
    }

    int count(const std::string &method) const
    {
        int n = 0;
        for (const Call &call : calls)
            n += call.method == method ? 1 : 0;
        return n;
    }

    // The "count" values sent with setUnreadCount, in order.
    std::vector<int64_t> unreadCounts() const
    {
        std::vector<int64_t> counts;
        for (const Call &call : calls) {
            if (call.method != "setUnreadCount")
                continue;
            int64_t value = -1;
            if (const EncodableValue *count = channel::findKey(call.arguments, "count"))
                count->toInt64(value);
            counts.push_back(value);
        }
        return counts;
    }

    // A call from the host into the application (hotkey pressed, notification clicked).
    void callApp(const std::string &method) { m_channel.invokeMethod(method, EncodableValue()); }
    channel::MethodResponse callAppAndWait(const std::string &method) { return kestrin::fakes::waitForTask(m_channel.call(method)); }

    std::vector<Call> calls;
    std::map<std::string, Answer> answers;

private:
    channel::MethodChannel m_channel;
};

inline QString textOf(const EncodableValue &map, const std::string &key)
{
    const EncodableValue *value = channel::findKey(map, key);
    const std::string *text = value ? value->getIf<std::string>() : nullptr;
    return text ? QString::fromStdString(*text) : QString();
}

// Bootstrap data of a user in the enterprise space "星河科技" who also has a personal space.
inline Json enterpriseBootstrap()
{
    return Json::parse(R"({
        "token": "token-enterprise",
        "currentOrgId": "100",
        "userInfo": {"id": "u1", "name": "张三", "account": "zhangsan"},
        "orgList": [
            {"id": "100", "name": "星河科技", "spaceType": "STANDARD"},
            {"id": "200", "name": "", "spaceType": "PERSONAL"}
        ]
    })");
}

// The same user after switching to the personal space.
inline Json personalBootstrap()
{
    Json data = enterpriseBootstrap();
    data["token"] = "token-personal";
    data["currentOrgId"] = "200";
    return data;
}

// The application started through its entry code in a test engine, with the session restored
// from a saved record against a fake backend.
class RunningApp {
public:
    RunningApp() = default;
    RunningApp(const RunningApp &) = delete;
    ~RunningApp()
    {
        host.reset();
        engine.reset();
    }

    // Consent on record, a usable saved session, and /auth/bootstrap answering with data.
    void startSignedIn(const Json &bootstrapData, QSize size = QSize(1280, 800))
    {
        IsolatedSettings::recordConsent();
        backend.envelope("GET", QStringLiteral("/auth/bootstrap"), bootstrapData);
        saveSession();
        start(size);
    }

    void saveSession()
    {
        const backend::SavedSession saved{backend.baseUrl(), QStringLiteral("token-saved"), QStringLiteral("100"),
                                          QStringLiteral("zhangsan")};
        storage->values.insert(QString::fromLatin1(backend::kSavedSessionKey),
                               QString::fromStdString(backend::savedSessionToJson(saved).dump()));
    }

    void start(QSize size = QSize(1280, 800))
    {
        engine = std::make_unique<channel::Engine>(channel::EngineProject{});
        host = std::make_unique<FakeDesktopHost>(*engine);
        RootAppConfig config;
        std::shared_ptr<fakes::MemorySecureStorage> shared = storage;
        config.secureStorage = [shared] { return shared; };
        runApplicationMain(engine.get(), config);
        engine->view()->resize(size);
        engine->view()->show();
    }

    RootApp *root() const { return engine->view()->findChild<RootApp *>(); }
    AppShell *shell() const { return engine->view()->findChild<AppShell *>(QStringLiteral("desktop-app-shell")); }

    [[nodiscard]] bool waitForShell(int ms = 5000)
    {
        return kestrin::testing::waitFor([this] { return shell() != nullptr && shell()->isVisible(); }, ms);
    }

    template <typename T = QWidget>
    T *find(const QString &key) const
    {
        return engine->view()->findChild<T *>(key);
    }

    IsolatedSettings settings;
    fakes::FakeBackend backend;
    std::shared_ptr<fakes::MemorySecureStorage> storage = std::make_shared<fakes::MemorySecureStorage>();
    std::unique_ptr<channel::Engine> engine;
    std::unique_ptr<FakeDesktopHost> host;
};

// The user switches to another enterprise space, "云帆贸易" (300), with a token of its own.
inline void switchToOtherEnterpriseSpace(RunningApp &app)
{
    Json other = enterpriseBootstrap();
    other["token"] = "token-other";
    other["currentOrgId"] = "300";
    other["orgList"].push_back(Json{{"id", "300"}, {"name", "云帆贸易"}, {"spaceType", "STANDARD"}});
    app.backend.envelope("POST", QStringLiteral("/userCenter/organization/switch"), other);
    kestrin::fakes::waitForTask(app.shell()->store().switchSpace(QStringLiteral("300")));
}

// 财务 in the sidebar, then the strip's tab of that index: the finance centre, or none when it
// did not open.
inline finance::FinanceCentre *openFinanceTab(RunningApp &app, int tab)
{
    auto *item = app.find<SidebarNavItem>(QStringLiteral("desktop-sidebar-item-finance"));
    if (!item)
        return nullptr;
    QTest::mouseClick(item, Qt::LeftButton);
    auto *centre = app.find<finance::FinanceCentre>(QStringLiteral("desktop-finance-frame"));
    auto *strip = centre ? centre->findChild<finance::FinanceTabStrip *>(QStringLiteral("desktop-finance-navigation-strip")) : nullptr;
    if (!strip || !strip->button(tab))
        return nullptr;
    QTest::mouseClick(strip->button(tab), Qt::LeftButton);
    return centre;
}

// A visible top-level window (a dialog) with the view key, once it shows.
template <typename T = QWidget>
T *waitForTopLevel(const QString &key, int ms = 5000)
{
    T *found = nullptr;
    EXPECT_TRUE(kestrin::testing::waitFor(
        [&] {
            for (QWidget *top : QApplication::topLevelWidgets()) {
                if (top->objectName() == key && top->isVisible())
                    found = qobject_cast<T *>(top);
            }
            return found != nullptr;
        },
        ms));
    return found;
}

}  // namespace kestrin::frame::shell_testing
