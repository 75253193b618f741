// The session store against the fake backend and an in-memory secure storage: filling from login
// replies, the automatic-login record, restore at start, space switch, logout and expiry.
#include "support/loopback_timeouts.h"
#include "app/backend/api_url.h"
#include "app/backend/app_errors.h"
#include "app/backend/session_api_client.h"
#include "app/backend/session_store.h"

#include "app/backend/backend_test_support.h"
#include "fakes/fake_http_server.h"
#include "fakes/memory_secure_storage.h"

#include <QFile>
#include <QSettings>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

using namespace kestrin::backend;
using namespace kestrin::backend::testing;
using kestrin::fakes::FakeBackend;
using kestrin::fakes::FakeRequest;
using kestrin::fakes::FakeResponse;
using kestrin::fakes::MemorySecureStorage;

namespace {

Json sessionLoginData(const char *token = "tok-1", const char *currentOrgId = "org-2")
{
    return Json::parse(QStringLiteral(R"({
        "token": "%1",
        "currentOrgId": "%2",
        "userInfo": {"id": 7, "name": "王芳", "account": "wangfang", "avatar": "/a.png",
                     "roles": [{"name": "财务主管"}, {"code": "admin"}],
                     "buttons": [" financial:payroll:manage ", "*", "financial:payroll:manage", ""]},
        "orgList": [
            {"id": "org-1", "name": "个人", "spaceType": "PERSONAL"},
            {"id": "org-2", "name": "星河科技", "spaceType": "STANDARD"},
            {"id": " ", "name": "无效"}
        ]
    })").arg(QLatin1String(token), QLatin1String(currentOrgId)).toStdString());
}

QString savedText(const QString &baseUrl, const QString &token, const QString &tenant, const QString &account)
{
    return QString::fromStdString(savedSessionToJson({baseUrl, token, tenant, account}).dump());
}

class SessionStoreTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        storage = std::make_shared<MemorySecureStorage>();
        store = std::make_unique<SessionStore>(storage);
    }

    std::optional<QString> storedRecord() const
    {
        if (!storage->values.contains(QString::fromLatin1(kSavedSessionKey)))
            return std::nullopt;
        return storage->values.value(QString::fromLatin1(kSavedSessionKey));
    }

    void storeRecord(const QString &text) { storage->values.insert(QString::fromLatin1(kSavedSessionKey), text); }

    FakeBackend backend;
    std::shared_ptr<MemorySecureStorage> storage;
    std::unique_ptr<SessionStore> store;
};

} // namespace

TEST_F(SessionStoreTest, StartsSignedOutOnTheDefaultServer)
{
    EXPECT_FALSE(store->user());
    EXPECT_TRUE(store->spaces().isEmpty());
    EXPECT_EQ(store->connection(), (ServerConnection{defaultServerUrl(), QString(), QString()}));
    EXPECT_FALSE(store->automaticLogin());
}

TEST_F(SessionStoreTest, LoginReplyFillsUserSpacesAndConnection)
{
    QSignalSpy changed(store.get(), &SessionStore::changed);
    store->applyLoginResult(sessionLoginData(), QStringLiteral("typed"), QStringLiteral("https://oa.example.com/harbor"));

    ASSERT_TRUE(store->user());
    const SignedInUser &user = *store->user();
    EXPECT_EQ(user.id, QStringLiteral("7"));
    EXPECT_EQ(user.name, QStringLiteral("王芳"));
    EXPECT_EQ(user.account, QStringLiteral("wangfang"));
    EXPECT_EQ(user.avatar, QStringLiteral("/a.png"));
    EXPECT_EQ(user.roleNames, (QStringList{"财务主管", "admin"}));
    EXPECT_EQ(user.role, UserRole::finance);
    EXPECT_EQ(user.permissionButtons, (QStringList{"financial:payroll:manage", "*"}));
    EXPECT_EQ(user.currentOrgId, QStringLiteral("org-2"));
    EXPECT_EQ(user.currentOrgName, QStringLiteral("星河科技"));
    EXPECT_EQ(user.spaceType, QStringLiteral("STANDARD"));
    EXPECT_EQ(identityModeOf(user), AppIdentityMode::enterprise);
    ASSERT_EQ(store->spaces().size(), 2);
    EXPECT_EQ(store->spaces()[0], (UserSpace{"org-1", "个人", QStringLiteral("PERSONAL")}));
    EXPECT_EQ(store->connection(), (ServerConnection{"https://oa.example.com/harbor", "tok-1", "org-2"}));
    EXPECT_EQ(currentBaseUrl(), QStringLiteral("https://oa.example.com/harbor"));
    EXPECT_EQ(changed.count(), 1);
}

TEST_F(SessionStoreTest, UnmatchedCurrentSpaceFallsBackToTheFirstOrgAndMissingFieldsToTheTypedAccount)
{
    store->applyLoginResult(sessionLoginData(), QStringLiteral("typed"), QStringLiteral("http://h/harbor"));
    Json data = Json::parse(R"({"currentOrgId": "org-9", "userInfo": {"roleNames": "总经理, 出纳"},
        "orgList": [{"id": " ", "name": "空白", "spaceType": "STANDARD"}, {"id": "org-3", "name": "二"}]})");
    store->applyLoginResult(data, QStringLiteral("typed"), QStringLiteral("http://h/harbor"));

    const SignedInUser &user = *store->user();
    EXPECT_EQ(user.id, QStringLiteral("typed"));
    EXPECT_EQ(user.name, QStringLiteral("typed"));
    EXPECT_EQ(user.account, QStringLiteral("typed"));
    EXPECT_EQ(user.role, UserRole::boss);
    EXPECT_EQ(user.currentOrgName, QStringLiteral("空白"));  // blank-id orgs may still be the current entry
    EXPECT_EQ(user.spaceType, QStringLiteral("STANDARD"));
    EXPECT_EQ(store->spaces().size(), 1);
    // No token in the reply keeps the one the connection had; the tenant is the id as sent.
    EXPECT_EQ(store->connection().token, QStringLiteral("tok-1"));
    EXPECT_EQ(store->connection().tenantId, QStringLiteral("org-9"));
}

TEST(SessionDerivations, RolesIdentityModesAndScopeKeys)
{
    struct RoleCase
    {
        const char *info;
        UserRole role;
    };
    const std::vector<RoleCase> roles = {
        {R"({"roles": [{"name": "财务主管"}, {"code": "admin"}]})", UserRole::finance},
        {R"({"roleNames": "总经理,出纳"})", UserRole::boss},
        {R"({"roles": ["Finance-Lead"]})", UserRole::finance},
        {R"({"roles": [{"code": "MANAGER"}]})", UserRole::boss},
        {R"({"roles": [], "roleNames": "老板"})", UserRole::boss},
        {R"({})", UserRole::employee},
    };
    for (const RoleCase &c : roles)
        EXPECT_EQ(roleFromRoleNames(readRoleNames(Json::parse(c.info))), c.role) << c.info;
    EXPECT_EQ(readRoleNames(Json::parse(R"({"roles": [" a ", {"name": "  "}, {"name": null, "code": "c"}, 3]})")),
              (QStringList{" a ", "c", "3"}));

    SignedInUser user;
    EXPECT_EQ(identityModeOf(user), AppIdentityMode::personal);
    user.currentOrgId = QStringLiteral("org-1");
    EXPECT_EQ(identityModeOf(user), AppIdentityMode::enterprise);
    user.spaceType = QStringLiteral(" personal ");
    EXPECT_EQ(identityModeOf(user), AppIdentityMode::personal);
    user.currentOrgId.clear();
    user.spaceType = QStringLiteral("STANDARD");
    EXPECT_EQ(identityModeOf(user), AppIdentityMode::enterprise);

    const QString key = sessionScopeKey({QStringLiteral(" http://h/harbor "), QStringLiteral(" secret-token "), QStringLiteral(" t1 ")});
    EXPECT_TRUE(key.startsWith(QStringLiteral("1|http://h/harbor|")));
    EXPECT_TRUE(key.endsWith(QStringLiteral("|t1")));
    EXPECT_FALSE(key.contains(QStringLiteral("secret")));
    EXPECT_NE(key, sessionScopeKey({QStringLiteral("http://h/harbor"), QStringLiteral("other-token"), QStringLiteral("t1")}));
    EXPECT_EQ(key, sessionScopeKey({QStringLiteral("http://h/harbor"), QStringLiteral("secret-token"), QStringLiteral("t1")}));
    EXPECT_EQ(sessionScopeKey({QStringLiteral("b"), QString(), QString()}), QStringLiteral("1|b||"));
}

TEST(SavedSessionRecord, JsonShapeAndReading)
{
    EXPECT_EQ(savedSessionToJson({"http://h/harbor", "tok", "t1", "acc"}).dump(),
              R"({"version":1,"baseUrl":"http://h/harbor","token":"tok","tenantId":"t1","account":"acc"})");
    const SavedSession read = savedSessionFromJson(Json::parse(R"({"version":9,"baseUrl":"b","token":"t","account":12})"));
    EXPECT_EQ(read, (SavedSession{"b", "t", "", "12"}));
    EXPECT_THROW(savedSessionFromJson(Json::parse(R"({"baseUrl":3})")), StateError);
    EXPECT_FALSE(isSavedSessionUsable({"b", "  ", "", ""}));
    EXPECT_TRUE(isSavedSessionUsable({"b", "t", "", ""}));
}

TEST_F(SessionStoreTest, SaveWritesTheRecordOnlyWithAUsableSessionAndStorageFailuresReturnFalse)
{
    EXPECT_FALSE(waitForTask(store->saveSavedSession(true)));
    EXPECT_FALSE(storedRecord());

    store->applyLoginResult(sessionLoginData(), QStringLiteral("typed"), QStringLiteral("http://h/harbor"));
    EXPECT_TRUE(waitForTask(store->saveSavedSession(true)));
    EXPECT_TRUE(store->automaticLogin());
    EXPECT_EQ(storedRecord(), savedText("http://h/harbor", "tok-1", "org-2", "wangfang"));

    storage->failWrites = true;
    EXPECT_FALSE(waitForTask(store->saveSavedSession()));
    storage->failDeletes = true;
    EXPECT_FALSE(waitForTask(store->clearSavedSession()));
    EXPECT_TRUE(store->automaticLogin());
    storage->failDeletes = false;
    EXPECT_TRUE(waitForTask(store->clearSavedSession()));
    EXPECT_FALSE(store->automaticLogin());
    EXPECT_FALSE(storedRecord());
}

TEST_F(SessionStoreTest, RestoreBootstrapsFromTheRecordAndRewritesIt)
{
    backend.handle("GET", "/auth/bootstrap", [](const FakeRequest &) {
        Json data = sessionLoginData();
        data.erase("token");
        data["currentOrgId"] = "org-1";
        return FakeResponse::envelope(data);
    });
    storeRecord(savedText(backend.baseUrl(), "saved-token", "org-2", "wangfang"));
    QSignalSpy changed(store.get(), &SessionStore::changed);

    EXPECT_TRUE(waitForTask(store->restoreAutomaticLogin()));

    const FakeRequest request = backend.requestsTo("/auth/bootstrap").value(0);
    EXPECT_EQ(request.header("authorization"), "saved-token");
    EXPECT_EQ(request.header("x-tenant-id"), "org-2");
    ASSERT_TRUE(store->user());
    EXPECT_EQ(store->user()->spaceType, QStringLiteral("PERSONAL"));
    EXPECT_EQ(store->connection(), (ServerConnection{backend.baseUrl(), "saved-token", "org-1"}));
    EXPECT_TRUE(store->automaticLogin());
    EXPECT_EQ(storedRecord(), savedText(backend.baseUrl(), "saved-token", "org-1", "wangfang"));
    EXPECT_EQ(changed.count(), 1);
}

TEST_F(SessionStoreTest, RestoreDropsUnusableRecordsWithoutARequest)
{
    backend.envelope("GET", "/auth/bootstrap", sessionLoginData());
    const QStringList unusable = {savedText(backend.baseUrl(), "  ", "", "a"), QStringLiteral("not json"),
                                  QStringLiteral("[1,2]"), QStringLiteral("null")};
    for (const QString &text : unusable) {
        SCOPED_TRACE(text.toStdString());
        storeRecord(text);
        EXPECT_FALSE(waitForTask(store->restoreAutomaticLogin()));
        EXPECT_FALSE(storedRecord());
    }
    storeRecord(QStringLiteral("   "));
    EXPECT_FALSE(waitForTask(store->restoreAutomaticLogin()));
    EXPECT_EQ(backend.requestCount(), 0);
    EXPECT_FALSE(store->automaticLogin());

    // A record whose fields have the wrong type is a storage failure: it is logged and kept.
    storeRecord(QStringLiteral(R"({"baseUrl": 5, "token": "t"})"));
    EXPECT_FALSE(waitForTask(store->restoreAutomaticLogin()));
    EXPECT_TRUE(storedRecord());

    storage->failReads = true;
    EXPECT_FALSE(waitForTask(store->restoreAutomaticLogin()));
    EXPECT_EQ(backend.requestCount(), 0);
}

TEST_F(SessionStoreTest, RestoreKeepsTheRecordOnNetworkFailureAndDeletesItWhenExpired)
{
    // Network failure: retried once, the record survives, automatic login stays on.
    FakeResponse cut = FakeResponse::text(R"({"code":0,"data":{}})", 200, "application/json");
    cut.cutAfterBodyBytes = 5;
    backend.respond("GET", "/auth/bootstrap", cut);
    storeRecord(savedText(backend.baseUrl(), "tok", "", "acc"));
    EXPECT_FALSE(waitForTask(store->restoreAutomaticLogin()));
    EXPECT_EQ(backend.requestsTo("/auth/bootstrap").size(), 2);
    EXPECT_TRUE(storedRecord());
    EXPECT_TRUE(store->automaticLogin());
    EXPECT_FALSE(store->user());

    // Expired: deleted by the expiry handler and by the restore's own check.
    ExpiryHandlerScope scope([this] { return store->handleAuthExpired(); });
    backend.respond("GET", "/auth/bootstrap", FakeResponse::json({{"code", 401}, {"msg", "token expired"}}, 401));
    EXPECT_FALSE(waitForTask(store->restoreAutomaticLogin()));
    EXPECT_FALSE(storedRecord());
    EXPECT_FALSE(store->automaticLogin());
    EXPECT_FALSE(store->user());

    // A message naming the login state counts as expiry too.
    storeRecord(savedText(backend.baseUrl(), "tok", "", "acc"));
    backend.respond("GET", "/auth/bootstrap", FakeResponse::json({{"code", 500}, {"msg", "登录状态无效"}}));
    EXPECT_FALSE(waitForTask(store->restoreAutomaticLogin()));
    EXPECT_FALSE(storedRecord());
}

TEST_F(SessionStoreTest, SwitchSpacePostsTheIdAndRefreshesTheRecord)
{
    store->applyLoginResult(sessionLoginData(), QStringLiteral("typed"), backend.baseUrl());
    ASSERT_TRUE(waitForTask(store->saveSavedSession(true)));
    backend.handle("POST", "/userCenter/organization/switch", [](const FakeRequest &) {
        return FakeResponse::envelope(sessionLoginData("tok-2", "org-1"));
    });
    QSignalSpy changed(store.get(), &SessionStore::changed);

    waitForTask(store->switchSpace(QStringLiteral(" org-1 ")));

    const FakeRequest request = backend.requestsTo("/userCenter/organization/switch").value(0);
    EXPECT_EQ(request.body, R"({"orgId":"org-1"})");
    EXPECT_EQ(request.header("authorization"), "tok-1");
    EXPECT_EQ(request.header("x-tenant-id"), "org-2");
    EXPECT_EQ(store->user()->currentOrgId, QStringLiteral("org-1"));
    EXPECT_EQ(store->connection(), (ServerConnection{backend.baseUrl(), "tok-2", "org-1"}));
    EXPECT_EQ(storedRecord(), savedText(backend.baseUrl(), "tok-2", "org-1", "wangfang"));
    EXPECT_EQ(changed.count(), 1);

    // The current space: nothing sent, nothing told.
    waitForTask(store->switchSpace(QStringLiteral("org-1")));
    EXPECT_EQ(backend.requestCount(), 1);
    EXPECT_EQ(changed.count(), 1);
}

TEST_F(SessionStoreTest, SwitchSpaceRefusesBlankIdsSignedOutStoresAndPassesServerErrors)
{
    const auto stateMessage = [](std::exception_ptr error) {
        try {
            std::rethrow_exception(error);
        } catch (const StateError &stateError) {
            return stateError.message();
        } catch (...) {
        }
        return QString();
    };
    EXPECT_EQ(stateMessage(exceptionOf(store->switchSpace(QStringLiteral("org-1")))), QStringLiteral("当前未登录"));
    store->applyLoginResult(sessionLoginData(), QStringLiteral("typed"), backend.baseUrl());
    EXPECT_EQ(stateMessage(exceptionOf(store->switchSpace(QStringLiteral("  ")))), QStringLiteral("请选择要切换的空间"));

    backend.respond("POST", "/userCenter/organization/switch", FakeResponse::json({{"code", 1}, {"msg", "无权切换"}}));
    const auto error = failureOf(store->switchSpace(QStringLiteral("org-1")));
    ASSERT_TRUE(error);
    EXPECT_EQ(error->message(), QStringLiteral("无权切换"));
    EXPECT_EQ(store->user()->currentOrgId, QStringLiteral("org-2"));
}

TEST_F(SessionStoreTest, LogoutClearsEverythingEvenWhenTheServerFails)
{
    store->applyLoginResult(sessionLoginData(), QStringLiteral("typed"), backend.baseUrl());
    ASSERT_TRUE(waitForTask(store->saveSavedSession(true)));
    backend.respond("DELETE", "/auth/logout", FakeResponse::text("down", 502));
    QSignalSpy changed(store.get(), &SessionStore::changed);

    waitForTask(store->logout());

    const FakeRequest request = backend.requestsTo("/auth/logout").value(0);
    EXPECT_EQ(backend.requestsTo("/auth/logout").size(), 1);  // writes are never repeated
    EXPECT_EQ(request.header("authorization"), "tok-1");
    EXPECT_FALSE(store->user());
    EXPECT_TRUE(store->spaces().isEmpty());
    EXPECT_EQ(store->connection(), (ServerConnection{defaultServerUrl(), QString(), QString()}));
    EXPECT_FALSE(storedRecord());
    EXPECT_FALSE(store->automaticLogin());
    EXPECT_EQ(changed.count(), 1);

    // Signed out already: no request, no notification.
    waitForTask(store->logout());
    EXPECT_EQ(backend.requestsTo("/auth/logout").size(), 1);
    EXPECT_EQ(changed.count(), 1);
}

TEST_F(SessionStoreTest, RacingExpiryClearsTheSessionOnce)
{
    store->applyLoginResult(sessionLoginData(), QStringLiteral("typed"), backend.baseUrl());
    ASSERT_TRUE(waitForTask(store->saveSavedSession(true)));
    ExpiryHandlerScope scope([this] { return store->handleAuthExpired(); });
    backend.respond("GET", "/secure", FakeResponse::json({{"msg", "expired"}}, 401));
    QSignalSpy changed(store.get(), &SessionStore::changed);
    auto client = createSessionApiClient(*store);
    ASSERT_TRUE(client);
    client->setTimeouts(kestrin::testing::loopbackTimeouts());

    auto first = getJson(*client, QStringLiteral("/secure"));
    auto second = getJson(*client, QStringLiteral("/secure"));
    EXPECT_TRUE(failureOf(std::move(first)));
    EXPECT_TRUE(failureOf(std::move(second)));
    EXPECT_TRUE(kestrin::testing::waitFor([&] { return !storedRecord(); }, 1000));
    EXPECT_EQ(changed.count(), 1);
    EXPECT_FALSE(store->user());
    EXPECT_FALSE(store->automaticLogin());
}

TEST_F(SessionStoreTest, SessionClientFactoryFollowsTheConnection)
{
    store->applyLoginResult(sessionLoginData(" ", "  "), QStringLiteral("typed"), QStringLiteral("  http://h/harbor "));
    ApiClientPtr client = createSessionApiClient(*store);
    ASSERT_TRUE(client);
    EXPECT_EQ(client->baseUrl(), QStringLiteral("  http://h/harbor "));
    EXPECT_FALSE(client->token());
    EXPECT_FALSE(client->tenantId());

    store->applyLoginResult(sessionLoginData(" tok ", "org-2"), QStringLiteral("typed"), QStringLiteral("   "));
    EXPECT_FALSE(createSessionApiClient(*store));
    store->applyLoginResult(sessionLoginData(" tok ", "org-2"), QStringLiteral("typed"), QStringLiteral("http://h"));
    EXPECT_EQ(createSessionApiClient(*store)->token(), QStringLiteral(" tok "));
}

TEST(PlatformSecureStorage, WithoutASecretServiceTheSessionIsNotRememberedNorWrittenInClear)
{
    if (!qEnvironmentVariableIsEmpty("DBUS_SESSION_BUS_ADDRESS"))
        GTEST_SKIP() << "a session bus is present; this covers the machine without a secret service";
    SessionStore store(createPlatformSecureStorage());
    store.applyLoginResult(sessionLoginData("clear-text-probe-token"), QStringLiteral("wangfang"),
                           QStringLiteral("http://127.0.0.1:9/harbor"));

    EXPECT_FALSE(waitForTask(store.saveSavedSession(true)));
    EXPECT_FALSE(store.automaticLogin());
    EXPECT_FALSE(waitForTask(store.restoreAutomaticLogin()));
    EXPECT_TRUE(store.user().has_value());  // the signed-in session itself stays valid

    // Nothing of the record in the settings a clear-text fallback would use.
    QSettings settings;
    for (const QString &key : settings.allKeys()) {
        EXPECT_FALSE(key.contains(QString::fromLatin1(kSavedSessionKey))) << key.toStdString();
        EXPECT_FALSE(settings.value(key).toString().contains(QStringLiteral("clear-text-probe-token")));
    }
    QFile file(settings.fileName());
    if (file.open(QIODevice::ReadOnly))
        EXPECT_FALSE(file.readAll().contains("clear-text-probe-token"));
}
