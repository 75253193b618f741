// A sent text of each business form, one character beyond its limit, is kept whole and refused at
// its field with nothing sent; at its limit it goes out. Each form is filled just enough to save.
#include "app/business/collaboration/collaboration_pages.h"
#include "app/business/parties/contract_form_page.h"
#include "app/business/parties/party_form_page.h"
#include "app/ui/controls/page_stack.h"
#include "collaboration_test_support.h"
#include "fakes/fake_collaboration_task_backend.h"
#include "fakes/fake_sales_forms_backend.h"
#include "inventory_screens_support.h"
#include "parties_test_support.h"
#include "pre_apply_test_support.h"
#include "sales_order_opening.h"
#include "support/text_limit_checks.h"

#include <QComboBox>

#include <functional>
#include <memory>
#include <vector>

namespace business_text_limits_test {

using namespace kestrin::business;
using namespace kestrin::business::testing;
using kestrin::fakes::FakeSalesFormsBackend;

// What an opened form lives on: its fakes and window, released newest first.
struct LimitedBusinessForm {
    // A shared_ptr<void> still runs the deleter of the type it was made from, so servers, hosts
    // and stores of unrelated types can sit in one list and each is destroyed correctly.
    std::vector<std::shared_ptr<void>> kept;
    // Not owned. It stays null until an opener reaches its last step, so a null here tells the
    // test that a wait or assertion stopped the opener early.
    QWidget *root = nullptr;
    // Not owned: it points at a server that lives in, or inside, one of the kept objects, so it is
    // valid just as long as they are.
    const kestrin::fakes::FakeBackend *server = nullptr;

    // Shares ownership and hands back the object itself. The reference outlives later calls,
    // because a growing vector moves the pointers and not the objects they point to.
    template <typename T>
    T &keep(std::shared_ptr<T> held)
    {
        kept.push_back(held);
        return *held;
    }
    // What is kept later may refer to what was kept earlier: a PartiesHost is built on the server
    // kept just before it. The standard sets no order for a vector destroying its elements, so
    // popping from the back makes sure the host goes while its server still exists.
    ~LimitedBusinessForm()
    {
        while (!kept.empty())
            kept.pop_back();
    }
};

// Pairs what is checked at a field with the function that brings its form to the point of saving.
// Several rows can share one opener, because a fresh form is opened for each row.
struct BusinessLimitCase {
    kestrin::testing::LimitedTextCase check;
    std::function<void(LimitedBusinessForm &)> open;
};

// The server is kept before the host that takes a reference to it, and the release order depends
// on that. The template lets the host get the concrete fake, while form.server sees it as its
// FakeBackend base, so Server must derive from that class.
template <typename Server>
PartiesHost &partiesHostOn(LimitedBusinessForm &form, std::shared_ptr<Server> server)
{
    form.server = &form.keep(server);
    return form.keep(std::make_shared<PartiesHost>(*server));
}

// Opened without an id. Name and type are the fields it fills; the remark and bank name under test
// are left for the check to type.
void openNewParty(LimitedBusinessForm &form)
{
    PartiesHost &host = partiesHostOn(form, std::make_shared<FakePartiesBackend>());
    QWidget *page = host.push(new PartyFormPage(std::nullopt, host.session.get()));
    findIn<QLineEdit>(page, "business-party-name-field")->setText(QStringLiteral("星河科技"));
    chooseFormEntry(findIn<QComboBox>(page, "business-party-type-field"), 5);
    form.root = page;
}

// Opens stored contract 5 instead of an empty form, so the required fields come from the server.
// Its one plan of 1000 equals the contract's amount of 1000. Root is set after the page has
// stopped loading; if that takes over 3 seconds the assertion returns and root stays null.
void openDraftContract(LimitedBusinessForm &form)
{
    auto server = std::make_shared<FakePartiesBackend>();
    server->contracts = {json(R"({"id":5,"contractName":"旧合同","contractNo":"HT5","partyId":77,"partyName":"外部客户",
        "amount":1000,"status":{"code":1}})")};
    server->plans = {json(R"({"id":11,"sourceType":1,"sourceId":5,"contractId":5,"planAmount":1000,"planDate":"2026-09-01"})")};
    PartiesHost &host = partiesHostOn(form, server);
    auto *page = host.push(new ContractFormPage(5, host.session.get()));
    ASSERT_TRUE(kestrin::testing::waitFor([&] { return !page->loading(); }, 3000));
    form.root = page;
}

// An order of one line over the contract's plans of 60 and 40.
void openNewSalesOrder(LimitedBusinessForm &form)
{
    // The line has to match the plans: quantity 2 at price 50 makes 100, the same as 60 + 40.
    auto server = std::make_shared<FakeSalesFormsBackend>();
    seedOrderOverContractPlans(*server);
    QWidget *page = openOrderOverContractPlans(partiesHostOn(form, server));
    // Waits for nothing: the helper must return with the plan rows already built, otherwise the
    // opener ends here without a root.
    ASSERT_NE(findIn<QLineEdit>(page, "plan-amount-2"), nullptr);
    replaceFormText(findIn<QLineEdit>(page, "quantity-0"), QStringLiteral("2"));
    replaceFormText(findIn<QLineEdit>(page, "price-0"), QStringLiteral("50"));
    form.root = page;
}

// A project of 1000 over the contract's plans of 600 and 400, of one milestone with its person.
void openNewProject(LimitedBusinessForm &form)
{
    // The steps depend on one another, so their order matters: the customer list must arrive
    // before a customer can be chosen, the contract list fills after that choice, and the
    // receivable rows appear after the contract is chosen. Each wait guards the choice or entry
    // that follows it.
    auto server = std::make_shared<FakeSalesFormsBackend>();
    server->parties = {json(R"({"id":2,"partyName":"甲方"})")};
    server->employees = {json(R"({"employeeId":7,"displayName":"李工","deptName":"交付部","positionName":"工程师"})")};
    server->contracts = {json(R"({"id":12,"partyId":2,"contractName":"框架合同","status":{"code":3,"value":"执行中"}})")};
    server->plans = {json(R"({"id":41,"sourceType":1,"sourceId":12,"contractId":12,"planAmount":600,"planDate":"2027-01-01"})"),
                     json(R"({"id":42,"sourceType":1,"sourceId":12,"contractId":12,"planAmount":400,"planDate":"2027-02-01"})")};
    PartiesHost &host = partiesHostOn(form, server);
    QWidget *page = host.push(createBusinessPage({BusinessPageId::projectForm, host.session.get()}));
    ASSERT_TRUE(kestrin::testing::waitFor([&] { return findIn<QComboBox>(page, "project-customer")->count() == 1; }, 3000));
    replaceFormText(findIn<QLineEdit>(page, "project-name"), QStringLiteral("智慧园区"));
    chooseFormEntry(findIn<QComboBox>(page, "project-customer"), 2);
    auto *contract = findIn<QComboBox>(page, "project-contract");
    // One contract is seeded but two entries are awaited, so the list carries one entry besides
    // the contracts. A wait for a count of 1 could end before contract 12 is there.
    ASSERT_TRUE(kestrin::testing::waitFor([&] { return contract->count() == 2; }, 3000));
    chooseFormEntry(contract, 12);
    ASSERT_TRUE(kestrin::testing::waitFor([&] { return findIn<QLineEdit>(page, "receivable-amount-2") != nullptr; }, 3000));
    // Typed to equal the two receivable rows, 600 + 400.
    replaceFormText(findIn<QLineEdit>(page, "project-amount"), QStringLiteral("1000"));
    replaceFormText(findIn<QLineEdit>(page, "milestone-name-0"), QStringLiteral("验收"));
    // findData gives -1 while the employee is absent, so this waits until person 7 can be chosen.
    ASSERT_TRUE(kestrin::testing::waitFor([&] { return findIn<QComboBox>(page, "milestone-person-0")->findData(7) >= 0; }, 3000));
    chooseFormEntry(findIn<QComboBox>(page, "milestone-person-0"), 7);
    form.root = page;
}

// A purchase bill of one line, opened from the 存货 home as a person does.
void openNewPurchaseBill(LimitedBusinessForm &form)
{
    using namespace inventory_screen_test;
    // The section owns its server, so keeping the section is enough, and form.server points into
    // it.
    auto &section = form.keep(std::make_shared<InventorySection>());
    form.server = &section.server;
    fillPurchaseData(section.fake.data());
    section.open();
    InventoryListPage *list = section.openPurchaseList();
    ASSERT_NE(list, nullptr);
    QTest::mouseClick(list->findChild<QPushButton *>("desktop-inventory-primary-action"), Qt::LeftButton);
    // top() gives null until the bill form is the top page, so the first half of the condition
    // protects the call to state() in the second.
    ASSERT_TRUE(kestrin::testing::waitFor(
        [&] { return section.top<InventoryBillFormPage>() && !section.top<InventoryBillFormPage>()->state().loading; }, 3000));
    auto *bill = section.top<InventoryBillFormPage>();
    choose(bill->findChild<QComboBox *>("inventory-form-partner"), "12");
    choose(bill->findChild<QComboBox *>("inventory-form-warehouse"), "W-1");
    InventoryBillLineEditor *line = bill->lineRows()[0];
    choose(line->findChild<QComboBox *>("inventory-line-product"), "7");
    replaceFormText(line->findChild<QLineEdit *>("inventory-line-quantity"), QStringLiteral("2"));
    form.root = bill;
}

// Kept in the order server, fake pre-apply backend, store, host. On release the host goes first,
// while the store and the server it was set up with still exist.
void openNewLeaveApplication(LimitedBusinessForm &form)
{
    auto &server = form.keep(std::make_shared<kestrin::fakes::FakeBackend>());
    form.server = &server;
    form.keep(std::make_shared<kestrin::fakes::FakePreApplyBackend>(server));
    PreApplyFormInputs inputs;
    inputs.store = pre_apply_test::preApplyStore(server);
    // The store goes straight into the list, since the inputs already hold the pointer and no
    // reference to it is needed here.
    form.kept.push_back(inputs.store);
    inputs.applyType = QStringLiteral("LEAVE");
    auto &host = form.keep(std::make_shared<pre_apply_test::PreApplyHost>());
    auto *page = host.push(new PreApplyFormPage(inputs));
    pre_apply_test::typePreApplyText(page, "pre-apply-field-title", QStringLiteral("标题"));
    pre_apply_test::typePreApplyText(page, "pre-apply-field-summary", QStringLiteral("理由"));
    form.root = page;
}

// The receipt task of a sales order, its amount read from the order.
struct ReceiptTaskOpening {
    // Declared first because the fake and the client are built from it; members are destroyed in
    // reverse, so it also outlives the client and the stack.
    kestrin::fakes::FakeBackend server;
    kestrin::fakes::FakeCollaborationTaskBackend fake{server};
    kestrin::backend::ApiClientPtr client = quickClient(server);
    kestrin::ui::PageStack stack;

    ReceiptTaskOpening()
    {
        // The comma expression applies the theme and yields true. As a static local it runs once
        // per process, however many receipt cases open a form.
        static const bool themed = (kestrin::ui::applyTheme(*qApp), true);
        Q_UNUSED(themed);
        stack.setRootPage(new QWidget);
        stack.resize(1000, 1100);
        stack.show();
    }
    // The destructor body runs before the members are destroyed, so the pushed pages are popped
    // while the client and the server still exist.
    ~ReceiptTaskOpening() { stack.popToRoot(); }
};

// The request names order 12, and the fake answers that order's path with a remaining amount of
// 500. Seeing "500" in the amount field therefore shows that the order's reply has arrived and
// been filled in.
void openReceiptTask(LimitedBusinessForm &form)
{
    auto &opening = form.keep(std::make_shared<ReceiptTaskOpening>());
    form.server = &opening.server;
    opening.fake.setData("/biz/sales-order/12", json(R"({"orderNo":"SO-1A","partyName":"甲公司","remainingAmount":500})"));
    registerCollaborationPages();
    BusinessPageRequest request;
    request.page = BusinessPageId::receiptTask;
    request.apiClient = opening.client;
    request.payload = json(R"({"sourceType":"2","sourceId":"12","sourceNo":"SO-1","partyName":"甲公司"})");
    // The request is a by-value parameter, so it lives in the coroutine's frame after this
    // function returns; a captured one would die with the temporary lambda. The task is not
    // awaited, so the next line relies on the page being pushed before the call first suspends.
    [](QWidget *root, BusinessPageRequest opened) -> QCoro::Task<> { co_await openBusinessPage(root, std::move(opened)); }(
        opening.stack.rootPage(), std::move(request));
    QWidget *page = opening.stack.topPage();
    ASSERT_NE(page, nullptr);
    ASSERT_TRUE(kestrin::testing::waitFor([&] { return findIn<QLineEdit>(page, "task-amount")->text() == "500"; }, 3000));
    form.root = page;
}

// A row holds the name shown in a failure, the field, its limit, the submit button and the refusal
// text, then the opener. The text states the limit and one more: 500 goes with "已输入 501 个字", 100
// with 101.
const QList<BusinessLimitCase> &businessLimitCases()
{
    static const QList<BusinessLimitCase> cases = {
        {{"往来方：备注", "business-party-remark-field", 500, "desktop-business-form-submit", "备注：最多 500 个字，已输入 501 个字"},
         openNewParty},
        {{"往来方：开户行", "business-party-bankName-field", 100, "desktop-business-form-submit",
          "开户行：最多 100 个字，已输入 101 个字"},
         openNewParty},
        {{"合同：合同名称", "business-contract-name-field", 100, "desktop-business-form-submit",
          "合同名称：最多 100 个字，已输入 101 个字"},
         openDraftContract},
        {{"销售订单：备注", "sales-order-remark", 500, "desktop-business-form-submit", "备注：最多 500 个字，已输入 501 个字"},
         openNewSalesOrder},
        {{"销售订单：规格型号", "variant-0", 100, "desktop-business-form-submit", "规格型号：最多 100 个字，已输入 101 个字"},
         openNewSalesOrder},
        {{"项目：项目内容", "project-content", 500, "desktop-business-form-submit", "项目内容：最多 500 个字，已输入 501 个字"},
         openNewProject},
        {{"项目：里程碑名称", "milestone-name-0", 100, "desktop-business-form-submit",
          "里程碑名称：最多 100 个字，已输入 101 个字"},
         openNewProject},
        {{"采购入库：备注", "inventory-form-remark", 500, "desktop-business-form-submit", "备注：最多 500 个字，已输入 501 个字"},
         openNewPurchaseBill},
        {{"采购入库：明细备注", "inventory-line-remark", 500, "desktop-business-form-submit",
          "明细备注：最多 500 个字，已输入 501 个字"},
         openNewPurchaseBill},
        {{"事项申请：申请标题", "pre-apply-field-title", 100, "pre-apply-form-submit", "申请标题：最多 100 个字，已输入 101 个字"},
         openNewLeaveApplication},
        {{"收款协同：协同备注", "task-remark", 500, "task-submit", "协同备注：最多 500 个字，已输入 501 个字"}, openReceiptTask},
        {{"收款协同：对方名称", "task-counterparty", 100, "task-submit", "对方名称：最多 100 个字，已输入 101 个字"},
         openReceiptTask},
    };
    return cases;
}

TEST(BusinessTextLimits, ATextBeyondItsLimitIsRefusedAtItsFieldAndOneAtItIsSent)
{
    for (const BusinessLimitCase &c : businessLimitCases()) {
        SCOPED_TRACE(c.check.form);
        // Made anew for each case, so a refusal shown by the previous form cannot satisfy this
        // one. It is declared before the form and so outlives it.
        kestrin::testing::SnackRecorder snacks;
        LimitedBusinessForm form;
        c.open(form);
        // A failed ASSERT inside an opener returns from the opener alone, and this loop goes on.
        // These two checks stop the test before a null root or server is used.
        ASSERT_NE(form.root, nullptr);
        ASSERT_NE(form.server, nullptr);
        kestrin::testing::expectTextRefusedBeyondItsLimitAndSentAtIt(c.check, form.root, *form.server, snacks);
    }
}

}  // namespace business_text_limits_test
