// Which display state, login method and auth QR type a status and account call for.
#include "app/finance/red_invoice/login/tax_bureau_login_rules.h"

#include <gtest/gtest.h>

namespace tax_bureau_login_rules_test_scope {
using namespace kestrin::finance;

// Login facts are put together by hand and the rules asked which login method, auth QR type,
// display state and account name follow. This helper fills a status that needs action, so a row of
// the first table varies just the codes and the switchable flag. The rules read both the account
// and an optional status, and the tests cover the facts with and without a status.
TaxBureauLoginStatus needing(const char *risk, const char *login, bool switchable, const char *proposed)
{
    TaxBureauLoginStatus status;
    status.needAction = true;
    status.riskAuthStatusCode = QString::fromLatin1(risk);
    status.loginAuthStatusCode = QString::fromLatin1(login);
    status.switchable = switchable;
    status.operationProposedCode = QString::fromLatin1(proposed);
    return status;
}

TEST(TaxBureauLoginRules, LoginMethodAndAuthType)
{
    struct Case { TaxBureauLoginStatus status; std::optional<qint64> accountId; std::optional<QString> method; std::optional<QString> authType; };
    // Rows one and two differ only in switchable: false gives SMS, true the QR code. Rows three
    // and five differ only in the account id: without one there is no method, with 5 the chooser.
    // Row four shows the risk code trimmed, " 0 " giving auth type "1".
    const Case cases[] = {
        {needing("1", "0", false, "2"), std::nullopt, kLoginMethodSms, QStringLiteral("0")},
        {needing("1", "0", true, "2"), std::nullopt, kLoginMethodQrCode, std::nullopt},
        {needing("1", "0", true, "3"), std::nullopt, std::nullopt, std::nullopt},
        {needing(" 0 ", "", false, ""), 0, kLoginMethodQrCode, QStringLiteral("1")},
        {needing("1", "0", true, "3"), 5, kLoginMethodChooser, std::nullopt},
        {TaxBureauLoginStatus{}, 5, std::nullopt, std::nullopt},  // no action needed: no chooser
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.status.operationProposedCode.toStdString() + (c.status.switchable ? " switchable" : ""));
        TaxBureauLoginFacts facts;
        facts.account.fiscoraAccountId = c.accountId;
        facts.status = c.status;
        EXPECT_EQ(currentLoginMethod(facts), c.method);
        EXPECT_EQ(authQrCodeType(c.status), c.authType);
    }
    // With no status the account's own flag counts as need of action, but the chooser still waits
    // for an account id.
    TaxBureauLoginFacts withoutStatus;
    withoutStatus.account.authNeedAction = true;
    EXPECT_EQ(currentLoginMethod(withoutStatus), std::nullopt);
    withoutStatus.account.fiscoraAccountId = 5;
    EXPECT_EQ(currentLoginMethod(withoutStatus), kLoginMethodChooser);
}

TEST(TaxBureauLoginRules, DisplayState)
{
    using State = InvoiceLoginDisplayState;
    struct Case { bool needAction; const char *text; const char *hint; bool failed; State expected; };
    // An expiry word is found in the text or in the hint, but only matters while action is needed:
    // the fourth row says 已失效 and is still logged in.
    for (const Case &c : {Case{true, "登录已过期", "", false, State::expired}, Case{true, "", "token INVALID", false, State::expired},
                          Case{true, "未登录", "请登录", false, State::notLoggedIn}, Case{false, "已失效", "", false, State::loggedIn},
                          Case{false, "", "", true, State::fetchFailed}}) {
        SCOPED_TRACE(c.text);
        TaxBureauLoginFacts facts;
        facts.status = TaxBureauLoginStatus{};
        facts.status->needAction = c.needAction;
        facts.status->authStatusText = QString::fromUtf8(c.text);
        facts.status->actionHint = QString::fromUtf8(c.hint);
        // The status stays set beside the error, so the last row proves that the error outranks a
        // status which would otherwise read as logged in.
        if (c.failed)
            facts.statusErrorText = QStringLiteral("网络异常");
        EXPECT_EQ(loginDisplayState(facts), c.expected);
    }
    SellerTaxAccount account;
    // A name of "-" counts as no name, so the trimmed account number is shown.
    account.sellerName = QStringLiteral("-");
    account.accountNo = QStringLiteral(" ACC ");
    EXPECT_EQ(taxAccountDisplayName(account), "ACC");
    EXPECT_EQ(taxAccountDisplayName(SellerTaxAccount{}), "-");
}

}  // namespace tax_bureau_login_rules_test_scope
