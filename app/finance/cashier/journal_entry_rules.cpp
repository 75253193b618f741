#include "app/finance/cashier/journal_entry_rules.h"

#include "app/business/shared/business_values.h"
#include "app/finance/shared/amount_checks.h"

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
    for (const FundAccount &account : accounts)
        if (account.enable)
            return account.id;
    return std::nullopt;
}

namespace {

// A number with a part of a cent ("100.005", "0.001").
bool typedPartOfACent(const std::string &text)
{
    const auto exact = kestrin::ui::Quantity::parse(text);
    return exact && hasPartOfACent(*exact);
}

}  // namespace

std::optional<Money> parseEntryAmount(const QString &text)
{
    const std::string typed = text.trimmed().toStdString();
    if (typedPartOfACent(typed))
        return std::nullopt;
    const std::optional<Money> amount = Money::parse(typed);
    if (!amount || *amount <= Money())
        return std::nullopt;
    return amount;
}

JournalEntryErrors checkJournalEntry(const JournalEntryInput &input)
{
    JournalEntryErrors errors;
    if (!input.accountId)
        errors.account = QStringLiteral("请选择资金账户");
    if (!parseEntryAmount(input.amountText))
        errors.amount = typedPartOfACent(input.amountText.trimmed().toStdString()) ? QString::fromUtf8(kPartOfACentText)
                                                                                   : QStringLiteral("请输入有效金额");
    if (input.counterparty.trimmed().isEmpty())
        errors.counterparty = QStringLiteral("请输入对方名称");
    if (input.remark.trimmed().isEmpty())
        errors.remark = QStringLiteral("请输入摘要或备注");
    return errors;
}

QDateTime entryDateTime(QDate day, std::optional<QTime> picked, const QDateTime &previous)
{
    const QTime time = picked.value_or(previous.time());
    return QDateTime(day, QTime(time.hour(), time.minute(), 0));
}

std::optional<FundJournalDraft> journalDraft(const JournalEntryInput &input)
{
    const std::optional<Money> amount = parseEntryAmount(input.amountText);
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
