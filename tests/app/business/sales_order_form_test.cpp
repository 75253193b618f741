// The sales-order form on screen against the fake backend: a new order with a contract whose
// plans are copied, one save however often it is asked for, and a late contract check dropped.
#include "app/business/sales/business_detail_page.h"
#include "app/business/sales/forms/project_form_page.h"
#include "app/business/sales/forms/sales_order_form_page.h"
#include "app/business/shared/answer_lost_notice.h"
#include "app/business/shared/form_save_report.h"
#include "app/business/shared/business_page_registry.h"
#include "app/business/shared/business_session.h"
#include "app/business/shared/receivable_plan_section.h"
#include "app/ui/format/clock.h"
#include "fakes/fake_sales_forms_backend.h"
#include "parties_test_support.h"
#include "support/plain_text_checks.h"

#include <QComboBox>
#include <QPointer>
#include <QInputMethodEvent>
#include <QLineEdit>
#include <QPushButton>

using namespace kestrin::business;
using namespace kestrin::business::testing;
using kestrin::fakes::FakeSalesFormsBackend;

namespace {

// Sets up one party with two contracts. Contract 12 is a draft, so it brings a warning, and it has
// two plans of 60 and 40 to copy. Contract 13 is in execution, far from expiry, and has no plans.
// The lists are replaced, not extended, so a test makes its own changes after this call.
void seedOrderServer(FakeSalesFormsBackend &server)
{
    server.parties = {json(R"({"id":3,"partyName":"乙方"})")};
    server.contracts = {json(R"({"id":12,"partyId":3,"contractName":"框架合同","contractNo":"HT-1","status":{"code":1,"value":"草稿"}})"),
                        json(R"({"id":13,"partyId":3,"contractName":"执行合同","status":{"code":3,"value":"执行中"},"expireDate":"2099-01-01"})")};
    server.plans = {json(R"({"id":41,"sourceType":1,"sourceId":12,"contractId":12,"planAmount":60,"planDate":"2027-01-01"})"),
                    json(R"({"id":42,"sourceType":1,"sourceId":12,"contractId":12,"planAmount":40,"planDate":"2027-02-01"})")};
}

}  // namespace

TEST(SalesOrderFormPageTest, NewOrderCopiesContractPlansAndSavesOnce)
{
    FakeSalesFormsBackend server;
    seedOrderServer(server);
    // The delayed answer keeps the form saving long enough for the second click and the Enter key
    // further down to arrive in the middle of it.
    server.delays["/biz/sales-order"] = 300;
    PartiesHost host(server);
    QWidget *page = host.push(createBusinessPage({BusinessPageId::salesOrderForm, host.session.get()}));
    // The parties are loaded after the page is shown. Choosing an entry before they arrive would
    // find nothing to choose.
    ASSERT_TRUE(kestrin::testing::waitFor([&] { return findIn<QComboBox>(page, "sales-order-party")->count() == 1; }, 3000));
    EXPECT_EQ(findIn<QLabel>(page, "desktop-business-form-title") ? findIn<QLabel>(page, "desktop-business-form-title")->text()
                                                                   : QStringLiteral("新建销售订单"),
              "新建销售订单");

    chooseFormEntry(findIn<QComboBox>(page, "sales-order-party"), 3);
    auto *contract = findIn<QComboBox>(page, "sales-order-contract");
    // Three entries are the two contracts of the party and the leading one for no contract.
    ASSERT_TRUE(kestrin::testing::waitFor([&] { return contract->count() == 3; }, 3000));
    EXPECT_EQ(contract->itemText(0), "不关联合同");
    EXPECT_EQ(contract->itemText(1), "框架合同（HT-1）");
    chooseFormEntry(contract, 12);
    auto *warning = findIn<QLabel>(page, "sales-order-contract-warning");
    // The warning follows from a contract check that is answered later, so the test waits for the
    // text as well as for the label to appear.
    ASSERT_TRUE(kestrin::testing::waitFor([&] { return warning->isVisible() && warning->text().contains("草稿"); }, 3000));
    EXPECT_EQ(warning->text(), "关联合同尚未进入可执行状态；当前合同状态：草稿；审批状态：未审核");
    // The copied rows carry keys 1 and 2, because key 0 belonged to the empty row they replaced.
    // The last copied field appearing means that both are there.
    ASSERT_TRUE(kestrin::testing::waitFor([&] { return findIn<QLineEdit>(page, "plan-amount-2") != nullptr; }, 3000));
    EXPECT_EQ(findIn<QLineEdit>(page, "plan-amount-1")->text(), "60");

    // The copied plans (60 + 40) over an empty order: the summary names the order amount and shows
    // the remainder with its minus until the lines reach 100.
    EXPECT_EQ(findIn<QLabel>(page, "business-plan-amount")->text(), "订单金额：0.00");
    EXPECT_EQ(findIn<QLabel>(page, "business-plan-unplanned")->text(), "未规划金额：-100.00");
    EXPECT_EQ(findIn<QLabel>(page, "business-plan-warning")->text(), "计划总金额已超出订单总金额，请调整。");
    // The fields of a line are named after its row key, which is 0 for the line a new order starts
    // with.
    replaceFormText(findIn<QLineEdit>(page, "product-0"), "服务器");
    replaceFormText(findIn<QLineEdit>(page, "quantity-0"), "2");
    replaceFormText(findIn<QLineEdit>(page, "price-0"), "50");
    // The amount, the total and the plan summary follow the typing at once, so these checks need
    // no waiting. 2 × 50 = 100 covers the plans of 60 + 40 exactly, and the warning goes away.
    EXPECT_EQ(findIn<QLabel>(page, "line-amount-0")->text(), "100.00");
    EXPECT_EQ(findIn<QLabel>(page, "business-plan-amount")->text(), "订单金额：100.00");
    EXPECT_EQ(findIn<QLabel>(page, "business-plan-unplanned")->text(), "未规划金额：0.00");
    EXPECT_FALSE(findIn<QLabel>(page, "business-plan-warning")->isVisible());
    QTest::keyClicks(findIn<QLineEdit>(page, "quantity-0"), "x");  // "2x" is no number: no amount is shown from the 2
    EXPECT_EQ(findIn<QLabel>(page, "line-amount-0")->text(), "-");
    // This takes the "x" away again, since the save below needs a quantity that can be read.
    QTest::keyClick(findIn<QLineEdit>(page, "quantity-0"), Qt::Key_Backspace);

    kestrin::testing::saveScreenshot(&host.window, "sales-order-form-new");
    // The submit, a second click and Enter while saving: one order request.
    auto *submit = findIn<QPushButton>(page, "desktop-business-form-submit");
    QTest::mouseClick(submit, Qt::LeftButton);
    QTest::mouseClick(submit, Qt::LeftButton);
    QTest::keyClick(findIn<QLineEdit>(page, "product-0"), Qt::Key_Return);
    // The host's result is filled when the form closes as saved, which makes it the sign that
    // order and plans are through.
    ASSERT_TRUE(kestrin::testing::waitFor([&] { return host.result->has_value(); }, 5000));
    ASSERT_EQ(server.documentBodies.size(), 1);
    const auto &body = server.documentBodies[0];
    // The draft contract 12 is sent although the form warned about it: the warning informs and
    // does not stop the save.
    EXPECT_EQ(body.dump(), QStringLiteral(R"({"orderNo":"","partyId":3,"contractId":12,"ownerId":null,"totalAmount":100.0,"deliveredAmount":0.0,"receivedAmount":0.0,"invoicedAmount":0.0,"accepted":false,"remark":"","items":[{"productName":"服务器","spec":"","quantity":2.0,"unitPrice":50.0,"amount":100.0,"deliveryType":""}]})").toStdString());
    // The form hands back the id the server gave the new order, so its opener can find it.
    EXPECT_EQ(host.result->value().toLongLong(), server.salesOrders.last()["id"].get<qint64>());
    // The copies became new plans of the order: no ids, no deletes.
    const auto planWrites = server.requestsTo("/biz/receivable-plan");
    ASSERT_EQ(planWrites.size(), 2);
    for (const auto &write : planWrites) {
        EXPECT_EQ(write.method, "POST");
        // The contract's own plans have the ids 41 and 42. Sending one of them along would point
        // the write at the contract's plan instead of a new one.
        EXPECT_FALSE(write.json().contains("id"));
        EXPECT_EQ(write.json()["sourceType"], "SALES_ORDER");
        EXPECT_EQ(write.json()["contractId"], 12);
    }
}

// A write whose answer never came may have been made. An order's: the form sends it once, writes
// no plans for it and stays as sent while a read of the orders decides; one made closes the form
// as saved and says its plans still have to be added; none made leaves the form to send again. A
// plan's after the order was saved: the notice says the outcome is unknown instead of asking to add
// the plan again.
TEST(SalesOrderFormPageTest, AWriteWhoseAnswerWasLostIsNotOfferedAgain)
{
    // In orderMade the server stores the order and just the answer is cut. In orderNotMade nothing
    // is stored. In plan the order is answered normally and the plan writes lose their replies.
    enum class Lost { orderMade, orderNotMade, plan };
    for (const Lost lost : {Lost::orderMade, Lost::orderNotMade, Lost::plan}) {
        SCOPED_TRACE(int(lost));
        FakeSalesFormsBackend server;
        seedOrderServer(server);
        if (lost == Lost::plan)
            server.respond("POST", "/biz/receivable-plan", droppedReply());
        else
            (lost == Lost::orderMade ? server.cutWrites : server.lostWrites).insert("/biz/sales-order");
        PartiesHost host(server);
        // The form is destroyed once it closes, and QPointer turns null then, so the test can ask
        // whether it is still there.
        QPointer<QWidget> page = host.push(createBusinessPage({BusinessPageId::salesOrderForm, host.session.get()}));
        ASSERT_TRUE(kestrin::testing::waitFor([&] { return findIn<QComboBox>(page, "sales-order-party")->count() == 1; }, 3000));
        chooseFormEntry(findIn<QComboBox>(page, "sales-order-party"), 3);
        auto *contract = findIn<QComboBox>(page, "sales-order-contract");
        ASSERT_TRUE(kestrin::testing::waitFor([&] { return contract->count() == 3; }, 3000));
        chooseFormEntry(contract, 12);
        ASSERT_TRUE(kestrin::testing::waitFor([&] { return findIn<QLineEdit>(page, "plan-amount-2") != nullptr; }, 3000));
        auto *product = findIn<QLineEdit>(page, "product-0");
        replaceFormText(product, "服务器");
        replaceFormText(findIn<QLineEdit>(page, "quantity-0"), "2");
        replaceFormText(findIn<QLineEdit>(page, "price-0"), "50");
        auto *submit = findIn<QPushButton>(page, "desktop-business-form-submit");
        // Two clicks in a row, because a form waiting for a lost answer must not send the order a
        // second time.
        QTest::mouseClick(submit, Qt::LeftButton);
        QTest::mouseClick(submit, Qt::LeftButton);
        if (lost == Lost::orderNotMade) {
            // The notice appears after the read of the orders has found nothing. Before that the
            // outcome is open and the form offers no new attempt.
            EVENTUALLY_TRUE(host.snacks.takeShown(kLostSaveNotWrittenText), 3000) << host.snacks.shownList().toStdString();
            ASSERT_FALSE(page.isNull());
            // The typed line is still there and can be edited, so the user can send again without
            // entering it anew.
            EXPECT_EQ(product->text(), "服务器");
            EXPECT_TRUE(product->isEnabled());
            // So far one order request and no plan writes: without a stored order there is nothing
            // the plans could belong to.
            EXPECT_EQ(server.requestsTo("/biz/sales-order").size(), 1);
            EXPECT_EQ(server.requestsTo("/biz/receivable-plan").size(), 0);
            // From here on the server answers normally. The second click is a new attempt by the
            // user, so the count goes to two, the lost request included, and both plans follow it.
            server.lostWrites.clear();
            QTest::mouseClick(submit, Qt::LeftButton);
            ASSERT_TRUE(kestrin::testing::waitFor([&] { return host.result->has_value(); }, 5000));
            EXPECT_EQ(server.requestsTo("/biz/sales-order").size(), 2);
            EXPECT_EQ(server.requestsTo("/biz/receivable-plan").size(), 2);
            // The checks after this point are for the two cases in which the order was stored on
            // the first attempt.
            continue;
        }
        ASSERT_TRUE(kestrin::testing::waitFor([&] { return host.result->has_value(); }, 5000));
        const auto orderWrites = server.requestsTo("/biz/sales-order");
        // One POST in total. The read that settles a lost answer does not count under this path.
        ASSERT_EQ(orderWrites.size(), 1);
        EXPECT_EQ(orderWrites[0].method, "POST");
        if (lost == Lost::orderMade) {
            // The answer that carried the new id was lost, yet the form closes with the right id.
            EXPECT_EQ(host.result->value().toLongLong(), server.nextId);
            EXPECT_EQ(server.requestsTo("/biz/receivable-plan").size(), 0);
            EVENTUALLY_TRUE(host.snacks.takeShown("销售订单已创建，但回款计划未能同步，请稍后补充。"), 3000)
                << host.snacks.shownList().toStdString();
        } else {
            // Both plans are tried although the first answer is lost, and neither is sent again.
            EXPECT_EQ(server.requestsTo("/biz/receivable-plan").size(), 2);
            EVENTUALLY_TRUE(host.snacks.takeShown(kAnswerLostNotice), 3000) << host.snacks.shownList().toStdString();
        }
    }
}

TEST(SalesOrderFormPageTest, LateContractCheckForAnEarlierChoiceIsDropped)
{
    FakeSalesFormsBackend server;
    seedOrderServer(server);
    // The check of contract 12 takes 500 ms, so its answer arrives after contract 13 has been
    // chosen.
    server.delays["/biz/contract/12"] = 500;
    PartiesHost host(server);
    auto *page = host.push(new SalesOrderFormPage(std::nullopt, host.session.get()));
    ASSERT_TRUE(kestrin::testing::waitFor([&] { return findIn<QComboBox>(page, "sales-order-party")->count() == 1; }, 3000));
    // Slowing the contract list leaves time to see the loading sign. Without the delay it could be
    // gone before the next check looks at it.
    server.delays["/biz/contract/page"] = 200;
    chooseFormEntry(findIn<QComboBox>(page, "sales-order-party"), 3);
    auto *contract = findIn<QComboBox>(page, "sales-order-contract");
    auto *contractsLoading = findIn<QWidget>(page, "sales-order-contracts-loading");
    EXPECT_TRUE(contractsLoading->isVisible());
    ASSERT_TRUE(kestrin::testing::waitFor([&] { return contract->count() == 3; }, 3000));
    EXPECT_FALSE(contractsLoading->isVisible());
    chooseFormEntry(contract, 12);  // its check answers late and blocked
    chooseFormEntry(contract, 13);  // usable
    // That something does not happen cannot be polled for, so the full time is waited. 800 ms is
    // longer than the 500 ms delay, so the late answer has come in by then.
    kestrin::testing::waitToRuleOut(800);
    EXPECT_FALSE(findIn<QLabel>(page, "sales-order-contract-warning")->isVisible());
    // This proves that the check of contract 12 was really sent. Without it the test would also
    // pass if the first choice had asked for nothing.
    EXPECT_EQ(server.requestsTo("/biz/contract/12").size(), 1);
    // Nor are 框架合同's plans copied: 执行合同 has none, so one empty row stays.
    ASSERT_EQ(page->planSection()->drafts().rows().size(), 1);
    EXPECT_TRUE(page->planSection()->drafts().rows()[0].planAmount.isZero());

    // A save that fails keeps every line; the retry sends the same body.
    replaceFormText(findIn<QLineEdit>(page, "product-0"), "安装");
    auto *hasContract = findIn<QCheckBox>(page, "sales-order-has-contract");
    // The click goes near the left edge, where the box is drawn. A click in the middle of a wide
    // check box can land beside its text and do nothing.
    QTest::mouseClick(hasContract, Qt::LeftButton, {}, QPoint(8, hasContract->height() / 2));
    EXPECT_FALSE(contract->isEnabled());
    // The remaining plan row is empty, and an amount of zero would stop the save before any
    // request is sent. Switching the plans off removes that check.
    QTest::mouseClick(findIn<QCheckBox>(page->planSection(), "business-plan-switch"), Qt::LeftButton, {}, QPoint(8, 8));
    server.failingPaths.insert("/biz/sales-order");
    auto *submit = findIn<QPushButton>(page, "desktop-business-form-submit");
    QTest::mouseClick(submit, Qt::LeftButton);
    // Both conditions are needed: the request is counted while the form is still saving, and the
    // retry must wait until it has finished.
    ASSERT_TRUE(kestrin::testing::waitFor([&] { return !page->saving() && server.requestsTo("/biz/sales-order").size() == 1; }, 3000));
    EVENTUALLY_TRUE(host.snacks.takeShown("/biz/sales-order 失败"), 3000) << host.snacks.shownList().toStdString();
    EXPECT_EQ(findIn<QLineEdit>(page, "product-0")->text(), "安装");
    server.failingPaths.clear();
    QTest::mouseClick(submit, Qt::LeftButton);
    ASSERT_TRUE(kestrin::testing::waitFor([&] { return host.result->has_value(); }, 3000));
    const auto orders = server.requestsTo("/biz/sales-order");
    ASSERT_EQ(orders.size(), 2);
    // The raw bodies are compared, so a line lost or changed by the failed save would show.
    EXPECT_EQ(orders[0].body, orders[1].body);
    // Contract 13 was chosen earlier, but the switch is off, and so the order is sent without a
    // contract.
    EXPECT_EQ(orders[1].json()["contractId"], nullptr);
    EXPECT_TRUE(server.requestsTo("/biz/receivable-plan").isEmpty());
}

TEST(SalesOrderFormPageTest, CompactPageEditsWithItsBottomButton)
{
    // The page takes today from this clock. It is set before the form is built, so the expiry on
    // 2026-06-30 lies one day back whenever the test runs.
    kestrin::ui::ClockOverride clock(QDateTime(QDate(2026, 7, 1), QTime(9, 0)));
    FakeSalesFormsBackend server;
    seedOrderServer(server);
    server.contracts[0]["expireDate"] = "2026-06-30";  // expired yesterday
    server.salesOrders = {json(R"({"id":8,"orderNo":"SO-8","partyId":3,"contractId":12,"ownerId":null,"totalAmount":30,
        "items":[{"id":1,"productName":"巡检","quantity":3,"unitPrice":10,"amount":30}]})")};
    // Without stored plans the order's plan card starts with one empty row, which the checks below
    // fill in.
    server.plans.clear();
    server.delays["/biz/sales-order"] = 300;
    PartiesHost host(server);
    QWidget *page = host.pushCompactForm(BusinessPageId::salesOrderForm, 8);
    auto *submit = findIn<QPushButton>(page, "compact-sales-form-submit");
    ASSERT_NE(submit, nullptr);
    // A form shows one of the two submit buttons, depending on its layout, so finding the wide one
    // here would mean the wrong layout was built.
    EXPECT_EQ(findIn<QPushButton>(page, "desktop-business-form-submit"), nullptr);
    auto *status = findIn<QLabel>(page, "sales-order-contract-warning-status");
    // The status line becomes visible once the contract check is answered, so the warning text can
    // be read right after it.
    ASSERT_TRUE(kestrin::testing::waitFor([&] { return status->isVisible(); }, 3000));
    // The compact layout spreads over two labels what the wide one puts in a single sentence: the
    // advice here and the contract's status below. Expiry is named as the reason although the
    // contract is also a draft.
    EXPECT_EQ(findIn<QLabel>(page, "sales-order-contract-warning")->text(),
              "关联合同已过有效期（截至：2026-06-30），可先保存订单草稿，但继续推进前需先处理合同续签、结项或关闭。");
    EXPECT_EQ(status->text(), "当前合同状态：草稿；审批状态：未审核");
    EXPECT_EQ(submit->text(), "保存订单");
    EXPECT_EQ(findIn<QLabel>(page, "sales-order-no")->text(), "SO-8");  // an info row, not an input
    EXPECT_EQ(findIn<QLabel>(page, "sales-order-line-count")->text(), "1 条");
    EXPECT_EQ(findIn<QLabel>(page, "sales-order-total")->text(), "30.00");
    // 4 × 10 = 40 replaces the loaded total of 30 as soon as the field changes.
    replaceFormText(findIn<QLineEdit>(page, "quantity-0"), "4");
    EXPECT_EQ(findIn<QLabel>(page, "sales-order-total")->text(), "40.00");
    kestrin::testing::saveScreenshot(&host.window, "sales-order-form-compact");
    // The compact plan card: its state line, the summary without the order amount, one empty row.
    auto *form = qobject_cast<SalesOrderFormPage *>(page);
    auto *planState = findIn<QLabel>(form->planSection(), "business-plan-state");
    EXPECT_EQ(planState->text(), "已开启");
    EXPECT_EQ(findIn<QLabel>(page, "business-plan-amount"), nullptr);
    // With an empty plan row the whole order amount of 40 is still unplanned. After 50 is typed,
    // 40 - 50 leaves -10 and the warning shows.
    EXPECT_EQ(findIn<QLabel>(page, "business-plan-unplanned")->text(), "未规划金额：40.00");
    auto *planAmount = findIn<QLineEdit>(page, "plan-amount-0");
    ASSERT_NE(planAmount, nullptr);
    EXPECT_EQ(planAmount->text(), "0");
    replaceFormText(planAmount, "50");
    EXPECT_EQ(findIn<QLabel>(page, "business-plan-unplanned")->text(), "未规划金额：-10.00");
    EXPECT_TRUE(findIn<QLabel>(page, "business-plan-warning")->isVisible());
    kestrin::testing::saveScreenshot(form->planSection(), "sales-order-form-compact-plans");
    // Switching the plans off hides the rows and lets the save pass. Left on, the planned 50
    // against an order of 40 would be refused.
    QTest::mouseClick(findIn<QCheckBox>(form->planSection(), "business-plan-switch"), Qt::LeftButton, {}, QPoint(8, 8));
    EXPECT_EQ(planState->text(), "已关闭");
    EXPECT_FALSE(planAmount->isVisible());

    QTest::mouseClick(submit, Qt::LeftButton);
    // The text changes within the click itself, before any answer. The second click falls into the
    // 300 ms delay and must not send another request.
    EXPECT_EQ(submit->text(), "保存中...");
    QTest::mouseClick(submit, Qt::LeftButton);
    ASSERT_TRUE(kestrin::testing::waitFor([&] { return host.result->has_value(); }, 5000)) << snackShown(host.window).toStdString();
    EXPECT_EQ(host.result->value().toLongLong(), 8);
    const auto writes = server.requestsTo("/biz/sales-order");
    ASSERT_EQ(writes.size(), 1);
    // A stored order is updated with PUT, and the form returns the id it was opened with.
    EXPECT_EQ(writes[0].method, "PUT");
    EXPECT_EQ(writes[0].json()["totalAmount"], 40.0);
}

TEST(SalesOrderFormPageTest, CompactDetailOpensTheCompactForm)
{
    FakeSalesFormsBackend server;
    seedOrderServer(server);
    server.salesOrders = {json(R"({"id":8,"orderNo":"SO-8","orderName":"巡检","partyId":3,"totalAmount":30,
        "approvalStatus":{"code":1,"value":"草稿"},"status":{"code":1,"value":"草稿"}})")};
    PartiesHost host(server);
    // The detail page is built with false as its last argument. The form it opens is expected to
    // take over that layout.
    auto *detail = host.push(new BusinessDetailPage(kestrin::ui::BusinessDetailKind::salesOrder, 8, "巡检", host.session.get(), false));
    QPushButton *edit = nullptr;
    // The button is there once the order has loaded. The lambda stores what it finds, so the
    // pointer is ready to use when the wait ends.
    ASSERT_TRUE(kestrin::testing::waitFor([&] { return (edit = findIn<QPushButton>(detail, "business-detail-edit")) != nullptr; }, 3000));
    QTest::mouseClick(edit, Qt::LeftButton);
    ASSERT_TRUE(kestrin::testing::waitFor([&] { return qobject_cast<SalesOrderFormPage *>(host.top()) != nullptr; }, 3000));
    QWidget *form = host.top();
    EXPECT_NE(findIn<QPushButton>(form, "compact-sales-form-submit"), nullptr);
    EXPECT_EQ(findIn<QPushButton>(form, "desktop-business-form-submit"), nullptr);
    // Going back must lead to the very same detail page object, not to a newly built one.
    QTest::mouseClick(findIn<QPushButton>(form, "compact-sales-form-back"), Qt::LeftButton);
    ASSERT_TRUE(kestrin::testing::waitFor([&] { return host.top() == detail; }, 3000));
}

TEST(SalesOrderFormPageTest, LineCardsKeepTheirInputsWhenEarlierLinesGo)
{
    FakeSalesFormsBackend server;
    seedOrderServer(server);
    PartiesHost host(server);
    auto *page = host.push(new SalesOrderFormPage(std::nullopt, host.session.get()));
    ASSERT_TRUE(kestrin::testing::waitFor([&] { return findIn<QLineEdit>(page, "product-0") != nullptr; }, 3000));
    auto *firstRemove = findIn<QPushButton>(page, "line-remove-0");
    EXPECT_FALSE(firstRemove->isEnabled());  // the only line cannot go
    auto *firstCard = findIn<QWidget>(page, "sales-order-line-0");
    // Title and summary are looked up by text among all labels of the card, so the test does not
    // depend on where they stand in it.
    const auto labelsOf = [](QWidget *card) {
        QStringList texts;
        for (QLabel *label : card->findChildren<QLabel *>())
            texts << label->text();
        return texts;
    };
    EXPECT_TRUE(labelsOf(firstCard).contains("商品明细 1"));
    // The summary shows the price with two decimals, while the input holds the plain "0" for
    // editing.
    EXPECT_TRUE(labelsOf(firstCard).contains("数量 1 · 单价 0.00"));
    EXPECT_EQ(findIn<QLineEdit>(page, "quantity-0")->text(), "1");
    EXPECT_EQ(findIn<QLineEdit>(page, "price-0")->text(), "0");

    QTest::mouseClick(findIn<QPushButton>(page, "sales-order-add-line"), Qt::LeftButton);
    auto *secondName = findIn<QLineEdit>(page, "product-1");
    ASSERT_NE(secondName, nullptr);
    // The same button as before is now enabled: with a second line present, the first may go.
    EXPECT_TRUE(firstRemove->isEnabled());
    replaceFormText(findIn<QLineEdit>(page, "product-0"), "安装");
    replaceFormText(secondName, "  ");  // blanks only: the title falls back to the position
    replaceFormText(findIn<QLineEdit>(page, "price-1"), "12.5");
    replaceFormText(findIn<QLineEdit>(page, "quantity-1"), "2");
    EXPECT_EQ(findIn<QLabel>(page, "line-amount-1")->text(), "25.00");
    EXPECT_TRUE(labelsOf(findIn<QWidget>(page, "sales-order-line-1")).contains("商品明细 2"));

    // From here on the line at position 1 has key 1. Names of widgets follow the key and titles
    // follow the position, and the checks below keep the two apart.
    QTest::mouseClick(firstRemove, Qt::LeftButton);
    // A short wait for the event loop, so that the removed card is really gone before the lookup.
    kestrin::testing::waitToRuleOut(20);
    EXPECT_EQ(findIn<QLineEdit>(page, "product-0"), nullptr);
    // The comparison is by pointer: the remaining card must be the same widget, not a rebuilt one,
    // or the user would lose the cursor and whatever was being typed.
    ASSERT_EQ(findIn<QLineEdit>(page, "product-1"), secondName);
    EXPECT_EQ(findIn<QLineEdit>(page, "price-1")->text(), "12.5");
    // The title now counts 1 although the card is still named with key 1 from its former second
    // place.
    EXPECT_TRUE(labelsOf(findIn<QWidget>(page, "sales-order-line-1")).contains("商品明细 1"));
    EXPECT_FALSE(findIn<QPushButton>(page, "line-remove-1")->isEnabled());
    EXPECT_EQ(page->lines().lines().size(), 1);
    EXPECT_EQ(page->lines().lines()[0].quantity.shortestText(), "2");
}

TEST(SalesOrderFormPageTest, RetriedLoadWithoutStoredPlansSavesTheOrderAlone)
{
    FakeSalesFormsBackend server;
    seedOrderServer(server);
    server.salesOrders = {json(R"({"id":8,"orderNo":"SO-8","partyId":3,"totalAmount":30,
        "items":[{"id":1,"productName":"巡检","quantity":3,"unitPrice":10,"amount":30}]})")};
    // Failing this path makes the form's first read of the order fail as well.
    server.failingPaths = {"/biz/sales-order"};
    PartiesHost host(server);
    auto *page = host.push(new SalesOrderFormPage(8, host.session.get()));
    auto *error = findIn<QLabel>(page, "business-form-error");
    ASSERT_TRUE(kestrin::testing::waitFor([&] { return error->isVisible(); }, 3000));
    EXPECT_EQ(error->text(), "/biz/sales-order 失败");
    // Nothing has been loaded yet, and a save now would overwrite the stored order with an empty
    // form.
    EXPECT_FALSE(findIn<QPushButton>(page, "desktop-business-form-submit")->isEnabled());

    // "重试" reads the order; its plans cannot be read, so the plans stay off and untouched.
    server.failingPaths = {"/biz/receivable-plan/page"};
    QTest::mouseClick(findIn<QPushButton>(page, "business-form-retry"), Qt::LeftButton);
    ASSERT_TRUE(kestrin::testing::waitFor([&] { return findIn<QLineEdit>(page, "product-0") && !error->isVisible(); }, 3000));
    EXPECT_EQ(findIn<QLineEdit>(page, "product-0")->text(), "巡检");
    EXPECT_TRUE(findIn<QLabel>(page, "business-plan-load-failed")->isVisible());
    auto *planSwitch = findIn<QCheckBox>(page->planSection(), "business-plan-switch");
    // The switch is off and cannot be turned on. The form does not know which plans the order has,
    // so it must not let the user write any.
    EXPECT_FALSE(planSwitch->isChecked());
    EXPECT_FALSE(planSwitch->isEnabled());
    QTest::mouseClick(findIn<QPushButton>(page, "desktop-business-form-submit"), Qt::LeftButton);
    ASSERT_TRUE(kestrin::testing::waitFor([&] { return host.result->has_value(); }, 3000)) << snackShown(host.window).toStdString();
    EXPECT_EQ(host.result->value().toLongLong(), 8);
    // One request under this path is the save itself. The order goes through without the plans,
    // and the last check makes sure that none was written or deleted.
    EXPECT_EQ(server.requestsTo("/biz/sales-order").size(), 1);
    EXPECT_TRUE(server.requestsTo("/biz/receivable-plan").isEmpty());
}

TEST(SalesOrderFormPageTest, BothFormsWithoutABackendAddress)
{
    FakeSalesFormsBackend server;
    PartiesHost host(server);
    struct Case
    {
        bool project;
        bool desktop;
        const char *text;
    };
    const Case cases[] = {
        {true, true, "当前未配置可用接口地址，无法打开项目表单。"},
        {true, false, "当前未配置可用接口地址，无法打开项目表单。"},
        {false, true, "当前未配置可用接口地址，无法打开销售订单表单。"},
        {false, false, "当前未配置可用接口地址，无法打开销售订单表单。"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.project ? "project " : "order ") + (c.desktop ? "wide" : "compact"));
        // The null session stands for the missing address. The forms must cope with it from the
        // constructor on, with no id and in both layouts.
        QWidget *page = c.project ? static_cast<QWidget *>(new ProjectFormPage(std::nullopt, nullptr, c.desktop))
                                  : new SalesOrderFormPage(std::nullopt, nullptr, c.desktop);
        host.push(page);
        // The message is there right after the page is pushed, without waiting, since there is no
        // request whose answer could bring it.
        EXPECT_EQ(findIn<QLabel>(page, "business-form-error")->text(), c.text);
        // The wide submit waits for an address; the compact button stays enabled and does nothing.
        auto *submit = findIn<QPushButton>(page, c.desktop ? "desktop-business-form-submit" : "compact-sales-form-submit");
        EXPECT_EQ(submit->isEnabled(), !c.desktop);
        QTest::mouseClick(submit, Qt::LeftButton);
        kestrin::testing::waitToRuleOut(20);
        // The click must leave the page open and show no notice. In the compact layout the button
        // does react to the mouse, so the form itself has to do nothing.
        EXPECT_EQ(host.top(), page);
        EXPECT_TRUE(snackShown(host.window).isEmpty());
        // Each page is taken down before the next is pushed, so the lookups by name cannot meet
        // widgets of an earlier case.
        host.stack->pop(page);
        kestrin::testing::waitToRuleOut(20);
    }
    // Covers the four cases together: none of the forms asked the server for anything, neither on
    // opening nor on the click.
    EXPECT_EQ(server.requests().size(), 0);
}

// Closing a form while it reads receivable plans (a stored document's own, or the chosen contract's
// to copy) ends the read quietly: nothing more is asked for and nothing is shown.
TEST(SalesOrderFormPageTest, BothFormsClosedWhileTheirPlansLoad)
{
    struct Case
    {
        const char *name;
        bool project;
        std::optional<qint64> id;  // none: a new document on contract 12
    };
    // The first two cases read the plans of a stored document. In the other two the empty id makes
    // a new document, and the read starts when contract 12 is chosen.
    const Case cases[] = {{"project plans", true, 5}, {"order plans", false, 8}, {"contract plans for a project", true, {}},
                          {"contract plans for an order", false, {}}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        FakeSalesFormsBackend server;
        seedOrderServer(server);
        server.projects = {json(R"({"id":5,"projectName":"园区","partyId":3,"totalAmount":100})")};
        server.salesOrders = {json(R"({"id":8,"orderNo":"SO-8","partyId":3,"totalAmount":30})")};
        // The delay holds the plan read open, so that the form can be closed before the answer
        // arrives.
        server.delays.insert("/biz/receivable-plan/page", 300);
        PartiesHost host(server);
        // Both forms are pushed as plain widgets, which gives the two branches one type. The
        // QPointer tells later when the form has been destroyed.
        QPointer<QWidget> page = c.project ? host.push<QWidget>(new ProjectFormPage(c.id, host.session.get()))
                                           : host.push<QWidget>(new SalesOrderFormPage(c.id, host.session.get()));
        if (!c.id) {
            const QString prefix = c.project ? "project-" : "sales-order-";
            auto *customer = findIn<QComboBox>(page, prefix + (c.project ? "customer" : "party"));
            ASSERT_NE(customer, nullptr);
            EVENTUALLY_TRUE(customer->findData(3) >= 0, 3000);
            chooseFormEntry(customer, 3);
            auto *contract = findIn<QComboBox>(page, prefix + "contract");
            // Greater than 0, because position 0 belongs to the entry for no contract. For the
            // customer above, the first position is already a match.
            EVENTUALLY_TRUE(contract->findData(12) > 0, 3000);
            chooseFormEntry(contract, 12);
        }
        // Closing too early would test nothing, so the read must have reached the server first.
        EVENTUALLY_EQ(server.requestsTo("/biz/receivable-plan/page").size(), 1, 3000);
        // Requests up to this point belong to the open form. Whatever comes after this count was
        // asked for once it had been closed.
        const auto asked = server.requests().size();
        host.stack->pop(page);
        EVENTUALLY_TRUE(page.isNull(), 1000);
        // 600 ms covers the delay of 300, so the answer has found its form gone and any follow-up
        // request would have been made.
        kestrin::testing::waitToRuleOut(600);
        QStringList after;
        // Lists the late requests with method, path and query, so that a failure names what was
        // asked for instead of giving a bare count.
        for (const auto &request : server.requests().mid(asked))
            after.append(QString::fromLatin1(request.method) + QLatin1Char(' ') + request.path + QLatin1Char('?') + request.query.toString());
        EXPECT_EQ(server.requests().size(), asked) << "asked after the form went: " << after.join(QStringLiteral(", ")).toStdString();
        EXPECT_EQ(snackShown(host.window), QString());
    }
}

// An edit whose form was closed while it saved: its notice is still shown over the section and the
// order's detail page, which opened the form, reloads.
TEST(SalesOrderFormPageTest, AnEditSavedAfterItsFormClosedReloadsTheDetail)
{
    FakeSalesFormsBackend server;
    seedOrderServer(server);
    server.salesOrders = {json(R"({"id":8,"orderNo":"SO-8","orderName":"巡检","partyId":3,"totalAmount":30,
        "approvalStatus":{"code":1,"value":"草稿"},"status":{"code":1,"value":"草稿"},
        "items":[{"id":1,"productName":"巡检","quantity":3,"unitPrice":10,"amount":30}]})")};
    // The order has a stored plan of its own, which gives the save a plan request that can fail.
    server.plans.append(json(R"({"id":61,"sourceType":2,"sourceId":8,"planAmount":30,"planDate":"2027-01-01"})"));
    PartiesHost host(server);
    auto *detail = host.push(new BusinessDetailPage(kestrin::ui::BusinessDetailKind::salesOrder, 8, "巡检", host.session.get(), false));
    QPushButton *edit = nullptr;
    EVENTUALLY_TRUE((edit = findIn<QPushButton>(detail, "business-detail-edit")) != nullptr, 3000);
    QTest::mouseClick(edit, Qt::LeftButton);
    EVENTUALLY_TRUE(qobject_cast<SalesOrderFormPage *>(host.top()) != nullptr, 3000);
    QPointer<QWidget> form = host.top();
    auto *submit = findIn<QPushButton>(form, "compact-sales-form-submit");
    // Both parts are needed: the product field shows that the order has been read, and the click
    // below needs an enabled button.
    EVENTUALLY_TRUE(submit->isEnabled() && findIn<QLineEdit>(form, "product-0"), 3000);
    // The detail page and the form have both read the order by now. The count is kept so that the
    // reload can be recognised as exactly one more.
    const auto loads = server.requestsTo("/biz/sales-order/8").size();
    // Set after loading, so that the save is slow enough for the form to be closed while it runs.
    server.delays.insert("/biz/sales-order", 300);
    // The first plan request fails, which leads to the notice about one plan that could not be
    // synchronised.
    server.failingPlanRequests = {1};
    QTest::mouseClick(submit, Qt::LeftButton);
    // The form is closed once the request has arrived. Closed earlier, the save might not have
    // started.
    EVENTUALLY_EQ(server.requestsTo("/biz/sales-order").size(), 1, 2000);
    host.stack->pop(form);
    EVENTUALLY_TRUE(form.isNull(), 1000);
    // The notice comes after the form has been destroyed, so the save and its report must not
    // depend on the page's widgets.
    EVENTUALLY_TRUE(host.snacks.takeShown(QString("订单已保存，但回款计划有 1 条同步失败。")), 3000) << host.snacks.shownList().toStdString();
    // One more read is the detail page fetching the changed order. It happens although a plan
    // failed, because the order itself was saved.
    EVENTUALLY_EQ(server.requestsTo("/biz/sales-order/8").size(), loads + 1, 2000);
    EXPECT_EQ(host.top(), detail);
}

// Product names in the line cards come from the server and show as they stand.
TEST(SalesOrderFormPageTest, ProductNamesShowAsPlainText)
{
    kestrin::ui::ClockOverride clock(QDateTime(QDate(2026, 7, 1), QTime(9, 0)));
    FakeSalesFormsBackend server;
    seedOrderServer(server);
    server.salesOrders = {json(R"({"id":8,"orderNo":"SO-8","partyId":3,"contractId":12,"ownerId":null,"totalAmount":30,
        "items":[{"id":1,"quantity":3,"unitPrice":10,"amount":30}]})")};
    // The name is set in code and not in the literal, so the text compared below is the very
    // constant that the check for plain text uses.
    server.salesOrders[0]["items"][0]["productName"] = kestrin::testing::kMarkupName.toStdString();
    server.plans.clear();
    PartiesHost host(server);
    QWidget *page = host.pushCompactForm(BusinessPageId::salesOrderForm, 8);
    // QLabel::text() returns the string as it was set, however the label draws it. The match
    // therefore just shows that the name has arrived.
    ASSERT_TRUE(kestrin::testing::waitFor([&] {
        const auto labels = page->findChildren<QLabel *>();
        return std::any_of(labels.begin(), labels.end(),
                           [](const QLabel *l) { return l->text() == kestrin::testing::kMarkupName; });
    }, 3000));
    // This is the real check: the label must not treat the name as rich text, which QLabel's
    // automatic format would do with text that looks like markup.
    kestrin::testing::expectShownAsPlainText(page);
}
