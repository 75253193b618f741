/*
 * Turns project, order, milestone, invoice and receivable records into display cards and
 * reminders, and tells which records are due for one. Status fields are read as Chinese labels,
 * and hints, tags and predicates then compare those labels as text, so rewording a label also
 * changes decisions here. The reminder builders share helpers that find the business kind, the
 * source id and the title. The builders do not check that their record passed the matching
 * predicate, so callers filter first. Finished reminders can then be thinned by a key taken from
 * the item.
 */
#include "app/business/shared/work_items.h"

#include "app/ui/format/clock.h"
#include "app/ui/format/date_format.h"

#include <QSet>

namespace kestrin::business {

namespace {

using backend::jsonAt;

// Gives a reference, which sourceTypeKeys relies on when it compares addresses; do not keep it
// longer than the record.
const Json &field(const Json &record, const char *key) { return jsonAt(record, key); }

// Callers that show the status pass a visible fallback. Those that only test it pass an empty one,
// so that a missing status is not mistaken for a real state.
QString statusLabelOf(const Json &record, const char *key, const QString &fallback)
{
    return businessStatusLabel(field(record, key), fallback);
}

// Drops blank parts, so a separator does not lead, trail or double: "A", "" and "B" with " · "
// give "A · B". The kept parts are not trimmed.
QString joinNonEmpty(const QStringList &parts, const QString &separator)
{
    QStringList kept;
    for (const QString &part : parts)
        if (!part.trimmed().isEmpty())
            kept.append(part);
    return kept.join(separator);
}

// "客户：" + value, present only when the value's trimmed text is non-empty.
QString labelledPart(const QString &label, const Json &value)
{
    const QString text = trimmedText(value);
    return text.isEmpty() ? QString() : label + text;
}

const QString kDot = QStringLiteral(" · ");

// The first match wins, and approval is looked at before the stage: a project that is 执行中 but
// whose approval is 审批中 gets the hint to wait, not the one to go on with its milestone.
QString projectHint(const Json &record, const QString &approval, const QString &projectStatus,
                    const QString &progress)
{
    if (approval == QStringLiteral("已驳回"))
        return QStringLiteral("处理驳回原因后重新提交立项审批。");
    if (approval == QStringLiteral("审批中"))
        return QStringLiteral("等待审批通过，审批完成后再启动执行。");
    // A draft project counts as not submitted even when its approval label is some other text than
    // the ones tested above.
    if (approval == QStringLiteral("草稿") || approval == QStringLiteral("未提审") || projectStatus == QStringLiteral("草稿"))
        return QStringLiteral("确认项目信息和责任人后提交立项审批。");
    // "-" stands for no project status, just like blank text; in both cases the progress label
    // picks the stage instead.
    const QString stage =
        projectStatus != QStringLiteral("-") && !projectStatus.trimmed().isEmpty() ? projectStatus : progress;
    if (stage == QStringLiteral("已立项") || stage == QStringLiteral("立项中"))
        return QStringLiteral("当前要先完善里程碑和责任人，启动项目执行。");
    if (stage == QStringLiteral("执行中"))
        return QStringLiteral("继续完成当前里程碑，完成后更新项目进展。");
    if (stage == QStringLiteral("待验收"))
        return QStringLiteral("整理交付物并推进验收，确认验收结果。");
    if (stage == QStringLiteral("部分回款"))
        return QStringLiteral("继续跟进剩余回款和项目收尾事项。");
    if (stage == QStringLiteral("已完成"))
        return QStringLiteral("项目已完成，无需继续推进。");
    if (stage == QStringLiteral("已关闭"))
        return QStringLiteral("项目已关闭，按需查看关闭原因和归档信息。");
    // A stage without a hint of its own shows the record's nextAction, and the fixed sentence only
    // when that gives no text.
    return textOr(field(record, "nextAction"), QStringLiteral("查看项目推进情况。"));
}

// Works like projectHint, with approval before status, but has no second status to fall back on. A
// label added to the order flow needs a case here, or it ends at nextAction.
QString orderHint(const Json &record, const QString &approval, const QString &status)
{
    if (approval == QStringLiteral("已驳回"))
        return QStringLiteral("处理驳回原因后重新提交。");
    if (approval == QStringLiteral("审批中"))
        return QStringLiteral("等待审批通过，审批完成后再进入履约。");
    // Orders have one more unsubmitted state than projects, 待提交, and it is read from the status,
    // not from the approval.
    if (approval == QStringLiteral("草稿") || approval == QStringLiteral("未提审") || status == QStringLiteral("草稿")
        || status == QStringLiteral("待提交"))
        return QStringLiteral("确认订单内容后提交审批。");
    if (status == QStringLiteral("待履约") || status == QStringLiteral("待出库"))
        return QStringLiteral("审批已通过，请尽快启动履约并同步交付进展。");
    if (status == QStringLiteral("履约中") || status == QStringLiteral("出库中"))
        return QStringLiteral("继续完成当前履约工作，完成后同步交付结果。");
    if (status == QStringLiteral("待回款"))
        return QStringLiteral("履约完成后进入回款阶段，确认回款计划和付款时间。");
    if (status == QStringLiteral("部分回款"))
        return QStringLiteral("继续跟进剩余回款，到账后同步回款记录。");
    if (status == QStringLiteral("已完成"))
        return QStringLiteral("订单已完成，无需继续推进。");
    if (status == QStringLiteral("已关闭"))
        return QStringLiteral("订单已关闭，按需查看关闭原因和归档信息。");
    return textOr(field(record, "nextAction"), QStringLiteral("查看订单推进情况。"));
}

// Collects each spelling of the source type the record offers, lower-cased and without blanks,
// hyphens and underscores, so that "Sales-Order", "sales_order" and "SALES ORDER" all become
// "salesorder". The set lets reminderDetailKind test codes and names in the same way.
QSet<QString> sourceTypeKeys(const Json &record)
{
    const Json &type = field(record, "sourceType");
    // Held in a local because the loop below takes pointers to its entries; a temporary would be
    // gone by then.
    const Json typeMap = backend::asStringKeyedMap(type);
    QSet<QString> keys;
    for (const Json *value : {&type, &jsonAt(typeMap, "code"), &jsonAt(typeMap, "value"), &jsonAt(typeMap, "name"),
                              &field(record, "sourceTypeCode"), &field(record, "sourceTypeName")}) {
        // The address comparison singles out sourceType itself. When that is a map its whole text
        // is skipped, and just the entries listed after it count.
        QString text = type.is_object() && value == &type ? QString() : trimmedText(*value);
        if (text.isEmpty())
            continue;
        text = text.toLower();
        text.remove(QLatin1Char(' '));
        text.remove(QLatin1Char('-'));
        text.remove(QLatin1Char('_'));
        keys.insert(text);
    }
    return keys;
}

}  // namespace

// Reads every label once and reuses it in the short lines and in the detail text, so the card and
// its details cannot disagree. Missing texts get placeholders, which keeps each line present.
WorkItem projectWorkItemFromJson(const Json &record)
{
    const QString number = textOr(field(record, "projectNo"), QStringLiteral("项目台账"));
    const QString name = textOr(field(record, "projectName"), QStringLiteral("未命名项目"));
    const QString party = textOr(field(record, "partyName"), QStringLiteral("未设置客户"));
    const QString progress = statusLabelOf(record, "progressStatus", QStringLiteral("待推进"));
    const QString projectStatus = statusLabelOf(record, "projectStatus", QStringLiteral("待推进"));
    const QString approval = statusLabelOf(record, "approvalStatus", QStringLiteral("未提审"));
    // The current owner stands in when no manager is named, still under the heading for the
    // project manager.
    const QString manager = firstNonBlankText({field(record, "managerName"), field(record, "currentOwnerName")},
                                              QStringLiteral("未设置项目经理"));
    const QString amount = formatAmountCompact(field(record, "totalAmount"));
    const QString profit = formatAmountCompact(field(record, "grossProfitAmount"));
    const QString latest = textOr(field(record, "latestProgressSummary"), QStringLiteral("暂无推进摘要"));
    const QString hint = projectHint(record, approval, projectStatus, progress);

    WorkItem item;
    item.kind = BusinessDetailKind::project;
    // A record without a usable id still gives an item; it is not rejected here.
    item.id = toIntOrNull(field(record, "id"));
    item.kindLabel = QStringLiteral("项目");
    item.title = number + kDot + name;
    item.partyLine = QStringLiteral("客户：") + party;
    item.amountLine = QStringLiteral("项目金额：") + amount + QStringLiteral(" · 项目经理：") + manager;
    item.statusLine = QStringLiteral("项目状态：") + projectStatus;
    item.hintLine = QStringLiteral("处理建议：") + hint;
    // A pending or rejected approval outranks the project's own state, so a project that is 执行中
    // with approval 已驳回 is tagged 已驳回. Other approval labels, a draft among them, leave the tag to
    // the project status, or to the progress when that status is blank or "-".
    if (approval == QStringLiteral("审批中") || approval == QStringLiteral("已驳回"))
        item.statusTag = approval;
    else if (!projectStatus.trimmed().isEmpty() && projectStatus != QStringLiteral("-"))
        item.statusTag = projectStatus;
    else
        item.statusTag = progress;
    item.detailText = QStringList{QStringLiteral("项目编号：") + number,     QStringLiteral("项目名称：") + name,
                                  QStringLiteral("客户名称：") + party,      QStringLiteral("项目金额：") + amount,
                                  QStringLiteral("项目毛利：") + profit,     QStringLiteral("项目状态：") + projectStatus,
                                  QStringLiteral("推进状态：") + progress,   QStringLiteral("审批状态：") + approval,
                                  QStringLiteral("项目经理：") + manager,    QStringLiteral("最近推进：") + latest,
                                  QStringLiteral("处理建议：") + hint}
                          .join(QLatin1Char('\n'));
    return item;
}

// The order counterpart of projectWorkItemFromJson. It has one status in place of project status
// and progress, and it adds the risk text to the details.
WorkItem salesOrderWorkItemFromJson(const Json &record)
{
    const QString number = textOr(field(record, "orderNo"), QStringLiteral("销售订单"));
    const QString name = textOr(field(record, "orderName"), QStringLiteral("未命名订单"));
    const QString party = textOr(field(record, "partyName"), QStringLiteral("未设置客户"));
    const QString owner = textOr(field(record, "currentOwnerName"), QStringLiteral("未设置负责人"));
    const QString risk = textOr(field(record, "riskText"), QStringLiteral("无"));
    const QString status = statusLabelOf(record, "status", QStringLiteral("待推进"));
    const QString approval = statusLabelOf(record, "approvalStatus", QStringLiteral("未提审"));
    const QString amount = formatAmountCompact(field(record, "totalAmount"));
    const QString hint = orderHint(record, approval, status);

    WorkItem item;
    item.kind = BusinessDetailKind::salesOrder;
    item.id = toIntOrNull(field(record, "id"));
    item.kindLabel = QStringLiteral("销售订单");
    item.title = number + kDot + name;
    item.partyLine = QStringLiteral("客户：") + party;
    item.amountLine = QStringLiteral("金额：") + amount + QStringLiteral(" · 负责人：") + owner;
    item.statusLine = QStringLiteral("订单状态：") + status;
    item.hintLine = hint.isEmpty() ? QString() : QStringLiteral("处理建议：") + hint;
    // The same two approval states take over the tag as for projects; otherwise the order status
    // is used as it is.
    item.statusTag = approval == QStringLiteral("审批中") || approval == QStringLiteral("已驳回") ? approval : status;
    QStringList lines{QStringLiteral("订单编号：") + number, QStringLiteral("订单名称：") + name,
                      QStringLiteral("客户名称：") + party,  QStringLiteral("订单金额：") + amount,
                      QStringLiteral("订单状态：") + status, QStringLiteral("审批状态：") + approval,
                      QStringLiteral("负责人：") + owner};
    // The hint has its line only when there is one, and is added before the risk so that the risk
    // stays last either way.
    if (!hint.isEmpty())
        lines.append(QStringLiteral("处理建议：") + hint);
    lines.append(QStringLiteral("风险提示：") + risk);
    item.detailText = lines.join(QLatin1Char('\n'));
    return item;
}

// Decides by any one sign: the type's code, its English or Chinese name, or a filled number field.
// The order test runs in full before the project test, so a record with both an orderNo and a
// projectNo counts as a sales order. None is returned when no sign is found.
std::optional<BusinessDetailKind> reminderDetailKind(const Json &record)
{
    const QSet<QString> keys = sourceTypeKeys(record);
    if (keys.contains(QStringLiteral("2")) || keys.contains(QStringLiteral("salesorder"))
        || keys.contains(QStringLiteral("销售订单")) || !trimmedText(field(record, "orderNo")).isEmpty())
        return BusinessDetailKind::salesOrder;
    if (keys.contains(QStringLiteral("3")) || keys.contains(QStringLiteral("project"))
        || keys.contains(QStringLiteral("项目")) || !trimmedText(field(record, "projectNo")).isEmpty())
        return BusinessDetailKind::project;
    return std::nullopt;
}

// A known kind has a fixed name, whatever the record calls it. Otherwise the map's label, value
// and name are tried in turn and then sourceTypeName; the map's code is not among them. The result
// may be empty.
QString sourceTypeLabel(const Json &record, std::optional<BusinessDetailKind> kind)
{
    if (kind == BusinessDetailKind::salesOrder)
        return QStringLiteral("销售订单");
    if (kind == BusinessDetailKind::project)
        return QStringLiteral("项目");
    const Json typeMap = backend::asStringKeyedMap(field(record, "sourceType"));
    return firstNonBlankText({jsonAt(typeMap, "label"), jsonAt(typeMap, "value"), jsonAt(typeMap, "name"),
                              field(record, "sourceTypeName")},
                             QString());
}

// The opposite preference of sourceTypeLabel: a given label wins, and the kind only fills in when
// the label is blank.
QString reminderTypeLabel(std::optional<BusinessDetailKind> kind, const QString &label)
{
    const QString trimmed = label.trimmed();
    if (!trimmed.isEmpty())
        return trimmed;
    if (kind == BusinessDetailKind::salesOrder)
        return QStringLiteral("销售订单");
    if (kind == BusinessDetailKind::project)
        return QStringLiteral("项目");
    return QString();
}

// The keys that point at a source come before the record's own id, which is the last resort.
std::optional<qint64> reminderSourceId(const Json &record)
{
    for (const char *key : {"sourceId", "bizSourceId", "projectId", "orderId", "salesOrderId", "bizId", "id"}) {
        const Json &value = field(record, key);
        // The first entry that is not null ends the search, whether or not it holds a number;
        // later keys are not tried to make up for it.
        if (!value.is_null())
            return toIntOrNull(value);
    }
    return std::nullopt;
}

// Joins type, number and name in that order, although name comes before number in the parameters.
// The texts are trimmed first and blank ones are left out.
QString composeReminderTitle(const QString &fallbackTitle, const QString &name, const QString &number,
                             const QString &typeLabel)
{
    QStringList parts;
    const QString type = typeLabel.trimmed();
    const QString no = number.trimmed();
    const QString nm = name.trimmed();
    if (!type.isEmpty())
        parts.append(type);
    if (!no.isEmpty())
        parts.append(no);
    // A name that merely repeats the number is dropped: type 项目 with number and name both "P1"
    // gives "项目 · P1".
    if (!nm.isEmpty() && nm != no)
        parts.append(nm);
    if (!parts.isEmpty())
        return parts.join(kDot);
    // Reached only when all three parts are blank, so a caller that passes a fixed type name will
    // not see its fallback title.
    const QString fallback = fallbackTitle.trimmed();
    return fallback.isEmpty() ? QStringLiteral("审批事项") : fallback;
}

// Starts from the generic source fields and lets the order's or project's own number and name
// replace them once the kind is known. An unknown kind keeps the generic ones.
ReminderItem approvalReminderItem(const Json &record)
{
    const auto kind = reminderDetailKind(record);
    const QString typeLabel = sourceTypeLabel(record, kind);
    const QString sourceNo = trimmedText(field(record, "sourceNo"));
    const QString sourceTitle = trimmedText(field(record, "sourceTitle"));
    QString number = sourceNo;
    QString name = sourceTitle;
    QString label = typeLabel;
    if (kind == BusinessDetailKind::salesOrder) {
        // The source number and title remain as fallbacks, for records that are known to be orders
        // but lack the order fields.
        number = textOr(field(record, "orderNo"), sourceNo);
        name = textOr(field(record, "orderName"), sourceTitle);
        label = typeLabel.isEmpty() ? QStringLiteral("销售订单") : typeLabel;
    } else if (kind == BusinessDetailKind::project) {
        number = textOr(field(record, "projectNo"), sourceNo);
        name = textOr(field(record, "projectName"), sourceTitle);
        label = typeLabel.isEmpty() ? QStringLiteral("项目") : typeLabel;
    }
    ReminderItem item;
    // The party name becomes the title only when type, number and name are all blank; it is shown
    // in the summary in any case where it is filled.
    item.title = composeReminderTitle(textOr(field(record, "partyName"), QStringLiteral("审批事项")), name, number, label);
    item.summary = joinNonEmpty({labelledPart(QStringLiteral("客户："), field(record, "partyName")),
                                 labelledPart(QStringLiteral("节点："), field(record, "currentNodeName")),
                                 labelledPart(QStringLiteral("处理人："), field(record, "currentAssigneeName"))},
                                kDot);
    // The approval state is a fixed text, not read from the record, so the item is true only for
    // records that isApprovalInProgress accepts.
    item.detailText = joinNonEmpty({typeLabel.isEmpty() ? QString() : QStringLiteral("类型：") + typeLabel,
                                    QStringLiteral("对象：") + item.title, item.summary,
                                    labelledPart(QStringLiteral("流程："), field(record, "workflowDefName")),
                                    QStringLiteral("审批状态：审批中")},
                                   QStringLiteral("\n"));
    item.tag = ReminderHighlightTag::pendingApproval;
    item.kind = kind;
    item.sourceId = reminderSourceId(record);
    return item;
}

// The title is built without composeReminderTitle: it always has two parts, with a placeholder for
// a missing number or name, and no type name in front.
ReminderItem salesOrderInProgressReminderItem(const Json &record)
{
    ReminderItem item;
    item.title = textOr(field(record, "orderNo"), QStringLiteral("销售订单")) + kDot
                 + textOr(field(record, "orderName"), QStringLiteral("未命名订单"));
    // The empty status fallback matters here: an unknown status then drops out of the line instead
    // of showing a placeholder.
    item.summary = joinNonEmpty({trimmedText(field(record, "partyName")), statusLabelOf(record, "status", QString()),
                                 trimmedText(field(record, "currentOwnerName"))},
                                kDot);
    item.detailText = joinNonEmpty({item.title, item.summary, trimmedText(field(record, "nextAction"))}, QStringLiteral("\n"));
    item.tag = ReminderHighlightTag::pendingSales;
    item.kind = BusinessDetailKind::salesOrder;
    // The record is the order itself, so its own id is the source id; reminderSourceId is for
    // records that point to a source.
    item.sourceId = toIntOrNull(field(record, "id"));
    return item;
}

// Mirrors the sales-order reminder, with the manager before the current owner as the person shown.
ReminderItem projectInProgressReminderItem(const Json &record)
{
    ReminderItem item;
    item.title = textOr(field(record, "projectNo"), QStringLiteral("项目台账")) + kDot
                 + textOr(field(record, "projectName"), QStringLiteral("未命名项目"));
    item.summary = joinNonEmpty({trimmedText(field(record, "partyName")), statusLabelOf(record, "projectStatus", QString()),
                                 firstNonBlankText({field(record, "managerName"), field(record, "currentOwnerName")}, QString())},
                                kDot);
    item.detailText = joinNonEmpty({item.title, item.summary, trimmedText(field(record, "nextAction"))}, QStringLiteral("\n"));
    // Orders and projects in progress share one tag and so one highlight; the kind set below is
    // what tells them apart.
    item.tag = ReminderHighlightTag::pendingSales;
    item.kind = BusinessDetailKind::project;
    item.sourceId = toIntOrNull(field(record, "id"));
    return item;
}

// The type name passed to the title is fixed, so an order without number and name is titled "销售订单"
// and not with the fallback text.
ReminderItem salesOrderAcceptanceReminderItem(const Json &record)
{
    ReminderItem item;
    item.title = composeReminderTitle(QStringLiteral("待验收订单"), trimmedText(field(record, "orderName")),
                                      trimmedText(field(record, "orderNo")), QStringLiteral("销售订单"));
    // The acceptance state is written as fixed text, which fits records picked by
    // isSalesOrderPendingAcceptance.
    item.summary = joinNonEmpty({labelledPart(QStringLiteral("客户："), field(record, "partyName")),
                                 labelledPart(QStringLiteral("负责人："), field(record, "currentOwnerName")),
                                 QStringLiteral("验收状态：待验收")},
                                kDot);
    item.detailText = joinNonEmpty({item.title, item.summary, QStringLiteral("订单已进入验收处理阶段，当前尚未验收完成。")},
                                   QStringLiteral("\n"));
    item.tag = ReminderHighlightTag::pendingProjectAcceptance;
    item.kind = BusinessDetailKind::salesOrder;
    item.sourceId = toIntOrNull(field(record, "id"));
    return item;
}

// The record is a milestone that carries its project's number and name. The title names the
// project first and then the milestone, with a placeholder when the milestone has no name.
ReminderItem projectAcceptanceReminderItem(const Json &record)
{
    ReminderItem item;
    item.title = composeReminderTitle(QStringLiteral("待验收项目"), trimmedText(field(record, "projectName")),
                                      trimmedText(field(record, "projectNo")), QStringLiteral("项目"))
                 + kDot + textOr(field(record, "milestoneName"), QStringLiteral("待验收节点"));
    item.summary = joinNonEmpty({labelledPart(QStringLiteral("客户："), field(record, "partyName")),
                                 QStringLiteral("节点状态：") + statusLabelOf(record, "status", QStringLiteral("待验收")),
                                 labelledPart(QStringLiteral("负责人："), field(record, "responsibleEmployeeName"))},
                                kDot);
    item.detailText = joinNonEmpty({item.title, item.summary, QStringLiteral("验收要求：已发起未验收")}, QStringLiteral("\n"));
    item.tag = ReminderHighlightTag::pendingProjectAcceptance;
    item.kind = BusinessDetailKind::project;
    // Taken from projectId because the item leads to the project; the record's own id would be
    // that of the milestone.
    item.sourceId = toIntOrNull(field(record, "projectId"));
    return item;
}

// Turned round from the other reminders: the title shows the application date, and the composed
// type, number and name open the summary, followed by the amount on a second line.
ReminderItem invoiceReminderItem(const Json &record)
{
    const auto kind = reminderDetailKind(record);
    const QString typeLabel = reminderTypeLabel(kind, sourceTypeLabel(record, kind));
    // The buyer name serves twice: as the name when there is no source title, and in the fallback
    // title when there is no application number.
    const QString composed = composeReminderTitle(
        firstNonBlankText({field(record, "applicationNo"), field(record, "buyerName")}, QStringLiteral("开票协同")),
        firstNonBlankText({field(record, "sourceTitle"), field(record, "buyerName")}, QString()),
        trimmedText(field(record, "sourceNo")), typeLabel);
    ReminderItem item;
    item.title = QStringLiteral("申请日期：") + textOr(field(record, "applicationTime"), QStringLiteral("-"));
    item.summary = composed + QLatin1Char('\n') + QStringLiteral("开票金额：") + formatAmountCompact(field(record, "applyAmount"));
    item.detailText = joinNonEmpty({item.title, item.summary}, QStringLiteral("\n"));
    item.tag = ReminderHighlightTag::pendingInvoiceMaterial;
    item.kind = kind;
    item.sourceId = reminderSourceId(record);
    // Several applications can belong to one source and would then share the same kind and id, so
    // the application brings a key of its own for reminderDedupeKey.
    item.dedupeKey = firstNonBlankText({field(record, "invoiceApplyId"), field(record, "applicationNo"), field(record, "id")},
                                       QString());
    return item;
}

// Works for orders, projects and records of unknown kind alike. The outstanding amount is always
// shown, while date, owner, next step and risk appear only when filled.
ReminderItem overdueReceivableReminderItem(const Json &record)
{
    const auto kind = reminderDetailKind(record);
    const QString typeLabel = reminderTypeLabel(kind, sourceTypeLabel(record, kind));
    ReminderItem item;
    item.title = composeReminderTitle(QStringLiteral("逾期回款事项"), trimmedText(field(record, "sourceTitle")),
                                      trimmedText(field(record, "sourceNo")), typeLabel);
    item.summary = joinNonEmpty({labelledPart(QStringLiteral("计划回款："), field(record, "planDate")),
                                 QStringLiteral("未回金额：") + formatAmountCompact(field(record, "outstandingAmount")),
                                 labelledPart(QStringLiteral("负责人："), field(record, "currentOwnerName"))},
                                kDot);
    item.detailText = joinNonEmpty({item.title, item.summary, labelledPart(QStringLiteral("下一步："), field(record, "nextAction")),
                                    labelledPart(QStringLiteral("风险提示："), field(record, "riskText"))},
                                   QStringLiteral("\n"));
    // Only projects get the project tag; a record whose kind is unknown is counted with the sales
    // orders. The overdue highlight lists both tags.
    item.tag = kind == BusinessDetailKind::project ? ReminderHighlightTag::projectReceivableOverdue
                                                   : ReminderHighlightTag::salesReceivableOverdue;
    item.kind = kind;
    item.sourceId = reminderSourceId(record);
    return item;
}

// An empty fallback makes a record without an approval status answer false.
bool isApprovalInProgress(const Json &record)
{
    return statusLabelOf(record, "approvalStatus", QString()).trimmed() == QStringLiteral("审批中");
}

namespace {
// Only these three labels hold a record back. A missing approval or any other label does not
// block, so records that never went through approval can still count as in progress.
bool approvalBlocksProgress(const Json &record)
{
    const QString approval = statusLabelOf(record, "approvalStatus", QString());
    return approval == QStringLiteral("审批中") || approval == QStringLiteral("草稿") || approval == QStringLiteral("已驳回");
}
}  // namespace

// The approval test comes first, so a rejected order does not count even if its status is 履约中. The
// status must then equal one of the listed labels in full.
bool isSalesOrderInProgress(const Json &record)
{
    if (approvalBlocksProgress(record))
        return false;
    const QString status = statusLabelOf(record, "status", QString());
    return QStringList{QStringLiteral("待履约"), QStringLiteral("履约中"), QStringLiteral("待回款"), QStringLiteral("部分回款")}
        .contains(status);
}

// The same two steps as for orders, with the project's own labels. 待验收 is not in the list, so such
// a project does not count as in progress.
bool isProjectInProgress(const Json &record)
{
    if (approvalBlocksProgress(record))
        return false;
    const QString status = statusLabelOf(record, "projectStatus", QString());
    return QStringList{QStringLiteral("已立项"), QStringLiteral("执行中"), QStringLiteral("部分回款")}.contains(status);
}

// Stricter than the in-progress tests: the approval must read 已通过, so a missing approval is not
// enough.
bool isSalesOrderPendingAcceptance(const Json &record)
{
    if (statusLabelOf(record, "approvalStatus", QString()) != QStringLiteral("已通过"))
        return false;
    const ui::Quantity total = figureOrZero(field(record, "totalAmount"));
    // The total must be positive, or an order with no amounts would pass as 0 delivered of 0. With
    // a total of 100, a delivered amount of 100 qualifies and 99.99 does not.
    return total.isPositive() && figureOrZero(field(record, "deliveredAmount")).compareTo(total) >= 0 && !isMilestoneAccepted(record);
}

// Milestones that need no acceptance, or already have it, are ruled out before any status is read.
bool isMilestonePendingAcceptance(const Json &record)
{
    if (!isAcceptanceRequired(record) || isMilestoneAccepted(record))
        return false;
    const QString status = statusLabelOf(record, "status", QString());
    // Full progress is enough by itself, whatever the status label says; the two labels in turn
    // are enough at any progress.
    return status == QStringLiteral("待验收") || status == QStringLiteral("已逾期") || milestoneProgressPercent(record) == 100;
}

// Open is the default: an application counts as closed only when one of its two status fields
// contains a closing word, and one without any status stays open.
bool isInvoiceApplyOpen(const Json &record)
{
    QStringList parts;
    for (const char *key : {"status", "taskStatus"}) {
        const QString label = statusLabelOf(record, key, QString()).trimmed();
        // Each label is added as written and in upper case, so "done" is found by "DONE" below.
        // The blank used for joining keeps the end of one label from forming a word with the start
        // of the next.
        if (!label.isEmpty())
            parts << label << label.toUpper();
    }
    const QString joined = parts.join(QLatin1Char(' '));
    if (joined.isEmpty())
        return true;
    // The words are matched as parts of the text, not as whole labels. The list holds Chinese text
    // in plain char literals, hence the decoding as UTF-8.
    for (const char *closed : {"成功", "已完成", "已开票", "COMPLETED", "SUCCESS", "FINISHED", "DONE"})
        if (joined.contains(QString::fromUtf8(closed)))
            return false;
    return true;
}

// Checks in order of weight: with nothing outstanding the answer is no, even if the status says
// overdue; then the status label decides; the plan date is used last.
bool isReceivableOverdue(const Json &record)
{
    if (!figureOrZero(field(record, "outstandingAmount")).isPositive())
        return false;
    if (statusLabelOf(record, "status", QString()).contains(QStringLiteral("逾期")))
        return true;
    const QString planDate = trimmedText(field(record, "planDate"));
    if (planDate.isEmpty())
        return false;
    // A plan date that does not parse is treated like a missing one and does not make the
    // receivable overdue.
    const auto parsed = ui::parseDateTimeText(planDate);
    if (!parsed)
        return false;
    // Only the days are compared, so a payment planned for the 10th is not overdue on the 10th at
    // any hour, but is from the 11th on.
    return parsed->date() < ui::currentDateTime().date();
}

// The groups come back in a fixed order, and those with a count of 0 are kept. Only the last one
// lists its tags, because overdueReceivableReminderItem gives out two different ones.
QList<ReminderHighlight> reminderHighlightGroups(int approvalCount, int inProgressCount, int acceptanceCount,
                                                 int invoiceCount, int overdueCount)
{
    return {
        {ReminderHighlightTag::pendingApproval, QStringLiteral("待审批"), approvalCount, {}},
        {ReminderHighlightTag::pendingSales, QStringLiteral("进行中"), inProgressCount, {}},
        {ReminderHighlightTag::pendingProjectAcceptance, QStringLiteral("待验收"), acceptanceCount, {}},
        {ReminderHighlightTag::pendingInvoiceMaterial, QStringLiteral("待开票"), invoiceCount, {}},
        {ReminderHighlightTag::salesReceivableOverdue, QStringLiteral("逾期回款"), overdueCount,
         {ReminderHighlightTag::salesReceivableOverdue, ReminderHighlightTag::projectReceivableOverdue}},
    };
}

// Uses the item's own key when it has one, and otherwise the kind with the source id. Both forms
// have a prefix before the colon.
QString reminderDedupeKey(const ReminderItem &item)
{
    const QString key = item.dedupeKey.value_or(QString()).trimmed();
    // The tag in front keeps equal keys under different tags apart.
    if (!key.isEmpty()) {
        const auto tagName = ui::enumValueName(item.tag);
        return QString::fromLatin1(tagName.data(), qsizetype(tagName.size())) + QLatin1Char(':') + key;
    }
    // The tag is not part of this form, so two items with the same kind and id get the same key
    // even under different tags.
    QString kindName = QStringLiteral("none");
    if (item.kind) {
        const auto name = ui::enumValueName(*item.kind);
        kindName = QString::fromLatin1(name.data(), qsizetype(name.size()));
    }
    // Without a source id the title takes its place, so such items match only when their titles
    // are equal.
    return kindName + QLatin1Char(':') + (item.sourceId ? QString::number(*item.sourceId) : item.title);
}

// Keeps the first item of each key and the order of the rest, so the order of the input decides
// which duplicate survives.
QList<ReminderItem> dedupeReminderItems(const QList<ReminderItem> &items)
{
    QSet<QString> seen;
    QList<ReminderItem> kept;
    for (const ReminderItem &item : items)
        if (auto key = reminderDedupeKey(item); !seen.contains(key)) {
            seen.insert(key);
            kept.append(item);
        }
    return kept;
}

}  // namespace kestrin::business
