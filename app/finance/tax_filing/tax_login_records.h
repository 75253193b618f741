// The enterprise tax login: the subject's tax-bureau accounts, the default filing account, the
// login steps' replies, the texts shown for them, and the access summary of a session.
#pragma once

#include "app/finance/tax_filing/filing_records.h"

#include <QList>
#include <QString>

#include <exception>
#include <optional>

namespace kestrin::finance::tax_filing {

// A number (fraction dropped) or a text holding a whole number; 0 otherwise.
qint64 readAccountId(const Json &value);

struct TaxLoginAccount
{
    qint64 accountId = 0;
    QString loginAccountMasked = QStringLiteral("未显示");
    QString identityType;
    QString loginChannel = QStringLiteral("MANUAL");   // upper-cased
    QString sessionStatus = QStringLiteral("UNKNOWN");  // upper-cased

    QString resultMessage;

    static TaxLoginAccount fromJson(const Json &map);
    bool operator==(const TaxLoginAccount &) const = default;
};

struct TaxLoginOverview
{
    QString enterpriseName = QStringLiteral("当前企业");
    QString taxpayerNum;
    QList<TaxLoginAccount> accounts;  // ids above 0 only, in reply order

    static TaxLoginOverview fromJson(const Json &map);
    bool operator==(const TaxLoginOverview &) const = default;
};

// The reply of the login-status check and of the login-cache check.
struct TaxLoginCheckResult
{
    bool valid = false;
    QString message;

    static TaxLoginCheckResult fromJson(const Json &map);
};

struct LoginQrCode
{
    QString qrCode;
    QString message;

    static LoginQrCode fromJson(const Json &map);
};

// The reply of the QR status, the SMS sending and the SMS submission.
struct TaxLoginStepResult
{
    bool loggedIn = false;
    QString message;

    static TaxLoginStepResult fromJson(const Json &map);
};

// The first entry of the assignments list that is the default TAX_FILING account with an id.
std::optional<qint64> defaultTaxAccountIdOf(const QList<Json> &assignments);

bool isManagedAccount(const TaxLoginAccount &account);
bool isAccountLoginValid(const TaxLoginAccount &account);
QString identityTypeLabel(const QString &identityType);

// userErrorText, or the pointer to the login button when the platform lacks a default account.
QString loginErrorText(std::exception_ptr error);
bool isQrExpiredMessage(const QString &text);
// Four to eight ASCII digits after trimming.
bool isValidSmsCode(const QString &code);

bool isSessionLoggedIn(const FiscoraSession &session);
bool isSessionLoggedOut(const FiscoraSession &session);
TaxAccessCheck accessCheckFromFlag(const QString &message, bool ready, bool shared = false);
FilingBusinessAccess fallbackBusinessAccess(bool loggedIn);
int readyCheckCount(const FilingBusinessAccess &access);
bool hasReadyCheck(const FilingBusinessAccess &access);
bool isRefreshJobFailed(const FilingRefreshJob &job);

}  // namespace kestrin::finance::tax_filing
