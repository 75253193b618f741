/*
 * Works out what a form says about the contract linked to a project or order. Raw contract and
 * approval records are reduced to LinkedContractFacts, and LinkedContractChoice judges from those
 * facts whether the contract permits going on. The warning builders then phrase the same facts as
 * one sentence for the wide form or as two lines for the compact one. They do not call usable()
 * themselves, so a caller should ask it first.
 */
#include "app/business/sales/forms/linked_contract.h"

#include "app/business/shared/receivable_plans.h"

namespace kestrin::business {

// A name under either field beats both codes; the label is empty only when all four fields are
// blank.
QString partyOptionLabel(const Json &record)
{
    const QString name = firstNonBlank({readMapField(record, "partyName"), readMapField(record, "name")});
    return !name.isEmpty() ? name : firstNonBlank({readMapField(record, "partyCode"), readMapField(record, "code")});
}

// Name "A" with number "B" gives "A（B）"; if one is missing, the other stands alone without
// brackets.
QString contractOptionLabel(const Json &record)
{
    const QString name = firstNonBlank({readMapField(record, "contractName"), readMapField(record, "name")});
    const QString number = firstNonBlank({readMapField(record, "contractNo"), readMapField(record, "code")});
    if (name.isEmpty())
        return number;
    return number.isEmpty() ? name : name + QStringLiteral("（") + number + QStringLiteral("）");
}

// Codes 2 to 4 have fixed wording that overrides the record's own text. Any other code, or one
// that does not parse, shows the record's text, and 未审核 if that is blank.
QString contractApprovalText(const Json &approvalRecord)
{
    if (!approvalRecord.is_object() || approvalRecord.empty())
        return QStringLiteral("未审核");
    const Json status = readMapField(approvalRecord, "approvalStatus");
    switch (parseIntOrNull(readMapField(status, "code")).value_or(0)) {
    case 2:
        return QStringLiteral("审核中");
    case 3:
        return QStringLiteral("已审核通过");
    case 4:
        return QStringLiteral("审核未通过");
    default:
        break;
    }
    const QString value = trimmedText(readMapField(status, "value"));
    return value.isEmpty() ? QStringLiteral("未审核") : value;
}

// The comparison is strict, so a contract is still valid on its expiry day. A date that does not
// parse counts as not expired.
bool isContractExpired(const QString &expireDate, const QDate &today)
{
    const std::optional<QDate> date = parseFormDate(expireDate.trimmed());
    return date && *date < today;
}

LinkedContractFacts LinkedContractFacts::fromRecords(const Json &contract, const Json &approval)
{
    LinkedContractFacts facts;
    const Json status = readMapField(contract, "status");
    facts.statusCode = parseIntOrNull(readMapField(status, "code"));
    facts.statusText = trimmedText(readMapField(status, "value"));
    const QString expire = trimmedText(readMapField(contract, "expireDate"));
    // Left unset when blank, which the expiry warning later shows as "-".
    if (!expire.isEmpty())
        facts.expireDate = expire;
    facts.approvalLabel = contractApprovalText(approval);
    return facts;
}

// Without a linked contract there is nothing to hold the document back. Otherwise both conditions
// must hold, and an unset statusCode never equals 3. The approval label plays no part.
bool LinkedContractChoice::usable() const
{
    if (!hasContract || !contractId)
        return true;
    return facts.statusCode == 3 && !expired();
}

QString LinkedContractChoice::statusWord() const
{
    if (!facts.statusText.trimmed().isEmpty())
        return facts.statusText;
    return expired() ? QStringLiteral("执行中") : QStringLiteral("未生效");
}

namespace {

// Ends inside an open bracket; each caller must supply the closing one with its own continuation.
QString linkedContractExpiryOpening(const LinkedContractChoice &choice)
{
    return QStringLiteral("关联合同已过有效期（截至：") + choice.facts.expireDate.value_or(QStringLiteral("-"));
}

QString linkedContractStatusLine(const LinkedContractChoice &choice)
{
    return QStringLiteral("当前合同状态：") + choice.statusWord() + QStringLiteral("；审批状态：") +
           choice.facts.approvalLabel;
}

}  // namespace

QString wideContractWarning(const LinkedContractChoice &choice)
{
    const QString opening = choice.expired() ? linkedContractExpiryOpening(choice) + QStringLiteral("）")
                                             : QStringLiteral("关联合同尚未进入可执行状态");
    return opening + QStringLiteral("；") + linkedContractStatusLine(choice);
}

// Expiry is tested first, so an expired contract gets the renewal advice whatever its status. The
// second line is the same for both document kinds.
QPair<QString, QString> compactContractWarning(const LinkedContractChoice &choice, LinkedDocument document)
{
    const bool project = document == LinkedDocument::project;
    QString first;
    if (choice.expired())
        first = linkedContractExpiryOpening(choice) +
                (project ? QStringLiteral("），可先保存项目草稿，但继续推进前需先处理合同续签、结项或关闭。")
                         : QStringLiteral("），可先保存订单草稿，但继续推进前需先处理合同续签、结项或关闭。"));
    else
        first = project ? QStringLiteral("挂合同的项目必须先等合同审批通过并进入执行中，才能继续推进项目。")
                        : QStringLiteral("本订单已关联合同，请先完成合同审批并使其进入执行中，再继续推进订单。");
    return {first, linkedContractStatusLine(choice)};
}

}  // namespace kestrin::business
