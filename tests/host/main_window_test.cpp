#include "host/desktop_channel.h"
#include "host/main_window.h"

#include "host_fakes.h"
#include "fakes/wait_for_task.h"

#include <QLabel>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

using namespace kestrin::channel;
using namespace kestrin::host;
using kestrin::host::test::FakeNotifier;
using kestrin::host::test::FakeTrayIcon;
using kestrin::host::test::RecordingFileLauncher;

namespace {

// What the test entry does; a plain function pointer cannot capture.
bool g_setRootAtStart = true;
Engine *g_engine = nullptr;

void testEntry(Engine *engine)
{
    g_engine = engine;
    if (g_setRootAtStart) {
        auto *root = new QLabel(QStringLiteral("应用"));
        root->setObjectName(QStringLiteral("test-app-root"));
        engine->setRootView(root);
    }
}

class MainWindowTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        g_setRootAtStart = true;
        g_engine = nullptr;
    }

    std::unique_ptr<MainWindow> makeWindow(bool trayPresent, EntryFunction entry = &testEntry)
    {
        tray = std::make_shared<FakeTrayIcon>(trayPresent);
        MainWindowServices services;
        services.trayIcon = tray;
        services.fileLauncher = std::make_shared<RecordingFileLauncher>();
        services.notifier = notifier;
        services.entry = entry;
        auto window = std::make_unique<MainWindow>(EngineProject{QStringLiteral("data"), {}, {}}, services);
        return window;
    }

    static bool create(MainWindow &window)
    {
        return window.create(QStringLiteral("Kestrin"), QPoint(10, 10), QSize(1280, 800));
    }

    static MethodResponse callDesktop(MainWindow &window, const std::string &method, EncodableValue arguments = {})
    {
        MethodChannel app(window.engine()->appMessenger(), DesktopChannel::kName);
        return kestrin::fakes::waitForTask(app.call(method, std::move(arguments)));
    }

    std::shared_ptr<FakeTrayIcon> tray;
    std::shared_ptr<FakeNotifier> notifier = std::make_shared<FakeNotifier>();
};

} // namespace

TEST_F(MainWindowTest, ShowsWithTheFirstFrame)
{
    auto window = makeWindow(true);
    ASSERT_TRUE(create(*window));
    EXPECT_FALSE(window->isVisible());
    EXPECT_EQ(window->windowTitle(), QStringLiteral("Kestrin"));
    EXPECT_EQ(window->pos(), QPoint(10, 10));
    EXPECT_EQ(window->size(), QSize(1280, 800));
    EXPECT_EQ(window->minimumSize(), QSize(720, 520));
    EXPECT_EQ(g_engine, window->engine());

    auto *timer = window->findChild<QTimer *>(QStringLiteral("main-window-first-show-timer"));
    ASSERT_NE(timer, nullptr);
    EXPECT_TRUE(timer->isActive());

    ASSERT_TRUE(kestrin::testing::waitFor([&] { return window->isVisible(); }, 450));
    EXPECT_TRUE(window->engine()->hasProducedFrame());
    EXPECT_FALSE(timer->isActive());
    auto *root = window->findChild<QLabel *>(QStringLiteral("test-app-root"));
    ASSERT_NE(root, nullptr);
    EXPECT_EQ(root->text(), QStringLiteral("应用"));
    EXPECT_TRUE(root->isVisible());
}

TEST_F(MainWindowTest, ShowsAfterTheFallbackDelayWithoutAFrame)
{
    g_setRootAtStart = false;
    auto window = makeWindow(true);
    ASSERT_TRUE(create(*window));
    kestrin::testing::waitToRuleOut(150);
    EXPECT_FALSE(window->isVisible());
    EXPECT_FALSE(window->engine()->hasProducedFrame());
    ASSERT_TRUE(kestrin::testing::waitFor([&] { return window->isVisible(); }, 5000));

    // The late first frame shows it again without harm.
    g_engine->setRootView(new QLabel(QStringLiteral("晚到的首帧")));
    ASSERT_TRUE(kestrin::testing::waitFor([&] { return window->engine()->hasProducedFrame(); }));
    EXPECT_TRUE(window->isVisible());
}

TEST_F(MainWindowTest, CloseBeforeInitializeEndsTheProgram)
{
    auto window = makeWindow(true);
    ASSERT_TRUE(create(*window));
    window->setQuitOnClose(true);
    QSignalSpy quit(window.get(), &HostWindow::quitRequested);
    ASSERT_TRUE(kestrin::testing::waitFor([&] { return window->isVisible(); }));

    QPointer<QWidget> view = window->engine()->view();
    EXPECT_TRUE(window->close());
    EXPECT_EQ(quit.count(), 1);
    EXPECT_FALSE(window->isVisible());
    EXPECT_FALSE(window->isCreated());
    EXPECT_EQ(window->engine(), nullptr);
    EXPECT_TRUE(view.isNull());

    // Ending it again (as the destructor does) neither repeats the clean-up nor the quit.
    window->destroyWindow();
    window.reset();
    EXPECT_EQ(quit.count(), 1);
}

TEST_F(MainWindowTest, CloseAfterInitializeHidesWhenATrayExists)
{
    auto window = makeWindow(true);
    ASSERT_TRUE(create(*window));
    window->setQuitOnClose(true);
    QSignalSpy quit(window.get(), &HostWindow::quitRequested);
    ASSERT_TRUE(kestrin::testing::waitFor([&] { return window->isVisible(); }));

    const auto response = callDesktop(*window, "initialize", EncodableMap{{"closeToTray", true}});
    ASSERT_TRUE(response.ok());
    EXPECT_TRUE(response.result == EncodableValue(true));
    EXPECT_TRUE(window->closeToTray());

    EXPECT_FALSE(window->close());
    EXPECT_FALSE(window->isVisible());
    EXPECT_TRUE(window->isCreated());
    EXPECT_EQ(quit.count(), 0);

    window->showMainWindow();
    EXPECT_TRUE(window->isVisible());

    // A minimised window is restored.
    window->showMinimized();
    window->showMainWindow();
    EXPECT_FALSE(window->isMinimized());
    EXPECT_TRUE(window->isMainWindowVisible());
}

TEST_F(MainWindowTest, CloseWithoutATrayEndsTheProgramEvenAfterInitialize)
{
    auto window = makeWindow(false);
    ASSERT_TRUE(create(*window));
    window->setQuitOnClose(true);
    QSignalSpy quit(window.get(), &HostWindow::quitRequested);

    // Desktop notifications work without a tray; only with neither can the host not notify.
    notifier->available = false;
    EXPECT_TRUE(callDesktop(*window, "initialize", EncodableMap{{"closeToTray", true}}).result == EncodableValue(false));
    notifier->available = true;
    const auto response = callDesktop(*window, "initialize", EncodableMap{{"closeToTray", true}});
    ASSERT_TRUE(response.ok());
    EXPECT_TRUE(response.result == EncodableValue(true));
    EXPECT_FALSE(tray->added);

    window->close();
    EXPECT_EQ(quit.count(), 1);
    EXPECT_FALSE(window->isCreated());
    EXPECT_GT(tray->queries, 1);
}

TEST_F(MainWindowTest, InitializeReadsCloseToTrayWithTheCurrentValueAsDefault)
{
    auto window = makeWindow(true);
    ASSERT_TRUE(create(*window));
    struct Step {
        EncodableValue arguments;
        bool expected;
    };
    const std::vector<Step> steps = {
        {EncodableMap{}, false},
        {EncodableMap{{"closeToTray", true}}, true},
        {EncodableValue(), true},
        {EncodableMap{{"closeToTray", "false"}}, true},
        {EncodableMap{{"closeToTray", false}}, false},
        {EncodableList{true}, false},
    };
    for (size_t i = 0; i < steps.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_TRUE(callDesktop(*window, "initialize", steps[i].arguments).ok());
        EXPECT_EQ(window->closeToTray(), steps[i].expected);
    }
}

TEST_F(MainWindowTest, QuitAnswersThenEndsEvenWithCloseToTray)
{
    auto window = makeWindow(true);
    ASSERT_TRUE(create(*window));
    window->setQuitOnClose(true);
    window->setCloseToTray(true);
    QSignalSpy quit(window.get(), &HostWindow::quitRequested);

    std::optional<MethodResponse> response;
    MethodChannel app(window->engine()->appMessenger(), DesktopChannel::kName);
    app.invokeMethod("quit", {}, [&](MethodResponse r) { response = std::move(r); });
    ASSERT_TRUE(kestrin::testing::waitFor([&] { return quit.count() == 1; }));
    ASSERT_TRUE(response.has_value());
    EXPECT_TRUE(response->ok());
    EXPECT_TRUE(response->result.isNull());
    EXPECT_TRUE(window->quitting());
    EXPECT_FALSE(window->isCreated());
    EXPECT_FALSE(window->isVisible());
}

TEST_F(MainWindowTest, UnknownDesktopMethodIsNotImplemented)
{
    auto window = makeWindow(true);
    ASSERT_TRUE(create(*window));
    EXPECT_EQ(callDesktop(*window, "noSuchMethod").kind, MethodResponse::Kind::NotImplemented);
}

TEST_F(MainWindowTest, HostNoticesReachTheApplication)
{
    auto window = makeWindow(true);
    ASSERT_TRUE(create(*window));
    std::vector<std::string> received;
    MethodChannel app(window->engine()->appMessenger(), DesktopChannel::kName);
    app.setMethodCallHandler([&](const MethodCall &call, std::unique_ptr<MethodResult> result) {
        EXPECT_TRUE(call.arguments.isNull());
        received.push_back(call.method);
        result->success();
    });
    ASSERT_NE(window->desktopChannel(), nullptr);
    window->desktopChannel()->notifyApplication("notificationClicked");
    ASSERT_TRUE(kestrin::testing::waitFor([&] { return received.size() == 1; }));
    EXPECT_EQ(received.front(), "notificationClicked");
    app.setMethodCallHandler({});
}

TEST_F(MainWindowTest, CreationFailsWithoutTheApplicationLibrary)
{
    tray = std::make_shared<FakeTrayIcon>(true);
    MainWindowServices services;
    services.trayIcon = tray;
    MainWindow window(EngineProject{QStringLiteral("no-such-data"), {}, {}}, services);
    EXPECT_FALSE(create(window));
    EXPECT_FALSE(window.errorText().isEmpty());
    EXPECT_FALSE(window.isVisible());
}

TEST_F(MainWindowTest, RecreatingStartsAFreshEngine)
{
    auto window = makeWindow(true);
    ASSERT_TRUE(create(*window));
    QPointer<QObject> firstEngine = window->engine();
    ASSERT_TRUE(create(*window));
    EXPECT_TRUE(firstEngine.isNull());
    ASSERT_NE(window->engine(), nullptr);
    EXPECT_TRUE(kestrin::testing::waitFor([&] { return window->isVisible(); }));
}
