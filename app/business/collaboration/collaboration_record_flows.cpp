// What CollaborationRecordListPage opens from a record or its start button: the business detail,
// the process information, and the receipt, outbound, invoice and task pages, pushed on its stack.

#include "app/business/collaboration/collaboration_record_list_page.h"

#include "app/business/collaboration/collaboration_list_actions.h"
#include "app/business/collaboration/views/collaboration_frame_views.h"
#include "app/business/collaboration/views/collaboration_process_info.h"
#include "app/business/collaboration/views/collaboration_views.h"
#include "app/business/shared/business_values.h"
#include "app/ui/controls/biz_dialog.h"

#include <QPointer>

namespace kestrin::business {

// Completes the request with this page's session, presentation and, unless the caller set one,
// client, then waits for the opened page to close. The answer is true just for a result that is a
// real bool holding true: an invalid QVariant or an int 1 gives false, although toBool alone would
// accept the 1. Nothing of the page is touched after the wait, so it may be destroyed meanwhile;
// callers must check for that themselves.
QCoro::Task<bool> CollaborationRecordListPage::push(BusinessPageRequest request)
{
    request.session = m_state.config().session;
    request.desktop = m_state.config().desktop;
    if (!request.apiClient)
        request.apiClient = m_state.config().apiClient;
    const QVariant result = co_await openBusinessPage(this, std::move(request));
    co_return result.typeId() == QMetaType::Bool && result.toBool();
}

// Follows the same tapTargetOf that rowItemOf asks when it decides whether a row gets a tap. The
// record comes by value, as in the other flows, because a coroutine outlives its caller's
// references once it suspends.
QCoro::Task<> CollaborationRecordListPage::openRecordFromTap(Json record)
{
    switch (tapTargetOf(m_state.config().kind, record)) {
    case CollaborationTapTarget::businessDetail:
        co_await openBusinessDetail(std::move(record));
        break;
    case CollaborationTapTarget::processInfo:
        co_await showProcessInfo(std::move(record));
        break;
    case CollaborationTapTarget::nothing:
        break;
    }
}

QCoro::Task<> CollaborationRecordListPage::openBusinessDetail(Json record)
{
    QString refusal;
    const std::optional<CollaborationDetailTarget> target = collaborationDetailTarget(record, &refusal);
    // Without a target the reason filled into refusal is shown and no page is pushed.
    if (!target) {
        showCollaborationSnack(this, refusal);
        co_return;
    }
    BusinessPageRequest request;
    request.page = BusinessPageId::businessDetail;
    request.detailKind = target->kind;
    request.recordId = target->id;
    request.title = target->title;
    // The result is dropped: viewing a detail does not reload the list.
    co_await push(std::move(request));
}

QCoro::Task<> CollaborationRecordListPage::showProcessInfo(Json record)
{
    if (m_state.config().desktop) {
        // Both forms build the same panel, told by its flag which presentation it is for. The
        // lambdas own a copy of the record, so the panel does not rely on this function's
        // parameter.
        co_await showCollaborationInfoDialog(this, QStringLiteral("流程信息"), QStringLiteral("查看当前审批节点、处理人与流转时间"),
                                             [record] { return collaborationProcessInfoPanel(record, true); }, 720);
        co_return;
    }
    ui::BizDialogOptions options;
    options.centred = false;
    options.dialogKey = QStringLiteral("mobile-business-collaboration-sheet");
    co_await ui::showBizDialog(this, [record](ui::BizCloseAction) { return collaborationProcessInfoPanel(record, false); }, options);
}

// A record whose fundJournalId reads as an integer, say 88, opens the cashier journal; one without
// it opens the receipt registration under the label of its receipt action. The list is reloaded
// only after a registration that reported success.
QCoro::Task<> CollaborationRecordListPage::openReceiptFlow(Json map)
{
    QPointer<CollaborationRecordListPage> self = this;
    BusinessPageRequest request;
    const bool journal = toIntOrNull(backend::jsonAt(map, "fundJournalId")).has_value();
    request.page = journal ? BusinessPageId::cashierJournal : BusinessPageId::receiptRegistration;
    request.title = journal ? QString() : receiptActionLabel(map);
    request.payload = map;
    const bool done = co_await push(std::move(request));
    // The page may have been destroyed or hidden while the other one was open, so self is tested
    // before any member is used, and a hidden page does not reload.
    if (done && !journal && self && self->isVisible())
        co_await self->refresh();
}

QCoro::Task<> CollaborationRecordListPage::openOutboundTask(Json map)
{
    QPointer<CollaborationRecordListPage> self = this;
    BusinessPageRequest request;
    request.page = BusinessPageId::salesOutboundTask;
    request.title = outboundActionLabel(map);
    request.payload = map;
    // True means the task page closed with success; closing it any other way leaves the list as it
    // is.
    const bool done = co_await push(std::move(request));
    if (done && self && self->isVisible())
        co_await self->refresh();
}

QCoro::Task<> CollaborationRecordListPage::openInvoiceFlow(Json record)
{
    QPointer<CollaborationRecordListPage> self = this;
    BusinessPageRequest request;
    const bool finished = hasInvoiceResult(record);
    if (finished) {
        request.page = BusinessPageId::invoiceRequest;
        request.title = QStringLiteral("查看开票");
        request.payload = record;
    } else {
        // The issuing page gets a prefill made from the record, whereas the request page above
        // gets the record itself. Only this branch can lead to a reload, since a finished invoice
        // is just viewed.
        request.page = BusinessPageId::invoiceIssue;
        request.payload = invoicePrefillFromRecord(record);
    }
    const bool done = co_await push(std::move(request));
    if (done && !finished && self && self->isVisible())
        co_await self->refresh();
}

// Runs the start button's task, and the automatic start too, with the source context of the config
// in place of a record. The config is a reference into m_state, so it is not read again after a
// pushed page has closed.
QCoro::Task<> CollaborationRecordListPage::startCollaborationTask()
{
    const CollaborationListConfig &config = m_state.config();
    const Json context = sourceContextOf(config);
    QPointer<CollaborationRecordListPage> self = this;
    // A start still in flight is not sent again; one whose outcome is unknown opens its form,
    // which checks it.
    const QString key = startTaskChangeKey(config);
    // With no client or an empty key there is no held change to look up, and the start goes ahead.
    if (const auto status = config.apiClient && !key.isEmpty() ? config.apiClient->changes()->statusOf(key) : std::nullopt;
        status && *status != backend::ChangeStatus::outcomeUnknown) {
        showCollaborationSnack(this, backend::kChangeHeldInFlightText);
        co_return;
    }
    // The receipt and outbound flows push and reload on their own, so those cases return at once;
    // the two remaining targets leave the switch and share the push below.
    switch (startTargetOf(config)) {
    case CollaborationStartTarget::none:
        co_return;
    case CollaborationStartTarget::receiptFlow:
        co_await openReceiptFlow(context);
        co_return;
    case CollaborationStartTarget::outboundTask:
        co_await openOutboundTask(context);
        co_return;
    case CollaborationStartTarget::receiptTask:
    case CollaborationStartTarget::invoiceTask:
        break;
    }
    BusinessPageRequest request;
    request.page = startTargetOf(config) == CollaborationStartTarget::receiptTask ? BusinessPageId::receiptTask : BusinessPageId::invoiceTask;
    request.payload = context;
    const bool done = co_await push(std::move(request));
    if (done && self && self->isVisible())
        co_await self->refresh();
}

}  // namespace kestrin::business
