// The login panel's pure rules: whether the account needs a login, which display state, which
// login method and which auth QR type a status calls for, and the account's display name.
#pragma once

#include "app/finance/red_invoice/login/tax_bureau_login_records.h"
#include "app/ui/app_enums.h"

#include <QColor>

namespace kestrin::finance {

using ui::feature_local::InvoiceLoginDisplayState;

// What the rules look at: the account, the last status read and the last failed read's text.
struct TaxBureauLoginFacts
{
    SellerTaxAccount account;
    std::optional<TaxBureauLoginStatus> status;
    std::optional<QString> statusErrorText;
};

inline const QString kLoginMethodChooser = QStringLiteral("login-methods");
inline const QString kLoginMethodQrCode = QStringLiteral("qrcode");
inline const QString kLoginMethodSms = QStringLiteral("sms");

// The trimmed, lower-cased text names an expiry: "失效", "过期", "expired" or "invalid".
bool textSignalsExpiry(const QString &text);
bool loginNeedsAction(const TaxBureauLoginFacts &facts);
bool isLoginStatusExpired(const TaxBureauLoginFacts &facts);
InvoiceLoginDisplayState loginDisplayState(const TaxBureauLoginFacts &facts);
// "qrcode", "sms" or none.
std::optional<QString> loginMethodFromStatus(const TaxBureauLoginStatus &status);
// "login-methods", "qrcode", "sms" or none.
std::optional<QString> currentLoginMethod(const TaxBureauLoginFacts &facts);
// "1", "0" or none: the authType of an auth QR request.
std::optional<QString> authQrCodeType(const std::optional<TaxBureauLoginStatus> &status);
// Seller name, account name, account number, taxpayer number: the first filled, else "-".
QString taxAccountDisplayName(const SellerTaxAccount &account);

struct LoginDisplayLook
{
    QString title;
    QString description;
    QString chip;
    QColor chipColor;
    QColor background;
    QColor border;
};
LoginDisplayLook loginDisplayLook(InvoiceLoginDisplayState state);

}  // namespace kestrin::finance
