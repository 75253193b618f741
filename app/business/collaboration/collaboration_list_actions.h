// What the record list offers on a record and for the whole list: the action chips of a record,
// the tap on its card, the start-task button, and the process information of approval records.
// Pure: the page binds each target to its operation.
#pragma once

#include "app/business/collaboration/collaboration_list_state.h"
#include "app/business/collaboration/collaboration_rows.h"
#include "app/ui/app_enums.h"

namespace kestrin::business {

// A record has a source when its source type code and its source id are both present.
bool hasCollaborationSource(const Json &record);
bool hasReceiptTask(const Json &record);
QString receiptActionLabel(const Json &record);

// The record's actions (callbacks left empty), in order.
QList<CollaborationRowAction> recordActionsOf(BusinessCollaborationKind kind, const Json &record);

enum class CollaborationTapTarget { nothing, businessDetail, processInfo };
CollaborationTapTarget tapTargetOf(BusinessCollaborationKind kind, const Json &record);

// The list's business object standing in for a record: sourceType, sourceId, sourceNo, sourceTitle.
Json sourceContextOf(const CollaborationListConfig &config);

enum class CollaborationStartTarget { none, receiptFlow, receiptTask, invoiceTask, outboundTask };
CollaborationStartTarget startTargetOf(const CollaborationListConfig &config);
bool canStartCollaborationTask(const CollaborationListConfig &config);
QString startTaskLabel(const CollaborationListConfig &config);
// What the start button's change is held under in the space's ledger (the key its form sends
// under); empty when the list starts nothing.
QString startTaskChangeKey(const CollaborationListConfig &config);

// The eight label/value pairs of an approval record's process information.
QList<CollaborationMetric> processInfoPairs(const Json &record);

// The business detail a record's source opens: sales orders and projects whose source id is a
// whole number. Otherwise none, with the message that says why in refusal.
struct CollaborationDetailTarget
{
    ui::BusinessDetailKind kind = ui::BusinessDetailKind::salesOrder;
    qint64 id = 0;
    QString title;
};
std::optional<CollaborationDetailTarget> collaborationDetailTarget(const Json &record, QString *refusal = nullptr);

// The two messages of opening a business detail that cannot open.
inline constexpr char16_t kCollaborationMissingSource[] = u"当前记录缺少来源单据标识，暂时无法打开业务详情。";
inline constexpr char16_t kCollaborationUnsupportedSource[] = u"当前仅支持直接查看销售订单和项目的业务详情。";

}  // namespace kestrin::business
