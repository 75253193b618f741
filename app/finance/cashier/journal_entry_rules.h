// The rules of the manual journal entry: the account it starts on, the checks "保存记录" runs, the
// business date-time the two pickers give, and the draft that is sent.
#pragma once

#include "app/finance/cashier/cashier_records.h"

#include <QDateTime>

#include <optional>

namespace kestrin::finance {

struct JournalEntryInput
{
    std::optional<qint64> accountId;
    QString direction = QString::fromLatin1(kDirectionIn);
    QString amountText;
    QString counterparty;
    QString remark;
    QDateTime businessDate;
};

// The message under each field that fails its check.
struct JournalEntryErrors
{
    std::optional<QString> account;
    std::optional<QString> amount;
    std::optional<QString> counterparty;
    std::optional<QString> remark;

    bool any() const { return account || amount || counterparty || remark; }
};

// The given account when it is an enabled one (the choice lists only those; else none, so the user
// picks), without one the first enabled account, else none.
std::optional<qint64> initialEntryAccount(std::optional<qint64> given, const QList<FundAccount> &accounts);
// The typed amount when the shared rule of amounts accepts it and it is above 0 (a part of a cent
// is refused, never rounded away).
std::optional<Money> parseEntryAmount(const QString &text);
JournalEntryErrors checkJournalEntry(const JournalEntryInput &input);
// The chosen day at the picked hour and minute, or at the previous ones when no time was picked;
// seconds 0.
QDateTime entryDateTime(QDate day, std::optional<QTime> picked, const QDateTime &previous);
// The draft of a checked input: trimmed texts, "APPROVED", "MANUAL"; none when a check fails.
std::optional<FundJournalDraft> journalDraft(const JournalEntryInput &input);

}  // namespace kestrin::finance
