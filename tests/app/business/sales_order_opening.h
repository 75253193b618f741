// A new sales order as the form tests fill it: customer 3 and its running contract 12, whose
// receivable plans of 60 and 40 the order copies.
#pragma once

#include "fakes/fake_sales_forms_backend.h"
#include "parties_test_support.h"

#include <QComboBox>
#include <QLineEdit>

namespace kestrin::business::testing {

inline void seedOrderOverContractPlans(fakes::FakeSalesFormsBackend &server)
{
    server.parties = {json(R"({"id":3,"partyName":"乙方"})")};
    server.contracts = {json(R"({"id":12,"partyId":3,"contractName":"框架合同","status":{"code":3,"value":"执行中"}})")};
    server.plans = {json(R"({"id":41,"sourceType":1,"sourceId":12,"contractId":12,"planAmount":60,"planDate":"2027-01-01"})"),
                    json(R"({"id":42,"sourceType":1,"sourceId":12,"contractId":12,"planAmount":40,"planDate":"2027-02-01"})")};
}

// The new order's form with customer and contract chosen and the plans copied, its first line
// named "服务器"; a failed wait is reported by the caller's checks on the page.
inline QWidget *openOrderOverContractPlans(PartiesHost &host)
{
    QWidget *page = host.push(createBusinessPage({BusinessPageId::salesOrderForm, host.session.get()}));
    EXPECT_TRUE(kestrin::testing::waitFor([&] { return findIn<QComboBox>(page, "sales-order-party")->count() == 1; }, 3000));
    chooseFormEntry(findIn<QComboBox>(page, "sales-order-party"), 3);
    auto *contract = findIn<QComboBox>(page, "sales-order-contract");
    EXPECT_TRUE(kestrin::testing::waitFor([&] { return contract->count() == 2; }, 3000));
    chooseFormEntry(contract, 12);
    EXPECT_TRUE(kestrin::testing::waitFor([&] { return findIn<QLineEdit>(page, "plan-amount-2") != nullptr; }, 3000));
    replaceFormText(findIn<QLineEdit>(page, "product-0"), QStringLiteral("服务器"));
    return page;
}

}  // namespace kestrin::business::testing
