#include "app/approval/start/start_definition_routing.h"

#include <QRegularExpression>

namespace kestrin::approval {

QString normalizeDefinitionText(const QString &text)
{
    static const QRegularExpression whiteSpace(QStringLiteral("\\s+"));
    QString normalized = text;
    normalized.remove(whiteSpace);
    normalized.replace(QStringLiteral("（"), QStringLiteral("(")).replace(QStringLiteral("）"), QStringLiteral(")"));
    return normalized.toLower();
}

bool isPreApplyDefinition(const WorkflowDefinition &definition)
{
    if (definition.code.trimmed().toLower().startsWith(QStringLiteral("biz-pre-apply-")))
        return true;
    const QString name = normalizeDefinitionText(definition.name);
    return name.contains(QStringLiteral("事前申请")) || name.contains(QStringLiteral("事前审批"));
}

std::optional<QString> preApplyTypeOfDefinitionCode(const QString &code)
{
    static const std::pair<const char *, const char *> types[] = {
        {"biz-pre-apply-leave-approval", "LEAVE"},       {"biz-pre-apply-overtime-approval", "OVERTIME"},
        {"biz-pre-apply-travel-approval", "TRAVEL"},     {"biz-pre-apply-car-use-approval", "CAR_USE"},
        {"biz-pre-apply-seal-use-approval", "SEAL_USE"}, {"biz-pre-apply-purchase-approval", "PURCHASE"},
    };
    const QString key = code.trimmed().toLower();
    for (const auto &[definitionCode, type] : types) {
        if (key == QLatin1String(definitionCode))
            return QString::fromLatin1(type);
    }
    return std::nullopt;
}

std::optional<FinanceSpendScene> financeSceneOfDefinition(const WorkflowDefinition &definition)
{
    const QString code = definition.code.trimmed().toLower();
    if (code == QLatin1String("fin-personal-advance-approval"))
        return FinanceSpendScene::personalAdvance;
    if (code == QLatin1String("fin-payment-request-approval"))
        return FinanceSpendScene::paymentRequest;
    if (code == QLatin1String("fin-expense-reimbursement-approval"))
        return FinanceSpendScene::expenseReimbursement;
    const QString name = normalizeDefinitionText(definition.name);
    if (name.contains(QStringLiteral("个人借支")))
        return FinanceSpendScene::personalAdvance;
    if (name.contains(QStringLiteral("付款申请")))
        return FinanceSpendScene::paymentRequest;
    if (name.contains(QStringLiteral("费用报销")))
        return FinanceSpendScene::expenseReimbursement;
    return std::nullopt;
}

QList<WorkflowDefinitionGroup> filterLaunchableGroups(const QList<WorkflowDefinitionGroup> &groups)
{
    QList<WorkflowDefinitionGroup> launchable;
    for (const WorkflowDefinitionGroup &group : groups) {
        WorkflowDefinitionGroup kept{group.category, {}};
        const bool business = normalizeDefinitionText(group.category) == QStringLiteral("业务审批");
        for (const WorkflowDefinition &definition : group.definitions) {
            if (!business || isPreApplyDefinition(definition))
                kept.definitions.append(definition);
        }
        if (!kept.definitions.isEmpty())
            launchable.append(kept);
    }
    return launchable;
}

}  // namespace kestrin::approval
