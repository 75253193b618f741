// The delivery page's preview on the invoice fake with a small PDF: loaded, failed with and without
// a page address, reloaded under a new identity, turned, opened in the browser, and the mail dialog.
#include "app/finance/invoice/delivery/invoice_delivery_page.h"
#include "app/finance/invoice/invoice_test_support.h"
#include "app/backend/files/media_cache.h"
#include "app/backend/reply_size_cap.h"
#include "support/snack_recorder.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QBuffer>
#include <QDir>
#include <QDesktopServices>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPdfWriter>
#include <QPushButton>
#include <QTest>

namespace invoice_delivery_page_test {

using namespace invoice_testing;
using kestrin::finance::InvoiceDeliveryPage;
using kestrin::finance::IssuedInvoiceResult;

// Runs the real delivery page against a fake server that hands out both the invoice data and the
// files. PageFixture::open() gives the page a result and stores the same addresses in the fake, so
// the refresh cannot change what a case set up. The cases then press widgets found by object name
// and compare the page's state, its PDF viewer, the widgets shown and the requests logged. Loading
// and sending go through the event loop, so their outcomes are awaited, while what a click does at
// once is checked directly. The PDF made here has a single page, the count the first case expects.
QByteArray smallPdf()
{
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    {
        // The inner scope ends the painter, then the writer, before the buffer is read. The end of
        // a PDF is written when painting ends, so bytes taken earlier would be an incomplete file.
        QPdfWriter writer(&buffer);
        QPainter painter(&writer);
        painter.drawText(100, 100, QStringLiteral("Invoice"));
    }
    return buffer.data();
}

// QDesktopServices calls a handler by slot name on a QObject, hence the Q_OBJECT class in a source
// file and the .moc include at its end.
class UrlRecorder : public QObject
{
    Q_OBJECT
public:
    QList<QUrl> opened;
public Q_SLOTS:
    void open(const QUrl &url) { opened << url; }
};

// The members are destroyed in reverse order: the page goes first, while the server and the
// invoice fake it talks to still exist.
struct PageFixture
{
    FakeBackend server;
    FakeInvoiceBackend invoice{server};
    std::unique_ptr<InvoiceDeliveryPage> page;

    PageFixture()
    {
        server.baseUrl();  // listens, so the file addresses carry the port
        server.route("GET", QStringLiteral("/files/a.pdf"), FakeResponse::text(smallPdf(), 200, "application/pdf"));
        // Answers 200 with the PDF type but with bytes that are no PDF, so the download succeeds
        // and the failure comes from opening the file.
        server.route("GET", QStringLiteral("/files/broken.pdf"), FakeResponse::text("not a pdf", 200, "application/pdf"));
    }

    QString fileUrl(const char *name) const { return server.serverRoot() + QStringLiteral("/files/") + QString::fromLatin1(name); }

    InvoiceDeliveryPage &open(IssuedInvoiceResult result)
    {
        // Every result gets the same serial, whatever the case passed in; the request paths with
        // SN-9 in the cases rely on it.
        result.invoiceReqSerialNo = QStringLiteral("SN-9");
        result.resultStatus = QStringLiteral("2");
        result.electronicInvoiceNo = QStringLiteral("2432009");
        // The refresh reads the same result back, so what the page shows stays as given.
        invoice.resultDetails[QStringLiteral("SN-9")] = Json{{"invoiceReqSerialNo", "SN-9"}, {"resultStatus", "2"},
                                                             {"electronicInvoiceNo", "2432009"}, {"pdfUrl", result.pdfUrl.toStdString()},
                                                             {"qrCodePath", result.qrCodePath.toStdString()},
                                                             {"ofdUrl", result.ofdUrl.toStdString()}, {"xmlUrl", "https://x/a.xml"}};
        result.xmlUrl = QStringLiteral("https://x/a.xml");
        page = std::make_unique<InvoiceDeliveryPage>(liveInvoiceRepository(server), result);
        page->resize(900, 900);
        // A child of a window that is not shown reports isVisible() as false, so the checks of
        // panels and buttons need the page on show.
        page->show();
        return *page;
    }

    // Needs open() first, as it searches the page. It gives null when no child has both the name
    // and the type.
    template <typename T = QWidget>
    T *find(const QString &key) const { return page->findChild<T *>(key); }
};

TEST(InvoiceDeliveryPage, APdfLoadsInsideThePageAndTurnsByQuarterTurns)
{
    PageFixture f;
    IssuedInvoiceResult result;
    result.pdfUrl = f.fileUrl("a.pdf");
    auto &page = f.open(result);
    auto *state = page.state();
    // Holds right after opening, before the event loop has run, so the wait below cannot pass on a
    // preview that has not begun.
    EXPECT_TRUE(state->previewLoading());
    // Waits for both: loading also ends on a failure, and then there would be no viewer to ask for
    // its pages.
    EVENTUALLY_TRUE(!state->previewLoading() && page.pdfViewer(), 5000);
    EXPECT_FALSE(state->previewError());
    EXPECT_EQ(page.pdfViewer()->pageCount(), 1);
    EXPECT_FALSE(f.find(QStringLiteral("desktop-invoice-preview-error"))->isVisible());

    auto *rotate = f.find<QPushButton>(QStringLiteral("desktop-invoice-preview-rotate"));
    QTest::mouseClick(rotate, Qt::LeftButton);
    // Turns count clockwise modulo four, so one step back from 0 gives 3.
    EXPECT_EQ(state->quarterTurns(), 3);  // a quarter counter-clockwise
    EXPECT_EQ(page.pdfViewer()->quarterTurns(), 3);
    // Three more steps go from 3 over 2 and 1 back to 0, which closes the full circle.
    for (int i = 0; i < 3; ++i)
        QTest::mouseClick(rotate, Qt::LeftButton);
    EXPECT_EQ(state->quarterTurns(), 0);
    EXPECT_EQ(page.pdfViewer()->quarterTurns(), 0);
}

TEST(InvoiceDeliveryPage, ADataAddressPdfIsStoredAndShown)
{
    PageFixture f;
    IssuedInvoiceResult result;
    // The PDF is inside the address itself, so no file is requested from the server for it.
    result.pdfUrl = QStringLiteral("data:application/pdf;base64,") + QString::fromLatin1(smallPdf().toBase64());
    auto &page = f.open(result);
    EVENTUALLY_TRUE(!page.state()->previewLoading() && page.pdfViewer(), 5000);
    EXPECT_FALSE(page.state()->previewError());
}

TEST(InvoiceDeliveryPage, ADataAddressBeyondTheCapIsNotDecoded)
{
    PageFixture f;
    IssuedInvoiceResult result;
    result.invoiceReqSerialNo = QStringLiteral("SN-9");
    result.resultStatus = QStringLiteral("2");
    // Base64 turns four characters into three bytes, so 29 MiB of text would decode to 21.75 MiB.
    result.pdfUrl = QStringLiteral("data:application/pdf;base64,") + QString(29 * 1024 * 1024, QLatin1Char('A'));
    // Built without open(), which would also store the huge address in the fake and have the
    // refresh send it back.
    f.page = std::make_unique<InvoiceDeliveryPage>(liveInvoiceRepository(f.server), result);
    InvoiceDeliveryPage &page = *f.page;
    page.show();
    EVENTUALLY_TRUE(page.state()->previewError().has_value(), 5000);
    // The text differs from the one for a download past its cap, so this also shows which of the
    // two paths refused.
    EXPECT_EQ(*page.state()->previewError(), "PDF 票面过大，无法在页面内预览");
    EXPECT_EQ(page.pdfViewer(), nullptr);
}

// Announced or streamed without a length, a PDF past its cap is stopped where that shows, and
// nothing of it stays on disk.
TEST(InvoiceDeliveryPage, APdfBeyondItsCapIsStoppedAndNamesTheCap)
{
    FakeResponse announced = FakeResponse::text(QByteArray(100, '%'), 200, "application/pdf");
    // The length announced is one byte past the cap although 100 bytes follow, so the header alone
    // has to stop the download.
    announced.declaredLength = kestrin::backend::kInvoicePdfDownloadCap + 1;
    FakeResponse streamed;
    streamed.status = 200;
    // 21 chunks of 1 MiB pass the 20 MB cap with no length announced, so the bytes have to be
    // counted as they come.
    for (int i = 0; i < 21; ++i)
        streamed.chunks.append(QByteArray(1024 * 1024, '%'));
    for (const auto &[name, response] : {std::pair{"announced.pdf", announced}, std::pair{"streamed.pdf", streamed}}) {
        PageFixture f;
        f.server.route("GET", QStringLiteral("/files/") + QString::fromLatin1(name), response);
        IssuedInvoiceResult result;
        result.pdfUrl = f.fileUrl(name);
        auto &page = f.open(result);
        EVENTUALLY_TRUE(page.state()->previewError().has_value(), 20000);
        EXPECT_EQ(*page.state()->previewError(), "PDF 票面超过 20 MB，无法下载") << name;
        EXPECT_EQ(page.pdfViewer(), nullptr);
        // The cache names its file after the identity of the PDF, so the name can be worked out
        // here without the file existing.
        const QString key = kestrin::backend::mediaCacheFileName(QStringLiteral("invoice-pdf"), page.state()->pdfIdentity());
        const QDir cacheFolder(kestrin::backend::MediaCache::shared().folder());
        // The wildcard also catches names that go on after the key, so a partly written file with
        // a suffix would be found too.
        EXPECT_TRUE(cacheFolder.entryList({key + QLatin1Char('*')}, QDir::Files).isEmpty()) << name;
    }
}

TEST(InvoiceDeliveryPage, AFailedPdfShowsItsErrorAndTheRefreshLoadsItAgainUnderANewIdentity)
{
    PageFixture f;
    IssuedInvoiceResult result;
    result.pdfUrl = f.fileUrl("broken.pdf");
    auto &page = f.open(result);
    auto *state = page.state();
    EVENTUALLY_TRUE(state->previewError().has_value(), 5000);
    // The result has no page address, so there is nothing to fall back to and the error of the PDF
    // itself stays.
    EXPECT_FALSE(state->htmlPreviewMode());
    EXPECT_FALSE(state->previewLoading());
    EXPECT_TRUE(f.find(QStringLiteral("desktop-invoice-preview-error"))->isVisible());
    // A PDF that cannot be shown can still be downloaded, since its address is known.
    EXPECT_TRUE(f.find<QPushButton>(QStringLiteral("desktop-invoice-preview-download-pdf"))->isEnabled());
    EXPECT_FALSE(page.pdfViewer());
    const QString firstIdentity = state->pdfIdentity();

    // Now the address answers a good file: "刷新" reloads although the address is the same.
    f.server.route("GET", QStringLiteral("/files/broken.pdf"), FakeResponse::text(smallPdf(), 200, "application/pdf"));
    QTest::mouseClick(f.find<QPushButton>(QStringLiteral("desktop-invoice-preview-refresh")), Qt::LeftButton);
    // The refresh reads the result first and reloads the PDF after that, so the count has to be
    // awaited.
    EVENTUALLY_TRUE(state->pdfReloadCount() == 1, 3000);
    // With the same address, a changed identity is what keeps the broken file from being taken for
    // the current one.
    EXPECT_NE(state->pdfIdentity(), firstIdentity);
    EVENTUALLY_TRUE(!state->previewLoading() && page.pdfViewer(), 5000);
    EXPECT_FALSE(state->previewError());
}

TEST(InvoiceDeliveryPage, PreviewStatesWithoutAUsablePdf)
{
    struct Case
    {
        const char *name;
        QString pdf, page, ofd;
        QString error;
        bool errorPanel, browser, pdfButton;
    };
    const QString unsupported = kestrin::finance::kInlineHtmlNotSupported;
    // The real address contains the port of a server that each pass creates, so the table holds a
    // marker that is replaced in the loop.
    const QString broken = QStringLiteral("broken");  // filled below with the fixture's address
    const Case cases[] = {
        {"only a page address", {}, QStringLiteral("https://tax.example.com/inv/9"), {}, unsupported, true, true, false},
        {"only an OFD", {}, {}, QStringLiteral("https://x/a.ofd"), unsupported, false, false, false},
        {"an ftp page is no page", {}, QStringLiteral("ftp://tax.example.com/9"), {}, unsupported, false, false, false},
        {"a failing PDF with a page address", broken, QStringLiteral("about:blank"), {}, unsupported, true, true, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        PageFixture f;
        IssuedInvoiceResult result;
        result.pdfUrl = c.pdf == broken ? f.fileUrl("broken.pdf") : c.pdf;
        result.qrCodePath = c.page;
        result.ofdUrl = c.ofd;
        auto &page = f.open(result);
        // The error can be there before the refresh has ended. Waiting for both keeps the checks
        // below from reading widgets that the refresh is still about to update.
        EVENTUALLY_TRUE(page.state()->previewError() == c.error && !page.state()->refreshingResult(), 5000);
        EXPECT_EQ(f.find(QStringLiteral("desktop-invoice-preview-error"))->isVisible(), c.errorPanel);
        // Exactly one of the two panels is shown: the error panel, or the plain notice when there
        // is neither a PDF nor a usable page address.
        EXPECT_EQ(f.find(QStringLiteral("desktop-invoice-preview-unsupported"))->isVisible(), !c.errorPanel);
        EXPECT_EQ(f.find(QStringLiteral("desktop-invoice-preview-browser"))->isVisible(), c.browser);
        // The download button is judged where the error panel is on show, as it is part of what
        // that panel offers.
        if (c.errorPanel)
            EXPECT_EQ(f.find<QPushButton>(QStringLiteral("desktop-invoice-preview-download-pdf"))->isEnabled(), c.pdfButton);
        EXPECT_EQ(f.find<QPushButton>(QStringLiteral("desktop-invoice-download-ofd"))->isEnabled(), !c.ofd.isEmpty());
    }
}

TEST(InvoiceDeliveryPage, OnlyWebAddressesAreOpenedInTheBrowser)
{
    PageFixture f;
    UrlRecorder recorder;
    // Handlers are registered for the whole process and per scheme; from here on an opened https
    // address ends in the recorder and not in a browser.
    QDesktopServices::setUrlHandler(QStringLiteral("https"), &recorder, "open");
    // Registered so that a data address, if the page did open it, would be counted here and fail
    // the size check below.
    QDesktopServices::setUrlHandler(QStringLiteral("data"), &recorder, "open");
    IssuedInvoiceResult result;
    result.qrCodePath = QStringLiteral("https://tax.example.com/inv/9");
    result.ofdUrl = QStringLiteral("data:application/ofd;base64,AAAA");
    auto &page = f.open(result);
    QTest::mouseClick(f.find<QPushButton>(QStringLiteral("desktop-invoice-preview-browser")), Qt::LeftButton);
    ASSERT_EQ(recorder.opened.size(), 1);
    EXPECT_EQ(recorder.opened[0], QUrl(QStringLiteral("https://tax.example.com/inv/9")));

    QTest::mouseClick(f.find<QPushButton>(QStringLiteral("desktop-invoice-download-ofd")), Qt::LeftButton);
    // Still the one https address: the data address was refused before it reached any handler, and
    // the snack bar says so.
    EXPECT_EQ(recorder.opened.size(), 1);
    auto *snack = page.window()->findChild<QLabel *>(QStringLiteral("desktop-snack-bar-text"));
    ASSERT_NE(snack, nullptr);
    EXPECT_EQ(snack->text(), QStringLiteral("票据地址无效，暂时无法打开。"));
    // The recorder is local to this test, and later tests in the same process must not meet its
    // handlers.
    QDesktopServices::unsetUrlHandler(QStringLiteral("https"));
    QDesktopServices::unsetUrlHandler(QStringLiteral("data"));
}

TEST(InvoiceDeliveryPage, TheMailDialogSendsTheTrimmedAddressAndStaysOpenOnAFailure)
{
    PageFixture f;
    // The recipient offered by the dialog comes from the invoice request, not from the result the
    // page was opened with.
    f.invoice.invoiceRequests[QStringLiteral("SN-9")] = invoiceJson(R"({"takerEmail":"taker@corp.cn"})");
    auto &page = f.open(IssuedInvoiceResult{});
    // With the mail status already read, the press below can open the dialog without a read of its
    // own standing in between.
    EVENTUALLY_TRUE(page.state()->mailDelivery().has_value(), 3000);
    f.invoice.answer("POST", QStringLiteral("/invoice/results/SN-9/mail-delivery"),
                     FakeResponse::json(invoiceJson(R"({"code":500,"msg":"发送失败"})"), 500));
    QTest::mouseClick(f.find<QPushButton>(QStringLiteral("desktop-invoice-preview-send-mail")), Qt::LeftButton);
    QWidget *dialog = nullptr;
    // The assignment sits inside the awaited condition, so the dialog is looked up again on each
    // try and kept once found.
    EVENTUALLY_TRUE((dialog = page.window()->findChild<QWidget *>(QStringLiteral("desktop-invoice-email-dialog"))) != nullptr, 3000);
    auto *field = dialog->findChild<QLineEdit *>(QStringLiteral("invoice-email-recipient-field"));
    auto *submit = dialog->findChild<QPushButton *>(QStringLiteral("desktop-invoice-email-submit"));
    EXPECT_EQ(field->text(), "taker@corp.cn");
    EXPECT_EQ(submit->text(), "发送邮件");
    field->setText(QStringLiteral("  li@corp.cn "));
    QTest::mouseClick(submit, Qt::LeftButton);
    // Read straight after the click, before any answer can be handled: the button has to lock at
    // once or a second click would send another mail.
    EXPECT_EQ(submit->text(), "提交中...");
    EXPECT_FALSE(submit->isEnabled());
    // The button coming back marks the end of the failed sending; the dialog is checked after that
    // and not while it still waits.
    EVENTUALLY_TRUE(submit->isEnabled(), 3000);
    EXPECT_TRUE(dialog->isVisible());  // the failure keeps the dialog open

    f.invoice.clearAnswer("POST", QStringLiteral("/invoice/results/SN-9/mail-delivery"));
    // The dialog may be deleted when it closes. QPointer turns null then, where the plain pointer
    // would dangle.
    QPointer<QWidget> guard = dialog;
    QTest::mouseClick(submit, Qt::LeftButton);
    EVENTUALLY_TRUE(!guard || !guard->isVisible(), 3000);
    const auto posts = requestsWhere(f.server, [](const FakeRequest &r) { return r.method == "POST" && r.path.endsWith("/mail-delivery"); });
    ASSERT_EQ(posts.size(), 2);
    // The second request is the one that succeeded. The blanks typed around the address must not
    // be in it, and the text kept from the failed try was sent again without retyping.
    EXPECT_EQ(posts[1].json().value("recipientEmail", ""), "li@corp.cn");
    EXPECT_NE(page.window()->findChild<QWidget *>(QStringLiteral("invoice-mail-submitted-feedback")), nullptr);
}

// An address longer than any mail address is kept, marked and refused at its field; nothing is sent.
TEST(InvoiceDeliveryPage, TheMailDialogRefusesAnAddressBeyondItsLimitAtTheField)
{
    PageFixture f;
    auto &page = f.open(IssuedInvoiceResult{});
    EVENTUALLY_TRUE(page.state()->mailDelivery().has_value(), 3000);
    QTest::mouseClick(f.find<QPushButton>(QStringLiteral("desktop-invoice-preview-send-mail")), Qt::LeftButton);
    QWidget *dialog = nullptr;
    EVENTUALLY_TRUE((dialog = page.window()->findChild<QWidget *>(QStringLiteral("desktop-invoice-email-dialog"))) != nullptr, 3000);
    // Created before the press, so the message is recorded even if it is gone again by the time it
    // is looked for.
    kestrin::testing::SnackRecorder snacks;
    auto *field = dialog->findChild<QLineEdit *>(QStringLiteral("invoice-email-recipient-field"));
    const QString address = QString(250, QLatin1Char('a')) + QStringLiteral("@c.cn");  // 255 characters
    field->setText(address);
    // The field keeps all 255 characters; a silent cut to 254 would send the mail to another
    // address.
    EXPECT_EQ(field->text(), address);
    QTest::mouseClick(dialog->findChild<QPushButton *>(QStringLiteral("desktop-invoice-email-submit")), Qt::LeftButton);
    EVENTUALLY_TRUE(snacks.takeShown("收件邮箱：最多 254 个字，已输入 255 个字"), 3000) << snacks.shownList().toStdString();
    EXPECT_TRUE(dialog->isVisible());
    // Gives a request that the press might have started a turn of the event loop before the log is
    // declared empty.
    QApplication::processEvents();
    EXPECT_TRUE(requestsWhere(f.server, [](const FakeRequest &r) { return r.method == "POST" && r.path.endsWith("/mail-delivery"); })
                    .isEmpty());
}

// While the mail is being sent, Esc and a close of the window leave the dialog where it is: the
// sending's outcome is still to be shown there.
TEST(InvoiceDeliveryPage, TheMailDialogStaysOpenWhileItSends)
{
    PageFixture f;
    auto &page = f.open(IssuedInvoiceResult{});
    EVENTUALLY_TRUE(page.state()->mailDelivery().has_value(), 3000);
    FakeResponse slow = FakeResponse::envelope(invoiceJson(R"({"id":7})"));
    // Long enough for Esc and the close below to fall within the sending.
    slow.delayMs = 800;
    f.invoice.answer("POST", QStringLiteral("/invoice/results/SN-9/mail-delivery"), slow);
    QTest::mouseClick(f.find<QPushButton>(QStringLiteral("desktop-invoice-preview-send-mail")), Qt::LeftButton);
    QWidget *dialog = nullptr;
    EVENTUALLY_TRUE((dialog = page.window()->findChild<QWidget *>(QStringLiteral("desktop-invoice-email-dialog"))) != nullptr, 3000);
    dialog->findChild<QLineEdit *>(QStringLiteral("invoice-email-recipient-field"))->setText(QStringLiteral("li@corp.cn"));
    auto *submit = dialog->findChild<QPushButton *>(QStringLiteral("desktop-invoice-email-submit"));
    QTest::mouseClick(submit, Qt::LeftButton);
    // Makes sure the sending has begun; otherwise the dialog would be closed by rights and the
    // test would prove nothing.
    ASSERT_EQ(submit->text(), "提交中...");
    QTest::keyClick(dialog, Qt::Key_Escape);
    // Goes another way than Esc, through the close event, so both ways out are tried.
    dialog->close();
    EXPECT_TRUE(dialog->isVisible());
    QPointer<QWidget> guard = dialog;
    // Once the answer is in, the dialog closes by itself, without another Esc or close.
    EVENTUALLY_TRUE(!guard || !guard->isVisible(), 5000);
    EXPECT_NE(page.window()->findChild<QWidget *>(QStringLiteral("invoice-mail-submitted-feedback")), nullptr);
}

TEST(InvoiceDeliveryPage, SendMailOpensOneDialogHoweverOftenItIsPressed)
{
    PageFixture f;
    FakeResponse slow = FakeResponse::envelope(invoiceJson(R"({"mailEnabled":true,"id":0})"));
    // Keeps the status read open while both presses happen, the time in which each of them could
    // start a dialog of its own.
    slow.delayMs = 500;
    f.invoice.answer("GET", QStringLiteral("/invoice/results/SN-9/mail-delivery"), slow);
    // Not followed by a wait for the mail status, unlike the other dialog cases: the presses have
    // to come before it is known.
    auto &page = f.open(IssuedInvoiceResult{});
    auto *send = f.find<QPushButton>(QStringLiteral("desktop-invoice-preview-send-mail"));
    QTest::mouseClick(send, Qt::LeftButton);
    QTest::mouseClick(send, Qt::LeftButton);
    // Counts all dialogs under the window, since findChild() would return the first and hide a
    // second.
    const auto dialogs = [&] { return page.window()->findChildren<QWidget *>(QStringLiteral("desktop-invoice-email-dialog")).size(); };
    EVENTUALLY_TRUE(dialogs() >= 1, 5000);
    const auto reads = [&] {
        return requestsWhere(f.server, [](const FakeRequest &r) { return r.method == "GET" && r.path.endsWith("/mail-delivery"); }).size();
    };
    kestrin::testing::waitToRuleOut(700);  // a second status read started by the second press would have ended by now
    EXPECT_EQ(dialogs(), 1);
    // Opening the page and the dialog may read the status, so the number so far is the base and
    // not a fixed count.
    const qsizetype readsWithDialog = reads();
    // mouseClick() sends the event to the button directly, so it arrives even with the dialog in
    // front.
    QTest::mouseClick(send, Qt::LeftButton);  // pressed again behind the open dialog
    kestrin::testing::waitToRuleOut(100);  // a read or a dialog it started would show by now
    EXPECT_EQ(dialogs(), 1);
    EXPECT_EQ(reads(), readsWithDialog);
}

}  // namespace invoice_delivery_page_test

#include "invoice_delivery_page_test.moc"
