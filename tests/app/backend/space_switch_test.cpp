// A space switch is held by the signed-in space's ledger under "space-switch": a lost answer is
// settled by reading the space the server holds for the session, now or before the next switch.
#include "app/backend/answer_lost.h"
#include "app/backend/change_ledger.h"
#include "app/backend/session_store.h"
#include "app/backend/user_error_text.h"

#include "app/backend/backend_test_support.h"
#include "fakes/fake_http_server.h"
#include "fakes/memory_secure_storage.h"

#include <gtest/gtest.h>

using namespace kestrin::backend;
using namespace kestrin::backend::testing;
using kestrin::fakes::FakeBackend;
using kestrin::fakes::FakeResponse;
using kestrin::fakes::MemorySecureStorage;

namespace {

const QString kSwitch = QStringLiteral("/userCenter/organization/switch");
const QString kBootstrap = QStringLiteral("/auth/bootstrap");

// Both spaces are listed whatever the argument, and only currentOrgId varies. The same body
// therefore serves as the login result, the switch reply and the bootstrap reply.
Json spaceData(const char *org)
{
    Json data = Json::object();
    data["token"] = "tok-1";
    data["currentOrgId"] = org;
    data["userInfo"] = Json{{"id", 7}, {"name", "王芳"}, {"account", "wangfang"}};
    data["orgList"] = Json::array({Json{{"id", "org-1"}, {"name", "个人"}}, Json{{"id", "org-2"}, {"name", "星河科技"}}});
    return data;
}

// The connection closes without a response, so the client cannot tell whether the switch was
// carried out. That doubt is what the ledger has to hold.
FakeResponse lost()
{
    FakeResponse response;
    response.closeWithoutResponse = true;
    return response;
}

class SpaceSwitchTest : public ::testing::Test
{
protected:
    // Signs in with org-2 as the current space, so a switch to org-1 is always a real change.
    void SetUp() override
    {
        store = std::make_unique<SessionStore>(std::make_shared<MemorySecureStorage>());
        store->applyLoginResult(spaceData("org-2"), QStringLiteral("wangfang"), backend.baseUrl());
    }
    QString currentOrg() const { return store->user()->currentOrgId; }

    FakeBackend backend;
    std::unique_ptr<SessionStore> store;
};

}  // namespace

TEST_F(SpaceSwitchTest, ALostAnswerIsSettledByTheSpaceTheServerHolds)
{
    struct Case
    {
        const char *name;
        FakeResponse bootstrap;
        QString org;        // the space afterwards
        // Compared as shown text only when held is false. A held case checks the kind of failure
        // instead, so its text just has to be non-empty.
        QString failure;    // empty: none; else its text
        bool held;          // the switch stays held as an unknown outcome
    };
    const std::vector<Case> cases = {
        {"made", FakeResponse::envelope(spaceData("org-1")), QStringLiteral("org-1"), QString(), false},
        {"not made", FakeResponse::envelope(spaceData("org-2")), QStringLiteral("org-2"),
         QStringLiteral("未切换到所选空间，请重试"), false},
        {"unread", FakeResponse::text("busy", 500), QStringLiteral("org-2"), QStringLiteral("lost"), true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // GoogleTest has already run SetUp once for the test. Calling it again replaces the store,
        // so a case that ended in org-1 or left a held switch does not affect the next one. The
        // backend object stays the same.
        SetUp();
        backend.respond("POST", kSwitch, lost());
        backend.respond("GET", kBootstrap, c.bootstrap);
        const std::exception_ptr failure = exceptionOf(store->switchSpace(QStringLiteral("org-1")));
        EXPECT_EQ(currentOrg(), c.org);
        if (c.failure.isEmpty())
            EXPECT_FALSE(failure);
        else if (c.held)
            EXPECT_TRUE(isAnswerLost(failure));
        else
            EXPECT_EQ(userErrorText(failure), c.failure);
        // A settled switch must leave no entry, whether it turned out made or not made. Only an
        // unreadable bootstrap answer keeps one.
        EXPECT_EQ(store->changes()->statusOf(kSpaceSwitchKey).has_value(), c.held);
    }
}

// While the outcome is unknown the next switch reads the space first, and sends only when it was
// not made.
TEST_F(SpaceSwitchTest, TheNextSwitchChecksFirstAndSendsOnlyWhenItWasNotMade)
{
    backend.respond("POST", kSwitch, lost());
    backend.respond("GET", kBootstrap, FakeResponse::text("busy", 500));
    // Both the switch answer and the check after it fail, which is the one way to leave the switch
    // held for the second half of the test.
    EXPECT_TRUE(isAnswerLost(exceptionOf(store->switchSpace(QStringLiteral("org-1")))));
    ASSERT_EQ(store->changes()->heldText(kSpaceSwitchKey), kChangeOutcomeUnknownText);

    // The server now reports org-2, so the first switch is known not to have been made and the
    // second call may send its own.
    backend.respond("GET", kBootstrap, FakeResponse::envelope(spaceData("org-2")));
    backend.respond("POST", kSwitch, FakeResponse::envelope(spaceData("org-1")));
    EXPECT_FALSE(exceptionOf(store->switchSpace(QStringLiteral("org-1"))));
    EXPECT_EQ(currentOrg(), QStringLiteral("org-1"));
    // One POST is the lost one and the other follows the check. A third would mean the switch had
    // been repeated without need.
    EXPECT_EQ(backend.requestsTo(kSwitch).size(), 2);
    EXPECT_TRUE(store->changes()->isEmpty());
}
