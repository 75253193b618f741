// The root application object: consent at first start, restoring the session, switching between
// loading page, login view and frame, the session-expiry slot and the entry points.
#include "frame_test_support.h"

#include "app/backend/api_exception.h"
#include "app/frame/root/login_view_factory.h"
#include "app/frame/root/privacy_consent_dialog.h"
#include "app/messaging/im_connection_service.h"
#include "app/ui/theme/theme.h"
#include "support/eventually.h"

#include <QDateTime>
#include <QPixmapCache>
#include <QPushButton>

// Declared by hand with C linkage, so the linker matches these by name alone. A changed parameter
// list in the definitions would not be reported here.
extern "C" void kestrin_entry_main(kestrin::channel::Engine *);
extern "C" void kestrin_entry_screenshotOverlayMain(kestrin::channel::Engine *);

namespace kestrin::frame::shell_testing {
namespace {

// Searches the top-level widgets anew on each call, so a dialog that was closed or hidden gives
// null. The cast relies on the object name alone; another top-level widget given that name would
// be taken for the dialog.
PrivacyConsentDialog *openConsentDialog()
{
    for (QWidget *widget : QApplication::topLevelWidgets()) {
        if (widget->objectName() == "desktop-privacy-consent-dialog" && widget->isVisible())
            return static_cast<PrivacyConsentDialog *>(widget);
    }
    return nullptr;
}

// The result must be checked before clickDialogButton is used, since that helper dereferences the
// dialog without a test for null.
[[nodiscard]] bool waitForConsentDialog(int ms = 3000)
{
    return kestrin::testing::waitFor([] { return openConsentDialog() != nullptr; }, ms);
}

void clickDialogButton(const QString &key)
{
    // The dialog must be open at this point. The ASSERT below leaves only this helper when the
    // button is missing; the calling test carries on with its next line.
    auto *button = openConsentDialog()->findChild<QPushButton *>(key);
    ASSERT_NE(button, nullptr) << key.toStdString();
    QTest::mouseClick(button, Qt::LeftButton);
}

TEST(RootAppTest, FirstStartWithoutConsentMakesNoRequestAndAsksOnce)
{
    RunningApp app;
    // The backend would answer a restore and the storage holds a session for it, so a request
    // count of zero means that no restore was tried, not that there was nothing to restore.
    app.backend.envelope("GET", QStringLiteral("/auth/bootstrap"), enterpriseBootstrap());
    app.saveSession();  // a saved session that must not be used without consent
    app.start();

    ASSERT_TRUE(waitForConsentDialog());
    RootApp *root = app.root();
    EXPECT_TRUE(root->isReady());
    EXPECT_FALSE(root->privacyAccepted());
    EXPECT_NE(app.find(QStringLiteral("desktop-login-page")), nullptr);
    EXPECT_EQ(app.backend.requestCount(), 0);

    PrivacyConsentDialog *dialog = openConsentDialog();
    EXPECT_TRUE(dialog->isModal());
    EXPECT_EQ(dialog->findChild<QLabel *>("desktop-privacy-consent-title")->text(), "服务协议与隐私政策");
    EXPECT_TRUE(dialog->findChild<QLabel *>("desktop-privacy-consent-text")->text().contains(
        "请阅读并了解我们如何处理账号、企业协作、文件和推送等相关信息。您同意后，才会启用个推等非必要服务。"));
    EXPECT_EQ(dialog->findChild<QPushButton *>("desktop-privacy-consent-service-link")->text(), "用户服务协议");
    EXPECT_EQ(dialog->findChild<QPushButton *>("desktop-privacy-consent-privacy-link")->text(), "隐私政策");

    // A click outside the dialog does not close it.
    QTest::mouseClick(app.engine->view(), Qt::LeftButton, {}, QPoint(5, 5));
    ASSERT_TRUE(kestrin::testing::waitFor([&] { return (openConsentDialog()) != (nullptr); }));
    EXPECT_NE(openConsentDialog(), nullptr);

    clickDialogButton(QStringLiteral("desktop-privacy-consent-decline"));
    ASSERT_TRUE(kestrin::testing::waitFor([] { return openConsentDialog() == nullptr; }, 2000));
    // An absence cannot be waited for, so the test lets some time pass in which a second offer
    // would show up.
    kestrin::testing::waitToRuleOut(100);
    EXPECT_EQ(openConsentDialog(), nullptr);  // not offered again in this run
    EXPECT_TRUE(root->consentDialogShown());
    EXPECT_FALSE(root->privacyAccepted());
    // Declining leaves no version in the settings. The root only notes, for this run, that the
    // dialog was shown.
    EXPECT_FALSE(QSettings().contains(QStringLiteral("privacy.accepted.version")));
    EXPECT_EQ(app.backend.requestCount(), 0);
}

TEST(RootAppTest, AgreeingRecordsTheConsentVersionAndTime)
{
    RunningApp app;
    app.start();
    ASSERT_TRUE(waitForConsentDialog());
    // Connected before the click, so that the signal sent by accepting is counted. Exactly one is
    // expected at the end.
    QSignalSpy accepted(app.root(), &RootApp::privacyAcceptedChanged);

    // The lower bound is set one millisecond back as slack for the comparison with the recorded
    // time, which also carries milliseconds.
    const QDateTime before = QDateTime::currentDateTimeUtc().addMSecs(-1);
    clickDialogButton(QStringLiteral("desktop-privacy-consent-accept"));
    ASSERT_TRUE(kestrin::testing::waitFor([&] { return app.root()->privacyAccepted(); }, 2000));
    EXPECT_EQ(openConsentDialog(), nullptr);

    QSettings settings;
    EXPECT_EQ(settings.value("privacy.accepted.version").toString(), "2026-07-21-v1.0");
    const QString at = settings.value("privacy.accepted.at").toString();
    // The trailing Z matters for the comparison below. Without it the text would be parsed as
    // local time: 02:00 UTC read on a machine at UTC+8 would count as 18:00 UTC of the day before
    // and fall under the lower bound.
    EXPECT_TRUE(at.endsWith('Z')) << at.toStdString();
    const QDateTime when = QDateTime::fromString(at, Qt::ISODateWithMs);
    ASSERT_TRUE(when.isValid()) << at.toStdString();
    EXPECT_EQ(when.timeSpec(), Qt::UTC);
    EXPECT_GE(when, before);
    EXPECT_EQ(accepted.size(), 1);
}

TEST(RootAppTest, AgreementLinksOpenThroughTheHookAboveTheDialog)
{
    IsolatedSettings settings;
    // Declared ahead of the window, and so destroyed after it, because the hook inside the host's
    // configuration writes to this list by reference.
    QStringList opened;
    RootAppConfig config;
    config.secureStorage = [] { return std::make_shared<fakes::MemorySecureStorage>(); };
    config.openAgreement = [&opened](RootApp &, const QString &type) { opened.append(type); };
    QWidget window;
    window.resize(1280, 800);
    auto *host = new DesktopAppHost(config, &window);
    host->resize(window.size());
    window.show();
    ASSERT_TRUE(waitForConsentDialog());
    clickDialogButton(QStringLiteral("desktop-privacy-consent-service-link"));
    clickDialogButton(QStringLiteral("desktop-privacy-consent-privacy-link"));
    // Comparing the whole list checks the order and also that each click called the hook exactly
    // once.
    EXPECT_EQ(opened, (QStringList{"service", "privacy"}));
    EXPECT_NE(openConsentDialog(), nullptr);  // the dialog stays open below the agreement
    EXPECT_EQ(window.windowTitle(), "Kestrin");
}

// A consent record does exist here, but for a version other than the current one. A check for the
// mere presence of a record would let the saved session be restored, and the request count would
// no longer be zero.
TEST(RootAppTest, ConsentOfAnOlderVersionCountsAsMissing)
{
    RunningApp app;
    IsolatedSettings::recordConsent(QStringLiteral("2025-01-01-v0.9"));
    app.backend.envelope("GET", QStringLiteral("/auth/bootstrap"), enterpriseBootstrap());
    app.saveSession();
    app.start();
    ASSERT_TRUE(waitForConsentDialog());
    EXPECT_EQ(app.backend.requestCount(), 0);
    EXPECT_FALSE(app.root()->privacyAccepted());
}

TEST(RootAppTest, RestoredSessionGoesFromLoadingStraightToTheFrame)
{
    RunningApp app;
    IsolatedSettings::recordConsent();
    // The answer is held back for 150 ms so that the checks right after the start still find the
    // loading page, and the view recorder is connected before the frame replaces it.
    app.backend.handle("GET", QStringLiteral("/auth/bootstrap"), [](const fakes::FakeRequest &) {
        fakes::FakeResponse response = fakes::FakeResponse::envelope(enterpriseBootstrap());
        response.delayMs = 150;
        return response;
    });
    app.saveSession();
    app.start();
    RootApp *root = app.root();
    ASSERT_NE(root, nullptr);
    QStringList views;
    QObject::connect(root, &RootApp::currentViewChanged, root, [&](QWidget *view) { views.append(view->objectName()); });
    EXPECT_FALSE(root->isReady());
    EXPECT_EQ(root->currentView()->objectName(), "desktop-root-loading");

    ASSERT_TRUE(app.waitForShell());
    // The full list of view changes is compared: a login page shown for even a moment between
    // loading and frame would add an entry.
    EXPECT_EQ(views, QStringList{"desktop-app-shell"});
    EXPECT_EQ(app.find(QStringLiteral("desktop-login-page")), nullptr);
    EXPECT_EQ(openConsentDialog(), nullptr);
    EXPECT_EQ(app.backend.requestsTo(QStringLiteral("/auth/bootstrap")).size(), 1);
    // The messaging session follows the store: its bootstrap is asked for.
    EXPECT_TRUE(kestrin::testing::waitFor([&] { return app.backend.requestsTo(QStringLiteral("/im/bootstrap")).size() >= 1; }, 3000));
}

TEST(RootAppTest, RestoreWaitsBehindTheFirstFrameOfTheLoadingPage)
{
    IsolatedSettings settings;
    // With consent on record and a session in storage, the only thing left to hold the restore
    // back is that the window has not been shown.
    IsolatedSettings::recordConsent();
    fakes::FakeBackend backend;
    backend.envelope("GET", QStringLiteral("/auth/bootstrap"), enterpriseBootstrap());
    auto storage = std::make_shared<fakes::MemorySecureStorage>();
    // The saved session names the fake backend as its server, so a restore that starts too early
    // would be seen in the request count.
    const backend::SavedSession saved{backend.baseUrl(), QStringLiteral("token-saved"), QStringLiteral("100"),
                                      QStringLiteral("zhangsan")};
    storage->values.insert(QString::fromLatin1(backend::kSavedSessionKey),
                           QString::fromStdString(backend::savedSessionToJson(saved).dump()));
    RootAppConfig config;
    config.secureStorage = [storage] { return storage; };
    int loginViews = 0;
    config.loginView = [&loginViews](RootApp &) {
        ++loginViews;
        return new QWidget;
    };

    QWidget window;
    window.resize(1280, 800);
    auto *host = new DesktopAppHost(config, &window);
    host->resize(window.size());
    // The root must exist as soon as the host is constructed; no events are processed between the
    // two lines.
    RootApp *root = host->findChild<RootApp *>();
    ASSERT_NE(root, nullptr);
    kestrin::testing::waitToRuleOut(100);
    // Before the window has shown anything: the loading page only, no request, no login page.
    EXPECT_FALSE(root->isReady());
    EXPECT_EQ(root->currentView()->objectName(), "desktop-root-loading");
    EXPECT_EQ(backend.requestCount(), 0);
    EXPECT_EQ(loginViews, 0);

    // Showing the window is the only change from the state checked above, so the restore that
    // follows is due to it. The single bootstrap request then shows that it ran once.
    window.show();
    ASSERT_TRUE(kestrin::testing::waitFor([&] { return root->findChild<AppShell *>() != nullptr; }, 5000));
    EXPECT_TRUE(root->isReady());
    EXPECT_EQ(backend.requestsTo(QStringLiteral("/auth/bootstrap")).size(), 1);
    EXPECT_EQ(loginViews, 0);
}

TEST(RootAppTest, ExpiredSessionReplacesTheFrameByTheLogin)
{
    RunningApp app;
    app.startSignedIn(enterpriseBootstrap());
    ASSERT_TRUE(app.waitForShell());
    // The notice is a free function that names no root. It reaches the running one through the
    // handler which that root has installed.
    backend::notifyAuthExpired();
    ASSERT_TRUE(kestrin::testing::waitFor([&] { return app.find(QStringLiteral("desktop-login-page")) != nullptr; }, 3000));
    // The frame's removal is waited for on its own, so the test does not depend on it being gone
    // by the time the login page appears.
    EXPECT_TRUE(kestrin::testing::waitFor([&] { return app.shell() == nullptr; }, 2000));
    // If the stored session stayed, the next start would try to restore one that has already
    // expired.
    EXPECT_FALSE(app.storage->values.contains(QString::fromLatin1(backend::kSavedSessionKey)));
    EXPECT_TRUE(messaging::ImConnectionService::instance().sessionKey().isEmpty());
}

// Both roots install themselves as the expiry handler, and the newer one does so last. The older
// root may therefore give the handler up on destruction only if it is still its own. Were it
// cleared regardless, the notice below would reach nobody and the newer root would keep its user.
TEST(RootAppTest, ReleasingAnOlderRootKeepsTheNewerExpiryHandler)
{
    IsolatedSettings settings;
    auto storage = std::make_shared<fakes::MemorySecureStorage>();
    RootAppConfig config;
    config.secureStorage = [storage] { return storage; };
    // Held by pointer so that it can be destroyed while the newer root is alive, the reverse of
    // what scope order would do.
    auto older = std::make_unique<RootApp>(config);
    RootApp newer(config);
    // The login result is put straight into the store, which gives the newer root a user to lose
    // without a login page or a fake backend.
    newer.sessionStore().applyLoginResult(enterpriseBootstrap(), QStringLiteral("zhangsan"),
                                          QStringLiteral("http://127.0.0.1:9/harbor"));
    ASSERT_TRUE(newer.sessionStore().user().has_value());
    older.reset();
    backend::notifyAuthExpired();
    EXPECT_TRUE(kestrin::testing::waitFor([&] { return !newer.sessionStore().user().has_value(); }, 2000));
}

TEST(RootAppTest, StyleSheetAndHostSetUpFollowTheFirstFrameAndPrecedeTheLoginPage)
{
    IsolatedSettings settings;
    qApp->setStyleSheet(QString());  // as at the program's start, whatever earlier tests installed
    channel::Engine engine(channel::EngineProject{});
    FakeDesktopHost host(engine);
    // Stays empty until the login view is made, which tells "no login yet" apart from "login made
    // while no style sheet was set".
    std::optional<QString> sheetAtLogin;
    RootAppConfig config;
    auto storage = std::make_shared<fakes::MemorySecureStorage>();
    config.secureStorage = [storage] { return storage; };
    // The factory takes a copy of the style sheet at the moment the login page is requested, which
    // is how the order of the two is proved. It then builds the real login view, so the start goes
    // on as usual.
    config.loginView = [&sheetAtLogin](RootApp &root) {
        sheetAtLogin = qApp->styleSheet();
        return createLoginView(root);
    };
    runApplicationMain(&engine, config);
    kestrin::testing::waitToRuleOut(100);  // not shown yet: no frame
    EXPECT_TRUE(qApp->styleSheet().isEmpty());
    EXPECT_EQ(host.count("initialize"), 0);

    // The engine's view is sized and shown only now. The wait before it proved that neither the
    // style sheet nor the host set-up runs ahead of the first frame.
    engine.view()->resize(1280, 800);
    engine.view()->show();
    EVENTUALLY_TRUE(sheetAtLogin.has_value(), 3000);
    EXPECT_EQ(*sheetAtLogin, ui::appTheme().styleSheet);
    EVENTUALLY_EQ(host.count("initialize"), 1, 3000);
    ASSERT_TRUE(waitForConsentDialog());
}

TEST(RootAppTest, EntryPointShowsTheRootAndOverlayEntryOnlyItsView)
{
    IsolatedSettings settings;
    {
        channel::Engine engine(channel::EngineProject{});
        FakeDesktopHost host(engine);
        engine.runEntry(kestrin_entry_screenshotOverlayMain);
        ASSERT_NE(engine.rootView(), nullptr);
        EXPECT_EQ(engine.rootView()->objectName(), "desktop-screenshot-overlay");
        kestrin::testing::waitToRuleOut(50);
        EXPECT_TRUE(host.calls.empty());  // no channel set-up on the overlay engine
    }
    channel::Engine engine(channel::EngineProject{});
    FakeDesktopHost host(engine);
    engine.runEntry(kestrin_entry_main);
    ASSERT_NE(engine.rootView(), nullptr);
    EXPECT_EQ(engine.rootView()->objectName(), "desktop-app-host");
    engine.view()->resize(1280, 800);
    engine.view()->show();
    ASSERT_TRUE(kestrin::testing::waitFor([&] { return host.count("initialize") == 1; }, 2000));
    // Reads the first call recorded, so "initialize" has to be the first thing sent to the host.
    // If another call were sent ahead of it, its arguments would be searched instead.
    const EncodableValue *closeToTray = channel::findKey(host.calls.front().arguments, "closeToTray");
    ASSERT_NE(closeToTray, nullptr);
    // The type is tested first, because getIf is dereferenced directly and the value must really
    // be a bool.
    EXPECT_TRUE(closeToTray->is<bool>() && *closeToTray->getIf<bool>());
    EXPECT_TRUE(QDir(QStandardPaths::writableLocation(QStandardPaths::AppDataLocation) + "/databases").exists());
    // The toolkit's own controls speak Chinese.
    EXPECT_EQ(QCoreApplication::translate("QPlatformTheme", "Cancel"), "取消");
    EXPECT_EQ(QLocale().name(), "zh_CN");
    // The pixmap cache is sized once for the avatars of a busy message centre: 64 MiB.
    EXPECT_EQ(QPixmapCache::cacheLimit(), 64 * 1024);
    // No consent on record: the login and, after the first frame, the consent dialog.
    ASSERT_TRUE(waitForConsentDialog());
    EXPECT_NE(engine.view()->findChild<QWidget *>("desktop-login-page"), nullptr);
    EXPECT_EQ(engine.view()->window()->windowTitle(), "Kestrin");
}

}  // namespace
}  // namespace kestrin::frame::shell_testing
