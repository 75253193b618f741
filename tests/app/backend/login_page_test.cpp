// The login page against the fake backend: password and single sign-on logins, the page's own
// checks, failure texts, the remembered account, automatic login and the agreement check.
#include "app/backend/login/login_page.h"
#include "app/backend/login/login_service.h"
#include "app/frame/root/login_view_factory.h"
#include "app/backend/login/remembered_account.h"
#include "app/backend/login/login_controls.h"
#include "app/frame/root/privacy_consent.h"
#include "app/frame/root/root_app.h"

#include "login_test_support.h"
#include "support/accessibility.h"
#include "support/screenshots.h"

#include <QAccessible>
#include <QAccessibleActionInterface>
#include <QAction>
#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTcpServer>
#include <QToolButton>

using namespace kestrin::backend;
using namespace kestrin::backend::testing;
using kestrin::fakes::FakeBackend;
using kestrin::fakes::FakeHttpServer;
using kestrin::fakes::FakeRequest;
using kestrin::fakes::FakeResponse;

namespace {

using kestrin::test_support::accessibleName;
using kestrin::test_support::accessibleOf;
using kestrin::test_support::doAccessibleAction;

// The accessible names of the icon buttons a field shows, in their order.
QStringList iconButtonNames(const QLineEdit *field)
{
    QStringList names;
    // Only direct children are taken, which is where QLineEdit puts the buttons of its actions;
    // buttons deeper in the tree are left out.
    for (QToolButton *button : field->findChildren<QToolButton *>(Qt::FindDirectChildrenOnly))
        names.append(accessibleName(button));
    return names;
}

// Returns the first match or null. The accessible name can change with the button's state, so a
// caller that presses the button should keep the pointer and not look it up again.
QToolButton *iconButtonNamed(const QLineEdit *field, const QString &name)
{
    for (QToolButton *button : field->findChildren<QToolButton *>(Qt::FindDirectChildrenOnly)) {
        if (accessibleName(button) == name)
            return button;
    }
    return nullptr;
}

// The shared setting for the login tests: a fake backend that asks for password login and accepts
// it, and a store over an in-memory storage that the tests can inspect or make fail. Tests replace
// single answers before they submit.
class LoginPageTest : public ::testing::Test
{
protected:
    static void SetUpTestSuite() { applyAppTheme(); }

    void SetUp() override
    {
        // The page asks for the login mode before it signs in, so both routes need an answer for
        // an ordinary login to succeed.
        backend.envelope("GET", QStringLiteral("/auth/loginMode"), Json::parse(R"({"ssoEnabled": false})"));
        backend.envelope("POST", QStringLiteral("/auth/login"), loginData());
    }

    // The override outlives the fixture object, so it is cleared after each test; left in place it
    // would send later tests to a server that is gone.
    void TearDown() override { setSsoServerUrlOverride(std::nullopt); }

    // Builds a shown page whose agreement starts as given. Where the page has an address field it
    // is pointed at the fake backend; a production page has none, so such a test must put the
    // address into the store first.
    std::unique_ptr<LoginPage> makePage(bool accepted = true, PrivacyConsentHandler consent = {},
                                        AppEnvironment environment = {})
    {
        auto page = std::make_unique<LoginPage>(store, accepted, std::move(consent), std::move(environment));
        page->resize(1280, 900);
        page->show();
        if (QLineEdit *address = field(*page, "desktop-login-server-address"))
            address->setText(backend.baseUrl());
        return page;
    }

    // Returns null when the page has no such field. makePage and the production test rely on that,
    // while the other callers need the field to exist.
    static QLineEdit *field(const LoginPage &page, const char *key)
    {
        return page.findChild<QLineEdit *>(QString::fromLatin1(key));
    }

    static void fill(LoginPage &page, const QString &account, const QString &password)
    {
        field(page, "desktop-login-account")->setText(account);
        field(page, "desktop-login-password")->setText(password);
    }

    static void submit(LoginPage &page)
    {
        QTest::mouseClick(page.findChild<QPushButton *>(QStringLiteral("desktop-login-submit")), Qt::LeftButton);
    }

    // Submits and waits until the page is no longer busy.
    static void submitAndWait(LoginPage &page)
    {
        // The wait relies on the click having made the page busy by the time it returns. A form
        // refused by the page's own checks is not busy and passes at once. A timeout ends only
        // this helper, not the test that called it.
        submit(page);
        ASSERT_TRUE(kestrin::testing::waitFor([&page] { return !page.busy(); }, 8000));
    }

    // The order matters for destruction: the store goes before the storage and the backend. Pages
    // are locals of the tests and are gone before any of these members.
    IsolatedPreferences preferences;
    FakeBackend backend;
    // Shared with the store, so a test reads the saved record and sets failures on the very object
    // the store writes to.
    std::shared_ptr<kestrin::fakes::MemorySecureStorage> storage = std::make_shared<kestrin::fakes::MemorySecureStorage>();
    std::shared_ptr<SessionStore> store = newStore(storage);
};

TEST_F(LoginPageTest, PasswordLoginFillsTheStoreAndSendsTheTypedTexts)
{
    auto page = makePage();
    // With nothing remembered, the account field starts with this default text.
    EXPECT_EQ(field(*page, "desktop-login-account")->text(), "super-admin");
    // Spaces are put around both texts to show the difference: the account is sent trimmed, as
    // zhangsan, and the password keeps every space.
    fill(*page, QStringLiteral("  zhangsan  "), QStringLiteral(" pass word "));
    // The spy is attached before the login so that it catches every signal. One login must be
    // announced once, although it sets the user, the token and the address together.
    QSignalSpy changed(store.get(), &SessionStore::changed);
    submitAndWait(*page);

    ASSERT_TRUE(store->user().has_value());
    EXPECT_EQ(store->user()->name, "张三");
    EXPECT_EQ(store->connection().token, "token-1");
    EXPECT_EQ(store->connection().baseUrl, backend.baseUrl());
    EXPECT_EQ(changed.count(), 1);
    const auto logins = backend.requestsTo(QStringLiteral("/auth/login"));
    ASSERT_EQ(logins.size(), 1);
    EXPECT_EQ(logins[0].json(), Json::parse(R"({"account":"zhangsan","password":" pass word "})"));
    EXPECT_TRUE(toastText(page.get()).isEmpty());
    // "记住账号" on: the trimmed account is kept; "自动登录" off: the record is removed.
    EXPECT_EQ(restoreRememberedAccount().value_or(QString()), "zhangsan");
    EXPECT_EQ(storage->deleteCount, 1);
    EXPECT_FALSE(storage->values.contains(QString::fromLatin1(kSavedSessionKey)));
}

TEST_F(LoginPageTest, PageChecksStopBeforeAnyRequest)
{
    struct Case {
        bool agreement;
        QString account;
        QString password;
        QString toast;
    };
    // Each row breaks a single rule and leaves the rest valid, so the message can come only from
    // that rule. An account of spaces counts as empty because it is trimmed; the password row
    // needs a truly empty text, since spaces are a valid password.
    const Case cases[] = {
        {false, QStringLiteral("zhangsan"), QStringLiteral("pw"), QStringLiteral("请先勾选用户协议和隐私政策")},
        {true, QStringLiteral("   "), QStringLiteral("pw"), QStringLiteral("请输入账号")},
        {true, QStringLiteral("zhangsan"), QString(), QStringLiteral("请输入密码")},
    };
    for (const Case &c : cases) {
        auto page = makePage(c.agreement);
        fill(*page, c.account, c.password);
        // No wait is needed: these checks finish within the click and show their message before it
        // returns.
        submit(*page);
        EXPECT_EQ(toastText(page.get()), c.toast);
        EXPECT_FALSE(page->busy());
    }
    // The count covers all routes, so not even the login mode was asked for.
    EXPECT_EQ(backend.requestCount(), 0);
    EXPECT_FALSE(store->user().has_value());
}

TEST_F(LoginPageTest, APasswordOfSpacesIsSentAsTyped)
{
    auto page = makePage();
    // Three spaces would be empty if trimmed, and the page would refuse them; they must pass the
    // check and arrive unchanged.
    fill(*page, QStringLiteral("zhangsan"), QStringLiteral("   "));
    submitAndWait(*page);
    const auto logins = backend.requestsTo(QStringLiteral("/auth/login"));
    ASSERT_EQ(logins.size(), 1);
    EXPECT_EQ(logins[0].json()["password"], "   ");
}

TEST_F(LoginPageTest, FailedLoginShowsTheBackendTextAndKeepsTheForm)
{
    // Replaces the successful answer from SetUp; the login mode still comes from there.
    backend.respond("POST", QStringLiteral("/auth/login"),
                    FakeResponse::envelope(nullptr, 500, QStringLiteral("账号或密码错误")));
    auto page = makePage();
    fill(*page, QStringLiteral("zhangsan"), QStringLiteral("wrong"));
    submitAndWait(*page);
    EXPECT_EQ(toastText(page.get()), "账号或密码错误");
    EXPECT_FALSE(store->user().has_value());
    // The typed password stays so that the user can correct it, and the button must be usable
    // again.
    EXPECT_EQ(field(*page, "desktop-login-password")->text(), "wrong");
    EXPECT_TRUE(page->findChild<QPushButton *>(QStringLiteral("desktop-login-submit"))->isEnabled());
    // The account is remembered only after a successful login, even though the check for it is on.
    EXPECT_FALSE(restoreRememberedAccount().has_value());
}

TEST_F(LoginPageTest, UnreachableServerShowsTheNetworkText)
{
    // Listening on port 0 lets the system pick a free port. Closing the server again leaves an
    // address where nothing answers, so the connection is refused quickly.
    QTcpServer probe;
    ASSERT_TRUE(probe.listen(QHostAddress::LocalHost, 0));
    const QString address = QStringLiteral("http://127.0.0.1:%1/harbor").arg(probe.serverPort());
    probe.close();
    auto page = makePage();
    // Has to follow makePage, which has already typed the fake backend's address into this field.
    field(*page, "desktop-login-server-address")->setText(address);
    fill(*page, QStringLiteral("zhangsan"), QStringLiteral("pw"));
    submitAndWait(*page);
    // A login mode that cannot be read means password login outside production; that request
    // fails the same way.
    EXPECT_FALSE(toastText(page.get()).isEmpty());
    // The user must see a readable text and not the name of an exception type.
    EXPECT_FALSE(toastText(page.get()).contains(QStringLiteral("ApiException")));
    EXPECT_FALSE(store->user().has_value());
}

TEST_F(LoginPageTest, LoginModeAsTextTrueStillMeansPasswordLogin)
{
    // The text "true" is not the boolean true, so it must not switch the page to single sign-on.
    backend.envelope("GET", QStringLiteral("/auth/loginMode"), Json::parse(R"({"ssoEnabled": "true"})"));
    auto page = makePage();
    fill(*page, QStringLiteral("zhangsan"), QStringLiteral("pw"));
    submitAndWait(*page);
    EXPECT_EQ(backend.requestsTo(QStringLiteral("/auth/login")).size(), 1);
    EXPECT_TRUE(store->user().has_value());
}

// Adds a second fake server for single sign-on. A login here takes three steps: the backend says
// that single sign-on is enabled, the sign-on server returns a cookie, and the backend exchanges
// the cookie's value for its own session.
class SsoLoginTest : public LoginPageTest
{
protected:
    void SetUp() override
    {
        // Runs first, because it sets the login mode to password; called later, it would undo the
        // answer set below.
        LoginPageTest::SetUp();
        backend.envelope("GET", QStringLiteral("/auth/loginMode"), Json::parse(R"({"ssoEnabled": true})"));
        backend.envelope("POST", QStringLiteral("/auth/sso/login"), loginData("token-from-sso"));
        // The server has to listen before its address is read, since the override is built from
        // that address.
        ASSERT_TRUE(sso.listen());
        setSsoServerUrlOverride(sso.baseUrl().toString() + QStringLiteral("/sso"));
    }

    // Sets the sign-on server's next answers. An empty cookie means that no Set-Cookie header is
    // sent at all, which differs from a cookie with an empty value.
    void answerSso(const QByteArray &cookie)
    {
        FakeResponse reply = FakeResponse::envelope(Json::object());
        if (!cookie.isEmpty())
            reply.withHeader("Set-Cookie", cookie);
        sso.route("POST", QStringLiteral("/sso/login"), reply);
    }

    FakeHttpServer sso;
};

TEST_F(SsoLoginTest, CookieUIsExchangedOnceForTheBackendSession)
{
    // Only the value up to the first semicolon is the token; Path and HttpOnly are attributes and
    // must not travel with it.
    answerSso("u=sso-token-7; Path=/; HttpOnly");
    auto page = makePage();
    fill(*page, QStringLiteral("13800000000"), QStringLiteral("secret"));
    submitAndWait(*page);

    const auto ssoCalls = sso.requestsTo(QStringLiteral("/sso/login"));
    ASSERT_EQ(ssoCalls.size(), 1);
    // The code and the captcha are sent as empty texts, not left out.
    EXPECT_EQ(ssoCalls[0].json(), Json::parse(R"({"phone":"13800000000","pwd":"secret","code":"","captcha":""})"));
    const auto exchanges = backend.requestsTo(QStringLiteral("/auth/sso/login"));
    ASSERT_EQ(exchanges.size(), 1);
    // The token travels in this header while the body stays an empty object.
    EXPECT_EQ(exchanges[0].header("X-SSO-Token"), "sso-token-7");
    EXPECT_EQ(exchanges[0].json(), Json::object());
    // The ordinary password route must stay unused, so the password goes to the sign-on server
    // alone.
    EXPECT_TRUE(backend.requestsTo(QStringLiteral("/auth/login")).isEmpty());
    ASSERT_TRUE(store->user().has_value());
    // The SSO route answers with a token of its own, so this shows which of the two logins filled
    // the store.
    EXPECT_EQ(store->connection().token, "token-from-sso");
}

TEST_F(SsoLoginTest, MissingOrMisnamedCookieIsRefused)
{
    // Three ways to have no usable token: a name that differs in case, an empty value and no
    // cookie header. The name is compared with its case, so U does not stand in for u.
    for (const QByteArray &cookie : {QByteArray("U=upper-case; Path=/"), QByteArray("u=; Path=/"), QByteArray()}) {
        answerSso(cookie);
        auto page = makePage();
        fill(*page, QStringLiteral("13800000000"), QStringLiteral("secret"));
        submitAndWait(*page);
        EXPECT_EQ(toastText(page.get()), "统一身份认证未返回有效登录会话") << cookie.constData();
    }
    // Checked after the loop, so it holds for all three cases: without a token, no exchange is
    // attempted.
    EXPECT_TRUE(backend.requestsTo(QStringLiteral("/auth/sso/login")).isEmpty());
    EXPECT_FALSE(store->user().has_value());
}

TEST_F(SsoLoginTest, SsoServerAddressThatIsNoWebAddressIsRefused)
{
    // The address parses as a URL, but its scheme is neither http nor https.
    setSsoServerUrlOverride(QStringLiteral("ftp://sso.example/sso"));
    auto page = makePage();
    fill(*page, QStringLiteral("13800000000"), QStringLiteral("secret"));
    submitAndWait(*page);
    EXPECT_EQ(toastText(page.get()), "统一身份认证服务地址未配置，请联系系统管理员");
    // The address is refused before the password leaves the page.
    EXPECT_EQ(sso.requestCount(), 0);
}

// A login mode that cannot be read means single sign-on in production and password login
// elsewhere. The production page has no address field: it signs in at the store's address, here
// the one of an earlier session, not at the environment's built-in one.
TEST_F(SsoLoginTest, UnreadableLoginModeMeansSsoOnlyInProduction)
{
    // A server error with an HTML body leaves the page without any login mode to read.
    backend.respond("GET", QStringLiteral("/auth/loginMode"),
                    FakeResponse::text("<html>down</html>", 500, "text/html"));
    answerSso("u=sso-token-7; Path=/");
    // Done before any page is made, so that the production page finds the address. The token
    // "earlier" matches neither expected token, so a login that changed nothing would be noticed.
    store->applyLoginResult(loginData("earlier"), QStringLiteral("x"), backend.baseUrl());
    for (const bool production : {true, false}) {
        SCOPED_TRACE(production ? "production" : "development");
        // The counts below are for one pass, so both servers forget the previous one. Production
        // then expects one sign-on, one exchange and no password login; development expects zero,
        // zero and one.
        backend.clearRequests();
        sso.clearRequests();
        // The environment's address uses the reserved .invalid domain, which never resolves, so a
        // page that used it would fail to sign in.
        auto page = makePage(true, {}, AppEnvironment{production, QStringLiteral("https://unused.invalid/harbor")});
        fill(*page, QStringLiteral("13800000000"), QStringLiteral("secret"));
        submitAndWait(*page);
        EXPECT_TRUE(toastText(page.get()).isEmpty()) << toastText(page.get()).toStdString();
        EXPECT_EQ(backend.requestsTo(QStringLiteral("/auth/loginMode")).size(), 1);
        EXPECT_EQ(sso.requestsTo(QStringLiteral("/sso/login")).size(), production ? 1 : 0);
        EXPECT_EQ(backend.requestsTo(QStringLiteral("/auth/sso/login")).size(), production ? 1 : 0);
        EXPECT_EQ(backend.requestsTo(QStringLiteral("/auth/login")).size(), production ? 0 : 1);
        EXPECT_EQ(store->connection().token, production ? "token-from-sso" : "token-1");
        EXPECT_EQ(store->connection().baseUrl, backend.baseUrl());
    }
}

TEST(SsoServerUrlTest, BlankSettingMeansTheEnvironmentsServer)
{
    // The expectations below hold only for a blank setting, so the test stops here if it has a
    // value. They also need the override to be unset, which the fixture's TearDown ensures.
    ASSERT_STREQ(kSsoServerSetting, "");
    EXPECT_EQ(ssoServerUrl(AppEnvironment{true, QString()}), QString::fromLatin1(kProductionSsoServer));
    EXPECT_TRUE(ssoServerUrl(AppEnvironment{true, QString()}).startsWith(QLatin1String("https://")));
    EXPECT_EQ(ssoServerUrl(AppEnvironment{false, QString()}), "http://127.0.0.1:1919/sso");
}

TEST_F(LoginPageTest, ProductionPageHasNoAddressFieldAndNoPasswordReset)
{
    for (const bool production : {false, true}) {
        SCOPED_TRACE(production ? "production" : "development");
        auto page = makePage(true, {}, AppEnvironment{production, QStringLiteral("https://oa.example.com/harbor")});
        // The pointer is turned into a bool and compared with the environment, so one loop body
        // checks presence in development and absence in production.
        EXPECT_EQ(field(*page, "desktop-login-server-address") != nullptr, !production);
        EXPECT_EQ(labelText(page.get(), QStringLiteral("desktop-login-server-note")).isEmpty(), production);
        EXPECT_EQ(page->findChild<QPushButton *>(QStringLiteral("desktop-login-forgot-password")) != nullptr,
                  !production);
        EXPECT_NE(field(*page, "desktop-login-account"), nullptr);
        EXPECT_NE(field(*page, "desktop-login-password"), nullptr);
    }
}

TEST_F(LoginPageTest, RememberedAccountFollowsTheCheck)
{
    {
        // The block destroys the page before the next one is built, so the account can reach the
        // new page only through the stored preferences.
        auto page = makePage();
        fill(*page, QStringLiteral("lisi"), QStringLiteral("pw"));
        submitAndWait(*page);
    }
    // Ends the session but not the remembered account, which the next page must still show.
    store->clearSession();
    {
        auto page = makePage();
        EXPECT_EQ(field(*page, "desktop-login-account")->text(), "lisi");
        // Unticks the check. A login with it off must also remove the account kept earlier, not
        // merely skip saving the new one.
        QTest::mouseClick(page->findChild<QCheckBox *>(QStringLiteral("desktop-login-remember")), Qt::LeftButton);
        EXPECT_FALSE(page->rememberAccount());
        fill(*page, QStringLiteral("wangwu"), QStringLiteral("pw"));
        submitAndWait(*page);
    }
    auto page = makePage();
    // Neither lisi nor wangwu is left, so the field falls back to its default text.
    EXPECT_EQ(field(*page, "desktop-login-account")->text(), "super-admin");
}

TEST_F(LoginPageTest, AutomaticLoginWritesTheRecordOrReportsItsFailure)
{
    // Three logins in a row use the same storage: one that saves the record, one whose write fails
    // and one whose deletion fails. Each later page starts from the choice the earlier ones left
    // behind.
    auto page = makePage();
    QTest::mouseClick(page->findChild<QCheckBox *>(QStringLiteral("desktop-login-auto-login")), Qt::LeftButton);
    ASSERT_TRUE(page->automaticLogin());
    fill(*page, QStringLiteral("zhangsan"), QStringLiteral("pw"));
    submitAndWait(*page);
    ASSERT_TRUE(storage->values.contains(QString::fromLatin1(kSavedSessionKey)));
    EXPECT_TRUE(store->automaticLogin());
    EXPECT_TRUE(toastText(page.get()).isEmpty());

    store->clearSession();
    // The second page starts with the check already on, so the login tries to write the record and
    // fails. The login itself must still count, which is why the user is checked after the
    // message.
    storage->failWrites = true;
    auto second = makePage();
    EXPECT_TRUE(second->automaticLogin());
    fill(*second, QStringLiteral("zhangsan"), QStringLiteral("pw"));
    submitAndWait(*second);
    EXPECT_EQ(toastText(second.get()), "登录成功，但自动登录设置保存失败");
    EXPECT_TRUE(store->user().has_value());

    store->clearSession();
    storage->failDeletes = true;
    auto third = makePage();
    // This click turns automatic login off. The login then has to delete the record, which runs
    // into the deletion failure just set.
    QTest::mouseClick(third->findChild<QCheckBox *>(QStringLiteral("desktop-login-auto-login")), Qt::LeftButton);
    fill(*third, QStringLiteral("zhangsan"), QStringLiteral("pw"));
    submitAndWait(*third);
    EXPECT_EQ(toastText(third.get()), "自动登录设置清除失败");
}

TEST_F(LoginPageTest, PasswordEyeFlipsTheMask)
{
    auto page = makePage();
    EXPECT_TRUE(page->passwordObscured());
    auto *eye = page->findChild<QAction *>(QStringLiteral("desktop-login-password-eye"));
    // Without this stop, a missing eye would crash the test at the trigger below.
    ASSERT_NE(eye, nullptr);
    eye->trigger();
    EXPECT_FALSE(page->passwordObscured());
    eye->trigger();
    EXPECT_TRUE(page->passwordObscured());
}

TEST_F(LoginPageTest, EnterInThePasswordFieldSubmits)
{
    auto page = makePage();
    fill(*page, QStringLiteral("zhangsan"), QStringLiteral("pw"));
    QTest::keyClick(field(*page, "desktop-login-password"), Qt::Key_Return);
    // Waits for the result in the store instead of an idle page, since the point is that the key
    // starts a whole login.
    ASSERT_TRUE(kestrin::testing::waitFor([this] { return store->user().has_value(); }, 8000));
}

TEST_F(LoginPageTest, CompactAndFooterFollowTheWindowSize)
{
    auto page = makePage();
    page->resize(1280, 800);
    // The events are processed after each resize so that the page has taken its new layout before
    // it is asked about it.
    QCoreApplication::processEvents();
    // The width is the same 1280 as in the last step, so the height decides here: 800 is compact
    // and 900 is not.
    EXPECT_TRUE(page->isCompact());
    EXPECT_TRUE(page->versionFooterShown());
    EXPECT_EQ(labelText(page.get(), QStringLiteral("desktop-login-version")), "Kestrin v1.0.0 (1)");
    page->resize(700, 900);
    QCoreApplication::processEvents();
    // At the same height of 900 the footer is hidden once the width drops to 700.
    EXPECT_FALSE(page->versionFooterShown());
    page->resize(1280, 900);
    QCoreApplication::processEvents();
    EXPECT_FALSE(page->isCompact());
}

TEST_F(LoginPageTest, CardIsDrawnOverTheBackdropAndFitsEveryWindow)
{
    struct Case {
        QSize window;
        bool compact;
    };
    for (const Case c : {Case{QSize(1280, 900), false}, Case{QSize(400, 760), true}}) {
        SCOPED_TRACE(c.window.width());
        auto page = makePage();
        page->resize(c.window);
        QCoreApplication::processEvents();
        EXPECT_EQ(page->isCompact(), c.compact);
        auto *card = page->findChild<QWidget *>(QStringLiteral("desktop-login-card"));
        // The card's own position is relative to its parent, so its corner is mapped into the page
        // before it is compared with the window.
        const QRect box(card->mapTo(page.get(), QPoint(0, 0)), card->size());
        EXPECT_GE(box.left(), 0);
        // QRect::right() is the last column inside the rectangle, hence the minus one: in a window
        // 400 wide it may be 399 at most.
        EXPECT_LE(box.right(), c.window.width() - 1);
        EXPECT_LE(box.width(), 560);
        const auto *brand = page->findChild<QLabel *>(QStringLiteral("desktop-login-brand"));
        // The size is taken independently of the screen's pixel ratio, so a pixmap drawn at double
        // density still counts as 220 or 252 wide.
        EXPECT_EQ(brand->pixmap().deviceIndependentSize().width(), c.compact ? 220 : 252);

        // The card is white at 90 % over the bluish backdrop: its top padding is almost white,
        // the backdrop just above it clearly blue.
        const QImage shot = page->grab().toImage();
        // The two samples lie eight pixels inside and eight pixels outside the card's top edge, in
        // its middle column. They use page coordinates as image coordinates, which fits a device
        // pixel ratio of 1.
        const QColor inCard = shot.pixelColor(box.center().x(), box.top() + 8);
        const QColor backdrop = shot.pixelColor(box.center().x(), box.top() - 8);
        EXPECT_GE(inCard.red(), 248) << inCard.name().toStdString();
        // Comparing blue with red measures the tint and not the brightness: at most 2 apart on the
        // card, at least 5 on the backdrop.
        EXPECT_LE(inCard.blue() - inCard.red(), 2) << inCard.name().toStdString();
        EXPECT_GE(backdrop.blue() - backdrop.red(), 5) << backdrop.name().toStdString();
    }
}

// The agreement check of the real root: ticking records the consent, unticking clears it.
TEST(LoginAgreementTest, AgreementCheckRecordsAndClearsTheConsent)
{
    applyAppTheme();
    IsolatedPreferences preferences;
    kestrin::frame::RootAppConfig config;
    auto storage = std::make_shared<kestrin::fakes::MemorySecureStorage>();
    // Hands out the same storage object on every call, so whatever the root asks it for shares one
    // state.
    config.secureStorage = [storage] { return storage; };
    config.loginView = kestrin::frame::createLoginView;
    kestrin::frame::RootApp root(config);
    root.resize(1280, 900);
    root.show();
    // The root prepares itself asynchronously; the dialog and the login page are looked for only
    // once it is ready.
    ASSERT_TRUE(kestrin::testing::waitFor([&root] { return root.isReady(); }, 5000));
    // Declines the start-up consent dialog so that the page's own check is what records it.
    QDialog *consent = nullptr;
    EVENTUALLY_TRUE((consent = [] {
                        // The dialog is a window of its own and not found through the root, so the
                        // top-level widgets are searched. A hidden one does not count, and the
                        // search is repeated until the dialog appears.
                        for (QWidget *top : QApplication::topLevelWidgets())
                            if (top->objectName() == QLatin1String("desktop-privacy-consent-dialog") && top->isVisible())
                                return static_cast<QDialog *>(top);
                        return static_cast<QDialog *>(nullptr);
                    }()) != nullptr,
                    5000);
    consent->reject();
    auto *page = root.findChild<LoginPage *>(QStringLiteral("desktop-login-page"));
    ASSERT_NE(page, nullptr);
    // Declining must leave the agreement open; otherwise the click below would clear it instead of
    // giving it.
    EXPECT_FALSE(page->agreementAccepted());

    auto *row = page->findChild<QWidget *>(QStringLiteral("desktop-login-agreement"));
    // The click lands on the row four pixels from its left edge, at half its height, and not on
    // the box object, so it tests the mouse path of the whole row.
    QTest::mouseClick(row, Qt::LeftButton, {}, QPoint(4, row->height() / 2));
    ASSERT_TRUE(kestrin::testing::waitFor([page] { return page->agreementAccepted(); }, 3000));
    // The consent has to agree in the stored preference, in the root and on the page, and the time
    // of acceptance is stored with it.
    EXPECT_TRUE(kestrin::frame::isPrivacyAccepted());
    EXPECT_TRUE(root.privacyAccepted());
    EXPECT_FALSE(QSettings().value(QStringLiteral("privacy.accepted.at")).toString().isEmpty());
    EXPECT_TRUE(page->findChild<QCheckBox *>(QStringLiteral("desktop-login-agreement-check"))->isChecked());

    QTest::mouseClick(row, Qt::LeftButton, {}, QPoint(4, row->height() / 2));
    // The same click now takes the consent back; the stored version must be gone and not merely
    // set to another value.
    ASSERT_TRUE(kestrin::testing::waitFor([page] { return !page->agreementAccepted(); }, 3000));
    EXPECT_FALSE(kestrin::frame::isPrivacyAccepted());
    EXPECT_FALSE(QSettings().contains(QStringLiteral("privacy.accepted.version")));
}

TEST_F(LoginPageTest, ConsentStorageFailureKeepsTheCheck)
{
    // The co_return after the throw is never reached, but it makes the lambda a coroutine. The
    // exception is therefore kept in the task and reaches the page when it awaits the result, not
    // while it calls the handler.
    auto page = makePage(false, [](bool) -> QCoro::Task<> {
        throw kestrin::frame::PreferencesWriteError("disk full");
        co_return;
    });
    auto *row = page->findChild<QWidget *>(QStringLiteral("desktop-login-agreement"));
    QTest::mouseClick(row, Qt::LeftButton, {}, QPoint(4, row->height() / 2));
    // The message marks the end of the failed attempt. Before it, an agreement that is not
    // accepted could just mean that the handler has not finished.
    ASSERT_TRUE(kestrin::testing::waitFor([&page] { return !toastText(page.get()).isEmpty(); }, 3000));
    EXPECT_EQ(toastText(page.get()), "隐私设置保存失败，请稍后重试");
    EXPECT_FALSE(page->agreementAccepted());
}

TEST_F(LoginPageTest, AgreementLinksOpenTheAgreementPageWithoutToggling)
{
    // Declared before the page, because the handler keeps a reference to it and the page that
    // holds the handler has to be destroyed first.
    int consentCalls = 0;
    auto page = makePage(true, [&consentCalls](bool) -> QCoro::Task<> {
        ++consentCalls;
        co_return;
    });
    QTest::mouseClick(page->findChild<QPushButton *>(QStringLiteral("desktop-login-agreement-privacy")), Qt::LeftButton);
    ASSERT_NE(page->topPage(), nullptr);
    EXPECT_EQ(page->topPage()->objectName(), "desktop-agreement-page");
    // A click on a link must not fall through to the row, which would ask for consent and turn the
    // accepted state around.
    EXPECT_EQ(consentCalls, 0);
    EXPECT_TRUE(page->agreementAccepted());
}

// The page follows the agreement box whoever ticks it: the keyboard, or an assistive tool through
// the box's toggle and press actions. The mouse path is covered above.
TEST_F(LoginPageTest, AgreementBoxTickedByKeyboardOrAssistiveToolIsAccepted)
{
    // Records each value handed to the handler in order, so a doubled or missing call shows at the
    // end. It must outlive the page, which holds the handler.
    QList<bool> consents;
    auto page = makePage(false, [&consents](bool accepted) -> QCoro::Task<> {
        consents.append(accepted);
        co_return;
    });
    auto *box = page->findChild<QCheckBox *>(QStringLiteral("desktop-login-agreement-check"));
    EXPECT_EQ(accessibleName(box), "我已阅读并同意《用户服务协议》和《隐私政策》");
    EXPECT_TRUE(accessibleOf(box)->actionInterface()->actionNames().contains(
        QAccessibleActionInterface::toggleAction()));
    // The key click below is sent straight to the box and would work without focus, so being
    // reachable with the Tab key is checked separately.
    EXPECT_TRUE(box->focusPolicy() & Qt::TabFocus);

    QTest::keyClick(box, Qt::Key_Space);
    // The box changes at once, while the page accepts only after the consent handler has finished,
    // so that part is awaited.
    EXPECT_TRUE(box->isChecked());
    EXPECT_TRUE(kestrin::testing::waitFor([&page] { return page->agreementAccepted(); }, 2000));

    doAccessibleAction(box, QAccessibleActionInterface::toggleAction());
    EXPECT_FALSE(box->isChecked());
    EXPECT_TRUE(kestrin::testing::waitFor([&page] { return !page->agreementAccepted(); }, 2000));
    fill(*page, QStringLiteral("zhangsan"), QStringLiteral("pw"));
    // Shows that the state an assistive tool cleared really blocks the login and is not just a
    // change in the box's look.
    submit(*page);
    EXPECT_EQ(toastText(page.get()), "请先勾选用户协议和隐私政策");

    doAccessibleAction(box, QAccessibleActionInterface::pressAction());
    // The press action may take effect later, as an animated click does, so the box is awaited
    // here, unlike after the toggle action.
    ASSERT_TRUE(kestrin::testing::waitFor([box] { return box->isChecked(); }, 2000));
    EXPECT_TRUE(kestrin::testing::waitFor([&page] { return page->agreementAccepted(); }, 2000));
    submitAndWait(*page);
    EXPECT_TRUE(store->user().has_value());
    // Three changes give three calls. The extra parentheses keep the commas inside the braces from
    // being read as separate macro arguments.
    EXPECT_EQ(consents, (QList<bool>{true, false, true}));
}

// A box ticked while the consent cannot be stored goes back, whoever ticked it.
TEST_F(LoginPageTest, AgreementBoxGoesBackWhenTheConsentCannotBeStored)
{
    auto page = makePage(false, [](bool) -> QCoro::Task<> {
        throw kestrin::frame::PreferencesWriteError("disk full");
        co_return;
    });
    auto *box = page->findChild<QCheckBox *>(QStringLiteral("desktop-login-agreement-check"));
    doAccessibleAction(box, QAccessibleActionInterface::toggleAction());
    // The box shows the tick until the failure comes back, so it is checked only after the message
    // has appeared.
    ASSERT_TRUE(kestrin::testing::waitFor([&page] { return !toastText(page.get()).isEmpty(); }, 2000));
    EXPECT_EQ(toastText(page.get()), "隐私设置保存失败，请稍后重试");
    EXPECT_FALSE(box->isChecked());
    EXPECT_FALSE(page->agreementAccepted());
}

TEST_F(LoginPageTest, IconButtonsCarryChineseNamesAndTheEyeWorksForAssistiveTools)
{
    auto page = makePage();
    // The fields' leading icons are pictures, not buttons: only the eye acts.
    EXPECT_EQ(iconButtonNames(field(*page, "desktop-login-server-address")), QStringList{});
    EXPECT_EQ(iconButtonNames(field(*page, "desktop-login-account")), QStringList{});
    QLineEdit *password = field(*page, "desktop-login-password");
    EXPECT_EQ(iconButtonNames(password), (QStringList{"显示密码"}));
    // Looks over the whole page: a button that an assistive tool can see must also offer something
    // to do.
    EXPECT_EQ(kestrin::test_support::buttonsWithoutAction(page.get()), QStringList{});
    kestrin::testing::saveScreenshot(page.get(), QStringLiteral("login-page-field-icons"));

    // Found by its name in the masked state. The pointer is kept from here on, because the name
    // changes with each press and tells what the next press will do.
    QToolButton *eye = iconButtonNamed(password, QStringLiteral("显示密码"));
    ASSERT_NE(eye, nullptr);
    doAccessibleAction(eye, QAccessibleActionInterface::pressAction());
    // The effect of the press is awaited before the name is read, since the name follows the mask.
    ASSERT_TRUE(kestrin::testing::waitFor([&page] { return !page->passwordObscured(); }, 2000));
    EXPECT_EQ(accessibleName(eye), "隐藏密码");
    doAccessibleAction(eye, QAccessibleActionInterface::pressAction());
    ASSERT_TRUE(kestrin::testing::waitFor([&page] { return page->passwordObscured(); }, 2000));
    EXPECT_EQ(accessibleName(eye), "显示密码");

    // The registration page's back arrow and eyes are icons only as well.
    page->openRegistration();
    QWidget *registration = page->topPage();
    // The search asks for a QToolButton, so a back arrow of another widget type would come back as
    // null.
    EXPECT_EQ(accessibleName(registration->findChild<QToolButton *>(QStringLiteral("desktop-register-page-back"))),
              "返回");
    for (const char *key : {"desktop-register-page-password", "desktop-register-page-confirmation"}) {
        const auto *secret = registration->findChild<QLineEdit *>(QString::fromLatin1(key));
        // Both fields start masked, so both eyes offer to show the password. Other icon buttons in
        // these fields are allowed, unlike in the login field above.
        EXPECT_TRUE(iconButtonNames(secret).contains(QStringLiteral("显示密码"))) << key;
    }
}

}  // namespace
