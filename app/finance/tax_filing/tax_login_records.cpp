/*
 * Turns the JSON replies about the tax login into plain records and answers questions about them.
 * Each account's channel and status are upper-cased while parsing, which lets the account
 * predicates compare exactly. Ids pass through readAccountId, whose 0 means no usable id, and both
 * callers that collect or search accounts drop such entries. The session helpers work on a
 * FiscoraSession's status text instead, and a single logged-in flag is enough to build a fallback
 * access summary.
 */
#include "app/finance/tax_filing/tax_login_records.h"

#include "app/backend/user_error_text.h"

#include <QRegularExpression>

#include <cmath>

namespace kestrin::finance::tax_filing {

using kestrin::backend::jsonAt;

// Null, booleans, lists and objects match no branch and give 0, so a caller cannot tell a missing
// id from a real 0.
qint64 readAccountId(const Json &value)
{
    if (value.is_number_integer() || value.is_number_unsigned())
        return kestrin::backend::readIntValue(value).value_or(0);
    if (value.is_number_float()) {
        // Truncation goes toward zero: 12.9 gives 12. The bound below stays under the qint64
        // maximum of about 9.22e18, because converting a double outside the range is undefined.
        const double number = std::trunc(value.get<double>());
        return std::isfinite(number) && std::abs(number) < 9.0e18 ? qint64(number) : 0;
    }
    if (value.is_string()) {
        bool ok = false;
        // " 42 " gives 42, while "42.0" or a number too large for qint64 clears ok and gives 0.
        const qint64 parsed = QString::fromStdString(value.get<std::string>()).trimmed().toLongLong(&ok);
        return ok ? parsed : 0;
    }
    return 0;
}

TaxLoginAccount TaxLoginAccount::fromJson(const Json &map)
{
    TaxLoginAccount account;
    account.accountId = readAccountId(jsonAt(map, "accountId"));
    account.loginAccountMasked = readText(map, "loginAccountMasked", account.loginAccountMasked);
    account.identityType = readText(map, "identityType");
    // The struct's initial value serves as the fallback, so a default is changed in the header
    // alone.
    account.loginChannel = readText(map, "loginChannel", account.loginChannel).toUpper();
    account.sessionStatus = readText(map, "sessionStatus", account.sessionStatus).toUpper();
    account.resultMessage = readText(map, "resultMessage");
    return account;
}

TaxLoginOverview TaxLoginOverview::fromJson(const Json &map)
{
    TaxLoginOverview overview;
    overview.enterpriseName = readText(map, "enterpriseName", overview.enterpriseName);
    overview.taxpayerNum = readText(map, "taxpayerNum");
    for (const Json &entry : asJsonMapList(jsonAt(map, "accounts"))) {
        TaxLoginAccount account = TaxLoginAccount::fromJson(entry);
        // Drops unreadable ids (0) and negative ones; duplicates stay.
        if (account.accountId > 0)
            overview.accounts.append(std::move(account));
    }
    return overview;
}

TaxLoginCheckResult TaxLoginCheckResult::fromJson(const Json &map)
{
    return TaxLoginCheckResult{readFlag(map, "valid"), readText(map, "message")};
}

LoginQrCode LoginQrCode::fromJson(const Json &map)
{
    return LoginQrCode{readText(map, "qrCode"), readText(map, "message")};
}

TaxLoginStepResult TaxLoginStepResult::fromJson(const Json &map)
{
    return TaxLoginStepResult{readFlag(map, "loggedIn"), readText(map, "message")};
}

std::optional<qint64> defaultTaxAccountIdOf(const QList<Json> &assignments)
{
    for (const Json &entry : assignments) {
        const qint64 id = readAccountId(jsonAt(entry, "accountId"));
        // The id test belongs to the match: a default entry without a usable id does not end the
        // search, and a later one can still win.
        if (readText(entry, "serviceType").toUpper() == QLatin1String("TAX_FILING") && readFlag(entry, "defaultAssignment")
            && id > 0)
            return id;
    }
    return std::nullopt;
}

bool isManagedAccount(const TaxLoginAccount &account)
{
    // Either field is enough: channel MANUAL with status MANAGED is managed too.
    return account.loginChannel == QLatin1String("MANAGED") || account.sessionStatus == QLatin1String("MANAGED");
}

bool isAccountLoginValid(const TaxLoginAccount &account)
{
    // A managed account counts as valid whatever its session status says, even UNKNOWN.
    return isManagedAccount(account) || account.sessionStatus == QLatin1String("VALID");
}

QString identityTypeLabel(const QString &identityType)
{
    const QString type = identityType.trimmed();
    const QString upper = type.toUpper();
    static const std::pair<QStringList, const char *> labels[] = {
        {{QStringLiteral("LEGAL"), QStringLiteral("LEGAL_PERSON"), QStringLiteral("FR")}, "法定代表人"},
        {{QStringLiteral("FINANCE"), QStringLiteral("FINANCE_MANAGER"), QStringLiteral("CWFZR")}, "财务负责人"},
        {{QStringLiteral("TAX"), QStringLiteral("TAX_AGENT"), QStringLiteral("BSY")}, "办税员"},
    };
    // " fr " is found as FR. An unlisted type comes back trimmed but in its own case, and a blank
    // one gets the general label.
    for (const auto &[values, label] : labels) {
        if (values.contains(upper))
            return QString::fromUtf8(label);
    }
    return type.isEmpty() ? QStringLiteral("办税人员") : type;
}

QString loginErrorText(std::exception_ptr error)
{
    const QString text = kestrin::backend::userErrorText(error);
    // Recognised by a piece of the message text, so a reworded message would be shown unchanged.
    if (text.contains(QStringLiteral("尚未指定报税默认账号")))
        return QStringLiteral("企业税尚未设置默认办税账号，请点击“登录”完成账号选择或配置");
    return text;
}

// Word order matters: "二维码已过期" matches the first alternative and "请重新获取二维码" the second, but
// "已过期的二维码" matches neither.
bool isQrExpiredMessage(const QString &text)
{
    // "." of a QRegularExpression never matches a line break, so a match stays within one line.
    static const QRegularExpression pattern(
        QStringLiteral("(二维码|任务).*(过期|失效|无效|超时)|请.*(重新生成|重新获取).*二维码"));
    const QString trimmed = text.trimmed();
    return !trimmed.isEmpty() && pattern.match(trimmed).hasMatch();
}

bool isValidSmsCode(const QString &code)
{
    static const QRegularExpression pattern(QStringLiteral("^[0-9]{4,8}$"));
    // Only the tested copy is trimmed; a caller that sends the code on must trim it itself.
    return pattern.match(code.trimmed()).hasMatch();
}

bool isSessionLoggedIn(const FiscoraSession &session)
{
    static const QStringList values = {QStringLiteral("valid"), QStringLiteral("active"), QStringLiteral("logged_in"),
                                       QStringLiteral("logged-in"), QStringLiteral("success")};
    // The comparison is case-sensitive and expects lower case, unlike the account statuses above.
    return values.contains(session.loginStatus);
}

// Not the negation of isSessionLoggedIn: an empty or unlisted status is false in both.
bool isSessionLoggedOut(const FiscoraSession &session)
{
    static const QStringList values = {QStringLiteral("invalid"), QStringLiteral("expired"),
                                       QStringLiteral("not_logged_in"), QStringLiteral("not-logged-in")};
    return values.contains(session.loginStatus);
}

TaxAccessCheck accessCheckFromFlag(const QString &message, bool ready, bool shared)
{
    TaxAccessCheck check;
    // Not ready means unknown, still to be checked, rather than invalid.
    check.status = ready ? QStringLiteral("VALID") : QStringLiteral("UNKNOWN");
    check.statusLabel = ready ? QStringLiteral("有效") : QStringLiteral("待检测");
    check.ready = ready;
    check.shared = shared;
    check.message = message;
    return check;
}

// With true, two of the three checks are ready; with false, none is, as the individual income tax
// check never is here.
FilingBusinessAccess fallbackBusinessAccess(bool loggedIn)
{
    FilingBusinessAccess access;
    access.enterpriseTaxAccess = accessCheckFromFlag(
        loggedIn ? QStringLiteral("企业税登录有效") : QStringLiteral("企业税登录状态待检测"), loggedIn);
    access.individualIncomeTaxAccess = accessCheckFromFlag(QStringLiteral("个税账号状态待读取"), false);
    access.socialSecurityAccess = accessCheckFromFlag(QStringLiteral("广东社保复用电子税务局登录"), loggedIn, true);
    return access;
}

int readyCheckCount(const FilingBusinessAccess &access)
{
    return int(access.enterpriseTaxAccess.ready) + int(access.individualIncomeTaxAccess.ready)
           + int(access.socialSecurityAccess.ready);
}

bool hasReadyCheck(const FilingBusinessAccess &access)
{
    return readyCheckCount(access) > 0;
}

bool isRefreshJobFailed(const FilingRefreshJob &job)
{
    return job.status == QLatin1String("FAILED");
}

}  // namespace kestrin::finance::tax_filing
