/*
 * Decides from an account and its last status reading whether a login is needed, which state to
 * display and which login method or QR type applies. loginNeedsAction is the base on which both
 * the display state and the method choice build. A status that was read outranks the account's
 * stored flag there, while the expiry test searches the texts of both. The functions only read the
 * facts handed to them, so they can be asked again after each change.
 */
#include "app/finance/red_invoice/login/tax_bureau_login_rules.h"

namespace kestrin::finance {

// This is a substring search, so the words also match inside a longer sentence or code.
bool textSignalsExpiry(const QString &text)
{
    const QString lower = text.trimmed().toLower();
    for (const char *word : {"失效", "过期", "expired", "invalid"})
        if (lower.contains(QString::fromUtf8(word)))
            return true;
    return false;
}

// Once a status has been read its flag alone decides, and the account's stored flag counts only
// before that.
bool loginNeedsAction(const TaxBureauLoginFacts &facts)
{
    return facts.status ? facts.status->needAction : facts.account.authNeedAction;
}

bool isLoginStatusExpired(const TaxBureauLoginFacts &facts)
{
    TaxBureauLoginStatus none;
    none.authStatusCode.clear();
    none.sellerName.clear();
    const TaxBureauLoginStatus &status = facts.status ? *facts.status : none;
    const QStringList texts{status.authStatusCode,     status.authStatusText,        status.loginAuthStatusCode,
                            status.loginAuthStatusText, status.actionHint,            facts.account.authStatus,
                            facts.account.loginAuthStatus, facts.account.authActionHint};
    // The space keeps a word from forming across two fields, such as "in" followed by "valid".
    return textSignalsExpiry(texts.join(QLatin1Char(' ')));
}

// The order is the rule: a failed read wins even over an earlier status that said logged in, and
// expiry is asked only when a login is needed, so a leftover expiry text does not mark a logged-in
// account as expired.
InvoiceLoginDisplayState loginDisplayState(const TaxBureauLoginFacts &facts)
{
    if (facts.statusErrorText)
        return InvoiceLoginDisplayState::fetchFailed;
    if (!loginNeedsAction(facts))
        return InvoiceLoginDisplayState::loggedIn;
    return isLoginStatusExpired(facts) ? InvoiceLoginDisplayState::expired : InvoiceLoginDisplayState::notLoggedIn;
}

std::optional<QString> loginMethodFromStatus(const TaxBureauLoginStatus &status)
{
    if (!status.needAction)
        return std::nullopt;
    if (status.riskAuthStatusCode.trimmed() == QLatin1String("0"))
        return kLoginMethodQrCode;
    const QString proposed = status.operationProposedCode.trimmed();
    // With login code "0" and proposed "2", a status that is not switchable gives "sms", while a
    // switchable one falls through to the next test and gives "qrcode". Proposed "3" on a
    // switchable status gives none.
    if (status.loginAuthStatusCode.trimmed() == QLatin1String("0") && !status.switchable &&
        (proposed == QLatin1String("2") || proposed == QLatin1String("3")))
        return kLoginMethodSms;
    if (proposed == QLatin1String("1") || proposed == QLatin1String("2"))
        return kLoginMethodQrCode;
    return std::nullopt;
}

std::optional<QString> currentLoginMethod(const TaxBureauLoginFacts &facts)
{
    // This comes before the status codes and works without any status, from the account's own
    // flag. An absent id counts as 0 and so never leads to the chooser.
    if (loginNeedsAction(facts) && facts.account.fiscoraAccountId.value_or(0) > 0)
        return kLoginMethodChooser;
    if (!facts.status)
        return std::nullopt;
    return loginMethodFromStatus(*facts.status);
}

// Risk is tested before login, as in loginMethodFromStatus, but needAction and the proposed code
// play no part.
std::optional<QString> authQrCodeType(const std::optional<TaxBureauLoginStatus> &status)
{
    if (!status)
        return std::nullopt;
    if (status->riskAuthStatusCode.trimmed() == QLatin1String("0"))
        return QStringLiteral("1");
    if (status->loginAuthStatusCode.trimmed() == QLatin1String("0") && !status->switchable)
        return QStringLiteral("0");
    return std::nullopt;
}

QString taxAccountDisplayName(const SellerTaxAccount &account)
{
    // A missing seller name reads "-": it names nobody, so the next text is taken.
    for (const QString &text : {account.sellerName, account.accountName, account.accountNo, account.taxpayerNum})
        if (const QString trimmed = text.trimmed(); !trimmed.isEmpty() && trimmed != QLatin1String("-"))
            return trimmed;
    return QStringLiteral("-");
}

LoginDisplayLook loginDisplayLook(InvoiceLoginDisplayState state)
{
    switch (state) {
    case InvoiceLoginDisplayState::loggedIn:
        return {QStringLiteral("已登录"), QStringLiteral("当前账号可继续开票。"), QStringLiteral("已登录"), QColor(46, 125, 50),
                QColor(245, 250, 246), QColor(214, 235, 216)};
    case InvoiceLoginDisplayState::notLoggedIn:
        return {QStringLiteral("请登录电子税局"), QStringLiteral("登录后即可继续开票。"), QStringLiteral("未登录"),
                QColor(245, 124, 0), QColor(255, 251, 245), QColor(246, 217, 166)};
    case InvoiceLoginDisplayState::expired:
        return {QStringLiteral("登录状态已失效"), QStringLiteral("请重新登录电子税局后继续开票。"), QStringLiteral("已失效"),
                QColor(229, 57, 53), QColor(255, 247, 246), QColor(244, 199, 195)};
    // Leaves the switch for the return below, which also covers a value outside the enumerators.
    case InvoiceLoginDisplayState::fetchFailed:
        break;
    }
    return {QStringLiteral("状态获取失败"), QStringLiteral("暂时无法获取电子税局登录状态，请重试。"), QStringLiteral("获取失败"),
            QColor(217, 45, 32), QColor(255, 247, 246), QColor(244, 199, 195)};
}

}  // namespace kestrin::finance
