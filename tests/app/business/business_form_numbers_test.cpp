// Money on the business pages, family by family: a typed figure a field refuses is named at the
// field and stops the save; figures from the server are summed and shown exactly, rounded half
// away from zero once; figures beyond a double go back to the server with their own digits.
#include "app/backend/json_wire.h"
#include "app/business/collaboration/collaboration_rows.h"
#include "app/business/collaboration/tasks/collaboration_task_values.h"
#include "app/business/parties/contract_form_page.h"
#include "app/business/parties/party_contract_detail_data.h"
#include "app/business/sales/business_detail_rules.h"
#include "app/business/sales/project_flow.h"
#include "app/business/sales/sales_order_flow.h"
#include "app/business/sales/sales_repository.h"
#include "app/business/shared/business_page_registry.h"
#include "app/business/shared/receivable_plans.h"
#include "fakes/fake_sales_forms_backend.h"
#include "parties_test_support.h"
#include "sales_order_opening.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>

#include <functional>

using namespace kestrin::business;
using namespace kestrin::business::testing;
using kestrin::fakes::FakeSalesFormsBackend;

namespace {

// The message line under the field of the edit (its field box or plan card); null when it has none.
QLabel *fieldMessageOf(QLineEdit *edit)
{
    return edit && edit->parentWidget()
               ? edit->parentWidget()->findChild<QLabel *>(QStringLiteral("business-field-message"), Qt::FindDirectChildrenOnly)
               : nullptr;
}

QString metricOf(const QList<StageActionCard> &cards, const QString &cardTitle, const QString &label)
{
    for (const StageActionCard &card : cards)
        if (card.title == cardTitle)
            for (const ActionMetric &metric : card.metrics)
                if (metric.label == label)
                    return metric.value;
    return QStringLiteral("<none>");
}

QString figureOf(const QList<DetailFigure> &figures, const QString &label)
{
    for (const DetailFigure &figure : figures)
        if (figure.label == label)
            return figure.value;
    return QStringLiteral("<none>");
}

// Types each faulty amount after a good one: the field names the fault as it is typed, keeps the
// text, and the save is refused (refusedAtSave checks how the page says so).
void expectAmountNamedAsTyped(QLineEdit *amount, QPushButton *submit, const QString &subject,
                              const std::function<void(const QString &)> &refusedAtSave)
{
    ASSERT_NE(amount, nullptr);
    ASSERT_NE(submit, nullptr);
    const std::pair<const char *, QString> cases[] = {
        {"1.005", subject + QStringLiteral("金额最多保留两位小数")},
        {"12万", subject + QStringLiteral("金额格式不正确")},
        {"12345678901234", subject + QStringLiteral("金额超出范围")},
    };
    for (const auto &[text, message] : cases) {
        SCOPED_TRACE(text);
        replaceFormText(amount, "100");
        ASSERT_NE(fieldMessageOf(amount), nullptr);
        EXPECT_FALSE(fieldMessageOf(amount)->isVisible());
        replaceFormText(amount, QString::fromUtf8(text));
        EXPECT_EQ(amount->text(), QString::fromUtf8(text));
        EXPECT_EQ(fieldMessageOf(amount)->text(), message);
        EXPECT_TRUE(fieldMessageOf(amount)->isVisible());
        QTest::mouseClick(submit, Qt::LeftButton);
        refusedAtSave(message);
    }
}

struct TypedCase
{
    const char *field;
    const char *text;
    const char *fieldMessage;
    const char *saveMessage;
};

}  // namespace

// Sales-order lines and the order's plans: the text stays as typed, the field says why it does not
// read, the line amount is not shown from an older figure, and the save names the row and sends
// nothing.
TEST(BusinessFormNumbersTest, AnOrderFieldThatDoesNotReadIsNamedAndStopsTheSave)
{
    FakeSalesFormsBackend server;
    seedOrderOverContractPlans(server);
    PartiesHost host(server);
    QWidget *page = openOrderOverContractPlans(host);
    ASSERT_NE(findIn<QLineEdit>(page, "plan-amount-2"), nullptr);

    const TypedCase cases[] = {
        // The save names the marked field in its own words (and takes the person to it).
        {"quantity-0", "2x", "请输入有效数量", "数量：请输入有效数量"},
        {"quantity-0", "1.123456789", "数量最多保留八位小数", "数量：数量最多保留八位小数"},
        {"price-0", "1e3", "请输入有效单价", "单价：请输入有效单价"},
        {"price-0", "99999999999999", "单价超出范围", "单价：单价超出范围"},
        {"plan-amount-1", "60.005", "金额最多保留两位小数", "计划金额：金额最多保留两位小数"},
        {"plan-amount-2", "四十", "请输入有效金额", "计划金额：请输入有效金额"},
    };
    auto *submit = findIn<QPushButton>(page, "desktop-business-form-submit");
    for (const TypedCase &c : cases) {
        SCOPED_TRACE(std::string(c.field) + " " + c.text);
        replaceFormText(findIn<QLineEdit>(page, "quantity-0"), "2");
        replaceFormText(findIn<QLineEdit>(page, "price-0"), "50");
        replaceFormText(findIn<QLineEdit>(page, "plan-amount-1"), "60");
        replaceFormText(findIn<QLineEdit>(page, "plan-amount-2"), "40");
        auto *edit = findIn<QLineEdit>(page, c.field);
        ASSERT_NE(fieldMessageOf(edit), nullptr);
        EXPECT_FALSE(fieldMessageOf(edit)->isVisible());
        replaceFormText(edit, QString::fromUtf8(c.text));
        edit = findIn<QLineEdit>(page, c.field);
        EXPECT_EQ(edit->text(), QString::fromUtf8(c.text));
        ASSERT_NE(fieldMessageOf(edit), nullptr);
        EXPECT_EQ(fieldMessageOf(edit)->text(), QString::fromUtf8(c.fieldMessage));
        EXPECT_TRUE(fieldMessageOf(edit)->isVisible());
        if (QString::fromUtf8(c.field).startsWith("plan"))
            EXPECT_EQ(findIn<QLabel>(page, "line-amount-0")->text(), "100.00");
        else
            EXPECT_EQ(findIn<QLabel>(page, "line-amount-0")->text(), "-");
        QTest::mouseClick(submit, Qt::LeftButton);
        EVENTUALLY_TRUE(host.snacks.takeShown(QString::fromUtf8(c.saveMessage)), 3000) << host.snacks.shownList().toStdString();
    }
    EXPECT_TRUE(server.documentBodies.isEmpty());
    EXPECT_TRUE(server.requestsTo("/biz/receivable-plan").isEmpty());
}

// The project amount: the field and the save say what is wrong with it; none of them reads as 0.
TEST(BusinessFormNumbersTest, AProjectAmountThatDoesNotReadIsNamed)
{
    FakeSalesFormsBackend server;
    server.parties = {json(R"({"id":2,"partyName":"甲方"})")};
    server.userTree = json(R"([{"id":9,"name":"王经理"}])");
    PartiesHost host(server);
    QWidget *page = host.push(createBusinessPage({BusinessPageId::projectForm, host.session.get()}));
    ASSERT_TRUE(kestrin::testing::waitFor([&] { return findIn<QComboBox>(page, "project-customer")->count() == 1; }, 3000));
    replaceFormText(findIn<QLineEdit>(page, "project-name"), "智慧园区");
    chooseFormEntry(findIn<QComboBox>(page, "project-customer"), 2);
    auto *hasContract = findIn<QCheckBox>(page, "project-has-contract");
    ASSERT_NE(hasContract, nullptr);
    hasContract->setChecked(false);

    expectAmountNamedAsTyped(findIn<QLineEdit>(page, "project-amount"), findIn<QPushButton>(page, "desktop-business-form-submit"),
                             QStringLiteral("项目"),
                             [&](const QString &message) {
                                 EVENTUALLY_TRUE(host.snacks.takeShown(message), 3000) << host.snacks.shownList().toStdString();
                             });
    EXPECT_TRUE(server.documentBodies.isEmpty());
}

// The contract amount as the project's: the field says what is wrong as it is typed, and the save
// is refused with the field's message.
TEST(BusinessFormNumbersTest, AContractAmountThatDoesNotReadIsNamedAsTyped)
{
    FakeSalesFormsBackend server;
    server.parties = {json(R"({"id":3,"partyName":"乙方"})")};
    PartiesHost host(server);
    ContractFormPage *page = host.push(new ContractFormPage(std::nullopt, host.session.get()));
    ASSERT_TRUE(kestrin::testing::waitFor([&] { return !page->loading(); }, 3000));
    replaceFormText(findIn<QLineEdit>(page, "business-contract-name-field"), "框架合同");

    auto *amount = findIn<QLineEdit>(page, "business-contract-amount-field");
    expectAmountNamedAsTyped(amount, findIn<QPushButton>(page, "desktop-business-form-submit"), QStringLiteral("合同"),
                             [&](const QString &message) {
                                 EXPECT_EQ(fieldMessageOf(amount)->text(), message);
                                 EXPECT_TRUE(fieldMessageOf(amount)->isVisible());
                             });
    kestrin::testing::waitToRuleOut(50);
    EXPECT_TRUE(server.requestsTo("/biz/contract").isEmpty());
}

// Figures a page computes from server records, per family: exact sums, rounded half away from zero
// once where shown (2.675 is 2.68; a double would show 2.67, and lose the cents of 10^16).
TEST(BusinessFormNumbersTest, SummaryFiguresAreExactOnEveryPage)
{
    const QString big = QStringLiteral("12345678901234567.89");
    struct Case
    {
        const char *family;
        QString shown;
        QString expected;
    };

    // Sales order: the total in approval, and what is left to invoice while delivering.
    const SalesOrderFlowSummary inApproval = buildSalesOrderFlowSummary(json(R"({"totalAmount":"2.675","approvalStatus":2})"), {}, {}, {}, {});
    const SalesOrderFlowSummary delivering = buildSalesOrderFlowSummary(
        json(R"({"totalAmount":"12345678901234567.89","approvalStatus":3})"), {json(R"({"invoicedAmount":"0.01","applyAmount":"0.01"})")}, {},
        {}, {});
    // Project: the same two.
    const ProjectFlowSummary projectInApproval = deriveProjectFlowSummary({}, json(R"({"totalAmount":2.675,"approvalStatus":2})"), {}, {}, {}, {});
    const ProjectFlowSummary projectDelivering = deriveProjectFlowSummary(
        {}, json(R"({"totalAmount":"12345678901234567.89","approvalStatus":3,"projectStatus":2})"), {},
        {}, {json(R"({"amount":"0.01"})")}, {});
    // Contract: receipts and orders summed; a plan matched against them.
    ContractDetailData contract;
    contract.detail = json(R"({"id":1,"amount":"1.005"})");
    contract.receiptRecords = {json(R"({"amount":"12345678901234567.89"})")};
    contract.salesOrders = {json(R"({"id":5,"receivedAmount":"0.01","totalAmount":"2.675","deliveredAmount":"0.5"})")};
    contract.receivablePlans = {json(R"({"planAmount":"12345678901234568.01","planDate":"2027-01-01"})")};
    const ContractFigures contractFigures = deriveContractFigures(contract);
    // Party: the determined business summed.
    const PartyFigures party = derivePartyFigures(json(R"({"relatedContracts":[
        {"id":1,"status":3,"amount":"12345678901234567.89"},{"id":2,"status":3,"amount":"0.01"}]})"));
    // Collaboration: a plan group's sums, and the amounts a receipt or invoice task starts from.
    const QList<CollaborationPlanGroup> groups = groupReceivablePlans(
        {json(R"({"sourceType":2,"sourceId":5,"planAmount":"12345678901234567.89","receivedAmount":2.675,"outstandingAmount":"0.01"})"),
         json(R"({"sourceType":2,"sourceId":5,"planAmount":"0.01","receivedAmount":0,"outstandingAmount":"0.01"})")});
    ASSERT_EQ(groups.size(), 1);
    const QList<CollaborationMetric> groupMetrics = planGroupSummary(groups[0]).metrics;
    ASSERT_EQ(groupMetrics.size(), 3);

    const Case cases[] = {
        {"order total", metricOf(buildSalesOrderActionCards(inApproval, {}, false, false), "订单审批", "订单金额"), "2.68"},
        {"order not invoiced", metricOf(buildSalesOrderActionCards(delivering, {}, false, false), "开票申请", "未开票"),
         "12,345,678,901,234,567.88"},
        {"project total", metricOf(buildProjectActionCards(projectInApproval, {}, false), "立项审批", "项目金额"), "2.68"},
        {"project not received", metricOf(buildProjectActionCards(projectDelivering, {}, false), "收款", "未收款"),
         "12,345,678,901,234,567.88"},
        {"contract amount", figureOf(contractFigures.metrics, "合同金额"), "1.01"},
        {"contract received", figureOf(contractFigures.metrics, "累计回款"), "12345678901234567.90"},
        {"contract plan outstanding", contractFigures.planRows.isEmpty() ? QString() : formatTwoDecimals(contractFigures.planRows[0].outstanding),
         "0.11"},
        {"contract document progress", contractFigures.executionDocuments.isEmpty() ? QString() : contractFigures.executionDocuments[0].progressText,
         "已交付 0.50，剩余待交付 2.18。"},
        {"party total", figureOf(party.metrics, "业务总金额"), "12345678901234567.90"},
        {"plan group planned", groupMetrics[0].value, "12,345,678,901,234,567.90"},
        {"plan group received", groupMetrics[1].value, "2.68"},
        {"receipt prefill", trimmedNumberText(firstPositiveReceiptAmount(json(R"({"pendingAmount":2.675})"))), "2.68"},
        {"invoice prefill", trimmedNumberText(firstPositiveInvoiceAmount(json(R"({"requestedAmount":"12345678901234567.89"})"))), big},
        {"compact amount", formatAmountCompact(Json(2.675)), "2.68"},
        {"two decimals", formatTwoDecimals(Json(1.005)), "1.01"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(c.shown, c.expected) << c.family;
}

// A figure no double carries, from a form's plan or an order the server sent as text, reaches the
// server with its own digits.
TEST(BusinessFormNumbersTest, FiguresBeyondADoubleAreSentWithTheirOwnDigits)
{
    kestrin::fakes::FakeBackend server;
    server.envelope("POST", "/biz/receivable-plan", 1);
    server.envelope("PUT", "/biz/sales-order", true);
    const auto client = quickClient(server);

    ReceivablePlanDraft plan;
    plan.planAmount = *Quantity::parse("12345678901234567.89");
    plan.planDate = QDate(2027, 1, 1);
    kestrin::fakes::finishTask(kestrin::backend::postChange(*client, {{QStringLiteral("create:receivable-plan:numbers")}, QStringLiteral("保存回款计划"), {}},
                                             QStringLiteral("/biz/receivable-plan"), {},
                                             receivablePlanBody(plan, ReceivablePlanSource::contract(12, 3))));
    waitForTask(putSalesOrderAcceptance(
        client, 9, salesOrderAcceptanceBody(9, json(R"({"totalAmount":"12345678901234567.89","deliveredAmount":"2.675",
            "items":[{"quantity":"3","unitPrice":"4115226300411522.63","amount":"12345678901234567.89"}]})"), true), {}));

    const QList<kestrin::fakes::FakeRequest> plans = server.requestsTo("/biz/receivable-plan");
    const QList<kestrin::fakes::FakeRequest> orders = server.requestsTo("/biz/sales-order");
    ASSERT_EQ(plans.size(), 1);
    ASSERT_EQ(orders.size(), 1);
    for (const char *sent : {R"("planAmount":12345678901234567.89,)", R"("outstandingAmount":12345678901234567.89})"})
        EXPECT_TRUE(plans[0].body.contains(sent)) << sent << " in " << plans[0].body.toStdString();
    for (const char *sent : {R"("totalAmount":12345678901234567.89,)", R"("deliveredAmount":2.675,)", R"("quantity":3,)",
                             R"("unitPrice":4115226300411522.63,)", R"("amount":12345678901234567.89,)"})
        EXPECT_TRUE(orders[0].body.contains(sent)) << sent << " in " << orders[0].body.toStdString();
    // The outbound task's figures (its requested amount, its lines) are written the same way.
    Json outbound = Json::object();
    for (const char *figure : {"3", "2.5", "12345678901234567.89", "98765432109876543210"})
        outbound[figure] = decimalJson(*Quantity::parse(figure));
    EXPECT_EQ(kestrin::backend::writeWireJson(outbound),
              R"({"3":3,"2.5":2.5,"12345678901234567.89":12345678901234567.89,"98765432109876543210":98765432109876543210})");
}
