// The schedule card in the running frame: it stands in the workbench's "我的日程" slot, loads for
// the session, and reloads after a new event is saved or an opened one is changed.
#include "frame_test_support.h"

#include "app/business/home/home_workbench_page.h"
#include "app/schedule/views/schedule_calendar_card.h"
#include "app/schedule/views/schedule_day_list.h"
#include "app/ui/format/clock.h"
#include "fakes/fake_schedule_backend.h"
#include "fakes/wait_for_task.h"
#include "support/eventually.h"
#include "support/screenshots.h"

#include <QAbstractButton>
#include <QLineEdit>
#include <QPushButton>

namespace kestrin::frame::shell_testing {
namespace {

// Where the card's day list draws the entry of that row key (empty when it does not hold it).
QRect entryIn(QWidget *card, const QString &rowKey)
{
    // A hidden list also gives the empty rectangle. Waiting for a non-empty one therefore waits
    // until the entry can be clicked, not just until its data has arrived.
    auto *list = card->findChild<schedule::ScheduleDayList *>(QStringLiteral("desktop-schedule-item-list"));
    return list && list->isVisible() ? list->entryRect(rowKey) : QRect();
}

// Looks through all widgets of that name and returns the first visible one. A plain findChild
// could return a hidden widget of the same name, and a click sent there would not do what a user's
// click does.
QWidget *shownIn(QWidget *root, const QString &key)
{
    for (QWidget *widget : root->findChildren<QWidget *>(key))
        if (widget->isVisible())
            return widget;
    return nullptr;
}

TEST(ScheduleCardFrameTest, TheWorkbenchCardLoadsAndReloadsAfterASaveAndAChange)
{
    // Fixes "now" to 7 May 2026, 10:00, the day for which the fake backend holds its entry. On the
    // real date the card would open on a day without that entry.
    ui::ClockOverride clock(QDateTime(QDate(2026, 5, 7), QTime(10, 0)));
    RunningApp app;
    fakes::FakeScheduleBackend schedule(app.backend);
    // The three answers serve different steps: the count per day for the range, the entries of the
    // chosen day for the list, and event 15 by its id for the detail. They are set before sign-in
    // because the card loads as soon as the frame is up.
    schedule.setRangeDays(Json::parse(R"([{"date":"2026-05-07","totalCount":1}])"));
    schedule.setDayItems(QStringLiteral("2026-05-07"), Json::parse(R"([{"id":15,"title":"周会","startTime":"2026-05-07T09:30:00"}])"));
    schedule.setEvent(15, Json::parse(R"({"id":15,"title":"周会","startTime":"2026-05-07T09:30:00","endTime":"2026-05-07T10:30:00"})"));
    app.startSignedIn(enterpriseBootstrap(), QSize(1280, 900));
    ASSERT_TRUE(app.waitForShell());

    auto *slot = app.find(QStringLiteral("desktop-home-schedule-slot"));
    ASSERT_NE(slot, nullptr);
    auto *card = slot->findChild<schedule::ScheduleCalendarCard *>(QStringLiteral("desktop-schedule-calendar-card"));
    ASSERT_NE(card, nullptr);
    for (QLabel *label : slot->findChildren<QLabel *>())
        EXPECT_NE(label->text(), QStringLiteral("暂无日程"));
    // A function and not a stored number, so that each poll of the waiting macros counts the
    // requests again.
    const auto ranges = [&] { return schedule.requestsTo(QStringLiteral("/app/schedule/month")).size(); };
    EVENTUALLY_EQ(ranges(), 1, 5000);
    const fakes::FakeRequest first = schedule.requestsTo(QStringLiteral("/app/schedule/month")).first();
    EXPECT_EQ(first.header("authorization"), "token-enterprise");  // the session's own client
    // The range request having been sent does not mean that the day's entries are drawn, so this
    // is waited for separately.
    EVENTUALLY_TRUE(!entryIn(card, QStringLiteral("15")).isEmpty(), 5000);
    auto *page = app.find<business::HomeWorkbenchPage>(QStringLiteral("desktop-home-workbench"));
    ASSERT_NE(page, nullptr);
    testing::saveScreenshot(page, QStringLiteral("schedule-workbench"));

    // "新建日程": the editor, then a reload once it saved.
    QTest::mouseClick(shownIn(card, QStringLiteral("desktop-schedule-create")), Qt::LeftButton);
    QWidget *editor = waitForTopLevel(QStringLiteral("desktop-schedule-editor"));
    ASSERT_NE(editor, nullptr);
    auto *title = editor->findChild<QLineEdit *>(QStringLiteral("desktop-schedule-editor-title"));
    title->setFocus();
    QTest::keyClicks(title, "Weekly");
    QTest::mouseClick(editor->findChild<QPushButton *>(QStringLiteral("desktop-schedule-editor-save")), Qt::LeftButton);
    // The saved editor raises the revision, which reloads the range (a session retry on a slow
    // machine may reload it as well).
    EVENTUALLY_EQ(page->state().scheduleRevision(), 1, 5000);
    EVENTUALLY_TRUE(ranges() >= 2, 5000);
    // Only the title was typed, so 09:00 on 7 May is the start the editor itself proposes under
    // the fixed clock.
    EXPECT_EQ(schedule.changes().first().json()["startTime"], "2026-05-07T09:00:00.000");

    // An entry: the detail; completing it reloads the card.
    EVENTUALLY_TRUE(!entryIn(card, QStringLiteral("15")).isEmpty(), 5000);
    // The entry is drawn by the list and located by its rectangle, so the click goes to the
    // viewport at the centre of that rectangle.
    QTest::mouseClick(card->findChild<schedule::ScheduleDayList *>(QStringLiteral("desktop-schedule-item-list"))->viewport(),
                      Qt::LeftButton, {}, entryIn(card, QStringLiteral("15")).center());
    QWidget *detail = waitForTopLevel(QStringLiteral("desktop-schedule-detail-dialog"));
    ASSERT_NE(detail, nullptr);
    // The dialog can be open before its button is visible, so the button has a wait of its own.
    ASSERT_TRUE(testing::waitFor([&] { return shownIn(detail, QStringLiteral("desktop-schedule-detail-complete")) != nullptr; }));
    QTest::mouseClick(shownIn(detail, QStringLiteral("desktop-schedule-detail-complete")), Qt::LeftButton);
    QWidget *confirm = waitForTopLevel(QStringLiteral("desktop-schedule-confirm"));
    ASSERT_NE(confirm, nullptr);
    // Taken right before the confirming click. A retry may have added loads earlier, so the check
    // below asks for more than this count and not for a fixed number.
    const qsizetype beforeChange = ranges();
    QTest::mouseClick(shownIn(confirm, QStringLiteral("desktop-schedule-confirm-confirm")), Qt::LeftButton);
    // The save raised the revision to 1 and completing the entry raises it to 2, so each change
    // counts exactly once.
    EVENTUALLY_EQ(page->state().scheduleRevision(), 2, 5000);
    EVENTUALLY_TRUE(ranges() > beforeChange, 5000);
    EXPECT_EQ(schedule.changes().last().path, QStringLiteral("/harbor/app/schedule/15/complete"));
}

// A new token for the same user and space must not rebuild the page or load anything by itself,
// yet the kept page and card must send it from then on. A client that held on to the token from
// its creation would pass the count checks and fail the header checks.
TEST(ScheduleCardFrameTest, ARenewedTokenKeepsTheWorkbenchAndItsCardAndTheirLaterRequestsCarryIt)
{
    ui::ClockOverride clock(QDateTime(QDate(2026, 5, 7), QTime(10, 0)));
    RunningApp app;
    fakes::FakeScheduleBackend schedule(app.backend);
    schedule.setRangeDays(Json::parse(R"([{"date":"2026-05-07","totalCount":1}])"));
    schedule.setDayItems(QStringLiteral("2026-05-07"), Json::parse(R"([{"id":15,"title":"周会","startTime":"2026-05-07T09:30:00"}])"));
    app.startSignedIn(enterpriseBootstrap(), QSize(1280, 900));
    ASSERT_TRUE(app.waitForShell());
    auto *page = app.find<business::HomeWorkbenchPage>(QStringLiteral("desktop-home-workbench"));
    ASSERT_NE(page, nullptr);
    const auto overviews = [&] { return app.backend.requestsTo(QStringLiteral("/app/workbench/overview")).size(); };
    const auto ranges = [&] { return schedule.requestsTo(QStringLiteral("/app/schedule/month")).size(); };
    // The first loads must be finished before the token changes. Otherwise a late first request
    // could be mistaken for a reload caused by the renewal.
    EVENTUALLY_TRUE(overviews() == 1 && !page->state().loading() && ranges() == 1, 5000)
        << " overviews " << overviews() << " ranges " << ranges() << " loading " << page->state().loading();

    // The same bootstrap with only the token replaced, so the store sees the same user in the same
    // space.
    Json renewed = enterpriseBootstrap();
    renewed["token"] = "token-enterprise-2";
    app.shell()->store().applyLoginResult(renewed, QStringLiteral("zhangsan"), app.backend.baseUrl());
    // Gives an unwanted reload time to happen; the two counts below must still be 1.
    testing::waitToRuleOut(300);
    EXPECT_EQ(overviews(), 1);
    EXPECT_EQ(ranges(), 1);

    // The load is started by hand because the renewal triggers none. It is the second overview
    // request, and its header shows which token the kept page uses.
    fakes::waitForTask(page->state().load());
    ASSERT_EQ(overviews(), 2);
    EXPECT_EQ(app.backend.requestsTo(QStringLiteral("/app/workbench/overview")).last().header("authorization"), "token-enterprise-2");
    // Raising the revision is the same signal that a saved event gives, so the card reloads
    // without an editor being opened.
    page->state().bumpScheduleRevision();
    EVENTUALLY_EQ(ranges(), 2, 5000);
    EXPECT_EQ(schedule.requestsTo(QStringLiteral("/app/schedule/month")).last().header("authorization"), "token-enterprise-2");

    // Another space loads both again.
    app.shell()->store().applyLoginResult(personalBootstrap(), QStringLiteral("zhangsan"), app.backend.baseUrl());
    // Both counts stood at 2, so 3 or more proves a new load of each. The bound is open upwards
    // because a change of space may load more than once.
    EVENTUALLY_TRUE(overviews() >= 3 && ranges() >= 3, 5000);
}

}  // namespace
}  // namespace kestrin::frame::shell_testing
