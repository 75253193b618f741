// The cashier's records: fund accounts, their figures for a period, fund journals, pages of journals
// and of one account's ledger, and a journal to be created. Read from backend JSON by tolerant
// readers (reading never fails); plus the business-date texts of journals and the account rules the
// cashier screens share (order by type, display name, type label).
#pragma once

#include "app/backend/json_readers.h"
#include "app/ui/format/money.h"

#include <QDateTime>
#include <QList>
#include <QString>

#include <optional>

namespace kestrin::finance {

using kestrin::backend::Json;
using kestrin::ui::Money;

struct FundAccount
{
    qint64 id = 0;
    QString accountCode = QStringLiteral("-");
    QString accountName = QStringLiteral("-");
    QString accountType = QStringLiteral("-");  // "CASH", "BANK", "PLATFORM" or as sent
    QString account;                            // card number, or a platform's login
    QString bankName;
    QString platform;
    bool enable = true;

    bool operator==(const FundAccount &) const = default;
};

// An account with its figures for the period ending at the cut-off date.
struct FundBalanceRow
{
    FundAccount account;
    Money periodOpeningBalance;
    Money periodChangeAmount;
    Money periodEndingBalance;
    Money periodInAmount;
    Money periodOutAmount;

    // The same account and opening balance with these four figures.
    FundBalanceRow withBalanceTotals(Money change, Money ending, Money in, Money out) const;

    bool operator==(const FundBalanceRow &) const = default;
};

inline constexpr const char *kDirectionIn = "IN";
inline constexpr const char *kDirectionOut = "OUT";
inline constexpr const char *kApprovedStatus = "APPROVED";

struct FundJournalEntry
{
    qint64 id = 0;
    qint64 cashAccountId = 0;
    QString journalNo = QStringLiteral("-");
    QString accountCode = QStringLiteral("-");
    QString direction = QString::fromLatin1(kDirectionIn);
    Money amount;                                // positive; the direction gives the sign
    QString businessDate = QStringLiteral("-");  // as sent (see parseFlexibleDate)
    QString counterparty = QStringLiteral("-");
    QString remark;
    QString status = QString::fromLatin1(kApprovedStatus);

    bool operator==(const FundJournalEntry &) const = default;
};

struct FundJournalPage
{
    qint64 total = 0;
    qint64 pageNumber = 0;
    QList<FundJournalEntry> data;
};

struct AccountLedgerRow
{
    QString businessDate = QStringLiteral("-");
    QString remark;
    QString counterparty = QStringLiteral("-");
    Money incomeAmount;
    Money expenseAmount;
    Money balance;  // after this line

    bool operator==(const AccountLedgerRow &) const = default;
};

struct AccountLedgerPage
{
    Money periodIncome;
    Money periodExpense;
    qint64 total = 0;
    qint64 pageNumber = 0;
    QList<AccountLedgerRow> rows;
};

// A journal to be created; its JSON has exactly these keys in this order.
struct FundJournalDraft
{
    qint64 cashAccountId = 0;
    QString direction;
    Money amount;
    QString businessDate;  // yyyy-MM-dd HH:mm:ss
    QString counterparty;
    QString remark;
    QString status;
    QString sourceType;

    Json toJson() const;
};

FundAccount fundAccountFromJson(const Json &object);
FundBalanceRow fundBalanceRowFromJson(const Json &object);
FundJournalEntry fundJournalEntryFromJson(const Json &object);
AccountLedgerRow accountLedgerRowFromJson(const Json &object);
// The records of the list under "data" of a reply; none when it is no list.
QList<FundAccount> fundAccountsFromReply(const Json &reply);
QList<FundBalanceRow> fundBalanceRowsFromReply(const Json &reply);
QList<FundJournalEntry> fundJournalEntriesFromReply(const Json &reply);
// "total", "pageNumber" and "data" at the top level of the reply.
FundJournalPage fundJournalPageFromJson(const Json &reply);
// The ledger object: "page" {total, pageNumber, data}, "periodIncome", "periodExpense".
AccountLedgerPage accountLedgerPageFromJson(const Json &ledger);

// A business-date text as a local date-time: digits are an epoch time (at most ten of them seconds,
// more milliseconds, taken in UTC), else an ISO date or date-time (a zone converts to local time).
// None for blanks, "-", other texts and epoch times beyond the range of dates.
std::optional<QDateTime> parseFlexibleDate(const QString &text);
// yyyy-MM-dd of the parsed date; else the text when not blank; else "-".
QString formatJournalDate(const QString &text);
// yyyy-MM-dd HH:mm of the parsed date; else the text when not blank; else "-".
QString formatJournalDateTime(const QString &text);

// The type trimmed and upper-cased: CASH 0, BANK 1, PLATFORM 2, anything else 3.
int accountTypeRank(const QString &accountType);
// By type rank, then id ascending.
bool compareCashierAccounts(const FundAccount &a, const FundAccount &b);
void sortCashierAccounts(QList<FundAccount> &accounts);
void sortCashierAccounts(QList<FundBalanceRow> &rows);
// The first of name, bank, platform and code that is neither blank nor the reader's "-" (trimmed),
// else "-".
QString accountDisplayName(const FundAccount &account);
// "现金", "银行", "平台" for exactly CASH, BANK, PLATFORM; any other type as it is.
QString accountTypeLabel(const QString &accountType);
// Code · type label [· account] [· bank when it is not the display name].
QString accountSubtitle(const FundAccount &account);
// "accountCode · accountName", as the account choices show an account.
QString accountChoiceText(const FundAccount &account);
// "-" + amount for OUT, else "+" + amount.
QString signedJournalAmount(const FundJournalEntry &entry);

}  // namespace kestrin::finance
