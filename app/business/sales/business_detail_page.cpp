/*
 * Shows the detail page of one sales order or project, either inside a persistent wide scaffold or
 * as a compact scrolling page. reload() fetches the record into m_data, and render() then rebuilds
 * the view from m_data and the busy, error and tab fields, so a change to any of those fields has
 * to be followed by a render(). User actions are coroutines that send a change or open another
 * page and mostly end in another reload(). The session's change ledger is the shared guard: while
 * it holds this document's key, submitting, accepting and editing are refused. A load that begins
 * after a lost answer is what settles such a hold.
 */
#include "app/business/sales/business_detail_page.h"

#include "app/backend/answer_lost.h"
#include "app/backend/api_exception.h"
#include "app/backend/business_fields.h"
#include "app/backend/change_ledger.h"
#include "app/backend/session_store.h"
#include "app/business/shared/business_change_keys.h"
#include "app/business/collaboration/collaboration_list_state.h"
#include "app/business/sales/collaboration_panel_view.h"
#include "app/business/collaboration/tasks/collaboration_task_values.h"
#include "app/business/sales/milestone_dialogs.h"
#include "app/business/sales/project_flow.h"
#include "app/business/sales/sales_order_flow.h"
#include "app/business/sales/sales_repository.h"
#include "app/business/sales/sales_view_parts.h"
#include "app/business/sales/stage_board_view.h"
#include "app/business/shared/business_page_registry.h"
#include "app/business/shared/business_session.h"
#include "app/business/shared/business_values.h"
#include "app/business/shared/business_view_parts.h"
#include "app/business/shared/detail_page.h"
#include "app/ui/controls/compact_page_header.h"
#include "app/ui/controls/page_stack.h"
#include "app/ui/controls/pull_to_refresh.h"
#include "app/ui/controls/snack_bar.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

namespace kestrin::business {

namespace {

using backend::jsonAt;

// A missing or blank field reads "-", so an information row keeps its label even before any record
// is loaded.
QString detailValue(const Json &detail, const char *key) { return backend::textOrFallback(jsonAt(detail, key), QStringLiteral("-")); }

// Grey bars that stand in for a section during a first load, when there is no earlier record to
// keep on screen.
QWidget *placeholderCard(const QString &title, int bars, QWidget *parent)
{
    QWidget *card = bizCard(QString(), parent);
    auto *column = new QVBoxLayout(card);
    column->setContentsMargins(16, 14, 16, 14);
    column->setSpacing(12);
    column->addWidget(bizText(title, QStringLiteral("font-weight:700;color:#0F172A;")));
    for (int i = 0; i < bars; ++i) {
        auto *row = new QHBoxLayout;
        auto *bar = new QWidget(card);
        bar->setFixedHeight(12);
        bar->setStyleSheet(QStringLiteral("background:#E5EAF1;border-radius:6px;"));
        // The two stretch factors add up to 100, so they act as percentages of the row. With bars
        // = 4 the widths run 84, 58, 84, 58 and the empty remainders 16, 42, 16, 42.
        const int percent = i % 2 == 0 ? 84 : 58;
        row->addWidget(bar, percent);
        row->addStretch(100 - percent);
        column->addLayout(row);
    }
    return card;
}

}  // namespace

// Without a session m_client stays null, no signal is connected, and the reload() at the end turns
// into an error text. The wide or compact form is fixed here for the life of the page, since the
// scaffold is created in this constructor alone.
BusinessDetailPage::BusinessDetailPage(BusinessDetailKind kind, qint64 id, QString title, BusinessSession *session, bool wide,
                                       QWidget *parent)
    : QWidget(parent), m_kind(kind), m_id(id), m_title(std::move(title)), m_session(session), m_wide(wide)
{
    setObjectName(QStringLiteral("business-detail-page"));
    // A QWidget subclass paints no style sheet background of its own without this attribute.
    setAttribute(Qt::WA_StyledBackground);
    // The selector names the object, so the background stays on the page and is not inherited by
    // child widgets. It must match the object name set above.
    setStyleSheet(QStringLiteral("#business-detail-page{background:#F1F4F8;}"));
    m_column = new QVBoxLayout(this);
    m_column->setContentsMargins(0, 0, 0, 0);
    if (wide) {
        m_scaffold = new DetailPageScaffold(this);
        m_column->addWidget(m_scaffold);
        connect(m_scaffold, &DetailPageScaffold::backRequested, this, [this] {
            if (auto *stack = ui::PageStack::of(this))
                stack->pop(this);
        });
        connect(m_scaffold, &DetailPageScaffold::retryRequested, this, [this] { reload(); });
    }
    if (session) {
        m_client = session->newClient();
        // A page buried under others in the stack ignores the request; just the one on top loads
        // again.
        connect(session, &BusinessSession::refreshRequested, this, [this] {
            auto *stack = ui::PageStack::of(this);
            if (stack && stack->isTop(this))
                reload();
        });
        // The old client belongs to the previous scope, so it is replaced before the load. A load
        // still running on the old client is dropped by the serial check in reload().
        connect(session, &BusinessSession::scopeKeyChanged, this, [this] {
            m_client = m_session->newClient();
            reload();
        });
        // Covers a save reported through the session instead of through the result
        // editFromDetail() waits for. Both the form and the id must match; an empty savedId equals
        // no id, so it never triggers a load.
        connect(session, &BusinessSession::savedAfterClose, this, [this](BusinessPageId form, std::optional<qint64> savedId) {
            if (form == editFormPage() && savedId == m_id)
                reload();
        });
        connect(session->store().changes().get(), &backend::ChangeLedger::changed, this, &BusinessDetailPage::followChanges);
        // The watch starts from the text held right now, because a change to this document may
        // already be under way when the page opens.
        m_heldWatch = HeldKeyWatch(heldText());
    }
    render();
    reload();
}

// True while this page's own submission runs or while the ledger holds the document for any other
// change, for example an acceptance. Both submitForApproval() and the action cards rely on it.
bool BusinessDetailPage::submitting() const
{
    return (m_kind == BusinessDetailKind::project ? m_projectSubmitting : m_orderSubmitting) || !heldText().isEmpty();
}

// The ledger's text for a change in progress or of unknown outcome on this document. Empty means
// nothing is held, and that is also the answer without a session.
QString BusinessDetailPage::heldText() const
{
    return m_session ? m_session->store().changes()->heldText(businessDocumentKey(m_kind, m_id)) : QString();
}

void BusinessDetailPage::followChanges()
{
    // A change this page sent reloads at its own end; one sent elsewhere reloads here.
    const bool own = m_projectSubmitting || m_orderSubmitting || m_acceptanceUpdating;
    // The own flags stay set until the sending method has finished its reload, so a hold released
    // in the meantime needs just a redraw here. Reloading as well would start a second load that
    // makes the first one obsolete.
    m_heldWatch.follow(heldText(), [this] { render(); }, [this, own] {
        if (own)
            render();
        else
            reload();
    });
}

// Loads the record and settles what the ledger still holds about it. Several loads may overlap;
// the latest one wins and the earlier ones leave without touching the page.
QCoro::Task<> BusinessDetailPage::reload()
{
    // Example: load 1 is waiting when a refresh starts load 2, so m_loadSerial becomes 2. When the
    // answer to load 1 arrives, 1 != 2 and it returns, leaving m_loading set for load 2 to clear.
    const int serial = ++m_loadSerial;
    if (!m_client) {
        m_errorText = QStringLiteral("当前未配置可用接口地址，无法读取详情。");
        m_loading = false;
        // With no client the old record is dropped too. A load that fails further down keeps the
        // previous m_data instead.
        m_data = {};
        render();
        co_return;
    }
    m_loading = true;
    m_errorText.clear();
    // Drawn before the first suspension, so the loading state shows at once while m_data still
    // holds the earlier record.
    render();
    // Signal handlers drop the returned task, and a QCoro task runs on without its handle. The
    // page can therefore be destroyed during the wait, and members may be touched again only after
    // this pointer has been tested.
    QPointer<BusinessDetailPage> self = this;
    // A shared pointer of its own keeps the ledger alive across the wait, even if a scope change
    // replaces m_client.
    const std::shared_ptr<backend::ChangeLedger> ledger = m_client->changes();
    // Must be taken before the request goes out. It marks which lost changes this load can speak
    // for; taken after the answer, it would also cover changes made while the record was being
    // read.
    const quint64 begunAt = ledger->readBegins();
    try {
        BusinessDetailData data = co_await loadBusinessDetailData(m_client, m_kind, m_id, m_wide);
        if (!self || serial != self->m_loadSerial)
            co_return;
        // Stored only after the serial check, so an outdated answer cannot replace newer data. The
        // selected tab is then chosen again, because the new record may call for a different one.
        m_data = std::move(data);
        (m_kind == BusinessDetailKind::project ? m_projectTab : m_orderTab) = chooseCollaborationTab(m_kind, m_data);
        // The record shows what a change whose answer was lost before this load did: its
        // submission state, its acceptance, its milestones' progress.
        const QString documentKey = businessDocumentKey(m_kind, m_id);
        // A bind of a sale bill whose answer was lost shows only in the order's outbound records.
        const backend::ChangeEntry *held = ledger->entryFor(documentKey);
        // A sent body containing "saleId" marks the held change as such a bind. In that case the
        // document is not settled from this load; the hold stays until the separate read of the
        // outbound records has decided.
        if (m_kind == BusinessDetailKind::salesOrder && held && held->status == backend::ChangeStatus::outcomeUnknown && held->sent
            && held->sent->contains("saleId"))
            checkHeldWrite(m_client, documentKey, salesOutboundBindReads(QStringLiteral("2"), m_id));  // settles it when they show
        else
            ledger->settle(documentKey, begunAt);
        // A progress report whose answer was lost shows only in the milestone's log: read for it.
        for (const Json &milestone : m_data.milestones())
            if (const qint64 milestoneId = toIntOrZero(jsonAt(milestone, "id")); milestoneId > 0) {
                // Milestones have their own ledger keys, apart from the document's, so one lost
                // progress report does not hold the whole project. Entries without a positive id
                // have no key and are skipped.
                const QString key = businessChangeKey(u"milestone", milestoneId);
                if (ledger->statusOf(key) == backend::ChangeStatus::outcomeUnknown)
                    checkHeldWrite(m_client, key, milestoneProgressReads(milestoneId));  // settles it when the log shows
                else
                    ledger->settle(key, begunAt);
            }
        // Receivable plans are loaded with the record, so this load is enough to settle them and
        // no extra read is needed.
        for (const Json &plan : m_data.receivablePlans)
            if (const qint64 planId = toIntOrZero(jsonAt(plan, "id")); planId > 0)
                ledger->settle(businessChangeKey(u"receivable-plan", planId), begunAt);
    } catch (const backend::ApiException &error) {
        // The failure of an outdated load must not put an error over the result of a newer one.
        if (!self || serial != self->m_loadSerial)
            co_return;
        m_errorText = error.message();
    } catch (...) {
        if (!self || serial != self->m_loadSerial)
            co_return;
        m_errorText = QStringLiteral("详情加载失败，请稍后重试。");
    }
    // Reached after success and failure alike, but not by an outdated load, so the loading state
    // ends with the latest load.
    m_loading = false;
    render();
}

// Rethrows the stored exception to sort it by type: an ApiException shows its own message,
// anything else shows otherText. The pointer must not be null, as rethrowing a null exception_ptr
// is undefined; the callers test it first.
void BusinessDetailPage::showFailure(const std::exception_ptr &error, const QString &otherText)
{
    try {
        std::rethrow_exception(error);
    } catch (const backend::ApiException &apiError) {
        ui::showSnackFailure(this, apiError.message());
    } catch (...) {
        ui::showSnackFailure(this, otherText);
    }
}

// Used both to open the form and to recognise its late save in the constructor's handler, so the
// two cannot drift apart.
BusinessPageId BusinessDetailPage::editFormPage() const
{
    return m_kind == BusinessDetailKind::project ? BusinessPageId::projectForm : BusinessPageId::salesOrderForm;
}

// The conditions are checked again here although the wide header already leaves the button out:
// the compact header and the flow board offer editing under looser conditions, and a hold may have
// begun since the last render.
QCoro::Task<> BusinessDetailPage::editFromDetail()
{
    const bool project = m_kind == BusinessDetailKind::project;
    if ((project ? !canEditProject(m_kind, m_data) : !canEditSalesOrder(m_kind, m_data)) || !heldText().isEmpty())
        co_return;
    QPointer<BusinessDetailPage> self = this;
    BusinessPageRequest request{editFormPage(), m_session, m_kind, m_id, {}, m_wide};
    const QVariant result = co_await openBusinessPage(this, request);
    // An invalid or null result means the form handed nothing back, so the record on screen is
    // kept without a new load.
    if (self && result.isValid() && !result.isNull())
        co_await self->reload();
}

// Submits the document once. The busy flag is set before the first suspension, so a second click
// finds submitting() true and returns.
QCoro::Task<> BusinessDetailPage::submitForApproval()
{
    const bool project = m_kind == BusinessDetailKind::project;
    // A reference into the page itself, so after a wait it may be used only once self has been
    // found alive.
    bool &busy = project ? m_projectSubmitting : m_orderSubmitting;
    if (!m_client || submitting())
        co_return;
    busy = true;
    render();
    QPointer<BusinessDetailPage> self = this;
    std::exception_ptr failure;
    try {
        co_await submitBusinessForApproval(m_client, m_kind, m_id, this);
    } catch (...) {
        // The exception is stored because C++ does not allow co_await inside a catch handler, and
        // the lost-answer branch below has to wait for a reload.
        failure = std::current_exception();
    }
    if (!self)
        co_return;
    if (failure && backend::isAnswerLost(failure)) {
        // It may have gone through: the ledger keeps 提交审批 held until a load begun after now
        // shows the state.
        busy = false;
        // The busy flag is already cleared here, yet submitting() stays true through heldText()
        // for as long as the ledger keeps its hold.
        ui::showSnackText(this, backend::kAnswerLostNotice);
        co_await reload();
        co_return;
    }
    if (failure) {
        showFailure(failure, QStringLiteral("提交审批失败，请稍后重试。"));
    } else {
        ui::showSnackText(this, project ? QStringLiteral("项目已提交审批。") : QStringLiteral("销售订单已提交审批。"));
        // The busy flag stays set during this load, so the submit action is not offered again
        // while the old approval state is still on screen. A plain failure skips the load, since
        // nothing was changed.
        co_await reload();
        if (!self)
            co_return;
    }
    (project ? m_projectSubmitting : m_orderSubmitting) = false;
    render();
}

// Writes the customer acceptance of a sales order. It follows the same steps as
// submitForApproval(), with a flag of its own so that the acceptance card can be locked
// separately.
QCoro::Task<> BusinessDetailPage::setSalesOrderAccepted(bool accepted)
{
    if (!m_client || m_acceptanceUpdating || !heldText().isEmpty())
        co_return;
    Json body = salesOrderAcceptanceBody(m_id, m_data.detail, accepted);
    // An empty body means there is nothing to send for the loaded detail. Returning before the
    // flag is set avoids leaving the page busy.
    if (body.empty())
        co_return;
    m_acceptanceUpdating = true;
    render();
    QPointer<BusinessDetailPage> self = this;
    std::exception_ptr failure;
    try {
        co_await putSalesOrderAcceptance(m_client, m_id, std::move(body), this);
    } catch (...) {
        failure = std::current_exception();
    }
    if (!self)
        co_return;
    if (failure && backend::isAnswerLost(failure)) {
        // It may have been made: the ledger keeps the order held until a load begun after now
        // shows its acceptance.
        m_acceptanceUpdating = false;
        ui::showSnackText(this, backend::kAnswerLostNotice);
        co_await reload();
        co_return;
    }
    if (failure) {
        showFailure(failure, QStringLiteral("标记验收失败，请稍后重试。"));
    } else {
        // The flag is still set during the load that follows, which keeps the acceptance action
        // locked until the new state can be drawn.
        ui::showSnackText(this, QStringLiteral("客户验收已标记完成。"));
        co_await reload();
        if (!self)
            co_return;
    }
    m_acceptanceUpdating = false;
    render();
}

// Opens the full record list of one kind for this project. The key is taken by value because the
// coroutine outlives the call, while a render() in the meantime replaces the panel that passed it.
QCoro::Task<> BusinessDetailPage::openProjectCollaborationKind(QString key, bool startTask)
{
    // These keys must equal the tab keys in collaborationPanel() and those used in flowBoard(). An
    // unknown key opens nothing.
    static const QList<std::pair<QString, ui::BusinessCollaborationKind>> kinds{
        {QStringLiteral("acceptance"), ui::BusinessCollaborationKind::acceptance},
        {QStringLiteral("approval"), ui::BusinessCollaborationKind::approval},
        {QStringLiteral("receivable"), ui::BusinessCollaborationKind::receivable},
        {QStringLiteral("receipt"), ui::BusinessCollaborationKind::receipt},
        {QStringLiteral("invoice"), ui::BusinessCollaborationKind::invoice}};
    if (m_kind != BusinessDetailKind::project || !m_client)
        co_return;
    const auto found = std::find_if(kinds.begin(), kinds.end(), [&](const auto &entry) { return entry.first == key; });
    if (found == kinds.end())
        co_return;
    BusinessPageRequest request{BusinessPageId::collaborationRecordList, m_session};
    request.title = backend::textOrFallback(jsonAt(m_data.detail, "projectNo"), QString());
    request.desktop = false;
    CollaborationListRequest list;
    list.kind = found->second;
    // The source type and id together narrow the list to records of this project. The sales order
    // list below uses the same pair of fields with its own type.
    list.extraQuery = {{QStringLiteral("sourceType"), QStringLiteral("3")}, {QStringLiteral("sourceId"), QString::number(m_id)}};
    list.title = request.title;
    list.scope = ui::BusinessCollaborationScope::all;
    // With startTask the list page is asked to begin a new entry straight away; the flow board
    // uses this to start an invoice request.
    list.autoStart = startTask;
    request.payload = list;
    QPointer<BusinessDetailPage> self = this;
    co_await openBusinessPage(this, request);
    // Reloads whatever the list page returned, because records may have been changed there.
    if (self)
        co_await self->reload();
}

// Invoices go to the shared collaboration list, the other kinds to the sales order records page.
// The payload type differs accordingly: a CollaborationListRequest for the first, the bare kind
// for the second. startTask has an effect for invoices alone.
QCoro::Task<> BusinessDetailPage::openSalesOrderCollaborationKind(SalesOrderCollaborationKind kind, bool startTask)
{
    if (m_kind != BusinessDetailKind::salesOrder || !m_client)
        co_return;
    BusinessPageRequest request{BusinessPageId::salesOrderRecords, m_session, m_kind, m_id};
    request.title = backend::textOrFallback(jsonAt(m_data.detail, "orderNo"), QString());
    if (kind == SalesOrderCollaborationKind::invoice) {
        request.page = BusinessPageId::collaborationRecordList;
        request.desktop = false;
        CollaborationListRequest list;
        list.kind = ui::BusinessCollaborationKind::invoice;
        list.extraQuery = {{QStringLiteral("sourceType"), QStringLiteral("2")}, {QStringLiteral("sourceId"), QString::number(m_id)}};
        list.title = request.title;
        list.scope = ui::BusinessCollaborationScope::all;
        list.autoStart = startTask;
        request.payload = list;
    } else {
        request.payload = kind;
        request.subtitle = backend::textOrFallback(jsonAt(m_data.detail, "partyName"), QString());
    }
    co_await openBusinessPage(this, request);
}

// The milestone is taken by value, since the board that passed it can be replaced while the log is
// open. No reload follows, unlike after updateMilestoneProgress().
QCoro::Task<> BusinessDetailPage::viewMilestoneLog(Json milestone)
{
    if (m_kind != BusinessDetailKind::project || !m_client)
        co_return;
    co_await showMilestoneLog(this, m_client, std::move(milestone), m_wide);
}

QCoro::Task<> BusinessDetailPage::updateMilestoneProgress(Json milestone)
{
    if (m_kind != BusinessDetailKind::project || !m_client)
        co_return;
    QPointer<BusinessDetailPage> self = this;
    const MilestoneSaveOutcome outcome = co_await showMilestoneProgress(this, m_client, std::move(milestone), m_wide);
    // Nothing was sent, so there is nothing to announce or load.
    if (outcome == MilestoneSaveOutcome::none || !self)
        co_return;
    ui::showSnackText(this, outcome == MilestoneSaveOutcome::saved ? QStringLiteral("里程碑进度已更新。") : backend::kAnswerLostNotice);
    // Needed for a lost answer as much as for a save: this load makes reload() look at the
    // milestone's ledger key and check its log.
    co_await reload();
}

// The choice is kept per kind in a member because render() builds a new panel. The next successful
// load may choose another tab.
void BusinessDetailPage::setTab(const QString &key)
{
    (m_kind == BusinessDetailKind::project ? m_projectTab : m_orderTab) = key;
    render();
}

// Replaces the content widgets instead of updating them, so no other method may keep a pointer to
// a child widget across a call.
void BusinessDetailPage::render()
{
    if (m_wide)
        renderWide();
    else
        renderCompact();
}

// Builds the stage board from the loaded record. The widget has no parent, so the caller has to
// place it. wideBoard affects projects alone; the sales order model is given a fixed value.
QWidget *BusinessDetailPage::flowBoard(bool wideBoard)
{
    StageBoardModel model;
    // A change of the document held by the ledger: nothing that could send it again is offered.
    const bool held = !heldText().isEmpty();
    if (m_kind == BusinessDetailKind::project) {
        ProjectFlowActions actions;
        if (canEditProject(m_kind, m_data) && !held)
            actions.edit = [this] { editFromDetail(); };
        // Set even while the document is held, because submitting() is passed to the card builder
        // below and submitForApproval() checks it again.
        actions.submitApproval = [this] { submitForApproval(); };
        actions.openApprovals = [this] { openProjectCollaborationKind(QStringLiteral("approval")); };
        actions.openReceipts = [this] { openProjectCollaborationKind(QStringLiteral("receipt")); };
        actions.openInvoices = [this] { openProjectCollaborationKind(QStringLiteral("invoice")); };
        actions.startInvoiceRequest = [this] { openProjectCollaborationKind(QStringLiteral("invoice"), true); };
        actions.openAcceptances = [this] { openProjectCollaborationKind(QStringLiteral("acceptance")); };
        const ProjectFlowSummary s = deriveProjectFlowSummary(m_data.approvalRecords, m_data.detail, m_data.invoiceApplyRecords,
                                                              m_data.milestones(), m_data.receiptRecords, m_data.receivablePlans);
        // Filled by position, so the order has to follow the fields of StageBoardModel. The
        // milestone callbacks are not part of the list and are set afterwards.
        model = {QStringLiteral("desktop-project"), s.headline, s.hint, s.stageLabel, s.stageColour, buildProjectStageSteps(s),
                 projectStageIndex(s), s.panelTitle, s.panelHint, buildProjectActionCards(s, actions, submitting()), wideBoard, true};
        model.onUpdateProgress = [this](const Json &milestone) { updateMilestoneProgress(milestone); };
        model.onViewLog = [this](const Json &milestone) { viewMilestoneLog(milestone); };
    } else {
        SalesOrderFlowActions actions;
        // Only the hold is tested here; whether the order may be edited at all is decided in
        // editFromDetail().
        if (!held)
            actions.edit = [this] { editFromDetail(); };
        actions.submitApproval = [this] { submitForApproval(); };
        actions.openApprovals = [this] { openSalesOrderCollaborationKind(SalesOrderCollaborationKind::approval); };
        actions.openReceipts = [this] { openSalesOrderCollaborationKind(SalesOrderCollaborationKind::receipt); };
        actions.openOutbounds = [this] { openSalesOrderCollaborationKind(SalesOrderCollaborationKind::outbound); };
        actions.startInvoiceRequest = [this] { openSalesOrderCollaborationKind(SalesOrderCollaborationKind::invoice, true); };
        actions.openInvoices = [this] { openSalesOrderCollaborationKind(SalesOrderCollaborationKind::invoice); };
        actions.setAccepted = [this](bool value) { setSalesOrderAccepted(value); };
        const SalesOrderFlowSummary s = buildSalesOrderFlowSummary(m_data.detail, m_data.invoiceApplyRecords, m_data.outboundRecords,
                                                                   m_data.receiptRecords, m_data.receivablePlans);
        // Two separate locks go to the cards: submitting() for the approval, and the acceptance
        // flag or a hold for the acceptance. Either change thus blocks the other once the ledger
        // holds the document.
        model = {QStringLiteral("desktop-sales-order"), s.headline, s.description, s.stageLabel, s.stageColour, buildSalesOrderStageSteps(s),
                 salesOrderStageIndex(s), s.panelTitle, s.hint,
                 buildSalesOrderActionCards(s, actions, submitting(), m_acceptanceUpdating || held), true, false};
    }
    return new StageBoardView(model);
}

// Describes the record tabs for the panel builder. The keys are shared with setTab() and the
// methods that open the full lists, so renaming one means changing it there too.
QWidget *BusinessDetailPage::collaborationPanel()
{
    CollaborationPanelModel model;
    const BusinessDetailData &d = m_data;
    if (m_kind == BusinessDetailKind::project) {
        model.keyPrefix = QStringLiteral("desktop-project-collaboration");
        // The acceptance count is the number of loaded rows, while the other tabs show the totals
        // that came with the data and may differ from the rows listed.
        model.tabs = {{QStringLiteral("acceptance"), QStringLiteral("验收记录"), d.acceptanceRecords.size(), d.acceptanceRecords},
                      {QStringLiteral("approval"), QStringLiteral("审批记录"), d.approvalTotal, d.approvalRecords},
                      {QStringLiteral("receivable"), QStringLiteral("回款计划"), d.receivableTotal, d.receivablePlans},
                      {QStringLiteral("receipt"), QStringLiteral("收款记录"), d.receiptTotal, d.receiptRecords},
                      {QStringLiteral("invoice"), QStringLiteral("开票申请"), d.invoiceTotal, d.invoiceApplyRecords}};
        model.selectedTab = m_projectTab;
        model.row = projectCollaborationRow;
        model.onOpenAll = [this](const QString &key) { openProjectCollaborationKind(key); };
    } else {
        model.keyPrefix = QStringLiteral("desktop-sales-order-collaboration");
        model.tabs = {{QStringLiteral("receivable"), QStringLiteral("回款计划"), d.receivableTotal, d.receivablePlans},
                      {QStringLiteral("approval"), QStringLiteral("审批记录"), d.approvalTotal, d.approvalRecords},
                      {QStringLiteral("receipt"), QStringLiteral("收款记录"), d.receiptTotal, d.receiptRecords},
                      {QStringLiteral("outbound"), QStringLiteral("销售出库"), d.outboundTotal, d.outboundRecords},
                      {QStringLiteral("invoice"), QStringLiteral("开票申请"), d.invoiceTotal, d.invoiceApplyRecords}};
        model.selectedTab = m_orderTab;
        model.row = salesOrderCollaborationRow;
        // The key is turned into a kind first; one without a matching kind does nothing when
        // pressed.
        model.onOpenAll = [this](const QString &key) {
            if (const auto kind = salesOrderCollaborationKindFromKey(key))
                openSalesOrderCollaborationKind(*kind);
        };
    }
    model.onTabChanged = [this](const QString &key) { setTab(key); };
    return buildCollaborationPanel(model);
}

// The same label and value pairs serve both layouts: a field grid on the wide page, plain rows on
// the compact one. For projects the manager's name falls back to the current owner when it is
// blank.
QWidget *BusinessDetailPage::basicInformation(bool grid)
{
    const Json &d = m_data.detail;
    QList<QPair<QString, QString>> fields;
    if (m_kind == BusinessDetailKind::salesOrder)
        fields = {{QStringLiteral("订单编号"), detailValue(d, "orderNo")},
                  {QStringLiteral("订单名称"), detailValue(d, "orderName")},
                  {QStringLiteral("客户名称"), detailValue(d, "partyName")},
                  {QStringLiteral("订单金额"), formatAmountCompact(jsonAt(d, "totalAmount"))},
                  {QStringLiteral("订单状态"), businessStatusLabel(jsonAt(d, "status"), QStringLiteral("-"))},
                  {QStringLiteral("审批状态"), businessStatusLabel(jsonAt(d, "approvalStatus"), QStringLiteral("-"))},
                  {QStringLiteral("创建时间"), detailValue(d, "createTime")},
                  {QStringLiteral("负责人"), detailValue(d, "currentOwnerName")}};
    else
        fields = {{QStringLiteral("项目编号"), detailValue(d, "projectNo")},
                  {QStringLiteral("项目名称"), detailValue(d, "projectName")},
                  {QStringLiteral("客户名称"), detailValue(d, "partyName")},
                  {QStringLiteral("项目金额"), formatAmountCompact(jsonAt(d, "totalAmount"))},
                  {QStringLiteral("项目经理"), firstNonBlankText({jsonAt(d, "managerName"), jsonAt(d, "currentOwnerName")}, QStringLiteral("-"))},
                  {QStringLiteral("开始日期"), detailValue(d, "startDate")},
                  {QStringLiteral("结束日期"), detailValue(d, "endDate")}};
    return grid ? detailFieldGrid(fields, 230) : infoRowsCard(fields);
}

// Lists the items of the order, one text line each on the wide page and one card each on the
// compact page.
QWidget *BusinessDetailPage::productLines()
{
    auto *box = new QWidget;
    auto *column = new QVBoxLayout(box);
    column->setContentsMargins(0, 0, 0, 0);
    const Json &items = jsonAt(m_data.detail, "items");
    // A missing, null or non-array value is treated like an empty list and gives the hint, so the
    // loop below can rely on an array.
    if (!items.is_array() || items.empty()) {
        column->addWidget(new HintCaption(QStringLiteral("暂无商品与服务明细。"), box));
        return box;
    }
    for (const Json &entry : items) {
        const Json item = backend::asStringKeyedMap(entry);
        const QString name = backend::textOrFallback(jsonAt(item, "productName"), QStringLiteral("未命名条目"));
        const QString variant = backend::textOrFallback(jsonAt(item, backend::kProductVariantKey), QStringLiteral("无规格"));
        const QString quantity = backend::textOrFallback(jsonAt(item, "quantity"), QStringLiteral("-"));
        const QString unitPrice = formatAmountCompact(jsonAt(item, "unitPrice"));
        const QString amount = formatAmountCompact(jsonAt(item, "amount"));
        if (m_wide)
            column->addWidget(bizLine(name + QStringLiteral(" · 规格 ") + variant + QStringLiteral(" · 数量 ") + quantity + QStringLiteral(" · 单价 ")
                                          + unitPrice + QStringLiteral(" · 金额 ") + amount,
                                      QStringLiteral("color:#334155;")));
        else
            column->addWidget(orderLineCard(name, variant, quantity, unitPrice, amount, box));
    }
    return box;
}

// Fills the persistent scaffold with new content: header first, then metrics, flow board, main
// section and bottom section.
void BusinessDetailPage::renderWide()
{
    const bool order = m_kind == BusinessDetailKind::salesOrder;
    const QString approval = order ? salesOrderApprovalLabel(m_data) : projectApprovalLabel(m_data);
    QString status = order ? salesOrderFulfilmentLabel(m_data) : projectStageLabel(m_data);
    // "-" stands for no status. Clearing it keeps both the header text and the chip below from
    // showing a bare dash.
    if (status == QStringLiteral("-"))
        status.clear();
    DetailPageHeaderState header;
    header.title = detailTitle(m_kind, m_data.detail, m_title);
    header.subtitle = detailSubtitle(m_kind, m_data.detail);
    header.statusText = status;
    if (!approval.trimmed().isEmpty() && approval != QStringLiteral("-"))
        header.statusChips.append({QStringLiteral("审批"), approval, QColor(approvalChipColour(approval))});
    if (!status.trimmed().isEmpty())
        header.statusChips.append({order ? QStringLiteral("履约") : QStringLiteral("阶段"), status, QColor(stageChipColour(status))});
    const QString held = heldText();
    if (!held.isEmpty())
        header.statusChips.append({QStringLiteral("提交"), held, QColor(0xB4, 0x53, 0x09)});
    // The action is left out while a change is held, and the chip above shows the reason in its
    // place.
    if ((order ? canEditSalesOrder(m_kind, m_data) : canEditProject(m_kind, m_data)) && held.isEmpty())
        header.actions.append({order ? QStringLiteral("编辑订单") : QStringLiteral("编辑项目"), QStringLiteral("edit"), [this] { editFromDetail(); }});
    m_scaffold->setHeader(header);
    m_scaffold->setLoading(m_loading);
    m_scaffold->setErrorText(m_errorText);

    DetailPageBody body;
    body.overviewTitle = order ? QStringLiteral("订单概览与资料") : QStringLiteral("项目概览与资料");
    body.overviewSubtitle = order ? QStringLiteral("金额概览、订单信息、商品明细与协同记录") : QStringLiteral("项目数据、基本信息与协同记录");
    // Icons are matched to metrics by position. A fifth metric would have i = 4, where value()
    // returns an empty string instead of reading past the list.
    static const QStringList metricIcons{QStringLiteral("payments"), QStringLiteral("trending_up"), QStringLiteral("wallet"), QStringLiteral("receipt")};
    const QList<DetailMetricValue> metrics = detailMetrics(m_kind, m_data);
    for (int i = 0; i < metrics.size(); ++i)
        body.metrics.append({metrics[i].label, metrics[i].value, metricIcons.value(i), QColor(metrics[i].colour), metrics[i].caption});
    // True just while there is no record yet. During a later reload the earlier record stays
    // visible instead of being swapped for grey bars.
    const bool placeholders = m_loading && !m_data.hasDetail();
    auto *spotlight = new QWidget;
    spotlight->setObjectName(order ? QStringLiteral("desktop-sales-order-flow-spotlight") : QStringLiteral("desktop-project-flow-spotlight"));
    auto *spotColumn = new QVBoxLayout(spotlight);
    spotColumn->setContentsMargins(0, 0, 0, 0);
    if (placeholders) {
        spotColumn->addWidget(placeholderCard(order ? QStringLiteral("正在加载流程看板") : QStringLiteral("正在加载项目流程"), 4, spotlight));
    } else {
        auto *card = new DetailSectionCard(order ? QStringLiteral("流程看板与操作") : QStringLiteral("流程看板与里程碑"), flowBoard(true),
                                           QStringLiteral("route"), nullptr,
                                           order ? QStringLiteral("主流程与当前可执行动作，审批完成后继续推进出库、开票和收款")
                                                 : QStringLiteral("主流程、当前阶段与里程碑进度，集中处理项目推进动作"),
                                           true, spotlight);
        card->setObjectName(order ? QStringLiteral("desktop-sales-order-flow-board") : QStringLiteral("desktop-project-flow-board"));
        spotColumn->addWidget(card);
    }
    body.spotlight = spotlight;
    auto *main = new QWidget;
    auto *mainColumn = new QVBoxLayout(main);
    mainColumn->setContentsMargins(0, 0, 0, 0);
    mainColumn->setSpacing(16);
    if (placeholders) {
        mainColumn->addWidget(placeholderCard(QStringLiteral("正在加载基本信息"), 7, main));
    } else if (order) {
        mainColumn->addWidget(new DetailSectionCard(QStringLiteral("订单基本信息"), basicInformation(true), QStringLiteral("receipt_long")));
        const Json &items = jsonAt(m_data.detail, "items");
        mainColumn->addWidget(new DetailSectionCard(QStringLiteral("商品与服务明细"), productLines(), QStringLiteral("business_center"),
                                                    bizText(QString::number(items.is_array() ? items.size() : 0) + QStringLiteral(" 项"),
                                                            QStringLiteral("color:#64748B;"))));
    } else {
        auto *information = new QWidget;
        auto *infoColumn = new QVBoxLayout(information);
        infoColumn->setContentsMargins(0, 0, 0, 0);
        infoColumn->addWidget(basicInformation(true));
        infoColumn->addWidget(bizText(QStringLiteral("项目内容"), QStringLiteral("color:#64748B;font-size:12px;")));
        QLabel *remark = bizText(backend::textOrFallback(jsonAt(m_data.detail, "remark"), QStringLiteral("暂无项目内容。")), QStringLiteral("color:#0F172A;"));
        remark->setWordWrap(true);
        remark->setTextInteractionFlags(Qt::TextSelectableByMouse);
        infoColumn->addWidget(remark);
        auto *card = new DetailSectionCard(QStringLiteral("项目基本信息"), information, QStringLiteral("account_tree"));
        card->setObjectName(QStringLiteral("desktop-project-basic-information"));
        mainColumn->addWidget(card);
    }
    body.mainSection = main;
    // Without a record the bottom section stays null and the scaffold gets none.
    if (m_data.hasDetail()) {
        auto *bottom = new QWidget;
        auto *bottomColumn = new QVBoxLayout(bottom);
        bottomColumn->setContentsMargins(0, 0, 0, 0);
        bottomColumn->setSpacing(16);
        auto *records = new DetailSectionCard(QStringLiteral("协同记录"), collaborationPanel(), QStringLiteral("groups"));
        if (!order)
            records->setObjectName(QStringLiteral("desktop-project-collaboration-records"));
        bottomColumn->addWidget(records);
        if (order)
            bottomColumn->addWidget(new DetailSectionCard(
                QStringLiteral("补充说明"),
                bizText(backend::textOrFallback(jsonAt(m_data.detail, "remark"), QStringLiteral("暂无补充说明。")), QStringLiteral("color:#0F172A;")),
                QStringLiteral("description")));
        body.bottomSection = bottom;
    }
    // The new body is installed before the old views go, so the scaffold is not left pointing at
    // widgets about to be deleted.
    m_scaffold->setBody(body);
    for (const QPointer<QWidget> &old : m_wideViews)
        if (old)
            old->deleteLater();
    // Remembered for the next render. They are guarded pointers, so a view already destroyed
    // elsewhere reads as null and is skipped. Deletion is deferred because render() can run inside
    // a click handler of one of these very views, as with setTab().
    m_wideViews = {body.spotlight.data(), body.mainSection.data(), body.bottomSection.data()};
}

// Builds the whole compact page again, header included, since there is no scaffold to keep.
void BusinessDetailPage::renderCompact()
{
    // Deferred deletion, because the click that led here may come from a button inside the old
    // page, such as refresh or a tab.
    if (m_compact)
        m_compact->deleteLater();
    const bool order = m_kind == BusinessDetailKind::salesOrder;
    auto *page = new QWidget(this);
    m_compact = page;
    auto *pageColumn = new QVBoxLayout(page);
    pageColumn->setContentsMargins(0, 0, 0, 0);
    pageColumn->setSpacing(0);
    auto *back = salesHeaderButton(QStringLiteral("arrow_back"), QStringLiteral("返回"), page);
    back->setObjectName(QStringLiteral("business-detail-back"));
    connect(back, &QPushButton::clicked, this, [this] {
        if (auto *stack = ui::PageStack::of(this))
            stack->pop(this);
    });
    auto *refresh = salesHeaderButton(QStringLiteral("refresh"), QStringLiteral("刷新"), page);
    refresh->setObjectName(QStringLiteral("business-detail-refresh"));
    connect(refresh, &QPushButton::clicked, this, [this] { reload(); });
    pageColumn->addWidget(new ui::CompactPageHeader(order ? QStringLiteral("销售订单详情") : QStringLiteral("项目详情"), back, refresh, page));
    auto *scroll = new QScrollArea(page);
    scroll->setObjectName(QStringLiteral("business-detail-compact-list"));
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    auto *list = new QWidget;
    auto *column = new QVBoxLayout(list);
    column->setContentsMargins(14, 12, 14, 16);
    column->setSpacing(12);

    // Stays null when the record cannot be edited, and the hero header is then given no button.
    QPushButton *edit = nullptr;
    if (order ? canEditSalesOrder(m_kind, m_data) : canEditProject(m_kind, m_data)) {
        edit = headerActionButton(order ? QStringLiteral("编辑订单") : QStringLiteral("编辑项目"));
        edit->setObjectName(QStringLiteral("business-detail-edit"));
        connect(edit, &QPushButton::clicked, this, [this] { editFromDetail(); });
    }
    column->addWidget(detailHeroHeader(m_title, detailAmountOwnerLine(m_kind, m_data.detail), edit, list));
    if (m_loading) {
        auto *bar = new QProgressBar(list);
        bar->setObjectName(QStringLiteral("business-detail-loading"));
        // An empty range makes QProgressBar show a busy indicator, as the length of the load is
        // unknown.
        bar->setRange(0, 0);
        bar->setFixedHeight(3);
        bar->setTextVisible(false);
        column->addWidget(bar);
    }
    auto section = [&](const QString &title, QWidget *child) { column->addWidget(new CompactSectionCard(title, child, list)); };
    // An error comes before the data: after a failed reload the banner with its retry button is
    // shown in place of the sections, even though m_data may still hold the earlier record.
    if (!m_errorText.trimmed().isEmpty()) {
        QPushButton *retry = nullptr;
        column->addWidget(detailRetryBanner(m_errorText, &retry, list));
        // The banner creates the button and hands it back through the second argument, so it can
        // be connected only after that call. During a first load the next branch already draws the
        // sections, with fallback texts for the missing values.
        connect(retry, &QPushButton::clicked, this, [this] { reload(); });
    } else if (m_data.hasDetail() || m_loading) {
        section(order ? QStringLiteral("订单基本信息") : QStringLiteral("项目基本信息"), basicInformation(false));
        if (order)
            section(QStringLiteral("商品与服务明细"), productLines());
        section(QStringLiteral("流程看板与操作"), flowBoard(false));
        section(QStringLiteral("协同记录"), collaborationPanel());
        section(QStringLiteral("补充说明"), bizText(backend::textOrFallback(jsonAt(m_data.detail, "remark"), QStringLiteral("暂无补充说明。")),
                                                 QStringLiteral("color:#0F172A;")));
    } else {
        column->addWidget(detailTextCard(QStringLiteral("暂无详情数据"), QStringLiteral("当前接口未返回详情内容。"), list));
    }
    // Takes up the spare height, so a short list stays at the top instead of being spread out.
    column->addStretch();
    // The scroll area takes ownership of the list here, which is why it was created without a
    // parent.
    scroll->setWidget(list);
    auto *pull = new ui::PullToRefresh(scroll);
    // Pulling down does the same as the refresh button in the header; overlapping loads are sorted
    // out by the serial in reload().
    connect(pull, &ui::PullToRefresh::refreshRequested, this, [this] { reload(); });
    pageColumn->addWidget(scroll, 1);
    m_column->addWidget(page);
}

}  // namespace kestrin::business
