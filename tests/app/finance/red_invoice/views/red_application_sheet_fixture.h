// The confirmation application sheet over the red-invoice page against the fake invoice service:
// one confirmation in the ledger and one issued blue invoice, with helpers that open the sheet,
// find its fields and line editors, type, choose and close the result.
#pragma once

#include "../../invoice/invoice_test_support.h"
#include "app/finance/red_invoice/views/red_application_flow.h"
#include "app/finance/red_invoice/views/red_invoice_page.h"
#include "app/ui/controls/sheet_panel.h"
#include "fakes/fake_red_invoice_backend.h"
#include "support/eventually.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include <gtest/gtest.h>

namespace red_application_sheet_testing {
using namespace kestrin::finance;
using namespace invoice_testing;
using kestrin::fakes::FakeRedInvoiceBackend;
using kestrin::ui::BottomSheet;

// These keys are method and path in one text. The same key scripts a reply and later counts its
// requests or reads their bodies, so it must match the route exactly.
inline const QString kApply = QStringLiteral("POST /invoice/provider/invoke/2.38");
inline const QString kLookup = QStringLiteral("POST /invoice/provider/invoke/2.36");
inline const QString kLedgerRead = QStringLiteral("GET /invoice/after-sales/red-confirmations");
inline const QString kQuickFlush = QStringLiteral("POST /invoice/after-sales");
inline const QString kAfterSalesRead = QStringLiteral("GET /invoice/after-sales/page");

// The page does not exist until openLedger() runs, so tests call that first and then openSheet(),
// and state() is usable only in between and after. The page is declared last and therefore
// destroyed first, while the repository and the fakes it works with are still alive.
struct ApplicationSheetFixture : ::testing::Test
{
    FakeBackend server;
    FakeInvoiceBackend invoice{server};
    FakeRedInvoiceBackend red{server};
    std::shared_ptr<HttpInvoiceRepository> repository = liveInvoiceRepository(server);
    std::unique_ptr<RedInvoicePage> page;

    // The fakes are filled here, before any page is built, because the page's first load already
    // reads both lists.
    ApplicationSheetFixture()
    {
        red.redConfirmations = Json::parse(R"([{"taxpayerNum":"913","redBillNo":"RB1","redApplySerialNo":"KTRX1","processState":"84"}])");
        // Carries every identity field the sheet can prefill: invoice code and number, electronic
        // number, date and account.
        invoice.issuedResults = Json::parse(R"([{"invoiceReqSerialNo":"R1","resultStatus":"2","redFlushStatus":"0","buyerName":"华东买方",
            "totalAmount":106,"invoiceKind":82,"taxpayerNum":"913","invoiceCode":"031","invoiceNo":"889",
            "electronicInvoiceNo":"2431000001","issueTime":"2024-05-06 10:11:12","account":"acc"}])");
    }

    RedInvoicePageState *state() const { return page->state(); }
    // A failed ASSERT in this helper, as in the others, leaves only the helper and not the calling
    // test, so later steps may still run and fail too.
    void openLedger()
    {
        page = std::make_unique<RedInvoicePage>(repository);
        page->resize(1000, 800);
        page->show();
        page->activateWindow();
        // Keyboard focus works only in an active window, and the tests type into fields and check
        // hasFocus().
        ASSERT_TRUE(QTest::qWaitForWindowActive(page.get(), kestrin::testing::kWaitCeilingMs));
        // The first load has to finish before the mode is switched, so its result cannot arrive in
        // the middle of a test.
        EVENTUALLY_TRUE(!state()->pageLoading(), 3000);
        state()->selectRedFlowMode(InvoiceAfterSaleMode::confirm);
    }
    void selectBlueInvoice()
    {
        // The fake serves exactly one invoice, so first() is sure to be the prepared one.
        ASSERT_EQ(state()->issuedResults().size(), 1);
        waitForTask(state()->startRedFlushForResult(state()->issuedResults().first()));
        ASSERT_TRUE(state()->selectedBlueInvoice().has_value());
    }
    void openSheet()
    {
        openApplyConfirmationSheet(page.get(), state());
        EVENTUALLY_TRUE(sheet() != nullptr, 3000);
    }
    // Sheets go over the window that holds the page.
    BottomSheet *sheet() const { return page->window()->findChild<BottomSheet *>(QStringLiteral("desktop-red-application-bottom-sheet")); }
    // Null while no result is shown, so tests can wait for it to appear.
    BottomSheet *resultSheet() const { return page->window()->findChild<BottomSheet *>(QStringLiteral("desktop-red-provider-result-sheet")); }
    template <typename T = QPushButton>
    T *inSheet(const QString &key) const { return sheet() ? sheet()->findChild<T *>(key) : nullptr; }
    // The key is the last part of the object name. The result is null when the sheet is closed or
    // has no such field.
    QLineEdit *field(const char *key) const { return inSheet<QLineEdit>(QStringLiteral("desktop-red-application-") + QString::fromLatin1(key)); }
    QPushButton *button(const char *key) const { return inSheet(QStringLiteral("desktop-red-application-") + QString::fromLatin1(key)); }
    // Looked up anew on each call by its current zero-based number. After a deletion the same
    // index can therefore mean another editor.
    QWidget *line(int index) const { return inSheet<QWidget>(QStringLiteral("desktop-red-application-line-%1").arg(index)); }
    // Goes through the line first, because the child names are the same in each line and a search
    // over the whole sheet could hit the wrong one.
    template <typename T = QLineEdit>
    T *inLine(int index, const char *key) const
    {
        QWidget *editor = line(index);
        return editor ? editor->findChild<T *>(QStringLiteral("desktop-red-application-line-") + QString::fromLatin1(key)) : nullptr;
    }
    // Adds to the text already there instead of replacing it: typing X into a preset name gives
    // the name followed by X.
    void type(QLineEdit *into, const QString &text)
    {
        ASSERT_NE(into, nullptr);
        into->setFocus();
        QTest::keyClicks(into, text);
    }
    void fillIdentity(const QString &taxpayerNum, const QString &allEleInvNo)
    {
        type(field("taxpayerNum"), taxpayerNum);
        type(field("blueAllEleInvNo"), allEleInvNo);
    }
    // The sheet over the ledger with the identity filled and one line of 106 typed.
    void openSheetWithATypedLine()
    {
        openLedger();
        openSheet();
        fillIdentity(QStringLiteral("913"), QStringLiteral("2431"));
        QTest::mouseClick(button("add-line"), Qt::LeftButton);
        type(inLine(0, "amount"), QStringLiteral("106"));
    }
    // Picks by stored value, not by visible text; findData() gives -1 for an unknown value, which
    // the assertion stops.
    void choose(QComboBox *choice, const QString &value)
    {
        ASSERT_NE(choice, nullptr);
        const int index = choice->findData(value);
        ASSERT_GE(index, 0) << value.toStdString();
        choice->setCurrentIndex(index);
        // Setting the index from code does not send activated(), which Qt reserves for a user's
        // choice, so it is sent by hand.
        Q_EMIT choice->activated(index);
    }
    void closeResult()
    {
        // The guarded pointer turns null once the sheet is really deleted. Waiting for that keeps
        // a later resultSheet() from finding the old one.
        QPointer<BottomSheet> shown = resultSheet();
        ASSERT_TRUE(shown);
        shown->dismiss();
        EVENTUALLY_TRUE(shown.isNull(), 3000);
    }
    // Gives an empty text while no notice is shown, so it can be compared directly.
    QString feedbackText() const
    {
        auto *label = page->findChild<QLabel *>(QStringLiteral("desktop-invoice-after-sale-feedback-text"));
        return label ? label->text() : QString();
    }
    // Holds the reply back for 300 ms, long enough for a test to look at the page while the
    // operation is running.
    static FakeResponse slowly(FakeResponse response)
    {
        response.delayMs = 300;
        return response;
    }
};

}  // namespace red_application_sheet_testing
