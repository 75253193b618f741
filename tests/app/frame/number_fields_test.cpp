// Every field where a person types a figure, on every form, is the shared number field and reads
// one table of typed texts alike. The forms are opened from a registry of builders; their figure
// fields are found by type, so a form added to the registry is covered without a test of its own,
// and a line edit that looks like a figure field but is not the shared one fails the test.
#include "../finance/payroll/payroll_state_support.h"
#include "../finance/spending/spend_test_support.h"
#include "opened_form_context.h"
#include "app/approval/start/start_approval_form_state.h"
#include "app/approval/start/start_approval_services.h"
#include "app/approval/views/start/start_form_view.h"
#include "app/approval/workflow/demo_workflow_repository.h"
#include "app/business/collaboration/tasks/receipt_registration_page.h"
#include "app/business/collaboration/tasks/sales_outbound_task_page.h"
#include "app/business/collaboration/tasks/source_task_pages.h"
#include "app/business/inventory/inventory_bill_form.h"
#include "app/business/inventory/inventory_return_form.h"
#include "app/business/item_applications/pre_apply_form_page.h"
#include "app/business/parties/contract_form_page.h"
#include "app/business/sales/forms/project_form_page.h"
#include "app/business/sales/forms/sales_order_form_page.h"
#include "app/business/sales/milestone_dialogs.h"
#include "app/business/shared/business_session.h"
#include "app/finance/cashier/demo_cashier_repository.h"
#include "app/finance/cashier/views/cashier_journal_form_dialog.h"
#include "app/finance/invoice/blue_invoice_form_state.h"
#include "app/finance/invoice/views/blue_invoice_compact_page.h"
#include "app/finance/invoice/views/invoice_item_table.h"
#include "app/finance/payroll/views/payroll_grid.h"
#include "app/finance/payroll/views/payroll_management_view.h"
#include "app/finance/payroll/views/payroll_page.h"
#include "app/finance/payroll/views/payroll_tax_dialogs.h"
#include "app/finance/red_invoice/views/application_item_editor.h"
#include "app/finance/red_invoice/views/red_item_section.h"
#include "app/finance/spending/views/payment_request_form_view.h"
#include "app/finance/spending/views/personal_advance_form_view.h"
#include "app/finance/spending/views/reimbursement_form_view.h"
#include "app/schedule/views/schedule_editor_rows.h"
#include "app/ui/controls/number_field.h"
#include "app/ui/controls/page_stack.h"
#include "app/ui/format/clock.h"
#include "fakes/fake_collaboration_task_backend.h"
#include "fakes/fake_inventory_backend.h"
#include "support/app_theme.h"
#include "support/eventually.h"
#include "support/loopback_timeouts.h"

#include <QAbstractButton>
#include <QAbstractSpinBox>
#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QDialog>
#include <QTableView>
#include <QLineEdit>
#include <QRegularExpression>
#include <QRegularExpressionValidator>
#include <QTest>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include <functional>

namespace number_fields_test_scope {

using kestrin::ui::NumberField;
using kestrin::ui::NumberKind;
using kestrin::ui::NumberSign;
using namespace spend_testing;

using FormContext = frame_form_testing::OpenedFormContext;

// One form as a person opens it, with whatever it takes to show its figure fields, and the app
// files whose code builds those fields (checked against the sources: every file that builds the
// shared field is shown by some form here).
struct FormBuilder {
    // Names the form in failure traces and in the listing the test can write out.
    const char *name;
    // Paths relative to the sources' folder, starting with "app/". They are compared as whole
    // strings with what the source search returns, so a renamed file must be renamed here too.
    QStringList builtIn;
    // Builds the form under the context's host and returns the widget whose children are searched.
    // That may be a dialog's window instead of the form view, and it must not be null. Anything
    // the form needs but does not own goes into the context.
    std::function<QWidget *(FormContext &)> open;
};

// A key that finds nothing fails the test but returns only from this helper, so the builder that
// called it still hands back its form.
void clickChild(QWidget *root, const QString &key)
{
    auto *target = root->findChild<QWidget *>(key);
    ASSERT_NE(target, nullptr) << key.toStdString();
    QTest::mouseClick(target, Qt::LeftButton);
}

std::shared_ptr<kestrin::backend::SessionStore> signedIn(FakeBackend &server)
{
    return std::shared_ptr<kestrin::backend::SessionStore>(spendSession(server.baseUrl()).release());
}

// Uses the loopback timeouts, as the server is a fake on the same machine.
kestrin::backend::ApiClientPtr clientOf(FakeBackend &server)
{
    auto client = kestrin::backend::newApiClient(server.baseUrl(), QStringLiteral("t"), QStringLiteral("100"));
    client->setTimeouts(kestrin::testing::loopbackTimeouts());
    return client;
}

// The forms take a bare pointer to the session, so the context has to hold the object for as long
// as the form is open. keep() gives back a reference to what it holds, and its address is passed
// on.
kestrin::business::BusinessSession *businessSession(FormContext &c)
{
    return &c.keep(std::make_shared<kestrin::business::BusinessSession>(signedIn(c.server), QStringLiteral("scope")));
}

// Pressing a category brings up that category's fields; a null category leaves the form as it
// first opens.
QWidget *reimbursement(FormContext &c, const char *category)
{
    auto *view = new kestrin::finance::ReimbursementFormView(spendInputs(liveSpendRepository(c.server)), {}, c.host);
    if (category)
        clickChild(view, QStringLiteral("desktop-reimbursement-category-") + QLatin1String(category));
    return view;
}

// A document form with one receivable plan row added, as 新增回款计划 adds it.
QWidget *withPlanRow(QWidget *page)
{
    // The switch is clicked only when it is off, since a click on one already on would hide the
    // plans again. The checks are EXPECTs followed by null tests because a fatal assert cannot be
    // used in a function that returns a value.
    auto *plans = page->findChild<QCheckBox *>(QStringLiteral("business-plan-switch"));
    EXPECT_NE(plans, nullptr) << "the form shows its receivable plans";
    if (plans && !plans->isChecked())
        plans->click();
    // Looked up after the switch is on, so the button is searched for in the state where plans are
    // shown.
    auto *add = page->findChild<QAbstractButton *>(QStringLiteral("business-plan-add"));
    EXPECT_NE(add, nullptr);
    if (add)
        add->click();
    return page;
}

QWidget *preApply(FormContext &c, const char *type)
{
    kestrin::business::preapply::PreApplyFormInputs inputs;
    inputs.store = signedIn(c.server);
    inputs.applyType = QString::fromLatin1(type);
    return new kestrin::business::preapply::PreApplyFormPage(inputs, c.host);
}

// Opens an editor on every cell of a table that takes one, as a person would one at a time.
void openEveryEditor(QTableView *view)
{
    // Ordinary editing keeps one cell editor open at a time. Persistent editors stay open side by
    // side, so the later search by type finds the field of each editable cell at once. Cells
    // without the editable flag are passed over.
    QAbstractItemModel *model = view->model();
    for (int row = 0; row < model->rowCount(); ++row)
        for (int column = 0; column < model->columnCount(); ++column)
            if (const QModelIndex index = model->index(row, column); model->flags(index) & Qt::ItemIsEditable)
                view->openPersistentEditor(index);
}

// A blue invoice with one line, shown as the desktop table (every cell editor open) or the compact card.
QWidget *blueInvoice(FormContext &c, bool table)
{
    // The form state belongs to the host and not to the returned widget, so it outlives that
    // widget when the test deletes it and goes with the host's other children.
    auto *form = new kestrin::finance::BlueInvoiceFormState({}, c.host);
    // The row has to exist first: the card below is made for index 0, and the table opens editors
    // only for rows its model already has.
    form->addItemRow();
    if (!table)
        return new kestrin::finance::InvoiceItemCard(form, 0, c.host);
    auto *items = new kestrin::finance::InvoiceItemTable(form, c.host);
    openEveryEditor(items->view());
    return items;
}

// The payroll sheet of May 2026 and its tax table, every input cell's editor open.
QWidget *payrollSheet(FormContext &c)
{
    using namespace kestrin::finance;
    // The clock and the payroll backend are in place before the page is made, so its first load
    // already sees the fixed date and the fake's answers.
    c.keep(std::make_shared<kestrin::ui::ClockOverride>(payroll_testing::kPayrollNow));
    c.keep(std::make_shared<kestrin::fakes::FakePayrollBackend>(c.server));
    std::shared_ptr<kestrin::backend::SessionStore> store(payroll_testing::payrollSession(c.server.baseUrl()).release());
    auto *page = new PayrollPage(financePayrollOpening(store, payroll_testing::payrollUser({QStringLiteral("financial:payroll:manage")}), [] {}),
                                 c.host);
    // The sheet and the tax data load separately, each with its own flag. Opening editors while
    // either was under way could pass over rows not yet there.
    EXPECT_TRUE(kestrin::testing::waitFor([&] { return !page->state().loading() && !page->state().loadingTaxData(); }, 5000));
    auto *management = page->findChild<PayrollManagementView *>();
    EXPECT_NE(management, nullptr);
    if (!management)
        return page;
    // Each grid is split into a fixed part and a scrolling part, both views of their own, so
    // editors are opened in each of the two. A table the view does not have is skipped.
    for (PayrollGridTable *table : {management->sheetTable(), management->taxTable()})
        if (table)
            for (PayrollGridView *view : {table->fixedView(), table->scrollView()})
                openEveryEditor(view);
    return page;
}

QWidget *inventoryBill(FormContext &c, kestrin::business::InventoryDocumentKind kind)
{
    c.keep(std::make_shared<kestrin::fakes::FakeInventoryBackend>(c.server));
    auto *form = new kestrin::business::InventoryBillFormPage(clientOf(c.server), kind, std::nullopt, std::nullopt, true, c.host);
    // Waits for a line as well as for the load to end, because the quantity and price fields sit
    // in the lines.
    EXPECT_TRUE(kestrin::testing::waitFor([&] { return !form->state().loading && !form->lineRows().isEmpty(); }, 5000));
    return form;
}

// An edited return of bill 31 with its two product lines.
QWidget *inventoryReturn(FormContext &c, kestrin::business::InventoryReturnKind kind)
{
    using kestrin::backend::Json;
    // The kind picks the return's collection, its source field and the source bill's collection
    // together. A sale return reads sourceSaleId and "sales", a purchase return sourcePurchaseId
    // and "purchases".
    const bool sale = kind == kestrin::business::InventoryReturnKind::sale;
    auto &fake = c.keep(std::make_shared<kestrin::fakes::FakeInventoryBackend>(c.server));
    auto &data = fake.data();
    // Return 77 holds only product 7, with quantity 2, while its source bill 31 has products 7 and
    // 8. The two lines of the form thus come from the bill, not from the return alone. The ids
    // here, 77 and 31, must agree with each other and with the id the form is opened with.
    data.details[sale ? "sale-returns" : "purchase-returns"][77] =
        Json::parse(sale ? R"({"sourceSaleId":31,"billDate":"2026-05-03","details":[{"productId":7,"quantity":2}]})"
                         : R"({"sourcePurchaseId":31,"billDate":"2026-05-03","details":[{"productId":7,"quantity":2}]})");
    data.details[sale ? "sales" : "purchases"][31] = Json::parse(R"({"billNo":"B-31","partnerId":12,"partnerName":"甲","warehouseId":"W-1",
        "warehouseName":"主仓","details":[{"productId":7,"productName":"螺丝","price":3.5},{"productId":8,"productName":"垫片","price":1}]})");
    data.availableQuantities = Json::parse(R"([{"productId":7,"availableQuantity":3},{"productId":8,"availableQuantity":2}])");
    auto *form = new kestrin::business::InventoryReturnFormPage(clientOf(c.server), kind, 77, c.host);
    EXPECT_TRUE(kestrin::testing::waitFor([&] { return !form->state().loading && !form->lineRows().isEmpty(); }, 5000));
    return form;
}

// The start form of an approval definition with a number field, as the start workspace shows it.
class QuietStartServices final : public kestrin::approval::StartApprovalServices {
public:
    // Each picker answers at once with nothing, the same answer as a person who cancels, so no
    // dialog opens and waits for someone during the test.
    QCoro::Task<std::optional<QList<kestrin::approval::PickedFile>>> pickFiles(bool, std::optional<QStringList>, qint64) override
    {
        co_return std::nullopt;
    }
    QCoro::Task<std::optional<QDate>> pickDate(QDate, QDate, QDate) override { co_return std::nullopt; }
    QCoro::Task<std::optional<QStringList>> pickApprovers(QList<kestrin::approval::ApproverCandidate>, QStringList) override
    {
        co_return std::nullopt;
    }
    // Messages are dropped, since the test looks only at the fields.
    void showMessage(const QString &) override {}
};

QWidget *approvalStart(FormContext &c, qint64 definitionId)
{
    using namespace kestrin::approval;
    // The view works on the state and the state on the services, both passed by reference, so the
    // context holds the two of them while the form is open.
    auto &services = c.keep(std::make_shared<QuietStartServices>());
    auto &state = c.keep(std::make_shared<StartApprovalFormState>(
        std::make_shared<DemoWorkflowRepository>(std::nullopt), WorkflowDefinition{definitionId, QStringLiteral("申请"), QString(), QString(), std::nullopt},
        services, [](StartOutcome) -> QCoro::Task<> { co_return; }));
    // The fields are built from the definition's detail, so the view is created only once that has
    // arrived.
    EXPECT_TRUE(kestrin::testing::waitFor([&] { return !state.loading() && state.detail().has_value(); }, 5000));
    return new StartFormView(state, [] {}, c.host);
}

// The 初始化累计数 dialog of one employee, open.
QWidget *cumulativeValues(FormContext &c)
{
    kestrin::finance::TaxAdjustment adjustment;
    adjustment.employeeId = 1;
    adjustment.employeeName = QStringLiteral("陈晓");
    // The dialog's task finishes when the dialog is answered, which nobody does here. It is
    // therefore kept in the context and not awaited; awaiting it would block the test.
    c.keep(std::make_shared<QCoro::Task<std::optional<kestrin::finance::TaxAdjustment>>>(
        kestrin::finance::showCumulativeValuesDialog(c.host, {adjustment})));
    QWidget *dialog = nullptr;
    // Polls because the dialog may appear on a later turn of the event loop. The lambda fills in
    // the pointer used after the wait.
    EXPECT_TRUE(kestrin::testing::waitFor([&] {
        dialog = c.host->findChild<QWidget *>(QStringLiteral("desktop-payroll-initial-tax-dialog"));
        return dialog != nullptr;
    }, 3000));
    // The key belongs to a widget inside the dialog; window() climbs from it to the top-level
    // widget, so the search covers the dialog as a whole.
    return dialog ? dialog->window() : c.host;
}

// The progress dialog of a project milestone, opened from a page as the detail opens it.
QWidget *milestoneProgress(FormContext &c)
{
    auto *page = new QWidget(c.host);
    page->resize(1200, 860);
    page->show();
    kestrin::business::showMilestoneProgress(page, clientOf(c.server),
                                             kestrin::backend::Json::parse(R"({"id":5,"milestoneName":"验收","progressPercent":40,"status":2})"), true);
    QWidget *dialog = nullptr;
    EXPECT_TRUE(kestrin::testing::waitFor([&] {
        // The dialog is looked for from the top-level window, among dialogs that are visible and
        // hold the progress view. A hidden dialog, or one with other content, does not count.
        for (QDialog *shown : c.host->window()->findChildren<QDialog *>())
            if (shown->isVisible() && shown->findChild<QWidget *>(QStringLiteral("milestone-progress-view")))
                dialog = shown;
        return dialog != nullptr;
    }, 3000));
    return dialog ? dialog : page;
}

// The outbound task of sales order 12, its lines loaded.
QWidget *salesOutbound(FormContext &c)
{
    auto &fake = c.keep(std::make_shared<kestrin::fakes::FakeCollaborationTaskBackend>(c.server));
    // The path ends in the same 12 as the task's sourceId, which is how the page finds the order.
    // The two items differ on purpose of coverage: one has a productId and a numeric price, the
    // other no productId and its price as a string.
    fake.setData(QStringLiteral("/biz/sales-order/12"), kestrin::backend::Json::parse(R"({"orderNo":"SO-1","items":[
        {"productId":5,"productName":"螺栓","quantity":10,"unitPrice":0.1},{"productName":"螺母","quantity":3,"unitPrice":"0.1"}]})"));
    auto *page = new kestrin::business::SalesOutboundTaskPage(
        clientOf(c.server), kestrin::backend::Json::parse(R"({"id":31,"sourceType":"2","sourceId":"12","sourceNo":"SO-1"})"), true);
    page->setParent(c.host);
    // The quantity fields exist only after the order has been fetched and its lines built, so one
    // of them appearing is the sign to go on.
    EXPECT_TRUE(kestrin::testing::waitFor([&] { return page->findChild<QWidget *>(QStringLiteral("outbound-quantity-1")) != nullptr; }, 5000));
    return page;
}

// Takes a page built without a parent and puts it under the host, so it sits in the same window as
// the other forms.
QWidget *collaborationTask(FormContext &c, QWidget *page)
{
    c.keep(std::make_shared<kestrin::fakes::FakeCollaborationTaskBackend>(c.server));
    page->setParent(c.host);
    return page;
}

// Parsed once and shared by const reference between the receipt registration, receipt and invoice
// entries, so no form can change what the next one opens.
const kestrin::backend::Json &collaborationRecord()
{
    static const auto record = kestrin::backend::Json::parse(
        R"({"id":31,"sourceType":"1","sourceId":"12","sourceNo":"HT-1","partyName":"甲公司","amount":100})");
    return record;
}

// Several forms may name the same file, because the fields of related forms are built in one
// place. The coverage test asks only that a file is claimed by some form.
const QStringList kSpendFields{"app/finance/spending/views/finance_form_fields.cpp"};
const QStringList kPreApplyFields{"app/business/item_applications/pre_apply_widgets.cpp"};
const QString kSalesFields = "app/business/sales/forms/sales_form_fields.cpp";
const QString kPlanFields = "app/business/shared/receivable_plan_section.cpp";
const QStringList kInventoryFields{"app/business/inventory/inventory_form_views.cpp"};
const QStringList kTaskFields{"app/business/collaboration/tasks/task_page_parts.cpp"};
const QStringList kStartFields{"app/approval/views/start/start_field_views.cpp"};

// Built on the first call and then shared by both tests that walk it. Only the builders are
// stored; a form is created each time open is called.
const QList<FormBuilder> &formRegistry()
{
    using namespace kestrin;
    using business::InventoryDocumentKind;
    // A form whose fields depend on a choice has a row for each choice: the reimbursement form
    // appears eight times, EXP01 to EXP08, and the application form four times, by type. Forms
    // using fields from two places list both files, as the contract does with its own page and the
    // plan section.
    static const QList<FormBuilder> forms = {
        {"个人借支", kSpendFields, [](FormContext &c) -> QWidget * { return new finance::PersonalAdvanceFormView(spendInputs(liveSpendRepository(c.server)), {}, c.host); }},
        {"付款申请", kSpendFields, [](FormContext &c) -> QWidget * { return new finance::PaymentRequestFormView(spendInputs(liveSpendRepository(c.server)), {}, c.host); }},
        {"日常费用报销", kSpendFields, [](FormContext &c) { return reimbursement(c, "EXP01"); }},
        {"差旅费用报销", kSpendFields, [](FormContext &c) { return reimbursement(c, "EXP02"); }},
        {"业务招待费报销", kSpendFields, [](FormContext &c) { return reimbursement(c, "EXP03"); }},
        {"市内交通费报销", kSpendFields, [](FormContext &c) { return reimbursement(c, "EXP04"); }},
        {"通讯费报销", kSpendFields, [](FormContext &c) { return reimbursement(c, "EXP05"); }},
        {"培训/会议费报销", kSpendFields, [](FormContext &c) { return reimbursement(c, "EXP06"); }},
        {"车辆费用报销", kSpendFields, [](FormContext &c) { return reimbursement(c, "EXP07"); }},
        {"采购类费用报销", kSpendFields, [](FormContext &c) { return reimbursement(c, "EXP08"); }},
        {"收支录入", QStringList{"app/finance/cashier/views/cashier_journal_form_dialog.cpp"},
         [](FormContext &c) -> QWidget * {
             finance::FundAccount account;
             account.id = 1;
             return new finance::CashierJournalFormDialog(c.host, std::make_shared<finance::DemoCashierRepository>(), {account}, 1);
         }},
        {"蓝字发票明细表格", QStringList{"app/finance/invoice/views/invoice_item_table.cpp"}, [](FormContext &c) { return blueInvoice(c, true); }},
        {"蓝字发票明细卡片", QStringList{"app/finance/invoice/views/blue_invoice_compact_page.cpp"}, [](FormContext &c) { return blueInvoice(c, false); }},
        {"工资表与个税表单元格", QStringList{"app/finance/payroll/views/payroll_grid.cpp"}, [](FormContext &c) { return payrollSheet(c); }},
        {"初始化累计数", QStringList{"app/finance/payroll/views/payroll_tax_dialogs.cpp"}, [](FormContext &c) { return cumulativeValues(c); }},
        {"红字确认单明细", QStringList{"app/finance/red_invoice/views/application_item_editor.cpp"}, [](FormContext &c) -> QWidget * { return new finance::ApplicationItemEditor(0, finance::InvoiceItemRow{}, c.host); }},
        {"红冲明细卡片", QStringList{"app/finance/red_invoice/views/red_item_section.cpp"},
         [](FormContext &c) -> QWidget * {
             auto *card = new finance::RedItemCard(0, c.host);
             finance::InvoiceItemRow row;
             row.goodsName = QStringLiteral("服务");
             card->showRow(row, QStringLiteral("03"), true, nullptr);
             return card;
         }},
        {"出差申请", kPreApplyFields, [](FormContext &c) { return preApply(c, "TRAVEL"); }},
        {"用车申请", kPreApplyFields, [](FormContext &c) { return preApply(c, "CAR_USE"); }},
        {"用印申请", kPreApplyFields, [](FormContext &c) { return preApply(c, "SEAL_USE"); }},
        {"采购申请", kPreApplyFields, [](FormContext &c) { return preApply(c, "PURCHASE"); }},
        {"合同", QStringList{"app/business/parties/contract_form_page.cpp", kPlanFields}, [](FormContext &c) -> QWidget * { return withPlanRow(new business::ContractFormPage(std::nullopt, businessSession(c), c.host)); }},
        {"项目", QStringList{kSalesFields, kPlanFields},
         [](FormContext &c) -> QWidget * {
             return withPlanRow(new business::ProjectFormPage(std::nullopt, businessSession(c), true, c.host));
         }},
        {"销售订单", QStringList{kSalesFields, kPlanFields},
         [](FormContext &c) -> QWidget * {
             // A new order gets its line first, so that both the line's figures and the plan row's
             // figures are on the page when it is searched.
             auto *page = new business::SalesOrderFormPage(std::nullopt, businessSession(c), true, c.host);
             clickChild(page, QStringLiteral("sales-order-add-line"));
             return withPlanRow(page);
         }},
        {"采购入库单", kInventoryFields, [](FormContext &c) { return inventoryBill(c, InventoryDocumentKind::purchase); }},
        {"销售出库单", kInventoryFields, [](FormContext &c) { return inventoryBill(c, InventoryDocumentKind::sale); }},
        {"采购退货单", kInventoryFields, [](FormContext &c) { return inventoryReturn(c, business::InventoryReturnKind::purchase); }},
        {"销售退货单", kInventoryFields, [](FormContext &c) { return inventoryReturn(c, business::InventoryReturnKind::sale); }},
        {"里程碑进度", QStringList{"app/business/sales/milestone_dialogs.cpp"}, [](FormContext &c) { return milestoneProgress(c); }},
        {"收款登记", kTaskFields,
         [](FormContext &c) { return collaborationTask(c, new business::ReceiptRegistrationPage(clientOf(c.server), collaborationRecord(), true)); }},
        {"收款协同", kTaskFields, [](FormContext &c) { return collaborationTask(c, new business::ReceiptTaskPage(clientOf(c.server), collaborationRecord())); }},
        {"开票协同", kTaskFields, [](FormContext &c) { return collaborationTask(c, new business::InvoiceTaskPage(clientOf(c.server), collaborationRecord())); }},
        {"销售出库协同", kTaskFields, [](FormContext &c) { return salesOutbound(c); }},
        {"发起审批：报销", kStartFields, [](FormContext &c) { return approvalStart(c, 101); }},
        {"发起审批：请假", kStartFields, [](FormContext &c) { return approvalStart(c, 102); }},
        {"日程业务关联", QStringList{"app/schedule/views/schedule_editor_rows.cpp"},
         [](FormContext &c) -> QWidget * {
             return new schedule::ScheduleRelationRowView(schedule::ScheduleRelationRow{}, schedule::ScheduleRelationActions{{}, [](auto) {}, {}}, c.host);
         }},
    };
    return forms;
}

// What the shared rule answers for each typed text, by kind: the value's shortest text, or the
// field's message. Counts take whole numbers only; integers (ids) take digits only, with no grouping,
// over the whole 64-bit range.
struct Expected {
    // One answer for each kind, in the same order as the columns of the table below. A value and a
    // message share one string: text that starts with a digit is a value, so a message must never
    // start with one.
    const char *amount, *quantity, *unitPrice, *rate, *count, *integer;
};
struct Row {
    const char *typed;
    Expected expected;
};
// A comma counts as grouping only before exactly three digits and after a group that is not a bare
// 0. So "1,000" is 1000, while "0,500", "1,5" and "1,00" are asked to use a point. Full-width
// digits and outer spaces are accepted, exponents are not. "100.005" has three decimals, too many
// for an amount but fine for a quantity, unit price or rate. The last row is too large for each
// kind but integer.
const Row kTable[] = {
    {"1,000", {"1000", "1000", "1000", "1000", "1000", "请输入整数"}},
    {"2,375", {"2375", "2375", "2375", "2375", "2375", "请输入整数"}},
    {"0,500", {"金额请用“.”表示小数", "数量请用“.”表示小数", "单价请用“.”表示小数", "税率请用“.”表示小数", "请输入整数", "请输入整数"}},
    {"1,5", {"金额请用“.”表示小数", "数量请用“.”表示小数", "单价请用“.”表示小数", "税率请用“.”表示小数", "请输入整数", "请输入整数"}},
    {"1,00", {"金额请用“.”表示小数", "数量请用“.”表示小数", "单价请用“.”表示小数", "税率请用“.”表示小数", "请输入整数", "请输入整数"}},
    {"１２", {"12", "12", "12", "12", "12", "12"}},
    {"1e3", {"请输入有效金额", "请输入有效数量", "请输入有效单价", "请输入有效税率", "请输入整数", "请输入整数"}},
    {"1e39", {"请输入有效金额", "请输入有效数量", "请输入有效单价", "请输入有效税率", "请输入整数", "请输入整数"}},
    {"2.5E-3", {"请输入有效金额", "请输入有效数量", "请输入有效单价", "请输入有效税率", "请输入整数", "请输入整数"}},
    {"abc", {"请输入有效金额", "请输入有效数量", "请输入有效单价", "请输入有效税率", "请输入整数", "请输入整数"}},
    {"两个", {"请输入有效金额", "请输入有效数量", "请输入有效单价", "请输入有效税率", "请输入整数", "请输入整数"}},
    {"-0", {"0", "0", "0", "0", "0", "0"}},
    {" 12 ", {"12", "12", "12", "12", "12", "12"}},
    {"100.005", {"金额最多保留两位小数", "100.005", "100.005", "100.005", "请输入整数", "请输入整数"}},
    {"12345678901234", {"金额超出范围", "数量超出范围", "单价超出范围", "税率超出范围", "数值超出范围", "12345678901234"}},
};

// Each kind has its own case and there is no default, so a compiler that warns about incomplete
// switches points here when a kind is added. The new kind then needs a column in the table too.
const char *expectedFor(const Expected &e, NumberKind kind)
{
    switch (kind) {
    case NumberKind::amount:
        return e.amount;
    case NumberKind::quantity:
        return e.quantity;
    case NumberKind::unitPrice:
        return e.unitPrice;
    case NumberKind::rate:
        return e.rate;
    case NumberKind::count:
        return e.count;
    case NumberKind::integer:
        return e.integer;
    }
    return nullptr;
}

// A figure of 0 in a field that takes only figures above 0 is refused with its own words.
QString zeroRefusal(NumberKind kind)
{
    // For an amount this is 请输入有效金额, the same words as for unreadable text. A count or an id gets
    // 请输入大于 0 的整数 instead of the usual 请输入整数, because 0 is a whole number and only its size is
    // wrong.
    return kind == NumberKind::count || kind == NumberKind::integer ? QStringLiteral("请输入大于 0 的整数")
                                                                      : QStringLiteral("请输入有效") + kestrin::ui::numberKindName(kind);
}

// A line edit that takes figures (by its keyboard, a digits validator, or the words it shows) but
// is not the shared number field.
bool looksLikeAFigureField(const QLineEdit *edit)
{
    // The shared field is let through first, since its own keyboard hints or name could match the
    // tests below. Read-only edits take no typing, and edits with hidden echo hold passwords and
    // the like.
    if (qobject_cast<const NumberField *>(edit) || edit->isReadOnly() || edit->echoMode() != QLineEdit::Normal)
        return false;
    const Qt::InputMethodHints hints = edit->inputMethodHints();
    // Any one of the three hints is enough.
    if (hints & (Qt::ImhFormattedNumbersOnly | Qt::ImhDigitsOnly | Qt::ImhPreferNumbers))
        return true;
    // An edit without a validator gives null here, both casts yield null, and the check moves on
    // to the words.
    if (qobject_cast<const QDoubleValidator *>(edit->validator()) || qobject_cast<const QIntValidator *>(edit->validator()))
        return true;
    // The last resort for a plain edit: a placeholder such as 请输入金额 is enough to match. The three
    // texts are joined with spaces so that the end of one and the start of the next cannot form a
    // word together.
    static const QRegularExpression figureWords(QStringLiteral("金额|数量|单价|税率|人数|天数|份数|预算|进度|标准|数字|补助"));
    const QString shown = edit->placeholderText() + QLatin1Char(' ') + edit->accessibleName() + QLatin1Char(' ') + edit->objectName();
    return figureWords.match(shown).hasMatch();
}

// The kinds a field may be bound to, by the words that name what it holds: its label, else its
// accessible name and view key. Days may be halves (a leave), nights and heads are whole.
QList<NumberKind> kindsNamedBy(const NumberField *field)
{
    // The pattern is an alternation searched for anywhere in the name, not matched against the
    // whole of it.
    struct Words {
        const char *pattern;
        QList<NumberKind> kinds;
    };
    // The first matching entry wins, so narrow words stand above broad ones. 住宿天数 contains 天数 and
    // must meet the count entry before the quantity entry, otherwise nights would be expected to
    // allow halves. The amount entry comes last because words like 费 and payroll turn up in many
    // names; a key with both payroll and rate in it is a rate.
    static const Words named[] = {
        {"ID|编号", {NumberKind::integer}},
        {"单价|price", {NumberKind::unitPrice}},
        {"税率|rate", {NumberKind::rate}},
        {"数量|quantity", {NumberKind::quantity}},
        {"人数|份数|住宿天数|进度|percent", {NumberKind::count}},
        {"天数|时长", {NumberKind::quantity}},
        {"金额|预算|标准|补助|累计|扣除|费|款|薪|工资|amount|cash|payroll", {NumberKind::amount}},
    };
    // A label, when there is one, is used alone. Fields without one, such as table cell editors,
    // are judged by accessible name and object name together.
    const QString name = !field->label().isEmpty() ? field->label() : field->accessibleName() + QLatin1Char(' ') + field->objectName();
    for (const Words &words : named)
        if (QRegularExpression(QString::fromUtf8(words.pattern), QRegularExpression::CaseInsensitiveOption).match(name).hasMatch())
            return words.kinds;
    // An unknown name gives an empty list, which no kind is in, so the test fails for that field
    // until a word for it is added above.
    return {};
}

// English words for the failure message and for the listing; they play no part in what is
// compared.
const char *kindWord(NumberKind kind)
{
    switch (kind) {
    case NumberKind::amount:
        return "amount";
    case NumberKind::quantity:
        return "quantity";
    case NumberKind::unitPrice:
        return "unit price";
    case NumberKind::rate:
        return "rate";
    case NumberKind::count:
        return "count";
    case NumberKind::integer:
        return "integer";
    }
    return "";
}

// Used for the last column of the listing only.
QString signName(NumberSign sign)
{
    switch (sign) {
    case NumberSign::any:
        return QStringLiteral("any sign");
    case NumberSign::nonNegative:
        return QStringLiteral("≥ 0");
    case NumberSign::positive:
        return QStringLiteral("> 0");
    }
    return QString();
}

// Each form is opened against its own fake server and checked in two passes. The first looks for
// controls that take figures without being the shared field. The second puts the typed texts of
// the table through each shared field and compares message, mark, tooltip and value.
TEST(NumberFields, EveryFigureFieldOfEveryFormIsTheSharedFieldAndReadsTheTableAlike)
{
    kestrin::testing::applyAppThemeOnce();
    // With KESTRIN_FIGURE_FIELDS set, the fields found are listed there (form | field | kind | sign),
    // for the table of typed figures kept beside the code.
    QStringList listed;
    for (const FormBuilder &form : formRegistry()) {
        SCOPED_TRACE(form.name);
        FakeBackend server;
        FakeSpendBackend spend(server);
        QWidget host;
        host.resize(1280, 900);
        host.show();
        // Declared last, so what the builders kept in it is released before the host and the
        // server go.
        FormContext context{server, &host, {}};
        QWidget *root = form.open(context);
        ASSERT_NE(root, nullptr);
        root->resize(1200, 860);
        // Lets posted events run, such as layout and delayed showing, so that the children
        // searched below have settled.
        QApplication::processEvents();

        for (const QLineEdit *edit : root->findChildren<QLineEdit *>())
            EXPECT_FALSE(looksLikeAFigureField(edit)) << "not the shared number field: " << edit->objectName().toStdString() << " / "
                                                      << edit->placeholderText().toStdString();
        // Date and time edits derive from the same Qt class, so one of those on a form fails here
        // as well.
        EXPECT_TRUE(root->findChildren<QAbstractSpinBox *>().isEmpty()) << "figures are typed into the shared number field";

        const QList<NumberField *> fields = root->findChildren<NumberField *>();
        // With no fields the loop below would pass without checking anything, for example when a
        // builder did not get its form to the state that shows them.
        EXPECT_FALSE(fields.isEmpty()) << "the form registered for its figures shows none";
        for (NumberField *field : fields) {
            SCOPED_TRACE(field->objectName().toStdString() + " " + field->label().toStdString());
            // Five columns: form, field, object name, kind and sign. The field column falls back
            // to the accessible name for unlabelled fields. Passing all five to one arg() call
            // replaces them in a single pass, so a percent sign in a name is not taken for another
            // placeholder.
            listed.append(QStringLiteral("| %1 | %2 | %3 | %4 | %5 |")
                              .arg(QString::fromUtf8(form.name), field->label().isEmpty() ? field->accessibleName() : field->label(),
                                   field->objectName(), QString::fromLatin1(kindWord(field->kind())), signName(field->sign())));
            const QList<NumberKind> named = kindsNamedBy(field);
            // Catches a field that reads numbers well but by the wrong rule, such as a unit price
            // bound as an amount, which would refuse a third decimal.
            EXPECT_TRUE(named.contains(field->kind())) << "bound to the kind " << kindWord(field->kind())
                                                       << ", not to what its name says it holds";
            for (const Row &row : kTable) {
                SCOPED_TRACE(row.typed);
                // The rows run one after another on the same field, so each also checks that
                // nothing of the previous text's answer remains.
                field->setText(QString::fromUtf8(row.typed));
                const QString expected = QString::fromUtf8(expectedFor(row.expected, field->kind()));
                // For an amount, "1,000" expects "1000", which begins with a digit and is a value.
                // "1,5" expects words, and these become the message.
                const bool isValue = !expected.isEmpty() && (expected.front().isDigit());
                QString message = isValue ? QString() : expected;
                // The table does not know a field's sign, so zero is settled here. "-0" reads as
                // 0, which stays a value in most fields but turns into a refusal where only
                // figures above 0 are taken.
                if (isValue && field->sign() == NumberSign::positive && expected == QLatin1String("0"))
                    message = zeroRefusal(field->kind());
                // The problem text, the mark and the tooltip have to agree. For an accepted text
                // the expected message is empty, so this also requires that no old tooltip stays
                // behind.
                EXPECT_EQ(field->problemText(), message);
                EXPECT_EQ(field->isMarked(), !message.isEmpty());
                EXPECT_EQ(field->toolTip(), message);
                if (message.isEmpty()) {
                    // Fatal because the next line reads the value; it ends the whole test,
                    // including the forms still to come.
                    ASSERT_TRUE(field->value().has_value());
                    EXPECT_EQ(field->value()->shortestText(), expected);
                } else {
                    // A refused text must leave no value. "100.005" comes right after " 12 " in
                    // the table, so an amount field that still answered 12 would be caught here.
                    EXPECT_FALSE(field->value().has_value());
                }
            }
            field->clear();
            EXPECT_FALSE(field->isMarked()) << "a blank field is the form's own rule, not a mark";
        }
        // The root goes first. Deleting a widget also takes it off its parent's list, so a root
        // that is a child of the host is not deleted a second time below.
        delete root;
        // What the form left in the window goes before the fakes and sessions it may still use.
        const QObjectList left = host.children();
        // Runs over the copy taken above, because each deletion changes the host's own list of
        // children.
        qDeleteAll(left);
    }
    // Reached even when some fields failed an EXPECT, so the listing can still be written; a fatal
    // assert earlier on leaves the test before this point. An unset or empty variable writes
    // nothing.
    if (const QString path = qEnvironmentVariable("KESTRIN_FIGURE_FIELDS"); !path.isEmpty()) {
        QFile out(path);
        // Truncates, so the file holds this run's fields and no rows from an earlier one.
        ASSERT_TRUE(out.open(QIODevice::WriteOnly | QIODevice::Truncate));
        out.write(listed.join(QLatin1Char('\n')).toUtf8() + '\n');
    }
}

// The folder of the app's sources: given to the test run, or found above the program's own.
QString appSourceRoot()
{
    // A folder given this way is used as it stands, without looking for the marker file below.
    if (const QString given = qEnvironmentVariable("KESTRIN_SOURCE_DIR"); !given.isEmpty())
        return given;
    QDir dir(QCoreApplication::applicationDirPath());
    // Looks in the program's own folder first and then climbs. The header serves as the marker of
    // the sources' folder, and cdUp() fails at the root of the file system, which ends the search
    // with an empty string.
    do {
        if (dir.exists(QStringLiteral("app/ui/controls/number_field.h")))
            return dir.absolutePath();
    } while (dir.cdUp());
    return QString();
}

// Every app file whose code builds the shared number field, relative to the sources' folder.
QStringList filesBuildingTheSharedField(const QString &root)
{
    // Matches text, not parsed code: "new NumberField(" or a template call such as
    // make_unique<NumberField>(, each with or without ui:: in front. A lookup like
    // findChildren<NumberField *>() does not match, because of the star, so files that only search
    // for fields are not counted.
    static const QRegularExpression built(QStringLiteral(R"((new\s+(ui::)?NumberField\s*\(|<\s*(ui::)?NumberField\s*>\s*\())"));
    QStringList files;
    QDirIterator it(root + QStringLiteral("/app"), {QStringLiteral("*.cpp"), QStringLiteral("*.h")}, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        // Relative to the sources' folder, which gives the same "app/..." form as the paths in the
        // registry.
        const QString relative = QDir(root).relativeFilePath(path);
        // The field's own sources may mention it in these ways without being a form.
        if (relative.startsWith(QLatin1String("app/ui/controls/number_field")))
            continue;
        QFile file(path);
        if (file.open(QIODevice::ReadOnly) && built.match(QString::fromUtf8(file.readAll())).hasMatch())
            files.append(relative);
    }
    return files;
}

// A form added anywhere in the app with figure fields of its own fails here until the table opens it.
TEST(NumberFields, EveryFileThatBuildsTheSharedFieldHasItsFormsInTheTable)
{
    // Asserted because a search from an empty root would look in the wrong place and report
    // misleading results.
    const QString root = appSourceRoot();
    ASSERT_FALSE(root.isEmpty()) << "the app's sources are not found; set KESTRIN_SOURCE_DIR";
    const QStringList built = filesBuildingTheSharedField(root);
    // A floor under the search itself. If the pattern stopped matching, the first loop below would
    // have nothing to check and would pass.
    EXPECT_GE(built.size(), 10) << "the search finds the fields the app builds";
    QStringList claimed;
    // Files shared by several forms are added once for each. That does not affect the lookups,
    // though a wrong path is reported as often as it is listed.
    for (const FormBuilder &form : formRegistry())
        claimed += form.builtIn;
    // The comparison runs both ways. This loop finds a file whose fields no form opens; the next
    // finds a registered path that has been renamed or no longer builds a field.
    for (const QString &file : built)
        EXPECT_TRUE(claimed.contains(file)) << "figure fields built in " << file.toStdString() << " are on no form of the table";
    for (const QString &file : claimed)
        EXPECT_TRUE(built.contains(file)) << file.toStdString() << " builds no shared number field";
}

// A form with a marked figure names the first one and takes the focus there.
TEST(NumberFields, TheFirstMarkedFieldIsNamedAndFocused)
{
    kestrin::testing::applyAppThemeOnce();
    QWidget form;
    auto *first = new NumberField(NumberKind::quantity, &form);
    first->setLabel(QStringLiteral("数量"));
    auto *second = new NumberField(NumberKind::amount, &form);
    second->setLabel(QStringLiteral("金额"));
    // Sets the order of the two fields explicitly, so that the test does not rest on the order in
    // which they were created.
    QWidget::setTabOrder(first, second);
    form.show();
    form.activateWindow();
    // hasFocus() is true only in an active window, so the focus checks below need this to have
    // happened.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&form, kestrin::testing::kWaitCeilingMs));
    // With no field marked the answer is an empty string, which is how a caller knows it may go
    // on.
    EXPECT_EQ(kestrin::ui::focusFirstMarkedNumberField(&form), QString());
    // The second field is marked before the first, so naming 数量 below cannot come from the order
    // of marking.
    second->setText(QStringLiteral("1,5"));
    first->setText(QStringLiteral("1e3"));
    EXPECT_EQ(kestrin::ui::focusFirstMarkedNumberField(&form), QStringLiteral("数量：请输入有效数量"));
    EXPECT_TRUE(first->hasFocus());
    // With the first field readable again, the same call moves on to the next marked one. The name
    // 金额 appears twice in the answer, once as the label and once within the field's own message.
    first->setText(QStringLiteral("1"));
    EXPECT_EQ(kestrin::ui::focusFirstMarkedNumberField(&form), QStringLiteral("金额：金额请用“.”表示小数"));
    EXPECT_TRUE(second->hasFocus());
    second->hide();  // a part the form does not show is not what it sends
    EXPECT_EQ(kestrin::ui::focusFirstMarkedNumberField(&form), QString());
    // A line added a moment ago is the form's at once, before its layout shows it on the event
    // loop's next turn.
    auto *rows = new QVBoxLayout(&form);
    // Made without a parent; adding it to the form's layout makes it a child of the form.
    auto *added = new NumberField(NumberKind::amount);
    added->setLabel(QStringLiteral("新增金额"));
    rows->addWidget(added);
    // The text has both a minus and a comma, and the message asked for below is the one about the
    // comma.
    added->setText(QStringLiteral("-0,5"));
    // Guards the point of this step: no events may run between adding the field and the call
    // below, or the layout would already have shown it.
    ASSERT_FALSE(added->isVisible());
    // Neither marked field is visible now, yet only one counts. The second was hidden by hide()
    // and is still left out, while the added one has simply not been shown yet. Testing
    // isVisible() alone could not tell them apart.
    EXPECT_EQ(kestrin::ui::focusFirstMarkedNumberField(&form), QStringLiteral("新增金额：金额请用“.”表示小数"));
}

}  // namespace number_fields_test_scope
