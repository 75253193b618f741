// The calendar card offscreen: header and body by width, the month grid and week row with their
// counts, the day panel and its rows, and the texts of a card without a client.
#include "app/backend/answer_lost.h"
#include "app/backend/change_ledger.h"
#include "app/schedule/schedule_changes.h"
#include "app/schedule/schedule_requests.h"
#include "app/schedule/views/schedule_calendar_card.h"
#include "app/schedule/views/schedule_calendar_views.h"
#include "app/schedule/views/schedule_day_list.h"
#include "app/ui/controls/elided_label.h"
#include "schedule_view_support.h"
#include "support/screenshots.h"

#include <QProgressBar>
#include <QSignalSpy>
#include <QScrollBar>
#include <QToolButton>

#include <gtest/gtest.h>

using namespace kestrin::schedule;
using namespace schedule_testing;

namespace schedule_calendar_card_test {

// The clock is the first member, so the time is pinned before the card is built and released last.
// The card itself is a plain pointer: the host's layout takes it in, and the fixture never deletes
// it.
struct CardFixture {
    kestrin::ui::ClockOverride clock{kPinnedNow};
    FakeBackend server;
    FakeScheduleBackend schedule{server};
    HostWindow host;
    QList<ScheduleEntry> opened;
    int creates = 0;
    ScheduleCalendarCard *card;

    explicit CardFixture(bool production = true)
    {
        ScheduleCardActions actions;
        // Both actions only record what the card asked for, so a test can count creations and read
        // the opened entries without any dialog.
        actions.create = [this] { ++creates; };
        actions.openEntry = [this](const ScheduleEntry &entry) { opened.append(entry); };
        card = new ScheduleCalendarCard(production, actions);
        host.column->addWidget(card);
        // The stretch takes up the spare height of the window, so the card keeps the height it
        // asks for and the tests can measure it.
        host.column->addStretch(1);
    }
    // Waits first for the loading to end and then for the card to be visible, because the shown()
    // lookups in the tests need both. With false, the card gets a null client and makes do without
    // a server.
    void start(bool withClient = true)
    {
        card->setHost(withClient ? scheduleClient(server) : nullptr, QStringLiteral("k"), 0);
        EXPECT_TRUE(kestrin::testing::waitFor([&] { return !card->state().loading(); }, 3000));
        // Added to a shown window, the card shows itself from the event loop.
        EXPECT_TRUE(kestrin::testing::waitFor([&] { return card->isVisible(); }));
    }
    QWidget *find(const QString &key) const { return shown(card, key); }
    QString text(const QString &key) const
    {
        auto *label = shown<QLabel>(card, key);
        return label ? label->text() : QStringLiteral("<none>");
    }
};

TEST(ScheduleCalendarCard, HeaderInOneRowFrom720AndPanelsSideBySideFrom840)
{
    CardFixture f;
    f.start();
    struct Case {
        int inner;
        bool headerRow;
        bool sideBySide;
    };
    // Each threshold is tried one pixel below and exactly at it: 719 and 720 for the header, 839
    // and 840 for the panels. At 720 and 839 the header is in one row while the panels are still
    // stacked.
    for (const Case &c : {Case{719, false, false}, Case{720, true, false}, Case{839, true, false}, Case{840, true, true}}) {
        SCOPED_TRACE(c.inner);
        // The window must be wide enough for the fixed width of the card: for 719 the card is 759
        // wide and the window 777.
        f.host.window.resize(c.inner + 40 + 18, 1400);  // the card's padding and the host's margins
        f.card->setFixedWidth(c.inner + 40);
        QWidget *range = f.find(QStringLiteral("desktop-schedule-range"));
        QWidget *toolbar = f.find(QStringLiteral("desktop-schedule-toolbar"));
        QWidget *calendar = f.find(QStringLiteral("desktop-schedule-calendar-panel"));
        QWidget *day = f.find(QStringLiteral("desktop-schedule-day-panel"));
        ASSERT_TRUE(range && toolbar && calendar && day);
        // The card takes its width, and lays out again for it, from the event loop.
        EXPECT_TRUE(kestrin::testing::waitFor([&] {
            // The width is part of the condition because 720 and 839 expect the same arrangement.
            // Without it, the wait for 839 could pass on the layout left from 720.
            return f.card->width() == c.inner + 40 && (toolbar->geometry().top() > range->geometry().bottom()) == !c.headerRow &&
                   (day->geometry().left() > calendar->geometry().right()) == c.sideBySide &&
                   (c.sideBySide || day->geometry().top() > calendar->geometry().bottom());
        }));
        // Checked once more on its own, so that after a timed-out wait the failure names the part
        // that is wrong.
        EXPECT_EQ(toolbar->geometry().top() > range->geometry().bottom(), !c.headerRow);
        EXPECT_EQ(day->geometry().left() > calendar->geometry().right(), c.sideBySide);
        EXPECT_EQ(calendar->height(), 420);
        EXPECT_EQ(day->height(), 420);
        // QRect::bottom() is top + height - 1, hence the additional 1. A calendar at top 100 with
        // height 420 has bottom 519; a day panel at 532 then gives 532 - 519 - 1 = 12.
        if (!c.sideBySide)
            EXPECT_EQ(day->geometry().top() - calendar->geometry().bottom() - 1, 12);
    }
    f.card->setFixedWidth(1000);
    QTest::qWait(30);  // only the saved screenshot waits on this pause
    kestrin::testing::saveScreenshot(f.card, QStringLiteral("schedule-calendar-card-month"));
}

TEST(ScheduleCalendarCard, TheFirstLayoutFollowsTheWidthTheCardIsGiven)
{
    CardFixture f;
    // The width is set before the first load, unlike in the test above. 1000 leaves 960 inside the
    // padding, which is past 840, so the panels must be side by side from the start.
    f.card->setFixedWidth(1000);
    f.start();
    QWidget *calendar = f.find(QStringLiteral("desktop-schedule-calendar-panel"));
    QWidget *day = f.find(QStringLiteral("desktop-schedule-day-panel"));
    ASSERT_TRUE(calendar && day);
    EXPECT_GT(day->geometry().left(), calendar->geometry().right());
    EXPECT_EQ(f.find(QStringLiteral("desktop-schedule-toolbar"))->geometry().top(), f.find(QStringLiteral("desktop-schedule-range"))->geometry().top());
    // Stacked panels alone need 420 + 12 + 420 = 852, so a height below 700 shows that no space
    // was kept for that arrangement.
    EXPECT_LT(f.card->height(), 700);  // not the height of the stacked panels
}

TEST(ScheduleCalendarCard, MonthGridWeekRowCountsAndTheDayPanel)
{
    CardFixture f;
    // Only three days are named by the reply. One lies in April and one has a count of zero, so
    // both the days around the month and an explicit zero are covered.
    f.schedule.setRangeDays(json(R"([{"date":"2026-04-30","totalCount":1},{"date":"2026-05-07","totalCount":12},
        {"date":"2026-05-08","totalCount":0}])"));
    // The first entry has an id, a location and an owner; the second has neither id nor location.
    // Together they exercise the row keys and the choice of the second line.
    f.schedule.setDayItems(QStringLiteral("2026-05-07"), json(R"([
        {"id":31,"title":"周会","startTime":"2026-05-07T09:30:00","endTime":"2026-05-07T10:30:00","location":"A座","ownerUserName":"张三"},
        {"title":"无编号","allDay":true,"description":"带材料"}])"));
    f.schedule.setSummary(json(R"({"todayCount":12,"overdueCount":3,"nextTitle":"周会","nextTime":"09:30"})"));
    f.card->setFixedWidth(1000);
    f.start();

    EXPECT_EQ(f.text(QStringLiteral("desktop-schedule-range-title")), QStringLiteral("2026年5月"));
    EXPECT_EQ(f.card->findChild<kestrin::ui::ElidedLabel *>(QStringLiteral("desktop-schedule-summary"))->fullText(),
              QStringLiteral("下一项：09:30 周会"));
    EXPECT_EQ(f.text(QStringLiteral("desktop-schedule-today-chip")), QStringLiteral("今日 12"));
    EXPECT_EQ(f.text(QStringLiteral("desktop-schedule-overdue-chip")), QStringLiteral("逾期 3"));
    EXPECT_EQ(f.find(QStringLiteral("desktop-schedule-error")), nullptr);
    EXPECT_EQ(f.find(QStringLiteral("desktop-schedule-progress")), nullptr);

    // 6 × 7 cells from the Monday before the 1st; April's and June's days are outside the month.
    QWidget *panel = f.find(QStringLiteral("desktop-schedule-calendar-panel"));
    QList<ScheduleDayCell *> cells = panel->findChildren<ScheduleDayCell *>();
    // Six weeks are always needed to reach 42 cells here: from Monday 27 April, 41 days later is
    // Sunday 7 June.
    ASSERT_EQ(cells.size(), 42);
    EXPECT_EQ(cells.first()->objectName(), QStringLiteral("schedule-day-2026-04-27"));
    EXPECT_EQ(cells.last()->objectName(), QStringLiteral("schedule-day-2026-06-07"));
    const auto cell = [&](const char *date) { return shown<ScheduleDayCell>(f.card, QStringLiteral("schedule-day-") + date); };
    EXPECT_TRUE(cell("2026-04-30")->input().outsideMonth);
    EXPECT_EQ(cell("2026-04-30")->input().count, 1);
    EXPECT_FALSE(cell("2026-05-31")->input().outsideMonth);
    EXPECT_TRUE(cell("2026-05-07")->input().selected && cell("2026-05-07")->input().today);
    // The day's own list holds two entries, so a 2 here would mean that the day reply had
    // overwritten the count from the range.
    EXPECT_EQ(cell("2026-05-07")->input().count, 12);  // the range reply's count stands
    EXPECT_EQ(cell("2026-05-08")->input().count, 0);
    EXPECT_EQ(cell("2026-05-07")->accessibleName(), QStringLiteral("2026-05-07，12 项安排"));

    // The day panel: title, rows by key in the order received, the second line.
    EXPECT_EQ(f.text(QStringLiteral("desktop-schedule-day-title")), QStringLiteral("5月7日 周四"));
    EXPECT_NE(f.find(QStringLiteral("desktop-schedule-item-list")), nullptr);
    EXPECT_FALSE(entryRect(f.card, QStringLiteral("31")).isEmpty());
    EXPECT_EQ(entryText(f.card, QStringLiteral("31"), ScheduleDayEntryModel::kTimeRole), QStringLiteral("09:30 - 10:30"));
    // The location is preferred for the second line although the entry also has an owner.
    EXPECT_EQ(entryText(f.card, QStringLiteral("31"), ScheduleDayEntryModel::kSecondLineRole), QStringLiteral("A座"));
    // The entry sent without an id is found under the key "0". It has no location, so its
    // description fills the second line.
    EXPECT_EQ(entryText(f.card, QStringLiteral("0"), ScheduleDayEntryModel::kSecondLineRole), QStringLiteral("带材料"));
    clickEntry(f.card, QStringLiteral("31"));
    ASSERT_EQ(f.opened.size(), 1);
    EXPECT_EQ(f.opened.first().id, 31);

    // A day of another month: selected and loaded, the grid follows that month.
    click(cell("2026-06-02"));
    EVENTUALLY_EQ(f.text(QStringLiteral("desktop-schedule-day-title")), QStringLiteral("6月2日 周二"), 3000);
    EXPECT_NE(f.find(QStringLiteral("desktop-schedule-day-empty")), nullptr);
    EXPECT_EQ(f.text(QStringLiteral("desktop-schedule-day-empty")), QStringLiteral("当天暂无安排"));
    // The last day request is read, since the card already asked for 7 May when it started.
    EVENTUALLY_EQ(f.server.requestsTo(QStringLiteral("/app/schedule/day")).last().query.queryItemValue(QStringLiteral("date")),
                  QStringLiteral("2026-06-02"), 3000);
    EXPECT_EQ(shown<ScheduleDayCell>(f.card, QStringLiteral("schedule-day-2026-06-01")) != nullptr, true);
    // The same date lay outside the month while May was shown. Being inside it now shows that the
    // grid itself moved, not only the selection.
    EXPECT_FALSE(shown<ScheduleDayCell>(f.card, QStringLiteral("schedule-day-2026-06-01"))->input().outsideMonth);

    // Week mode: seven labelled cells from Monday.
    click(shown<QWidget>(f.card, QStringLiteral("mobile-segmented-tab-0")));
    EVENTUALLY_EQ(f.text(QStringLiteral("desktop-schedule-range-title")), QStringLiteral("2026年6月 · 本周"), 3000);
    // The cells are counted only after the load has ended, and the list is fetched afresh because
    // the ones found earlier belong to the month grid.
    EVENTUALLY_TRUE(!f.card->state().loading(), 3000);
    cells = f.find(QStringLiteral("desktop-schedule-calendar-panel"))->findChildren<ScheduleDayCell *>();
    ASSERT_EQ(cells.size(), 7);
    // The selected day is Tuesday 2 June, so its week starts on Monday 1 June, in the same month
    // as the title.
    EXPECT_EQ(cells.first()->objectName(), QStringLiteral("schedule-day-2026-06-01"));
    EXPECT_EQ(cells.first()->input().weekdayLabel, QStringLiteral("周一"));
    EXPECT_EQ(cells.last()->input().weekdayLabel, QStringLiteral("周日"));
    EXPECT_FALSE(cells.first()->input().compact);
    kestrin::testing::saveScreenshot(f.card, QStringLiteral("schedule-calendar-card-week"));

    click(f.find(QStringLiteral("desktop-schedule-create")));
    EXPECT_EQ(f.creates, 1);
}

TEST(ScheduleCalendarCard, FiveHundredEntriesOnADayAreOneListThatKeepsItsPlaceOnARefresh)
{
    CardFixture f;
    Json items = Json::array();
    // The entries differ in id and title only. The location holds an "&", which must come through
    // the model unchanged.
    for (int id = 1; id <= 500; ++id)
        items.push_back(Json{{"id", id}, {"title", "拜访 " + std::to_string(id)}, {"startTime", "2026-05-07T09:30:00"},
                             {"location", "R&D 中心"}});
    f.schedule.setDayItems(QStringLiteral("2026-05-07"), items);
    f.card->setFixedWidth(1000);
    f.start();
    auto *list = shown<ScheduleDayList>(f.card, QStringLiteral("desktop-schedule-item-list"));
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(list->entries()->rowCount(), 500);
    // A row widget per entry would put at least 500 widgets in the panel, so the bound of 30
    // leaves room for the fixed controls only.
    EXPECT_LT(f.find(QStringLiteral("desktop-schedule-day-panel"))->findChildren<QWidget *>().size(), 30);  // no widget per entry
    // Row 499 is the entry with id 500. Its accessible text joins the start time, the title and
    // the second line.
    EXPECT_EQ(list->entries()->index(499).data(Qt::AccessibleTextRole).toString(), QStringLiteral("09:30 拜访 500 R&D 中心"));

    // Scrolled down, a refresh with the same entries leaves the list where it was.
    const QRect far = list->entryRect(QStringLiteral("400"));
    ASSERT_FALSE(far.isEmpty());
    const int scrolled = list->verticalScrollBar()->value();
    EXPECT_GT(scrolled, 0);
    // Counted before the click, so that the wait below needs a new day request as well as the end
    // of loading. Loading alone could read as finished before the refresh has begun.
    const qsizetype days = f.server.requestsTo(QStringLiteral("/app/schedule/day")).size();
    click(f.find(QStringLiteral("desktop-schedule-refresh")));
    EVENTUALLY_TRUE(f.server.requestsTo(QStringLiteral("/app/schedule/day")).size() > days && !f.card->state().loading(), 3000);
    ASSERT_TRUE(kestrin::testing::waitFor([&] { return (shown<ScheduleDayList>(f.card, QStringLiteral("desktop-schedule-item-list"))) == (list); }));
    kestrin::testing::waitToRuleOut(50);
    // The pointer is compared because a new list widget with equal entries would start at the top.
    // The pause before it gives a late replacement time to show.
    EXPECT_EQ(shown<ScheduleDayList>(f.card, QStringLiteral("desktop-schedule-item-list")), list);
    EXPECT_EQ(list->verticalScrollBar()->value(), scrolled);

    // Enter on the current entry opens it.
    list->setFocus();
    // Rows count from 0 and ids from 1, so row 400 is the entry with id 401.
    list->setCurrentIndex(list->entries()->index(400));
    QTest::keyClick(list, Qt::Key_Return);
    ASSERT_EQ(f.opened.size(), 1);
    EXPECT_EQ(f.opened.first().id, 401);
}

TEST(ScheduleCalendarCard, WithoutAClientTheSamplesOutsideProductionAndTheirRowKeys)
{
    // Both modes show the error text and send no request. They differ in the data: production
    // shows zeros, the other mode shows sample entries.
    for (const bool production : {false, true}) {
        SCOPED_TRACE(production);
        CardFixture f(production);
        f.card->setFixedWidth(1000);
        f.start(false);
        EXPECT_EQ(f.server.requestCount(), 0);
        EXPECT_EQ(f.text(QStringLiteral("desktop-schedule-error")), QStringLiteral("日程服务暂不可用"));
        EXPECT_EQ(f.text(QStringLiteral("desktop-schedule-today-chip")), production ? QStringLiteral("今日 0") : QStringLiteral("今日 3"));
        // Samples have no id, so their row key is put together from the date, the start time and
        // the title.
        const QString sample = QStringLiteral("2026-05-07-09:30-销售例会");
        EXPECT_EQ(!entryRect(f.card, sample).isEmpty(), !production);
        EXPECT_EQ(shown<ScheduleDayCell>(f.card, QStringLiteral("schedule-day-2026-05-08"))->input().count, production ? 0 : 1);
        if (!production) {
            clickEntry(f.card, sample);
            ASSERT_EQ(f.opened.size(), 1);
            // An entry without an id can still be opened; the action receives it with an empty id.
            EXPECT_EQ(f.opened.first().id, std::nullopt);
            kestrin::testing::saveScreenshot(f.card, QStringLiteral("schedule-calendar-card-samples"));
        }
    }
}

TEST(ScheduleCalendarCard, LoadingBarAndRefreshWhileARangeLoads)
{
    CardFixture f;
    // Only the month reply is held back, for 500 ms, so the card stays in its loading state long
    // enough to be looked at.
    f.schedule.respondWith(QStringLiteral("month"), [](const FakeRequest &) {
        return after(500, FakeResponse::envelope(json(R"({"days":[]})")));
    });
    // The host is set directly because start() would return only after the loading had ended, too
    // late to see the bar.
    f.card->setHost(scheduleClient(f.server), QStringLiteral("k"), 0);
    EVENTUALLY_TRUE(f.find(QStringLiteral("desktop-schedule-progress")) != nullptr, 2000);
    // Refresh is disabled while the range loads and enabled again once the bar has gone, so a
    // click cannot start a second load meanwhile.
    EXPECT_FALSE(f.card->findChild<QToolButton *>(QStringLiteral("desktop-schedule-refresh"))->isEnabled());
    EVENTUALLY_TRUE(f.find(QStringLiteral("desktop-schedule-progress")) == nullptr, 3000);
    EXPECT_TRUE(f.card->findChild<QToolButton *>(QStringLiteral("desktop-schedule-refresh"))->isEnabled());
}

// A change of an entry is held by the space's ledger, not by the page that sent it: the entry's row
// says so under its title while the answer is out and after it was lost, and clears once a read
// begun after the loss has settled it. Only that row is redrawn; the list is never reset for it.
TEST(ScheduleCalendarCard, ARowShowsItsEntrysHeldChangeAndOnlyThatRowFollowsTheLedger)
{
    CardFixture f;
    Json items = Json::array();
    for (int id = 1; id <= 3; ++id)
        items.push_back(Json{{"id", id}, {"title", "拜访 " + std::to_string(id)}, {"startTime", "2026-05-07T09:30:00"}});
    f.schedule.setDayItems(QStringLiteral("2026-05-07"), items);
    f.schedule.setEvent(2, Json{{"id", 2}, {"title", "拜访 2"}, {"startTime", "2026-05-07T09:30:00"}});
    // Shared between the handler and the test: the handler attaches it to the reply, and the test
    // decides when the connection ends.
    const auto answer = std::make_shared<kestrin::fakes::HeldResponse>();
    f.schedule.respondWith(QStringLiteral("change"), [answer](const FakeRequest &) {
        FakeResponse response;
        response.held = answer;
        return response;
    });
    f.card->setFixedWidth(1000);
    f.start();
    // Taken from the card and not made anew, so that the change is sent through the same client
    // the row belongs to.
    const kestrin::backend::ApiClientPtr client = f.card->state().client();
    auto *list = shown<ScheduleDayList>(f.card, QStringLiteral("desktop-schedule-item-list"));
    ASSERT_NE(list, nullptr);
    // The spies are attached after the first load, so filling the list is not counted among the
    // resets and redraws below.
    QSignalSpy resets(list->entries(), &QAbstractItemModel::modelReset);
    QSignalSpy redrawn(list->entries(), &QAbstractItemModel::dataChanged);
    // The height of the row without a held change, against which it must first grow and later
    // return.
    const int plainHeight = list->entryRect(QStringLiteral("2")).height();
    const auto held = [&](const char *rowKey) { return entryText(f.card, QString::fromLatin1(rowKey), ScheduleDayEntryModel::kHeldRole); };

    auto cancel = cancelScheduleEvent(client, 2, nullptr);
    // Once the held answer is attached, the request has reached the server and the change is truly
    // in flight. The task is not awaited yet, as it could not end.
    EVENTUALLY_TRUE(answer->isAttached(), 3000);
    EXPECT_EQ(held("2"), QStringLiteral("处理中"));
    // The held text stands between the title and the second line. The entry has neither location
    // nor description, so the second line is a placeholder text.
    EXPECT_EQ(entryText(f.card, QStringLiteral("2"), Qt::AccessibleTextRole), QStringLiteral("09:30 拜访 2 处理中 暂无补充说明"));
    EXPECT_EQ(held("1"), QString());
    EXPECT_EQ(held("3"), QString());
    // The held text takes a line of its own. The row's new height is waited for, while the model's
    // text above is already right at once.
    EVENTUALLY_TRUE(list->entryRect(QStringLiteral("2")).height() > plainHeight, 3000);

    answer->cut();
    // A cut connection does not tell whether the server made the change, so the task ends with its
    // own error type and the row says that the result is unknown.
    EXPECT_THROW(waitForTask(std::move(cancel)), kestrin::backend::AnswerLostError);
    EXPECT_EQ(held("2"), QStringLiteral("结果未知，正在核对"));

    // Settles the change under the key of entry 2. The text clears at once in the model, and the
    // row shrinks back afterwards.
    EXPECT_TRUE(waitForTask(checkHeldScheduleChange(client, scheduleChangeKey(2))).has_value());
    EXPECT_EQ(held("2"), QString());
    EVENTUALLY_EQ(list->entryRect(QStringLiteral("2")).height(), plainHeight, 3000);

    EXPECT_EQ(resets.size(), 0);
    ASSERT_EQ(redrawn.size(), 3);  // in flight, unknown, settled
    // The first two arguments of dataChanged are the top left and bottom right index. Both must be
    // row 1, the place of entry 2, so neighbouring rows were not redrawn along with it.
    for (const QList<QVariant> &change : redrawn) {
        EXPECT_EQ(change.at(0).toModelIndex().row(), 1);
        EXPECT_EQ(change.at(1).toModelIndex().row(), 1);
    }
}

}  // namespace schedule_calendar_card_test
