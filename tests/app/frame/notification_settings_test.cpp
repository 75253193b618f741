// The notification settings page: reading, the presentation of each status, the one request at a
// time, refresh on return and the preference it records.
#include "app/frame/notification_settings/notification_permission_service.h"
#include "app/frame/notification_settings/notification_settings_page.h"

#include "frame_test_support.h"
#include "app/ui/controls/pull_to_refresh.h"
#include "app/ui/theme/theme.h"
#include "fakes/wait_for_task.h"
#include "support/pixel_checks.h"
#include "support/snack_recorder.h"

#include <QCoroTimer>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QTextDocument>

namespace kestrin::frame::shell_testing {
namespace {

using kestrin::fakes::waitForTask;

// A service of a platform that needs permission; each read or request waits for release().
class ScriptedPermissionService : public NotificationPermissionService {
public:
    // Both answers default to denied, the status in which the page offers its button for a
    // request. A test overrides them before the call that should return something else.
    ui::NotificationPermissionStatus readAnswer = ui::NotificationPermissionStatus::denied;
    ui::NotificationPermissionStatus requestAnswer = ui::NotificationPermissionStatus::denied;
    int reads = 0;
    int requests = 0;
    int settingsOpened = 0;
    bool hold = false;

    QCoro::Task<ui::NotificationPermissionStatus> readNotificationPermission() override
    {
        // Counted before the wait, so a test sees that a read has started even while it is being
        // held.
        ++reads;
        co_await waitForRelease();
        // The answer is taken after the release, so a value changed while the call is held still
        // counts.
        co_return readAnswer;
    }
    QCoro::Task<ui::NotificationPermissionStatus> requestNotificationPermission() override
    {
        ++requests;
        co_await waitForRelease();
        co_return requestAnswer;
    }
    // Never held back: it only records that the settings were asked for.
    QCoro::Task<> openNotificationSettings() override
    {
        ++settingsOpened;
        // Makes the function a coroutine; without a co_ keyword in the body it would have to
        // return a task itself.
        co_return;
    }

private:
    QCoro::Task<> waitForRelease()
    {
        // Looks at the flag every 5 milliseconds and leaves the event loop free in between, so the
        // page keeps painting and the test can clear the flag. With hold false it does not suspend
        // at all.
        while (hold)
            co_await QCoro::sleepFor(std::chrono::milliseconds(5));
    }
};

// The label must exist; the tests ask only for labels that the page creates in every status.
QString labelOf(const QWidget &page, const char *key)
{
    return page.findChild<QLabel *>(QString::fromLatin1(key))->text();
}

class NotificationSettingsTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { ui::applyTheme(*qApp); }
    // Each test gets its own fixture and so its own settings. The last but one test relies on
    // this, as it expects the prompt to be unrecorded at first.
    IsolatedSettings settings;
};

TEST_F(NotificationSettingsTest, ThisPlatformReadsOnAndOffersNoButton)
{
    // Without an argument the page uses the service of the platform and not a scripted one.
    NotificationSettingsPage page;
    page.resize(620, 620);
    page.show();
    ASSERT_TRUE(kestrin::testing::waitFor([&page] { return !page.loading(); }, 3000));
    // A platform that needs no permission is presented as switched on, with nothing left to ask
    // for.
    EXPECT_EQ(page.status(), ui::NotificationPermissionStatus::notRequired);
    EXPECT_EQ(labelOf(page, "desktop-notification-status-chip"), "已开启");
    EXPECT_TRUE(labelOf(page, "desktop-notification-status-text").startsWith(QStringLiteral("系统通知权限已开启。")));
    // The button and the spinner still exist when they are not needed, so they are checked for
    // being hidden, not for being absent.
    EXPECT_TRUE(page.findChild<QPushButton *>(QStringLiteral("desktop-notification-status-action"))->isHidden());
    EXPECT_TRUE(page.findChild<QWidget *>(QStringLiteral("desktop-notification-status-spinner"))->isHidden());
    EXPECT_EQ(labelOf(page, "desktop-notification-settings-title"), "消息通知设置");
    // The status icon in the status colour (#147A4A) on the status background.
    const QImage icon = page.findChild<QLabel *>(QStringLiteral("desktop-notification-status-icon"))->grab().toImage();
    EXPECT_GT(test_support::pixelsNear(icon, QColor(0x14, 0x7A, 0x4A), 12), 30);
    // The background has to cover more than half of a 42 by 42 square: more than 882 of 1764
    // pixels.
    EXPECT_GT(test_support::pixelsNear(icon, QColor(0xE9, 0xF7, 0xEF), 2), 42 * 42 / 2);
}

TEST_F(NotificationSettingsTest, ThreeExplanationRowsAndOnlyTheLastEndsWithoutADivider)
{
    NotificationSettingsPage page;
    page.resize(620, 620);
    page.show();
    // The rows all share one object name, and findChildren returns them in the order of the widget
    // tree. The comparison by index below depends on that order.
    const QList<QWidget *> rows = page.findChildren<QWidget *>(QStringLiteral("settings-explanation-row"));
    ASSERT_EQ(rows.size(), 3);
    const QList<std::tuple<QString, QString, bool>> expected{
        {"审批提醒", "待办、抄送和审批结果发生变化时提醒您。", true},
        {"消息提醒", "在应用不活跃时提示新的会话消息。", true},
        {"业务提醒", "接收与您相关的日程、财务和业务状态通知。", false},
    };
    for (int i = 0; i < rows.size(); ++i) {
        const auto &[title, text, divider] = expected[i];
        EXPECT_EQ(rows[i]->findChild<QLabel *>(QStringLiteral("settings-explanation-title"))->text(), title);
        // The label's text is set as HTML, so it is converted to plain text first; the test then
        // compares the words and not the markup.
        QTextDocument shown;
        shown.setHtml(rows[i]->findChild<QLabel *>(QStringLiteral("settings-explanation-text"))->text());
        EXPECT_EQ(shown.toPlainText(), text);
        EXPECT_EQ(rows[i]->findChild<QWidget *>(QStringLiteral("settings-explanation-divider")) != nullptr, divider) << i;
    }
}

TEST_F(NotificationSettingsTest, ReadingStateUntilTheFirstReadCompletes)
{
    auto service = std::make_shared<ScriptedPermissionService>();
    // Has to be set before the page exists, as the page starts its first read without being asked.
    service->hold = true;
    NotificationSettingsPage page(service);
    page.show();
    EXPECT_TRUE(page.loading());
    EXPECT_FALSE(page.findChild<QWidget *>(QStringLiteral("desktop-notification-status-spinner"))->isHidden());
    EXPECT_EQ(labelOf(page, "desktop-notification-status-text"), "正在读取系统通知权限。");
    // The held read notices this at its next look, ends with the default answer, denied, and the
    // button appears.
    service->hold = false;
    ASSERT_TRUE(kestrin::testing::waitFor([&page] { return !page.loading(); }, 3000));
    EXPECT_EQ(labelOf(page, "desktop-notification-status-chip"), "未开启");
    auto *action = page.findChild<QPushButton *>(QStringLiteral("desktop-notification-status-action"));
    EXPECT_FALSE(action->isHidden());
    EXPECT_EQ(action->text(), "开启系统通知");
}

TEST_F(NotificationSettingsTest, PressingTwiceQuicklyStartsOneRequest)
{
    auto service = std::make_shared<ScriptedPermissionService>();
    NotificationSettingsPage page(service);
    kestrin::testing::SnackRecorder snacks{&page};
    page.show();
    ASSERT_TRUE(kestrin::testing::waitFor([&page] { return !page.loading(); }, 3000));
    // Set only after the first read has ended; earlier it would hold up that read and the page
    // would stay in its loading state.
    service->hold = true;
    service->requestAnswer = ui::NotificationPermissionStatus::denied;
    auto *action = page.findChild<QPushButton *>(QStringLiteral("desktop-notification-status-action"));
    // The idle icon is kept as an image, so the spinner can be told from it below.
    const QImage bell = action->icon().pixmap(18, 18).toImage();
    EXPECT_GT(test_support::pixelsNear(bell, Qt::white, 0, {}, 255), 20);
    QTest::mouseClick(action, Qt::LeftButton);
    // Checked straight after the click, with no wait: the page must lock itself before the request
    // gives its answer.
    EXPECT_TRUE(page.requesting());
    EXPECT_FALSE(action->isEnabled());
    // A turning white spinner stands in for the bell while the request runs.
    const QImage spinner = action->icon().pixmap(18, 18).toImage();
    EXPECT_FALSE(spinner.isNull());
    EXPECT_NE(spinner, bell);
    // It turns: a later frame differs (waited for, as a slow first paint can hold the timer back).
    EXPECT_TRUE(kestrin::testing::waitFor([&] { return action->icon().pixmap(18, 18).toImage() != spinner; }, 1000));
    // The second attempt calls the method directly, as a disabled button would swallow the click.
    // This tests the page's own guard and not just the button's state.
    page.promptNotificationPermission();
    service->hold = false;
    ASSERT_TRUE(kestrin::testing::waitFor([&page] { return !page.requesting(); }, 3000));
    // Still 1 after both attempts: the second was dropped, not queued behind the first.
    EXPECT_EQ(service->requests, 1);
    EXPECT_TRUE(snacks.takeShown("通知权限未开启，您仍可正常使用其他功能")) << snacks.shownList().toStdString();
}

TEST_F(NotificationSettingsTest, PermanentlyDeniedOpensTheSettingsInstead)
{
    auto service = std::make_shared<ScriptedPermissionService>();
    // Set before the page is built, so the very first read already ends in this status.
    service->readAnswer = ui::NotificationPermissionStatus::permanentlyDenied;
    NotificationSettingsPage page(service);
    page.show();
    ASSERT_TRUE(kestrin::testing::waitFor([&page] { return !page.loading(); }, 3000));
    auto *action = page.findChild<QPushButton *>(QStringLiteral("desktop-notification-status-action"));
    EXPECT_EQ(action->text(), "前往系统设置");
    QTest::mouseClick(action, Qt::LeftButton);
    ASSERT_TRUE(kestrin::testing::waitFor([&service] { return service->settingsOpened == 1; }, 3000));
    // In this status the button leads to the settings only; no request may be started on the way.
    EXPECT_EQ(service->requests, 0);
}

TEST_F(NotificationSettingsTest, RequestEndingPermanentlyDeniedOffersTheSettingsUntilActedOn)
{
    auto service = std::make_shared<ScriptedPermissionService>();
    // Only the request ends this way; the read still answers denied. So the button first makes a
    // request, and the way to the settings comes from the message shown afterwards.
    service->requestAnswer = ui::NotificationPermissionStatus::permanentlyDenied;
    NotificationSettingsPage page(service);
    page.resize(620, 620);
    page.show();
    ASSERT_TRUE(kestrin::testing::waitFor([&page] { return !page.loading(); }, 3000));
    QTest::mouseClick(page.findChild<QPushButton *>(QStringLiteral("desktop-notification-status-action")), Qt::LeftButton);
    QPushButton *settings = nullptr;
    ASSERT_TRUE(kestrin::testing::waitFor([&] {
        // The message belongs to the window and not to the page's own layout, so the search starts
        // at page.window().
        settings = page.window()->findChild<QPushButton *>(QStringLiteral("desktop-snack-bar-action"));
        return settings != nullptr;
    }, 3000));
    EXPECT_EQ(settings->text(), "去设置");
    EXPECT_EQ(labelOf(*page.window(), "desktop-snack-bar-text"), "通知权限未开启，您仍可正常使用其他功能");
    // QPointer becomes null when the button is destroyed. The last check uses this to see that the
    // message disappears once its action was pressed; the plain pointer could not tell.
    QPointer<QPushButton> guard = settings;
    QTest::mouseClick(settings, Qt::LeftButton);
    ASSERT_TRUE(kestrin::testing::waitFor([&] { return service->settingsOpened == 1; }, 3000));
    EXPECT_TRUE(kestrin::testing::waitFor([&] { return guard.isNull(); }, 2000));
}

TEST_F(NotificationSettingsTest, PresentationTable)
{
    EXPECT_EQ(notificationStatusPresentation(ui::NotificationPermissionStatus::granted).label, "已开启");
    EXPECT_EQ(notificationStatusPresentation(ui::NotificationPermissionStatus::permanentlyDenied).label, "系统已关闭");
    EXPECT_EQ(notificationStatusPresentation(ui::NotificationPermissionStatus::unavailable).label, "状态不可用");
    // An empty action label means that there is nothing the user could press in this status.
    EXPECT_TRUE(notificationStatusPresentation(ui::NotificationPermissionStatus::unavailable).actionLabel.isEmpty());
    // No value stands for a status not read yet, which differs from unavailable, a completed
    // answer.
    EXPECT_EQ(notificationStatusPresentation(std::nullopt).label, "读取中");
}

TEST_F(NotificationSettingsTest, ReturningToTheClientReadsAgainAndRequestRecordsThePrompt)
{
    auto service = std::make_shared<ScriptedPermissionService>();
    NotificationSettingsPage page(service);
    page.show();
    // Waits for the first read, so the second one can only come from the signal below.
    ASSERT_TRUE(kestrin::testing::waitFor([&service] { return service->reads == 1; }, 3000));
    // Emitted by hand, as the test process does not really leave the foreground and return.
    Q_EMIT qGuiApp->applicationStateChanged(Qt::ApplicationActive);
    ASSERT_TRUE(kestrin::testing::waitFor([&service] { return service->reads == 2; }, 3000));

    EXPECT_FALSE(QSettings().value(QString::fromLatin1(kNotificationPromptHandledKey)).toBool());
    // Asks the platform's own service, since the scripted one never touches the settings. The
    // prompt is recorded even though the answer is that no permission is required.
    EXPECT_EQ(waitForTask(platformNotificationPermissionService()->requestNotificationPermission()),
              ui::NotificationPermissionStatus::notRequired);
    EXPECT_TRUE(QSettings().value(QString::fromLatin1(kNotificationPromptHandledKey)).toBool());
}

TEST_F(NotificationSettingsTest, PullingTheListDownReadsAgain)
{
    auto service = std::make_shared<ScriptedPermissionService>();
    NotificationSettingsPage page(service);
    page.resize(620, 620);
    page.show();
    ASSERT_TRUE(kestrin::testing::waitFor([&service] { return service->reads == 1; }, 3000));
    // A scroll area receives the mouse on its viewport, so the drag is sent there and not to the
    // area itself.
    QWidget *list = page.findChild<QScrollArea *>(QStringLiteral("desktop-notification-settings-list"))->viewport();
    QTest::mousePress(list, Qt::LeftButton, {}, QPoint(40, 20));
    // The pointer ends exactly the pull distance below the press, at 20 plus the constant, so
    // reaching the limit must already be enough to start a read.
    QTest::mouseRelease(list, Qt::LeftButton, {}, QPoint(40, 20 + ui::kPullToRefreshDistance));
    ASSERT_TRUE(kestrin::testing::waitFor([&service] { return service->reads == 2; }, 3000));
}

}  // namespace
}  // namespace kestrin::frame::shell_testing
