/*
 * Derives where a sales order stands from its JSON detail and its invoice, outbound and receipt
 * records, then lays that out as five lane steps and the action cards of one stage.
 * buildSalesOrderFlowSummary has to run first: it sums quantities and money, sets the flags from
 * them and from the status codes, and reduces the flags to one stage with its texts. The builders
 * take that summary as it is and do no sums over the records again. The stage string carries the
 * result between them, since the cards compare it directly and the steps turn it back into an
 * index.
 */
#include "app/business/sales/sales_order_flow.h"

#include <algorithm>

namespace kestrin::business {

namespace {

using backend::jsonAt;

// Used for invoice requests and receipts; outbound tasks are sorted by their saleStatus code
// instead.
bool isRejectedRecord(const Json &record)
{
    return displayTextOrDash(jsonAt(record, "status"), QString()).contains(QStringLiteral("驳回"));
}

// Rounding comes before the test: 0.004 pending becomes 0.00 and is settled, 0.01 is not. The
// stage and the status texts on the acceptance card share this test, so they cannot differ.
bool settledAtCents(const ui::Quantity &pending) { return !pending.rounded(2).isPositive(); }

// Gives 0 for a value that is no integer or does not fit an int, so such a code matches none of
// the cases tested for.
int plainCode(const Json &value) { return backend::intIfFits(parseIntOrNull(value)).value_or(0); }

void takeOrderQuantities(SalesOrderFlowSummary &s, const Json &detail, const QList<Json> &outboundRecords)
{
    const Json &items = jsonAt(detail, "items");
    // Items that are not an array leave the ordered quantity at 0, and entries that are not
    // objects are passed over.
    if (items.is_array())
        for (const Json &item : items)
            if (item.is_object())
                s.orderedQuantity += figureOrZero(jsonAt(item, "quantity"));
    for (const Json &task : outboundRecords) {
        // Only saleStatus 2 counts as shipped; any other code, an unreadable one included, counts
        // as in progress with the requested quantity. A shipped task adds what was completed: 10
        // requested and 8 completed adds 8, and the other 2 show up as unshipped.
        if (plainCode(jsonAt(task, "saleStatus")) == 2) {
            const Json &completed = jsonAt(task, "completedQuantity");
            s.shippedQuantity += figureOrZero(completed.is_null() ? jsonAt(task, "requestedQuantity") : completed);
        } else {
            s.inProgressQuantity += figureOrZero(jsonAt(task, "requestedQuantity"));
        }
    }
    // Held at 0 when the tasks cover more than was ordered: 10 ordered, 8 shipped and 5 in
    // progress would give -3.
    s.unshippedQuantity = atLeastZero(s.orderedQuantity - s.shippedQuantity - s.inProgressQuantity);
}

// Works out two sets of open amounts. The pending ones also weigh the order's own figures and
// decide whether it is fulfilled; notInvoiced and notReceived rest on the records alone and are
// shown on the delivery cards.
void takeOrderMoney(SalesOrderFlowSummary &s, const Json &detail, const QList<Json> &invoiceApplyRecords,
                    const QList<Json> &outboundRecords, const QList<Json> &receiptRecords)
{
    s.totalAmount = figureOrZero(jsonAt(detail, "totalAmount"));
    ui::Quantity shippedAmount;
    // The same saleStatus test as for the quantities, so a task's amount counts as shipped exactly
    // when its quantity does.
    for (const Json &task : outboundRecords)
        if (plainCode(jsonAt(task, "saleStatus")) == 2)
            shippedAmount += figureOrZero(jsonAt(task, "saleAmount"));
    // A rejected request still adds what was invoiced on it but no open rest. Two requests for
    // 500, each with 200 invoiced and one of them rejected, give 400 invoiced and 300 in progress.
    for (const Json &request : invoiceApplyRecords) {
        const ui::Quantity invoiced = figureOrZero(jsonAt(request, "invoicedAmount"));
        s.invoicedByRequests += invoiced;
        if (!isRejectedRecord(request))
            s.invoicingInProgress += atLeastZero(figureOrZero(jsonAt(request, "applyAmount")) - invoiced);
    }
    for (const Json &receipt : receiptRecords) {
        if (isRejectedRecord(receipt))
            continue;
        // Null alone brings in the plain amount; a confirmed 0 stays 0.
        const Json &confirmed = jsonAt(receipt, "confirmedAmount");
        s.receivedByReceipts += figureOrZero(confirmed.is_null() ? jsonAt(receipt, "amount") : confirmed);
    }
    // For each of the three the larger of the order's figure and the record sum is used, so a side
    // that lags behind does not reopen an amount the other shows as done. With a total of 1000, a
    // deliveredAmount of 700 and shipped tasks worth 900, 100 is pending.
    const ui::Quantity shipped = std::max(figureOrZero(jsonAt(detail, "deliveredAmount")), shippedAmount, byValue);
    const ui::Quantity received = std::max(figureOrZero(jsonAt(detail, "receivedAmount")), s.receivedByReceipts, byValue);
    const ui::Quantity invoiced = std::max(figureOrZero(jsonAt(detail, "invoicedAmount")), s.invoicedByRequests, byValue);
    s.pendingOutboundAmount = atLeastZero(s.totalAmount - shipped);
    s.pendingInvoiceAmount = atLeastZero(s.totalAmount - invoiced);
    s.pendingReceivableAmount = atLeastZero(s.totalAmount - received);
    // Only record sums are used, so the figures on the invoice card add up to the total as long as
    // nothing is held at 0: 400 invoiced, 300 in progress and 300 not invoiced make 1000.
    s.notInvoiced = atLeastZero(s.totalAmount - s.invoicedByRequests - s.invoicingInProgress);
    s.notReceived = atLeastZero(s.totalAmount - s.receivedByReceipts);
}

struct OrderStageTexts
{
    // Becomes the summary's stage, which the card builder compares with literals and
    // documentStageIndex turns back into a number. Renaming one means changing it in all these
    // places.
    const char *stage;
    const char *label;
    const char *colour;
    const char *headline;
    const char *description;
    const char *panelTitle;
    const char *hint;
};

// The row is chosen by the index worked out in buildSalesOrderFlowSummary, so the order of the
// rows is fixed.
const OrderStageTexts orderStageTexts[] = {
    {"draft", "待提审", "#5B6678", "订单待提交审批", "确认订单信息后提交审批。", "订单提交", "确认订单信息后提交审批。"},
    {"approval", "审批阶段", "#F57C00", "订单正在审批中", "审批停留在流程节点时，下游履约动作暂不应继续推进。", "审批处理",
     "订单审批通过后，才进入出库、开票和收款办理。"},
    {"delivery", "履约阶段", "#1F4B8F", "订单进入履约执行阶段", "当前需要围绕销售出库、开票申请和收款协同继续推进。", "履约办理",
     "按订单履约进展，及时办理出库、开票和收款跟进。"},
    {"acceptance", "验收阶段", "#2E7D32", "订单履约完成，待客户验收", "履约动作已完成，当前重点转为客户确认与验收收口。", "验收确认",
     "履约动作完成后，在这里确认客户验收结果。"},
    {"complete", "已完成", "#2E7D32", "订单流程已闭环完成", "审批、履约、开票、收款和客户验收均已完成。", "后续查看",
     "订单已完成，可继续查看审批、出库、开票和收款记录。"},
};

}  // namespace

SalesOrderFlowSummary buildSalesOrderFlowSummary(const Json &detail, const QList<Json> &invoiceApplyRecords,
                                                 const QList<Json> &outboundRecords, const QList<Json> &receiptRecords,
                                                 const QList<Json> &receivablePlans)
{
    SalesOrderFlowSummary s;
    s.detail = detail;
    // Quantities and money are guarded apart, so an overflow in one leaves the figures of the
    // other standing.
    try {
        takeOrderQuantities(s, detail, outboundRecords);
    } catch (const ui::MoneyOverflow &) {
        s.orderedQuantity = s.shippedQuantity = s.inProgressQuantity = s.unshippedQuantity = {};
    }
    try {
        takeOrderMoney(s, detail, invoiceApplyRecords, outboundRecords, receiptRecords);
    } catch (const ui::MoneyOverflow &) {
        s.totalAmount = s.invoicedByRequests = s.invoicingInProgress = s.notInvoiced = s.receivedByReceipts = s.notReceived = {};
        s.pendingOutboundAmount = s.pendingInvoiceAmount = s.pendingReceivableAmount = {};
    }
    s.planCount = int(receivablePlans.size());

    const int approval = readStatusCode(jsonAt(detail, "approvalStatus"));
    const int status = readStatusCode(jsonAt(detail, "status"));
    // Code 4 sets both started and rejected, which is why rejected is tested before started
    // further down.
    s.started = approval == 2 || approval == 3 || approval == 4;
    s.approved = approval == 3;
    s.rejected = approval == 4;
    // Only a JSON true counts, not 1 or a text. The type test has to come first because get<bool>
    // throws on other types.
    s.accepted = jsonAt(detail, "accepted").is_boolean() && jsonAt(detail, "accepted").get<bool>();
    // A part of a cent left is settled: the figures are shown at cents.
    s.fulfilled = settledAtCents(s.pendingOutboundAmount) && settledAtCents(s.pendingInvoiceAmount) && settledAtCents(s.pendingReceivableAmount);
    s.complete = s.approved && s.fulfilled && s.accepted;
    // Depends on the approval and on status 7 and 8, not on the stage. It can be true while an
    // approval is running, but the card builder reads it only for the draft card.
    s.canSubmit = !s.approved && status != 7 && status != 8;

    // Starts at 0 for an order that was never submitted. For an approved order of 1000 that is
    // fully delivered and invoiced, 900 received leaves 100 pending and gives index 2; the last
    // 100 moves it to 3, and acceptance to 4. An early acceptance does not skip index 2.
    int index = 0;
    if (s.complete)
        index = 4;
    else if (s.rejected)
        index = 0;
    else if (s.started && !s.approved)
        index = 1;
    else if (s.approved && !s.fulfilled)
        index = 2;
    else if (s.approved && s.fulfilled && !s.accepted)
        index = 3;
    const OrderStageTexts &t = orderStageTexts[index];
    s.stage = QString::fromLatin1(t.stage);
    s.stageLabel = QString::fromUtf8(t.label);
    s.stageColour = QString::fromLatin1(t.colour);
    s.headline = QString::fromUtf8(t.headline);
    s.description = QString::fromUtf8(t.description);
    // A rejected order shares the draft row, so the two texts that would call it unsubmitted are
    // replaced. The panel title and the hint stay those of the draft.
    if (index == 0 && s.rejected) {
        s.headline = QStringLiteral("订单审批未通过，待重新编辑");
        s.description = QStringLiteral("当前需要补充或修改订单信息后重新提交审批。");
    }
    s.panelTitle = QString::fromUtf8(t.panelTitle);
    s.hint = QString::fromUtf8(t.hint);
    return s;
}

int salesOrderStageIndex(const SalesOrderFlowSummary &summary) { return documentStageIndex(summary.stage); }

// The middle steps look at their own flag before the index, so a step can be done on its own
// account even if the order as a whole stands elsewhere.
QList<StageStep> buildSalesOrderStageSteps(const SalesOrderFlowSummary &s)
{
    const int index = salesOrderStageIndex(s);
    const QString doneLabel = QStringLiteral("已完成"), currentLabel = QStringLiteral("当前阶段"), lockedLabel = QStringLiteral("待解锁");
    QList<StageStep> steps;
    steps.append(index == 0 ? StageStep{QStringLiteral("创建订单"), QStringLiteral("订单信息已录入。"), currentLabel, StageStepState::current}
                            : StageStep{QStringLiteral("创建订单"), QStringLiteral("订单信息已录入。"), doneLabel, StageStepState::done});
    StageStep approval{QStringLiteral("订单审批"), QStringLiteral("等待提交审批。"), QStringLiteral("待提交"), StageStepState::pending};
    // The right side is built in full before it is assigned, so approval.title can still be read
    // there. With no flag set the step keeps its pending start value.
    if (s.rejected)
        approval = {approval.title, QStringLiteral("审批被驳回，需要修改后重新提审。"), QStringLiteral("需处理"), StageStepState::error};
    else if (s.approved)
        approval = {approval.title, QStringLiteral("审批已通过，可进入履约。"), doneLabel, StageStepState::done};
    else if (s.started)
        approval = {approval.title, QStringLiteral("正在审批流中推进。"), currentLabel, StageStepState::current};
    steps.append(approval);
    StageStep delivery{QStringLiteral("履约执行"), QStringLiteral("围绕出库、开票与收款推进订单闭环。"), lockedLabel, StageStepState::pending};
    // The flag has to be tested before the index, or the step would fall back to locked at index 3
    // and 4, where fulfilment lies behind the order.
    if (s.fulfilled)
        delivery.statusLabel = doneLabel, delivery.state = StageStepState::done;
    else if (index == 2)
        delivery.statusLabel = currentLabel, delivery.state = StageStepState::current;
    steps.append(delivery);
    StageStep acceptance{QStringLiteral("客户验收"),
                         s.accepted ? QStringLiteral("客户已确认验收。") : QStringLiteral("履约完成后需要客户确认验收结果。"), lockedLabel,
                         StageStepState::pending};
    // A customer who accepts early shows as done here while delivery is still the current step.
    if (s.accepted)
        acceptance.statusLabel = doneLabel, acceptance.state = StageStepState::done;
    else if (index == 3)
        acceptance.statusLabel = currentLabel, acceptance.state = StageStepState::current;
    steps.append(acceptance);
    steps.append(s.complete ? StageStep{QStringLiteral("订单完成"), QStringLiteral("订单主流程已全部完成。"), doneLabel, StageStepState::done}
                            : StageStep{QStringLiteral("订单完成"), QStringLiteral("待全部协同动作和验收收口后完成。"), lockedLabel,
                                        StageStepState::pending});
    return steps;
}

// Picks one text for the contract from several fields that may or may not be filled. A contractId
// that is unreadable or below 1 means no contract, and the status fields are then not looked at.
QString linkedContractStatusText(const SalesOrderFlowSummary &summary)
{
    const Json &d = summary.detail;
    if (parseIntOrNull(jsonAt(d, "contractId")).value_or(0) < 1)
        return QStringLiteral("无关联合同");
    // The order is the priority: labels of the coded fields come before the plain name fields.
    QStringList candidates;
    for (const char *key : {"contractStatus", "contractApprovalStatus", "linkedContractStatus", "linkedContractApprovalStatus"})
        candidates << codedValueLabel(jsonAt(d, key), QString());
    for (const char *key : {"contractStatusName", "contractApprovalStatusName"})
        candidates << displayTextOrDash(jsonAt(d, key), QString());
    // Blank texts and a lone dash count as unfilled. Trimming serves the test only; the text is
    // returned with its spaces. If nothing is filled, the fallback just says that a contract is
    // linked.
    for (const QString &text : candidates)
        if (!text.trimmed().isEmpty() && text.trimmed() != QStringLiteral("-"))
            return text;
    return QStringLiteral("已关联合同");
}

QList<StageActionCard> buildSalesOrderActionCards(const SalesOrderFlowSummary &s, const SalesOrderFlowActions &a, bool submitting,
                                                  bool acceptanceUpdating)
{
    const QString total = formatAmountCompact(s.totalAmount);
    auto amount = [](const ui::Quantity &value) { return formatAmountCompact(value); };
    // The acceptance stage is reached only with all three amounts settled, so its card shows them
    // all as completed.
    auto settled = [](const ui::Quantity &pending) { return settledAtCents(pending) ? QStringLiteral("已完成") : QStringLiteral("未完成"); };
    const QString green = QStringLiteral("#2E7D32"), blue = QStringLiteral("#1F4B8F");
    QList<StageActionCard> cards;
    if (s.stage == QStringLiteral("approval")) {
        cards.append({QStringLiteral("订单审批"), {}, QStringLiteral("#F57C00"),
                      {{QStringLiteral("审批状态"), QStringLiteral("审批中")},
                       {QStringLiteral("合同状态"), linkedContractStatusText(s)},
                       {QStringLiteral("订单金额"), total}},
                      {}, {}, {}, {QStringLiteral("查看审批记录"), a.openApprovals}});
    } else if (s.stage == QStringLiteral("delivery")) {
        cards.append({QStringLiteral("销售出库"), {}, blue,
                      {{QStringLiteral("应出库"), formatStageQuantity(s.orderedQuantity)},
                       {QStringLiteral("已出库"), formatStageQuantity(s.shippedQuantity)},
                       {QStringLiteral("进行中"), formatStageQuantity(s.inProgressQuantity)},
                       {QStringLiteral("未出库"), formatStageQuantity(s.unshippedQuantity)}},
                      {}, {}, {QStringLiteral("发起出库"), a.openOutbounds}, {QStringLiteral("查看出库记录"), a.openOutbounds}});
        cards.append({QStringLiteral("开票申请"), {}, QStringLiteral("#8C6E1F"),
                      {{QStringLiteral("应开票"), total},
                       {QStringLiteral("已开票"), amount(s.invoicedByRequests)},
                       {QStringLiteral("进行中"), amount(s.invoicingInProgress)},
                       {QStringLiteral("未开票"), amount(s.notInvoiced)}},
                      {}, {}, {QStringLiteral("开票申请"), a.startInvoiceRequest}, {QStringLiteral("查看开票协同"), a.openInvoices}});
        cards.append({QStringLiteral("收款"), {}, green,
                      {{QStringLiteral("应收款"), total},
                       {QStringLiteral("已收款"), amount(s.receivedByReceipts)},
                       {QStringLiteral("未收款"), amount(s.notReceived)},
                       {QStringLiteral("回款计划"), QString::number(s.planCount) + QStringLiteral(" 条")}},
                      {}, {}, {QStringLiteral("发起收款协同"), a.openReceipts}, {QStringLiteral("查看收款记录"), a.openReceipts}});
    } else if (s.stage == QStringLiteral("acceptance")) {
        // Stays empty while an update runs or when no callback was given, so the button then has
        // nothing to call. The lambda holds its own copy of the callback because the card can
        // outlive the actions passed in.
        std::function<void()> accept;
        if (!acceptanceUpdating && a.setAccepted)
            accept = [set = a.setAccepted] { set(true); };
        cards.append({QStringLiteral("客户验收"), {}, green,
                      {{QStringLiteral("出库状态"), settled(s.pendingOutboundAmount)},
                       {QStringLiteral("开票状态"), settled(s.pendingInvoiceAmount)},
                       {QStringLiteral("回款状态"), settled(s.pendingReceivableAmount)}},
                      {}, {}, {acceptanceUpdating ? QStringLiteral("处理中...") : QStringLiteral("标记验收"), accept},
                      {QStringLiteral("查看收款记录"), a.openReceipts}});
    } else if (s.stage == QStringLiteral("complete")) {
        // Taken back from the pending amount, so the figure cannot exceed the total: 1200 received
        // on an order of 1000 shows 1000.
        cards.append({QStringLiteral("订单闭环"), {}, green,
                      {{QStringLiteral("订单金额"), total}, {QStringLiteral("已回款"), amount(s.totalAmount - s.pendingReceivableAmount)}},
                      {}, {}, {QStringLiteral("查看协同记录"), a.openApprovals}, {QStringLiteral("查看收款记录"), a.openReceipts}});
    } else {
        // Covers new and rejected orders alike. The count takes in each array entry, also those
        // the quantity sum passes over.
        const Json &items = jsonAt(s.detail, "items");
        StageActionCard card{QStringLiteral("创建订单"), {}, blue,
                             {{QStringLiteral("商品条目"), QString::number(items.is_array() ? items.size() : 0)},
                              {QStringLiteral("订单金额"), total}},
                             {}, {}, {QStringLiteral("编辑订单"), a.edit}, {}};
        // During a submission the text changes and the callback is left empty, so the action
        // cannot be sent twice from this card.
        if (s.canSubmit)
            card.secondary = {submitting ? QStringLiteral("提交中...") : QStringLiteral("提交审批"),
                              submitting ? std::function<void()>() : a.submitApproval};
        cards.append(card);
    }
    return cards;
}

}  // namespace kestrin::business
