/*
 * Derives from a record, or from a list's filter, what the user can do with it. For records, the
 * source type code and the kind decide the chips, their colours and change keys, and what a tap
 * opens. For a whole list, startTargetOf reads the source out of the extra query, and
 * sourceContextOf shapes the same filter like a record so that the change key helpers can work on
 * it. collaborationDetailTarget turns a source into a page target or a refusal message.
 */
#include "app/business/collaboration/collaboration_list_actions.h"

#include "app/backend/json_readers.h"
#include "app/business/collaboration/tasks/collaboration_task_values.h"

namespace kestrin::business {

namespace {

using CollabKind = BusinessCollaborationKind;
using backend::jsonAt;

// The chip that leads to the source document. Its neutral colours are also borrowed for finished
// invoices.
CollaborationRowAction businessAction()
{
    return {QStringLiteral("查看业务"), QColor::fromRgba(kCollaborationNeutralGround), QColor::fromRgba(kCollaborationNeutralText),
            CollaborationActionTarget::businessDetail, {}};
}

// colourKind follows the action, not the record: the receipt chip on a receivable record wears the
// receipt colour.
CollaborationRowAction kindAction(const QString &label, CollabKind colourKind, CollaborationActionTarget target)
{
    return {label, collaborationKindTint(colourKind), collaborationKindColor(colourKind), target, {}};
}

// Code "2" is a sales order and "3" a project, as collaborationDetailTarget maps them. A missing
// code equals neither and gives false.
bool isSalesOrderOrProject(const std::optional<QString> &code) { return code == QStringLiteral("2") || code == QStringLiteral("3"); }

}  // namespace

bool hasCollaborationSource(const Json &record)
{
    return sourceTypeCode(jsonAt(record, "sourceType")).has_value() && presentTextOrNull(jsonAt(record, "sourceId")).has_value();
}

// Either sign is enough: a record whose status code is 0 but whose collaborationTaskId is 15
// counts as having a task.
bool hasReceiptTask(const Json &record)
{
    return taskStatusCode(jsonAt(record, "taskStatus")) >= 1 || toIntOrNull(jsonAt(record, "collaborationTaskId")).has_value();
}

// The fund journal entry is tested first and wins: with fundJournalId 8 and task status 1 the
// label is 打开出纳, not 去确认.
QString receiptActionLabel(const Json &record)
{
    if (toIntOrNull(jsonAt(record, "fundJournalId")))
        return QStringLiteral("打开出纳");
    return hasReceiptTask(record) ? QStringLiteral("去确认") : QStringLiteral("去登记");
}

// Invoice and outbound records with a fitting source code return early with exactly two chips, the
// business chip first. Everything else collects its chips below, where the business chip needs
// both a source code and a source id.
QList<CollaborationRowAction> recordActionsOf(BusinessCollaborationKind kind, const Json &record)
{
    const std::optional<QString> code = sourceTypeCode(jsonAt(record, "sourceType"));
    QList<CollaborationRowAction> actions;
    if (kind == CollabKind::invoice && isSalesOrderOrProject(code)) {
        const bool finished = hasInvoiceResult(record);
        CollaborationRowAction main = kindAction(invoiceActionLabel(record), CollabKind::invoice, CollaborationActionTarget::invoiceFlow);
        // A finished invoice keeps its label and target but drops to the neutral colours, so it no
        // longer stands out as open work.
        if (finished) {
            main.background = businessAction().background;
            main.foreground = businessAction().foreground;
        }
        main.changeKey = collaborationActionChangeKey(kind, main.target, record);
        return {businessAction(), main};
    }
    // Outbound work belongs to sales orders alone. An outbound record with code "3" and a source
    // id falls through, and the switch adds nothing, so 查看业务 is its single chip.
    if (kind == CollabKind::outbound && code == QStringLiteral("2")) {
        CollaborationRowAction main = kindAction(outboundActionLabel(record), CollabKind::outbound, CollaborationActionTarget::outboundTask);
        main.changeKey = collaborationActionChangeKey(kind, main.target, record);
        return {businessAction(), main};
    }
    if (hasCollaborationSource(record))
        actions.append(businessAction());
    switch (kind) {
    case CollabKind::receivable:
        if (isSalesOrderOrProject(code))
            actions.append(kindAction(QStringLiteral("收款登记"), CollabKind::receipt, CollaborationActionTarget::receiptFlow));
        break;
    case CollabKind::receipt:
        actions.append(kindAction(receiptActionLabel(record), CollabKind::receipt, CollaborationActionTarget::receiptFlow));
        break;
    case CollabKind::approval:
        actions.append(kindAction(QStringLiteral("流程信息"), CollabKind::approval, CollaborationActionTarget::processInfo));
        break;
    default:
        break;
    }
    // Keys are set last, in one place, because they depend on each chip's target as well as on the
    // kind and the record.
    for (CollaborationRowAction &action : actions)
        action.changeKey = collaborationActionChangeKey(kind, action.target, record);
    return actions;
}

// Outbound and invoice cards ignore taps, leaving their chips as the way in. For the other kinds
// the source comes first, so an approval record shows its process information on a tap only when
// it has no source.
CollaborationTapTarget tapTargetOf(BusinessCollaborationKind kind, const Json &record)
{
    if (kind == CollabKind::outbound || kind == CollabKind::invoice)
        return CollaborationTapTarget::nothing;
    if (hasCollaborationSource(record))
        return CollaborationTapTarget::businessDetail;
    return kind == CollabKind::approval ? CollaborationTapTarget::processInfo : CollaborationTapTarget::nothing;
}

// All four keys are present in the result: a filter that is missing or blank becomes JSON null.
// The list title, trimmed, stands in for both number and title, so " A-7 " gives "A-7" twice.
Json sourceContextOf(const CollaborationListConfig &config)
{
    auto textOrNull = [](const std::optional<QString> &text) { return text ? Json(backend::toJsonString(*text)) : Json(); };
    const auto presentValue = [&](const char *key) {
        const auto value = queryValue(config.extraQuery, QString::fromLatin1(key));
        return value ? presentTextOrNull(*value) : std::nullopt;
    };
    const std::string title = backend::toJsonString(config.title.trimmed());
    return Json{{"sourceType", textOrNull(presentValue("sourceType"))},
                {"sourceId", textOrNull(presentValue("sourceId"))},
                {"sourceNo", title},
                {"sourceTitle", title}};
}

// Both sourceType and sourceId must be in the extra query, since a task is started for one
// business object. The type is compared as the query's own text, without going through
// sourceTypeCode. Example: type "3" with a source id gives invoiceTask on an invoice list, but
// none on an outbound list, which accepts "2" alone.
CollaborationStartTarget startTargetOf(const CollaborationListConfig &config)
{
    const auto present = [&](const char *key) {
        const auto value = queryValue(config.extraQuery, QString::fromLatin1(key));
        return value ? presentTextOrNull(*value) : std::nullopt;
    };
    const std::optional<QString> type = present("sourceType");
    if (!type || !present("sourceId"))
        return CollaborationStartTarget::none;
    const bool orderOrProject = isSalesOrderOrProject(type);
    switch (config.kind) {
    case CollabKind::receivable:
        return orderOrProject ? CollaborationStartTarget::receiptFlow : CollaborationStartTarget::none;
    case CollabKind::receipt:
        return orderOrProject ? CollaborationStartTarget::receiptTask : CollaborationStartTarget::none;
    case CollabKind::invoice:
        return orderOrProject ? CollaborationStartTarget::invoiceTask : CollaborationStartTarget::none;
    case CollabKind::outbound:
        return type == QStringLiteral("2") ? CollaborationStartTarget::outboundTask : CollaborationStartTarget::none;
    default:
        return CollaborationStartTarget::none;
    }
}

bool canStartCollaborationTask(const CollaborationListConfig &config) { return startTargetOf(config) != CollaborationStartTarget::none; }

// The key must match the one the started form sends under, so a new start target needs its own
// branch here. Receipt flow and outbound keys are built from the whole source context; the two
// remaining tasks are keyed by source code and numeric id.
QString startTaskChangeKey(const CollaborationListConfig &config)
{
    const Json context = sourceContextOf(config);
    const CollaborationStartTarget target = startTargetOf(config);
    switch (target) {
    case CollaborationStartTarget::none:
        return {};
    case CollaborationStartTarget::receiptFlow:
        return collaborationChangeKey(u"receipt", context);
    case CollaborationStartTarget::outboundTask:
        return collaborationChangeKey(u"sales-outbound", context);
    // These two share the key form after the switch and are told apart there by the invoiceTask
    // flag.
    case CollaborationStartTarget::receiptTask:
    case CollaborationStartTarget::invoiceTask:
        break;
    }
    const std::optional<QString> code = sourceTypeCode(jsonAt(context, "sourceType"));
    const std::optional<qint64> sourceId = toIntOrNull(jsonAt(context, "sourceId"));
    // A source id that cannot be read as an integer gives an empty key, even though startTargetOf
    // did name a target.
    if (!code || !sourceId)
        return {};
    return sourceTaskChangeKey(target == CollaborationStartTarget::invoiceTask, *code, *sourceId);
}

// Goes by the kind alone and does not check the source: an outbound list for a project still gets
// a label. Ask canStartCollaborationTask before showing the button.
QString startTaskLabel(const CollaborationListConfig &config)
{
    switch (config.kind) {
    case CollabKind::receivable:
        return QStringLiteral("发起收款登记");
    case CollabKind::receipt:
        return QStringLiteral("发起收款协同");
    case CollabKind::invoice:
        return QStringLiteral("发起开票协同");
    case CollabKind::outbound:
        return QStringLiteral("发起销售出库协同");
    default:
        return QString();
    }
}

// The refusal text is written only when nothing can be opened; on success the caller's string is
// left as it was, so it should not be read as a result by itself.
std::optional<CollaborationDetailTarget> collaborationDetailTarget(const Json &record, QString *refusal)
{
    const auto refuse = [refusal](const char16_t *message) -> std::optional<CollaborationDetailTarget> {
        if (refusal)
            *refusal = QString::fromUtf16(message);
        return std::nullopt;
    };
    const std::optional<QString> code = sourceTypeCode(jsonAt(record, "sourceType"));
    const std::optional<QString> sourceId = presentTextOrNull(jsonAt(record, "sourceId"));
    if (!code || !sourceId)
        return refuse(kCollaborationMissingSource);
    // Tested before the id is parsed, so an unsupported type is reported as such even if its id is
    // not a number either.
    if (*code != QStringLiteral("2") && *code != QStringLiteral("3"))
        return refuse(kCollaborationUnsupportedSource);
    // An id the detail page cannot take as a number is no usable source identifier either.
    const std::optional<qint64> id = sourceIdNumber(*sourceId);
    if (!id)
        return refuse(kCollaborationMissingSource);
    const bool salesOrder = *code == QStringLiteral("2");
    // The page title falls back from source title to source number to a generic name. The empty
    // string passed to displayTextOrDash replaces its default dash, which would otherwise count as
    // text and stop the fallback.
    return CollaborationDetailTarget{salesOrder ? ui::BusinessDetailKind::salesOrder : ui::BusinessDetailKind::project, *id,
                                     firstShownText({displayTextOrDash(jsonAt(record, "sourceTitle"), QString()),
                                                     displayTextOrDash(jsonAt(record, "sourceNo"), QString()),
                                                     salesOrder ? QStringLiteral("销售订单详情") : QStringLiteral("项目详情")})};
}

QList<CollaborationMetric> processInfoPairs(const Json &record)
{
    auto shown = [&](const char *key) { return displayTextOrDash(jsonAt(record, key)); };
    // The title gets an empty fallback so that sourceNo can take over; sourceNo keeps the default,
    // so the pair still shows a placeholder when both are missing.
    return {{QStringLiteral("业务标题"), firstShownText({displayTextOrDash(jsonAt(record, "sourceTitle"), QString()), shown("sourceNo")})},
            {QStringLiteral("审批状态"), approvalStatusLabel(jsonAt(record, "approvalStatus"))},
            {QStringLiteral("当前节点"), shown("currentNodeName")},
            {QStringLiteral("当前处理人"), shown("currentAssigneeName")},
            {QStringLiteral("流程实例ID"), shown("workflowInstanceId")},
            {QStringLiteral("发起时间"), shown("startTime")},
            {QStringLiteral("最近处理时间"), shown("latestActionTime")},
            {QStringLiteral("客户名称"), shown("partyName")}};
}

}  // namespace kestrin::business
