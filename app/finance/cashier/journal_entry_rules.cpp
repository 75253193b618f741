/*
 * Turns the values of the manual entry form into messages per field and, when none is raised, into
 * the draft to send. The check and the draft both start from the same input, and the draft runs
 * the check again itself, so a caller cannot get one from bad input.
 */
#include "app/finance/cashier/journal_entry_rules.h"

#include "app/business/shared/business_values.h"
#include "app/ui/format/typed_number.h"

namespace kestrin::finance {

std::optional<qint64> initialEntryAccount(std::optional<qint64> given, const QList<FundAccount> &accounts)
{
    // The choice lists the enabled accounts only; an account it cannot show is not sent either.
    if (given) {
        for (const FundAccount &account : accounts)
            if (account.enable && account.id == *given)
                return given;
        return std::nullopt;
    }
    // List order decides the default account.
    for (const FundAccount &account : accounts)
        if (account.enable)
            return account.id;
    return std::nullopt;
}

std::optional<Money> parseEntryAmount(const QString &text)
{
    const auto amount = ui::positiveTypedAmount(text);
    return amount ? std::optional<Money>(Money::fromQuantity(*amount)) : std::nullopt;
}

JournalEntryErrors checkJournalEntry(const JournalEntryInput &input)
{
    // Each check runs whatever the others found, so one press can mark several fields.
    JournalEntryErrors errors;
    if (!input.accountId)
        errors.account = QStringLiteral("请选择资金账户");
    if (const QString problem = ui::positiveTypedAmountProblem(input.amountText); !problem.isEmpty())
        errors.amount = problem;
    if (input.counterparty.trimmed().isEmpty())
        errors.counterparty = QStringLiteral("请输入对方名称");
    if (input.remark.trimmed().isEmpty())
        errors.remark = QStringLiteral("请输入摘要或备注");
    return errors;
}

QDateTime entryDateTime(QDate day, std::optional<QTime> picked, const QDateTime &previous)
{
    // With 14:35:20 before and no time picked, the result is 14:35:00 on the chosen day.
    const QTime time = picked.value_or(previous.time());
    return QDateTime(day, QTime(time.hour(), time.minute(), 0));
}

std::optional<FundJournalDraft> journalDraft(const JournalEntryInput &input)
{
    const std::optional<Money> amount = parseEntryAmount(input.amountText);
    // This guards both dereferences below: no errors means accountId is set, and amount is tested
    // itself because its message comes from a separate function.
    if (checkJournalEntry(input).any() || !amount)
        return std::nullopt;
    FundJournalDraft draft;
    draft.cashAccountId = *input.accountId;
    draft.direction = input.direction;
    draft.amount = *amount;
    draft.businessDate = kestrin::business::formatDateTimeYmdHms(input.businessDate);
    draft.counterparty = input.counterparty.trimmed();
    draft.remark = input.remark.trimmed();
    draft.status = QString::fromLatin1(kApprovedStatus);
    draft.sourceType = QStringLiteral("MANUAL");
    return draft;
}

}  // namespace kestrin::finance
