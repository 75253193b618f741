#include "app/approval/approval_detail_request.h"

#include "app/approval/approval_detail_rows.h"
#include "app/approval/approval_timeline.h"
#include "app/approval/card/business_card_request.h"
#include "app/ui/format/clock.h"

namespace kestrin::approval {

using kestrin::backend::asJsonList;
using kestrin::backend::asJsonMap;

namespace {

QList<ApprovalPendingTask> readPendingTasks(const Json &document)
{
    QList<ApprovalPendingTask> tasks;
    for (const Json &entry : asJsonList(jsonAt(document, "pendingTasks")))
        tasks.append(parsePendingTask(entry));
    return tasks;
}

// Everything but the pending tasks, status, summary, timeline and card.
void fillRemainingDetailFields(ApprovalDetail &detail, const Json &document)
{
    detail.id = parseIdOrZero(jsonAt(document, "id"));
    detail.title = textOrDefault(jsonAt(document, "title"), QStringLiteral("流程审批"));
    detail.flowDefName = textOrDefault(jsonAt(document, "flowDefName"), QStringLiteral("流程审批"));
    detail.initiatorName = textOrDefault(jsonAt(document, "initiatorName"), QStringLiteral("-"));
    detail.initiatorDeptName = textOrDefault(jsonAt(document, "initiatorDeptName"), QStringLiteral("-"));
    detail.currentNodeName = textOrDefault(jsonAt(document, "currentNodeName"), QStringLiteral("-"));
    detail.startTime = parseTaskTime(jsonAt(document, "startTime")).value_or(kestrin::ui::currentDateTime());
    detail.formValues = labelledFormValues(document);
    for (const Json &entry : asJsonList(jsonAt(document, "returnableNodes")))
        detail.returnableNodes.append(parseReturnableNode(entry));
    detail.canOperate = isTrueFlag(jsonAt(document, "canOperate"));
    detail.canRevoke = isTrueFlag(jsonAt(document, "canRevoke"));
    detail.canUrge = false;
    detail.claimed = false;
    for (const ApprovalPendingTask &task : detail.pendingTasks)
        detail.pendingTaskIds.append(task.taskId);
}

// The parts read before the card, in the order the detail is built.
ApprovalDetail readDetailHead(const Json &document)
{
    ApprovalDetail detail;
    detail.pendingTasks = readPendingTasks(document);
    detail.statusLabel = instanceStatusOf(document);
    detail.summary = approvalSummaryRows(document, detail.statusLabel);
    detail.timeline = buildApprovalTimeline(document, detail.pendingTasks, detail.statusLabel);
    return detail;
}

QCoro::Task<std::optional<ApprovalBusinessCard>> fetchBusinessCardOrNone(kestrin::backend::ApiClient &client, Json document)
{
    try {
        std::optional<ApprovalBusinessCard> card = co_await fetchBusinessCard(client, std::move(document));
        co_return card;
    } catch (...) {
        co_return std::nullopt;
    }
}

}  // namespace

ApprovalDetail readApprovalDetail(const Json &document, std::optional<ApprovalBusinessCard> businessCard)
{
    ApprovalDetail detail = readDetailHead(document);
    detail.businessCard = std::move(businessCard);
    fillRemainingDetailFields(detail, document);
    return detail;
}

QCoro::Task<ApprovalDetail> fetchApprovalDetail(kestrin::backend::ApiClient &client, qint64 instanceId)
{
    const Json reply = co_await kestrin::backend::getJson(client, QStringLiteral("/workflow/instance/%1/detail").arg(instanceId));
    const Json document = asJsonMap(jsonAt(reply, "data"));
    ApprovalDetail detail = readDetailHead(document);
    detail.businessCard = co_await fetchBusinessCardOrNone(client, document);
    fillRemainingDetailFields(detail, document);
    co_return detail;
}

}  // namespace kestrin::approval
