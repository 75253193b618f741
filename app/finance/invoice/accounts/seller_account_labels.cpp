/*
 * Turns the codes and flags of an account or a returned login status into labels and colours, and
 * picks the account to log in first. Label and colour come from one shared mapping, so the two
 * agree for the same record; the account and status variants differ in the grey they hand in for
 * codes the mapping does not know. The functions keep no state and work from their arguments.
 */
#include "app/finance/invoice/accounts/seller_account_labels.h"

#include "app/finance/red_invoice/login/tax_bureau_login_rules.h"

namespace kestrin::finance {

namespace {

const QColor kGreen(0x2E, 0x7D, 0x32);
const QColor kRed(0xE5, 0x39, 0x35);
const QColor kAmber(0xF5, 0x7C, 0x00);

struct LoginLook
{
    QString label;
    QColor color;
};

// The order decides: a known good or expired code wins over needAction, which counts only for the
// codes left over. "SUCCESS" with the flag set is still green, while an empty or unknown code is
// amber with the flag and "已登录" in the caller's grey without it. Trimming and upper case come
// first, so " valid " matches too.
LoginLook loginLook(const QString &rawCode, bool needAction, const QColor &otherGrey)
{
    const QString code = rawCode.trimmed().toUpper();
    if (code == QLatin1String("SUCCESS") || code == QLatin1String("AUTHED") || code == QLatin1String("VALID") || code == QLatin1String("0"))
        return {QStringLiteral("已登录"), kGreen};
    if (code == QLatin1String("EXPIRED") || code == QLatin1String("INVALID"))
        return {QStringLiteral("登录失效"), kRed};
    if (code == QLatin1String("PENDING") || code == QLatin1String("2") || needAction)
        return {QStringLiteral("未登录"), kAmber};
    return {QStringLiteral("已登录"), otherGrey};
}

const QColor kAccountGrey(0x98, 0xA2, 0xB3);
const QColor kStatusGrey(0x66, 0x70, 0x85);

bool isPreferred(const SellerTaxAccount &account) { return account.taxFilingDefaultAccount || account.sharedServiceAccount; }

}  // namespace

QString accountLoginLabel(const SellerTaxAccount &account)
{
    return loginLook(account.authStatus, account.authNeedAction, kAccountGrey).label;
}

QColor accountLoginColor(const SellerTaxAccount &account)
{
    return loginLook(account.authStatus, account.authNeedAction, kAccountGrey).color;
}

QString statusLoginLabel(const TaxBureauLoginStatus &status)
{
    return loginLook(status.authStatusCode, status.needAction, kStatusGrey).label;
}

QColor statusLoginColor(const TaxBureauLoginStatus &status)
{
    return loginLook(status.authStatusCode, status.needAction, kStatusGrey).color;
}

QString accountActionLabel(const SellerTaxAccount &account)
{
    // The flag goes first: without it the texts are not searched for signs of expiry at all.
    if (!account.authNeedAction)
        return QStringLiteral("查看登录状态");
    return textSignalsExpiry(QStringList{account.authStatus, account.loginAuthStatus, account.authActionHint}.join(QLatin1Char(' ')))
               ? QStringLiteral("重新登录")
               : QStringLiteral("去登录");
}

QString bindingLabel(const SellerTaxAccount &account)
{
    // Case and outer blanks do not matter for the two known values; another value is returned
    // trimmed but in its own case.
    const QString value = account.bindStatus.trimmed();
    if (value.toUpper() == QLatin1String("BOUND"))
        return QStringLiteral("已绑定");
    if (value.toUpper() == QLatin1String("UNBOUND"))
        return QStringLiteral("未绑定");
    return value.isEmpty() ? QStringLiteral("-") : value;
}

QString rememberedStatusNote(const TaxBureauLoginStatus &status)
{
    if (!status.needAction)
        return QStringLiteral("当前账号可继续开票。");
    const QStringList texts{status.authStatusCode, status.authStatusText, status.loginAuthStatusCode, status.loginAuthStatusText,
                            status.actionHint};
    return textSignalsExpiry(texts.join(QLatin1Char(' '))) ? QStringLiteral("登录状态已失效，请重新登录。")
                                                           : QStringLiteral("尚未登录电子税局，请先登录。");
}

// The list page files remembered statuses under this key. The bar keeps "12" with "3" apart from
// "1" with "23".
QString accountStatusKey(const SellerTaxAccount &account) { return account.taxpayerNum + QLatin1Char('|') + account.accountNo; }

std::optional<SellerTaxAccount> autoLoginTarget(const QList<SellerTaxAccount> &accounts)
{
    if (accounts.isEmpty())
        return std::nullopt;
    // Each rule runs over the whole list before the next is tried. If the first account is
    // preferred but needs nothing and the second needs action, the second is taken. Within a rule,
    // list order decides.
    for (const auto &matches : std::initializer_list<std::function<bool(const SellerTaxAccount &)>>{
             [](const SellerTaxAccount &a) { return isPreferred(a) && a.authNeedAction; },
             [](const SellerTaxAccount &a) { return a.authNeedAction; },
             [](const SellerTaxAccount &a) { return isPreferred(a); }})
        for (const SellerTaxAccount &account : accounts)
            if (matches(account))
                return account;
    return accounts.first();
}

}  // namespace kestrin::finance
