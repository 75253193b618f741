// What the tests of the invoice issuing page share: the theme applied once, a wait for a shown
// child anywhere on screen, and one ready line sent with 提交.
#pragma once

#include "app/finance/invoice/blue_invoice_form_state.h"
#include "app/finance/invoice/invoice_item_rows.h"
#include "app/finance/invoice/views/issue_invoice_page.h"
#include "app/ui/theme/theme.h"
#include "../invoice_test_support.h"
#include "support/eventually.h"

#include <QApplication>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

namespace issue_invoice_testing {

inline void themed()
{
    static const bool applied = [] {
        kestrin::ui::applyTheme(*qApp);
        return true;
    }();
    (void)applied;
}

// The shown child of that view key, in any shown window or under root.
template <typename T = QWidget>
T *waitForChild(QWidget *root, const QString &key, int ms = 3000)
{
    T *found = nullptr;
    EXPECT_TRUE(kestrin::testing::waitFor([&] {
        QApplication::processEvents();
        found = nullptr;
        for (QWidget *top : QApplication::topLevelWidgets())
            if (!found && top->isVisible())
                found = top->findChild<T *>(key);
        if (!found)
            found = root->findChild<T *>(key);
        return found != nullptr && found->isVisible();
    }, ms));
    return found;
}

// One line of 113.06 in the ready form, then 提交.
inline void fillOneLineAndSubmit(kestrin::finance::IssueInvoicePage *page)
{
    using namespace kestrin::finance;
    InvoiceItemRow row;
    row.goodsName = QStringLiteral("服务器");
    row.taxClassificationCode = QStringLiteral("1090511");
    row.invoiceAmount = QStringLiteral("113.06");
    row.taxRateValue = QStringLiteral("0.13");
    page->form()->updateItemRow(0, row, ItemField::invoiceAmount);
    QApplication::processEvents();
    QTest::mouseClick(page->findChild<QPushButton *>(QStringLiteral("desktop-invoice-submit")), Qt::LeftButton);
}

// Holds the answer to every issue until the test writes it.
inline std::shared_ptr<kestrin::fakes::HeldResponse> holdIssueAnswers(invoice_testing::FakeInvoiceBackend &invoice)
{
    auto held = std::make_shared<kestrin::fakes::HeldResponse>();
    kestrin::fakes::FakeResponse reply;
    reply.held = held;
    invoice.answer("POST", QStringLiteral("/invoice/requests"), reply);
    return held;
}

// The one apply task waiting for its invoice: task 12 of 丙公司, from sales order SO-12.
inline void seedApplyTaskTwelve(invoice_testing::FakeInvoiceBackend &invoice)
{
    invoice.applyTasks = invoice_testing::invoiceJson(R"([{"id":12,"taskStatus":{"code":"TODO"},"sourceNo":"SO-12",
        "buyerName":"丙公司","sourceType":"2","sourceId":"SO12","invoiceApplyId":12}])");
}

}  // namespace issue_invoice_testing
