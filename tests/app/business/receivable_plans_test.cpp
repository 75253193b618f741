// Receivable-plan drafts: the value helpers, the row operations and check, the sync over the fake
// backend, and the plan section on screen.
#include "app/business/shared/receivable_plan_section.h"
#include "app/business/shared/form_date_fields.h"
#include "app/ui/format/clock.h"
#include "parties_test_support.h"

#include <QCalendarWidget>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>

using namespace kestrin::business;
using namespace kestrin::business::testing;

namespace {
// The parsed value is dereferenced without a check, so pass only literals that Quantity::parse
// accepts.
Quantity q(const char *text) { return *Quantity::parse(text); }
}  // namespace

// Business money is exact: rounded half away from zero to cents once, where it is written.
TEST(PlanValues, RoundingAmountTextsAndDates)
{
    struct RoundCase { const char *value; const char *sent; };
    // 1.005 and 2.675 have no exact double and lie just below the half cent, so a round through
    // double would give 1.00 and 2.67. The pair 0.125 and -0.125 shows that the sign does not
    // change the direction away from zero. "1200.0" shows that a whole amount is still written as
    // a JSON floating-point number.
    const RoundCase rounds[] = {{"1.005", "1.01"}, {"0.125", "0.13"}, {"12.3456", "12.35"}, {"2.675", "2.68"},
                                {"-0.125", "-0.13"}, {"1000000.005", "1000000.01"}, {"1200", "1200.0"}};
    for (const RoundCase &c : rounds)
        EXPECT_EQ(centsJson(q(c.value)).dump(), c.sent) << c.value;
    // Reading keeps the third decimal: 2.675 stays 2.675 until centsJson writes it. A value that
    // is no number reads as 0 instead of failing.
    EXPECT_EQ(readFormAmount(Json::parse("2.675")).shortestText(), "2.675");
    EXPECT_EQ(readFormAmount(Json("x")).shortestText(), "0");

    struct TextCase { const char *value; const char *input; const char *plan; const char *formatted; };
    // One value has three texts. The input text is cut to cents without trailing zeros and is
    // blank for 0; the plan text keeps its digits; the formatted text has two decimals. So 3.14159
    // gives 3.14, 3.14159 and 3.14, while 1200.5 gives 1200.5, 1200.5 and 1200.50.
    const TextCase texts[] = {{"0", "", "0", "0.00"}, {"1200", "1200", "1200", "1200.00"}, {"1200.5", "1200.5", "1200.5", "1200.50"},
                              {"3.14159", "3.14", "3.14159", "3.14"}, {"1.0", "1", "1", "1.00"}, {"2.675", "2.68", "2.675", "2.68"}};
    for (const TextCase &c : texts) {
        EXPECT_EQ(formatAmountInput(q(c.value)), c.input) << c.value;
        EXPECT_EQ(planAmountText(q(c.value)), c.plan) << c.value;
        EXPECT_EQ(formatTwoDecimals(q(c.value)), c.formatted) << c.value;
    }

    // Typed text by the shared rule; the fallback stands for what it refuses.
    struct ParseCase { const char *text; const char *value; };
    // The fallback is -1 so that a refusal can be told from blank text, which counts as 0.
    // Grouping commas and full-width digits are accepted; exponents and a third decimal are
    // refused, so "1.005" is not quietly rounded to a cent.
    const ParseCase parses[] = {{"", "0"},          {"  ", "0"},          {" 12.5 ", "12.5"}, {"1,000", "1000"}, {"abc", "-1"},
                                {"NaN", "-1"},      {"Infinity", "-1"},   {"1e2", "-1"},      {"1.005", "-1"},   {"１２", "12"}};
    for (const ParseCase &c : parses)
        EXPECT_EQ(parseFormNumberOr(QString::fromUtf8(c.text), q("-1")).shortestText(), c.value) << c.text;

    // The year is padded to four digits, which keeps the yyyy-MM-dd shape for years before 1000.
    EXPECT_EQ(formatFormDate(QDate(987, 3, 5)), "0987-03-05");
    EXPECT_EQ(formatFormDate(QDate(2026, 12, 1)), "2026-12-01");
    EXPECT_EQ(parseFormDate("2026-04-19"), QDate(2026, 4, 19));
    // Outer spaces and everything after the date are dropped, so a stored timestamp can fill a
    // date field. Other date layouts give no date, as the last line shows.
    EXPECT_EQ(parseFormDate(" 2026-04-19T23:59:00+08:00 "), QDate(2026, 4, 19));
    EXPECT_FALSE(parseFormDate(""));
    EXPECT_FALSE(parseFormDate("19/04/2026"));
}

TEST(PlanDrafts, OperationsAndTheCheckInOrder)
{
    ReceivablePlanDrafts drafts;
    // Fresh drafts hold no row at all, and that message comes before any comparison with the
    // amount. The reset below supplies the first row, under key 0.
    EXPECT_EQ(drafts.checkMessage(q("100")), "请至少填写一条首版回款计划");
    drafts.resetFirstReceivablePlans();
    drafts.addPlanRow();
    ASSERT_EQ(drafts.rows().size(), 2);
    EXPECT_EQ(drafts.rows()[1].rowKey, 1);
    const int second = drafts.rows()[1].rowKey;
    // Rows are addressed by rowKey, not by position. The callback gets the current row and returns
    // its replacement; copyPlanDraft changes only what it is given, so the date stays empty here.
    drafts.updatePlanRow(second, [](const ReceivablePlanDraft &r) { return copyPlanDraft(r, q("100")); });
    EXPECT_EQ(drafts.checkMessage(q("1000")), "第 1 条回款计划金额必须大于 0");  // the amount before the date, the first row first
    drafts.updatePlanRow(0, [](const ReceivablePlanDraft &r) { return copyPlanDraft(r, q("50")); });
    EXPECT_EQ(drafts.checkMessage(q("1000")), "请选择第 1 条回款计划日期");
    // nullopt for the amount means "leave it", so row 0 keeps its 50 and gains a date. With 950 in
    // the second row the total is 50 + 950 = 1000.
    drafts.updatePlanRow(0, [](const ReceivablePlanDraft &r) { return copyPlanDraft(r, std::nullopt, QDate(2026, 5, 1)); });
    drafts.updatePlanRow(second, [](const ReceivablePlanDraft &r) { return copyPlanDraft(r, q("950"), QDate(2026, 6, 1)); });
    EXPECT_FALSE(drafts.checkMessage(q("1000")));  // exactly the amount
    EXPECT_FALSE(drafts.plansExceedAmount(q("1000")));
    // The total is now 50 + 950.01 = 1000.01. Both rows have an amount and a date, so the check
    // gets past the row messages and reaches the total.
    drafts.updatePlanRow(second, [](const ReceivablePlanDraft &r) { return copyPlanDraft(r, q("950.01")); });
    EXPECT_EQ(drafts.checkMessage(q("1000")), "首版回款计划总金额不能大于合同金额");
    EXPECT_EQ(drafts.checkMessage(Quantity{}), "首版回款计划总金额不能大于合同金额");  // an empty amount counts as 0
    // 2000 - 1000.01 leaves 999.99. Against 10 the plain figure stops at 0, while the signed one
    // goes below zero, so use signedUnplannedAmount to detect an excess.
    EXPECT_EQ(drafts.unplannedAmount(q("2000")).shortestText(), "999.99");
    EXPECT_EQ(drafts.unplannedAmount(q("10")).shortestText(), "0");
    EXPECT_EQ(drafts.signedUnplannedAmount(q("1000")).shortestText(), "-0.01");  // a cent over is over

    // Switched off: no check; rows kept and back when switched on.
    drafts.setPlansEnabled(false);
    // An empty amount was refused just above with the same rows; the switch alone makes it pass.
    EXPECT_FALSE(drafts.checkMessage(Quantity{}));
    drafts.setPlansEnabled(true);
    EXPECT_EQ(drafts.rows().size(), 2);

    // The last argument clears the date and wins over a date passed in the same call. It is needed
    // because nullopt already means "unchanged".
    EXPECT_TRUE(copyPlanDraft(drafts.rows()[0], std::nullopt, QDate(2026, 1, 1), true).planDate == std::nullopt);
    drafts.removePlanRow(0);
    drafts.removePlanRow(second);
    ASSERT_EQ(drafts.rows().size(), 1);  // the last removed: one new empty row
    // The replacement row gets key 2, not a freed 0 or 1, so a key held for a removed row cannot
    // match a new one.
    EXPECT_EQ(drafts.rows()[0].rowKey, 2);

    // Stored plans replace the rows that were there. The second record has no id, so it becomes a
    // row but adds nothing to existingPlanIds.
    drafts.takeStoredPlans({json(R"({"id":11,"planAmount":"100","planDate":"2026-04-19","receivedAmount":120})"), json(R"({"planAmount":5})")});
    EXPECT_EQ(drafts.existingPlanIds(), QList<qint64>{11});
    EXPECT_EQ(drafts.rows()[0].planDate, QDate(2026, 4, 19));
    // Outstanding is plan less received, held at 0: 100 - 120 gives 0.0, not -20. The dump is
    // compared as text, so key order and the ".0" endings count too. A contract source puts its
    // own id, 5, in contractId as well.
    EXPECT_EQ(receivablePlanBody(drafts.rows()[0], ReceivablePlanSource::contract(5, 7)).dump(),
              R"({"id":11,"sourceType":"CONTRACT","sourceId":5,"contractId":5,"partyId":7,"planAmount":100.0,"planDate":"2026-04-19","receivedAmount":120.0,"outstandingAmount":0.0})");
    // A row without an id leaves the key out entirely, while a missing date or contract is written
    // as null.
    EXPECT_EQ(receivablePlanBody(drafts.rows()[1], ReceivablePlanSource::project(9, std::nullopt, 7)).dump(),
              R"({"sourceType":"PROJECT","sourceId":9,"contractId":null,"partyId":7,"planAmount":5.0,"planDate":null,"receivedAmount":0.0,"outstandingAmount":5.0})");
}

TEST(PlanSync, DeletesThenWritesInRowOrderAndCountsFailures)
{
    FakePartiesBackend server;
    server.plans = {json(R"({"id":11,"sourceType":1,"sourceId":5,"contractId":5,"planAmount":100,"planDate":"2026-01-01"})"),
                    json(R"({"id":12,"sourceType":1,"sourceId":5,"contractId":5,"planAmount":200,"planDate":"2026-02-01"})"),
                    json(R"({"id":13,"sourceType":1,"sourceId":5,"contractId":5,"planAmount":300,"planDate":"2026-03-01"})")};
    PartiesHost host(server);
    auto client = host.session->newClient();
    const auto source = ReceivablePlanSource::contract(5, 7);
    ReceivablePlanDrafts drafts;
    drafts.takeStoredPlans(waitForTask(fetchReceivablePlans(client, source)));
    // The query names the source type by number, whereas the written body uses the word CONTRACT.
    EXPECT_EQ(server.requests().last().rawTarget,
              "/harbor/biz/receivable-plan/page?current=1&size=100&sourceType=1&sourceId=5&contractId=5");
    ASSERT_EQ(drafts.existingPlanIds(), (QList<qint64>{11, 12, 13}));
    // Plan 12 leaves and a row without an id joins, so the sync has one delete, two updates and
    // one create to send.
    drafts.removePlanRow(drafts.rows()[1].rowKey);
    drafts.addPlanRow();
    drafts.updatePlanRow(drafts.rows().last().rowKey, [](const ReceivablePlanDraft &r) { return copyPlanDraft(r, Quantity{50, 0}, QDate(2026, 4, 1)); });

    // Clears the load's own request, so the list below holds the sync alone.
    server.clearRequests();
    PlanSyncResult result = waitForTask(syncReceivablePlanDrafts(client, drafts, source, FormChangeScope::opened()));
    EXPECT_TRUE(result.allSynced);
    QStringList calls;
    for (const auto &request : server.requests()) {
        const Json body = request.json();
        // Each request becomes "METHOD path id". The is_object guard is needed because value()
        // throws on JSON that is not an object; a create has no id and shows null as well.
        calls.append(QString::fromLatin1(request.method) + " " + request.path + " "
                     + QString::fromStdString(body.is_object() ? body.value("id", Json()).dump() : "null"));
    }
    EXPECT_EQ(calls, (QStringList{"POST /harbor/biz/receivable-plan/12/delete null", "PUT /harbor/biz/receivable-plan 11",
                                  "PUT /harbor/biz/receivable-plan 13", "POST /harbor/biz/receivable-plan null"}));
    EXPECT_TRUE(server.requests()[0].body.isEmpty());

    // Two failures out of five requests.
    ReceivablePlanDrafts again;
    // Removing 21 and adding two rows makes five requests: one delete, two PUTs and two POSTs.
    again.takeStoredPlans({json(R"({"id":21})"), json(R"({"id":22})"), json(R"({"id":23})")});
    again.removePlanRow(again.rows()[0].rowKey);
    again.addPlanRow();
    again.addPlanRow();
    // The first sync used plan requests 1 to 4, and clearRequests does not restart that count.
    // Here 5 is the delete, 6 and 7 the PUTs, 8 and 9 the POSTs, so one update and one create
    // fail.
    server.failingPlanRequests = {6, 8};  // the plan requests are counted from the first: this pass is 5 to 9
    server.clearRequests();
    result = waitForTask(syncReceivablePlanDrafts(client, again, source, FormChangeScope::opened()));
    // All five go out, so a failed write does not stop those after it. The rows have no amount or
    // date and are sent anyway: a caller that wants them refused must use checkMessage first.
    EXPECT_EQ(server.requestCount(), 5);
    EXPECT_FALSE(result.allSynced);
    EXPECT_EQ(result.failureCount, 2);

    // Nothing is sent with the switch off, without a party, or after a failed load.
    server.clearRequests();
    again.setPlansEnabled(false);
    // Having nothing to send counts as synced, so allSynced alone does not prove that a plan was
    // written.
    EXPECT_TRUE(waitForTask(syncReceivablePlanDrafts(client, again, source, FormChangeScope::opened())).allSynced);
    // The switch goes back on so that the missing party is the only thing holding back the next
    // call.
    again.setPlansEnabled(true);
    EXPECT_TRUE(waitForTask(syncReceivablePlanDrafts(client, again, ReceivablePlanSource::contract(5, std::nullopt), FormChangeScope::opened())).allSynced);
    again.markLoadFailed();
    EXPECT_TRUE(waitForTask(syncReceivablePlanDrafts(client, again, source, FormChangeScope::opened())).allSynced);
    EXPECT_EQ(server.requestCount(), 0);
}

TEST(PlanSection, InputsStayWithTheirRowsAndTheSummaryWarns)
{
    FakePartiesBackend server;
    PartiesHost host(server);
    Quantity amount{100, 0};
    // The section asks for the amount through the callback and does not get it as a fixed value.
    // At 100 it is the limit for the totals below.
    auto *section = new ReceivablePlanSection({}, false, [&] { return amount; });
    host.push(section);
    section->drafts().resetFirstReceivablePlans();
    // Rows changed through drafts() reach the screen at the next refresh().
    section->refresh();
    EXPECT_FALSE(findIn<QPushButton>(section, "plan-remove-0")->isEnabled());  // one row: no delete
    QTest::mouseClick(findIn<QPushButton>(section, "business-plan-add"), Qt::LeftButton);
    auto *second = findIn<QLineEdit>(section, "plan-amount-1");
    ASSERT_NE(second, nullptr);
    // The keys arrive one by one, so the row has already taken 1 and then 12 when the x makes the
    // text unreadable.
    QTest::keyClicks(second, "12x");  // unparsable: the row keeps 12, the text stays
    EXPECT_EQ(section->drafts().rows()[1].planAmount.shortestText(), "12");
    // 95 + 12 is already over 100, yet no warning may show while the other input still reads 12x.
    QTest::keyClicks(findIn<QLineEdit>(section, "plan-amount-0"), "95");
    // While a row does not read, no total is shown from the figure typed before it.
    EXPECT_FALSE(findIn<QLabel>(section, "business-plan-warning")->isVisible());
    EXPECT_EQ(findIn<QLabel>(section, "business-plan-total")->text(), "计划总金额：-");
    EXPECT_EQ(findIn<QLabel>(section, "business-plan-unplanned")->text(), "未规划金额：-");
    // Removing the x leaves 12, so the total becomes 95 + 12 = 107. The unplanned figure stops at
    // 0.00, and the excess shows only through the warning.
    QTest::keyClick(second, Qt::Key_Backspace);
    EXPECT_TRUE(findIn<QLabel>(section, "business-plan-warning")->isVisible());
    EXPECT_EQ(findIn<QLabel>(section, "business-plan-total")->text(), "计划总金额：107.00");
    EXPECT_EQ(findIn<QLabel>(section, "business-plan-unplanned")->text(), "未规划金额：0.00");

    QTest::mouseClick(findIn<QPushButton>(section, "plan-remove-0"), Qt::LeftButton);
    kestrin::testing::waitToRuleOut(10);
    EXPECT_EQ(findIn<QLineEdit>(section, "plan-amount-0"), nullptr);
    // It must be the same widget, not an equal one: rebuilding the inputs on a removal would lose
    // the user's text, cursor and focus. The object name follows the row key, so it stays
    // plan-amount-1 although the row is now first.
    ASSERT_EQ(findIn<QLineEdit>(section, "plan-amount-1"), second);
    EXPECT_EQ(second->text(), "12");
    EXPECT_FALSE(findIn<QLabel>(section, "business-plan-warning")->isVisible());

    // A stored amount of 0 loads as an empty input; a failed load locks the section off.
    section->drafts().takeStoredPlans({json(R"({"id":3,"planAmount":0})")});
    section->refresh();
    // Keys 0 and 1 are used up, so the loaded row is plan-amount-2.
    EXPECT_EQ(findIn<QLineEdit>(section, "plan-amount-2")->text(), "");
    section->drafts().markLoadFailed();
    section->refresh();
    EXPECT_TRUE(findIn<QLabel>(section, "business-plan-load-failed")->isVisible());
    EXPECT_FALSE(findIn<QCheckBox>(section, "business-plan-switch")->isEnabled());
    EXPECT_FALSE(findIn<QCheckBox>(section, "business-plan-switch")->isChecked());
}

TEST(PlanSection, ContractDatePickerRangeFollowsTheClock)
{
    FakePartiesBackend server;
    PartiesHost host(server);
    // The fixed clock makes the range predictable: 2026 gives 1 January ten years back and 1
    // January twenty years ahead.
    kestrin::ui::ClockOverride clock(QDateTime(QDate(2026, 7, 1), QTime(9, 0)));
    auto *field = host.push(new DateFieldView(QStringLiteral("签约日期"), true));
    // The outer optional says whether the picker has ended, the inner one which date it returned.
    // One level could not tell "still open" from "cancelled".
    std::optional<std::optional<QDate>> picked;
    // The lambda has a name because its captures live in the lambda object, which must outlast the
    // suspended coroutine.
    auto run = [&]() -> QCoro::Task<> { picked = co_await pickContractDate(field, std::nullopt); };
    // The returned task is dropped on purpose: a QCoro task starts at once and runs on through the
    // event loop, so the test can go on to work the dialog.
    run();
    QWidget *dialog = nullptr;
    ASSERT_TRUE(kestrin::testing::waitFor([&] {
        for (QWidget *w : QApplication::topLevelWidgets())
            if (w->objectName() == "date-picker-dialog" && w->isVisible())
                dialog = w;
        return dialog != nullptr;
    }, 2000));
    auto *calendar = dialog->findChild<QCalendarWidget *>("date-picker-calendar");
    ASSERT_NE(calendar, nullptr);
    EXPECT_EQ(calendar->minimumDate(), QDate(2016, 1, 1));
    EXPECT_EQ(calendar->maximumDate(), QDate(2046, 1, 1));
    EXPECT_EQ(calendar->selectedDate(), QDate(2026, 7, 1));  // no date yet: today
    QTest::keyClick(dialog, Qt::Key_Escape);
    ASSERT_TRUE(kestrin::testing::waitFor([&] { return picked.has_value(); }, 2000));
    // Escape ends the wait with an empty inner value.
    EXPECT_FALSE(picked->has_value());

    field->setDate(QDate(987, 3, 5));
    EXPECT_EQ(field->shownText(), "0987-03-05");
    // Clearing is offered only while a date is set; the same field loses it once the date is gone.
    EXPECT_TRUE(field->clearable());
    field->setDate(std::nullopt);
    EXPECT_EQ(field->shownText(), "请选择日期");
    EXPECT_FALSE(field->clearable());

    // A disabled project date field does not open anything.
    auto *project = host.push(new ProjectDateField(QStringLiteral("计划开始")));
    QSignalSpy taps(project, &DateFieldView::tapped);
    project->setDate(QDate(2026, 1, 2));
    // This field holds a date and still offers no clearing, unlike the one above.
    EXPECT_FALSE(project->clearable());
    project->setEnabled(false);
    QTest::mouseClick(project, Qt::LeftButton);
    EXPECT_EQ(taps.count(), 0);
    project->setEnabled(true);
    QTest::mouseClick(project, Qt::LeftButton);
    // One spy covers both clicks, so a total of 1 also shows that the disabled click left nothing
    // queued.
    EXPECT_EQ(taps.count(), 1);
}
