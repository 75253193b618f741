// The tax filing workbench in the running frame: 财务 → 报税 loads the workbench from the platform
// at the build's address; its 税局登录 pushes the seller's tax-bureau accounts searched by the
// subject's taxpayer number, the login opens by itself as a bottom sheet, and a completed login
// takes the user back to the workbench.
#include "frame_test_support.h"

#include "app/ui/controls/page_stack.h"
#include "build_config.h"
#include "fakes/fake_fiscora_server.h"
#include "fakes/fake_invoice_backend.h"
#include "fakes/fake_red_invoice_backend.h"

#include <QAbstractButton>
#include <QApplication>
#include <QLineEdit>

namespace kestrin::frame::shell_testing {
namespace {

constexpr int kTaxFilingTab = 4;

QWidget *visibleInWindows(const QString &key)
{
    for (QWidget *top : QApplication::topLevelWidgets()) {
        for (QWidget *widget : top->findChildren<QWidget *>(key)) {
            if (widget->isVisible())
                return widget;
        }
    }
    return nullptr;
}

TEST(FinanceTaxFilingSectionTest, BureauLoginLeadsThroughTheAccountListsSheetAndBack)
{
    RunningApp app;
    const QUrl fiscoraUrl(QString::fromUtf8(build::kFiscoraBaseUrl));
    fakes::FakeFiscoraServer fiscora(quint16(fiscoraUrl.port()), "token-enterprise");
    ASSERT_TRUE(fiscora.isListening()) << "the platform's build address must be free: " << build::kFiscoraBaseUrl;
    fiscora.envelope("GET", QStringLiteral("/fiscora/filing/tasks"), Json::array());
    fiscora.envelope("GET", QStringLiteral("/fiscora/filing/subjects/S1/business-access"), Json::object());
    fiscora.envelope("GET", QStringLiteral("/fiscora/filing/subjects/S1/periods/*"), nullptr);

    fakes::FakeInvoiceBackend invoice(app.backend);
    fakes::FakeRedInvoiceBackend red(app.backend);
    invoice.sellerAccounts = Json::parse(R"([{"sellerName":"测试企业","taxpayerNum":"91440300MA5XXXXXX1","accountNo":"acc",
        "mobile":"13800000000","authStatus":"2","authNeedAction":true,"bindStatus":"BOUND"}])");
    red.script(QStringLiteral("POST /invoice/accounts/auth-status"),
               {fakes::FakeRedInvoiceBackend::providerReply(true, QStringLiteral("ok"),
                    Json::parse(R"({"needAction":true,"loginAuthStatusCode":"0","operationProposedCode":"2"})")),
                fakes::FakeRedInvoiceBackend::providerReply(true, QStringLiteral("ok"), Json::parse(R"({"needAction":false})"))});
    red.script(QStringLiteral("POST /invoice/accounts/send-sms"),
               {fakes::FakeRedInvoiceBackend::providerReply(true, QStringLiteral("已自动登录"), Json::object(), QStringLiteral("6666"))});

    app.startSignedIn(enterpriseBootstrap(), QSize(1280, 800));
    ASSERT_TRUE(app.waitForShell());
    finance::FinanceCentre *centre = openFinanceTab(app, kTaxFilingTab);
    ASSERT_NE(centre, nullptr);

    QAbstractButton *login = nullptr;
    ASSERT_TRUE(kestrin::testing::waitFor(
        [&] { return (login = centre->findChild<QAbstractButton *>(QStringLiteral("desktop-tax-filing-bureau-login"))) != nullptr; }, 5000));
    EXPECT_EQ(login->accessibleName(), QStringLiteral("税局登录"));
    QTest::mouseClick(login, Qt::LeftButton);
    ASSERT_EQ(centre->navigator()->pushedCount(), 1);
    EXPECT_EQ(centre->navigator()->topPage()->objectName(), QStringLiteral("desktop-tax-account-list-page"));
    ASSERT_TRUE(kestrin::testing::waitFor([&] { return !invoice.requestsTo(QStringLiteral("/invoice/accounts/page")).isEmpty(); }, 5000));
    EXPECT_EQ(invoice.requestsTo(QStringLiteral("/invoice/accounts/page")).first().query.queryItemValue(QStringLiteral("keyword")),
              QStringLiteral("91440300MA5XXXXXX1"));

    // The login opens by itself, as a bottom sheet and not as the desktop dialog.
    QWidget *send = nullptr;
    ASSERT_TRUE(kestrin::testing::waitFor([&] { return (send = visibleInWindows(QStringLiteral("tax-login-send-sms"))) != nullptr; }, 5000));
    EXPECT_EQ(visibleInWindows(QStringLiteral("desktop-tax-account-auth-dialog")), nullptr);
    EXPECT_NE(send->window()->findChild<QWidget *>(QStringLiteral("desktop-tax-account-list-page")), nullptr);
    QTest::mouseClick(qobject_cast<QAbstractButton *>(send), Qt::LeftButton);

    // The completed login closes the list: the workbench is shown again.
    ASSERT_TRUE(kestrin::testing::waitFor([&] { return centre->navigator()->pushedCount() == 0; }, 5000));
    EXPECT_EQ(red.countOf(QStringLiteral("POST /invoice/accounts/send-sms")), 1);
    EXPECT_NE(centre->findChild<QAbstractButton *>(QStringLiteral("desktop-tax-filing-bureau-login")), nullptr);
}

}  // namespace
}  // namespace kestrin::frame::shell_testing
