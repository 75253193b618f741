// The query page's two tabs: the received tab built once on its first choice and kept, the current
// tab's button doing nothing, and only the issued results loaded at first.
#include "app/finance/invoice/invoice_page_factories.h"
#include "app/finance/invoice/invoice_test_support.h"
#include "app/finance/invoice/query/invoice_query_page.h"
#include "app/finance/invoice/results/issued_results_view.h"

#include <gtest/gtest.h>

#include <QPushButton>
#include <QStackedWidget>
#include <QTest>

namespace invoice_query_page_test {

using namespace invoice_testing;
using namespace kestrin::finance;

TEST(InvoiceQueryPage, TheReceivedTabIsBuiltOnceOnItsFirstChoiceAndKept)
{
    FakeBackend server;
    FakeInvoiceBackend invoice(server);
    int built = 0;
    ScopedInvoicePageFactories factories;
    invoicePageFactories().receivedInvoicesPage = [&built](InvoiceRepositoryPtr repository) {
        EXPECT_NE(repository, nullptr);
        ++built;
        auto *page = new QWidget;
        page->setObjectName(QStringLiteral("test-received-page"));
        return page;
    };
    InvoiceQueryPage page(liveInvoiceRepository(server), {}, std::nullopt);
    page.resize(1000, 800);
    page.show();
    const auto tab = [&](int index) { return page.findChild<QPushButton *>(QStringLiteral("invoice-query-tab-%1").arg(index)); };
    auto *stack = page.findChild<QStackedWidget *>();

    // Opened without initial results: the issued tab loads its first page by itself, nothing else loads.
    EXPECT_TRUE(kestrin::testing::waitFor([&] { return !page.issuedView()->isLoading(); }));
    EXPECT_EQ(server.requestsTo(QStringLiteral("/invoice/results/page")).size(), 1);
    EXPECT_EQ(server.requestCount(), 1);
    QTest::mouseClick(tab(0), Qt::LeftButton);  // the current tab: nothing
    EXPECT_EQ(page.selectedTabIndex(), 0);
    EXPECT_EQ(built, 0);
    EXPECT_EQ(page.receivedView(), nullptr);

    QTest::mouseClick(tab(1), Qt::LeftButton);
    EXPECT_EQ(page.selectedTabIndex(), 1);
    EXPECT_TRUE(page.receivedTabOpened());
    ASSERT_NE(page.receivedView(), nullptr);
    QWidget *received = page.receivedView();
    EXPECT_TRUE(received->isVisible());
    EXPECT_EQ(stack->currentIndex(), 1);

    QTest::mouseClick(tab(0), Qt::LeftButton);
    QTest::mouseClick(tab(1), Qt::LeftButton);
    EXPECT_EQ(built, 1);
    EXPECT_EQ(page.receivedView(), received);
    EXPECT_EQ(server.requestCount(), 1);  // switching loads nothing
}

TEST(InvoiceQueryPage, WithoutABuilderTheReceivedTabIsAnEmptyBox)
{
    FakeBackend server;
    FakeInvoiceBackend invoice(server);
    ScopedInvoicePageFactories factories;
    invoicePageFactories().receivedInvoicesPage = nullptr;
    InvoiceQueryPage page(liveInvoiceRepository(server), {}, std::nullopt);
    page.show();
    QTest::mouseClick(page.findChild<QPushButton *>(QStringLiteral("invoice-query-tab-1")), Qt::LeftButton);
    EXPECT_TRUE(page.receivedTabOpened());
    EXPECT_EQ(page.receivedView(), nullptr);
    EXPECT_EQ(page.selectedTabIndex(), 1);
}

}  // namespace invoice_query_page_test
