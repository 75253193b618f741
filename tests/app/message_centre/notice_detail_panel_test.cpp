// The notice detail: its texts, the friend-request card in each state, answers that run once, the
// 5 s refresh with its guards, and the desktop panel and compact page inside the message centre
// against the fake backend.
#include "centre_page_fixture.h"

#include "app/message_centre/views/notice_detail_pane.h"
#include "app/message_centre/views/notice_detail_panel.h"
#include "app/message_centre/views/notice_detail_texts.h"
#include "app/message_centre/views/notices_pane.h"
#include "app/messaging/views/surface_card.h"
#include "support/accessibility.h"
#include "support/screenshots.h"

#include <QCoroTimer>
#include <QPushButton>
#include <QScrollArea>
#include <QTimer>

using namespace kestrin;
using namespace kestrin::centre_testing;
using namespace kestrin::message_centre;
using namespace std::chrono_literals;

namespace {

NoticeItem friendNotice()
{
    NoticeItem notice;
    notice.id = 7;
    notice.icon = QStringLiteral("友");
    notice.title = QStringLiteral("好友申请");
    notice.body = QStringLiteral("李雷请求添加你为好友");
    notice.timeLabel = QStringLiteral("03-01");
    notice.tint = QColor(0x24, 0x54, 0x93);
    notice.createTime = QStringLiteral("2026-03-01 10:00:00");
    notice.bizType = QStringLiteral("IM_FRIEND_REQUEST_INVITE");
    notice.bizKey = QStringLiteral("40:2026-03-01 10:00:00");
    return notice;
}

FriendRequestCard requestWith(const QString &status, bool outgoing)
{
    FriendRequestCard card;
    card.id = 40;
    card.userId = 20;
    card.name = QStringLiteral("李雷");
    card.summary = QStringLiteral("对方发起的好友申请 · 来自：星河科技");
    card.status = status;
    card.outgoing = outgoing;
    return card;
}

// What the callbacks of a panel were asked, and what they answer after their delay.
struct PanelCallbacks {
    int loads = 0;
    int answers = 0;
    int opens = 0;
    std::chrono::milliseconds loadDelay = 0ms;
    std::chrono::milliseconds answerDelay = 0ms;
    std::optional<FriendRequestCard> loaded;
};

QCoro::Task<std::optional<FriendRequestCard>> answerAfter(std::shared_ptr<PanelCallbacks> calls,
                                                          std::optional<FriendRequestCard> answer)
{
    co_await QCoro::sleepFor(calls->answerDelay);
    co_return answer;
}

QCoro::Task<std::optional<FriendRequestCard>> loadAfter(std::shared_ptr<PanelCallbacks> calls)
{
    co_await QCoro::sleepFor(calls->loadDelay);
    // A copy: QCoro moves from a non-const lvalue that is co_returned.
    std::optional<FriendRequestCard> loaded = calls->loaded;
    co_return loaded;
}

struct NoticePanelTest : ::testing::Test {
    std::shared_ptr<PanelCallbacks> calls = std::make_shared<PanelCallbacks>();
    std::unique_ptr<NoticeDetailPanel> panel;

    void openPanel(NoticeItem notice, std::optional<FriendRequestCard> request, bool desktop = true, bool withTarget = false)
    {
        NoticeDetailConfig config;
        config.notice = std::move(notice);
        config.desktop = desktop;
        config.friendRequestNotice = isFriendRequestNotice(config.notice);
        config.initialRequest = std::move(request);
        const std::shared_ptr<PanelCallbacks> shared = calls;
        config.loadRequest = [shared] {
            ++shared->loads;
            return loadAfter(shared);
        };
        const auto answer = [shared](const QString &status) {
            return [shared, status](FriendRequestCard card) {
                ++shared->answers;
                card.status = status;
                return answerAfter(shared, card);
            };
        };
        config.accept = answer(QStringLiteral("ACCEPTED"));
        config.reject = answer(QStringLiteral("REJECTED"));
        if (withTarget)
            config.openTarget = [shared] { ++shared->opens; };
        panel = std::make_unique<NoticeDetailPanel>(std::move(config));
        panel->resize(desktop ? 900 : 390, 700);
        panel->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(panel.get(), kestrin::testing::kWaitCeilingMs));
    }

    template <typename T = QWidget>
    T *find(const QString &key) const
    {
        return panel->findChild<T *>(key);
    }
    QString textOf(const QString &key) const
    {
        auto *label = find<QLabel>(key);
        return label && label->isVisibleTo(panel.get()) ? label->text() : QString();
    }
    bool shown(const QString &key) const
    {
        QWidget *widget = find(key);
        return widget && widget->isVisibleTo(panel.get());
    }
};

}  // namespace

TEST(NoticeDetailTextsTest, DetailTimeIsLocalToTheMinuteElseTheListLabel)
{
    const QString utcInLocal =
        QDateTime(QDate(2026, 3, 1), QTime(1, 5), Qt::UTC).toLocalTime().toString(QStringLiteral("yyyy-MM-dd HH:mm"));
    const QList<std::pair<std::optional<QString>, QString>> cases{
        {std::nullopt, QStringLiteral("03-01")},
        {QString(), QStringLiteral("03-01")},
        {QStringLiteral("昨天下午"), QStringLiteral("03-01")},
        {QStringLiteral("2026-13-40 10:00:00"), QStringLiteral("03-01")},
        {QStringLiteral("2026-03-01 09:05:59"), QStringLiteral("2026-03-01 09:05")},
        {QStringLiteral("2026-03-01T09:05:00.123"), QStringLiteral("2026-03-01 09:05")},
        {QStringLiteral("2026-03-01T01:05:00Z"), utcInLocal},
    };
    for (const auto &[value, expected] : cases)
        EXPECT_EQ(formatNoticeDetailTime(value, QStringLiteral("03-01")), expected) << value.value_or(QStringLiteral("<none>")).toStdString();
}

TEST(NoticeDetailTextsTest, OpenButtonLabelAndWhetherThereIsATarget)
{
    NoticeItem notice;
    const QList<std::tuple<QString, std::optional<QString>, bool, bool, QString>> cases{
        // link kind, target, friend-request notice, has a target, label
        {QStringLiteral(" url "), QStringLiteral("https://a.example"), false, true, QStringLiteral("打开链接")},
        {QStringLiteral("Route"), QStringLiteral("/im"), false, true, QStringLiteral("打开通知入口")},
        {QStringLiteral("ROUTE"), QStringLiteral("/im"), true, true, QStringLiteral("查看全部好友申请")},
        {QStringLiteral("OTHER"), QStringLiteral("x"), false, true, QStringLiteral("查看详情")},
        {QStringLiteral("NONE"), QStringLiteral("https://a.example"), false, false, QStringLiteral("查看详情")},
        {QStringLiteral("URL"), QStringLiteral("   "), false, false, QStringLiteral("打开链接")},
        {QStringLiteral("URL"), std::nullopt, false, false, QStringLiteral("打开链接")},
    };
    for (const auto &[kind, target, friendRequest, hasTarget, label] : cases) {
        notice.linkType = kind;
        notice.linkValue = target;
        EXPECT_EQ(noticeHasOpenTarget(notice), hasTarget) << kind.toStdString();
        EXPECT_EQ(noticeActionLabel(notice, friendRequest), label) << kind.toStdString();
    }
}

TEST_F(NoticePanelTest, CardShowsEachStatusForItsDirectionAndOffersAnswersOnlyOnAReceivedPendingOne)
{
    openPanel(friendNotice(), std::nullopt);
    struct Case {
        QString status;
        bool outgoing;
        QString chip;
        QString text;
        bool buttons;
    };
    const QList<Case> cases{
        {"PENDING", false, "待处理", "你可以在这里直接同意或拒绝该申请。", true},
        {"PENDING", true, "等待对方处理", "申请已发送，正在等待对方处理。", false},
        {"ACCEPTED", false, "已同意", "你已经同意该好友申请。", false},
        {"ACCEPTED", true, "已通过", "对方已经同意该好友申请。", false},
        {"REJECTED", false, "已拒绝", "你已经拒绝该好友申请。", false},
        {"REJECTED", true, "已被拒绝", "对方未通过该好友申请。", false},
        {"CANCELED", false, "对方已撤销", "对方已撤销该申请，无需再处理。", false},
        {"CANCELED", true, "已撤销", "该好友申请已经撤销。", false},
        {"DELETED", true, "好友已删除", "当前好友关系已经解除。", false},
        {"pending", false, "待处理", "你可以在这里直接同意或拒绝该申请。", false},  // only exactly PENDING is answerable
    };
    for (const Case &c : cases) {
        panel->setInitialRequest(requestWith(c.status, c.outgoing));
        EXPECT_EQ(textOf("friend-request-notice-status"), c.chip) << c.status.toStdString() << c.outgoing;
        EXPECT_EQ(textOf("friend-request-notice-text"), c.text) << c.status.toStdString() << c.outgoing;
        EXPECT_EQ(textOf("friend-request-notice-summary"), QStringLiteral("对方发起的好友申请 · 来自：星河科技"));
        EXPECT_EQ(shown("friend-request-notice-accept"), c.buttons) << c.status.toStdString() << c.outgoing;
        EXPECT_EQ(shown("friend-request-notice-reject"), c.buttons) << c.status.toStdString() << c.outgoing;
    }
}

TEST_F(NoticePanelTest, AMissingRequestIsAskedForEveryFiveSecondsUntilItIsFound)
{
    openPanel(friendNotice(), std::nullopt);
    EXPECT_TRUE(shown("friend-request-notice-panel"));
    EXPECT_EQ(textOf("friend-request-notice-text"), QStringLiteral("该通知对应的申请已撤销或已失效，当前没有可处理的好友申请。"));
    EXPECT_EQ(find("friend-request-notice-status"), nullptr);
    EXPECT_FALSE(shown("friend-request-notice-accept"));
    ASSERT_NE(panel->refreshTimer(), nullptr);
    EXPECT_TRUE(panel->refreshTimer()->isActive());
    EXPECT_EQ(panel->refreshTimer()->interval(), 5000);

    panel->refreshTimer()->setInterval(30);
    ASSERT_TRUE(kestrin::testing::waitFor([&] { return calls->loads >= 3; }, 2000));  // "none" keeps it asking
    EXPECT_EQ(find("friend-request-notice-status"), nullptr);
    calls->loaded = requestWith(QStringLiteral("PENDING"), false);
    ASSERT_TRUE(kestrin::testing::waitFor([&] { return textOf("friend-request-notice-status") == QStringLiteral("待处理"); }, 2000));
    EXPECT_TRUE(shown("friend-request-notice-accept"));

    // The timer goes on whatever the status.
    calls->loaded = requestWith(QStringLiteral("CANCELED"), false);
    ASSERT_TRUE(kestrin::testing::waitFor([&] { return textOf("friend-request-notice-status") == QStringLiteral("对方已撤销"); }, 2000));
    EXPECT_TRUE(panel->refreshTimer()->isActive());
}

TEST_F(NoticePanelTest, TicksNeitherOverlapNorRunWhileAnAnswerIsRunning)
{
    calls->loadDelay = 300ms;
    calls->loaded = requestWith(QStringLiteral("PENDING"), false);
    openPanel(friendNotice(), requestWith(QStringLiteral("PENDING"), false));
    panel->refreshTimer()->setInterval(20);
    ASSERT_TRUE(kestrin::testing::waitFor([&] { return calls->loads == 1; }, 1000));
    kestrin::testing::waitToRuleOut(200);  // ten ticks while the first refresh waits
    EXPECT_EQ(calls->loads, 1);
    EXPECT_TRUE(panel->isRefreshing());
    panel->refreshTimer()->stop();
    ASSERT_TRUE(kestrin::testing::waitFor([&] { return !panel->isRefreshing(); }, 1000));

    // While "同意" runs no refresh starts; the answer's row then shows.
    calls->answerDelay = 300ms;
    const int loadsBefore = calls->loads;
    QTest::mouseClick(find<QPushButton>("friend-request-notice-accept"), Qt::LeftButton);
    ASSERT_EQ(panel->busyAction(), FriendRequestAnswer::accept);
    panel->refreshTimer()->start();
    kestrin::testing::waitToRuleOut(150);
    EXPECT_EQ(calls->loads, loadsBefore);
    ASSERT_TRUE(kestrin::testing::waitFor([&] { return !panel->busyAction(); }, 2000));
    EXPECT_EQ(textOf("friend-request-notice-status"), QStringLiteral("已同意"));
}

TEST_F(NoticePanelTest, ARunningAnswerDisablesBothButtonsAndShowsProgressOnItsOwn)
{
    calls->answerDelay = 300ms;
    openPanel(friendNotice(), requestWith(QStringLiteral("PENDING"), false));
    auto *accept = find<QPushButton>("friend-request-notice-accept");
    auto *reject = find<QPushButton>("friend-request-notice-reject");
    QTest::mouseClick(reject, Qt::LeftButton);
    EXPECT_FALSE(accept->isEnabled());
    EXPECT_FALSE(reject->isEnabled());
    EXPECT_EQ(reject->text(), QString());
    EXPECT_EQ(test_support::accessibleName(reject), QStringLiteral("拒绝"));
    EXPECT_EQ(accept->text(), QStringLiteral("同意"));
    panel->respondToFriendRequest(true);  // a second answer while one runs starts nothing
    ASSERT_TRUE(kestrin::testing::waitFor([&] { return !panel->busyAction(); }, 2000));
    EXPECT_EQ(calls->answers, 1);
    EXPECT_EQ(textOf("friend-request-notice-status"), QStringLiteral("已拒绝"));
    EXPECT_FALSE(shown("friend-request-notice-accept"));
}

TEST_F(NoticePanelTest, TheCentresNewRequestReplacesTheShownOneButTheSameOneChangesNothing)
{
    const FriendRequestCard initial = requestWith(QStringLiteral("PENDING"), false);
    calls->loaded = requestWith(QStringLiteral("CANCELED"), false);
    openPanel(friendNotice(), initial);
    panel->loadLazyDetailOnce();
    ASSERT_TRUE(kestrin::testing::waitFor([&] { return textOf("friend-request-notice-status") == QStringLiteral("对方已撤销"); }, 1000));
    panel->setInitialRequest(initial);
    EXPECT_EQ(textOf("friend-request-notice-status"), QStringLiteral("对方已撤销"));
    panel->setInitialRequest(requestWith(QStringLiteral("ACCEPTED"), false));
    EXPECT_EQ(textOf("friend-request-notice-status"), QStringLiteral("已同意"));
}

TEST_F(NoticePanelTest, UnreadNoticeWithoutTargetOnBothPresentations)
{
    NoticeItem notice = friendNotice();
    notice.bizType.reset();
    notice.createTime = QStringLiteral("不是时间");
    notice.readTime = QStringLiteral("2026-03-02 08:00:00");  // a read time without the read flag is not shown
    notice.content = QStringLiteral("  ");
    notice.linkType = QStringLiteral("NONE");
    notice.linkValue = QStringLiteral("/im");

    openPanel(notice, std::nullopt, true, false);
    EXPECT_EQ(panel->objectName(), QStringLiteral("desktop-notice-detail-7"));
    EXPECT_EQ(textOf("desktop-notice-detail-read-chip"), QStringLiteral("未读"));
    EXPECT_EQ(textOf("notice-detail-sent-time"), QStringLiteral("发送时间 03-01"));
    EXPECT_EQ(find("notice-detail-read-time"), nullptr);
    EXPECT_EQ(textOf("notice-detail-content"), QStringLiteral("李雷请求添加你为好友"));  // blank content: the summary
    EXPECT_EQ(find("friend-request-notice-panel"), nullptr);
    EXPECT_EQ(panel->refreshTimer(), nullptr);
    EXPECT_TRUE(panel->findChildren<QPushButton *>().isEmpty());

    openPanel(notice, std::nullopt, false, false);
    EXPECT_EQ(panel->objectName(), QStringLiteral("mobile-notice-detail-7"));
    EXPECT_EQ(textOf("notice-detail-sent-time"), QStringLiteral("03-01"));
    EXPECT_EQ(find("notice-detail-read-time"), nullptr);
    EXPECT_TRUE(panel->findChildren<QPushButton *>().isEmpty());
}

TEST_F(NoticePanelTest, ReadNoticeWithATargetShowsItsReadTimeAndOpensIt)
{
    NoticeItem notice = friendNotice();
    notice.bizType.reset();
    notice.read = true;
    notice.readTime = QStringLiteral("2026-03-02 08:00:00");
    notice.content = QStringLiteral("报销单 BX-001 已通过");
    notice.linkType = QStringLiteral("URL");
    notice.linkValue = QStringLiteral("https://oa.example/bx/1");

    openPanel(notice, std::nullopt, true, true);
    kestrin::testing::saveScreenshot(panel.get(), QStringLiteral("notice-detail-desktop-read"));
    EXPECT_EQ(textOf("desktop-notice-detail-read-chip"), QStringLiteral("已读"));
    EXPECT_EQ(textOf("notice-detail-sent-time"), QStringLiteral("发送时间 2026-03-01 10:00"));
    EXPECT_EQ(textOf("notice-detail-read-time"), QStringLiteral("已读时间 2026-03-02 08:00"));
    EXPECT_TRUE(find<QLabel>("notice-detail-content")->textInteractionFlags() & Qt::TextSelectableByMouse);
    EXPECT_LE(find<QScrollArea>("desktop-notice-detail-scroll-view")->widget()->findChild<messaging::SurfaceCard *>()->width(), 860);
    auto *open = find<QPushButton>("desktop-notice-open-link");
    ASSERT_NE(open, nullptr);
    EXPECT_EQ(open->text(), QStringLiteral("打开链接"));
    QTest::mouseClick(open, Qt::LeftButton);
    EXPECT_EQ(calls->opens, 1);

    openPanel(notice, std::nullopt, false, true);
    kestrin::testing::saveScreenshot(panel.get(), QStringLiteral("notice-detail-compact-read"));
    EXPECT_EQ(textOf("notice-detail-read-time"), QStringLiteral("已读于 2026-03-02 08:00"));
    const QList<QPushButton *> buttons = panel->findChildren<QPushButton *>();
    ASSERT_EQ(buttons.size(), 1);
    EXPECT_EQ(buttons[0]->text(), QStringLiteral("打开链接"));
    EXPECT_EQ(buttons[0]->objectName(), QString());
    EXPECT_EQ(buttons[0]->width(), panel->findChild<QScrollArea *>()->viewport()->width() - 32);  // full width
}

TEST_F(NoticePanelTest, FriendRequestNoticeOpensTheRequestList)
{
    NoticeItem notice = friendNotice();
    notice.linkType = QStringLiteral("ROUTE");
    notice.linkValue = QStringLiteral("/im/friends");
    openPanel(notice, requestWith(QStringLiteral("PENDING"), false), false, true);
    kestrin::testing::saveScreenshot(panel.get(), QStringLiteral("notice-detail-compact-friend-request"));
    auto *open = find<QPushButton>("friend-request-notice-open-list");
    ASSERT_NE(open, nullptr);
    EXPECT_EQ(open->text(), QStringLiteral("查看全部好友申请"));
}

namespace {

struct NoticeDetailInCentreTest : CentrePageFixture {
    void SetUp() override
    {
        CentrePageFixture::SetUp();
        data->notices = Json::parse(R"([{"id": 7, "title": "好友申请", "content": "李雷请求添加你为好友",
                                         "bizType": "IM_FRIEND_REQUEST_INVITE", "bizKey": "40:2026-03-01 10:00:00",
                                         "linkType": "ROUTE", "linkValue": "/im/friends"}])");
        data->incomingRequests = Json::parse(R"([{"relationId": 40, "requesterUserId": 20, "requesterName": "李雷",
                                                  "status": "PENDING", "requestedAt": "2026-03-01 10:00:00"}])");
    }
    NoticeDetailPanel *detail() const { return window->findChild<NoticeDetailPanel *>(); }
};

}  // namespace

TEST_F(NoticeDetailInCentreTest, DoubleTapOnAgreeSendsOneAnswerAndShowsItsResult)
{
    fakes::FakeResponse slow = fakes::FakeResponse::envelope(nullptr);
    slow.delayMs = 300;
    data->replaced.insert(QStringLiteral("/im/friends/requests/40/accept"), slow);
    openPage(1100);
    state()->selectMessageCentreTab(1, true);
    QCoreApplication::processEvents();
    ASSERT_TRUE(clickRow(page->noticesPane()->listView(), QStringLiteral("desktop-notice-row-7")));
    ASSERT_TRUE(kestrin::testing::waitFor([&] { return find("friend-request-notice-accept") && find("friend-request-notice-accept")->isVisible(); }, 3000));
    EXPECT_EQ(detail()->objectName(), QStringLiteral("desktop-notice-detail-7"));
    EXPECT_EQ(find<QLabel>("friend-request-notice-status")->text(), QStringLiteral("待处理"));
    kestrin::testing::saveScreenshot(window.get(), QStringLiteral("notice-detail-desktop-friend-request"));

    auto *accept = find<QPushButton>("friend-request-notice-accept");
    QTest::mouseClick(accept, Qt::LeftButton);
    QTest::mouseClick(accept, Qt::LeftButton);
    ASSERT_TRUE(kestrin::testing::waitFor([&] { return snacks.takeShown(QStringLiteral("已同意好友申请")); }, 3000)) << snacks.shownList().toStdString();
    ASSERT_TRUE(kestrin::testing::waitFor([&] { return find<QLabel>("friend-request-notice-status")->text() == QStringLiteral("已同意"); }, 3000));
    EXPECT_FALSE(find("friend-request-notice-accept")->isVisible());
    EXPECT_EQ(server.requestsTo(QStringLiteral("/im/friends/requests/40/accept")).size(), 1);
    EXPECT_TRUE(server.requestsTo(QStringLiteral("/im/friends/requests/40/reject")).isEmpty());
}

TEST_F(NoticeDetailInCentreTest, TheRefreshReadsTheRequestFromTheServer)
{
    openPage(1100);
    state()->selectMessageCentreTab(1, true);
    QCoreApplication::processEvents();
    ASSERT_TRUE(clickRow(page->noticesPane()->listView(), QStringLiteral("desktop-notice-row-7")));
    ASSERT_TRUE(kestrin::testing::waitFor([&] { return detail() && find("friend-request-notice-status"); }, 3000));
    // The requester withdrew meanwhile; the next tick asks the server and shows it.
    data->incomingRequests[0]["status"] = "CANCELED";
    server.clearRequests();
    detail()->refreshTimer()->setInterval(30);
    ASSERT_TRUE(kestrin::testing::waitFor([&] { return find<QLabel>("friend-request-notice-status")->text() == QStringLiteral("对方已撤销"); }, 3000));
    EXPECT_FALSE(server.requestsTo(fakes::kFakeIncomingRequestsPath).isEmpty());
}
