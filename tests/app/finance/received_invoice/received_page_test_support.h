#pragma once
// What the received-invoice widget tests share: finding a shown widget by its key in any window
// (the page, its dialogs and sheets), at once or once it shows, and the page in a window with the
// steps of a deduction selection.

#include "app/finance/received_invoice/views/received_invoices_page.h"
#include "app/ui/theme/theme.h"
#include "received_invoice_state_test_support.h"
#include "support/eventually.h"

#include <QApplication>
#include <QCheckBox>
#include <QPushButton>
#include <QTest>
#include <QWidget>

namespace received_testing {

template <typename T = QWidget>
T *findShown(const QString &key)
{
    for (QWidget *top : QApplication::topLevelWidgets()) {
        if (!top->isVisible())
            continue;
        if (top->objectName() == key)
            if (auto *self = qobject_cast<T *>(top))
                return self;
        for (T *child : top->findChildren<T *>(key))
            if (child->isVisible())
                return child;
    }
    return nullptr;
}

template <typename T = QWidget>
T *waitShown(const QString &key, int ms = 5000)
{
    T *found = nullptr;
    EXPECT_TRUE(kestrin::testing::waitFor([&] { return (found = findShown<T>(key)) != nullptr; }, ms));
    return found;
}

class ReceivedPageFixture : public ReceivedFixture
{
protected:
    ReceivedPageFixture()
    {
        kestrin::ui::applyTheme(*qApp);
        window.resize(1500, 900);
    }

    // The page on of (the fixture's repository when none), its first load ended.
    kestrin::finance::ReceivedInvoicesPage *openPage(kestrin::finance::InvoiceRepositoryPtr of = {})
    {
        auto *page = new kestrin::finance::ReceivedInvoicesPage(of ? of : repository, &window);
        page->state()->setPollIntervalMs(5);
        page->resize(window.size());
        page->show();
        window.show();
        const bool settled = kestrin::testing::waitFor(
            [&] { return !page->state()->loadingSubjects() && !page->state()->loadingList(); }, 5000);
        EXPECT_TRUE(settled);
        QApplication::processEvents();
        return page;
    }

    // Ticks row 2, presses 勾选抵扣 and confirms it.
    void tickRowTwoAndConfirm()
    {
        auto *box = waitShown<QCheckBox>("desktop-received-invoice-select-2");
        ASSERT_TRUE(box && box->isEnabled());
        QTest::mouseClick(box, Qt::LeftButton, {}, QPoint(8, box->height() / 2));
        auto *deduction = waitShown<QPushButton>("desktop-received-invoice-deduction");
        ASSERT_TRUE(deduction);
        deduction->click();
        auto *confirm = waitShown<QPushButton>("desktop-received-invoice-selection-dialog-confirm");
        ASSERT_TRUE(confirm);
        confirm->click();
    }

    // 勾选抵扣 of row 2 on a page opened on of, left (the page deleted) while the selection is in
    // flight (its answer held, returned for the test to give) or accepted and polled ("处理中").
    std::shared_ptr<kestrin::fakes::HeldResponse> leaveASelection(bool polled, kestrin::finance::InvoiceRepositoryPtr of = {})
    {
        auto held = std::make_shared<kestrin::fakes::HeldResponse>();
        kestrin::fakes::FakeResponse waiting;
        waiting.held = held;
        received.answer("POST", "/invoice/received/deduction/select",
                        polled ? FakeReceivedInvoiceBackend::providerReply(true, "已受理", Json{{"taskId", "T-1"}}) : waiting);
        received.answer("POST", "/invoice/received/deduction/select-result",
                        FakeReceivedInvoiceBackend::providerReply(true, "处理中", Json{{"zt", "1"}}));
        std::unique_ptr<kestrin::finance::ReceivedInvoicesPage> page(openPage(of));
        tickRowTwoAndConfirm();
        if (polled)
            EXPECT_TRUE(kestrin::testing::waitFor(
                [&] { return !received.requestsTo("/invoice/received/deduction/select-result").isEmpty(); }, 5000));
        else
            EXPECT_TRUE(kestrin::testing::waitFor([&] { return held->isAttached(); }, 5000));
        return held;
    }

    // The user's 刷新抵扣状态, until row 2 may be ticked again.
    void refreshStatusesUntilRowTwoIsFree(kestrin::finance::ReceivedInvoicesPage *page)
    {
        auto *refresh = findShown<QPushButton>("received-invoice-certification-sync");
        ASSERT_TRUE(refresh && refresh->isEnabled());
        refresh->click();
        EVENTUALLY_TRUE(!page->state()->refreshingDeduction() && findShown<QCheckBox>("desktop-received-invoice-select-2") &&
                            findShown<QCheckBox>("desktop-received-invoice-select-2")->isEnabled(),
                        5000);
    }

    QWidget window;
};

}  // namespace received_testing
