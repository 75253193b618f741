/*
 * Turns a loaded record into what the detail page shows and permits: edit permission, the first
 * tab, labels, chip colours, metrics and the JSON body that changes an order's acceptance. The
 * functions keep no state; they read the detail object and related lists handed to them, so
 * results are only as fresh as that data. Status flows through effectiveApprovalStatus into the
 * edit checks and the project stage, while the two approval labels read their sources themselves.
 * The colour functions work on finished label text, so rewording a label can change its colour.
 */
#include "app/business/sales/business_detail_rules.h"

#include "app/backend/business_fields.h"
#include "app/business/shared/receivable_plans.h"

#include <algorithm>
#include <cmath>

namespace kestrin::business {

// Builds a new list on every call, in server order. A missing or non-array value gives an empty
// list, so callers can loop and count without checking.
QList<Json> BusinessDetailData::milestones() const
{
    QList<Json> list;
    const Json &raw = backend::jsonAt(detail, "milestones");
    if (raw.is_array())
        for (const Json &entry : raw)
            list.append(backend::asStringKeyedMap(entry));
    return list;
}

// The first approval record wins over the status stored in the detail, even when that record has
// no approvalStatus; the detail is read only when there are no records.
Json effectiveApprovalStatus(const BusinessDetailData &data)
{
    if (!data.approvalRecords.isEmpty())
        return backend::jsonAt(data.approvalRecords.first(), "approvalStatus");
    return backend::jsonAt(data.detail, "approvalStatus");
}

// Reads the code from a status object. A bare number, a missing code or one that does not fit an
// int gives 0, which none of the edit checks below treats as blocking.
int mapStatusCode(const Json &status)
{
    if (!status.is_object())
        return 0;
    return backend::intIfFits(toIntOrNull(backend::jsonAt(backend::asStringKeyedMap(status), "code"))).value_or(0);
}

// Approval 2 blocks editing, as do project statuses 6 and 7, which projectStageLabel shows as 已完成
// and 已关闭. Approval 3 does not block a project, though it does block a sales order.
bool canEditProject(BusinessDetailKind kind, const BusinessDetailData &data)
{
    if (kind != BusinessDetailKind::project || !data.hasDetail())
        return false;
    const int projectStatus = mapStatusCode(backend::jsonAt(data.detail, "projectStatus"));
    return mapStatusCode(effectiveApprovalStatus(data)) != 2 && projectStatus != 6 && projectStatus != 7;
}

bool canEditSalesOrder(BusinessDetailKind kind, const BusinessDetailData &data)
{
    if (kind != BusinessDetailKind::salesOrder || !data.hasDetail())
        return false;
    const int approval = mapStatusCode(effectiveApprovalStatus(data));
    return approval != 2 && approval != 3;
}

// Picks the tab with the most entries. With outbound 3, receipt 3 and approval 1, an order opens
// on outbound, because it is listed before receipt.
QString chooseCollaborationTab(BusinessDetailKind kind, const BusinessDetailData &data)
{
    QList<std::pair<QString, qint64>> candidates;
    if (kind == BusinessDetailKind::salesOrder)
        candidates = {{QStringLiteral("approval"), data.approvalTotal},
                      {QStringLiteral("outbound"), data.outboundTotal},
                      {QStringLiteral("receipt"), data.receiptTotal},
                      {QStringLiteral("invoice"), data.invoiceTotal},
                      {QStringLiteral("receivable"), data.receivableTotal}};
    else
        candidates = {{QStringLiteral("acceptance"), qint64(data.acceptanceRecords.size())},
                      {QStringLiteral("approval"), data.approvalTotal},
                      {QStringLiteral("receivable"), data.receivableTotal},
                      {QStringLiteral("receipt"), data.receiptTotal},
                      {QStringLiteral("invoice"), data.invoiceTotal}};
    // The sort must be stable: tabs with equal counts keep the order listed above, which makes
    // that order the tie-break.
    std::stable_sort(candidates.begin(), candidates.end(), [](const auto &a, const auto &b) { return a.second > b.second; });
    for (const auto &[key, count] : candidates)
        if (count > 0)
            return key;
    // Reached when no tab has entries. These keys equal the initial m_orderTab and m_projectTab of
    // the page.
    return kind == BusinessDetailKind::salesOrder ? QStringLiteral("receivable") : QStringLiteral("acceptance");
}

// The checks run from the latest stage back to the earliest and the first match wins, so their
// order matters. With p = 4 and g = 4 the result is 部分回款, since g == 4 is tested before p == 4.
QString projectStageLabel(const BusinessDetailData &data)
{
    const int a = readStatusCode(effectiveApprovalStatus(data));
    const int p = readStatusCode(backend::jsonAt(data.detail, "projectStatus"));
    const int g = readStatusCode(backend::jsonAt(data.detail, "progressStatus"));
    // Counts milestones that need acceptance, lack it and stand at exactly 100 percent. With a =
    // 3, p = 2 and g = 0, one such milestone gives 待验收; once it is accepted the label becomes 执行中.
    int awaiting = 0;
    for (const Json &m : data.milestones())
        if (readFlag(backend::jsonAt(m, "acceptanceRequired")) && !readFlag(backend::jsonAt(m, "accepted"))
            && readPercent(backend::jsonAt(m, "progressPercent")) == 100)
            ++awaiting;
    if (p == 7)
        return QStringLiteral("已关闭");
    if (p == 6 || g == 5)
        return QStringLiteral("已完成");
    if (p == 5 || g == 4)
        return QStringLiteral("部分回款");
    if (p == 4 || g == 3 || (a == 3 && awaiting > 0))
        return QStringLiteral("待验收");
    // A project status above 1 is enough here, so p = 2 shows 执行中 even while approval is still 2.
    if (a == 3 || p > 1)
        return QStringLiteral("执行中");
    if (a == 2)
        return QStringLiteral("立项中");
    return codedValueLabel(backend::jsonAt(data.detail, "progressStatus"), QStringLiteral("待推进"));
}

QString projectApprovalLabel(const BusinessDetailData &data)
{
    if (!data.approvalRecords.isEmpty()) {
        // The empty fallback and the dash test let a record without a usable label fall through to
        // the detail's own status.
        const QString first = businessStatusLabel(backend::jsonAt(data.approvalRecords.first(), "approvalStatus"), QString()).trimmed();
        if (!first.isEmpty() && first != QStringLiteral("-"))
            return first;
    }
    return businessStatusLabel(backend::jsonAt(data.detail, "approvalStatus"), QStringLiteral("-"));
}

// Reads the detail alone, whereas canEditSalesOrder prefers the first approval record, so label
// and edit permission can follow different sources.
QString salesOrderApprovalLabel(const BusinessDetailData &data)
{
    return businessStatusLabel(backend::jsonAt(data.detail, "approvalStatus"), QStringLiteral("-"));
}

QString salesOrderFulfilmentLabel(const BusinessDetailData &data)
{
    return businessStatusLabel(backend::jsonAt(data.detail, "status"), QStringLiteral("-"));
}

// Matches fragments, finished words first: 待验收 is green because it contains 验收. Text matching
// nothing, even empty text, is blue; red needs 取消 or 终止.
QString stageChipColour(const QString &text)
{
    if (text.contains(QStringLiteral("完成")) || text.contains(QStringLiteral("验收")))
        return QStringLiteral("#16834A");
    if (!text.contains(QStringLiteral("取消")) && !text.contains(QStringLiteral("终止")))
        return QStringLiteral("#3159B8");
    return QStringLiteral("#CF3E3E");
}

// Order decides when several fragments occur: 审批通过 is green, 待审批 amber, 已驳回 red, and a plain dash
// grey.
QString approvalChipColour(const QString &text)
{
    if (text.contains(QStringLiteral("通过")) || text.contains(QStringLiteral("完成")))
        return QStringLiteral("#16834A");
    if (text.contains(QStringLiteral("审批中")) || text.contains(QStringLiteral("待")))
        return QStringLiteral("#D97706");
    if (!text.contains(QStringLiteral("驳回")) && !text.contains(QStringLiteral("拒绝")))
        return QStringLiteral("#64748B");
    return QStringLiteral("#CF3E3E");
}

QString detailAmountOwnerLine(BusinessDetailKind kind, const Json &detail)
{
    return (kind == BusinessDetailKind::salesOrder ? QStringLiteral("订单金额 ") : QStringLiteral("项目金额 "))
           + formatAmountCompact(backend::jsonAt(detail, "totalAmount")) + QStringLiteral(" · 当前负责人 ")
           + backend::textOrFallback(backend::jsonAt(detail, "currentOwnerName"), QStringLiteral("未设置负责人"));
}

QString detailTitle(BusinessDetailKind kind, const Json &detail, const QString &pageTitle)
{
    const bool order = kind == BusinessDetailKind::salesOrder;
    // The record's name comes first, then the title the page was opened with, then a fixed text.
    return firstNonBlankText({backend::jsonAt(detail, order ? "orderName" : "projectName"), Json(pageTitle.toStdString())},
                             order ? QStringLiteral("销售订单详情") : QStringLiteral("项目详情"));
}

// Blank parts are left out together with their prefix, so no stray separator appears; if both are
// blank the result is empty.
QString detailSubtitle(BusinessDetailKind kind, const Json &detail)
{
    const bool order = kind == BusinessDetailKind::salesOrder;
    QStringList parts;
    const QString number = trimmedText(backend::jsonAt(detail, order ? "orderNo" : "projectNo"));
    if (!number.isEmpty())
        parts << (order ? QStringLiteral("订单编号：") : QStringLiteral("项目编号：")) + number;
    const QString party = trimmedText(backend::jsonAt(detail, "partyName"));
    if (!party.isEmpty())
        parts << QStringLiteral("客户：") + party;
    return parts.join(QStringLiteral(" · "));
}

// Without a detail there are no metrics. Otherwise there are four: two chosen by kind, then
// received and invoiced amounts for both kinds.
QList<DetailMetricValue> detailMetrics(BusinessDetailKind kind, const BusinessDetailData &data)
{
    if (!data.hasDetail())
        return {};
    const Json &d = data.detail;
    QList<DetailMetricValue> metrics;
    if (kind == BusinessDetailKind::project) {
        const QList<Json> milestones = data.milestones();
        // Two closed milestones out of five show as 2/5; a project without milestones shows 0/0.
        const auto closed = std::count_if(milestones.begin(), milestones.end(), [](const Json &m) { return isMilestoneClosed(m); });
        metrics << DetailMetricValue{QStringLiteral("项目金额"), formatAmountCompact(backend::jsonAt(d, "totalAmount")),
                                     QStringLiteral("项目约定总额"), QStringLiteral("#356AE6")}
                << DetailMetricValue{QStringLiteral("里程碑进度"), QStringLiteral("%1/%2").arg(closed).arg(milestones.size()),
                                     QStringLiteral("已完成 / 总里程碑"), QStringLiteral("#7C3AED")};
    } else {
        metrics << DetailMetricValue{QStringLiteral("订单金额"), formatAmountCompact(backend::jsonAt(d, "totalAmount")),
                                     QStringLiteral("订单含税总额"), QStringLiteral("#356AE6")}
                << DetailMetricValue{QStringLiteral("已交付"), formatAmountCompact(backend::jsonAt(d, "deliveredAmount")),
                                     QStringLiteral("当前已交付金额"), QStringLiteral("#7C3AED")};
    }
    metrics << DetailMetricValue{QStringLiteral("已回款"), formatAmountCompact(backend::jsonAt(d, "receivedAmount")),
                                 QStringLiteral("已确认到账金额"), QStringLiteral("#16A34A")}
            << DetailMetricValue{QStringLiteral("已开票"), formatAmountCompact(backend::jsonAt(d, "invoicedAmount")),
                                 QStringLiteral("累计开票金额"), QStringLiteral("#EA8C00")};
    return metrics;
}

// Sends the order's fields back with only the accepted flag replaced, so a field that is not
// copied here is absent from the body. An empty or non-object detail gives an empty object without
// even an id, which callers must tell apart from a real body.
Json salesOrderAcceptanceBody(qint64 id, const Json &detail, bool accepted)
{
    if (!detail.is_object() || detail.empty())
        return Json::object();
    // An id that cannot be read as an integer is sent as null, so the key stays present.
    auto intOrNull = [](const Json &value) -> Json {
        const auto parsed = toIntOrNull(value);
        return parsed ? Json(*parsed) : Json(nullptr);
    };
    // A server number goes back as it came; a figure in text with its own digits, whole texts inside
    // the 64-bit range as integers; text that is no figure as 0.
    auto number = [](const Json &value) -> Json {
        if (value.is_number())
            return value;
        const std::optional<Quantity> parsed = Quantity::fromJson(value);
        if (!parsed)
            return 0;
        // The dot in the original text picks the converter, not the parsed value: "12.00" takes
        // the exactNumberJson path although it is whole, "12" the decimalJson path.
        return trimmedText(value).contains(QLatin1Char('.')) ? exactNumberJson(*parsed) : decimalJson(*parsed);
    };
    auto text = [](const Json &value) { return backend::textOrFallback(value, QString()).toStdString(); };
    Json body = Json::object();
    body["id"] = id;
    body["orderNo"] = text(backend::jsonAt(detail, "orderNo"));
    for (const char *key : {"partyId", "contractId", "ownerId"})
        body[key] = intOrNull(backend::jsonAt(detail, key));
    for (const char *key : {"totalAmount", "deliveredAmount", "receivedAmount", "invoicedAmount"})
        body[key] = number(backend::jsonAt(detail, key));
    body["accepted"] = accepted;
    body["remark"] = text(backend::jsonAt(detail, "remark"));
    Json items = Json::array();
    const Json &raw = backend::jsonAt(detail, "items");
    // If items is missing or not an array, the body still carries an empty array.
    if (raw.is_array())
        for (const Json &entry : raw) {
            const Json item = backend::asStringKeyedMap(entry);
            Json out = Json::object();
            out["id"] = intOrNull(backend::jsonAt(item, "id"));
            out["productId"] = intOrNull(backend::jsonAt(item, "productId"));
            out["productName"] = text(backend::jsonAt(item, "productName"));
            // The same constant names the key for reading and writing, so both sides stay in step
            // if it changes.
            out[backend::kProductVariantKey] = text(backend::jsonAt(item, backend::kProductVariantKey));
            for (const char *key : {"quantity", "unitPrice", "amount"})
                out[key] = number(backend::jsonAt(item, key));
            out["deliveryType"] = text(backend::jsonAt(item, "deliveryType"));
            items.push_back(out);
        }
    body["items"] = items;
    return body;
}

}  // namespace kestrin::business
