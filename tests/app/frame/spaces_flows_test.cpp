// The space switch and logout flows as the user sees them, and the round trip from the login page
// into the frame, out through the logout confirmation and back to the login page.
#include "app/backend/login/login_page.h"
#include "app/frame/root/login_view_factory.h"
#include "app/frame/spaces/account_flows_ui.h"
#include "app/frame/spaces/logout_confirm_dialog.h"
#include "app/frame/spaces/space_picker_dialog.h"

#include "frame_test_support.h"
#include "app/ui/theme/theme.h"
#include "fakes/wait_for_task.h"
#include "support/pixel_checks.h"
#include "support/snack_recorder.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace kestrin::frame::shell_testing {
namespace {

using kestrin::fakes::waitForTask;

// Searches the whole subtree below root. A missing label reads as an empty string, so a comparison
// with the expected text fails as a normal expectation instead of crashing on a null pointer.
QString labelText(const QWidget *root, const QString &key)
{
    const auto *label = root->findChild<QLabel *>(key);
    return label ? label->text() : QString();
}

// Passing std::nullopt as the type gives a space for which no type is known, which the ordering
// test needs beside a standard and a personal one.
backend::UserSpace space(const char *id, const char *name, std::optional<QString> type)
{
    return {QString::fromUtf8(id), QString::fromUtf8(name), std::move(type)};
}

TEST(SpacePickerTest, CandidatesPutPersonalSpacesFirst)
{
    // The type " personal " is in lower case with blanks around it, so the order expected below
    // holds only if case and surrounding blanks are ignored. The input order 1, 2, 3 becomes 2, 1,
    // 3: the personal space moves to the front, while the standard one and the one without a type
    // keep their order.
    const QList<backend::UserSpace> spaces = {space("1", "甲", QStringLiteral("STANDARD")),
                                              space("2", "乙", QStringLiteral(" personal ")),
                                              space("3", "丙", std::nullopt)};
    const auto candidates = spaceSwitchCandidates(spaces);
    ASSERT_EQ(candidates.size(), 3);
    EXPECT_EQ(candidates[0].id, "2");
    EXPECT_EQ(candidates[1].id, "1");
    EXPECT_EQ(candidates[2].id, "3");
    // The indexes here are those of the input list, so spaces[1] is the personal space "2". The
    // user's name leads the subtitle of a personal space, followed by whether it is the current
    // one. With an empty name a space that is not current falls back to the general hint, and the
    // standard space "1" leaves the name out even when one is given.
    EXPECT_EQ(spaceRowSubtitle(spaces[1], true, QStringLiteral("张三")), "张三 · 当前空间");
    EXPECT_EQ(spaceRowSubtitle(spaces[1], false, QStringLiteral("张三")), "张三 · 个人专属");
    EXPECT_EQ(spaceRowSubtitle(spaces[1], false, QString()), "点击切换到该空间");
    EXPECT_EQ(spaceRowSubtitle(spaces[0], true, QStringLiteral("张三")), "当前空间");
}

// Members are destroyed in reverse order of declaration: the frame goes first with any child
// widgets it still has, then the store and its storage, and the backend only after them.
class SpacesFlowTest : public ::testing::Test {
protected:
    // Runs once for the suite and dereferences qApp, so the application object must exist before
    // the first test. The icon colour checks count on the theme being in place.
    static void SetUpTestSuite() { ui::applyTheme(*qApp); }

    void SetUp() override
    {
        frame.resize(1200, 800);
        frame.show();
    }

    // Puts the session straight into the store without a login request, which is why a test can
    // still expect a request count of 0 afterwards. The base URL is the fake backend's, so that
    // what the flows send later arrives there.
    void signIn(const Json &data)
    {
        store->applyLoginResult(data, QStringLiteral("zhangsan"), backend.baseUrl());
    }

    IsolatedSettings settings;
    fakes::FakeBackend backend;
    // The test keeps its own reference to the storage it hands to the store, and so can read the
    // delete count after a logout.
    std::shared_ptr<fakes::MemorySecureStorage> storage = std::make_shared<fakes::MemorySecureStorage>();
    std::shared_ptr<backend::SessionStore> store = std::make_shared<backend::SessionStore>(storage);
    QWidget frame;
};

TEST_F(SpacesFlowTest, ChoosingAnotherSpaceSwitchesThroughTheBackend)
{
    signIn(enterpriseBootstrap());
    // The switch is answered with a whole bootstrap of the personal space, and the store's new
    // user and connection are checked against it at the end.
    backend.envelope("POST", QStringLiteral("/userCenter/organization/switch"), personalBootstrap());
    int closedSubpages = 0;
    // The call returns while the picker is still open, so the task is kept and waited for only
    // after the click. Waiting for it here would block on a choice that nobody makes.
    auto flow = chooseAndSwitchSpace(&frame, store, [&closedSubpages] { ++closedSubpages; });
    auto *dialog = waitForTopLevel<SpacePickerDialog>(QStringLiteral("desktop-space-picker"));
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(labelText(dialog, QStringLiteral("desktop-space-option-200-title")), "个人空间");
    EXPECT_EQ(labelText(dialog, QStringLiteral("desktop-space-option-200-subtitle")), "张三 · 个人专属");
    EXPECT_EQ(labelText(dialog, QStringLiteral("desktop-space-option-100-subtitle")), "当前空间");
    // The marker widget exists only in the row of the current space; in the other row it is
    // absent, not hidden.
    EXPECT_NE(dialog->findChild<QWidget *>(QStringLiteral("desktop-space-option-100-current")), nullptr);
    EXPECT_EQ(dialog->findChild<QWidget *>(QStringLiteral("desktop-space-option-200-current")), nullptr);
    // Icons: the current row's office and check mark in #1F4B8F, the other row's person in #667085.
    const auto iconPixels = [dialog](const char *key, QColor color) {
        // A missing icon counts as -1, which fails the "greater than" checks and also the check
        // for exactly 0. Returning 0 would let the last check pass for an icon that is not there.
        auto *icon = dialog->findChild<QWidget *>(QLatin1String(key));
        return icon ? test_support::pixelsNear(icon->grab().toImage(), color, 16) : -1;
    };
    EXPECT_GT(iconPixels("desktop-space-option-100-icon", QColor(0x1F, 0x4B, 0x8F)), 30);
    EXPECT_GT(iconPixels("desktop-space-option-100-current", QColor(0x1F, 0x4B, 0x8F)), 100);
    EXPECT_GT(iconPixels("desktop-space-option-200-icon", QColor(0x66, 0x70, 0x85)), 30);
    // The row that is not current must show none of the current row's blue, so an icon painted in
    // both colours fails too.
    EXPECT_EQ(iconPixels("desktop-space-option-200-icon", QColor(0x1F, 0x4B, 0x8F)), 0);
    QTest::mouseClick(dialog->findChild<QWidget *>(QStringLiteral("desktop-space-option-200")), Qt::LeftButton);
    waitForTask(std::move(flow));

    const auto switches = backend.requestsTo(QStringLiteral("/userCenter/organization/switch"));
    ASSERT_EQ(switches.size(), 1);
    EXPECT_EQ(switches[0].json(), Json::parse(R"({"orgId":"200"})"));
    // The request still carries the token of the session being left, since the new session only
    // comes with the answer.
    EXPECT_EQ(switches[0].header("Authorization"), "token-enterprise");
    // The user and the connection must move together: if only one changed to 200, later requests
    // would go out for a different space than the one shown.
    EXPECT_EQ(store->user()->currentOrgId, "200");
    EXPECT_EQ(store->connection().tenantId, "200");
    // The callback that closes subpages runs exactly once for a successful switch.
    EXPECT_EQ(closedSubpages, 1);
}

TEST_F(SpacesFlowTest, CurrentSpaceOrCancelChangesNothing)
{
    signIn(enterpriseBootstrap());
    auto flow = chooseAndSwitchSpace(&frame, store, {});
    auto *dialog = waitForTopLevel<SpacePickerDialog>(QStringLiteral("desktop-space-picker"));
    ASSERT_NE(dialog, nullptr);
    // Space 100 is the current one, so choosing it ends the flow just as cancelling does.
    QTest::mouseClick(dialog->findChild<QWidget *>(QStringLiteral("desktop-space-option-100")), Qt::LeftButton);
    waitForTask(std::move(flow));

    // The first flow has been waited for by now. Both pickers share one object name, so starting
    // the second run earlier could make the lookup find the old dialog.
    auto second = chooseAndSwitchSpace(&frame, store, {});
    dialog = waitForTopLevel<SpacePickerDialog>(QStringLiteral("desktop-space-picker"));
    ASSERT_NE(dialog, nullptr);
    QTest::mouseClick(dialog->findChild<QPushButton *>(QStringLiteral("desktop-space-picker-cancel")), Qt::LeftButton);
    waitForTask(std::move(second));
    // Counts the requests of both runs, on every path and not just on the switch.
    EXPECT_EQ(backend.requestCount(), 0);
    EXPECT_EQ(store->user()->currentOrgId, "100");
}

TEST_F(SpacesFlowTest, FailuresAndEmptyListsAreReported)
{
    // The recorder is set up before the flow starts, so that a message shown early is not missed.
    // The frame has no parent and is therefore its own window.
    kestrin::testing::SnackRecorder snacks{frame.window()};
    Json data = enterpriseBootstrap();
    signIn(data);
    backend.respond("POST", QStringLiteral("/userCenter/organization/switch"),
                    fakes::FakeResponse::envelope(nullptr, 500, QStringLiteral("切换失败")));
    auto flow = chooseAndSwitchSpace(&frame, store, {});
    auto *dialog = waitForTopLevel<SpacePickerDialog>(QStringLiteral("desktop-space-picker"));
    ASSERT_NE(dialog, nullptr);
    QTest::mouseClick(dialog->findChild<QWidget *>(QStringLiteral("desktop-space-option-200")), Qt::LeftButton);
    waitForTask(std::move(flow));
    // The prefix is checked apart from the server's message, because the exception's text has
    // further parts around that message. Waiting for the task above also shows that the failure
    // ends in a snack bar and is not thrown out of the flow.
    EXPECT_TRUE(snacks.takeShownWhere([](const QString &text) { return text.startsWith(QStringLiteral("空间切换失败：ApiException(")); })) << snacks.shownList().toStdString();
    EXPECT_TRUE(snacks.taken().contains(QStringLiteral("切换失败"))) << snacks.taken().toStdString();
    EXPECT_EQ(store->user()->currentOrgId, "100");

    // Signing in again with an empty list replaces the session. No picker opens in this case, so
    // the task can be waited for directly, with no click to move it on.
    data["orgList"] = Json::array();
    signIn(data);
    waitForTask(chooseAndSwitchSpace(&frame, store, {}));
    EXPECT_TRUE(snacks.takeShown("当前没有可切换的空间")) << snacks.shownList().toStdString();
}

TEST_F(SpacesFlowTest, OnlyConfirmedLogoutSignsOut)
{
    signIn(enterpriseBootstrap());
    backend.envelope("DELETE", QStringLiteral("/auth/logout"), nullptr);
    auto cancelled = confirmLogout(&frame, store);
    auto *dialog = waitForTopLevel<LogoutConfirmDialog>(QStringLiteral("desktop-logout-dialog"));
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(labelText(dialog, QStringLiteral("desktop-logout-dialog-text")), "确定要退出当前账号吗？");
    // Escape counts as a refusal: the task finishes and the user stays signed in.
    QTest::keyClick(dialog, Qt::Key_Escape);
    waitForTask(std::move(cancelled));
    EXPECT_TRUE(store->user().has_value());

    auto confirmed = confirmLogout(&frame, store);
    dialog = waitForTopLevel<LogoutConfirmDialog>(QStringLiteral("desktop-logout-dialog"));
    ASSERT_NE(dialog, nullptr);
    QTest::mouseClick(dialog->findChild<QPushButton *>(QStringLiteral("desktop-logout-confirm")), Qt::LeftButton);
    waitForTask(std::move(confirmed));
    EXPECT_FALSE(store->user().has_value());
    EXPECT_TRUE(store->connection().token.isEmpty());
    // One request after both runs also proves that the cancelled one sent nothing.
    EXPECT_EQ(backend.requestsTo(QStringLiteral("/auth/logout")).size(), 1);
    // At least one stored entry must be deleted; how many the logout removes is left open.
    EXPECT_GE(storage->deleteCount, 1);
}

// Login page → frame → logout confirmation → login page, through the widgets of a real root.
TEST_F(SpacesFlowTest, LoginFrameLogoutLoginRoundTrip)
{
    // Recorded before the root is built, so that the login page comes up with the agreement
    // already accepted, as checked below.
    IsolatedSettings::recordConsent();
    backend.envelope("GET", QStringLiteral("/auth/loginMode"), Json::parse(R"({"ssoEnabled": false})"));
    backend.envelope("POST", QStringLiteral("/auth/login"), enterpriseBootstrap());
    backend.envelope("DELETE", QStringLiteral("/auth/logout"), nullptr);
    RootAppConfig config;
    // The root gets the fixture's storage in place of one of its own. It builds its own session
    // store, however, so the checks below read the root's store and not the fixture's. The lambda
    // uses the fixture, which is fine because the root is a local and is destroyed first.
    config.secureStorage = [this] { return storage; };
    config.loginView = createLoginView;
    RootApp root(config);
    root.resize(1280, 900);
    root.show();

    // The page is looked up anew each time. It is destroyed after the login and another one is
    // made after the logout, so a kept pointer would dangle.
    auto loginPage = [&root] { return root.findChild<backend::LoginPage *>(QStringLiteral("desktop-login-page")); };
    ASSERT_TRUE(kestrin::testing::waitFor([&] { return loginPage() && loginPage()->isVisible(); }, 5000));
    EXPECT_TRUE(loginPage()->agreementAccepted());
    loginPage()->findChild<QLineEdit *>(QStringLiteral("desktop-login-server-address"))->setText(backend.baseUrl());
    loginPage()->findChild<QLineEdit *>(QStringLiteral("desktop-login-account"))->setText(QStringLiteral("zhangsan"));
    loginPage()->findChild<QLineEdit *>(QStringLiteral("desktop-login-password"))->setText(QStringLiteral("pw"));
    QTest::mouseClick(loginPage()->findChild<QPushButton *>(QStringLiteral("desktop-login-submit")), Qt::LeftButton);

    AppShell *shell = nullptr;
    ASSERT_TRUE(kestrin::testing::waitFor([&] {
        shell = root.findChild<AppShell *>(QStringLiteral("desktop-app-shell"));
        return shell && shell->isVisible();
    }, 8000));
    EXPECT_EQ(root.sessionStore().user()->name, "张三");
    // findChild also finds hidden widgets, so null means that the page has left the root and is
    // not just covered by the frame. The shell can be visible a little before that, hence the
    // separate wait.
    ASSERT_TRUE(kestrin::testing::waitFor([&] { return loginPage() == nullptr; }, 3000));

    // The root's own store is passed, so that the root notices the sign-out and changes back to
    // the login page.
    auto flow = confirmLogout(shell, root.sharedSessionStore());
    auto *dialog = waitForTopLevel<LogoutConfirmDialog>(QStringLiteral("desktop-logout-dialog"));
    ASSERT_NE(dialog, nullptr);
    QTest::mouseClick(dialog->findChild<QPushButton *>(QStringLiteral("desktop-logout-confirm")), Qt::LeftButton);
    waitForTask(std::move(flow));

    ASSERT_TRUE(kestrin::testing::waitFor([&] { return loginPage() && loginPage()->isVisible(); }, 5000));
    // The new login page may be visible before the old shell is gone, so the removal has a wait of
    // its own.
    ASSERT_TRUE(kestrin::testing::waitFor([&] { return root.findChild<AppShell *>() == nullptr; }, 3000));
    EXPECT_FALSE(root.sessionStore().user().has_value());
    EXPECT_EQ(backend.requestsTo(QStringLiteral("/auth/logout")).size(), 1);
    // The remembered account is offered again.
    EXPECT_EQ(loginPage()->findChild<QLineEdit *>(QStringLiteral("desktop-login-account"))->text(), "zhangsan");
}

}  // namespace
}  // namespace kestrin::frame::shell_testing
