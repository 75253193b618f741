// The seller tax-account list: labels and the automatic target as tables, the dialog's size, and
// the page driven offscreen with the login panel opening by itself, completing, reloading and
// being dismissed.
#include "../invoice_test_support.h"
#include "app/finance/invoice/accounts/seller_account_labels.h"
#include "app/finance/invoice/accounts/views/seller_tax_account_list_page.h"
#include "app/ui/controls/sheet_panel.h"
#include "fakes/fake_red_invoice_backend.h"
#include "support/eventually.h"

#include <QApplication>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>

#include <gtest/gtest.h>

namespace seller_tax_account_list_page_test_scope {
using namespace kestrin::finance;
using namespace invoice_testing;
using kestrin::fakes::FakeRedInvoiceBackend;

// Only the three fields that the login labels are tested on are set; the rest keep their defaults.
SellerTaxAccount accountWith(const char *status, bool needAction, const char *hint = "")
{
    SellerTaxAccount account;
    account.authStatus = QString::fromUtf8(status);
    account.authNeedAction = needAction;
    account.authActionHint = QString::fromUtf8(hint);
    return account;
}

TEST(SellerAccountLabels, LoginLabelsActionsAndBinding)
{
    struct Case { const char *status; bool needAction; const char *hint; const char *label; QColor color; const char *action; };
    // Without a needed action the label is "已登录" whatever the status, and only the colour tells a
    // known status (green, with blanks around it ignored) from an unknown one (grey). With a
    // needed action "expired" has its own label and colour. A hint of an expired session changes
    // only the button: "other" stays "未登录" but offers "重新登录".
    const Case cases[] = {
        {"2", true, "", "未登录", QColor(0xF5, 0x7C, 0x00), "去登录"},
        {"whatever", false, "", "已登录", QColor(0x98, 0xA2, 0xB3), "查看登录状态"},
        {" valid ", false, "", "已登录", QColor(0x2E, 0x7D, 0x32), "查看登录状态"},
        {"expired", true, "", "登录失效", QColor(0xE5, 0x39, 0x35), "重新登录"},
        {"other", true, "会话已过期", "未登录", QColor(0xF5, 0x7C, 0x00), "重新登录"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.status);
        const SellerTaxAccount account = accountWith(c.status, c.needAction, c.hint);
        EXPECT_EQ(accountLoginLabel(account), QString::fromUtf8(c.label));
        EXPECT_EQ(accountLoginColor(account), c.color);
        EXPECT_EQ(accountActionLabel(account), QString::fromUtf8(c.action));
    }
    TaxBureauLoginStatus status;
    // An unknown code falls back to a neutral grey, a different one from the grey used for an
    // account's unknown status. The code does not affect the note, which follows needAction and
    // the status text.
    status.authStatusCode = QStringLiteral("odd");
    EXPECT_EQ(statusLoginColor(status), QColor(0x66, 0x70, 0x85));
    EXPECT_EQ(rememberedStatusNote(status), "当前账号可继续开票。");
    status.needAction = true;
    status.loginAuthStatusText = QStringLiteral("已失效");
    EXPECT_EQ(rememberedStatusNote(status), "登录状态已失效，请重新登录。");

    // Blanks and letter case are ignored for the known values, an unknown value is shown as it
    // came, and an empty one becomes "-". Only the first entry has to name std::pair; the others
    // take their type from it.
    for (const auto &[value, label] : {std::pair{" bound ", "已绑定"}, {"UNBOUND", "未绑定"}, {"冻结", "冻结"}, {"", "-"}}) {
        SellerTaxAccount account;
        account.bindStatus = QString::fromUtf8(value);
        EXPECT_EQ(bindingLabel(account), QString::fromUtf8(label));
    }
}

TEST(SellerAccountLabels, AutomaticTargetPrefersFilingOrSharedAccountsNeedingAction)
{
    const auto make = [](const char *no, bool preferred, bool needAction) {
        SellerTaxAccount account;
        account.accountNo = QString::fromLatin1(no);
        account.sharedServiceAccount = preferred;
        account.authNeedAction = needAction;
        return account;
    };
    struct Case { QList<SellerTaxAccount> accounts; const char *expected; };
    // The cases run down the ranking. A preferred account needing action comes first, then any
    // account needing action even if another is preferred, then a preferred one, and at last
    // simply the first in the list.
    const Case cases[] = {
        {{make("a", false, true), make("b", true, true)}, "b"},
        {{make("a", true, false), make("b", false, true)}, "b"},
        {{make("a", false, false), make("b", true, false)}, "b"},
        {{make("a", false, false), make("b", false, false)}, "a"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(autoLoginTarget(c.accounts)->accountNo, QString::fromLatin1(c.expected));
    // An empty list has no target, so callers must check the result before dereferencing it. The
    // loop above can skip that because each of its lists has entries.
    EXPECT_FALSE(autoLoginTarget({}).has_value());
}

TEST(SellerAccountLabels, DialogSizeFollowsTheWindowWithinItsLimits)
{
    struct Case { QSize window, dialog; };
    // The dialog is the window less 64 in width and 48 in height, held between 620 × 480 and 760 ×
    // 680. So 700 × 600 gives 636 × 552, while 600 × 400 is raised to the minimum, larger than the
    // window itself, and 1400 × 1000 is cut to the maximum.
    for (const Case &c : {Case{{600, 400}, {620, 480}}, Case{{700, 600}, {636, 552}}, Case{{1400, 1000}, {760, 680}}})
        EXPECT_EQ(taxBureauLoginDialogSize(c.window), c.dialog);
}

struct AccountPageFixture : ::testing::Test
{
    // The server is declared first because both fakes and the repository are built on it; members
    // are destroyed in reverse order, so it also outlives them.
    FakeBackend server;
    FakeInvoiceBackend invoice{server};
    FakeRedInvoiceBackend red{server};
    std::shared_ptr<HttpInvoiceRepository> repository = liveInvoiceRepository(server);
    // A QPointer becomes null if the page is deleted elsewhere, so the destructor's delete does
    // nothing in that case and a test can check that the page still exists.
    QPointer<SellerTaxAccountListPage> page;

    AccountPageFixture()
    {
        // The one account needs action, so it is what the automatic opening picks, and its mobile
        // number is the one expected in the login form.
        invoice.sellerAccounts = Json::parse(R"([{"sellerName":"甲公司","taxpayerNum":"913","accountNo":"acc","mobile":"13800000000",
            "authStatus":"2","authNeedAction":true,"bindStatus":"BOUND"}])");
    }
    ~AccountPageFixture() override
    {
        // A test may end with its login dialog still open or hidden but not yet deleted. Dialogs
        // left among the top-level widgets would be found by the next test, so they are removed
        // here, before the page.
        for (QWidget *widget : QApplication::topLevelWidgets())
            if (widget->objectName() == QLatin1String("desktop-tax-account-auth-dialog"))
                delete widget;
        delete page;
    }

    void openPage(bool autoOpen, bool dialogMode, const QString &keyword = QString())
    {
        // dialogMode selects where the login appears: a top-level dialog when true, a BottomSheet
        // inside the page's window when false.
        SellerTaxAccountListOptions options{repository, keyword, autoOpen, true, dialogMode, TaxBureauLoginTimings{40, 20}};
        page = new SellerTaxAccountListPage(std::move(options));
        page->resize(1000, 800);
        page->show();
    }
    static QDialog *loginDialog()
    {
        // Only a visible dialog counts, so one that is closed but not yet deleted is reported as
        // none.
        for (QWidget *widget : QApplication::topLevelWidgets())
            if (widget->objectName() == QLatin1String("desktop-tax-account-auth-dialog") && widget->isVisible())
                return qobject_cast<QDialog *>(widget);
        return nullptr;
    }
    // The dialog is searched for again on each call, and the result is null when it is closed or
    // lacks the widget. Tests therefore wait for a widget before using the pointer.
    template <typename T = QWidget>
    T *inDialog(const char *key) { return loginDialog() ? loginDialog()->findChild<T *>(QString::fromLatin1(key)) : nullptr; }
    int accountLoads() const { return int(server.requestsTo(QStringLiteral("/invoice/accounts/page")).size()); }
};

TEST_F(AccountPageFixture, OpensTheLoginByItselfAndClosesAfterACompletedLogin)
{
    // The first status reply asks for a login and the second reports that none is needed any more,
    // which is what completes the flow.
    red.script(QStringLiteral("POST /invoice/accounts/auth-status"),
               {FakeRedInvoiceBackend::providerReply(true, QStringLiteral("ok"),
                    Json::parse(R"({"needAction":true,"loginAuthStatusCode":"0","operationProposedCode":"2"})")),
                FakeRedInvoiceBackend::providerReply(true, QStringLiteral("ok"), Json::parse(R"({"needAction":false})"))});
    // This reply already announces an automatic login, so the test never types a code: the one
    // click on the send button has to be enough.
    red.script(QStringLiteral("POST /invoice/accounts/send-sms"),
               {FakeRedInvoiceBackend::providerReply(true, QStringLiteral("已自动登录"), Json::object(), QStringLiteral("6666"))});
    openPage(true, true, QStringLiteral(" 913 "));
    QSignalSpy closed(page.data(), &SellerTaxAccountListPage::closeRequested);
    EVENTUALLY_TRUE(loginDialog() != nullptr, 3000);
    EXPECT_EQ(server.requestsTo(QStringLiteral("/invoice/accounts/page")).first().query.queryItemValue(QStringLiteral("keyword")), "913");
    // The window is 1000 × 800, which less the margins would be 936 × 752, so both upper limits
    // apply and the dialog is 760 × 680.
    EXPECT_EQ(loginDialog()->size(), taxBureauLoginDialogSize(page->window()->size()));
    // The dialog can be open before the status reply has arrived, so the button must be waited for
    // until it is visible as well as present.
    EVENTUALLY_TRUE(inDialog("tax-login-send-sms") && inDialog("tax-login-send-sms")->isVisible(), 3000);
    EXPECT_EQ(inDialog<QLineEdit>("tax-login-phone")->text(), "13800000000");
    QTest::mouseClick(inDialog<QPushButton>("tax-login-send-sms"), Qt::LeftButton);
    // A completed login closes more than the dialog: the page itself asks to be closed, exactly
    // once.
    EVENTUALLY_EQ(closed.count(), 1, 3000);
    EXPECT_EQ(loginDialog(), nullptr);
    EXPECT_EQ(red.bodiesOf(QStringLiteral("POST /invoice/accounts/send-sms")).first()["mobile"], "13800000000");
}

TEST_F(AccountPageFixture, AStatusStillNeedingActionIsRememberedAndReloadsWhileDismissingChangesNothing)
{
    red.script(QStringLiteral("POST /invoice/accounts/auth-status"),
               {FakeRedInvoiceBackend::providerReply(true, QStringLiteral("ok"),
                    Json::parse(R"({"needAction":true,"sellerName":"甲公司","operationProposedCode":"9"})"))});
    // Automatic opening is off, so the dialog appears only on a click. The row's button shows up
    // once the account list has loaded.
    openPage(false, true);
    EVENTUALLY_TRUE(page->findChild<QPushButton *>(QStringLiteral("desktop-tax-account-open")), 3000);
    EXPECT_EQ(page->findChild<QLabel *>(QStringLiteral("desktop-tax-account-login-pill"))->text(), "未登录");

    // Escape closes the dialog without a result: no reload, nothing remembered.
    QTest::mouseClick(page->findChild<QPushButton *>(QStringLiteral("desktop-tax-account-open")), Qt::LeftButton);
    EVENTUALLY_TRUE(loginDialog() != nullptr, 3000);
    // QDialog handles Escape by calling reject(), so the call takes the same path as the key.
    loginDialog()->reject();
    kestrin::testing::waitToRuleOut(100);
    EXPECT_EQ(accountLoads(), 1);
    EXPECT_EQ(page->findChild<QWidget *>(QStringLiteral("desktop-tax-account-remembered")), nullptr);

    QTest::mouseClick(page->findChild<QPushButton *>(QStringLiteral("desktop-tax-account-open")), Qt::LeftButton);
    EVENTUALLY_TRUE(loginDialog() != nullptr, 3000);
    // The count covers both openings: the dismissed one asked for the status too, and the second
    // asks again instead of reusing the earlier answer.
    EVENTUALLY_EQ(red.countOf(QStringLiteral("POST /invoice/accounts/auth-status")), 2, 3000);
    // The refresh button becomes usable when the status has arrived. Closing before that would
    // leave no status for the page to remember.
    EVENTUALLY_TRUE(inDialog<QPushButton>("tax-login-refresh")->isEnabled(), 3000);
    EXPECT_TRUE(inDialog("tax-login-notice")->isVisible());  // no usable login method
    QTest::mouseClick(inDialog<QPushButton>("tax-login-close"), Qt::LeftButton);
    EVENTUALLY_EQ(accountLoads(), 2, 3000);
    EVENTUALLY_TRUE(page->findChild<QLabel *>(QStringLiteral("desktop-tax-account-remembered-note")), 3000);
    // The reply carried needAction but no status text, so the note says the account is not logged
    // in yet, not that a login has expired.
    EXPECT_EQ(page->findChild<QLabel *>(QStringLiteral("desktop-tax-account-remembered-note"))->text(), "尚未登录电子税局，请先登录。");
    // Unlike after a completed login, the page stays open, since the account still needs action.
    ASSERT_TRUE(page);
    EXPECT_TRUE(page->isVisible());
}

TEST_F(AccountPageFixture, AnEmptyLoadKeepsTheAutomaticOpeningForALaterOne)
{
    const Json accounts = invoice.sellerAccounts;
    invoice.sellerAccounts = Json::array();
    openPage(true, false);
    EVENTUALLY_TRUE(!page->isLoading(), 3000);
    // Finishing the load does not prove that no panel will follow, so the test gives a late
    // opening time to appear.
    kestrin::testing::waitToRuleOut(200);
    EXPECT_EQ(page->window()->findChild<kestrin::ui::BottomSheet *>(), nullptr);
    EXPECT_TRUE(page->findChild<QLabel *>() != nullptr);

    invoice.sellerAccounts = accounts;
    auto *search = page->findChild<QLineEdit *>(QStringLiteral("desktop-tax-account-search"));
    // Return in the search field starts the second load. The empty first one did not use up the
    // automatic opening, so this load, the first with an account in it, triggers it.
    QTest::keyClick(search, Qt::Key_Return);
    EVENTUALLY_TRUE(page->window()->findChild<kestrin::ui::BottomSheet *>() != nullptr, 3000);
    EXPECT_EQ(loginDialog(), nullptr);
    // The two loads are the empty one and the search. Dismissing the sheet without a result must
    // not add a third, which the pause and the repeated count below rule out.
    page->window()->findChild<kestrin::ui::BottomSheet *>()->dismiss();
    ASSERT_TRUE(kestrin::testing::waitFor([&] { return (accountLoads()) == (2); }));
    kestrin::testing::waitToRuleOut(100);
    EXPECT_EQ(accountLoads(), 2);
}

}  // namespace seller_tax_account_list_page_test_scope
