#include "app/finance/cashier/cashier_records.h"

#include "app/finance/spending/spend_records.h"
#include "app/ui/format/amount_format.h"
#include "app/ui/format/date_format.h"

#include <QRegularExpression>

#include <algorithm>

namespace kestrin::finance {

using kestrin::backend::jsonAt;

namespace {

const Json &cashierObject(const Json &value)
{
    static const Json empty = Json::object();
    return value.is_object() ? value : empty;
}

qint64 cashierInteger(const Json &object, std::string_view key) { return kestrin::backend::readJsonInt(jsonAt(object, key), 0); }
Money cashierMoney(const Json &object, std::string_view key) { return spendDecimal(jsonAt(object, key)); }

template <typename Record, typename Reader>
QList<Record> cashierListUnderData(const Json &reply, Reader read)
{
    QList<Record> records;
    const Json &data = jsonAt(reply, "data");
    if (data.is_array())
        for (const Json &element : data)
            records.append(read(element));
    return records;
}

// The epoch range of dates either way, in milliseconds.
constexpr qint64 kEpochLimitMs = 8'640'000'000'000'000;

}  // namespace

FundBalanceRow FundBalanceRow::withBalanceTotals(Money change, Money ending, Money in, Money out) const
{
    FundBalanceRow row = *this;
    row.periodChangeAmount = change;
    row.periodEndingBalance = ending;
    row.periodInAmount = in;
    row.periodOutAmount = out;
    return row;
}

Json FundJournalDraft::toJson() const
{
    Json body = Json::object();
    body["cashAccountId"] = cashAccountId;
    body["direction"] = direction.toStdString();
    body["amount"] = amount.toJson();
    body["businessDate"] = businessDate.toStdString();
    body["counterparty"] = counterparty.toStdString();
    body["remark"] = remark.toStdString();
    body["status"] = status.toStdString();
    body["sourceType"] = sourceType.toStdString();
    return body;
}

FundAccount fundAccountFromJson(const Json &element)
{
    const Json &object = cashierObject(element);
    FundAccount account;
    account.id = cashierInteger(object, "id");
    account.accountCode = spendText(object, "accountCode", QStringLiteral("-"));
    account.accountName = spendText(object, "accountName", QStringLiteral("-"));
    account.accountType = spendText(object, "accountType", QStringLiteral("-"));
    account.account = spendText(object, "account", QString());
    account.bankName = spendText(object, "bankName", QString());
    account.platform = spendText(object, "platform", QString());
    account.enable = kestrin::backend::readJsonBool(jsonAt(object, "enable"), true);
    return account;
}

FundBalanceRow fundBalanceRowFromJson(const Json &element)
{
    const Json &object = cashierObject(element);
    FundBalanceRow row;
    row.account = fundAccountFromJson(object);
    row.periodOpeningBalance = cashierMoney(object, "periodOpeningBalance");
    row.periodChangeAmount = cashierMoney(object, "periodChangeAmount");
    row.periodEndingBalance = cashierMoney(object, "periodEndingBalance");
    row.periodInAmount = cashierMoney(object, "periodInAmount");
    row.periodOutAmount = cashierMoney(object, "periodOutAmount");
    return row;
}

FundJournalEntry fundJournalEntryFromJson(const Json &element)
{
    const Json &object = cashierObject(element);
    FundJournalEntry entry;
    entry.id = cashierInteger(object, "id");
    entry.cashAccountId = cashierInteger(object, "cashAccountId");
    entry.journalNo = spendText(object, "journalNo", QStringLiteral("-"));
    entry.accountCode = spendText(object, "accountCode", QStringLiteral("-"));
    entry.direction = spendText(object, "direction", QString::fromLatin1(kDirectionIn));
    entry.amount = cashierMoney(object, "amount");
    entry.businessDate = spendText(object, "businessDate", QStringLiteral("-"));
    entry.counterparty = spendText(object, "counterparty", QStringLiteral("-"));
    entry.remark = spendText(object, "remark", QString());
    entry.status = spendText(object, "status", QString::fromLatin1(kApprovedStatus));
    return entry;
}

AccountLedgerRow accountLedgerRowFromJson(const Json &element)
{
    const Json &object = cashierObject(element);
    AccountLedgerRow row;
    row.businessDate = spendText(object, "businessDate", QStringLiteral("-"));
    row.remark = spendText(object, "remark", QString());
    row.counterparty = spendText(object, "counterparty", QStringLiteral("-"));
    row.incomeAmount = cashierMoney(object, "incomeAmount");
    row.expenseAmount = cashierMoney(object, "expenseAmount");
    row.balance = cashierMoney(object, "balance");
    return row;
}

QList<FundAccount> fundAccountsFromReply(const Json &reply)
{
    return cashierListUnderData<FundAccount>(reply, fundAccountFromJson);
}

QList<FundBalanceRow> fundBalanceRowsFromReply(const Json &reply)
{
    return cashierListUnderData<FundBalanceRow>(reply, fundBalanceRowFromJson);
}

QList<FundJournalEntry> fundJournalEntriesFromReply(const Json &reply)
{
    return cashierListUnderData<FundJournalEntry>(reply, fundJournalEntryFromJson);
}

FundJournalPage fundJournalPageFromJson(const Json &reply)
{
    FundJournalPage page;
    page.total = cashierInteger(reply, "total");
    page.pageNumber = cashierInteger(reply, "pageNumber");
    page.data = fundJournalEntriesFromReply(reply);
    return page;
}

AccountLedgerPage accountLedgerPageFromJson(const Json &ledger)
{
    const Json &object = cashierObject(ledger);
    const Json &page = cashierObject(jsonAt(object, "page"));
    AccountLedgerPage result;
    result.periodIncome = cashierMoney(object, "periodIncome");
    result.periodExpense = cashierMoney(object, "periodExpense");
    result.total = cashierInteger(page, "total");
    result.pageNumber = cashierInteger(page, "pageNumber");
    result.rows = cashierListUnderData<AccountLedgerRow>(page, accountLedgerRowFromJson);
    return result;
}

std::optional<QDateTime> parseFlexibleDate(const QString &text)
{
    const QString trimmed = text.trimmed();
    if (trimmed.isEmpty() || trimmed == QLatin1String("-"))
        return std::nullopt;
    static const QRegularExpression integer(QStringLiteral("^-?\\d+$"));
    if (integer.match(trimmed).hasMatch()) {
        const std::optional<qint64> value = kestrin::backend::parseDecimalInteger(trimmed);
        if (!value)
            return std::nullopt;  // beyond 64 bits: no date
        const qint64 ms = trimmed.size() <= 10 ? *value * 1000 : *value;
        if (ms > kEpochLimitMs || ms < -kEpochLimitMs)
            return std::nullopt;
        return QDateTime::fromMSecsSinceEpoch(ms, Qt::UTC).toLocalTime();
    }
    const std::optional<QDateTime> parsed = kestrin::ui::parseDateTimeText(trimmed);
    if (!parsed)
        return std::nullopt;
    return parsed->toLocalTime();
}

namespace {

QString journalTextOrDash(const QString &text)
{
    return text.trimmed().isEmpty() ? QStringLiteral("-") : text;
}

}  // namespace

QString formatJournalDate(const QString &text)
{
    if (const auto parsed = parseFlexibleDate(text))
        return kestrin::ui::formatDateYmd(*parsed);
    return journalTextOrDash(text);
}

QString formatJournalDateTime(const QString &text)
{
    if (const auto parsed = parseFlexibleDate(text))
        return kestrin::ui::formatDateTimeMinutes(*parsed);
    return journalTextOrDash(text);
}

int accountTypeRank(const QString &accountType)
{
    const QString type = accountType.trimmed().toUpper();
    if (type == QLatin1String("CASH"))
        return 0;
    if (type == QLatin1String("BANK"))
        return 1;
    if (type == QLatin1String("PLATFORM"))
        return 2;
    return 3;
}

bool compareCashierAccounts(const FundAccount &a, const FundAccount &b)
{
    const int rankA = accountTypeRank(a.accountType);
    const int rankB = accountTypeRank(b.accountType);
    if (rankA != rankB)
        return rankA < rankB;
    return a.id < b.id;
}

void sortCashierAccounts(QList<FundAccount> &accounts)
{
    std::stable_sort(accounts.begin(), accounts.end(), compareCashierAccounts);
}

void sortCashierAccounts(QList<FundBalanceRow> &rows)
{
    std::stable_sort(rows.begin(), rows.end(),
                     [](const FundBalanceRow &a, const FundBalanceRow &b) { return compareCashierAccounts(a.account, b.account); });
}

QString accountDisplayName(const FundAccount &account)
{
    // "-" is what the reader puts in place of a missing name or code: the next text is shown then.
    const auto filled = [](const QString &text) { return text.trimmed() == QLatin1String("-") ? QString() : text; };
    return kestrin::backend::firstFilledText(
        {filled(account.accountName), filled(account.bankName), filled(account.platform), filled(account.accountCode)},
        QStringLiteral("-"));
}

QString accountTypeLabel(const QString &accountType)
{
    if (accountType == QLatin1String("CASH"))
        return QStringLiteral("现金");
    if (accountType == QLatin1String("BANK"))
        return QStringLiteral("银行");
    if (accountType == QLatin1String("PLATFORM"))
        return QStringLiteral("平台");
    return accountType;
}

QString accountSubtitle(const FundAccount &account)
{
    QStringList parts{account.accountCode, accountTypeLabel(account.accountType)};
    if (!account.account.trimmed().isEmpty())
        parts.append(account.account);
    if (!account.bankName.trimmed().isEmpty() && account.bankName != accountDisplayName(account))
        parts.append(account.bankName);
    return parts.join(QStringLiteral(" · "));
}

QString accountChoiceText(const FundAccount &account)
{
    return account.accountCode + QStringLiteral(" · ") + account.accountName;
}

QString signedJournalAmount(const FundJournalEntry &entry)
{
    const bool out = entry.direction == QLatin1String(kDirectionOut);
    return (out ? QStringLiteral("-") : QStringLiteral("+")) + kestrin::ui::formatAmount(entry.amount);
}

}  // namespace kestrin::finance
