// The project and sales-order screens on the fake sales backend, offscreen: the ledger list, the
// detail page in both presentations with its actions and boards, and the order's records page.
#include "app/business/sales/business_detail_page.h"
#include "app/business/sales/ledger_list_page.h"
#include "app/business/sales/order_records_page.h"
#include "app/business/sales/milestone_items.h"
#include "app/business/shared/form_save_report.h"
#include "app/business/sales/milestone_rail.h"
#include "app/business/sales/stage_board_view.h"
#include "app/business/shared/answer_lost_notice.h"
#include "app/business/shared/business_page_registry.h"
#include "fakes/fake_sales_backend.h"
#include "app/ui/controls/elided_label.h"
#include "parties_test_support.h"
#include "sales_detail_support.h"
#include "support/pixel_checks.h"
#include "support/screenshots.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QAbstractScrollArea>
#include <QWheelEvent>

using namespace kestrin::business;
using namespace kestrin::business::testing;
using kestrin::fakes::FakeRequest;
using kestrin::fakes::FakeSalesBackend;
using kestrin::ui::BusinessDetailKind;

namespace {

// Takes what follows the first '?' of the raw target and undoes the percent encoding, so
// expectations can spell Chinese keywords as they are typed. With no '?' indexOf gives -1, the cut
// starts at 0 and the whole target comes back.
QString salesPageQuery(const FakeRequest &request)
{
    return QUrl::fromPercentEncoding(request.rawTarget.mid(request.rawTarget.indexOf('?') + 1));
}

// Goes through the application's top-level windows instead of one page, because a notice sheet
// need not be a child of the page that raised it. A hidden match does not count, so a null result
// also means "not on screen".
QWidget *salesFindAnywhere(const QString &name)
{
    for (QWidget *top : QApplication::topLevelWidgets()) {
        if (top->objectName() == name && top->isVisible())
            return top;
        if (auto *found = top->findChild<QWidget *>(name); found && found->isVisible())
            return found;
    }
    return nullptr;
}

// The header action of the wide detail page with that label, none when it is not offered.
QPushButton *salesHeaderAction(QWidget *page, const QString &label)
{
    // isVisibleTo(page) asks whether the button would show whenever the page does. It is therefore
    // true for an offered button even if the page itself is covered or not shown, and false for
    // one hidden inside the page.
    for (auto *button : page->findChildren<QPushButton *>("desktop-business-detail-action"))
        if (button->text() == label && button->isVisibleTo(page))
            return button;
    return nullptr;
}

// Puts order 8 on the server as a draft: both status codes are 1, and its single item is 2 x 500 =
// 1000, which matches the total. Delivered, received and invoiced amounts are left out; tests that
// need a later stage write them onto this record and reload or open the page afterwards.
void salesOrderFixture(FakeSalesBackend &server)
{
    server.salesOrders[8] = json(R"({"id":8,"orderNo":"SO-8","orderName":"服务器采购","partyName":"星河科技","totalAmount":1000,
        "approvalStatus":{"code":1,"value":"草稿"},"status":{"code":1,"value":"草稿"},"items":[{"id":1,"productName":"服务器","quantity":2,"unitPrice":500,"amount":1000}]})");
}

}  // namespace

// Walks one list page through its life: first load, filters, a row without an id, refresh, a
// covering detail page and a change of scope. The steps build on each other, since the later
// request counts are relative to a baseline taken halfway and the page number reached earlier is
// expected in later queries.
TEST(LedgerListPageTest, LoadsFiltersAndOpensRows)
{
    FakeSalesBackend server;
    // Twelve rows with ids plus one without make 13. At ten to a page the second page holds rows
    // 11, 12 and 13, so the row without an id sits there at index 2.
    for (int i = 1; i <= 12; ++i)
        server.pages["/biz/sales-order/page"].append(Json{{"id", i}, {"orderNo", "SO-" + std::to_string(i)}, {"orderName", "订单"}});
    server.pages["/biz/sales-order/page"].append(json(R"({"orderName":"无标识订单"})"));
    PartiesHost host(server);
    BusinessPageRequest request{BusinessPageId::ledgerList, nullptr, {}, {}, {}};
    request.session = host.session.get();
    request.detailKind = BusinessDetailKind::salesOrder;
    auto *page = host.push(qobject_cast<LedgerListPage *>(createBusinessPage(request)));
    ASSERT_TRUE(page);
    ASSERT_TRUE(kestrin::testing::waitFor([&] { return page->state().rows().size() == 10; }, 3000));
    EXPECT_EQ(page->state().total(), 13);
    // The whole query is compared, so this also proves that an unset keyword and an unset status
    // are left out instead of being sent empty.
    EXPECT_EQ(salesPageQuery(server.requestsTo("/biz/sales-order/page").first()), "current=1&size=10");

    auto *status = findIn<QComboBox>(page, "desktop-business-ledger-status-filter");
    status->setCurrentIndex(4);  // 履约中
    // The blanks around the keyword are deliberate: the query below must carry it trimmed. The
    // combo index 4 chosen above arrives there as status=4.
    findIn<QLineEdit>(page, "desktop-business-ledger-keyword")->setText(" 订单 ");
    QTest::keyClick(findIn<QLineEdit>(page, "desktop-business-ledger-keyword"), Qt::Key_Return);
    ASSERT_TRUE(kestrin::testing::waitFor([&] { return server.requestsTo("/biz/sales-order/page").size() == 2; }, 2000));
    EXPECT_EQ(salesPageQuery(server.requestsTo("/biz/sales-order/page").last()), "current=1&size=10&keyword=订单&status=4");
    ASSERT_TRUE(kestrin::testing::waitFor([&] { return !page->state().loading(); }, 2000));

    // Page 2 holds the id-less row; it opens the notice, not a detail page.
    status->setCurrentIndex(0);
    findIn<QLineEdit>(page, "desktop-business-ledger-keyword")->clear();
    // The page change comes after the first filter query has settled, so its reply cannot be mixed
    // up with the one for page 2.
    page->goToLedgerPage(2);
    ASSERT_TRUE(kestrin::testing::waitFor([&] { return page->state().page() == 2 && !page->state().loading(); }, 2000));
    page->openLedgerRow(2);
    EXPECT_TRUE(kestrin::testing::waitFor([] { return salesFindAnywhere("desktop-business-notice-sheet") != nullptr; }, 2000));
    // The notice must come instead of navigation, so the list is still the top page.
    EXPECT_EQ(host.stack->topPage(), page);
    if (QWidget *close = salesFindAnywhere("desktop-business-notice-close"))
        QTest::mouseClick(close, Qt::LeftButton);
    // Runs the event loop a little longer, so that closing the notice is over before the request
    // count is taken as the baseline.
    kestrin::testing::waitToRuleOut(50);

    // The refresh signal reloads the current page while the list is on top; a covering detail page stops it.
    const int before = server.requestsTo("/biz/sales-order/page").size();
    host.session->notifyRefresh();
    ASSERT_TRUE(kestrin::testing::waitFor([&] { return server.requestsTo("/biz/sales-order/page").size() == before + 1; }, 2000));
    EXPECT_TRUE(salesPageQuery(server.requestsTo("/biz/sales-order/page").last()).startsWith("current=2&"));
    salesOrderFixture(server);
    page->openLedgerRow(0);
    // The type of the top page is all that matters here; whether the detail itself has loaded
    // plays no part in the refresh check that follows.
    ASSERT_TRUE(kestrin::testing::waitFor([&] { return qobject_cast<BusinessDetailPage *>(host.stack->topPage()) != nullptr; }, 2000));
    host.session->notifyRefresh();
    kestrin::testing::waitToRuleOut(100);
    // The count is still the one from the first refresh: the same signal that reloaded the
    // uncovered list sends nothing while the detail page lies on top.
    EXPECT_EQ(server.requestsTo("/biz/sales-order/page").size(), before + 1);
    // Back from the detail reloads the page it came from.
    host.stack->pop(host.stack->topPage());
    ASSERT_TRUE(kestrin::testing::waitFor([&] { return server.requestsTo("/biz/sales-order/page").size() == before + 2; }, 2000));
    EXPECT_TRUE(salesPageQuery(server.requestsTo("/biz/sales-order/page").last()).startsWith("current=2&"));

    // A new scope builds a new client and starts again at page 1.
    ASSERT_TRUE(kestrin::testing::waitFor([&] { return !page->state().loading(); }, 2000));
    host.session->setScopeKey("another-space");
    ASSERT_TRUE(kestrin::testing::waitFor([&] { return server.requestsTo("/biz/sales-order/page").size() == before + 3; }, 2000));
    EXPECT_TRUE(salesPageQuery(server.requestsTo("/biz/sales-order/page").last()).startsWith("current=1&"));
}

// Builds the page directly for projects, checks the drawn cells and then shows that a cancelled
// date choice leaves both the filter and the server alone.
TEST(LedgerListPageTest, ProjectDatesAndCells)
{
    FakeSalesBackend server;
    server.pages["/biz/project/page"] = {json(R"({"id":1,"projectNo":"XM-1","projectName":"园区","partyName":"星河"})")};
    PartiesHost host(server);
    auto *page = host.push(new LedgerListPage(BusinessDetailKind::project, host.session.get()));
    ASSERT_TRUE(kestrin::testing::waitFor([&] { return page->state().rows().size() == 1; }, 3000));
    EXPECT_TRUE(salesShowsText(page, "项目台账列表"));
    // The rows can be in the page's state before their cells are drawn, so the first cell text is
    // polled for. Once it shows, the other cells of the same row are checked without waiting.
    EXPECT_TRUE(kestrin::testing::waitFor([&] { return salesShowsText(page, "星河"); }, 1000));
    EXPECT_TRUE(salesShowsText(page, "XM-1"));
    EXPECT_TRUE(salesShowsText(page, "园区"));
    // Picking a start date opens the picker with its help text; nothing loads until 查询.
    const int loads = server.requestsTo("/biz/project/page").size();
    page->pickLedgerDateFilter(true);
    // The call above returns while the dialog is still open, which is what lets the test look the
    // picker up, read it and reject it from here.
    QDialog *picker = visibleDialog("date-picker-dialog");
    ASSERT_TRUE(picker);
    EXPECT_TRUE(salesShowsText(picker, "选择开始日期"));
    picker->reject();
    kestrin::testing::waitToRuleOut(50);
    EXPECT_EQ(server.requestsTo("/biz/project/page").size(), loads);
    // startDate tests as unset after the rejection, so cancelling does not leave a default date
    // behind in the filters.
    EXPECT_FALSE(page->filters().startDate);
    kestrin::testing::saveScreenshot(page, "project-ledger");
}

// Takes one order from draft to acceptance on the same page. The server's record is edited between
// the two halves, so the page has to pick up the new stage through a reload.
TEST(BusinessDetailPageTest, WideOrderSubmitsOnceAndMarksAcceptance)
{
    FakeSalesBackend server;
    salesOrderFixture(server);
    // Keeps the first submission open for 200 ms. Without it the answer could be in before the
    // second call and the submitting() check, and neither would prove anything.
    server.delays["/biz/sales-order/8/submit-approval"] = 200;
    PartiesHost host(server);
    auto *page = waitLoaded(host.push(new BusinessDetailPage(BusinessDetailKind::salesOrder, 8, "列表标题", host.session.get(), true)));
    EXPECT_TRUE(findIn(page, "desktop-sales-order-flow-board"));
    kestrin::testing::saveScreenshot(page, "sales-order-wide");
    EXPECT_TRUE(salesShowsText(page, "服务器采购"));
    EXPECT_TRUE(salesShowsText(page, "订单编号：SO-8 · 客户：星河科技"));
    // A draft: the board and the header both offer the edit.
    auto *stageEdit = findIn<QPushButton>(page, "stage-action-编辑订单");
    ASSERT_TRUE(stageEdit);
    EXPECT_TRUE(stageEdit->isEnabled());
    EXPECT_TRUE(salesHeaderAction(page, "编辑订单"));

    auto *submit = findIn<QPushButton>(page, "stage-action-提交审批");
    ASSERT_TRUE(submit);
    QTest::mouseClick(submit, Qt::LeftButton);
    page->submitForApproval();  // a second press while the first runs does nothing
    EXPECT_TRUE(page->submitting());
    EVENTUALLY_TRUE(host.snacks.takeShown("销售订单已提交审批。"), 3000) << host.snacks.shownList().toStdString();  // shown before the reload, for a while
    ASSERT_TRUE(kestrin::testing::waitFor([&] { return !page->submitting(); }, 3000));
    // Two triggers, the click and the direct call, led to one request.
    EXPECT_EQ(server.requestsTo("/biz/sales-order/8/submit-approval").size(), 1);
    // One read for the first load and one for the reload after the submission.
    EXPECT_EQ(server.requestsTo("/biz/sales-order/8").size(), 2);  // reloaded

    // These edits change the server's record, and the page knows nothing of them until reload().
    // Approved, with delivered, received and invoiced each equal to the total of 1000, the order
    // reaches the stage at which the board offers 标记验收.
    server.salesOrders[8]["approvalStatus"] = json(R"({"code":3,"value":"已通过"})");
    server.salesOrders[8]["deliveredAmount"] = 1000;
    server.salesOrders[8]["receivedAmount"] = 1000;
    server.salesOrders[8]["invoicedAmount"] = 1000;
    page->reload();
    waitLoaded(page);
    auto *accept = findIn<QPushButton>(page, "stage-action-标记验收");
    ASSERT_TRUE(accept);
    QTest::mouseClick(accept, Qt::LeftButton);
    // The update goes to the collection path without an id. requestsTo matches the path exactly,
    // so the reads of /biz/sales-order/8 are not counted here. Waiting for the flag as well makes
    // sure the answer has been handled.
    ASSERT_TRUE(kestrin::testing::waitFor([&] { return server.requestsTo("/biz/sales-order").size() == 1 && !page->acceptanceUpdating(); }, 3000));
    const Json body = server.requestsTo("/biz/sales-order").first().json();
    // The body carries the order itself along with the accepted flag: its number and its one item
    // are sent back too, not a lone flag.
    EXPECT_EQ(body.at("accepted"), true);
    EXPECT_EQ(body.at("orderNo"), "SO-8");
    EXPECT_EQ(body.at("items").size(), 1);
    EVENTUALLY_TRUE(host.snacks.takeShown("客户验收已标记完成。"), 3000) << host.snacks.shownList().toStdString();
    // Approved: the edit the draft offered is gone from the board and the header.
    EXPECT_FALSE(canEditSalesOrder(BusinessDetailKind::salesOrder, page->data()));
    EXPECT_EQ(findIn<QPushButton>(page, "stage-action-编辑订单"), nullptr);
    EXPECT_EQ(salesHeaderAction(page, "编辑订单"), nullptr);
}

// A submission whose answer was lost may have gone through: the page says so, keeps 提交审批 locked
// and reloads; only a reload that arrives releases it, so a failed reload leaves it locked.
TEST(BusinessDetailPageTest, ASubmissionWhoseAnswerWasLostStaysLockedUntilAReloadArrives)
{
    // Projects and orders must follow the same rule. Each round builds its own server and host, so
    // a change still held from the first kind cannot leak into the second.
    for (const BusinessDetailKind kind : {BusinessDetailKind::project, BusinessDetailKind::salesOrder}) {
        const bool project = kind == BusinessDetailKind::project;
        SCOPED_TRACE(project ? "project" : "sales order");
        FakeSalesBackend server;
        projectFixture(server);
        salesOrderFixture(server);
        // Sets the project back to code 1 in both statuses, the stage at which its board offers
        // 提交审批. The order fixture is a draft already.
        server.projects[7]["approvalStatus"] = 1;
        server.projects[7]["projectStatus"] = 1;
        const QString record = project ? QStringLiteral("/biz/project/7") : QStringLiteral("/biz/sales-order/8");
        const QString submitPath = record + QStringLiteral("/submit-approval");
        // The request does reach the server, and is counted there, but its answer never gets back
        // to the page.
        server.respond("POST", submitPath, droppedReply());
        PartiesHost host(server);
        auto *page = waitLoaded(host.push(new BusinessDetailPage(kind, project ? 7 : 8, {}, host.session.get(), true)));
        auto *submit = findIn<QPushButton>(page, "stage-action-提交审批");
        ASSERT_TRUE(submit);
        // Added after the first load on purpose: that load reads the same path and has to succeed
        // for the button to be there.
        server.failingPaths.insert(record);  // the reload after the lost answer fails
        QTest::mouseClick(submit, Qt::LeftButton);
        EVENTUALLY_TRUE(host.snacks.takeShown(kAnswerLostNotice), 3000) << host.snacks.shownList().toStdString();
        // Waiting for an error text, and not just for loading to end, proves that the reload has
        // run and failed. Before it starts, loading() may be false as well.
        ASSERT_TRUE(kestrin::testing::waitFor([&] { return !page->loading() && !page->errorText().isEmpty(); }, 3000));
        EXPECT_TRUE(page->submitting());
        // The task finishes without sending anything, as the unchanged count below shows. The
        // failed reload has told the page nothing about the submission, so the lock still stands.
        waitForTask(page->submitForApproval());
        EXPECT_EQ(server.requestsTo(submitPath).size(), 1);

        server.failingPaths.clear();
        waitForTask(page->reload());
        EXPECT_FALSE(page->submitting());
        // Releasing the lock does not repeat the submission; the count stays at the one request
        // whose answer was lost.
        EXPECT_EQ(server.requestsTo(submitPath).size(), 1);
    }
}

// 标记客户验收 whose answer was lost may have been made: the page says the outcome is unknown, keeps
// the order held, and reloads by itself; that reload decides it and frees 标记验收 again.
TEST(BusinessDetailPageTest, AnAcceptanceWhoseAnswerWasLostIsToldUnknownAndDecidedByTheReload)
{
    FakeSalesBackend server;
    salesOrderFixture(server);
    server.salesOrders[8]["approvalStatus"] = json(R"({"code":3,"value":"已通过"})");
    server.salesOrders[8]["deliveredAmount"] = 1000;
    server.salesOrders[8]["receivedAmount"] = 1000;
    server.salesOrders[8]["invoicedAmount"] = 1000;
    // The order is prepared as approved and fully delivered, received and invoiced before the page
    // opens, so 标记验收 is there after the first load and the update it sends is the one that loses
    // its answer.
    server.respond("PUT", "/biz/sales-order", droppedReply());
    PartiesHost host(server);
    auto *page = waitLoaded(host.push(new BusinessDetailPage(BusinessDetailKind::salesOrder, 8, {}, host.session.get(), true)));
    // The baseline for the automatic reload. The test never calls reload() itself, so the one
    // extra read expected later must come from the page.
    const qsizetype loads = server.requestsTo("/biz/sales-order/8").size();
    auto *accept = findIn<QPushButton>(page, "stage-action-标记验收");
    ASSERT_TRUE(accept);
    server.delays["/biz/sales-order/8"] = 300;  // the reload is still out when the notice shows
    QTest::mouseClick(accept, Qt::LeftButton);
    EVENTUALLY_TRUE(host.snacks.takeShown(kAnswerLostNotice), 3000) << host.snacks.shownList().toStdString();
    // With the reload delayed by 300 ms, this looks at the order between the notice and the
    // decision, when it has to be held.
    EXPECT_FALSE(page->heldText().isEmpty());
    waitForTask(page->setSalesOrderAccepted(true));  // refused while held
    EXPECT_EQ(server.requestsTo("/biz/sales-order").size(), 1);
    ASSERT_TRUE(kestrin::testing::waitFor([&] { return server.requestsTo("/biz/sales-order/8").size() == loads + 1 && !page->loading(); }, 3000));
    EXPECT_TRUE(page->heldText().isEmpty());
    EXPECT_FALSE(page->acceptanceUpdating());
    // Deciding the outcome took a read, not a second update.
    EXPECT_EQ(server.requestsTo("/biz/sales-order").size(), 1);
}

// A submission is held by the signed-in space, not by the page that sent it: the page left while
// the answer is out and opened again shows it held and sends nothing; once the answer is lost the
// reopened page's own load, begun before the loss, frees nothing, and only a reload does.
TEST(BusinessDetailPageTest, ASubmissionStaysHeldWhenItsPageIsLeftAndOpenedAgain)
{
    FakeSalesBackend server;
    salesOrderFixture(server);
    const QString submitPath = QStringLiteral("/biz/sales-order/8/submit-approval");
    // Shared between the handler and the test: the handler attaches it to the reply, and the test
    // later cuts that same reply to lose the answer at a moment of its choosing.
    auto held = std::make_shared<kestrin::fakes::HeldResponse>();
    int submits = 0;
    server.handle("POST", submitPath, [held, &submits](const FakeRequest &) {
        // The first request sees 0 and is held. A second would see 1 and be answered at once, so
        // an unwanted repeat would show up as a wrong count, not as a hanging test.
        if (submits++ > 0)
            return kestrin::fakes::FakeResponse::envelope(nullptr);
        kestrin::fakes::FakeResponse response;
        response.held = held;
        return response;
    });
    PartiesHost host(server);
    // A QPointer turns null when the page is destroyed, which is how the test can tell below that
    // the first page is really gone.
    QPointer<BusinessDetailPage> first =
        waitLoaded(host.push(new BusinessDetailPage(BusinessDetailKind::salesOrder, 8, {}, host.session.get(), true)));
    QTest::mouseClick(findIn<QPushButton>(first, "stage-action-提交审批"), Qt::LeftButton);
    // Waits until the server holds the request. Leaving the page earlier could mean that the
    // submission had not been sent yet.
    EVENTUALLY_TRUE(held->isAttached(), 3000);

    host.stack->pop(first);
    // With the first page destroyed, the held state seen next cannot come from it. The reopened
    // page shares just the session and the server with it.
    EVENTUALLY_TRUE(first.isNull(), 3000);
    auto *reopened = waitLoaded(host.push(new BusinessDetailPage(BusinessDetailKind::salesOrder, 8, {}, host.session.get(), true)));
    EXPECT_TRUE(reopened->submitting());
    // While the submission is held the board does not offer the button at all; it is missing, not
    // merely disabled.
    EXPECT_EQ(findIn<QPushButton>(reopened, "stage-action-提交审批"), nullptr);
    EXPECT_EQ(reopened->heldText(), QStringLiteral("处理中"));
    waitForTask(reopened->submitForApproval());
    EXPECT_EQ(server.requestsTo(submitPath).size(), 1);

    // The answer is lost: outcome unknown, still held.
    held->cut();
    // The reopened page did not send the request, yet its text moves from 处理中 to this one when the
    // answer is lost. It hears of the loss without a reload and without being the sender.
    EVENTUALLY_EQ(reopened->heldText(), QStringLiteral("结果未知，正在核对"), 3000);
    EXPECT_TRUE(reopened->submitting());
    waitForTask(reopened->submitForApproval());
    EXPECT_EQ(server.requestsTo(submitPath).size(), 1);

    // A reload begun now shows the order's state and frees it.
    waitForTask(reopened->reload());
    EXPECT_EQ(reopened->heldText(), QString());
    EXPECT_FALSE(reopened->submitting());
    // The server's record is still the draft, since the fake never changed it, so after the
    // release the board offers the submission again.
    ASSERT_TRUE(findIn<QPushButton>(reopened, "stage-action-提交审批"));
}

// Covers three outcomes on one page: a failing side list that is tolerated, a refused submission
// that ends in a message, and a failing list that sets the page's error while the loaded data
// stays.
TEST(BusinessDetailPageTest, FailuresShowTheirTexts)
{
    FakeSalesBackend server;
    projectFixture(server);
    PartiesHost host(server);
    // In place before the page is created, so the very first load meets it. The page still counts
    // as loaded, with a detail and without an error text.
    server.failingPaths.insert("/biz/collaboration/invoice-apply/page");
    auto *page = waitLoaded(host.push(new BusinessDetailPage(BusinessDetailKind::project, 7, {}, host.session.get(), true)));
    EXPECT_TRUE(page->errorText().isEmpty());
    EXPECT_TRUE(page->data().hasDetail());

    // Assigning the set replaces it, so the invoice list answers again and the submission is the
    // one failing path.
    server.failingPaths = {"/biz/project/7/submit-approval"};
    server.projects[7]["approvalStatus"] = 1;
    server.projects[7]["projectStatus"] = 1;
    page->reload();
    waitLoaded(page);
    page->submitForApproval();
    // Unlike a lost answer, a failure that was answered settles the submission, so the lock goes
    // without a reload.
    ASSERT_TRUE(kestrin::testing::waitFor([&] { return !page->submitting(); }, 3000));
    EVENTUALLY_TRUE(host.snacks.takeShown("/biz/project/7/submit-approval 失败"), 3000) << host.snacks.shownList().toStdString();

    server.failingPaths = {"/biz/receivable-plan/page"};
    page->reload();
    waitLoaded(page);
    // Unlike the invoice list above, a failing receivable plan does reach errorText, with the
    // message the fake makes from the path.
    EXPECT_EQ(page->errorText(), "/biz/receivable-plan/page 失败");
    EXPECT_TRUE(page->data().hasDetail());  // the previous data stays
}

// The last constructor argument is false throughout, which gives the compact presentation: empty,
// failed, retried, pulled down and, last, a project.
TEST(BusinessDetailPageTest, CompactStates)
{
    FakeSalesBackend server;
    // An empty object is a successful answer without content. It leads to the empty state, while
    // the id missing on the server further down leads to the error state, and the two must not be
    // mixed up.
    server.salesOrders[9] = Json::object();
    PartiesHost host(server);
    auto *empty = waitLoaded(host.push(new BusinessDetailPage(BusinessDetailKind::salesOrder, 9, "空订单", host.session.get(), false)));
    EXPECT_TRUE(salesShowsText(empty, "暂无详情数据"));
    EXPECT_TRUE(salesShowsText(empty, "当前接口未返回详情内容。"));
    EXPECT_TRUE(salesShowsText(empty, "销售订单详情"));

    auto *failing = waitLoaded(host.push(new BusinessDetailPage(BusinessDetailKind::salesOrder, 404, "缺失", host.session.get(), false)));
    EXPECT_TRUE(salesShowsText(failing, "记录不存在"));
    EXPECT_FALSE(salesShowsText(failing, "暂无详情数据"));
    salesOrderFixture(server);
    // The copy still says id 8 inside, but the page goes on reading /biz/sales-order/404, as the
    // counts below show. It reloads by the id it was opened with, not by the one in the record.
    server.salesOrders[404] = server.salesOrders[8];
    QTest::mouseClick(findIn<QPushButton>(failing, "business-detail-retry"), Qt::LeftButton);
    waitLoaded(failing);
    // 1000 is shown with a thousands separator, and the owner falls back to a fixed text because
    // the fixture names none.
    EXPECT_TRUE(salesShowsText(failing, "订单金额 1,000 · 当前负责人 未设置负责人"));
    EXPECT_TRUE(findIn(failing, "business-detail-edit"));
    kestrin::testing::saveScreenshot(failing, "sales-order-compact");

    // Pulling the list down past its top reloads the order.
    const int loads = server.requestsTo("/biz/sales-order/404").size();
    auto *list = findIn<QAbstractScrollArea>(failing, "business-detail-compact-list");
    ASSERT_TRUE(list);
    // Each event turns the wheel upwards by 75, so the two make 150 in angle and 50 in pixels. The
    // list already stands at its top, so the movement counts as pulling.
    for (int i = 0; i < 2; ++i) {
        QWheelEvent wheel(QPointF(50, 50), list->viewport()->mapToGlobal(QPointF(50, 50)), QPoint(0, 25), QPoint(0, 75), Qt::NoButton,
                          Qt::NoModifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(list->viewport(), &wheel);
    }
    ASSERT_TRUE(kestrin::testing::waitFor([&] { return server.requestsTo("/biz/sales-order/404").size() == loads + 1; }, 2000));

    // A compact project: the board stays stacked at full width, its milestones inline.
    projectFixture(server);
    auto *project = waitLoaded(host.push(new BusinessDetailPage(BusinessDetailKind::project, 7, "智慧园区", host.session.get(), false)));
    // The compact project is checked both ways: the wide lane is absent and the stacked steps are
    // there, with the milestone's update control reachable inside them.
    EXPECT_FALSE(findIn(project, "desktop-project-wide-stage-lane"));
    EXPECT_TRUE(findIn(project, "desktop-project-stacked-steps"));
    EXPECT_TRUE(findIn(project, "desktop-project-milestone-update-联调"));
    kestrin::testing::saveScreenshot(project, "project-compact");
}

// Closes a page while its first load is out, to show that the coroutine waiting for the reply does
// no further work on a page that has gone.
TEST(BusinessDetailPageTest, ClosedBeforeRepliesChangesNothing)
{
    FakeSalesBackend server;
    projectFixture(server);
    server.delays["/biz/project/7"] = 200;
    PartiesHost host(server);
    QPointer<BusinessDetailPage> page = host.push(new BusinessDetailPage(BusinessDetailKind::project, 7, {}, host.session.get(), true));
    ASSERT_TRUE(page->loading());
    // The read must have reached the server before the page is popped; otherwise there would be no
    // late reply to test.
    EVENTUALLY_EQ(server.requestsTo("/biz/project/7").size(), 1, 2000);
    host.stack->pop(page);
    EVENTUALLY_TRUE(page.isNull(), 1000);
    const auto asked = server.requests().size();
    // 400 ms is longer than the 200 ms delay, so the reply had time to arrive before the counts
    // are compared.
    kestrin::testing::waitToRuleOut(400);
    // The late reply found no page: nothing more was asked for or shown, the stack stays at its root.
    EXPECT_EQ(server.requests().size(), asked);
    EXPECT_EQ(snackShown(host.window), QString());
    EXPECT_EQ(host.stack->pushedCount(), 0);
}

// Pins the widths at which the board changes its layout, one pixel on either side of each limit.
// Default-made steps and cards are enough, as only their number matters to the layout.
TEST(StageBoardViewTest, WidthsChooseLaneAndSideBySideCards)
{
    StageBoardModel model;
    model.keyPrefix = "desktop-sales-order";
    model.steps = QList<StageStep>(5);
    model.laneIndex = 2;
    model.cards = QList<StageActionCard>(3);
    StageBoardView board(model);
    // 899 is the last width without the lane and 900 the first with it. The events are processed
    // after each resize so that the layout is brought up to date before it is read.
    board.resize(899, 600);
    board.show();
    QApplication::processEvents();
    EXPECT_FALSE(board.laneShown());
    EXPECT_FALSE(board.findChild<QWidget *>("desktop-sales-order-wide-stage-lane"));
    board.resize(900, 600);
    QApplication::processEvents();
    EXPECT_TRUE(board.laneShown());
    EXPECT_TRUE(board.findChild<QWidget *>("desktop-sales-order-wide-stage-lane"));
    EXPECT_TRUE(board.findChild<QWidget *>("desktop-sales-order-stage-action-connector"));
    // At 900 the lane and the cards side by side come together; the stacked board below has a
    // limit of its own for the cards.
    EXPECT_TRUE(board.cardsSideBySide());

    // Stacked: the panel is indented by 32, so 892 leaves 860 for it, 891 only 859.
    model.laneAllowed = false;
    StageBoardView stacked(model);
    stacked.resize(892, 600);
    stacked.show();
    QApplication::processEvents();
    EXPECT_TRUE(stacked.cardsSideBySide());
    stacked.resize(891, 600);
    QApplication::processEvents();
    EXPECT_FALSE(stacked.cardsSideBySide());

    // The project board without the wide flag stays stacked at any width.
    model.keyPrefix = "desktop-project";
    StageBoardView project(model);
    // laneAllowed is still false from the stacked case, and only the prefix has changed. At 1400
    // the cards stay below each other, although the sales order board already sets them side by
    // side at 892.
    project.resize(1400, 600);
    project.show();
    QApplication::processEvents();
    EXPECT_FALSE(project.laneShown());
    EXPECT_FALSE(project.cardsSideBySide());
}

// Checks the painted pixels of the milestone line, first on each rail alone and then across the
// whole timeline, because a gap between two rows cannot be seen in the picture of a single rail.
TEST(StageBoardViewTest, MilestoneTimelineJoinsItsDotsWithTheMilestoneConnector)
{
    StageBoardModel model;
    model.keyPrefix = "desktop-project";
    model.steps = QList<StageStep>(5);
    model.laneIndex = 2;
    // The milestones sit on the second of the two cards. Two of them are the least that gives both
    // a rail that runs on and a last one that does not.
    model.milestoneSplit = true;
    model.cards = QList<StageActionCard>(2);
    model.cards[1].title = QStringLiteral("里程碑推进");
    for (const char *name : {"联调", "上线"}) {
        MilestoneItem item;
        item.name = QString::fromUtf8(name);
        item.statusColour = QStringLiteral("#2E7D32");
        model.cards[1].milestones.append(item);
    }
    StageBoardView board(model);
    board.resize(1400, 900);
    board.show();
    QApplication::processEvents();
    auto *timeline = board.findChild<QWidget *>("desktop-project-milestone-timeline");
    ASSERT_NE(timeline, nullptr);
    const QList<MilestoneRail *> rails = timeline->findChildren<MilestoneRail *>();
    ASSERT_EQ(rails.size(), 2);
    // The first row's rail runs on to the next row in the milestone line colour; the last has none.
    const QColor milestoneLine(0x8F, 0xA9, 0xCA);
    const QColor stageLine(0xAF, 0xC3, 0xDF);
    const QImage first = rails[0]->grab().toImage();
    // Trims 6 pixels from either end of the connector, so that what is painted near the dots does
    // not count as line.
    const QRect line = rails[0]->connectorArea().toRect().adjusted(0, 6, 0, -6);
    ASSERT_GT(line.height(), 10);
    // Asks for at least as many matching pixels as the line is high, about one for each pixel row.
    // The two line colours differ by 32, 26 and 21 in red, green and blue, so a tolerance of 6
    // cannot take one for the other.
    EXPECT_GE(kestrin::test_support::pixelsNear(first, milestoneLine, 6, line), line.height());
    EXPECT_EQ(kestrin::test_support::pixelsNear(first, stageLine, 6, line), 0);
    EXPECT_FALSE(rails[1]->joinsNext());
    const QImage last = rails[1]->grab().toImage();
    EXPECT_EQ(kestrin::test_support::pixelsNear(last, milestoneLine, 6, QRect(0, 26, 20, last.height() - 26)), 0);
    // The line reaches the next dot: no gap between the rows or above the dot.
    const QImage whole = timeline->grab().toImage();
    // The positions are mapped into the timeline, as the two rails have separate coordinates. The
    // range runs from 2 pixels below the first dot to 3 above the second and so crosses the border
    // between the rows.
    const int x = rails[0]->mapTo(timeline, QPoint(MilestoneRail::kWidth / 2, 0)).x();
    const int from = rails[0]->mapTo(timeline, QPoint(0, MilestoneRail::kDotTop + MilestoneRail::kDotDiameter + 2)).y();
    const int to = rails[1]->mapTo(timeline, QPoint(0, MilestoneRail::kDotTop - 3)).y();
    ASSERT_GT(to - from, 10);
    QList<int> bare;
    for (int y = from; y < to; ++y) {
        // Looks at one pixel row at a time, three pixels wide around the rail's middle, so a line
        // that lies one pixel off still counts. A row is bare when neither of the two colours is
        // near it, with a tolerance of 40 wide enough for softened edges.
        const QRect cell(x - 1, y, 3, 1);
        if (kestrin::test_support::pixelsNear(whole, milestoneLine, 40, cell) == 0 &&
            kestrin::test_support::pixelsNear(whole, QColor(0x5F, 0x83, 0xB3), 40, cell) == 0)
            bare.append(y);
    }
    // On failure the message gives the number of bare rows and the first of them, which tells a
    // gap between the rows from one beside a dot.
    EXPECT_TRUE(bare.isEmpty()) << bare.size() << " bare lines from y " << (bare.isEmpty() ? 0 : bare.first());
}

TEST(OrderRecordsPageTest, PagesOfTwentyAndRefreshDropsLoadMore)
{
    FakeSalesBackend server;
    // 45 records at 20 to a page come in as 20, 40 and 45 held, so the third page is a short one
    // and ends the list.
    for (int i = 0; i < 45; ++i)
        server.pages["/biz/collaboration/sales-outbound/page"].append(Json{{"saleNo", "CK-" + std::to_string(i)}, {"saleStatus", "2"}});
    PartiesHost host(server);
    auto *page = host.push(new SalesOrderCollaborationRecordsPage(quickClient(server), SalesOrderCollaborationKind::outbound, 8, "SO-8", "-"));
    ASSERT_TRUE(kestrin::testing::waitFor([&] { return page->heldCount() == 20 && !page->loading(); }, 3000));
    EXPECT_EQ(salesPageQuery(server.requestsTo("/biz/collaboration/sales-outbound/page").first()), "current=1&size=20&sourceId=8&sourceType=2");
    auto *more = findIn<QPushButton>(page, "sales-order-records-more");
    EXPECT_EQ(more->text(), "加载更多");
    QTest::mouseClick(more, Qt::LeftButton);
    ASSERT_TRUE(kestrin::testing::waitFor([&] { return page->heldCount() == 40 && !page->loadingMore(); }, 3000));
    // The second step calls the method directly, while the first went through the button; both
    // must add to the rows already held.
    page->loadMoreOrderCollaborationRecords();
    ASSERT_TRUE(kestrin::testing::waitFor([&] { return page->heldCount() == 45 && !page->loadingMore(); }, 3000));
    EXPECT_EQ(more->text(), "已加载全部 45 条");
    EXPECT_FALSE(more->isEnabled());
    kestrin::testing::saveScreenshot(page, "sales-order-records");

    // A refresh while a further page is on its way: the further page's reply is dropped.
    server.delays["/biz/collaboration/sales-outbound/page"] = 300;
    page->reloadOrderCollaborationRecords();
    server.delays.clear();
    ASSERT_TRUE(kestrin::testing::waitFor([&] { return !page->loading(); }, 3000));
    EXPECT_EQ(page->heldCount(), 20);
    server.delays["/biz/collaboration/sales-outbound/page"] = 250;
    page->loadMoreOrderCollaborationRecords();
    // The 30 ms let the further page's request reach the server while the 250 ms delay still
    // applies. The delay is then cleared, so the reload sent after it is answered first and the
    // older reply comes in last.
    kestrin::testing::waitToRuleOut(30);
    server.delays.clear();
    page->reloadOrderCollaborationRecords();
    ASSERT_TRUE(kestrin::testing::waitFor([&] { return (page->heldCount()) == (20); }));
    // Longer than the 250 ms delay, so the late reply has had time to arrive. Had it been
    // appended, 20 + 20 = 40 rows would be held.
    kestrin::testing::waitToRuleOut(500);
    EXPECT_EQ(page->heldCount(), 20);
    EXPECT_EQ(page->page(), 1);

    // From here the server leaves the total out. The page then counts it as 0, and the button
    // reads as if all had been loaded.
    server.pagesWithoutTotal.insert("/biz/collaboration/sales-outbound/page");
    page->reloadOrderCollaborationRecords();
    ASSERT_TRUE(kestrin::testing::waitFor([&] { return !page->loading(); }, 3000));
    EXPECT_EQ(page->total(), 0);
    EXPECT_EQ(more->text(), "已加载全部 0 条");
}

TEST(BusinessDetailPageTest, RelatedPagesAndPlaceholders)
{
    FakeSalesBackend server;
    projectFixture(server);
    salesOrderFixture(server);
    // Holds the first load open for 300 ms, so the placeholders can be checked right after the
    // push. The delay is cleared once the page has loaded, to keep the later reloads quick.
    server.delays["/biz/project/7"] = 300;
    PartiesHost host(server);
    auto *project = host.push(new BusinessDetailPage(BusinessDetailKind::project, 7, {}, host.session.get(), true));
    // While the first load runs: the placeholder cards, no lower section.
    EXPECT_TRUE(salesShowsText(project, "正在加载项目流程"));
    EXPECT_TRUE(salesShowsText(project, "正在加载基本信息"));
    EXPECT_FALSE(findIn(project, "desktop-project-collaboration-records"));
    waitLoaded(project);
    server.delays.clear();
    EXPECT_TRUE(findIn(project, "desktop-project-collaboration-records"));
    project->resize(1280, 2200);
    kestrin::testing::saveScreenshot(project, "project-wide-full");

    // A project's related records page reloads the project when it closes.
    int loads = server.requestsTo("/biz/project/7").size();
    project->openProjectCollaborationKind("receipt");
    // Any other page on top will do here; what is under test is the reload after it closes.
    ASSERT_TRUE(kestrin::testing::waitFor([&] { return host.stack->topPage() != project; }, 2000));
    host.stack->pop(host.stack->topPage());
    ASSERT_TRUE(kestrin::testing::waitFor([&] { return server.requestsTo("/biz/project/7").size() == loads + 1; }, 2000));
    project->openProjectCollaborationKind("outbound");  // no such project kind
    // Gives a page that was wrongly pushed the chance to appear before the top page is compared.
    QApplication::processEvents();
    EXPECT_EQ(host.stack->topPage(), project);

    // An order's records page does not.
    auto *order = waitLoaded(host.push(new BusinessDetailPage(BusinessDetailKind::salesOrder, 8, {}, host.session.get(), true)));
    loads = server.requestsTo("/biz/sales-order/8").size();
    order->openSalesOrderCollaborationKind(SalesOrderCollaborationKind::approval);
    ASSERT_TRUE(kestrin::testing::waitFor([&] { return qobject_cast<SalesOrderCollaborationRecordsPage *>(host.stack->topPage()) != nullptr; }, 2000));
    auto *records = qobject_cast<SalesOrderCollaborationRecordsPage *>(host.stack->topPage());
    ASSERT_TRUE(kestrin::testing::waitFor([&] { return !records->loading(); }, 2000));
    EXPECT_TRUE(salesPageQuery(server.requestsTo("/biz/collaboration/approval/page").last()).startsWith("current=1&size=20&sourceId=8&sourceType=2"));
    host.stack->pop(host.stack->topPage());
    // A reload that must not happen cannot be waited for, so the test allows 150 ms for one and
    // then finds the count unchanged.
    kestrin::testing::waitToRuleOut(150);
    EXPECT_EQ(server.requestsTo("/biz/sales-order/8").size(), loads);
}

// An order's detail shows the order, not which sale bill is bound to it: a bind whose answer was
// lost is decided by the order's outbound records, and stays held while they cannot be read.
TEST(BusinessDetailPageTest, ALostSaleBillBindIsDecidedByTheOrdersOutboundRecords)
{
    const QString outbound = QStringLiteral("/biz/collaboration/sales-outbound/page");
    for (const bool readable : {true, false}) {
        SCOPED_TRACE(readable ? "readable" : "unreadable");
        FakeSalesBackend server;
        salesOrderFixture(server);
        // The record names order 8 as its source and sale 41, the same sale as in the body of the
        // lost change, so it proves that the bind went through.
        if (readable)
            server.pages[outbound] = {json(R"({"id":5,"sourceId":"8","saleId":41})")};
        else
            server.failingPaths.insert(outbound);
        PartiesHost host(server);
        // The test writes into the session's own ledger of changes, as if some other page had sent
        // the bind. The page opened later finds the change there under the key sales-order:8.
        const auto ledger = host.session->store().changes();
        const std::optional<quint64> ticket = ledger->enter({{"sales-order:8"}, "关联销售协同", {}}, json(R"({"saleId":41})"));
        ASSERT_TRUE(ticket);
        // Marked as lost before the page is opened, so the page's load begins after the loss and
        // may decide the change.
        ledger->answerLost(*ticket);
        waitLoaded(host.push(new BusinessDetailPage(BusinessDetailKind::salesOrder, 8, {}, host.session.get(), true)));
        const auto bindReads = [&] {
            const QList<FakeRequest> reads = server.requestsTo(outbound);
            // The same path can also be read for other purposes, with other paging parameters.
            // pageNumber=0 picks out the reads made to decide the bind, and there must be one of
            // them.
            return std::count_if(reads.cbegin(), reads.cend(), [](const FakeRequest &read) { return read.rawTarget.contains("pageNumber=0"); });
        };
        ASSERT_TRUE(kestrin::testing::waitFor([&] { return bindReads() == 1; }, 3000));
        if (readable) {
            ASSERT_TRUE(kestrin::testing::waitFor([&] { return !ledger->isHeld("sales-order:8"); }, 3000));
        } else {
            // Leaves 200 ms for a wrong release to show. The failed read proves neither that the
            // bind was made nor that it was not, so the change has to stay at an unknown outcome.
            kestrin::testing::waitToRuleOut(200);
            EXPECT_EQ(ledger->statusOf("sales-order:8"), kestrin::backend::ChangeStatus::outcomeUnknown);
        }
    }
}

// The page gets no session although the host has one. The error text is there right after the
// push, and the submission and the acceptance both return without a request.
TEST(BusinessDetailPageTest, WithoutClientNothingIsAsked)
{
    FakeSalesBackend server;
    PartiesHost host(server);
    auto *page = host.push(new BusinessDetailPage(BusinessDetailKind::salesOrder, 8, "订单", nullptr, false));
    EXPECT_EQ(page->errorText(), "当前未配置可用接口地址，无法读取详情。");
    page->submitForApproval();
    page->setSalesOrderAccepted(true);
    // Requests go out asynchronously, so the count is read after a short wait; read at once, it
    // might be 0 just because nothing had arrived yet.
    kestrin::testing::waitToRuleOut(50);
    EXPECT_EQ(server.requestCount(), 0);
    EXPECT_TRUE(salesShowsText(page, "当前未配置可用接口地址，无法读取详情。"));
}
