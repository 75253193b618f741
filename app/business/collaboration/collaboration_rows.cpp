/*
 * Turns loosely typed JSON records into what a collaboration row shows and does: title, subtitle,
 * status text and colour, metrics, buttons and ledger keys. The status colour functions work from
 * the finished label, not the raw value, so a badge's text and colour follow the same decision.
 * buildCollaborationSummary gathers these pieces by kind, and toCollaborationRecordRow adds the
 * tap handler and buttons. Receivable plans can instead be merged by source in
 * groupReceivablePlans and summarised by planGroupSummary. The only lasting data are constant
 * function-local statics, so no call depends on an earlier one.
 */
#include "app/business/collaboration/collaboration_rows.h"

#include "app/backend/change_ledger.h"
#include "app/backend/json_readers.h"
#include "app/business/collaboration/tasks/collaboration_task_values.h"

#include <QHash>

#include <cmath>

namespace kestrin::business {

namespace {

using CollabKind = BusinessCollaborationKind;
using backend::jsonAt;

QString orDash(const Json &record, const char *key) { return displayTextOrDash(jsonAt(record, key)); }
// The empty fallback lets joinShownParts drop the part. It suits values that stand alone in a
// subtitle, while orDash suits titles, metrics and values printed behind a fixed label.
QString orEmpty(const Json &record, const char *key) { return displayTextOrDash(jsonAt(record, key), QString()); }
QString amountOf(const Json &record, const char *key) { return formatAmountCompact(jsonAt(record, key)); }

// Case-sensitive substring match, for status texts that may carry extra words around the term.
// Each part must be a zero-terminated UTF-16 literal, since fromUtf16 gets no length.
bool containsAnyOf(const QString &text, std::initializer_list<const char16_t *> parts)
{
    for (const char16_t *part : parts)
        if (text.contains(QString::fromUtf16(part)))
            return true;
    return false;
}

// Whole-text, case-sensitive match; the caller has to bring the text to the case of the words
// first, as receiptStatusLabel does with toUpper.
bool isOneOf(const QString &text, std::initializer_list<const char *> words)
{
    for (const char *word : words)
        if (text == QLatin1String(word))
            return true;
    return false;
}

QColor neutralGroundColour() { return QColor::fromRgba(kCollaborationNeutralGround); }
QColor neutralTextColour() { return QColor::fromRgba(kCollaborationNeutralText); }
QColor successColour() { return QColor::fromRgba(kCollaborationSuccess); }
QColor failureColour() { return QColor::fromRgba(kCollaborationFailure); }

// The type test must come first: a string "true" or a number 1 then counts as false and never
// reaches the bool conversion.
bool isBooleanTrue(const Json &value) { return value.is_boolean() && value.get<bool>(); }

// Picks by null alone, so an empty string or a zero under an earlier key still wins over a filled
// later key. Key order is therefore the order of preference.
const Json &firstNonNull(const Json &record, std::initializer_list<const char *> keys)
{
    for (const char *key : keys)
        if (!jsonAt(record, key).is_null())
            return jsonAt(record, key);
    // Static because the function returns a reference; a local null would be gone by the time the
    // caller reads it.
    static const Json null;
    return null;
}

}  // namespace

// Joins the parts worth showing. A part is dropped only when, once trimmed, it is empty or exactly
// "-"; a labelled part such as "计划日期 -" stays. Trimming serves the test alone, so a kept part
// retains its own spaces.
QString joinShownParts(const QStringList &parts)
{
    QStringList shown;
    for (const QString &part : parts) {
        const QString trimmed = part.trimmed();
        if (!trimmed.isEmpty() && trimmed != QStringLiteral("-"))
            shown.append(part);
    }
    return shown.join(QStringLiteral(" · "));
}

// Accepts a bare value or an object with "value" and "code". The object's value text wins; its
// code is used only when that text is empty. The result goes through the label table, and a text
// the table lacks is returned as it is, so a new status shows raw instead of vanishing. The
// fallback is for empty text only.
QString collaborationValueLabel(const Json &value, const QString &fallback)
{
    QString text;
    if (value.is_object()) {
        text = trimmedText(jsonAt(value, "value"));
        if (text.isEmpty()) {
            const QString code = trimmedText(jsonAt(value, "code"));
            // Recurses at most once, because the code is now passed as a plain string and takes
            // the other branch. For {"code": "3"} the value text is empty, "3" is looked up, and
            // the result is "已通过".
            if (!code.isEmpty())
                return collaborationValueLabel(Json(backend::toJsonString(code)), fallback);
        }
    } else {
        text = trimmedText(value);
    }
    if (text.isEmpty())
        return fallback;
    static const QHash<QString, QString> labels = {
        {QStringLiteral("2"), QStringLiteral("审批中")},
        {QStringLiteral("3"), QStringLiteral("已通过")},
        {QStringLiteral("4"), QStringLiteral("已驳回")},
        {QStringLiteral("PARTIAL_RECEIPT"), QStringLiteral("部分回款")},
        {QStringLiteral("COMPLETED"), QStringLiteral("已完成")},
        {QStringLiteral("WAITING_ACCEPTANCE"), QStringLiteral("待验收")},
        {QStringLiteral("TO_ACCEPTANCE"), QStringLiteral("待验收")},
        {QStringLiteral("WAITING_RECEIPT"), QStringLiteral("待回款")},
        {QStringLiteral("TO_RECEIVE"), QStringLiteral("待回款")},
    };
    return labels.value(text, text);
}

QString approvalStatusLabel(const Json &value) { return collaborationValueLabel(value, QStringLiteral("审批记录")); }

// Matches on part of the label, so a coded status and a spelled-out one get the same colour: "3"
// becomes "已通过" and contains "通过". A status with neither word, such as "2" giving "审批中", keeps the
// approval kind's colour.
QColor approvalStatusColor(const Json &value)
{
    const QString label = approvalStatusLabel(value);
    if (label.contains(QStringLiteral("通过")))
        return successColour();
    if (label.contains(QStringLiteral("驳回")))
        return failureColour();
    return collaborationKindColor(CollabKind::approval);
}

// Folds every status into three labels. Upper-casing first makes "done" match "DONE", and leaves
// the Chinese terms unchanged. Words must match whole, Chinese terms may be part of a longer text,
// and completion is tested before failure. A missing or unknown status reads as "处理中".
QString receiptStatusLabel(const Json &value)
{
    const QString text = displayTextOrDash(value, QStringLiteral("处理中")).toUpper();
    if (isOneOf(text, {"APPROVED", "SUCCESS", "DONE", "COMPLETED"}) || containsAnyOf(text, {u"已完成", u"已入账"}))
        return QStringLiteral("已完成");
    if (isOneOf(text, {"FAILED", "ERROR", "CANCELLED"}) || containsAnyOf(text, {u"异常", u"失败", u"作废"}))
        return QStringLiteral("异常");
    return QStringLiteral("处理中");
}

// Compares for equality, which works because receiptStatusLabel returns one of three fixed texts.
// Changing a label there means changing it here too, or the row falls back to the kind's colour.
QColor receiptStatusColor(const Json &value)
{
    const QString label = receiptStatusLabel(value);
    if (label == QStringLiteral("已完成"))
        return successColour();
    if (label == QStringLiteral("异常"))
        return failureColour();
    return collaborationKindColor(CollabKind::receipt);
}

// Takes either a bare code or an object carrying "code". Zero stands for a code that can't be
// read, so callers should not give zero a meaning of its own.
qint64 taskStatusCode(const Json &value) { return toIntOrZero(value.is_object() ? jsonAt(value, "code") : value); }

// Derives the status from quantities, except that task status 4 means cancelled and overrides
// them. With 10 requested, 0 completed gives "未出库", 4 gives "部分出库" and 10 or more gives "已出库".
QString outboundStatusLabel(const Json &record)
{
    if (taskStatusCode(jsonAt(record, "taskStatus")) == 4)
        return QStringLiteral("已取消");
    const ui::Quantity requested = figureOrZero(jsonAt(record, "requestedQuantity"));
    const ui::Quantity completed = figureOrZero(jsonAt(record, "completedQuantity"));
    if (!completed.isPositive())
        return QStringLiteral("未出库");
    // Something has been completed by this point, so a missing or zero requested quantity counts
    // as fully delivered, not partly.
    if (!requested.isPositive() || requested.compareTo(completed) <= 0)
        return QStringLiteral("已出库");
    return QStringLiteral("部分出库");
}

// Not yet delivered and partly delivered share the kind's colour; only the finished and cancelled
// labels stand out.
QColor outboundStatusColor(const Json &record)
{
    const QString label = outboundStatusLabel(record);
    if (label == QStringLiteral("已出库"))
        return successColour();
    if (label == QStringLiteral("已取消"))
        return failureColour();
    return collaborationKindColor(CollabKind::outbound);
}

QColor invoiceStatusColor(const Json &value)
{
    const QString label = invoiceTaskStatusLabel(value);
    if (label == QStringLiteral("成功"))
        return successColour();
    if (label == QStringLiteral("失败"))
        return failureColour();
    return collaborationKindColor(CollabKind::invoice);
}

// Builds two lines separated by a newline: the buyer, or the party when no buyer is shown, then
// the application date and status. Row layouts using it have to allow for the second line.
QString invoiceRowSubtitle(const Json &record)
{
    const QString name = firstShownText({orDash(record, "buyerName"), orDash(record, "partyName")});
    // Read with the empty fallback so that absence can be tested. The dash is put back below,
    // which keeps the labelled date in the line even without a value. A longer timestamp is cut to
    // its first ten characters, its date part when written year first.
    QString date = orEmpty(record, "applicationTime").trimmed();
    if (date.isEmpty())
        date = QStringLiteral("-");
    else if (date.size() >= 10)
        date = date.left(10);
    const QString second = joinShownParts({QStringLiteral("申请日期 ") + date, invoiceTaskStatusLabel(jsonAt(record, "status"))});
    return name + QLatin1Char('\n') + second;
}

// Accepts progress as a fraction or as a percentage. 0.45 is scaled to "45%" and 45 is printed as
// "45%"; zero and negative values give "0%". Nothing caps the top, so 150 shows "150%".
QString formatProgressPercent(const Json &value)
{
    double x = toDoubleOrZero(value);
    if (x <= 0)
        return QStringLiteral("0%");
    // The value 1 falls on the fraction side and means complete: it shows "100%", not "1%".
    if (x <= 1)
        x *= 100;
    // Has to run before llround, whose result is unspecified when it does not fit. The negated
    // form matters: comparing NaN is false, so NaN passes both tests above and is caught only
    // here.
    if (!(x < 9.2e18))  // beyond the 64-bit range (or no number): read as absent
        return QStringLiteral("0%");
    return QString::number(qint64(std::llround(x))) + QLatin1Char('%');
}

QString formatCollaborationQuantity(const Json &value) { return trimmedNumberText(figureOrZero(value)); }

// One sign is enough: a positive invoiced amount, or success in either status field. A partly
// invoiced record therefore counts as having a result, which changes its button text and, for
// invoiceFlow, its change key.
bool hasInvoiceResult(const Json &record)
{
    const QString success = QStringLiteral("成功");
    return figureOrZero(jsonAt(record, "invoicedAmount")).isPositive() || invoiceTaskStatusLabel(jsonAt(record, "status")) == success
           || invoiceTaskStatusLabel(jsonAt(record, "taskStatus")) == success;
}

// The result test goes first, so a record with an invoice offers viewing even if it has no
// application id. Otherwise the presence of that id separates continuing from starting.
QString invoiceActionLabel(const Json &record)
{
    if (hasInvoiceResult(record))
        return QStringLiteral("查看开票");
    if (!presentTextOrNull(jsonAt(record, "invoiceApplyId")))
        return QStringLiteral("去开票");
    return QStringLiteral("继续开票");
}

// The fields are alternatives, so a record carrying just a bill number still counts as linked.
// saleId only has to read as an integer, while saleCount must be at least 1.
bool hasLinkedSaleBill(const Json &record)
{
    return toIntOrNull(jsonAt(record, "saleId")).has_value() || toIntOrZero(jsonAt(record, "saleCount")) >= 1
           || presentTextOrNull(jsonAt(record, "saleNo")).has_value();
}

// Tests run from the most advanced state to the least: a linked bill, then existing tasks, then a
// source that can start a collaboration. Reordering them would offer "发起协同" on records that
// already have tasks.
QString outboundActionLabel(const Json &record)
{
    if (hasLinkedSaleBill(record))
        return QStringLiteral("查看出库");
    if (toIntOrZero(jsonAt(record, "taskCount")) > 0)
        return QStringLiteral("去出库");
    // sourceTypeCode gives an optional; an empty one compares unequal to the text, so a record
    // without a source type reaches the general label.
    if (sourceTypeCode(jsonAt(record, "sourceType")) == QStringLiteral("2"))
        return QStringLiteral("发起协同");
    return QStringLiteral("出库处理");
}

// Maps records whose field names differ onto one prefill. Text fields fall back when the first has
// no present text; ids and the amount go through firstNonNull, where a non-null but unreadable
// first key is not replaced by the next.
InvoiceIssuePrefill invoicePrefillFromRecord(const Json &record)
{
    auto text = [&](const char *key) { return presentTextOrNull(jsonAt(record, key)); };
    InvoiceIssuePrefill prefill;
    prefill.invoiceApplyId = toIntOrNull(firstNonNull(record, {"invoiceApplyId", "applicationId"}));
    prefill.tradeId = toIntOrNull(jsonAt(record, "tradeId"));
    prefill.sourceType = sourceTypeCode(jsonAt(record, "sourceType"));
    if (!prefill.sourceType)
        prefill.sourceType = text("sourceTypeCode");
    prefill.sourceId = text("sourceId");
    prefill.sourceNo = text("sourceNo");
    if (!prefill.sourceNo)
        prefill.sourceNo = text("applicationNo");
    prefill.partyName = text("partyName");
    prefill.buyerName = text("buyerName");
    // The party stands in as buyer, while partyName above keeps its own value, so both fields can
    // hold the same text.
    if (!prefill.buyerName)
        prefill.buyerName = text("partyName");
    prefill.buyerTaxNo = text("buyerTaxNo");
    prefill.email = text("email");
    prefill.phone = text("phone");
    prefill.applyAmount = ui::Quantity::fromJsonOrZero(firstNonNull(record, {"applyAmount", "invoiceAmount", "amount", "requestedAmount"}));
    prefill.goodsName = text("goodsName");
    prefill.taxClassificationCode = text("taxClassificationCode");
    prefill.remark = text("remark");
    // The record's own "id" is taken as the task id when collaborationTaskId is null. This id is
    // the first choice in invoiceIssueSourceKey, so the fallback also decides the ledger key.
    prefill.taskId = toIntOrNull(firstNonNull(record, {"collaborationTaskId", "id"}));
    return prefill;
}

// Uses the first usable identity: task, then application, then source. Task 12 gives the part
// "task-12" and application 12 gives "application-12", so equal numbers don't collide. Zero and
// negative ids are skipped. Source id 88 of type 2 gives "2-88"; without a source id there is no
// key.
std::optional<QString> invoiceIssueSourceKey(const InvoiceIssuePrefill &prefill)
{
    if (prefill.taskId && *prefill.taskId > 0)
        return backend::changeKey(u"invoice-source", QStringLiteral("task-") + QString::number(*prefill.taskId));
    if (prefill.invoiceApplyId && *prefill.invoiceApplyId > 0)
        return backend::changeKey(u"invoice-source", QStringLiteral("application-") + QString::number(*prefill.invoiceApplyId));
    const QString type = prefill.sourceType.value_or(QString()).trimmed();
    const QString id = prefill.sourceId.value_or(QString()).trimmed();
    if (!id.isEmpty())
        return backend::changeKey(u"invoice-source", type + QLatin1Char('-') + id);
    return std::nullopt;
}

// Names the ledger key an action sends under; an empty string means it has none. openRecord
// depends on the kind and reuses the keys of the direct targets, so a receipt opened from its row
// and through receiptFlow is held under the same key. invoiceFlow drops its key once a result
// exists; openRecord does not make that test.
QString collaborationActionChangeKey(BusinessCollaborationKind kind, CollaborationActionTarget target, const Json &record)
{
    const auto receipt = [&] {
        // A registered receipt opens the cashier's journal, which changes nothing.
        return toIntOrNull(jsonAt(record, "fundJournalId")) ? QString() : collaborationChangeKey(u"receipt", record);
    };
    const auto invoice = [&] { return invoiceIssueSourceKey(invoicePrefillFromRecord(record)).value_or(QString()); };
    switch (target) {
    case CollaborationActionTarget::businessDetail:
    case CollaborationActionTarget::processInfo:
        return {};
    case CollaborationActionTarget::receiptFlow:
        return receipt();
    case CollaborationActionTarget::outboundTask:
        return collaborationChangeKey(u"sales-outbound", record);
    case CollaborationActionTarget::invoiceFlow:
        return hasInvoiceResult(record) ? QString() : invoice();
    case CollaborationActionTarget::openRecord:
        switch (kind) {
        case CollabKind::invoice:
            return invoice();
        case CollabKind::outbound:
            return collaborationChangeKey(u"sales-outbound", record);
        case CollabKind::receipt:
            return receipt();
        default:
            return {};
        }
    }
    // Reached only by a target that has no case above, since each listed case returns, the inner
    // switch through its default.
    return {};
}

// Fills one summary per kind. Titles try the record's identifying fields in order and end in a
// fixed text. In subtitles, unlabelled parts use orEmpty and vanish when missing, while labelled
// ones use orDash and stay with a dash. A kind without a case gets a default-constructed summary.
CollaborationRecordSummary buildCollaborationSummary(BusinessCollaborationKind kind, const Json &record)
{
    CollaborationRecordSummary s;
    switch (kind) {
    case CollabKind::invoice:
        s.title = firstShownText({orDash(record, "sourceNo"), QStringLiteral("开票协同")});
        s.subtitle = invoiceRowSubtitle(record);
        s.statusText = invoiceTaskStatusLabel(jsonAt(record, "status"));
        s.statusColor = invoiceStatusColor(jsonAt(record, "status"));
        s.metrics = {{QStringLiteral("申请金额"), amountOf(record, "applyAmount")},
                     {QStringLiteral("已开票额"), amountOf(record, "invoicedAmount")}};
        break;
    case CollabKind::receivable:
        s.title = firstShownText({orDash(record, "sourceNo"), orDash(record, "contractNo"), QStringLiteral("回款计划")});
        s.subtitle = joinShownParts({QStringLiteral("计划日期 ") + orDash(record, "planDate"), orEmpty(record, "partyName"),
                                     collaborationValueLabel(jsonAt(record, "status"), QString())});
        // The same status as in the subtitle but with another fallback: a missing one drops out of
        // the subtitle, while the badge must still say something.
        s.statusText = collaborationValueLabel(jsonAt(record, "status"), QStringLiteral("回款计划"));
        s.statusColor = collaborationKindColor(kind);
        s.metrics = {{QStringLiteral("计划"), amountOf(record, "planAmount")},
                     {QStringLiteral("已收"), amountOf(record, "receivedAmount")},
                     {QStringLiteral("未收"), amountOf(record, "outstandingAmount")}};
        break;
    case CollabKind::acceptance: {
        // Acceptance wins over acceptanceRequired, so an accepted milestone shows "已验收" whatever
        // the other flag says. Both flags count only as JSON true.
        const bool accepted = isBooleanTrue(jsonAt(record, "accepted"));
        s.title = firstShownText({orDash(record, "projectNo"), orDash(record, "milestoneName"), QStringLiteral("验收节点")});
        s.subtitle = joinShownParts({orEmpty(record, "partyName"), QStringLiteral("责任人 ") + orDash(record, "responsibleEmployeeName"),
                                     QStringLiteral("计划结束 ") + orDash(record, "planEndDate"), orEmpty(record, "progressRemark")});
        s.statusText = accepted ? QStringLiteral("已验收")
                       : isBooleanTrue(jsonAt(record, "acceptanceRequired")) ? QStringLiteral("待验收")
                                                                             : QStringLiteral("无需验收");
        s.statusColor = accepted ? successColour() : collaborationKindColor(kind);
        s.metrics = {{QStringLiteral("进度"), formatProgressPercent(jsonAt(record, "progressPercent"))},
                     {QStringLiteral("责任人"), orDash(record, "responsibleEmployeeName")}};
        break;
    }
    case CollabKind::approval:
        s.title = firstShownText({orDash(record, "sourceTitle"), orDash(record, "sourceNo"), QStringLiteral("审批记录")});
        s.subtitle = joinShownParts({orEmpty(record, "partyName"), orEmpty(record, "currentNodeName"), orEmpty(record, "currentAssigneeName")});
        s.statusText = approvalStatusLabel(jsonAt(record, "approvalStatus"));
        s.statusColor = approvalStatusColor(jsonAt(record, "approvalStatus"));
        s.metrics = {{QStringLiteral("来源"), collaborationValueLabel(jsonAt(record, "sourceType"), QStringLiteral("-"))},
                     {QStringLiteral("发起时间"), orDash(record, "startTime")}};
        break;
    case CollabKind::receipt:
        s.title = firstShownText({orDash(record, "journalNo"), orDash(record, "sourceNo"), QStringLiteral("收款协同")});
        s.subtitle = joinShownParts({orEmpty(record, "partyName"), QStringLiteral("业务日期 ") + orDash(record, "businessDate"),
                                     receiptStatusLabel(jsonAt(record, "status"))});
        s.statusText = receiptStatusLabel(jsonAt(record, "status"));
        s.statusColor = receiptStatusColor(jsonAt(record, "status"));
        // The plain amount steps in only when requestedAmount is null; a requested amount of zero
        // is shown as zero.
        s.metrics = {{QStringLiteral("协同"), formatAmountCompact(jsonAt(record, "requestedAmount").is_null() ? jsonAt(record, "amount")
                                                                                                          : jsonAt(record, "requestedAmount"))},
                     {QStringLiteral("确认"), amountOf(record, "confirmedAmount")},
                     {QStringLiteral("差额"), amountOf(record, "differenceAmount")}};
        break;
    case CollabKind::outbound:
        s.title = firstShownText({orDash(record, "sourceNo"), orDash(record, "saleNo"), QStringLiteral("销售协同")});
        // The bill number is tested for null up front because joinShownParts would keep "出库单 -" as
        // a labelled part.
        s.subtitle = joinShownParts({orEmpty(record, "partyName"), QStringLiteral("发起时间 ") + orDash(record, "applicationTime"),
                                     jsonAt(record, "saleNo").is_null() ? QString() : QStringLiteral("出库单 ") + orDash(record, "saleNo")});
        s.statusText = outboundStatusLabel(record);
        s.statusColor = outboundStatusColor(record);
        s.metrics = {{QStringLiteral("应出库"), formatCollaborationQuantity(jsonAt(record, "requestedQuantity"))},
                     {QStringLiteral("已出库"), formatCollaborationQuantity(jsonAt(record, "completedQuantity"))},
                     {QStringLiteral("未出库"), formatCollaborationQuantity(jsonAt(record, "pendingQuantity"))}};
        break;
    }
    return s;
}

// Positional initialisation ties this to the field order of the row and button types. The button's
// fourth value is true only for the last of two or more actions: with three it marks the third,
// with a single one nothing.
CollaborationRecordRow toCollaborationRecordRow(const CollaborationRecordSummary &summary, std::function<void()> onTap,
                                                const QList<CollaborationRowAction> &actions)
{
    CollaborationRecordRow row{summary.title, summary.subtitle, summary.statusText, summary.statusColor, summary.metrics, {}, std::move(onTap)};
    for (int i = 0; i < actions.size(); ++i)
        row.buttons.append({actions[i].label, actions[i].foreground, actions[i].callback, actions.size() >= 2 && i == actions.size() - 1,
                            actions[i].changeKey});
    return row;
}

// Offers buttons only for outbound records of source type 2 and invoice records of type 2 or 3;
// others get an empty list. Actions carry a target but no callback, so the caller has to bind one
// before toCollaborationRecordRow copies it. The business button has no change key.
QList<CollaborationRowAction> centreRowActions(BusinessCollaborationKind kind, const Json &record)
{
    const std::optional<QString> code = sourceTypeCode(jsonAt(record, "sourceType"));
    const CollaborationRowAction business{QStringLiteral("查看业务"), neutralGroundColour(), neutralTextColour(), CollaborationActionTarget::businessDetail, {}};
    const QString changeKey = collaborationActionChangeKey(kind, CollaborationActionTarget::openRecord, record);
    if (kind == CollabKind::outbound && code == QStringLiteral("2"))
        return {business, {outboundActionLabel(record), collaborationKindTint(kind), collaborationKindColor(kind),
                           CollaborationActionTarget::openRecord, {}, changeKey}};
    if (kind == CollabKind::invoice && (code == QStringLiteral("2") || code == QStringLiteral("3"))) {
        // Once a result exists the button only views it, so it takes the neutral colours in place
        // of the kind's own.
        const bool finished = hasInvoiceResult(record);
        return {business, {invoiceActionLabel(record), finished ? neutralGroundColour() : collaborationKindTint(kind),
                           finished ? neutralTextColour() : collaborationKindColor(kind), CollaborationActionTarget::openRecord, {},
                           changeKey}};
    }
    return {};
}

// Merges plans with the same source and returns the first three groups in order of first
// appearance. groups, keys and latestDates are parallel lists: an index means the same group in
// each, so they must grow together.
QList<CollaborationPlanGroup> groupReceivablePlans(const QList<Json> &plans)
{
    QList<CollaborationPlanGroup> groups;
    QList<QString> keys;
    QList<QString> latestDates;
    for (const Json &plan : plans) {
        const CollaborationSourceRef ref = collaborationSourceRef(CollabKind::receivable, plan);
        // The title is part of the key, so plans whose source ids are all missing are still kept
        // apart when their titles differ.
        const QString key = QStringList{queryValue(ref.query, QStringLiteral("sourceType")).value_or(QString()),
                                        queryValue(ref.query, QStringLiteral("sourceId")).value_or(QString()),
                                        queryValue(ref.query, QStringLiteral("contractId")).value_or(QString()), ref.title}
                                .join(QLatin1Char('|'));
        qsizetype at = keys.indexOf(key);
        if (at < 0) {
            CollaborationPlanGroup group;
            group.source = ref;
            group.title = firstShownText({orDash(plan, "sourceNo"), orDash(plan, "contractNo"), ref.title});
            group.partyName = orEmpty(plan, "partyName");
            groups.append(group);
            keys.append(key);
            latestDates.append(QString());
            at = groups.size() - 1;
        }
        // Taken after the append above, which may move the list's storage and would leave an
        // earlier reference dangling.
        CollaborationPlanGroup &group = groups[at];
        const QString date = orEmpty(plan, "planDate");
        // Dates are compared as text, which follows time only for year-first, zero-padded forms.
        // The count test lets the first plan set the date even if it has none, showing a dash; the
        // stored empty text then loses to any later dated plan. The count must be raised after
        // this test.
        if (group.planCount == 0 || date > latestDates[at]) {
            latestDates[at] = date;
            group.latestPlanDate = orDash(plan, "planDate");
        }
        ++group.planCount;
        try {
            group.planSum += figureOrZero(jsonAt(plan, "planAmount"));
            group.receivedSum += figureOrZero(jsonAt(plan, "receivedAmount"));
            group.outstandingSum += figureOrZero(jsonAt(plan, "outstandingAmount"));
        } catch (const ui::MoneyOverflow &) {
            // An overflow leaves the sums incomplete, so the flag is never set back for this
            // group. The loop goes on, and plan count and latest date stay correct.
            group.sumsInRange = false;
        }
    }
    // Cut only after the loop, so the groups kept include their plans from the whole list, even
    // those that come after a fourth source.
    return groups.mid(0, 3);
}

CollaborationRecordSummary planGroupSummary(const CollaborationPlanGroup &group)
{
    CollaborationRecordSummary s;
    s.title = group.title;
    s.subtitle = joinShownParts({group.partyName, QStringLiteral("共 %1 条计划").arg(group.planCount),
                                 QStringLiteral("最近计划 ") + group.latestPlanDate});
    s.statusText = QStringLiteral("%1条计划").arg(group.planCount);
    s.statusColor = collaborationKindColor(CollabKind::receivable);
    // One overflow blanks all three sums: the additions share a try block, so a throw in the first
    // also skips the other two for that plan.
    auto sum = [&group](const ui::Quantity &value) { return group.sumsInRange ? formatAmountCompact(value) : QStringLiteral("-"); };
    s.metrics = {{QStringLiteral("计划"), sum(group.planSum)},
                 {QStringLiteral("已收"), sum(group.receivedSum)},
                 {QStringLiteral("未收"), sum(group.outstandingSum)}};
    return s;
}

}  // namespace kestrin::business
