#include "app/business/collaboration/tasks/collaboration_task_values.h"

#include "app/backend/change_ledger.h"
#include "app/ui/format/typed_number.h"


#include <initializer_list>

namespace kestrin::business {

namespace {

ui::Quantity firstPositiveAmount(const Json &record, std::initializer_list<const char *> keys)
{
    for (const char *key : keys) {
        const ui::Quantity amount = figureOrZero(backend::jsonAt(record, key));
        if (amount.isPositive())
            return amount;
    }
    return {};
}

}  // namespace

ui::Quantity firstPositiveReceiptAmount(const Json &record)
{
    return firstPositiveAmount(record, {"pendingAmount", "unreceivedAmount", "remainingAmount", "requestedAmount", "planAmount", "amount"});
}

ui::Quantity firstPositiveInvoiceAmount(const Json &record)
{
    return firstPositiveAmount(record, {"requestedAmount", "invoiceAmount", "amount", "taxIncludedAmount", "taxExclusiveAmount"});
}

std::optional<qint64> collaborationTaskIdOf(const Json &record)
{
    const Json &taskId = backend::jsonAt(record, "collaborationTaskId");
    return toIntOrNull(taskId.is_null() ? backend::jsonAt(record, "id") : taskId);
}

QString collaborationChangeKey(QStringView kind, const Json &record)
{
    const QString prefix = QStringLiteral("collaboration-") + kind.toString();
    if (const std::optional<qint64> taskId = collaborationTaskIdOf(record))
        return backend::changeKey(prefix, QString::number(*taskId));
    return backend::changeKey(prefix, QStringLiteral("source-") + backend::textOrFallback(backend::jsonAt(record, "sourceId")));
}

QString taskSourceDetailPath(const QString &sourceTypeCode, const QString &sourceId)
{
    return (sourceTypeCode == QStringLiteral("3") ? QStringLiteral("/biz/project/") : QStringLiteral("/biz/sales-order/")) + sourceId;
}

QString taskSourceLabel(const Json &sourceType)
{
    static const QStringList names = {QStringLiteral("合同"),     QStringLiteral("销售订单"), QStringLiteral("项目"),
                                      QStringLiteral("项目成本"), QStringLiteral("项目里程碑"), QStringLiteral("工资表"),
                                      QStringLiteral("费用报销"), QStringLiteral("付款申请"), QStringLiteral("个人借支")};
    QString text;
    if (sourceType.is_object()) {
        text = trimmedText(backend::jsonAt(sourceType, "value"));
        if (text.isEmpty())
            text = trimmedText(backend::jsonAt(sourceType, "code"));
    } else {
        text = trimmedText(sourceType);
    }
    if (text.isEmpty() || text == QStringLiteral("null"))
        return QStringLiteral("业务单据");
    bool isNumber = false;
    const int code = text.toInt(&isNumber);
    if (isNumber && code >= 1 && code <= 9 && text.size() == 1)
        return names[code - 1];
    return text;
}

std::optional<Json> typedAmount(const QString &text)
{
    const auto amount = ui::typedNumberValue(text, ui::NumberKind::amount);
    if (!amount)
        return std::nullopt;
    if (amount->isWhole())
        return Json(std::int64_t(amount->rounded(0).units));  // at most 15 digits
    return amount->toJsonNumber();
}

bool isPositiveTypedAmount(const QString &text) { return ui::positiveTypedAmount(text).has_value(); }

}  // namespace kestrin::business
