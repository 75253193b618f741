// The tab "报税" of the finance centre against the fake platform: the placeholder and the
// workbench, the selection and the submission bar, the submission and payment dialogs, the
// records and the platform page, the tax account page with its SMS login, and the breakpoints.
#include "app/backend/change_ledger.h"
#include "app/finance/spending/views/finance_centre.h"
#include "app/finance/tax_filing/views/filing_task_table.h"
#include "app/finance/tax_filing/views/filing_workbench_sections.h"
#include "app/finance/tax_filing/views/tax_filing_workbench.h"
#include "modules/web_engine/interface/web_page_protocol.h"
#include "app/ui/controls/page_stack.h"
#include "app/ui/controls/pull_to_refresh.h"
#include "app/ui/format/clock.h"
#include "support/app_theme.h"
#include "support/eventually.h"
#include "support/snack_recorder.h"
#include "support/screenshots.h"
#include "../tax_filing_test_support.h"
#include "tax_filing_views_support.h"

#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>

#include <gtest/gtest.h>

namespace tax_filing_workbench_view_test {
using namespace tax_filing_testing;
using namespace tax_filing_views_testing;
using kestrin::finance::FinanceCentre;
using kestrin::finance::FinanceCentreInputs;

// Each task stands for one row state: t1 and t2 can be submitted, t3 can only be initialised, t4
// is declared and waits for payment, t5 waits for the user. Tests count on this order as well as
// on the ids, since tasks[0] is edited as t1 and tasks[3] as t4. The expected totals, such as
// 1,234.50 from t1 and 80.00 from t4, come from these amounts.
const char *const kTasks = R"([
    {"id":"t1","taxType":"增值税","declarationSchemaCode":"VAT_X","dataStatus":"ready","declarationSnapshotAvailable":true,
     "declarationSubmissionReady":true,"payableAmount":"1234.5","amountSource":"DECLARATION","deadline":"2026-04-15"},
    {"id":"t2","taxType":"财务报表","dataStatus":"ready","declarationSnapshotAvailable":true,"declarationSubmissionReady":true},
    {"id":"t3","taxType":"印花税","initializable":true},
    {"id":"t4","taxType":"企业所得税","declareStatus":"success","payStatus":"waiting","amountSource":"PROVIDER",
     "payableAmount":80,"paymentActionAvailable":true,"period":"2026-03"},
    {"id":"t5","taxType":"个人所得税","declareStatus":"waiting_user"}])";

// Runs the real finance centre against a fake HTTP server, with a recording browser in place of
// the web engine. A test changes the server's answers or the fields below, calls start() or
// startLoaded(), then drives widgets by their object names. Answers are read per request, so a
// change made halfway through a test shows at the next load.
class TaxFilingTab : public ::testing::Test
{
protected:
    // Declared before the centre so that it is destroyed after it: members go in reverse order,
    // and the widgets may still hold a connection to this server while they close.
    FakeFiscoraServer server;
    std::shared_ptr<kestrin::backend::SessionStore> store{oaSession()};
    // Pins the date to 15 April 2026. The period shown is then the month before, 2026-03, which
    // the refresh URL, the header text and the payment dialog expectations all spell out.
    kestrin::ui::ClockOverride clock{QDateTime(QDate(2026, 4, 15), QTime(10, 0))};
    // Shared with the browsers the factory makes, so a test can still read the calls, "dispose"
    // included, once the browser itself has been deleted.
    std::shared_ptr<BrowserLog> browserLog = std::make_shared<BrowserLog>();
    // The task handler wraps the current value at each request. Assigning or editing it changes
    // nothing on screen until the next load.
    Json tasks = jsonOf(kTasks);
    int taskDelayMs = 0;
    // Null until start() runs, so workbench() must not be called earlier. Being the last member,
    // it is destroyed first, while the server, store and clock it works with still exist.
    std::unique_ptr<FinanceCentre> centre;

    // Sets up the answers a plain successful load needs. A test that registers the same method and
    // path again gets its own answer from then on, which is how single tests turn one endpoint
    // into a failure or a different status.
    TaxFilingTab()
    {
        kestrin::testing::applyAppThemeOnce();
        Json entry = jsonOf(R"({"tenantId":"T1","subjectId":"S1","subjectName":"测试企业","taxpayerNum":"91440300MA5ABCDEFG",
            "loginStatus":"valid","webEntryTicket":"ticket-1","webEntryMethod":"POST"})");
        // Added at run time because the fake server's address is known only once it exists. The
        // browser test later expects the page to be confined to this same server's origin.
        entry["webEntryUrl"] = (server.baseUrl() + QStringLiteral("/entry")).toStdString();
        server.setEntryData(entry);
        // Captures this, not copies of the fields, so that both the list and the delay can be
        // changed between two requests of one test.
        server.handle("GET", "/fiscora/filing/tasks", [this](const FakeRequest &) {
            FakeResponse reply = FakeResponse::envelope(tasks);
            reply.delayMs = taskDelayMs;
            return reply;
        });
        // Enterprise access alone is ready here, which is why the accounts button reads 1/3. A
        // test that submits an individual income tax task has to replace this answer with one
        // where that access is ready too.
        server.envelope("GET", "/fiscora/filing/subjects/S1/business-access",
                        jsonOf(R"({"enterpriseTaxAccess":{"status":"VALID","statusLabel":"已登录","ready":true}})"));
        // The wildcard covers any period. Null data means there is no refresh job to follow, so
        // the page does not poll unless a test answers with a job instead.
        server.envelope("GET", "/fiscora/filing/subjects/S1/periods/*", nullptr);
    }

    // Builds and shows the centre and opens the tab, but does not wait for the first load. Tests
    // of the placeholder, of a failed load or of a list without t1 call this directly, and the
    // rest go through startLoaded().
    FinanceCentre &start(int width = 1280)
    {
        FinanceCentreInputs inputs;
        inputs.store = store;
        inputs.scopeKey = QStringLiteral("scope-1");
        inputs.production = false;
        const FiscoraConnectionSetup setup = setupFor(server);
        // A local copy lets the page factory hold its own share of the log. The factory lives on
        // inside the centre, and each browser it makes writes to this same log.
        const std::shared_ptr<BrowserLog> log = browserLog;
        inputs.pages.taxFiling = [setup, log](const kestrin::finance::FinanceTabInputs &tab) {
            TaxFilingScreenSetup screens{setup, [log] { return std::make_shared<RecordingBrowser>(log); }};
            return new TaxFilingWorkbench(tab.store, tab.scopeKey, tab.openTaxAccountList, true, screens);
        };
        centre = std::make_unique<FinanceCentre>(std::move(inputs));
        centre->resize(width, 860);
        centre->show();
        // Tabs are chosen by position, and 4 is the tax filing tab here. The page factory above
        // has to be in the inputs before this call, since the workbench it returns is what the
        // tests look for.
        centre->selectFinanceTab(4);
        return *centre;
    }

    // Searches the centre's children afresh on each call, so it gives the current workbench if the
    // tab was rebuilt, and null if the tab has none.
    TaxFilingWorkbench *workbench() const { return centre->findChild<TaxFilingWorkbench *>(); }

    // Waits for row t1 as the sign that the first load has been drawn. A fatal assertion here
    // returns from this helper alone, so callers wrap it in ASSERT_NO_FATAL_FAILURE to stop the
    // test as well.
    void startLoaded(int width = 1280)
    {
        start(width);
        ASSERT_NE(workbench(), nullptr);
        EVENTUALLY_TRUE(find("desktop-tax-filing-row-t1") != nullptr, 3000);
    }

    // Looks once, without waiting, through every visible top-level window, so dialogs are found as
    // well as the centre. A widget that exists but is hidden counts as not found. Redraws can
    // replace widgets, so tests look a key up again after a change and do not keep the pointer.
    template <typename T = QWidget>
    T *find(const QString &key) const
    {
        return findShown<T>(key);
    }

    // Asserts that the button is enabled first, because Qt drops a mouse click on a disabled
    // widget without a sign and the test would fail later at some unrelated place. This also makes
    // each call a check that the control was usable at that moment.
    void click(const QString &key) const
    {
        auto *button = find<QAbstractButton>(key);
        ASSERT_NE(button, nullptr) << key.toStdString();
        ASSERT_TRUE(button->isEnabled()) << key.toStdString();
        QTest::mouseClick(button, Qt::LeftButton);
    }

    // Gives a visible marker when no such label is shown, so a comparison fails with readable
    // output instead of a null pointer, and a label that is gone cannot be mistaken for an empty
    // one.
    QString text(const QString &key) const
    {
        auto *label = find<QLabel>(key);
        return label ? label->text() : QStringLiteral("<none>");
    }

    // Returns -1 when the box is not shown. That equals none of the three real states (0, 1 and
    // 2), so an expected Unchecked cannot pass just because the box is gone.
    Qt::CheckState boxState(const QString &key) const
    {
        auto *box = find<QCheckBox>(key);
        return box ? box->checkState() : Qt::CheckState(-1);
    }
};

// Holds the task answer back so the placeholder can be seen, then checks the whole first drawing
// against kTasks.
TEST_F(TaxFilingTab, ShowsThePlaceholderUntilTheFirstLoadThenTheWorkbench)
{
    // Set before start() because the first load may ask for the tasks at once. The 300 ms keep the
    // placeholder up while the two lookups after start() run.
    taskDelayMs = 300;
    start();
    ASSERT_NE(workbench(), nullptr);
    EXPECT_NE(find("desktop-tax-filing-placeholder"), nullptr);
    EXPECT_NE(find("desktop-tax-filing-placeholder-side"), nullptr);
    EVENTUALLY_TRUE(find("desktop-tax-filing-workbench") != nullptr, 3000);
    EXPECT_EQ(find("desktop-tax-filing-placeholder"), nullptr);
    EXPECT_EQ(text("desktop-tax-filing-subject-name"), "测试企业");
    // The number keeps its first four and last four characters: 91440300MA5ABCDEFG becomes 9144,
    // six stars, DEFG. The stars are a fixed run here, as ten characters are hidden.
    EXPECT_EQ(text("desktop-tax-filing-taxpayer"), "税号 9144******DEFG");
    EXPECT_EQ(text("desktop-tax-filing-period-text"), "2026年03月");
    EXPECT_EQ(find<QPushButton>("desktop-tax-filing-accounts")->text(), "办税账号 1/3");
    EXPECT_TRUE(find<QPushButton>("desktop-tax-filing-sync")->isEnabled());
    EXPECT_EQ(text("desktop-tax-filing-task-count"), "5 项");
    QStringList groups;
    for (QLabel *label : centre->findChildren<QLabel *>(QStringLiteral("desktop-tax-filing-group-label")))
        groups.append(label->text());
    // Groups do not follow the order of the list: t2, the second task, lands in the last group,
    // while t1, t3 and t4 share the first one and t5 has its own.
    EXPECT_EQ(groups, (QStringList{"企业税", "个人所得税", "财务报表"}));
    // t4 is the one task whose declaration succeeded, and it counts as done although its payment
    // is still waiting. The next figure is t4's 80 alone: t1's 1,234.50 is not yet declared and
    // stays out of it.
    EXPECT_EQ(text("desktop-tax-filing-summary-value-1"), "1/5 已完成");
    EXPECT_EQ(text("desktop-tax-filing-summary-value-2"), "80.00 元");
    EXPECT_EQ(text("desktop-tax-filing-figure-t1"), "1,234.50 元");
    EXPECT_EQ(text("desktop-tax-filing-figure-t2"), "不涉及税额");
    EXPECT_EQ(text("desktop-tax-filing-status-t4"), "待缴款");
    EXPECT_EQ(find<QPushButton>("desktop-tax-filing-open-t5")->text(), "处理税局提示");
    EXPECT_EQ(find<QPushButton>("desktop-tax-filing-open-t3")->text(), "取数");
    EXPECT_EQ(find<QPushButton>("desktop-tax-filing-pay-t4")->text(), "缴款");
    kestrin::testing::saveScreenshot(centre.get(), QStringLiteral("tax-filing-workbench-1280"));
}

// The failure is put in the session entry, before any task is read, and its own message must reach
// the page. It is lifted before the click, so the reload has to open a new session and then load
// the tasks.
TEST_F(TaxFilingTab, AFailedFirstLoadOffersAReloadThatShowsTheWorkbench)
{
    server.setEntryFailure(FakeResponse::envelope(nullptr, 500, QStringLiteral("报税服务维护中")));
    start();
    EVENTUALLY_TRUE(find("desktop-tax-filing-reload-view") != nullptr, 3000);
    EXPECT_EQ(text("desktop-tax-filing-reload-message"), "报税服务维护中");
    server.setEntryFailure(std::nullopt);
    click("desktop-tax-filing-reload");
    EVENTUALLY_TRUE(find("desktop-tax-filing-row-t1") != nullptr, 3000);
}

// A sync whose answer was lost shows no spinner; when the reload after it fails too, a reload is
// offered, and the one that shows the month frees the button.
TEST_F(TaxFilingTab, ALostSyncWhoseReloadFailedOffersAReloadThatFreesTheButton)
{
    FakeResponse dropped;
    dropped.closeWithoutResponse = true;
    // Closing the connection without an answer leaves the client unable to tell whether the sync
    // was accepted. That is a different case from an error answer, which would be a clear refusal.
    server.handle("POST", "/fiscora/filing/subjects/S1/periods/2026-03/refresh", [dropped](const FakeRequest &) { return dropped; });
    ASSERT_NO_FATAL_FAILURE(startLoaded());
    bool tasksFail = true;
    // Replaced after startLoaded(), so the first load succeeds and the reload that follows the
    // lost sync is the one that fails.
    server.handle("GET", "/fiscora/filing/tasks", [&](const FakeRequest &) {
        return tasksFail ? FakeResponse::json(jsonOf(R"({"code":500,"msg":"busy"})"), 500) : FakeResponse::envelope(tasks);
    });
    click("desktop-tax-filing-sync");
    EVENTUALLY_TRUE(find("desktop-tax-filing-reload") != nullptr, 3000);
    auto *sync = find<QPushButton>("desktop-tax-filing-sync");
    ASSERT_NE(sync, nullptr);
    // The button stays locked while the outcome is unknown, yet keeps its plain text and has no
    // spinner, since no running job is known to wait for.
    EXPECT_FALSE(sync->isEnabled());
    EXPECT_EQ(sync->text(), "同步清册");
    EXPECT_EQ(find("desktop-tax-filing-sync-spinner"), nullptr);

    tasksFail = false;
    click("desktop-tax-filing-reload");
    EVENTUALLY_TRUE(find("desktop-tax-filing-reload") == nullptr && find<QPushButton>("desktop-tax-filing-sync")
                        && find<QPushButton>("desktop-tax-filing-sync")->isEnabled(), 3000);
    // Still one request: the reload found out the state by reading and must not have sent the sync
    // a second time.
    EXPECT_EQ(server.requestsTo("/fiscora/filing/subjects/S1/periods/2026-03/refresh").size(), 1);
}

// Walks the header box through its three states. Of the five tasks t1 and t2 can be selected, so
// checked means both of them, and one of them gives the partial state.
TEST_F(TaxFilingTab, TheHeaderBoxSelectsAndClearsTheSubmittableTasks)
{
    ASSERT_NO_FATAL_FAILURE(startLoaded());
    const QString all = QStringLiteral("desktop-tax-filing-select-all");
    EXPECT_EQ(boxState(all), Qt::Unchecked);
    EXPECT_FALSE(find<QCheckBox>("desktop-tax-filing-select-t3")->isEnabled());
    EXPECT_EQ(find("desktop-tax-filing-submission-bar"), nullptr);

    click(all);
    EVENTUALLY_EQ(text("desktop-tax-filing-submission-summary"), "已选 2 项，含财报 1 项", 2000);
    EXPECT_EQ(boxState(all), Qt::Checked);
    EXPECT_EQ(boxState("desktop-tax-filing-select-t1"), Qt::Checked);
    EXPECT_EQ(boxState("desktop-tax-filing-select-t2"), Qt::Checked);
    EXPECT_EQ(text("desktop-tax-filing-submission-summary"), "已选 2 项，含财报 1 项");
    // The expected sum takes t1's amount alone, as t2 is a financial statement without tax. With
    // t2 selected by itself further down, this line is not shown at all.
    EXPECT_EQ(text("desktop-tax-filing-submission-expected"), "预计应缴 1,234.50 元");
    EXPECT_EQ(find<QPushButton>("desktop-tax-filing-submit")->text(), "提交办理");

    click(all);
    EVENTUALLY_EQ(boxState(all), Qt::Unchecked, 2000);
    EXPECT_EQ(find("desktop-tax-filing-submission-bar"), nullptr);

    click("desktop-tax-filing-select-t2");
    EVENTUALLY_EQ(text("desktop-tax-filing-submission-summary"), "已选 1 项待报送", 2000);
    EXPECT_EQ(boxState(all), Qt::PartiallyChecked);
    EXPECT_EQ(find("desktop-tax-filing-submission-expected"), nullptr);
    click(all);  // partly selected: clears
    EVENTUALLY_EQ(boxState(all), Qt::Unchecked, 2000);
    EXPECT_TRUE(workbench()->state()->selectedTaskIds().isEmpty());

    // Nothing selectable any more: the box is disabled.
    tasks = jsonOf(R"([{"id":"t3","taxType":"印花税","initializable":true}])");
    (void)workbench()->state()->loadFilingWorkbench(true);
    // The load above is started without waiting for it, so the row's disappearance is what tells
    // that the new list was drawn. Checking the box earlier would read the old table.
    EVENTUALLY_TRUE(find("desktop-tax-filing-row-t1") == nullptr, 2000);
    EXPECT_FALSE(find<QCheckBox>(all)->isEnabled());
}

// Follows one submission from the row's box through the confirmation to the request body and the
// batch line.
TEST_F(TaxFilingTab, SubmittingConfirmsThenShowsTheBatch)
{
    server.envelope("POST", "/fiscora/filing/direct-declare", jsonOf(R"({"batchNo":"B1"})"));
    // The records hold an older batch, B0, that succeeded. The page must still name B1 as being
    // processed, so the line has to come from the submission's own answer.
    server.envelope("GET", "/fiscora/filing/records", jsonOf(R"([{"batchNo":"B0","status":"success"}])"));
    ASSERT_NO_FATAL_FAILURE(startLoaded());
    click("desktop-tax-filing-select-t1");
    EVENTUALLY_TRUE(find("desktop-tax-filing-submit") != nullptr, 2000);
    click("desktop-tax-filing-submit");
    EVENTUALLY_TRUE(find("desktop-tax-filing-confirm-dialog") != nullptr, 2000);
    EXPECT_EQ(text("desktop-tax-filing-confirm-text"), "本次提交1 个税费申报事项，预计应缴 1,234.50 元。提交后由后台异步处理并同步税局结果。");
    EXPECT_EQ(find("iit-declaration-data-confirmation"), nullptr);
    kestrin::testing::saveScreenshot(find("desktop-tax-filing-confirm-dialog")->window(), QStringLiteral("tax-filing-confirm-dialog"));
    click("desktop-tax-filing-confirm");
    EVENTUALLY_EQ(text("desktop-tax-filing-latest-batch-text"), "批次 B1 · 处理中", 3000);
    const QList<FakeRequest> posts = server.requestsTo("/fiscora/filing/direct-declare");
    ASSERT_EQ(posts.size(), 1);
    // Both sides are parsed before they are compared, so the order of keys and the spacing do not
    // matter, but an extra or absent field fails the test. The confirmation flag is false because
    // no individual income tax task was in the batch.
    EXPECT_EQ(jsonOf(posts[0].body.constData()),
              jsonOf(R"({"taskIds":["t1"],"mode":"single","submissionChannel":"CLIENT_WORKBENCH","autoPayAfterSuccess":false,
                        "declarationDataConfirmed":false})"));
    EXPECT_EQ(find("desktop-tax-filing-submission-bar"), nullptr);
}

// The list is replaced before start(), and as it has no t1 the test waits for its own row instead
// of using startLoaded(). Individual access must be ready as well for this submission.
TEST_F(TaxFilingTab, AnIitTaskIsConfirmedOnlyAfterTheDataBoxIsTicked)
{
    tasks = jsonOf(R"([{"id":"p1","taxType":"个人所得税","dataStatus":"ready","declarationSnapshotAvailable":true,
                        "declarationSubmissionReady":true,"payableAmount":10}])");
    server.envelope("GET", "/fiscora/filing/subjects/S1/business-access",
                    jsonOf(R"({"enterpriseTaxAccess":{"ready":true},"individualIncomeTaxAccess":{"ready":true}})"));
    server.envelope("POST", "/fiscora/filing/direct-declare", jsonOf(R"({"batchNo":"B2"})"));
    server.envelope("GET", "/fiscora/filing/records", Json::array());
    start();
    EVENTUALLY_TRUE(find("desktop-tax-filing-select-p1") != nullptr, 3000);
    click("desktop-tax-filing-select-p1");
    EVENTUALLY_TRUE(find("desktop-tax-filing-submit") != nullptr, 2000);
    click("desktop-tax-filing-submit");
    EVENTUALLY_TRUE(find("iit-declaration-data-confirmation") != nullptr, 2000);
    EXPECT_FALSE(find<QPushButton>("desktop-tax-filing-confirm")->isEnabled());
    // Uses the button's own click(), which toggles it whatever its size, whereas a simulated mouse
    // click lands on the widget's centre. The next call asserts that the confirm button is
    // enabled, which proves that the tick unlocked it.
    find<QCheckBox>("iit-declaration-data-confirmation")->click();
    click("desktop-tax-filing-confirm");
    EVENTUALLY_EQ(server.requestsTo("/fiscora/filing/direct-declare").size(), 1, 3000);
    EXPECT_EQ(jsonOf(server.requestsTo("/fiscora/filing/direct-declare")[0].body.constData())["declarationDataConfirmed"], true);
}

// The start answers "queued" and the payment's own address answers "success", so the final label
// can be reached only by polling after the start.
TEST_F(TaxFilingTab, ThePaymentDialogNeedsTheArrearsConfirmation)
{
    server.envelope("POST", "/fiscora/filing/payments/start", jsonOf(R"({"paymentBatchNo":"P1","amount":80,"status":"queued"})"));
    server.envelope("GET", "/fiscora/filing/payments/P1", jsonOf(R"({"paymentBatchNo":"P1","amount":80,"status":"success"})"));
    ASSERT_NO_FATAL_FAILURE(startLoaded());
    click("desktop-tax-filing-pay-t4");
    EVENTUALLY_TRUE(find("desktop-tax-filing-payment-dialog") != nullptr, 2000);
    auto *dialog = find("desktop-tax-filing-payment-dialog");
    QStringList values;
    for (QLabel *label : dialog->findChildren<QLabel *>())
        values.append(label->text());
    EXPECT_TRUE(values.contains("企业所得税"));
    EXPECT_TRUE(values.contains("2026-03"));
    EXPECT_TRUE(values.contains("80.00 元"));
    EXPECT_FALSE(find<QPushButton>("desktop-tax-filing-payment-confirm")->isEnabled());
    // The blanks around the number are typed on purpose: the request checked at the end must carry
    // "A-1" without them.
    QTest::keyClicks(find<QLineEdit>("desktop-tax-filing-agreement-no"), QStringLiteral("  A-1 "));
    kestrin::testing::saveScreenshot(dialog->window(), QStringLiteral("tax-filing-payment-dialog"));
    find<QCheckBox>("desktop-tax-filing-arrears-confirmed")->click();
    int changes = 0;
    // Counts redraw triggers. Added to the number of requests, it gives the wait below a figure
    // that grows as long as the payment is moving on, so a slow machine is told apart from a stuck
    // one.
    QObject::connect(workbench()->state(), &FilingWorkbenchState::changed, centre.get(), [&changes] { ++changes; });
    click("desktop-tax-filing-payment-confirm");
    // The start, the poll and the reloads each wait for a redraw of the whole workbench, which a
    // busy machine takes seconds over: the wait follows their steps, not one ceiling for them all.
    EVENTUALLY_TRUE_WHILE_PROGRESSING(text("desktop-tax-filing-payment-label") == "缴款成功", server.requests().size() + changes, 200)
        << text("desktop-tax-filing-payment-label").toStdString();
    const QList<FakeRequest> starts = server.requestsTo("/fiscora/filing/payments/start");
    ASSERT_EQ(starts.size(), 1);
    EXPECT_EQ(jsonOf(starts[0].body.constData()), jsonOf(R"({"taskIds":["t4"],"agreementNo":"A-1","allPeriodArrearsConfirmed":true})"));
}

// An agreement number beyond its limit is kept, marked and refused at the field: no payment starts.
TEST_F(TaxFilingTab, ThePaymentDialogRefusesAnAgreementNumberBeyondItsLimit)
{
    ASSERT_NO_FATAL_FAILURE(startLoaded());
    click("desktop-tax-filing-pay-t4");
    EVENTUALLY_TRUE(find("desktop-tax-filing-payment-dialog") != nullptr, 2000);
    // Created before the confirm click so that it is already listening when the message appears.
    kestrin::testing::SnackRecorder snacks;
    auto *agreement = find<QLineEdit>("desktop-tax-filing-agreement-no");
    // One character over the limit of 64, the smallest length that must be refused. A field with a
    // maximum length set would cut it to 64, so the comparison after setText() shows that the
    // whole text is kept.
    const QString number(65, QLatin1Char('7'));
    agreement->setText(number);
    EXPECT_EQ(agreement->text(), number);
    find<QCheckBox>("desktop-tax-filing-arrears-confirmed")->click();
    click("desktop-tax-filing-payment-confirm");
    EVENTUALLY_TRUE(snacks.takeShown("三方协议号：最多 64 个字，已输入 65 个字"), 3000) << snacks.shownList().toStdString();
    EXPECT_NE(find("desktop-tax-filing-payment-dialog"), nullptr);
    // Lets queued events run before the request list is read, so that a payment started from a
    // queued call would have a chance to show up.
    QApplication::processEvents();
    EXPECT_TRUE(server.requestsTo("/fiscora/filing/payments/start").isEmpty());
}

// Builds a table of its own with a given set of sent ids, so the locks can be checked without
// sending anything. The callbacks only count, and both counts must stay at zero.
TEST_F(TaxFilingTab, SentTasksOfferNeitherTheirBoxNorTheirPayment)
{
    ASSERT_NO_FATAL_FAILURE(startLoaded());
    const QList<FilingTask> &shown = workbench()->state()->tasks();
    int selects = 0;
    int pays = 0;
    // The last set holds the sent tasks: t1 and t2 lose their boxes and t4 its payment button. The
    // callbacks have to be assigned before the inputs are moved into the table.
    TaskTableInputs inputs{shown, {}, {}, {"t1", "t2", "t4"}};
    inputs.select = [&selects](const FilingTask &, bool) { ++selects; };
    inputs.selectAll = [&selects](bool) { ++selects; };
    inputs.pay = [&pays](const FilingTask &) { ++pays; };
    FilingTaskTable table(std::move(inputs));
    table.resize(1000, 600);
    table.show();
    // Searches this table alone. The workbench behind it shows a table with the same keys, and
    // find() might return a widget from there.
    const auto in = [&table](const char *key) { return table.findChild<QAbstractButton *>(QString::fromLatin1(key)); };
    ASSERT_NE(in("desktop-tax-filing-pay-t4"), nullptr);
    EXPECT_EQ(in("desktop-tax-filing-pay-t4")->text(), "已发起");
    EXPECT_FALSE(in("desktop-tax-filing-pay-t4")->isEnabled());
    EXPECT_FALSE(in("desktop-tax-filing-pay-t4")->toolTip().isEmpty());
    EXPECT_FALSE(in("desktop-tax-filing-select-t1")->isEnabled());
    EXPECT_FALSE(in("desktop-tax-filing-select-all")->isEnabled());  // t1 and t2 were the only submittable tasks
    // Clicks directly, because the fixture's click() would fail on a disabled button, and here the
    // point is that the click has no effect.
    QTest::mouseClick(in("desktop-tax-filing-pay-t4"), Qt::LeftButton);
    QTest::mouseClick(in("desktop-tax-filing-select-t1"), Qt::LeftButton);
    EXPECT_EQ(pays, 0);
    EXPECT_EQ(selects, 0);
    // t1 is both selected and sent. With t1 and t2 sent no submittable task is left, so the
    // selection of t1 must not make the header box look checked or partly checked.
    EXPECT_EQ(selectAllState(shown, {"t1"}, {"t1", "t2"}), SelectAllState::unchecked);
}

TEST_F(TaxFilingTab, ARenewedTokenOfTheSameSpaceKeepsTheTabAndItsSentTaskLocks)
{
    server.envelope("POST", "/fiscora/filing/payments/start", jsonOf(R"({"paymentBatchNo":"P1","amount":80,"status":"queued"})"));
    // The status never leaves "processing", so the lock on t4 cannot be lifted by a finished
    // payment during the test.
    server.envelope("GET", "/fiscora/filing/payments/P1", jsonOf(R"({"paymentBatchNo":"P1","amount":80,"status":"processing"})"));
    start();
    const auto scopeKey = [this] { return kestrin::backend::sessionScopeKey(store->connection()); };
    // start() gave the centre the fixed key "scope-1". This call moves it to the key worked out
    // from the store, so that the later call with the renewed token compares two keys made in the
    // same way.
    centre->setSession(scopeKey(), *store->user());
    EVENTUALLY_TRUE(find("desktop-tax-filing-row-t1") != nullptr, 3000);
    click("desktop-tax-filing-pay-t4");
    EVENTUALLY_TRUE(find("desktop-tax-filing-payment-dialog") != nullptr, 2000);
    find<QCheckBox>("desktop-tax-filing-arrears-confirmed")->click();
    click("desktop-tax-filing-payment-confirm");
    EVENTUALLY_EQ(server.requestsTo("/fiscora/filing/payments/start").size(), 1, 3000);
    EVENTUALLY_TRUE(find<QAbstractButton>("desktop-tax-filing-pay-t4") && !find<QAbstractButton>("desktop-tax-filing-pay-t4")->isEnabled(), 3000);
    // Kept to compare by address later: the same pointer after the token change means that the tab
    // was not rebuilt, and with it its state and locks were kept.
    TaxFilingWorkbench *shown = workbench();

    // The bootstrap after a refusal answers a new token for the same user and space.
    Json login = jsonOf(R"({"token":"oa-token-2","userInfo":{"id":"7","name":"张三","account":"zs"},
        "orgList":[{"id":"100","name":"财务部","spaceType":"STANDARD"}],"currentOrgId":"100"})");
    // The user id, the organisation and the base URL stay the same and the token alone is new. The
    // server is then told to expect the new one, so a request still carrying the old token can be
    // told apart.
    store->applyLoginResult(login, QStringLiteral("zs"), store->connection().baseUrl);
    server.setOaToken("oa-token-2");
    centre->setSession(scopeKey(), *store->user());
    // A rebuild might come a moment later through the event loop. Waiting a little gives it time
    // to happen before the pointer is compared.
    kestrin::testing::waitToRuleOut(50);
    EXPECT_EQ(workbench(), shown);
    ASSERT_NE(find<QAbstractButton>("desktop-tax-filing-pay-t4"), nullptr);
    EXPECT_FALSE(find<QAbstractButton>("desktop-tax-filing-pay-t4")->isEnabled());
    EXPECT_EQ(server.requestsTo("/fiscora/filing/payments/start").size(), 1);

    // The next tax session is opened with the renewed token.
    const int entries = server.entryCount();
    click("desktop-tax-filing-open-t5");
    EVENTUALLY_TRUE(browserLog->calls.contains("load"), 3000);
    // Exactly one more entry: the page for t5 opens a new tax session, and the last entry request
    // shows which token it was opened with.
    EXPECT_EQ(server.entryCount(), entries + 1);
    EXPECT_EQ(server.requestsTo("/fiscora/entry/oa-app").constLast().header("authorization"), "oa-token-2");
}

// Goes from the records dialog to the embedded page and back, checking the browser's calls on the
// way and that going back does not return to the placeholder.
TEST_F(TaxFilingTab, ARecordsPromptOpensThePlatformPageAndBackShowsTheTasksAtOnce)
{
    server.envelope("GET", "/fiscora/filing/records",
                    jsonOf(R"([{"batchNo":"B7","status":"waiting_user","submittedAt":"2026-04-15T09:30:00","payableAmount":1234.5,
                               "tasks":[{"taskId":"t5","taxType":"个人所得税","status":"waiting_user","pendingDialog":{}},
                                        {"taskId":"","taxType":"印花税","status":"SUCCESS","pendingDialog":{}}]}])"));
    ASSERT_NO_FATAL_FAILURE(startLoaded());
    click("desktop-tax-filing-records");
    EVENTUALLY_TRUE(find("desktop-tax-filing-record-open-t5") != nullptr, 3000);
    EXPECT_EQ(text("desktop-tax-filing-record-summary"), "批次 B7 · 2 项 · 1,234.50 元");
    kestrin::testing::saveScreenshot(find("desktop-tax-filing-records-view")->window(), QStringLiteral("tax-filing-records-dialog"));
    click("desktop-tax-filing-record-open-t5");

    EVENTUALLY_TRUE(browserLog->calls.contains("load"), 3000);
    // The order matters as much as the calls: the origin is fixed by "initialize" and popups are
    // denied before any HTML is loaded, so the page never runs without those limits.
    EXPECT_EQ(browserLog->calls, (QStringList{"runtime", "initialize", "background", "popups", "load"}));
    // The entry's ticket has to appear as a form value in the loaded HTML, which ties the page to
    // the session that the fake entry answered.
    EXPECT_TRUE(browserLog->lastHtml.contains("value=\"ticket-1\""));
    EXPECT_EQ(browserLog->origin, kestrin::web_page::webOrigin(QUrl(server.baseUrl())));  // the configured platform's
    EXPECT_EQ(text("desktop-tax-filing-embedded-title"), "个人所得税");
    EXPECT_EQ(text("desktop-tax-filing-embedded-chip"), "Fiscora 税局提示处理");
    EXPECT_EQ(text("desktop-tax-filing-embedded-caption"), "提交月份 2026-04");
    EXPECT_EQ(find("desktop-tax-filing-workbench"), nullptr);

    // Read before going back, so that exactly one reload can be asserted. The old rows must be on
    // screen before that reload has finished.
    const int taskReads = server.requestsTo("/fiscora/filing/tasks").size();
    click("desktop-tax-filing-embedded-back");
    EVENTUALLY_TRUE(find("desktop-tax-filing-workbench") != nullptr, 2000);
    EXPECT_NE(find("desktop-tax-filing-row-t1"), nullptr);  // the old tasks, before the reload ends
    EXPECT_EQ(find("desktop-tax-filing-placeholder"), nullptr);
    EVENTUALLY_EQ(server.requestsTo("/fiscora/filing/tasks").size(), taskReads + 1, 3000);
    EVENTUALLY_TRUE(browserLog->calls.contains("dispose"), 2000);
    EXPECT_EQ(find("desktop-tax-filing-placeholder"), nullptr);
}

TEST_F(TaxFilingTab, TheAccountPageLogsInBySmsAndRefreshes)
{
    // The first two reads answer "not logged in" and later ones "valid". The badge can therefore
    // move from 0/3 to 2/3 only if the page reads the access again after the login.
    int accessReads = 0;
    server.handle("GET", "/fiscora/filing/subjects/S1/business-access", [&accessReads](const FakeRequest &) {
        ++accessReads;
        return FakeResponse::envelope(accessReads < 3 ? jsonOf(R"({"enterpriseTaxAccess":{"status":"INVALID","statusLabel":"需登录"},
                                                                   "individualIncomeTaxAccess":{"status":"UNCONFIGURED","statusLabel":"未配置"}})")
                                                      : jsonOf(R"({"enterpriseTaxAccess":{"status":"VALID","statusLabel":"已登录","ready":true},
                                                                   "individualIncomeTaxAccess":{"status":"VALID","statusLabel":"已配置","ready":true}})"));
    });
    server.envelope("GET", "/fiscora/tax-login/overview",
                    jsonOf(R"({"enterpriseName":"测试企业","taxpayerNum":"9144","accounts":[{"accountId":5,"loginAccountMasked":"138****0000"}]})"));
    server.envelope("GET", "/fiscora/service-account-assignments", Json::array());
    server.envelope("POST", "/fiscora/tax-login/cache/check", jsonOf(R"({"valid":false,"message":"缓存已失效"})"));
    server.envelope("POST", "/fiscora/tax-login/sms/submit", jsonOf(R"({"loggedIn":true,"message":"登录成功"})"));
    server.envelope("PUT", "/fiscora/service-account-assignments/default", nullptr);
    ASSERT_NO_FATAL_FAILURE(startLoaded());
    click("desktop-tax-filing-accounts");
    EVENTUALLY_TRUE(find("desktop-tax-account-page") != nullptr, 2000);
    EXPECT_NE(find("desktop-finance-navigation-strip"), nullptr);  // header and strip stay
    EXPECT_EQ(centre->navigator()->pushedCount(), 1);
    EVENTUALLY_EQ(text("desktop-tax-account-badge"), "0/3 可用", 3000);
    // The number comes from the session's subject: the login overview answers just "9144", from
    // which the ending DEFG could not be made.
    EXPECT_EQ(text("desktop-tax-account-subject-line"), "9144******DEFG  ·  2026年03月");
    EXPECT_EQ(find<QPushButton>("desktop-tax-account-action-enterprise")->text(), "登录");
    EXPECT_EQ(find<QPushButton>("desktop-tax-account-action-iit")->text(), "配置");
    kestrin::testing::saveScreenshot(centre.get(), QStringLiteral("tax-account-page"));

    click("desktop-tax-account-action-enterprise");
    EVENTUALLY_TRUE(find("desktop-tax-account-auth-dialog") != nullptr, 3000);
    EVENTUALLY_EQ(text("desktop-tax-login-status-title"), "待检测", 3000);
    EXPECT_EQ(text("desktop-tax-login-status-text"), "缓存已失效");
    // Three digits are one too few for the 4 to 8 allowed. The error must come from the dialog
    // itself, which the empty list of submit requests confirms.
    QTest::keyClicks(find<QLineEdit>("desktop-tax-login-code"), QStringLiteral("123"));
    click("desktop-tax-login-submit");
    EVENTUALLY_TRUE(text("desktop-tax-filing-error-notice") == "请输入 4 到 8 位短信验证码", 2000);
    kestrin::testing::saveScreenshot(find("desktop-tax-account-auth-dialog")->window(), QStringLiteral("tax-account-login-dialog"));
    EXPECT_TRUE(server.requestsTo("/fiscora/tax-login/sms/submit").isEmpty());
    // Typed after the digits already there, so the field holds "123456". The refused attempt must
    // have left the first three in place, as the request body checked below shows.
    QTest::keyClicks(find<QLineEdit>("desktop-tax-login-code"), QStringLiteral("456"));
    click("desktop-tax-login-submit");
    EVENTUALLY_TRUE(find("desktop-tax-account-auth-dialog") == nullptr, 3000);
    EXPECT_EQ(jsonOf(server.requestsTo("/fiscora/tax-login/sms/submit")[0].body.constData())["smsCode"], "123456");
    EVENTUALLY_EQ(text("desktop-tax-account-badge"), "2/3 可用", 3000);
    EXPECT_EQ(find<QPushButton>("desktop-tax-account-action-enterprise")->text(), "重新登录");

    // Pulling the list re-reads silently, with its indicator until the read ends.
    const int readsBefore = accessReads;
    auto *pull = find("desktop-tax-account-list")->findChild<kestrin::ui::PullToRefresh *>();
    ASSERT_NE(pull, nullptr);
    // Emits the signal in place of a real pull gesture. The indicator is looked up straight
    // afterwards without a wait, so the page must show it before the signal returns.
    Q_EMIT pull->refreshRequested();
    EXPECT_NE(find("desktop-tax-account-pull"), nullptr);
    EXPECT_EQ(find("desktop-tax-account-loading"), nullptr);
    EVENTUALLY_TRUE(find("desktop-tax-account-pull") == nullptr, 3000);
    // One pull makes exactly one read, so the refresh neither runs twice nor adds a second load at
    // its end.
    EXPECT_EQ(accessReads, readsBefore + 1);

    centre->selectFinanceTab(0);  // a tab switch pops the page
    EXPECT_EQ(centre->navigator()->pushedCount(), 0);
}

// Checks each breakpoint one pixel below and at its value. The page is tested in the running
// centre, while the table and the header are built alone so that their widths can be set exactly.
TEST_F(TaxFilingTab, LayoutsFollowTheirBreakpoints)
{
    ASSERT_NO_FATAL_FAILURE(startLoaded());
    const struct
    {
        const char *what;
        int width;
        // Means something different for each kind: the side panel is shown, the table scrolls
        // sideways, or the header fits in one row. That is why the table is true at the smaller
        // width.
        bool wide;
    } cases[] = {{"page", 1179, false}, {"page", 1180, true}, {"table", 919, true}, {"table", 920, false},
                 {"header", 819, false}, {"header", 820, true}};
    for (const auto &c : cases) {
        SCOPED_TRACE(std::string(c.what) + " " + std::to_string(c.width));
        const QString what = QString::fromLatin1(c.what);
        if (what == QLatin1String("page")) {
            centre->resize(c.width, 860);
            EVENTUALLY_EQ(workbench()->width(), c.width, 2000);
            EVENTUALLY_EQ(find("desktop-tax-filing-side-panel") != nullptr, c.wide, 2000);
            if (c.wide)
                kestrin::testing::saveScreenshot(centre.get(), QStringLiteral("tax-filing-workbench-1180"));
        } else if (what == QLatin1String("table")) {
            FilingTaskTable table(TaskTableInputs{workbench()->state()->tasks(), {}, {}, {}, {}, {}, {}});
            table.resize(c.width, 400);
            table.show();
            QApplication::processEvents();
            EXPECT_EQ(table.scrollsHorizontally(), c.wide);
            // The table's content never gets narrower than 920: at 919 it keeps 920 and has to
            // scroll by one pixel, at 920 it fits exactly.
            EXPECT_EQ(table.widget()->width(), std::max(c.width, 920));
        } else {
            WorkbenchHeaderInputs inputs{*workbench()->state()->session(), {}, QStringLiteral("2026-03"), false, false, [] {}, [] {}, [] {}, [] {}};
            FilingWorkbenchHeader header(std::move(inputs));
            // The content width is the card's less its 1 px border and 16 px padding on each side.
            header.resize(c.width + 34, 200);
            header.show();
            QApplication::processEvents();
            EXPECT_EQ(header.isOneRow(), c.wide);
            EXPECT_EQ(header.findChild<QWidget *>(QStringLiteral("desktop-tax-filing-header-controls")) != nullptr, !c.wide);
        }
    }
    centre->resize(1000, 860);
    kestrin::testing::saveScreenshot(centre.get(), QStringLiteral("tax-filing-workbench-1000"));
}

TEST_F(TaxFilingTab, TheTableKeepsItsSidewaysPositionAcrossReloads)
{
    // 900 is below the table's minimum content width of 920, so it has to scroll sideways.
    ASSERT_NO_FATAL_FAILURE(startLoaded(900));
    auto *table = find<FilingTaskTable>("desktop-tax-filing-table");
    ASSERT_NE(table, nullptr);
    EVENTUALLY_TRUE(table->scrollsHorizontally(), 2000);
    // A scroll bar clamps values to its range, so at this width the content must stick out by at
    // least 60 px for the position to be kept as set.
    table->horizontalScrollBar()->setValue(60);
    // Changes t1's data status so that the reload has something to redraw. Without a change in the
    // text the test could not tell when the new table is on screen.
    tasks[0]["dataStatus"] = "processing";
    const QString before = text("desktop-tax-filing-data-t1");
    (void)workbench()->state()->loadFilingWorkbench(true);
    EVENTUALLY_TRUE(text("desktop-tax-filing-data-t1") != before, 3000);
    // Looks the table up again, since the reload may have put another widget in place of the one
    // found earlier.
    EVENTUALLY_EQ(find<FilingTaskTable>("desktop-tax-filing-table")->horizontalScrollBar()->value(), 60, 2000);
}

// A follow-up changes the state every few seconds: only the rows and banners that changed are drawn
// again, so the keyboard stays on the control it was on and the page keeps its place.
TEST_F(TaxFilingTab, APollRedrawsOnlyWhatChangedAndKeepsTheFocusAndThePlace)
{
    // The month's refresh job runs: the page follows it, one poll after another.
    const Json job = jsonOf(R"({"jobId":"R1","status":"PROCESSING","progress":40})");
    // The job never gets past 40 percent, so the page keeps polling for the whole test and each
    // poll may trigger a redraw.
    server.envelope("GET", "/fiscora/filing/subjects/S1/periods/*", job);
    server.envelope("GET", "/fiscora/filing/refresh-jobs/R1", job);
    ASSERT_NO_FATAL_FAILURE(startLoaded());
    // A low window makes the page taller than its view. The wait for a range above 60 ensures that
    // the place set later, 40, lies inside it and is not clamped.
    centre->resize(1280, 420);
    auto *scroll = find<QScrollArea>("desktop-tax-filing-page-scroll");
    ASSERT_NE(scroll, nullptr);
    EVENTUALLY_TRUE(scroll->verticalScrollBar()->maximum() > 60, 3000);
    auto *box = find<QCheckBox>("desktop-tax-filing-select-t1");
    ASSERT_NE(box, nullptr);
    // Qt reports a focus widget only for the active window, so the window has to be activated
    // before the focus can be set and checked.
    QApplication::setActiveWindow(centre.get());
    ASSERT_TRUE(QTest::qWaitForWindowActive(centre.get(), kestrin::testing::kWaitCeilingMs));
    box->setFocus(Qt::TabFocusReason);
    ASSERT_EQ(QApplication::focusWidget(), box);
    scroll->verticalScrollBar()->setValue(40);
    // Every place the page is moved to from here on: a redraw never moves it, not even for a moment,
    // and never puts back a place it read before the user moved on.
    QList<int> placesTaken;
    // Connected after the scroll to 40, so the list starts empty. A jump away and back would leave
    // the final value at 40 but add two entries here.
    QObject::connect(scroll->verticalScrollBar(), &QScrollBar::valueChanged, centre.get(),
                     [&placesTaken](int value) { placesTaken << value; });
    // Row t3 never changes in this test, and neither should the header. Finding the same pointers
    // afterwards shows that these widgets were left alone and not rebuilt with equal content.
    QWidget *keptRow = find("desktop-tax-filing-row-t3");
    QWidget *header = find("desktop-tax-filing-header");
    ASSERT_NE(keptRow, nullptr);

    // Polls come and go; then a load shows t4's new amount.
    FilingWorkbenchState &state = *workbench()->state();
    int changes = 0;
    QObject::connect(&state, &FilingWorkbenchState::changed, centre.get(), [&changes] { ++changes; });
    // Three changes show that polls have really come through, so the checks that follow are not
    // made on a page that was never asked to redraw.
    EVENTUALLY_TRUE(changes >= 3, 3000);
    tasks[3]["payableAmount"] = 90;
    waitForTask(state.loadFilingWorkbench(true));
    EVENTUALLY_EQ(text("desktop-tax-filing-figure-t4"), QStringLiteral("90.00 元"), 3000);
    EXPECT_EQ(QApplication::focusWidget(), box);
    EXPECT_EQ(find("desktop-tax-filing-row-t3"), keptRow);
    EXPECT_EQ(find("desktop-tax-filing-header"), header);
    EXPECT_EQ(scroll->verticalScrollBar()->value(), 40);
    EXPECT_EQ(placesTaken, QList<int>{});

    // A redrawn row gives the focus back to the same control in it.
    state.toggleTaskSelection(state.tasks().value(0), true);
    // Selecting t1 changes its own row, so the box may be a new widget and is looked up again. The
    // focus is then compared with this new box, not with the one focused at the start.
    EVENTUALLY_TRUE(find<QCheckBox>("desktop-tax-filing-select-t1") && find<QCheckBox>("desktop-tax-filing-select-t1")->isChecked(), 3000);
    EXPECT_EQ(QApplication::focusWidget(), find<QCheckBox>("desktop-tax-filing-select-t1"));
    EXPECT_EQ(find("desktop-tax-filing-row-t3"), keptRow);
    EXPECT_EQ(placesTaken, QList<int>{});  // the focused row that went never pulled another into view
}

// A payment whose answer was lost is labelled unknown, not started; the tab's 刷新 (the control its
// texts name) is the user's load that settles it; the notice after the failed reload names the
// reload's error and stays until read.
TEST_F(TaxFilingTab, ALostPaymentIsShownUnknownUntilTheRefreshButtonSettlesIt)
{
    ASSERT_NO_FATAL_FAILURE(startLoaded());
    // The task list is made to fail from inside the payment handler, so it works until the payment
    // is sent and fails from the reload right after it.
    server.handle("POST", "/fiscora/filing/payments/start", [this](const FakeRequest &) {
        server.handle("GET", "/fiscora/filing/tasks", [](const FakeRequest &) {
            return FakeResponse::json(jsonOf(R"({"code":500,"msg":"清册服务维护中"})"), 500);
        });
        FakeResponse dropped;
        dropped.closeWithoutResponse = true;
        return dropped;
    });
    click("desktop-tax-filing-pay-t4");
    EVENTUALLY_TRUE(find("desktop-tax-filing-payment-dialog") != nullptr, 2000);
    find<QCheckBox>("desktop-tax-filing-arrears-confirmed")->click();
    click("desktop-tax-filing-payment-confirm");
    EVENTUALLY_TRUE(find<QAbstractButton>("desktop-tax-filing-pay-t4")
                        && find<QAbstractButton>("desktop-tax-filing-pay-t4")->text() == QStringLiteral("结果未知"), 3000);
    EXPECT_FALSE(find<QAbstractButton>("desktop-tax-filing-pay-t4")->isEnabled());
    // The unknown outcome is also held in the store's ledger under the task's key, not just drawn
    // on the button. The same key must be empty again once the refresh has settled it.
    EXPECT_EQ(store->changes()->heldText(QStringLiteral("filing-task:t4")), kestrin::backend::kChangeOutcomeUnknownText);
    // One notice has to carry both facts: why the reload failed and that the payment's answer was
    // lost.
    EVENTUALLY_TRUE(text("desktop-tax-filing-notice-0-text").contains(QStringLiteral("清册服务维护中")), 3000);
    EXPECT_TRUE(text("desktop-tax-filing-notice-0-text").contains(QString::fromUtf8(kPaymentAnswerLostText)));

    server.handle("GET", "/fiscora/filing/tasks", [this](const FakeRequest &) { return FakeResponse::envelope(tasks); });
    // The list can be read again by now, so the short wait shows that the notice does not vanish
    // by itself before the user acts.
    kestrin::testing::waitToRuleOut(100);
    EXPECT_NE(find("desktop-tax-filing-notice-0"), nullptr);  // still there until read
    click("desktop-tax-filing-refresh");
    // The fresh list still shows t4 as waiting for payment, which settles the question: the button
    // is unlocked and offers the payment again.
    EVENTUALLY_TRUE(find<QAbstractButton>("desktop-tax-filing-pay-t4") && find<QAbstractButton>("desktop-tax-filing-pay-t4")->isEnabled(), 3000);
    EXPECT_EQ(find<QAbstractButton>("desktop-tax-filing-pay-t4")->text(), "缴款");
    EXPECT_TRUE(store->changes()->heldText(QStringLiteral("filing-task:t4")).isEmpty());
    click("desktop-tax-filing-notice-0-close");
    EVENTUALLY_EQ(find("desktop-tax-filing-notice-0"), nullptr, 3000);
}

}  // namespace tax_filing_workbench_view_test
