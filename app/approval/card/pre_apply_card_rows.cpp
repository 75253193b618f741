#include "app/approval/card/pre_apply_card_rows.h"

#include "app/approval/card/card_value_texts.h"
#include "app/backend/pre_apply_type.h"

namespace kestrin::approval {

namespace {

bool isDigitsOnly(const QString &text)
{
    for (const QChar c : text) {
        if (!c.isDigit())
            return false;
    }
    return true;
}

struct PreApplyRowReader
{
    const Json &record;
    const Json &detail;

    QString detailText(const char *key) const { return textOrDefault(jsonAt(detail, key), QStringLiteral("-")); }
    QString recordText(const char *key) const { return textOrDefault(jsonAt(record, key), QStringLiteral("-")); }
    // The detail's own text, else the record's, else "-".
    QString detailOrRecord(const char *detailKey, const char *recordKey) const
    {
        return firstNonBlankOrDash(nonEmptyText(jsonAt(detail, detailKey)), nonEmptyText(jsonAt(record, recordKey)));
    }
    QString joined(const char *first, const char *second, const QString &separator) const
    {
        return joinFilledTexts({nonEmptyText(jsonAt(detail, first)), nonEmptyText(jsonAt(detail, second))}, separator);
    }
    QString withUnit(const char *key, const QString &unit) const
    {
        return textWithUnit(nonEmptyText(jsonAt(detail, key)), unit);
    }
};

BusinessCardField preApplyRow(const char *label, const QString &value) { return {QString::fromUtf8(label), value, false}; }

}  // namespace

QString preApplyTypeLabel(const Json &record)
{
    const auto written = firstTextOf(record, {"applyTypeName", "applyType"});
    if (written && !isDigitsOnly(*written))
        return *written;
    const QString code = kestrin::backend::normalizePreApplyType(record);
    if (code == QLatin1String("TRAVEL"))
        return QStringLiteral("出差申请");
    if (code == QLatin1String("PURCHASE"))
        return QStringLiteral("采购申请");
    if (code == QLatin1String("OVERTIME"))
        return QStringLiteral("加班申请");
    if (code == QLatin1String("CAR_USE"))
        return QStringLiteral("用车申请");
    if (code == QLatin1String("SEAL_USE"))
        return QStringLiteral("用印申请");
    return QStringLiteral("请假申请");
}

QList<BusinessCardField> preApplyTypeFields(const QString &typeCode, const Json &record, const Json &detail)
{
    const PreApplyRowReader r{record, detail};
    const QString through = QStringLiteral(" 至 ");
    if (typeCode == QLatin1String("TRAVEL")) {
        return {
            preApplyRow("出差类型", r.detailText("travelType")),
            preApplyRow("目的地", r.detailText("destination")),
            preApplyRow("是否跨省", yesNoText(jsonAt(detail, "crossProvince"))),
            preApplyRow("出行时间", applicationTimeRangeText(record)),
            preApplyRow("交通方式", r.detailText("travelTransportMode")),
            preApplyRow("住宿标准", r.detailText("hotelStandard")),
            preApplyRow("同行人员", r.detailText("companionUsers")),
            preApplyRow("关联业务", r.detailOrRecord("travelRelatedBusiness", "relatedProject")),
            preApplyRow("预算概览", travelBudgetText(detail)),
            preApplyRow("行程说明", r.detailOrRecord("travelItinerary", "summary")),
        };
    }
    if (typeCode == QLatin1String("OVERTIME")) {
        return {
            preApplyRow("加班类型", r.detailText("overtimeType")),
            preApplyRow("加班时间", r.joined("overtimeStartTime", "overtimeEndTime", through)),
            preApplyRow("加班时长", r.withUnit("overtimeHours", QStringLiteral("小时"))),
            preApplyRow("关联业务", r.detailOrRecord("overtimeRelatedBusiness", "relatedProject")),
            preApplyRow("加班事由", r.detailOrRecord("overtimeReason", "summary")),
        };
    }
    if (typeCode == QLatin1String("PURCHASE")) {
        return {
            preApplyRow("期望到货", cardDateText(jsonAt(record, "startDate")).value_or(QStringLiteral("-"))),
            preApplyRow("采购分类", r.detailText("purchaseCategory")),
            preApplyRow("付款方式", r.detailText("purchasePaymentMethod")),
            preApplyRow("采购明细", r.detailText("purchaseItemSummary")),
            preApplyRow("建议供应商", r.detailText("supplierName")),
            preApplyRow("联系人", r.detailText("supplierContact")),
            preApplyRow("关联项目", r.recordText("relatedProject")),
            preApplyRow("采购原因", r.detailOrRecord("purchaseReason", "summary")),
        };
    }
    if (typeCode == QLatin1String("CAR_USE")) {
        return {
            preApplyRow("用车类型", r.detailText("carUseType")),
            preApplyRow("用车时间", r.joined("carUseStartTime", "carUseEndTime", through)),
            preApplyRow("用车时长", r.withUnit("carUseDurationHours", QStringLiteral("小时"))),
            preApplyRow("出行路线", r.joined("pickupLocation", "destination", QStringLiteral(" → "))),
            preApplyRow("同行人数", r.withUnit("passengerCount", QStringLiteral("人"))),
            preApplyRow("用车事由", r.detailOrRecord("vehicleUsage", "summary")),
        };
    }
    if (typeCode == QLatin1String("SEAL_USE")) {
        return {
            preApplyRow("印章类型", r.detailText("sealType")),
            preApplyRow("文件类型", r.detailText("sealFileType")),
            preApplyRow("文件名称", r.detailText("sealDocumentName")),
            preApplyRow("文件版本", r.detailText("sealFileVersion")),
            preApplyRow("用印方式", r.detailText("sealMethod")),
            preApplyRow("期望完成", r.detailText("expectedCompletionTime")),
            preApplyRow("对方单位", r.detailText("counterpartCompany")),
            preApplyRow("是否外带", yesNoText(jsonAt(detail, "carryOut"))),
            preApplyRow("关联业务", r.detailOrRecord("relatedBusinessRef", "relatedProject")),
            preApplyRow("用途说明", r.detailOrRecord("sealPurpose", "summary")),
        };
    }
    return {
        preApplyRow("请假类型", r.detailText("leaveType")),
        preApplyRow("时间范围", applicationTimeRangeText(record)),
        preApplyRow("紧急联系人", r.detailText("emergencyContact")),
        preApplyRow("联系电话", r.detailText("contactPhone")),
        preApplyRow("补充说明", r.detailOrRecord("remark", "summary")),
    };
}

}  // namespace kestrin::approval
