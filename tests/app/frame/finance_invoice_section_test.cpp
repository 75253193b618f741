// The invoice workbench in the running frame: 财务 → 发票 shows the workbench over the space's
// backend; a recent result opens its delivery page on the finance navigator, and its mail goes out;
// the query page's 已取得 tab lists the received invoices and sends a deduction selection.
#include "frame_test_support.h"

#include "app/finance/invoice/workbench/invoice_workbench.h"
#include "app/finance/red_invoice/views/red_invoice_page.h"
#include "app/ui/controls/page_stack.h"
#include "fakes/fake_invoice_backend.h"
#include "fakes/fake_received_invoice_backend.h"
#include "fakes/fake_red_invoice_backend.h"
#include "support/screenshots.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>

namespace kestrin::frame::shell_testing {
namespace {

// 财务 → 发票 in the running frame: the finance centre with its invoice workbench shown.
std::pair<finance::FinanceCentre *, finance::InvoiceWorkbench *> openInvoiceTab(RunningApp &app)
{
    finance::FinanceCentre *centre = openFinanceTab(app, finance::FinanceCentre::kInvoiceTab);
    if (!centre)
        return {nullptr, nullptr};
    // The workbench can be null while the centre is not, so callers check the second pointer as
    // well as the first.
    return {centre, centre->findChild<finance::InvoiceWorkbench *>(QStringLiteral("desktop-invoice-workbench"))};
}

// Follows the single result OK-1 from its card to its delivery page and on to a sent mail. The
// serial number links the steps: it names the card, keys the detail and request records of the
// fake, and forms part of the mail path checked at the end.
TEST(FinanceInvoiceSectionTest, InvoiceTabLeadsFromARecentResultToItsDeliveryAndMail)
{
    RunningApp app;
    fakes::FakeInvoiceBackend invoice(app.backend);
    invoice.issuedResults = Json::parse(R"([{"invoiceReqSerialNo":"OK-1","resultStatus":"2","buyerName":"甲公司",
        "totalAmount":"1130","issueTime":"20260305","electronicInvoiceNo":"2432001","pdfUrl":"https://files.example.com/ok.pdf",
        "ofdUrl":"https://files.example.com/ok.ofd","xmlUrl":"https://files.example.com/ok.xml"}])");
    invoice.resultDetails[QStringLiteral("OK-1")] = invoice.issuedResults[0];
    // The recipient's address is held by the request record, not by the result row, so finding it
    // in the mail dialog shows that the two records were joined by the serial number.
    invoice.invoiceRequests[QStringLiteral("OK-1")] = Json::parse(R"({"takerEmail":"taker@corp.cn"})");
    app.startSignedIn(enterpriseBootstrap(), QSize(1280, 800));
    ASSERT_TRUE(app.waitForShell());
    const auto opened = openInvoiceTab(app);
    finance::FinanceCentre *centre = opened.first;
    finance::InvoiceWorkbench *workbench = opened.second;
    ASSERT_NE(centre, nullptr);
    ASSERT_NE(workbench, nullptr);
    EXPECT_TRUE(workbench->isVisible());
    QWidget *card = nullptr;
    // The predicate assigns card as it polls, so a successful wait leaves the pointer set to the
    // card found in the last round.
    ASSERT_TRUE(kestrin::testing::waitFor([&] { return (card = workbench->findChild<QWidget *>("desktop-invoice-result-card-OK-1")) != nullptr; }, 5000));
    // The workbench went out with the session of the space.
    ASSERT_FALSE(invoice.requestsTo(QStringLiteral("/invoice/results/page")).isEmpty());
    EXPECT_FALSE(invoice.requestsTo(QStringLiteral("/invoice/results/page"))[0].header("authorization").isEmpty());
    // The statistics may still be loading when the card first shows. Waiting for them settles the
    // workbench before the screenshot and before the card is looked up again for the click.
    ASSERT_TRUE(kestrin::testing::waitFor([&] { return !workbench->state()->statsBusy(); }, 5000));
    kestrin::testing::saveScreenshot(centre->window(), QStringLiteral("frame-invoice-workbench"));

    // The body is drawn again whenever the state changes: take the card as it is now.
    card = workbench->findChild<QWidget *>("desktop-invoice-result-card-OK-1");
    ASSERT_NE(card, nullptr);
    QTest::mouseClick(card, Qt::LeftButton);
    // No wait is needed here: the delivery page is pushed while the click is being handled.
    ASSERT_EQ(centre->navigator()->pushedCount(), 1);
    EXPECT_EQ(centre->navigator()->topPage()->objectName(), QStringLiteral("desktop-invoice-delivery-sub-page"));
    kestrin::testing::saveScreenshot(centre->window(), QStringLiteral("frame-invoice-delivery"));

    QTest::mouseClick(centre->findChild<QAbstractButton *>(QStringLiteral("desktop-invoice-preview-send-mail")), Qt::LeftButton);
    QWidget *dialog = nullptr;
    // The dialog is looked up under the window, not under the finance centre, because it need not
    // be a descendant of the centre.
    ASSERT_TRUE(kestrin::testing::waitFor(
        [&] { return (dialog = centre->window()->findChild<QWidget *>(QStringLiteral("desktop-invoice-email-dialog"))) != nullptr; }, 5000));
    auto *field = dialog->findChild<QLineEdit *>(QStringLiteral("invoice-email-recipient-field"));
    EXPECT_EQ(field->text(), QStringLiteral("taker@corp.cn"));
    kestrin::testing::saveScreenshot(centre->window(), QStringLiteral("frame-invoice-mail-dialog"));
    // Submitting may hide the dialog or delete it. The QPointer turns null on deletion, so the
    // wait below accepts both endings without touching a dead widget; it has to be taken before
    // the click.
    QPointer<QWidget> guard = dialog;
    QTest::mouseClick(dialog->findChild<QAbstractButton *>(QStringLiteral("desktop-invoice-email-submit")), Qt::LeftButton);
    ASSERT_TRUE(kestrin::testing::waitFor([&] { return !guard || !guard->isVisible(); }, 5000));
    // One matching request is enough, whatever else went to this path. The method is tested first,
    // so the body of a request other than a POST is not parsed, and a body without recipientEmail
    // yields an empty string, which does not match.
    bool sent = false;
    for (const fakes::FakeRequest &request : invoice.requestsTo(QStringLiteral("/invoice/results/OK-1/mail-delivery")))
        sent = sent || (request.method == "POST" && request.json().value("recipientEmail", "") == "taker@corp.cn");
    EXPECT_TRUE(sent);
}

// Pins the limit on session renewal when access stays denied. Since each renewal brings a
// different token, a guard that stops only when the token is unchanged would go on for ever; the
// workbench has to stop after one retry.
TEST(FinanceInvoiceSectionTest, ADeniedWorkbenchRefreshesItsSessionOnceEvenWhenEachRefreshBringsANewToken)
{
    RunningApp app;
    fakes::FakeInvoiceBackend invoice(app.backend);
    app.startSignedIn(enterpriseBootstrap(), QSize(1280, 800));
    ASSERT_TRUE(app.waitForShell());
    // The counter is shared with the handler, which holds its own copy of the pointer, so the test
    // sees the increments made there.
    auto issued = std::make_shared<int>(0);
    // Installed once the shell is up, so the count starts after sign-in and covers only renewals
    // caused from here on.
    app.backend.handle("GET", QStringLiteral("/auth/bootstrap"), [issued](const fakes::FakeRequest &) {
        Json data = enterpriseBootstrap();
        // The increment comes before the value is used: the first renewal yields token-renewed-1,
        // a second would yield token-renewed-2.
        data["token"] = "token-renewed-" + std::to_string(++*issued);
        return fakes::FakeResponse::envelope(data);
    });
    // The denial stays in place after the renewal, so the retry is refused too. This must be set
    // before the tab is opened, as opening it starts the first read.
    invoice.answer("GET", QStringLiteral("/invoice/accounts/page"),
                   fakes::FakeResponse::json(Json::parse(R"({"code":403,"msg":"forbidden"})"), 403));
    const auto accountReads = [&] { return invoice.requestsTo(QStringLiteral("/invoice/accounts/page")).size(); };

    auto *centre = openInvoiceTab(app).first;
    ASSERT_NE(centre, nullptr);
    // The first read is denied, the session is refreshed once and the workbench asks once more.
    ASSERT_TRUE(kestrin::testing::waitFor([&] { return accountReads() >= 2; }, 5000));
    kestrin::testing::waitToRuleOut(600);  // a loop would have gone round several times by now
    EXPECT_EQ(*issued, 1);
    // Two reads are the denied one and its single retry. Three would mean that the second refusal
    // had set off another round.
    EXPECT_EQ(accountReads(), 2);
    auto *workbench = centre->findChild<finance::InvoiceWorkbench *>(QStringLiteral("desktop-invoice-workbench"));
    ASSERT_NE(workbench, nullptr);
    // The final refusal must also end the loading state, or the workbench would stay busy with no
    // request left to finish it.
    EXPECT_TRUE(kestrin::testing::waitFor([&] { return !workbench->state()->isLoading(); }, 5000));
}

// Walks from the query tile to the received tab, ticks one invoice and confirms the deduction. The
// taxpayer number of the default subject has to travel from the subject list into both the page
// request and the selection request.
TEST(FinanceInvoiceSectionTest, TheQueryPagesReceivedTabSelectsInvoicesForDeduction)
{
    RunningApp app;
    fakes::FakeInvoiceBackend invoice(app.backend);
    fakes::FakeReceivedInvoiceBackend received(app.backend);
    invoice.subjects = Json::parse(R"([{"taxpayerNum":"91310000GEN00001","subjectName":"一般纳税人公司",
        "taxpayerType":"GENERAL","defaultSubject":true}])");
    // The two rows differ in their deduction fields: invoice 1 is already SELECTED and not
    // deductible, invoice 2 is AVAILABLE. Invoice 2 is therefore the one whose box is waited for
    // and ticked.
    received.invoices = Json::parse(R"([
        {"id":"1","sellerName":"供应商1","amountWithTax":"106.00","taxAmount":"3.20","validTaxAmount":"0",
         "deductible":false,"deductionStatus":"SELECTED"},
        {"id":"2","sellerName":"供应商2","amountWithTax":"106.00","taxAmount":"3.20","validTaxAmount":"10.50",
         "deductible":true,"deductionStatus":"AVAILABLE"}])");
    app.startSignedIn(enterpriseBootstrap(), QSize(1500, 900));
    ASSERT_TRUE(app.waitForShell());
    const auto opened = openInvoiceTab(app);
    finance::FinanceCentre *centre = opened.first;
    finance::InvoiceWorkbench *workbench = opened.second;
    ASSERT_NE(centre, nullptr);
    ASSERT_NE(workbench, nullptr);
    QWidget *queryTile = nullptr;
    ASSERT_TRUE(kestrin::testing::waitFor(
        [&] { return (queryTile = workbench->findChild<QWidget *>(QStringLiteral("desktop-finance-action-发票查询"))) != nullptr; }, 5000));
    QTest::mouseClick(queryTile, Qt::LeftButton);
    ASSERT_TRUE(kestrin::testing::waitFor([&] { return centre->navigator()->pushedCount() == 1; }, 5000));
    QWidget *queryPage = centre->navigator()->topPage();
    EXPECT_EQ(queryPage->objectName(), QStringLiteral("desktop-invoice-query-sub-page"));

    QAbstractButton *receivedTab = nullptr;
    // The tab is looked up afresh in each round, so a rebuilt button is picked up, and it must be
    // visible and enabled because a click on a hidden or disabled button would not switch the tab.
    ASSERT_TRUE(kestrin::testing::waitFor([&] {
        receivedTab = queryPage->findChild<QAbstractButton *>(QStringLiteral("invoice-query-tab-1"));
        return receivedTab && receivedTab->isVisible() && receivedTab->isEnabled();
    }));
    QTest::mouseClick(receivedTab, Qt::LeftButton);
    QCheckBox *box = nullptr;
    // The box exists only once the list has been answered and drawn; it too has to be enabled
    // before a click can tick it.
    ASSERT_TRUE(kestrin::testing::waitFor([&] {
        box = queryPage->findChild<QCheckBox *>(QStringLiteral("desktop-received-invoice-select-2"));
        return box && box->isVisible() && box->isEnabled();
    }, 5000));
    // The list went out for the default subject with the space's session.
    const QList<fakes::FakeRequest> pages = app.backend.requestsTo(QStringLiteral("/invoice/received/page"));
    ASSERT_FALSE(pages.isEmpty());
    EXPECT_EQ(pages[0].query.queryItemValue(QStringLiteral("taxpayerNum")), QStringLiteral("91310000GEN00001"));
    EXPECT_FALSE(pages[0].header("authorization").isEmpty());
    // The click goes near the left edge, where the indicator is, and halfway down: a box 24 pixels
    // high is hit at (8, 12). The default target is the widget's centre, which in a wide box can
    // lie beyond the area that toggles it.
    QTest::mouseClick(box, Qt::LeftButton, {}, QPoint(8, box->height() / 2));
    QAbstractButton *deduction = nullptr;
    ASSERT_TRUE(kestrin::testing::waitFor([&] {
        deduction = queryPage->findChild<QAbstractButton *>(QStringLiteral("desktop-received-invoice-deduction"));
        return deduction && deduction->isVisible();
    }, 5000));
    // The number in the button's text is the size of the selection, so ticking invoice 2 alone
    // gives 1.
    EXPECT_EQ(deduction->text(), QStringLiteral("勾选抵扣（1）"));
    kestrin::testing::saveScreenshot(centre->window(), QStringLiteral("frame-received-invoices"));
    deduction->click();
    QAbstractButton *confirm = nullptr;
    ASSERT_TRUE(kestrin::testing::waitFor([&] {
        // The confirm button may sit in a dialog below the main window or in a window of its own.
        // The main window is tried first, then the visible top-level widgets until one holds the
        // button.
        confirm = centre->window()->findChild<QAbstractButton *>(QStringLiteral("desktop-received-invoice-selection-dialog-confirm"));
        if (!confirm)
            for (QWidget *top : QApplication::topLevelWidgets())
                if (top->isVisible() && !confirm)
                    confirm = top->findChild<QAbstractButton *>(QStringLiteral("desktop-received-invoice-selection-dialog-confirm"));
        return confirm && confirm->isVisible();
    }, 5000));
    confirm->click();
    ASSERT_TRUE(kestrin::testing::waitFor(
        [&] { return !app.backend.requestsTo(QStringLiteral("/invoice/received/deduction/select")).isEmpty(); }, 5000));
    // The body is compared byte for byte, which fixes the order of the keys, the ids as strings
    // and the absence of invoice 1.
    EXPECT_EQ(app.backend.requestsTo(QStringLiteral("/invoice/received/deduction/select"))[0].body,
              QByteArray(R"({"taxpayerNum":"91310000GEN00001","invoiceIds":["2"],"selectionType":"1"})"));
}

// Takes an issued invoice through the quick search, the red invoice form and the submission.
// Fields of the issued result and of its request record meet in the body that is finally posted.
TEST(FinanceInvoiceSectionTest, TheRedInvoicePageFlushesASystemInvoiceFoundByItsNumber)
{
    RunningApp app;
    fakes::FakeInvoiceBackend invoice(app.backend);
    fakes::FakeRedInvoiceBackend red(app.backend);
    invoice.issuedResults = Json::parse(R"([{"invoiceReqSerialNo":"R1","electronicInvoiceNo":"24310000000000001234",
        "resultStatus":"2","redFlushStatus":"0","issueTime":"2024-05-01 10:20:00","buyerName":"上海甲公司","totalAmount":106,
        "invoiceType":1,"invoiceKind":82,"account":"B-ACC"}])");
    // itemListJson is a string that itself contains JSON, hence the escaped quotes; the form has
    // to parse it a second time to obtain its item rows.
    invoice.invoiceRequests[QStringLiteral("R1")] = Json::parse(R"({"amount":106,"itemListJson":
        "[{\"goodsName\":\"咨询服务\",\"invoiceAmount\":\"106.00\",\"quantity\":\"1\",\"taxRateValue\":\"0.06\"}]"})");
    app.startSignedIn(enterpriseBootstrap(), QSize(1280, 900));
    ASSERT_TRUE(app.waitForShell());
    const auto opened = openInvoiceTab(app);
    finance::FinanceCentre *centre = opened.first;
    ASSERT_NE(opened.second, nullptr);
    QWidget *tile = nullptr;
    ASSERT_TRUE(kestrin::testing::waitFor(
        [&] { return (tile = opened.second->findChild<QWidget *>(QStringLiteral("desktop-finance-action-发票红冲"))) != nullptr; }, 5000));
    QTest::mouseClick(tile, Qt::LeftButton);
    ASSERT_TRUE(kestrin::testing::waitFor([&] { return centre->navigator()->pushedCount() == 1; }, 5000));
    // The cast gives null when the top page is of another type, so the assertion also checks that
    // the tile opened the right page.
    auto *page = qobject_cast<finance::RedInvoicePage *>(centre->navigator()->topPage());
    ASSERT_NE(page, nullptr);
    ASSERT_TRUE(kestrin::testing::waitFor([&] { return !page->state()->pageLoading(); }, 5000));

    QTest::mouseClick(page->findChild<QAbstractButton *>(QStringLiteral("invoice-after-sale-mode-quick-action")), Qt::LeftButton);
    auto *number = page->findChild<QLineEdit *>(QStringLiteral("desktop-invoice-red-flush-electronic-no"));
    ASSERT_NE(number, nullptr);
    // The text is the last four digits of 24310000000000001234 with a space on either side. The
    // search must find R1 all the same, so neither the spaces nor the missing leading digits may
    // prevent the match.
    QTest::keyClicks(number, QStringLiteral(" 1234 "));
    page->state()->setBlueInvoiceDateText(QStringLiteral("2024-05-01"));  // the picker has its own tests
    QTest::mouseClick(page->findChild<QAbstractButton *>(QStringLiteral("desktop-invoice-red-flush-search")), Qt::LeftButton);
    QAbstractButton *start = nullptr;
    // Card and button are looked up again in each round, and the button is sought inside candidate
    // 0, so the action clicked belongs to the first match.
    ASSERT_TRUE(kestrin::testing::waitFor([&] {
        QWidget *card = page->findChild<QWidget *>(QStringLiteral("desktop-invoice-red-flush-candidate-0"));
        start = card ? card->findChild<QAbstractButton *>(QStringLiteral("desktop-invoice-red-flush-candidate-action")) : nullptr;
        return start && start->isVisible();
    }, 5000));
    EXPECT_EQ(red.countOf(QStringLiteral("POST /invoice/provider/invoke/2.36")), 0);  // found in the system: no bureau lookup
    start->click();
    QAbstractButton *submit = nullptr;
    // The form's button can be visible while the invoice's details are still being read. Waiting
    // for both conditions ensures that the item rows are there before they are inspected and
    // submitted.
    ASSERT_TRUE(kestrin::testing::waitFor([&] {
        submit = page->findChild<QAbstractButton *>(QStringLiteral("desktop-red-invoice-form-submit"));
        return submit && submit->isVisible() && !page->state()->detailLoading();
    }, 5000));
    // The size is asserted, not merely expected, because the next line reads element 0.
    ASSERT_EQ(page->state()->redItemRows().size(), 1);
    EXPECT_EQ(page->state()->redItemRows()[0].goodsName, QStringLiteral("咨询服务"));
    kestrin::testing::saveScreenshot(centre->window(), QStringLiteral("frame-red-invoice-form"));

    // The serial number belongs to the page's state and cannot be written into the test as a
    // constant. It is read before the click, since a successful submission clears the selection
    // and starts a reload.
    const QString serial = page->state()->redRequestSerialNo();
    submit->click();
    ASSERT_TRUE(kestrin::testing::waitFor([&] { return red.countOf(QStringLiteral("POST /invoice/after-sales")) == 1; }, 5000));
    // The exact text fixes the order of the keys and the number format: the amount given as 106 is
    // sent as 106.0. The source serial number, kind and account come from the issued result R1.
    EXPECT_EQ(red.bodiesOf(QStringLiteral("POST /invoice/after-sales"))[0].dump(),
              R"({"sourceInvoiceReqSerialNo":"R1","invoiceReqSerialNo":")" + serial.toStdString() +
                  R"(","redReason":"01","invoiceKind":82,"account":"B-ACC","amount":106.0})");
    QLabel *message = nullptr;
    // The feedback is looked up from the window, and its label only once the entry around it
    // exists.
    ASSERT_TRUE(kestrin::testing::waitFor([&] {
        QWidget *entry = centre->window()->findChild<QWidget *>(QStringLiteral("desktop-invoice-after-sale-feedback"));
        message = entry ? entry->findChild<QLabel *>(QStringLiteral("desktop-invoice-after-sale-feedback-text")) : nullptr;
        return message != nullptr;
    }, 5000));
    EXPECT_EQ(message->text(), QStringLiteral("红冲请求已提交"));
    // The selection is gone and the page reads its lists again.
    ASSERT_TRUE(kestrin::testing::waitFor([&] { return !page->state()->pageLoading() && !page->state()->selectedBlueInvoice(); }, 5000));
}

}  // namespace
}  // namespace kestrin::frame::shell_testing
