// The login panel offscreen: the login QR code drawn (and read back) for a link or a picture
// address that does not load, its countdown text, the chooser's switch to SMS and back, and the
// sheet's header; screenshots of both presentations.
#include "../../../invoice/invoice_test_support.h"
#include "../../../shared/qr_decode.h"
#include "app/finance/red_invoice/login/views/tax_bureau_login_panel.h"
#include "app/finance/shared/qr_code_image.h"
#include "fakes/fake_red_invoice_backend.h"
#include "support/eventually.h"
#include "support/screenshots.h"

#include <QBuffer>
#include <QLabel>
#include <QPushButton>

#include <gtest/gtest.h>

namespace tax_bureau_login_panel_test_scope {
using namespace kestrin::finance;
using namespace invoice_testing;
using kestrin::fakes::FakeRedInvoiceBackend;

// The real panel is opened on the chooser's login QR code, and the drawn picture is decoded back
// to text to show what a phone would read. openPanel scripts the status, code and check replies
// first, then shows the panel and starts its state, so tests must register picture responses
// before calling it. The same panel serves as dialog or sheet, chosen by a flag. Results appear
// through the event loop, hence the waits on the decoded symbols.
struct LoginPanelFixture : ::testing::Test
{
    FakeBackend server;
    FakeInvoiceBackend invoice{server};
    FakeRedInvoiceBackend red{server};
    std::shared_ptr<HttpInvoiceRepository> repository = liveInvoiceRepository(server);
    std::unique_ptr<TaxBureauLoginPanel> panel;

    // The reply carries no expireSeconds, so the validity starts at the default of 300 seconds.
    // The account id makes the state offer the chooser rather than a single method.
    void openPanel(const QString &qrcode, bool dialog)
    {
        red.script(QStringLiteral("POST /invoice/accounts/auth-status"),
                   {FakeRedInvoiceBackend::providerReply(true, QStringLiteral("ok"), Json::parse(R"({"needAction":true,"authStatus":"PENDING"})"))});
        Json data = Json::object();
        data["qrcode"] = qrcode.toStdString();
        data["taskId"] = "T1";
        red.script(QStringLiteral("POST /invoice/accounts/login-qrcode"), {FakeRedInvoiceBackend::providerReply(true, QStringLiteral("请扫码"), data)});
        red.script(QStringLiteral("POST /invoice/accounts/login-qrcode/submit"),
                   {FakeRedInvoiceBackend::providerReply(true, QStringLiteral("等待扫码"), Json::parse(R"({"scanStatus":"1"})"))});
        SellerTaxAccount account;
        account.sellerName = QStringLiteral("甲公司");
        account.taxpayerNum = QStringLiteral("913");
        account.accountNo = QStringLiteral("acc");
        account.authNeedAction = true;
        account.fiscoraAccountId = 7;
        // Long intervals leave the first message and the full countdown in place while a test
        // reads them; a check would answer with another message.
        auto *state = new TaxBureauLoginState(repository, account, std::nullopt, TaxBureauLoginTimings{3000, 1000});
        panel = std::make_unique<TaxBureauLoginPanel>(state, dialog);
        panel->resize(680, 820);
        panel->show();
        state->start();
    }
    QLabel *qrImage() const { return panel->findChild<QLabel *>(QStringLiteral("tax-login-qr-image")); }
    QStringList shownSymbols() const
    {
        // Before the code arrives there is no pixmap; the empty list then lets a waiting test
        // simply try again.
        const QPixmap pixmap = qrImage()->pixmap();
        return pixmap.isNull() ? QStringList{} : qr_decode_testing::decodeQrSymbols(pixmap.toImage());
    }
};

TEST_F(LoginPanelFixture, ALoginLinkIsDrawnAsAQrCodeWithItsValidity)
{
    const QString link = QStringLiteral("etax://login?task=T1&sign=abc");
    openPanel(link, true);
    EVENTUALLY_EQ(shownSymbols(), QStringList{link}, 3000);
    EXPECT_EQ(panel->findChild<QLabel *>(QStringLiteral("tax-login-qr-validity"))->text(), "剩余 5:00");
    EXPECT_EQ(panel->findChild<QLabel *>(QStringLiteral("tax-login-qr-message"))->text(), "请扫码");
    kestrin::testing::saveScreenshot(panel.get(), QStringLiteral("tax_bureau_login_dialog_qr"));

    // SMS and back while time is left: the same code, polled again, no new request.
    QTest::mouseClick(panel->findChild<QPushButton *>(QStringLiteral("tax-login-method-sms")), Qt::LeftButton);
    EXPECT_TRUE(panel->findChild<QPushButton *>(QStringLiteral("tax-login-send-sms"))->isVisible());
    EXPECT_EQ(panel->findChild<QPushButton *>(QStringLiteral("tax-login-send-sms"))->text(), "发送验证码");
    // Checks pause while SMS is shown, since the QR code is out of sight.
    EXPECT_FALSE(panel->state()->loginQrPolling());
    QTest::mouseClick(panel->findChild<QPushButton *>(QStringLiteral("tax-login-method-qrcode")), Qt::LeftButton);
    EXPECT_TRUE(panel->state()->loginQrPolling());
    EXPECT_EQ(red.countOf(QStringLiteral("POST /invoice/accounts/login-qrcode")), 1);
}

TEST_F(LoginPanelFixture, APictureAddressThatFailsIsDrawnAsAQrCodeOfTheAddressWithoutSessionHeaders)
{
    // No response is registered for this path, so the load fails and the address itself is drawn
    // as a code.
    const QString address = server.baseUrl() + QStringLiteral("/missing/qr.png");
    openPanel(address, false);
    EVENTUALLY_EQ(shownSymbols(), QStringList{address}, 5000);
    const auto loads = server.requestsTo(QStringLiteral("/missing/qr.png"));
    // One load only, so a failure is not retried; it also guards the first() calls below.
    ASSERT_EQ(loads.size(), 1);
    // The address is on the very server the session belongs to, and still neither the token nor
    // the tenant goes with the picture request.
    EXPECT_TRUE(loads.first().header("authorization").isEmpty());
    EXPECT_TRUE(loads.first().header("x-tenant-id").isEmpty());
    // The close button belongs to the dialog form; the sheet is built without it.
    EXPECT_EQ(panel->findChild<QPushButton *>(QStringLiteral("tax-login-close")), nullptr);
    kestrin::testing::saveScreenshot(panel.get(), QStringLiteral("tax_bureau_login_sheet_qr"));
}

TEST_F(LoginPanelFixture, ALargeQrPictureLoadsThroughThePictureLoader)
{
    // A camera-sized picture of the code: over 2 MB, under the 20 MB cap of pictures.
    QImage picture = drawQrCode(QStringLiteral("etax://login?task=T9"), 600, 24);
    QString padding;
    padding.reserve(3'500'000);
    // A fixed seed gives the same letters on each run. They have to look random, because repeated
    // text would compress to very little and the file would stay small.
    quint32 seed = 7;
    for (int i = 0; i < 3'500'000; ++i) {
        seed = seed * 1103515245u + 12345u;
        // The upper bits are used because the low bits of such a generator repeat quickly. From
        // seed 7 the first step gives 3429651764, whose upper half is 52332; modulo 26 that is 20,
        // the letter u.
        padding.append(QChar(u'a' + (seed >> 16) % 26));
    }
    // The padding travels as PNG text beside the image, so the file grows while the pixels of the
    // code stay as drawn.
    picture.setText(QStringLiteral("note"), padding);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    ASSERT_TRUE(picture.save(&buffer, "PNG"));
    // Makes sure the padding did its work; a smaller file would pass without testing the size at
    // all.
    ASSERT_GT(bytes.size(), 2 * 1024 * 1024);
    server.respond("GET", QStringLiteral("/qr/large.png"), FakeResponse::text(bytes, 200, "image/png"));
    openPanel(server.baseUrl() + QStringLiteral("/qr/large.png"), true);
    // The decoded text is the link inside the picture. Had the load failed, the drawn code would
    // hold the picture's address instead.
    EVENTUALLY_EQ(shownSymbols(), QStringList{QStringLiteral("etax://login?task=T9")}, 8000);
}

}  // namespace tax_bureau_login_panel_test_scope
