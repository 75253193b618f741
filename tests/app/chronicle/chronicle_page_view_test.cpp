// The chronicle page through the real frame: its entries and back action, the counters, paging by
// scrolling, the error view, the day filter through the calendar sheet, and deleting from a card.
#include "chronicle_view_support.h"

#include "app/backend/change_ledger.h"
#include "app/chronicle/views/day_count_calendar.h"
#include "app/chronicle/views/moment_pictures.h"
#include "support/eventually.h"

#include <QPlainTextEdit>

#include <gtest/gtest.h>

using namespace kestrin::chronicle;
using namespace chronicle_view_testing;

namespace chronicle_page_view_test {

using ChroniclePageView = ChronicleViewTest;

// Works through 45 moments, which arrive in pages of 20, 20 and 5, so the requests must be for
// pages 0, 1 and 2. The same run checks the counters, the end of the list and both ways into the
// page.
TEST_F(ChroniclePageView, OpensFromBothEntriesAndPagesToTheEnd)
{
    // All 45 moments fall on one day, and the page counts that day as today: hence 1 day of
    // traces, 45 in total and 45 for today in the checks below.
    chronicle.setMoments(FakeChronicleBackend::numberedMoments(45));
    chronicle.setRandomMoment(json(R"({"id":9,"title":"海边","content":"风很大，浪很高","occurredAt":"2026-04-02 08:00:00"})"));
    ChroniclePage *page = openChronicle();
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(app.shell()->pageStack()->currentWidget()->objectName(), "desktop-section-page-chronicle");
    EXPECT_EQ(textOf("desktop-chronicle-hero-days"), "1 天痕迹");
    EXPECT_EQ(textOf("desktop-chronicle-hero-total"), "45 条记录");
    EXPECT_EQ(textOf("desktop-chronicle-hero-today"), "今日 45 条");
    EXPECT_EQ(textOf("desktop-chronicle-saved-pill"), "45 条");
    EXPECT_EQ(textOf("desktop-chronicle-date-filter"), "按日期");
    EXPECT_EQ(textOf("desktop-chronicle-random-title"), "海边");
    EXPECT_EQ(textOf("desktop-chronicle-footer"), "上滑加载更多");
    // The weather is filled in after the page is up, so it is polled for. The place is then read
    // at once, which holds only if it is there no later than the weather.
    EVENTUALLY_EQ(textOf("desktop-chronicle-editor-weather"), QStringLiteral("晴 26°C  ↻"), 3000);
    EXPECT_EQ(textOf("desktop-chronicle-editor-place"), "杭州市西湖区  ↻");
    kestrin::testing::saveScreenshot(app.engine->view(), "chronicle-page");

    // The user keeps scrolling to the end while pages arrive.
    EVENTUALLY_TRUE([&] {
        // Scrolling is part of the polled condition because each page that arrives moves the end
        // further down. A single scroll would reach the end of the rows loaded so far and bring in
        // one more page at most.
        scrollToEnd(page);
        return page->state()->moments()->rowCount() == 45;
    }(), 8000);
    EVENTUALLY_EQ(textOf("desktop-chronicle-footer"), QStringLiteral("已显示全部记录"), 5000);
    // Only the cards in view are painted.
    EVENTUALLY_TRUE(page->momentList()->lastPaintedRows() > 0, 3000);
    // The wait above for more than 0 painted rows matters: before the first paint the count could
    // be 0, and this upper bound would pass without proving anything.
    EXPECT_LT(page->momentList()->lastPaintedRows(), 10);
    scrollToEnd(page);
    // Gives an unwanted fourth load time to show itself. Without the pause the row count would be
    // read before an extra page could arrive.
    kestrin::testing::waitToRuleOut(100);
    EXPECT_EQ(page->state()->moments()->rowCount(), 45);  // past the end nothing more is added
    QStringList pages;
    for (const FakeRequest &request : app.backend.requestsTo("/biz/tessel/moments"))
        pages.append(request.query.queryItemValue("pageNumber"));
    // Comparing the whole list checks the order and that no page was asked for twice, and a "3" at
    // the end would mean that the last, short page was not taken as the end.
    EXPECT_EQ(pages, (QStringList{"0", "1", "2"}));

    // "返回个人工作台" goes back to the workbench; the Me entry opens the chronicle too.
    click("desktop-chronicle-back");
    EXPECT_EQ(app.shell()->pageStack()->currentWidget()->objectName(), "desktop-section-page-workbench");
    // The second entry sits in the Me section, so that section has to be switched to before its
    // entry can be shown and clicked.
    app.shell()->switchAppSection(kestrin::ui::AppShellTab::mine);
    EVENTUALLY_TRUE(shown("desktop-me-entry-chronicle"), 3000);
    click("desktop-me-entry-chronicle");
    EVENTUALLY_EQ(app.shell()->pageStack()->currentWidget()->objectName(), QStringLiteral("desktop-section-page-chronicle"), 3000);
}

// A next page that fails says why under the rows shown, and its 重试 asks for the same page.
TEST_F(ChroniclePageView, AFailedNextPageSaysWhyUnderTheRowsAndRetries)
{
    // 30 moments make one full page of 20 and a second of 10, so exactly one next page is left to
    // fail.
    chronicle.setMoments(FakeChronicleBackend::numberedMoments(30));
    ChroniclePage *page = openChronicle();
    ASSERT_NE(page, nullptr);
    // Set after the page has opened, so that the first page loads normally and the failure hits
    // the second one. Set earlier, it would hit the first load and there would be no rows to keep.
    chronicle.failCall(QStringLiteral("moments"), QStringLiteral("记录服务维护中"));
    EVENTUALLY_TRUE([&] {
        scrollToEnd(page);
        return shown("desktop-chronicle-more-error");
    }(), 5000);
    auto *error = find<QWidget>("desktop-chronicle-more-error");
    EXPECT_EQ(error->findChild<QLabel *>("state-view-message")->text(), QStringLiteral("加载更多记录失败：记录服务维护中"));
    EXPECT_EQ(page->state()->moments()->rowCount(), 20);
    EXPECT_TRUE(page->momentList()->isVisible());
    // Must come before the click on retry, or the repeated request would fail in the same way.
    chronicle.clearFailure(QStringLiteral("moments"));
    QTest::mouseClick(error->findChild<QAbstractButton *>("state-view-retry"), Qt::LeftButton);
    // 20 rows kept plus the 10 of the second page. Skipping the failed page or adding the first
    // one again would give a different count.
    EVENTUALLY_EQ(page->state()->moments()->rowCount(), 30, 5000);
    EVENTUALLY_TRUE(!shown("desktop-chronicle-more-error"), 3000);
    EXPECT_EQ(textOf("desktop-chronicle-footer"), QStringLiteral("已显示全部记录"));
}

TEST_F(ChroniclePageView, FailureShowsTheErrorViewAndRetries)
{
    chronicle.failCall(QStringLiteral("overview"), QStringLiteral("记录服务维护中"));
    // Opened with false, unlike in the other tests: the overview call is set to fail, so what
    // appears first is the error view and not the chronicle's content.
    ChroniclePage *page = openChronicle(false);
    ASSERT_NE(page, nullptr);
    EVENTUALLY_TRUE(shown("desktop-chronicle-error"), 5000);
    EXPECT_EQ(find<QWidget>("desktop-chronicle-error")->findChild<QLabel *>("state-view-message")->text(), "记录服务维护中");
    EXPECT_TRUE(find<QWidget>("desktop-chronicle-error")->findChild<QAbstractButton *>("state-view-retry")->isVisible());
    chronicle.clearFailure(QStringLiteral("overview"));
    QTest::mouseClick(find<QWidget>("desktop-chronicle-error")->findChild<QAbstractButton *>("state-view-retry"), Qt::LeftButton);
    // This test sets no moments, so a successful retry leads to the empty view: the pill counts 0,
    // the footer stays hidden and a note stands in the place of the random moment.
    EVENTUALLY_TRUE(shown("desktop-chronicle-empty"), 5000);
    EXPECT_EQ(textOf("desktop-chronicle-saved-pill"), "0 条");
    EXPECT_FALSE(shown("desktop-chronicle-footer"));
    EXPECT_TRUE(shown("desktop-chronicle-random-note"));
}

TEST_F(ChroniclePageView, DayPickedOnTheCalendarFiltersTheList)
{
    // Three moments on 8 May and two on 27 April, numbered from 1 and from 50 so that the two
    // groups do not share numbers. Filtering by the April day must leave 2 of the 5.
    QList<Json> moments = FakeChronicleBackend::numberedMoments(3, 1, QStringLiteral("2026-05-08"));
    moments.append(FakeChronicleBackend::numberedMoments(2, 50, QStringLiteral("2026-04-27")));
    chronicle.setMoments(moments);
    // The counts come in mixed forms on purpose: a plain number, a number as text ("12" is read as
    // 12), text that is no number ("x" is read as 0), a zero, and 120 for a wide badge. They are
    // set apart from the moments, so 27 April has moments but no count.
    chronicle.setCalendarCounts(json(R"({"2026-05-08":3,"2026-05-01":"12","2026-05-02":"x","2026-05-03":0,"2026-05-04":120})"));
    // Keeps the month's answer out for 300 ms, long enough to look at the loading state. With an
    // immediate answer the checks on the arrows and the hidden grid could come too late.
    chronicle.setDelay(QStringLiteral("calendar"), 300);
    ChroniclePage *page = openChronicle();
    ASSERT_NE(page, nullptr);

    click("desktop-chronicle-date-filter");
    EVENTUALLY_TRUE(shown("desktop-chronicle-calendar"), 3000);
    // While the month loads the arrows are off and the grid hidden.
    EXPECT_FALSE(find<QAbstractButton>("desktop-chronicle-calendar-previous")->isEnabled());
    EXPECT_FALSE(shown("desktop-chronicle-calendar-grid"));
    EVENTUALLY_TRUE(shown("desktop-chronicle-calendar-grid"), 3000);
    EXPECT_EQ(textOf("desktop-chronicle-calendar-month"), "2026年5月");
    auto *calendar = find<DayCountCalendar>("desktop-chronicle-calendar");
    EXPECT_EQ(calendar->countOf(QDate(2026, 5, 1)), 12);
    EXPECT_EQ(calendar->countOf(QDate(2026, 5, 2)), 0);
    // The grid runs from Monday 27 April; a one-digit badge is the minimum pill, 120 widens it.
    auto *first = find<CalendarDayCell>("desktop-chronicle-calendar-day-2026-04-27");
    ASSERT_NE(first, nullptr);
    auto *eighth = find<CalendarDayCell>("desktop-chronicle-calendar-day-2026-05-08");
    EXPECT_EQ(eighth->badgeRect().size(), QSize(15, 15));
    // QRect counts its right edge as left + width - 1, and the cell's own last pixel is at width -
    // 1. A right edge at width + 1 and a top at -2 therefore mean that the badge sticks out of the
    // cell by 2 pixels on both sides; at 15 pixels wide it starts at width - 13.
    EXPECT_EQ(eighth->badgeRect().topRight(), QPoint(eighth->width() + 1, -2));
    EXPECT_GT(find<CalendarDayCell>("desktop-chronicle-calendar-day-2026-05-04")->badgeRect().width(), 15);
    QTest::qWait(50);  // the sheet takes the grid's height
    kestrin::testing::saveScreenshot(app.engine->view(), "chronicle-calendar");

    // A grey day of the neighbouring month answers too.
    QTest::mouseClick(first, Qt::LeftButton);
    EVENTUALLY_EQ(textOf("desktop-chronicle-saved-pill"), QStringLiteral("2026-04-27"), 5000);
    EVENTUALLY_EQ(page->state()->moments()->rowCount(), 2, 5000);
    EXPECT_EQ(textOf("desktop-chronicle-date-filter"), "查看全部");
    // The filter narrows the list and changes the pill, but the total at the top still counts all
    // 5 moments.
    EXPECT_EQ(textOf("desktop-chronicle-hero-total"), "5 条记录");
    EXPECT_EQ(app.backend.requestsTo("/biz/tessel/calendar")[0].query.queryItemValue("month"), "2026-05");
    // The last request is the one to look at, since opening the page had already asked for the
    // unfiltered list.
    EXPECT_EQ(app.backend.requestsTo("/biz/tessel/moments").last().query.queryItemValue("date"), "2026-04-27");

    click("desktop-chronicle-date-filter");  // "查看全部"
    EVENTUALLY_EQ(textOf("desktop-chronicle-saved-pill"), QStringLiteral("5 条"), 5000);
    EXPECT_EQ(page->state()->moments()->rowCount(), 5);
    EXPECT_EQ(textOf("desktop-chronicle-hero-total"), "5 条记录");
    // Showing everything again leaves the date out of the query altogether; an empty date would
    // still count as a query item here.
    EXPECT_FALSE(app.backend.requestsTo("/biz/tessel/moments").last().query.hasQueryItem("date"));
}

TEST_F(ChroniclePageView, CalendarStepsAcrossTheYearAndCancels)
{
    // Has to exist before the page opens, because the calendar starts at the current month.
    // January makes one step back cross the year, from 2026-01 to 2025-12. The object lives until
    // the end of the test.
    kestrin::ui::ClockOverride january{QDateTime(QDate(2026, 1, 15), QTime(9, 0))};
    // Not cleared during the test, so December fails just as January does, and stepping has to
    // work without any counts.
    chronicle.failCall(QStringLiteral("calendar"), QStringLiteral("x"));
    ChroniclePage *page = openChronicle();
    ASSERT_NE(page, nullptr);
    click("desktop-chronicle-date-filter");
    EVENTUALLY_TRUE(shown("desktop-chronicle-calendar-grid"), 3000);  // a failed month shows without counts
    EXPECT_EQ(find<DayCountCalendar>("desktop-chronicle-calendar")->countOf(QDate(2026, 1, 15)), 0);
    click("desktop-chronicle-calendar-previous");
    EVENTUALLY_EQ(textOf("desktop-chronicle-calendar-month"), QStringLiteral("2025年12月"), 3000);
    // The arrows are off while a month loads, so an enabled arrow shows that the failed load has
    // ended. The request for December can then be read as the last one.
    EVENTUALLY_TRUE(find<QAbstractButton>("desktop-chronicle-calendar-next")->isEnabled(), 3000);
    EXPECT_EQ(app.backend.requestsTo("/biz/tessel/calendar").last().query.queryItemValue("month"), "2025-12");
    EXPECT_NE(find("desktop-chronicle-calendar-day-2025-12-01"), nullptr);
    click("desktop-chronicle-calendar-cancel");
    // Cancelling removes the calendar from the widgets, not at once but soon after, hence the
    // poll. The filter must then still be unset.
    EVENTUALLY_TRUE(find("desktop-chronicle-calendar") == nullptr, 3000);
    EXPECT_EQ(page->state()->dateFilter(), std::nullopt);
}

TEST_F(ChroniclePageView, LeavingWhileASaveWaitsStillSavesAndTells)
{
    chronicle.setMoments(FakeChronicleBackend::numberedMoments(1));
    // Saving waits for the position, so this delay of 1.5 s keeps the save pending while the test
    // looks at the editor, opens a menu and leaves the page.
    position->delayMs = 1500;  // the position takes its time
    ChroniclePage *page = openChronicle();
    ASSERT_NE(page, nullptr);
    auto *content = find<QPlainTextEdit>("desktop-chronicle-editor-content");
    content->setPlainText(QStringLiteral("今天路过河边"));
    click("desktop-chronicle-editor-save");
    EXPECT_EQ(textOf("desktop-chronicle-editor-save"), "保存中");
    // While it saves the editor takes no more text and no other moment.
    EXPECT_TRUE(content->isReadOnly());
    EXPECT_FALSE(find<QAbstractButton>("desktop-chronicle-editor-mood")->isEnabled());
    page->showMomentMenu(0, page->mapToGlobal(QPoint(40, 40)));
    QMenu *menu = shownMomentMenu();
    ASSERT_NE(menu, nullptr);
    EXPECT_FALSE(menu->actions()[0]->isEnabled());
    menu->close();

    click("desktop-chronicle-back");
    EXPECT_EQ(app.shell()->pageStack()->currentWidget()->objectName(), "desktop-section-page-workbench");
    // Shows that nothing had been sent when the page was left. Without this check the save could
    // have finished earlier, and the test would say nothing about leaving in the middle of it.
    EXPECT_TRUE(chronicle.savedBodies().isEmpty());
    EVENTUALLY_EQ(chronicle.savedBodies().size(), 1, 5000);
    EXPECT_EQ(chronicle.savedBodies()[0]["content"], "今天路过河边");
    EVENTUALLY_TRUE(snacks.takeShown(QStringLiteral("已刻入编年史。")), 3000) << snacks.shownList().toStdString();
}

TEST_F(ChroniclePageView, DeleteAsksFirstAndToldWhenItFails)
{
    chronicle.setMoments(FakeChronicleBackend::numberedMoments(2));
    ChroniclePage *page = openChronicle();
    ASSERT_NE(page, nullptr);
    MomentListView *list = page->momentList();
    // Opens the menu of the first card and triggers its second action, delete. An ASSERT inside a
    // lambda ends the lambda and not the test, so each caller checks the dialog for null before
    // using it.
    const auto chooseDelete = [&] {
        clickCard(list, 0, list->cardLayout(0).more.center());
        QMenu *menu = shownMomentMenu();
        ASSERT_NE(menu, nullptr);
        EXPECT_EQ(menu->actions()[0]->text(), "编辑");
        // trigger() runs the action without a click, which leaves the popup open; it is closed by
        // hand on the next line.
        menu->actions()[1]->trigger();
        menu->close();
    };
    chooseDelete();
    auto *dialog = kestrin::frame::shell_testing::waitForTopLevel("desktop-chronicle-delete-confirm");
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->findChild<QLabel *>("desktop-chronicle-delete-confirm-title")->text(), "删除这条记录？");
    QTest::mouseClick(dialog->findChild<QAbstractButton *>("desktop-chronicle-delete-confirm-cancel"), Qt::LeftButton);
    kestrin::testing::waitToRuleOut(100);
    // Row 0 is the moment with id 1, so a delete sent in spite of the cancel would turn up under
    // this path.
    EXPECT_TRUE(app.backend.requestsTo("/biz/tessel/moments/1").isEmpty());

    chooseDelete();
    dialog = kestrin::frame::shell_testing::waitForTopLevel("desktop-chronicle-delete-confirm");
    ASSERT_NE(dialog, nullptr);
    // Counted just before confirming, so that the reload after the delete shows as exactly one
    // more, whatever was requested earlier.
    const qsizetype overviews = app.backend.requestsTo("/biz/tessel/overview").size();
    QTest::mouseClick(dialog->findChild<QAbstractButton *>("desktop-chronicle-delete-confirm-confirm"), Qt::LeftButton);
    EVENTUALLY_EQ(app.backend.requestsTo("/biz/tessel/moments/1").size(), 1, 3000);
    EVENTUALLY_EQ(app.backend.requestsTo("/biz/tessel/overview").size(), overviews + 1, 3000);

    chronicle.failCall(QStringLiteral("delete"), QStringLiteral("记录不存在"));
    // The successful delete has started a reload. The list must be back on screen before the first
    // card can be clicked again.
    EVENTUALLY_TRUE(shown("desktop-chronicle-scroll"), 3000);
    chooseDelete();
    dialog = kestrin::frame::shell_testing::waitForTopLevel("desktop-chronicle-delete-confirm");
    ASSERT_NE(dialog, nullptr);
    QTest::mouseClick(dialog->findChild<QAbstractButton *>("desktop-chronicle-delete-confirm-confirm"), Qt::LeftButton);
    EVENTUALLY_TRUE(snacks.takeShown(QStringLiteral("记录不存在")), 3000) << snacks.shownList().toStdString();
    // A failed delete shows its message and does not reload, so the count stays where the
    // successful one left it.
    EXPECT_EQ(app.backend.requestsTo("/biz/tessel/overview").size(), overviews + 1);
}

// A delete is held by the signed-in space, not by the page that sent it: while its answer is out the
// moment's card says so (and is read out so), its menu offers neither an edit nor a delete, a page
// opened again meanwhile shows the same, and after the answer was lost only a load begun after the
// loss frees the moment.
TEST_F(ChroniclePageView, AMomentWhoseDeleteIsHeldSaysSoOnEveryPageAndOffersNoSecondChange)
{
    chronicle.setMoments(FakeChronicleBackend::numberedMoments(2));
    // Shared between the test and the handler: the handler attaches it to the response, and the
    // test later decides when and how that response ends.
    const auto answer = std::make_shared<kestrin::fakes::HeldResponse>();
    app.backend.handle("DELETE", QStringLiteral("/biz/tessel/moments/1"), [answer](const FakeRequest &) {
        kestrin::fakes::FakeResponse response;
        response.held = answer;
        return response;
    });
    ChroniclePage *page = openChronicle();
    ASSERT_NE(page, nullptr);
    EVENTUALLY_EQ(page->momentList()->model()->rowCount(), 2, 3000);
    clickCard(page->momentList(), 0, page->momentList()->cardLayout(0).more.center());
    QMenu *menu = shownMomentMenu();
    ASSERT_NE(menu, nullptr);
    menu->actions()[1]->trigger();
    menu->close();
    auto *dialog = kestrin::frame::shell_testing::waitForTopLevel("desktop-chronicle-delete-confirm");
    ASSERT_NE(dialog, nullptr);
    QTest::mouseClick(dialog->findChild<QAbstractButton *>("desktop-chronicle-delete-confirm-confirm"), Qt::LeftButton);
    // Waits until the request has reached the backend and is being held there. From here on the
    // delete is certainly under way, and the held state can be checked.
    EVENTUALLY_TRUE(answer->isAttached(), 3000);

    // Checks one page for the held state: the first moment's spoken text ends with the reason and
    // both its menu actions are disabled and carry it, while the second moment is unchanged. The
    // page is a parameter because the test checks a reopened one too.
    const auto expectHeld = [&](ChroniclePage *shownPage, const QString &held) {
        MomentListModel *moments = shownPage->state()->moments();
        EXPECT_EQ(moments->index(0).data(Qt::AccessibleTextRole).toString(),
                  QStringLiteral("2026-05-08，片刻 1，第 1 条记录，平静，日常，") + held);
        EXPECT_EQ(moments->index(1).data(Qt::AccessibleTextRole).toString(), QStringLiteral("2026-05-08，片刻 2，第 2 条记录，平静，日常"));
        shownPage->showMomentMenu(0, shownPage->mapToGlobal(QPoint(40, 40)));
        QMenu *heldMenu = shownMomentMenu();
        ASSERT_NE(heldMenu, nullptr);
        EXPECT_EQ(heldMenu->actions()[0]->text(), QStringLiteral("编辑（") + held + QStringLiteral("）"));
        EXPECT_EQ(heldMenu->actions()[1]->text(), QStringLiteral("删除（") + held + QStringLiteral("）"));
        EXPECT_FALSE(heldMenu->actions()[0]->isEnabled());
        EXPECT_FALSE(heldMenu->actions()[1]->isEnabled());
        heldMenu->close();
    };
    expectHeld(page, kestrin::backend::kChangeInFlightText);
    // Goes past the disabled menu straight to the page's state, which must refuse the edit as well
    // and tell the user why.
    page->state()->startEditingMoment(page->state()->moments()->moment(0));
    EXPECT_FALSE(page->state()->editingId().has_value());
    EXPECT_TRUE(snacks.takeShown(kestrin::backend::kChangeHeldInFlightText)) << snacks.shownList().toStdString();

    // The page is left and opened again while the answer is out.
    click("desktop-chronicle-back");
    click("desktop-home-chronicle");
    // The page is looked up again on each poll, since the old pointer belongs to the page that was
    // left. The lookup gives null until the new page exists, and the && keeps it from being used
    // before that.
    EVENTUALLY_TRUE((page = find<ChroniclePage>("desktop-chronicle-page")) && page->state()->moments()->rowCount() == 2, 5000);
    expectHeld(page, kestrin::backend::kChangeInFlightText);

    // The answer is lost, and the load that follows fails: the outcome stays unknown.
    chronicle.failCall(QStringLiteral("overview"), QStringLiteral("服务忙"));
    answer->cut();
    EVENTUALLY_EQ(page->state()->moments()->index(0).data(MomentListModel::HeldRole).toString(),
                  kestrin::backend::kChangeOutcomeUnknownText, 3000);
    // Waits for the failing load to end, so that the next check shows the state it left behind and
    // not the one before it.
    EVENTUALLY_TRUE(!page->state()->loading(), 3000);
    expectHeld(page, kestrin::backend::kChangeOutcomeUnknownText);

    // A load begun now shows the moment still there: it is free again.
    chronicle.clearFailure(QStringLiteral("overview"));
    // Returns once the load has finished, so the held text can be read directly afterwards without
    // polling.
    waitForTask(page->state()->loadChronicle());
    EXPECT_EQ(page->state()->moments()->index(0).data(MomentListModel::HeldRole).toString(), QString());
    page->showMomentMenu(0, page->mapToGlobal(QPoint(40, 40)));
    menu = shownMomentMenu();
    ASSERT_NE(menu, nullptr);
    EXPECT_EQ(menu->actions()[1]->text(), QStringLiteral("删除"));
    EXPECT_TRUE(menu->actions()[1]->isEnabled());
    menu->close();
    // One delete request in the whole test: reopening the page, losing the answer and loading
    // again did not send it a second time.
    EXPECT_EQ(app.backend.requestsTo("/biz/tessel/moments/1").size(), 1);
}

}  // namespace chronicle_page_view_test

namespace chronicle_pictures_settle {

// Picture loads started by the last painted cards finish before the program ends, so none is
// left suspended (and reported as leaked) at exit.
class PicturesSettle : public ::testing::Environment
{
public:
    // Runs after all tests of the program. It polls for up to 5 s until no picture is loading, and
    // a timeout counts as a failure of the run.
    void TearDown() override
    {
        EXPECT_TRUE(kestrin::testing::waitFor([] { return !kestrin::chronicle::MomentPictures::instance().loading(); }, 5000));
    }
};

// Registered while static objects are initialised, which is before the tests are run. The variable
// exists to make that call happen; googletest takes ownership of the object, so it must not be
// deleted here.
const ::testing::Environment *const kPicturesSettle = ::testing::AddGlobalTestEnvironment(new PicturesSettle);

}  // namespace chronicle_pictures_settle
