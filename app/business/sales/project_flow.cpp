/*
 * Turns a project's JSON detail and its related records into a value summary, and that summary
 * into the five lane steps and the action cards of the current stage. Control runs one way:
 * deriveProjectFlowSummary settles the approval flags, counts the milestones, sums the money and
 * then picks stageKey, and the two builders read the result. Give both builders the same summary,
 * or lanes and cards can disagree about the stage. The stage index taken from stageKey links the
 * parts, as it picks the text row and sets how far the lanes have come. Nothing is kept between
 * calls.
 */
#include "app/business/sales/project_flow.h"

#include <algorithm>
#include <cmath>

namespace kestrin::business {

namespace {

using backend::jsonAt;

// The test is a substring match, so a longer status text that contains the word counts as rejected
// too.
bool isRejectedProjectRecord(const Json &record)
{
    return displayTextOrDash(jsonAt(record, "status"), QString()).contains(QStringLiteral("驳回"));
}

// Adds straight into the summary, so a ui::MoneyOverflow halfway leaves some figures set and
// others not. The caller has to reset them all when it catches one.
void takeProjectMoney(ProjectFlowSummary &s, const Json &detail, const QList<Json> &invoiceApplyRecords,
                      const QList<Json> &receiptRecords)
{
    s.totalAmount = figureOrZero(jsonAt(detail, "totalAmount"));
    ui::Quantity receipts;
    for (const Json &receipt : receiptRecords) {
        if (isRejectedProjectRecord(receipt))
            continue;
        // A confirmed amount wins even when it is 0; the plain amount stands in only for null. A
        // receipt with amount 500 and confirmedAmount 300 adds 300.
        const Json &confirmed = jsonAt(receipt, "confirmedAmount");
        receipts += figureOrZero(confirmed.is_null() ? jsonAt(receipt, "amount") : confirmed);
    }
    // The project's own figure and the sum of its receipts are two readings of the same money, so
    // the larger is taken and they are not added. A detail of 800 with receipts of 300 and 600
    // gives 900.
    s.receivedAmount = std::max(figureOrZero(jsonAt(detail, "receivedAmount")), receipts, byValue);
    ui::Quantity invoicedByRequests;
    for (const Json &request : invoiceApplyRecords) {
        const ui::Quantity invoiced = figureOrZero(jsonAt(request, "invoicedAmount"));
        // What was invoiced counts even for a rejected request; only the open rest is left out
        // then. A request for 1000 with 400 invoiced adds 400 here and 600 in progress, or just
        // the 400 if rejected. The rest is held at 0 per request, so one invoiced beyond its
        // application does not lower the others.
        invoicedByRequests += invoiced;
        if (!isRejectedProjectRecord(request))
            s.invoicingAmount += atLeastZero(figureOrZero(jsonAt(request, "applyAmount")) - invoiced);
    }
    s.invoicedAmount = std::max(figureOrZero(jsonAt(detail, "invoicedAmount")), invoicedByRequests, byValue);
    s.unreceivedAmount = atLeastZero(s.totalAmount - s.receivedAmount);
    // Needs both figures above to be final. With a total of 1000, 500 invoiced and 200 in
    // progress, 300 is left; if the two exceed the total the result is 0, not negative.
    s.notInvoicedAmount = atLeastZero(s.totalAmount - s.invoicedAmount - s.invoicingAmount);
}

}  // namespace

ProjectFlowSummary deriveProjectFlowSummary(const QList<Json> &approvalRecords, const Json &detail,
                                            const QList<Json> &invoiceApplyRecords, const QList<Json> &milestones,
                                            const QList<Json> &receiptRecords, const QList<Json> &receivablePlans)
{
    ProjectFlowSummary s;
    s.detail = detail;
    s.milestones = milestones;
    // The first approval record decides, and the detail's own approvalStatus is read only when the
    // list is empty. The order of the list passed in therefore matters.
    const int approvalCode = readStatusCode(approvalRecords.isEmpty() ? jsonAt(detail, "approvalStatus")
                                                                      : jsonAt(approvalRecords.first(), "approvalStatus"));
    const int projectStatus = readStatusCode(jsonAt(detail, "projectStatus"));
    const int progressStatus = readStatusCode(jsonAt(detail, "progressStatus"));
    // A projectStatus of 2 or more outranks the approval code: code 4 with projectStatus 3 gives
    // approved and not rejected, while code 4 with projectStatus 1 gives submitted and rejected.
    s.submitted = approvalCode == 2 || approvalCode == 3 || approvalCode == 4 || projectStatus >= 2;
    s.approved = approvalCode == 3 || projectStatus >= 2;
    s.rejected = approvalCode == 4 && projectStatus <= 1;
    s.finished = projectStatus == 6 || projectStatus == 7;
    s.canSubmit = !s.submitted && !s.approved && !s.finished;

    // Closed is tested before the status code, so a closed milestone is not counted again by its
    // code. Each milestone raises exactly one of the four counters, and an open one with an
    // unknown code counts as not started.
    for (const Json &milestone : milestones) {
        const int status = boardMilestoneStatus(milestone);
        if (isMilestoneClosed(milestone))
            ++s.closedCount;
        else if (status == 2)
            ++s.inProgressCount;
        else if (status == 3)
            ++s.awaitingCount;
        else
            ++s.notStartedCount;
    }

    try {
        takeProjectMoney(s, detail, invoiceApplyRecords, receiptRecords);
    } catch (const ui::MoneyOverflow &) {
        // The throw may come after some sums were stored, so all six are cleared together to avoid
        // showing a balance that mixes finished and unfinished sums. The stage does not depend on
        // them.
        s.totalAmount = s.receivedAmount = s.unreceivedAmount = s.invoicedAmount = s.invoicingAmount = s.notInvoicedAmount = {};
    }
    s.planCount = int(receivablePlans.size());

    // The first match wins. Rejected has to come before the approval test because code 4 also sets
    // submitted, and a rejected project would otherwise seem to be waiting for approval. For an
    // approved project one awaiting milestone is enough for acceptance, and so is progressStatus 3
    // or 4. When no branch matches, stageKey keeps its default.
    if (s.finished)
        s.stageKey = QStringLiteral("complete");
    else if (s.rejected)
        s.stageKey = QStringLiteral("draft");
    else if (s.submitted && !s.approved)
        s.stageKey = QStringLiteral("approval");
    else if (s.approved && (s.awaitingCount > 0 || progressStatus == 3 || progressStatus == 4))
        s.stageKey = QStringLiteral("acceptance");
    else if (s.approved)
        s.stageKey = QStringLiteral("delivery");

    struct Texts
    {
        const char *key, *headline, *hint, *label, *colour, *panelTitle, *panelHint;
    };
    // Rows are picked by position, so their order must follow the stage index, from draft at 0 to
    // complete at 4. A new stage needs its row at the matching place.
    static const Texts texts[] = {
        {"draft", "项目待推进", "确认项目信息后提交审批。", "待推进", "#5B6678", "项目提交", "确认项目信息、合同和里程碑后提交审批。"},
        {"approval", "项目处于立项审批", "等待审批完成后进入执行。", "审批阶段", "#F57C00", "审批处理", "等待审批通过后进入执行。"},
        {"delivery", "项目执行中", "按里程碑推进交付，跟进开票与收款。", "执行阶段", "#1F4B8F", "执行办理",
         "按项目执行进展，及时更新里程碑、开票和收款。"},
        {"acceptance", "项目待验收收口", "跟进待验收节点，确认验收结果。", "验收阶段", "#2E7D32", "验收办理", "确认待验收节点，完成验收收口。"},
        {"complete", "项目已完成", "项目已收口，可查看后续记录。", "已完成", "#2E7D32", "后续查看", "查看验收、审批、开票和收款记录。"},
    };
    // stageKey must be final here. The index is used as it comes, so it has to lie within the five
    // rows.
    const Texts &t = texts[projectStageIndex(s)];
    s.headline = QString::fromUtf8(t.headline);
    s.hint = QString::fromUtf8(t.hint);
    s.stageLabel = QString::fromUtf8(t.label);
    // Latin-1 is enough for the ASCII colour codes; the Chinese texts around it need UTF-8.
    s.stageColour = QString::fromLatin1(t.colour);
    s.panelTitle = QString::fromUtf8(t.panelTitle);
    s.panelHint = QString::fromUtf8(t.panelHint);
    return s;
}

int projectStageIndex(const ProjectFlowSummary &summary) { return documentStageIndex(summary.stageKey); }

// Two sources are mixed: the index tells how far the project has come, while the flags and the
// awaiting count settle what the index alone cannot tell.
QList<StageStep> buildProjectStageSteps(const ProjectFlowSummary &s)
{
    const int i = projectStageIndex(s);
    const QString done = QStringLiteral("已完成"), current = QStringLiteral("当前阶段"), locked = QStringLiteral("待解锁");
    QList<StageStep> steps;
    // A rejected project is back at index 0, so this step is current again while the next one
    // shows the error.
    steps.append({QStringLiteral("项目立项"), QStringLiteral("确认项目、客户、合同和金额。"), i == 0 ? current : done,
                  i == 0 ? StageStepState::current : StageStepState::done});
    if (s.rejected)
        steps.append({QStringLiteral("立项审批"), QStringLiteral("审批驳回，待重新提交。"), QStringLiteral("需处理"), StageStepState::error});
    else if (s.approved)
        steps.append({QStringLiteral("立项审批"), QStringLiteral("审批通过，可进入执行。"), done, StageStepState::done});
    else if (s.submitted)
        steps.append({QStringLiteral("立项审批"), QStringLiteral("审批流程处理中。"), current, StageStepState::current});
    else
        steps.append({QStringLiteral("立项审批"), QStringLiteral("等待提交审批。"), QStringLiteral("待提交"), StageStepState::pending});
    // Index 0 and 1 leave the step locked, 2 makes it current, and 3 and 4 show it as done.
    steps.append({QStringLiteral("执行推进"), QStringLiteral("更新里程碑，跟进开票和收款。"), i < 2 ? locked : i == 2 ? current : done,
                  i < 2 ? StageStepState::pending : i == 2 ? StageStepState::current : StageStepState::done});
    StageStep acceptance{QStringLiteral("验收收口"),
                         s.awaitingCount < 1 ? QStringLiteral("验收节点已处理。") : QStringLiteral("存在待验收节点。"), locked,
                         StageStepState::pending};
    // Done needs the last index and no milestone awaiting. Current needs only index 3, which
    // progressStatus can bring about with none awaiting.
    if (s.awaitingCount < 1 && i == 4)
        acceptance.statusLabel = done, acceptance.state = StageStepState::done;
    else if (i == 3)
        acceptance.statusLabel = current, acceptance.state = StageStepState::current;
    steps.append(acceptance);
    steps.append({QStringLiteral("项目完成"), s.finished ? QStringLiteral("项目已完成或关闭。") : QStringLiteral("待里程碑、验收和资金收口。"),
                  s.finished ? done : locked, s.finished ? StageStepState::done : StageStepState::pending});
    return steps;
}

// The braces fill StageActionCard by position, so an empty {} holds a place and cannot be dropped.
// Callbacks are passed on here, not called.
QList<StageActionCard> buildProjectActionCards(const ProjectFlowSummary &s, const ProjectFlowActions &a, bool submitting)
{
    auto amount = [](const ui::Quantity &value) { return formatAmountCompact(value); };
    const QString total = amount(s.totalAmount);
    const QString stageText = codedValueLabel(jsonAt(s.detail, "progressStatus"));
    QList<StageActionCard> cards;
    if (s.stageKey == QStringLiteral("approval")) {
        cards.append({QStringLiteral("立项审批"), QStringLiteral("等待审批通过后进入执行。"), QStringLiteral("#F57C00"),
                      {{QStringLiteral("审批状态"), QStringLiteral("审批中")}, {QStringLiteral("项目阶段"), stageText},
                       {QStringLiteral("项目金额"), total}},
                      {}, {}, {}, {QStringLiteral("查看审批记录"), a.openApprovals}});
    } else if (s.stageKey == QStringLiteral("delivery")) {
        cards.append({QStringLiteral("里程碑推进"), {}, QStringLiteral("#1F4B8F"), {}, buildMilestoneItems(s.milestones),
                      QStringLiteral("当前项目还没有里程碑记录。"), {}, {}});
        cards.append({QStringLiteral("开票申请"), {}, QStringLiteral("#8C6E1F"),
                      {{QStringLiteral("应开票"), total}, {QStringLiteral("已开票"), amount(s.invoicedAmount)},
                       {QStringLiteral("进行中"), amount(s.invoicingAmount)}, {QStringLiteral("未开票"), amount(s.notInvoicedAmount)}},
                      {}, {}, {QStringLiteral("开票申请"), a.startInvoiceRequest}, {QStringLiteral("查看开票协同"), a.openInvoices}});
        cards.append({QStringLiteral("收款"), QStringLiteral("跟进到账记录和回款计划。"), QStringLiteral("#2E7D32"),
                      {{QStringLiteral("应收款"), total}, {QStringLiteral("已收款"), amount(s.receivedAmount)},
                       {QStringLiteral("未收款"), amount(s.unreceivedAmount)},
                       {QStringLiteral("回款计划"), QString::number(s.planCount) + QStringLiteral(" 条")}},
                      {}, {}, {QStringLiteral("发起收款协同"), a.openReceipts}, {QStringLiteral("查看收款记录"), a.openReceipts}});
    } else if (s.stageKey == QStringLiteral("acceptance")) {
        QList<Json> followed;
        // Keeps milestones that require acceptance whatever their status, and those at status 3
        // even without the flag. The list can thus be longer than the awaiting count shown beside
        // it.
        for (const Json &milestone : s.milestones)
            if (readFlag(jsonAt(milestone, "acceptanceRequired")) || boardMilestoneStatus(milestone) == 3)
                followed.append(milestone);
        cards.append({QStringLiteral("验收节点推进"), {}, QStringLiteral("#1F4B8F"),
                      {{QStringLiteral("待验收"), QString::number(s.awaitingCount)},
                       {QStringLiteral("已完成里程碑"), QString::number(s.closedCount)},
                       {QStringLiteral("进行中"), QString::number(s.inProgressCount)}},
                      buildMilestoneItems(followed), QStringLiteral("当前没有需要重点跟进的验收节点。"), {}, {}});
        cards.append({QStringLiteral("验收收口"), {}, QStringLiteral("#2E7D32"),
                      {{QStringLiteral("待验收"), QString::number(s.awaitingCount)},
                       {QStringLiteral("已完成里程碑"), QString::number(s.closedCount)}, {QStringLiteral("项目阶段"), stageText}},
                      {}, {}, {QStringLiteral("查看验收协同"), a.openAcceptances}, {}});
    } else if (s.stageKey == QStringLiteral("complete")) {
        cards.append({QStringLiteral("项目闭环"), QStringLiteral("查看回款和归档尾项。"), QStringLiteral("#2E7D32"),
                      {{QStringLiteral("项目金额"), total}, {QStringLiteral("已回款"), amount(s.receivedAmount)}}, {}, {}, {}, {}});
    } else {
        StageActionCard card{QStringLiteral("项目立项"), {}, QStringLiteral("#1F4B8F"),
                             {{QStringLiteral("里程碑数"), QString::number(s.closedCount + s.inProgressCount + s.notStartedCount)},
                              {QStringLiteral("项目金额"), total}},
                             {}, {}, {}, {}};
        // An empty std::function tests false, so without an edit callback the card keeps its blank
        // primary action.
        if (a.edit)
            card.primary = {QStringLiteral("编辑项目"), a.edit};
        // While a submission runs the button shows the waiting text and carries an empty callback,
        // so it cannot start a second one.
        if (s.canSubmit)
            card.secondary = {submitting ? QStringLiteral("提交中...") : QStringLiteral("提交审批"),
                              submitting ? std::function<void()>() : a.submitApproval};
        cards.append(card);
    }
    return cards;
}

}  // namespace kestrin::business
