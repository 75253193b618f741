/*
 * Turns raw JSON records into display rows for two places: the collaboration panels and an order's
 * records page. Panel rows come from a project or a sales order entry point that handles
 * receivables itself and passes the other keys to a shared builder. Records page rows are built by
 * kind, with a status and labelled metrics. The two use separate field readers, so the same field
 * can be worded differently in each, but both assemble their secondary line through joinedParts. A
 * static table indexed by the kind's enum value ties each kind to its key, texts and path.
 */
#include "app/business/sales/collaboration_rows.h"

#include "app/ui/format/amount_format.h"

namespace kestrin::business {

namespace {

using backend::jsonAt;

// Drops blank parts and bare dashes, so the readers' "-" fallback leaves no gap: "A", "-", "B"
// gives "A · B". Only a part that is a dash as a whole is dropped; one with a label in front, such
// as "责任人 -", stays. Kept parts are joined untrimmed.
QString joinedParts(const QStringList &parts)
{
    QStringList kept;
    for (const QString &part : parts)
        if (!part.trimmed().isEmpty() && part.trimmed() != QStringLiteral("-"))
            kept << part;
    return kept.join(QStringLiteral(" · "));
}

QString panelText(const Json &record, const char *key, const QString &fallback = QStringLiteral("-"))
{
    return displayTextOrDash(jsonAt(record, key), fallback);
}

QString panelAmount(const Json &record, const char *key) { return formatAmountCompact(jsonAt(record, key)); }

// Only a null confirmedAmount gives way to amount. A confirmed 0 against an amount of 500 is still
// shown as the confirmed figure.
QString confirmedOrAmount(const Json &record)
{
    return panelAmount(record, jsonAt(record, "confirmedAmount").is_null() ? "amount" : "confirmedAmount");
}

// Has no receivable branch, since both callers deal with that key before coming here. An unknown
// key gives a row with all four texts empty. Each initializer follows the field order of
// CollaborationRow: title, detail, value, colour.
CollaborationRow sharedCollaborationRow(const QString &key, const Json &r)
{
    // The flag is compared in its text form and wins over the status: an accepted milestone reads
    // 已验收 whatever its status says. A flag with no text form counts as not accepted.
    if (key == QStringLiteral("acceptance"))
        return {panelText(r, "milestoneName", QStringLiteral("验收节点")),
                joinedParts({QStringLiteral("责任人 ") + panelText(r, "responsibleEmployeeName"),
                             QStringLiteral("计划结束 ") + panelText(r, "planEndDate"), panelText(r, "progressRemark", QString())}),
                backend::jsonTextForm(jsonAt(r, "accepted")).value_or(QString()) == QStringLiteral("true")
                    ? QStringLiteral("已验收")
                    : codedValueLabel(jsonAt(r, "status")),
                QStringLiteral("#1F4B8F")};
    if (key == QStringLiteral("approval")) {
        const QString status = codedValueLabel(jsonAt(r, "approvalStatus"));
        return {panelText(r, "workflowDefName", QStringLiteral("审批流程")),
                joinedParts({status, panelText(r, "currentNodeName"), panelText(r, "currentAssigneeName")}), status, QStringLiteral("#F57C00")};
    }
    if (key == QStringLiteral("receipt"))
        return {panelText(r, "journalNo", QStringLiteral("收款记录")),
                joinedParts({panelText(r, "businessDate"), panelText(r, "counterparty"), panelText(r, "status")}), confirmedOrAmount(r),
                QStringLiteral("#2E7D32")};
    if (key == QStringLiteral("invoice"))
        return {panelText(r, "applicationNo", QStringLiteral("开票申请")),
                joinedParts({panelText(r, "applicationTime"), QStringLiteral("已开票 ") + panelAmount(r, "invoicedAmount"), panelText(r, "status")}),
                panelAmount(r, "applyAmount"), QStringLiteral("#8C6E1F")};
    // A saleStatus of 2 decides the value before taskStatus is looked at. A saleStatus that does
    // not parse counts as 0 and so falls through to the taskStatus label.
    if (key == QStringLiteral("outbound"))
        return {panelText(r, "saleNo", QStringLiteral("销售出库")),
                joinedParts({panelText(r, "billDate"), QStringLiteral("协同 ") + panelText(r, "requestedQuantity"),
                             QStringLiteral("已出库 ") + panelText(r, "completedQuantity")}),
                parseIntOrNull(jsonAt(r, "saleStatus")).value_or(0) == 2 ? QStringLiteral("已审核")
                                                                          : codedValueLabel(jsonAt(r, "taskStatus"), QStringLiteral("草稿")),
                QStringLiteral("#1F4B8F")};
    return {};
}

// Coded fields may arrive as an object or as a bare value. An object is replaced by its "value"
// member, so {"code": 1, "value": "A"} reads "A"; a bare "A" reads the same.
QString recordsText(const Json &record, const char *key, const QString &fallback = QStringLiteral("-"))
{
    const Json &value = jsonAt(record, key);
    return backend::textOrFallback(value.is_object() ? jsonAt(value, "value") : value, fallback);
}

QString recordsMoney(const Json &record, const char *key) { return ui::formatAmount(figureOrZero(jsonAt(record, key))); }

QString recordsQuantity(const Json &record, const char *key) { return trimmedNumberText(figureOrZero(jsonAt(record, key))); }

}  // namespace

// Returns 0 for an empty list as well, so a caller has to check for tabs before using the result
// as an index.
int shownCollaborationTab(const QList<CollaborationTab> &tabs, const QString &selected)
{
    for (int i = 0; i < tabs.size(); ++i)
        if (tabs[i].key == selected)
            return i;
    return 0;
}

// Cutting the suffix first avoids doubling it: 审批记录 gives 暂无审批记录, while 回款计划 gives 暂无回款计划记录. The
// chop of 2 is the length of 记录 in UTF-16 units.
QString collaborationEmptyText(const QString &label)
{
    QString kind = label;
    if (kind.endsWith(QStringLiteral("记录")))
        kind.chop(2);
    return QStringLiteral("暂无") + kind + QStringLiteral("记录");
}

// The remark and note are read with an empty fallback, so joinedParts leaves them out when there
// is nothing to show.
CollaborationRow projectCollaborationRow(const QString &key, const Json &r)
{
    if (key == QStringLiteral("receivable"))
        return {panelText(r, "planDate", QStringLiteral("回款计划")),
                joinedParts({panelText(r, "planDate"), panelText(r, "remark", QString()), panelText(r, "note", QString())}),
                panelAmount(r, "planAmount"), QStringLiteral("#5B6678")};
    return sharedCollaborationRow(key, r);
}

// Differs from the project's receivable row in its second line, which carries the plan's status
// and current owner in place of the remark and note.
CollaborationRow salesOrderCollaborationRow(const QString &key, const Json &r)
{
    if (key == QStringLiteral("receivable"))
        return {panelText(r, "planDate", QStringLiteral("回款计划")),
                joinedParts({panelText(r, "planDate"), codedValueLabel(jsonAt(r, "status")), panelText(r, "currentOwnerName")}),
                panelAmount(r, "planAmount"), QStringLiteral("#5B6678")};
    return sharedCollaborationRow(key, r);
}

// The entries must stand in the declaration order of SalesOrderCollaborationKind, because the
// kind's integer value is the index. The table is built on the first call and lives until the
// program ends, so the returned reference can be kept.
const OrderRecordsKindTexts &orderRecordsKindTexts(SalesOrderCollaborationKind kind)
{
    static const OrderRecordsKindTexts texts[] = {
        {QStringLiteral("receivable"), QStringLiteral("回款计划"), QStringLiteral("/biz/receivable-plan/page"),
         QStringLiteral("围绕订单回款计划、到账进度和未收金额进行跟踪。"), QStringLiteral("当前订单还没有回款计划记录。"), QStringLiteral("#1F4B8F")},
        {QStringLiteral("approval"), QStringLiteral("审批记录"), QStringLiteral("/biz/collaboration/approval/page"),
         QStringLiteral("查看订单审批流当前节点、处理人和推进结果。"), QStringLiteral("当前订单还没有审批关联记录。"), QStringLiteral("#F57C00")},
        {QStringLiteral("receipt"), QStringLiteral("收款记录"), QStringLiteral("/biz/collaboration/receipt-record/page"),
         QStringLiteral("跟踪资金到账确认、实收金额和差额情况。"), QStringLiteral("当前订单还没有关联收款记录。"), QStringLiteral("#2E7D32")},
        {QStringLiteral("outbound"), QStringLiteral("销售出库"), QStringLiteral("/biz/collaboration/sales-outbound/page"),
         QStringLiteral("跟踪订单出库协同、审核结果和数量差额。"), QStringLiteral("当前订单还没有关联销售出库记录。"), QStringLiteral("#E53935")},
        {QStringLiteral("invoice"), QStringLiteral("开票申请"), QStringLiteral("/biz/collaboration/invoice-apply/page"),
         QStringLiteral("跟踪订单开票申请、已开票金额和当前状态。"), QStringLiteral("当前订单还没有关联开票申请。"), QStringLiteral("#1565C0")},
    };
    return texts[int(kind)];
}

// Searches the same table, so a key and its kind cannot drift apart. The bound of 5 has to grow
// with the enum and the table. A key outside the table, such as "acceptance", gives nullopt.
std::optional<SalesOrderCollaborationKind> salesOrderCollaborationKindFromKey(const QString &key)
{
    for (int i = 0; i < 5; ++i)
        if (orderRecordsKindTexts(SalesOrderCollaborationKind(i)).key == key)
            return SalesOrderCollaborationKind(i);
    return std::nullopt;
}

// The status field does not hold a status word for every kind: receivable, receipt and invoice put
// their main amount there, approval and outbound their state. The subtitle goes through
// joinedParts, so missing fields vanish from it, whereas the metrics always keep their entries and
// read the figures through figureOrZero.
RecordsPageRow buildRecordsPageRow(SalesOrderCollaborationKind kind, const Json &r)
{
    const auto join = [](const QStringList &parts) { return joinedParts(parts); };
    switch (kind) {
    case SalesOrderCollaborationKind::receivable:
        return {recordsText(r, "planDate", QStringLiteral("回款计划")),
                join({recordsText(r, "status"), recordsText(r, "currentOwnerName"), recordsText(r, "remark")}), recordsMoney(r, "planAmount"),
                QStringLiteral("#1F4B8F"),
                {{QStringLiteral("计划金额"), recordsMoney(r, "planAmount")},
                 {QStringLiteral("已收金额"), recordsMoney(r, "receivedAmount")},
                 {QStringLiteral("未收金额"), recordsMoney(r, "outstandingAmount")}}};
    case SalesOrderCollaborationKind::approval: {
        const QString status = recordsText(r, "approvalStatus", QStringLiteral("审批记录"));
        QString colour = QStringLiteral("#1F4B8F");
        if (status.contains(QStringLiteral("通过")))
            colour = QStringLiteral("#2E7D32");
        else if (status.contains(QStringLiteral("驳回")) || status.contains(QStringLiteral("拒绝")))
            colour = QStringLiteral("#D06A6A");
        return {recordsText(r, "workflowDefName", QStringLiteral("审批流程")),
                join({recordsText(r, "currentNodeName"), recordsText(r, "currentAssigneeName"), recordsText(r, "latestActionTime")}), status,
                colour,
                {{QStringLiteral("当前节点"), recordsText(r, "currentNodeName")},
                 {QStringLiteral("处理人"), recordsText(r, "currentAssigneeName")}}};
    }
    // Each amount falls back to the plain amount on its own. With amount 100, requestedAmount 120
    // and a null confirmedAmount, the metrics show 120 requested and 100 received. The difference
    // is read from the record, not worked out from these two.
    case SalesOrderCollaborationKind::receipt: {
        const char *confirmed = jsonAt(r, "confirmedAmount").is_null() ? "amount" : "confirmedAmount";
        const char *requested = jsonAt(r, "requestedAmount").is_null() ? "amount" : "requestedAmount";
        return {recordsText(r, "journalNo", QStringLiteral("收款记录")),
                join({recordsText(r, "businessDate"), recordsText(r, "counterparty"), recordsText(r, "status")}), recordsMoney(r, confirmed),
                QStringLiteral("#2E7D32"),
                {{QStringLiteral("协同金额"), recordsMoney(r, requested)},
                 {QStringLiteral("实收金额"), recordsMoney(r, confirmed)},
                 {QStringLiteral("差额"), recordsMoney(r, "differenceAmount")}}};
    }
    case SalesOrderCollaborationKind::outbound: {
        // This one flag picks both the status word and the colour, so the two agree. The same word
        // also ends the subtitle.
        const bool approved = parseIntOrNull(jsonAt(r, "saleStatus")).value_or(0) == 2;
        const QString status = approved ? QStringLiteral("已审核") : recordsText(r, "taskStatus", QStringLiteral("草稿"));
        return {recordsText(r, "saleNo", QStringLiteral("销售出库")),
                join({recordsText(r, "billDate"), recordsText(r, "applicationTime"), status}), status,
                approved ? QStringLiteral("#2E7D32") : QStringLiteral("#1F4B8F"),
                {{QStringLiteral("协同数量"), recordsQuantity(r, "requestedQuantity")},
                 {QStringLiteral("已出库"), recordsQuantity(r, "completedQuantity")},
                 {QStringLiteral("差额"), recordsQuantity(r, "pendingQuantity")}}};
    }
    case SalesOrderCollaborationKind::invoice:
        return {recordsText(r, "applicationNo", QStringLiteral("开票申请")),
                join({recordsText(r, "applicationTime"), recordsText(r, "status"), recordsText(r, "buyerName")}), recordsMoney(r, "applyAmount"),
                QStringLiteral("#F57C00"),
                {{QStringLiteral("申请金额"), recordsMoney(r, "applyAmount")}, {QStringLiteral("已开票"), recordsMoney(r, "invoicedAmount")}}};
    }
    // Reached only by a value outside the enum, since each named kind returns above.
    return {};
}

}  // namespace kestrin::business
