// The invoice workbench in the running frame: 财务 → 发票 shows the workbench over the space's
// backend; a recent result opens its delivery page on the finance navigator, and its mail goes out.
#include "frame_test_support.h"

#include "app/finance/invoice/workbench/invoice_workbench.h"
#include "app/finance/spending/views/finance_centre.h"
#include "app/finance/spending/views/finance_tab_strip.h"
#include "app/frame/sidebar/sidebar_nav_item.h"
#include "app/ui/controls/page_stack.h"
#include "fakes/fake_invoice_backend.h"
#include "support/screenshots.h"

#include <QAbstractButton>
#include <QLineEdit>

namespace kestrin::frame::shell_testing {
namespace {

TEST(FinanceInvoiceSectionTest, InvoiceTabLeadsFromARecentResultToItsDeliveryAndMail)
{
    RunningApp app;
    fakes::FakeInvoiceBackend invoice(app.backend);
    invoice.issuedResults = Json::parse(R"([{"invoiceReqSerialNo":"OK-1","resultStatus":"2","buyerName":"甲公司",
        "totalAmount":"1130","issueTime":"20260305","electronicInvoiceNo":"2432001","pdfUrl":"https://files.example.com/ok.pdf",
        "ofdUrl":"https://files.example.com/ok.ofd","xmlUrl":"https://files.example.com/ok.xml"}])");
    invoice.resultDetails[QStringLiteral("OK-1")] = invoice.issuedResults[0];
    invoice.invoiceRequests[QStringLiteral("OK-1")] = Json::parse(R"({"takerEmail":"taker@corp.cn"})");
    app.startSignedIn(enterpriseBootstrap(), QSize(1280, 800));
    ASSERT_TRUE(app.waitForShell());
    QTest::mouseClick(app.find<SidebarNavItem>(QStringLiteral("desktop-sidebar-item-finance")), Qt::LeftButton);
    auto *centre = app.find<finance::FinanceCentre>(QStringLiteral("desktop-finance-frame"));
    ASSERT_NE(centre, nullptr);
    auto *strip = centre->findChild<finance::FinanceTabStrip *>(QStringLiteral("desktop-finance-navigation-strip"));
    QTest::mouseClick(strip->button(finance::FinanceCentre::kInvoiceTab), Qt::LeftButton);

    auto *workbench = centre->findChild<finance::InvoiceWorkbench *>(QStringLiteral("desktop-invoice-workbench"));
    ASSERT_NE(workbench, nullptr);
    EXPECT_TRUE(workbench->isVisible());
    QWidget *card = nullptr;
    ASSERT_TRUE(kestrin::testing::waitFor([&] { return (card = workbench->findChild<QWidget *>("desktop-invoice-result-card-OK-1")) != nullptr; }, 5000));
    // The workbench went out with the session of the space.
    ASSERT_FALSE(invoice.requestsTo(QStringLiteral("/invoice/results/page")).isEmpty());
    EXPECT_FALSE(invoice.requestsTo(QStringLiteral("/invoice/results/page"))[0].header("authorization").isEmpty());
    ASSERT_TRUE(kestrin::testing::waitFor([&] { return !workbench->state()->statsBusy(); }, 5000));
    kestrin::testing::saveScreenshot(centre->window(), QStringLiteral("frame-invoice-workbench"));

    // The body is drawn again whenever the state changes: take the card as it is now.
    card = workbench->findChild<QWidget *>("desktop-invoice-result-card-OK-1");
    ASSERT_NE(card, nullptr);
    QTest::mouseClick(card, Qt::LeftButton);
    ASSERT_EQ(centre->navigator()->pushedCount(), 1);
    EXPECT_EQ(centre->navigator()->topPage()->objectName(), QStringLiteral("desktop-invoice-delivery-sub-page"));
    kestrin::testing::saveScreenshot(centre->window(), QStringLiteral("frame-invoice-delivery"));

    QTest::mouseClick(centre->findChild<QAbstractButton *>(QStringLiteral("desktop-invoice-preview-send-mail")), Qt::LeftButton);
    QWidget *dialog = nullptr;
    ASSERT_TRUE(kestrin::testing::waitFor(
        [&] { return (dialog = centre->window()->findChild<QWidget *>(QStringLiteral("desktop-invoice-email-dialog"))) != nullptr; }, 5000));
    auto *field = dialog->findChild<QLineEdit *>(QStringLiteral("invoice-email-recipient-field"));
    EXPECT_EQ(field->text(), QStringLiteral("taker@corp.cn"));
    kestrin::testing::saveScreenshot(centre->window(), QStringLiteral("frame-invoice-mail-dialog"));
    QPointer<QWidget> guard = dialog;
    QTest::mouseClick(dialog->findChild<QAbstractButton *>(QStringLiteral("desktop-invoice-email-submit")), Qt::LeftButton);
    ASSERT_TRUE(kestrin::testing::waitFor([&] { return !guard || !guard->isVisible(); }, 5000));
    bool sent = false;
    for (const fakes::FakeRequest &request : invoice.requestsTo(QStringLiteral("/invoice/results/OK-1/mail-delivery")))
        sent = sent || (request.method == "POST" && request.json().value("recipientEmail", "") == "taker@corp.cn");
    EXPECT_TRUE(sent);
}

}  // namespace
}  // namespace kestrin::frame::shell_testing
