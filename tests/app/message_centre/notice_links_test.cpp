// Notice routes, the centred dialog's box and result, and following notice links.
#include "app/message_centre/message_centre_state.h"
#include "app/messaging/notice_routes.h"
#include "app/ui/controls/centered_dialog.h"
#include "fakes/fake_message_centre_backend.h"
#include "fakes/wait_for_task.h"
#include "support/snack_recorder.h"

#include <QLabel>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

using namespace kestrin;
using namespace kestrin::messaging;
using kestrin::ui::ApprovalBucket;

// Runs notice routes through workflowTargetOf and compares bucket, task id and instance id with
// the expected target, then checks the two smaller helpers directly. A path that is not recognised
// gives no target at all, while a bad query value only loses its own id and keeps the bucket.
TEST(NoticeRoutesTest, RouteTable)
{
    struct Case {
        const char *route;
        std::optional<WorkflowTarget> target;
    };
    const Case cases[] = {
        {"/workflow/task/todo?taskId=12&instanceId=7", WorkflowTarget{ApprovalBucket::todo, 12, 7}},
        {" /workflow/task/todo ", WorkflowTarget{ApprovalBucket::todo, {}, {}}},
        {"/workflow/cc?taskId=0", WorkflowTarget{ApprovalBucket::cc, {}, {}}},
        {"/workflow/approve", WorkflowTarget{ApprovalBucket::todo, {}, {}}},
        {"/workflow/initiated?instanceId=abc", WorkflowTarget{ApprovalBucket::initiated, {}, {}}},
        {"/workflow/done?taskId=%208%20&other=1", WorkflowTarget{ApprovalBucket::done, 8, {}}},
        {"/workflow/done?taskId= 8", WorkflowTarget{ApprovalBucket::done, {}, {}}},  // not a URI: no item
        {"/workflow/todo/12", std::nullopt},
        {"/workflow/todos", std::nullopt},
        {"/biz/project/9", std::nullopt},
        {"", std::nullopt},
    };
    // The streamed route names the failing row, since EXPECT_EQ carries on with the rest of the
    // table.
    for (const Case &c : cases)
        EXPECT_EQ(workflowTargetOf(QString::fromLatin1(c.route)), c.target) << c.route;
    EXPECT_EQ(normalizeNoticeRoute(QStringLiteral(" /workflow/task/todo?taskId=1 ")), QStringLiteral("/workflow/todo?taskId=1"));
    EXPECT_EQ(normalizeNoticeRoute(QStringLiteral("/workflow/task/todos")), QStringLiteral("/workflow/task/todos"));
    // The path must be exactly /im, with or without a query; sharing the prefix, as /imx does, is
    // not enough.
    EXPECT_TRUE(isMessageCentreRoute(QStringLiteral("/im")));
    EXPECT_TRUE(isMessageCentreRoute(QStringLiteral("/im?x=1")));
    EXPECT_FALSE(isMessageCentreRoute(QStringLiteral("/imx")));
}

TEST(CenteredDialogTest, BoxFollowsTheWindow)
{
    EXPECT_EQ(ui::centeredDialogBox(QSize(1280, 800)), QSize(520, 656));   // 800 × 0.82
    // The width 300 − 48 = 252 is raised to 280; the height is 260 × 0.82 = 213.2, taken as 213.
    EXPECT_EQ(ui::centeredDialogBox(QSize(300, 260)), QSize(280, 213));    // floors of 280 and 240 × factor
    // The caller's own width and factor replace the defaults: 680 fits into 1280, and 800 × 0.86 =
    // 688.
    EXPECT_EQ(ui::centeredDialogBox(QSize(1280, 800), 680, 0.86), QSize(680, 688));
    // Here the margin decides both sides: 500 − 48 = 452 is below 680, and 1000 − 48 = 952 is
    // below 1000 × 0.99 = 990.
    EXPECT_EQ(ui::centeredDialogBox(QSize(500, 1000), 680, 0.99), QSize(452, 952));
}

// Shows the dialog twice in one window, closing it first through its button and then through the
// barrier, and reads the outcome from the task that showCenteredDialog returned.
TEST(CenteredDialogTest, ClosesWithAValueOrWithoutOne)
{
    QWidget window;
    window.resize(900, 700);
    window.show();
    for (const bool choose : {true, false}) {
        // The task is kept rather than awaited here, because it finishes only when the dialog
        // closes and the test has to do the closing. The callback builds the content and gets the
        // dialog, so the button can hand over its value through closeWith.
        auto showing = ui::showCenteredDialog(&window, [](ui::CenteredDialog *dialog) {
            auto *button = new QPushButton(QStringLiteral("好友"), dialog);
            button->setObjectName(QStringLiteral("choose-friend"));
            QObject::connect(button, &QPushButton::clicked, dialog, [dialog] { dialog->closeWith(QStringLiteral("friend")); });
            return button;
        });
        ui::CenteredDialog *dialog = nullptr;
        // The lambda stores what it finds in the outer pointer, and the assertion stops the test
        // before a null dialog could be used below.
        ASSERT_TRUE(kestrin::testing::waitFor([&] {
            dialog = window.findChild<ui::CenteredDialog *>(QStringLiteral("centered-dialog"));
            return dialog && dialog->isVisible();
        }, 2000));
        EXPECT_EQ(dialog->width(), 520);
        // The barrier is clicked near its corner, away from the centred box, so that the click
        // does not land on the dialog itself.
        if (choose)
            QTest::mouseClick(dialog->findChild<QPushButton *>(QStringLiteral("choose-friend")), Qt::LeftButton);
        else
            QTest::mouseClick(window.findChild<QWidget *>(QStringLiteral("modal-barrier")), Qt::LeftButton, {}, QPoint(5, 5));
        // Must follow the click, which is what completes the task. An empty optional means closed
        // without a value, which differs from a QVariant holding something.
        const std::optional<QVariant> result = fakes::waitForTask(std::move(showing));
        if (choose)
            EXPECT_EQ(result, QVariant(QStringLiteral("friend")));
        else
            EXPECT_EQ(result, std::nullopt);
        // The closed dialog is deleted from the event loop; the next round must not find it.
        EXPECT_TRUE(kestrin::testing::waitFor([&] { return !window.findChild<ui::CenteredDialog *>(QStringLiteral("centered-dialog")); }));
    }
}

namespace {

using namespace kestrin::message_centre;

// Runs a real MessageCentreState against a fake server and replaces the places a link can lead to
// with recorders. A test builds a notice with linked(), passes it to openNoticeLink, and reads
// approvals, compactPages, snacks or the state's data to see where the link went.
struct LinkFixture : ::testing::Test {
    fakes::FakeHttpServer server;
    std::shared_ptr<fakes::FakeCentreData> data = std::make_shared<fakes::FakeCentreData>();
    std::unique_ptr<QWidget> page;
    // Declared after page and server, so it is destroyed before them; setHostPage gets only a raw
    // pointer to the page.
    std::unique_ptr<MessageCentreState> state;
    using ApprovalCall = std::tuple<ApprovalBucket, std::optional<qint64>, std::optional<qint64>>;
    QList<ApprovalCall> approvals;       // through the frame's opener
    QList<ApprovalCall> compactPages;    // through the compact page pusher
    // Read through a callback on each query, so a test can flip it after SetUp.
    bool wideLayout = true;

    void SetUp() override
    {
        // Listening comes first because the connection below is built from the server's base URL.
        // A failed assertion in SetUp also keeps the test body from running.
        ASSERT_TRUE(server.listen());
        fakes::routeMessageCentreSnapshot(server, data);
        page = std::make_unique<QWidget>();
        page->resize(800, 600);
        page->show();
        CentreSession session;
        session.connection = backend::ServerConnection{server.baseUrl().toString(), QStringLiteral("tok"), {}};
        session.user.id = QStringLiteral("7");
        // MessageRoutesSwitchTabs depends on this value: it decides which contacts sub tab a
        // friend request notice opens.
        session.user.spaceType = QStringLiteral("STANDARD");
        // Derived from the connection, so the connection has to be filled in before this.
        session.sessionKey = backend::sessionScopeKey(session.connection);
        state = std::make_unique<MessageCentreState>(session);
        state->setHostPage(page.get());
        // Both recorders finish at once, so awaiting openNoticeLink does not wait for any page to
        // be closed.
        state->setApprovalOpener([this](ApprovalBucket b, std::optional<qint64> t, std::optional<qint64> i) -> QCoro::Task<> {
            approvals.append({b, t, i});
            co_return;
        });
        state->setCompactApprovalPusher([this](ApprovalBucket b, std::optional<qint64> t, std::optional<qint64> i) -> QCoro::Task<> {
            compactPages.append({b, t, i});
            co_return;
        });
        state->setWideLayoutQuery([this] { return wideLayout; });
        // Waits out the first load, so that its results cannot arrive in the middle of a test and
        // overwrite what the test has set.
        ASSERT_TRUE(kestrin::testing::waitFor([&] { return !state->data().loading; }, 5000));
    }

    // Leaves bizType at its default when none is given instead of storing an empty string.
    static NoticeItem linked(const QString &type, const QString &value, const QString &bizType = QString())
    {
        NoticeItem notice;
        notice.id = 1;
        notice.linkType = type;
        notice.linkValue = value;
        if (!bizType.isEmpty())
            notice.bizType = bizType;
        return notice;
    }
    kestrin::testing::SnackRecorder snacks;
};

}  // namespace

TEST_F(LinkFixture, WorkflowRoutesOpenTheApprovalCentre)
{
    // The link type is matched without regard to case or outer spaces, so " route " works like
    // "ROUTE".
    fakes::waitForTask(state->openNoticeLink(linked(QStringLiteral(" route "), QStringLiteral("/workflow/task/todo?taskId=12&instanceId=7")), true));
    ASSERT_EQ(approvals.size(), 1);
    EXPECT_EQ(approvals[0], std::make_tuple(ApprovalBucket::todo, std::optional<qint64>(12), std::optional<qint64>(7)));
    // Neither of these two may open anything: type NONE is ignored even with a valid workflow
    // route as its value, and a ROUTE whose value is blank has no destination. The count therefore
    // stays at 1.
    fakes::waitForTask(state->openNoticeLink(linked(QStringLiteral("NONE"), QStringLiteral("/workflow/todo")), true));
    fakes::waitForTask(state->openNoticeLink(linked(QStringLiteral("ROUTE"), QStringLiteral("  ")), true));
    EXPECT_EQ(approvals.size(), 1);
    EXPECT_TRUE(compactPages.isEmpty());
}

// The approval opener is used only when the layout is wide and an opener is set. The steps take
// away one condition at a time and watch the same notice fall back to the compact pusher, then to
// nothing.
TEST_F(LinkFixture, WithoutTheSplitPaneOrTheFramesOpenerAWorkflowRoutePushesTheCompactPage)
{
    const NoticeItem notice = linked(QStringLiteral("ROUTE"), QStringLiteral("/workflow/cc?instanceId=9"));
    const ApprovalCall expected{ApprovalBucket::cc, std::nullopt, 9};

    wideLayout = false;
    fakes::waitForTask(state->openNoticeLink(notice, true));
    EXPECT_TRUE(approvals.isEmpty());
    ASSERT_EQ(compactPages.size(), 1);
    EXPECT_EQ(compactPages[0], expected);

    // Wide but without the frame's opener (a centre outside the frame).
    wideLayout = true;
    // An empty function unsets the opener, so the wide layout alone must not be enough to choose
    // it.
    state->setApprovalOpener({});
    fakes::waitForTask(state->openNoticeLink(notice, true));
    EXPECT_EQ(compactPages.size(), 2);

    // With neither, nothing opens.
    state->setCompactApprovalPusher({});
    // The task still has to complete when there is no destination left; otherwise this wait would
    // fail.
    fakes::waitForTask(state->openNoticeLink(notice, true));
    EXPECT_EQ(compactPages.size(), 2);
    EXPECT_TRUE(approvals.isEmpty());
}

TEST_F(LinkFixture, MessageRoutesSwitchTabs)
{
    // Plants a remembered conversation key, so the second link below has something to restore.
    state->applyCentreState([](MessageCentreData &d) { d.tabIndex = 1; d.lastSelectedKey = QStringLiteral("1:9"); });
    // The business type outranks the plain route: the same /im path leads to the contacts tab for
    // a friend request, and the conversation selection is cleared on the way.
    fakes::waitForTask(state->openNoticeLink(
        linked(QStringLiteral("ROUTE"), QStringLiteral("/im?x=1"), QStringLiteral("IM_FRIEND_REQUEST_INVITE")), true));
    EXPECT_EQ(state->data().tabIndex, 2);
    EXPECT_EQ(state->data().contactsSubTab, 2);  // enterprise space
    EXPECT_EQ(state->data().selectedKey, std::nullopt);
    // Without a business type, /im returns to the conversations tab and selects lastSelectedKey
    // again, "1:9".
    fakes::waitForTask(state->openNoticeLink(linked(QStringLiteral("ROUTE"), QStringLiteral("/im")), true));
    EXPECT_EQ(state->data().tabIndex, 0);
    EXPECT_EQ(state->data().selectedKey, QStringLiteral("1:9"));
}

TEST_F(LinkFixture, OnlyWebAddressesLeaveTheApplication)
{
    // Covers a local file, a script, a network share and text that is no address; each has to end
    // in the refusal message. The lower-case "url" type is recognised too.
    for (const char *refused : {"file:///etc/passwd", "javascript:alert(1)", "smb://host/share", "not a url at all:"}) {
        fakes::waitForTask(state->openNoticeLink(linked(QStringLiteral("url"), QString::fromLatin1(refused)), true));
        EXPECT_TRUE(snacks.takeShown(QStringLiteral("通知链接无效，无法打开"))) << refused << " " << snacks.shownList().toStdString();
    }
}

TEST_F(LinkFixture, UnsupportedRoutesAreExplained)
{
    // Held without waiting, because the task ends only after the explanation dialog has been
    // closed.
    auto opening = state->openNoticeLink(linked(QStringLiteral("ROUTE"), QStringLiteral("/biz/project/9")), true);
    ui::CenteredDialog *dialog = nullptr;
    ASSERT_TRUE(kestrin::testing::waitFor([&] {
        dialog = page->findChild<ui::CenteredDialog *>(QStringLiteral("centered-dialog"));
        return dialog && dialog->isVisible();
    }, 2000));
    EXPECT_EQ(dialog->findChild<QLabel *>(QStringLiteral("notice-text-dialog-title"))->text(), QStringLiteral("暂不支持打开"));
    // The body's full message, including the refused route, is read from the accessible name and
    // not from text().
    EXPECT_EQ(dialog->findChild<QLabel *>(QStringLiteral("notice-text-dialog-body"))->accessibleName(),
              QStringLiteral("移动端暂不支持直接打开该内部通知链接：/biz/project/9"));
    // Closing the dialog lets the task finish, so it has to come before waitForTask.
    dialog->reject();
    fakes::waitForTask(std::move(opening));
    EXPECT_TRUE(approvals.isEmpty());
}
