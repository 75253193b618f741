// The party and contract screens drawn offscreen with realistic data (saved as pictures when
// KESTRIN_SCREENSHOT_DIR is set): lists, details, forms and dialogs.
#include "app/business/parties/contract_form_page.h"
#include "app/business/parties/party_contract_detail_page.h"
#include "app/business/parties/party_contract_list_page.h"
#include "app/business/parties/party_form_page.h"
#include "app/business/parties/party_transaction_views.h"
#include "parties_test_support.h"
#include "support/screenshots.h"

#include <QPushButton>

using namespace kestrin::business;
using namespace kestrin::business::testing;
using kestrin::ui::BusinessEntryListKind;

namespace {

// The records hang together: party 1 has both contracts, the order and both projects, while
// contract 5 has the order, project 30 and both plans. Changing an id or a status here moves rows
// between the lists whose sizes the test checks.
void fillScreensBackend(FakePartiesBackend &server)
{
    server.parties = {json(R"({"id":1,"partyCode":"KH0001","partyName":"星河智能制造有限公司","partyRole":3,"customerType":{"code":1},
        "status":{"code":1},"contactPerson":"王经理","mobile":"13800000000","email":"wang@xinghe.cn","industry":"装备制造",
        "address":"江苏省苏州市工业园区星湖街 88 号","taxNo":"91320500MA1XXXXX","invoiceTitle":"星河智能制造有限公司","bankName":"招商银行苏州分行",
        "bankAccount":"6225 8888 0000 1234","createTime":"2026-03-02T09:30:00"})"),
                      json(R"({"id":2,"partyCode":"GY0002","partyName":"远山物流","partyRole":2,"customerType":{"code":2},"status":{"code":2}})")};
    // Contract 5 is in progress with its fields filled in; contract 6 is a draft that no order,
    // project or plan names.
    server.contracts = {json(R"({"id":5,"partyId":1,"contractNo":"HT202604190001","contractName":"智能产线改造项目合同","partyName":"星河智能制造有限公司",
        "currentOwnerName":"张三","amount":1280000,"signDate":"2026-04-19","effectiveDate":"2026-04-20","expireDate":"2027-04-19",
        "status":{"code":3,"label":"执行中"},"remark":"分三期交付，验收后开票。"})"),
                        json(R"({"id":6,"partyId":1,"contractNo":"HT202605010002","contractName":"年度维保合同","status":{"code":1,"label":"草稿"},"amount":86000})")};
    server.salesOrders = {json(R"({"id":20,"partyId":1,"contractId":5,"orderNo":"SO-0020","orderName":"一期设备采购","totalAmount":480000,
        "deliveredAmount":200000,"receivedAmount":150000,"invoicedAmount":100000,"status":{"code":4,"label":"履约中"}})")};
    // Project 30 belongs to contract 5. Project 31 names no contract and is still at code 1, which
    // puts it among the party's hidden items.
    server.projects = {json(R"({"id":30,"partyId":1,"contractId":5,"projectNo":"XM-0030","projectName":"产线集成实施","totalAmount":800000,
        "receivedAmount":300000,"progressStatus":{"code":2,"label":"实施中"},"projectStatus":{"code":2,"label":"执行中"},
        "milestones":[{"accepted":true},{"progressPercent":60}]})"),
                       json(R"({"id":31,"partyId":1,"projectNo":"XM-0031","projectName":"二期规划","projectStatus":{"code":1,"label":"立项中"}})")};
    // The two plans add up to the contract's 1280000: 400000 is fully received, and 880000 splits
    // into 50000 received and 830000 outstanding.
    server.plans = {json(R"({"id":40,"partyId":1,"contractId":5,"sourceType":1,"sourceId":5,"planAmount":400000,"planDate":"2026-05-30","receivedAmount":400000,"outstandingAmount":0})"),
                    json(R"({"id":41,"partyId":1,"contractId":5,"sourceType":1,"sourceId":5,"planAmount":880000,"planDate":"2026-10-30","receivedAmount":50000,"outstandingAmount":830000})")};
    server.approvals = {json(R"({"id":1,"workflowDefName":"合同审批","approvalStatus":{"code":3,"label":"已通过"},"currentNodeName":"财务复核",
        "currentAssigneeName":"李会计","latestActionTime":"2026-04-18T16:20:00+08:00"})")};
    server.receipts = {json(R"({"amount":120000,"direction":"IN","status":"CONFIRMED"})")};
    server.userTree = json(R"([{"id":8,"nickname":"张三"},{"id":9,"nickname":"李四"}])");
}

}  // namespace

// One host carries all the screens: each page is pushed over the one before and stays on the stack
// until the host ends. A picture shows whatever is drawn at that moment, so each page's load is
// waited for before its picture is saved.
TEST(PartiesScreens, ListsDetailsFormsAndDialogs)
{
    FakePartiesBackend server;
    fillScreensBackend(server);
    PartiesHost host(server);
    host.window.resize(1360, 900);
    // The stack is a plain child of the window with no layout set by the host, so it has to be
    // resized by hand along with it.
    host.stack->resize(host.window.size());

    auto *parties = host.push(new PartyContractListPage(BusinessEntryListKind::customer, host.session.get()));
    // The row count is part of the condition, so a list that is idle because its load hasn't begun
    // doesn't pass as ready.
    ASSERT_TRUE(kestrin::testing::waitFor([&] { return !parties->listState().loading() && parties->rows().size() == 2; }, 3000));
    kestrin::testing::saveScreenshot(&host.window, "parties-party-list");
    auto *contracts = host.push(new PartyContractListPage(BusinessEntryListKind::contract, host.session.get()));
    ASSERT_TRUE(kestrin::testing::waitFor([&] { return !contracts->listState().loading() && contracts->rows().size() == 2; }, 3000));
    kestrin::testing::saveScreenshot(&host.window, "parties-contract-list");

    auto *party = host.push(new PartyContractDetailPage(BusinessEntryListKind::customer, 1, host.session.get()));
    ASSERT_TRUE(kestrin::testing::waitFor([&] { return !party->loading(); }, 3000));
    // Project 30 and order 20 are the determined rows, and they stand in for contract 5, which
    // gets no row of its own. Draft contract 6 and project 31 are the two hidden ones.
    EXPECT_EQ(party->partyFigures().determined.size(), 2);
    EXPECT_EQ(party->partyFigures().hidden.size(), 2);
    kestrin::testing::saveScreenshot(&host.window, "parties-party-detail");
    QTest::mouseClick(findIn<QPushButton>(party, "desktop-business-show-hidden"), Qt::LeftButton);
    QDialog *hidden = visibleDialog("desktop-business-hidden-dialog");
    ASSERT_NE(hidden, nullptr);
    kestrin::testing::saveScreenshot(hidden, "parties-hidden-items");
    // Closes the dialog before the test moves on to the next page.
    hidden->reject();

    auto *contract = host.push(new PartyContractDetailPage(BusinessEntryListKind::contract, 5, host.session.get()));
    ASSERT_TRUE(kestrin::testing::waitFor([&] { return !contract->loading(); }, 3000));
    // Order 20 and project 30 both name contract 5, which gives it execution documents.
    EXPECT_TRUE(contract->contractFigures().hasExecution);
    kestrin::testing::saveScreenshot(&host.window, "parties-contract-detail");
    // The draft shows the same page with nothing carried out under the contract yet.
    auto *draft = host.push(new PartyContractDetailPage(BusinessEntryListKind::contract, 6, host.session.get()));
    ASSERT_TRUE(kestrin::testing::waitFor([&] { return !draft->loading(); }, 3000));
    kestrin::testing::saveScreenshot(&host.window, "parties-contract-draft-detail");

    auto *partyForm = host.push(new PartyFormPage(1, host.session.get()));
    ASSERT_TRUE(kestrin::testing::waitFor([&] { return !partyForm->loading(); }, 3000));
    kestrin::testing::saveScreenshot(&host.window, "parties-party-form");
    // The form is opened on the draft, whose status code 1 is the one for which the detail figures
    // allow editing.
    auto *contractForm = host.push(new ContractFormPage(6, host.session.get()));
    ASSERT_TRUE(kestrin::testing::waitFor([&] { return !contractForm->loading(); }, 3000));
    kestrin::testing::saveScreenshot(&host.window, "parties-contract-form");
    QTest::mouseClick(findIn(contractForm, "business-contract-owner-field"), Qt::LeftButton);
    QDialog *picker = visibleDialog("desktop-business-option-picker");
    ASSERT_NE(picker, nullptr);
    kestrin::testing::saveScreenshot(picker, "parties-owner-picker");
    // Ends the picker without a choice before the host pops the form beneath it.
    picker->reject();
}
