/*
 * Keeps one widget in step with a state object and turns clicks into pages. The first show, and
 * each later change of the session's scope key, gives the state a new client and starts a load;
 * the state's changed signal then replaces the whole overview through rebuild. The overview gets
 * its callbacks from actions(), which lead back either into the state or into the three open
 * methods. Those fill a BusinessPageRequest and await openBusinessPage, so they stay suspended
 * while the page is open.
 */
#include "app/business/collaboration/collaboration_centre.h"

#include "app/backend/session_store.h"
#include "app/business/collaboration/collaboration_list_actions.h"
#include "app/business/collaboration/collaboration_list_state.h"
#include "app/business/collaboration/views/collaboration_views.h"
#include "app/business/shared/business_page_registry.h"
#include "app/business/shared/business_session.h"

#include <QPointer>
#include <QVBoxLayout>

namespace kestrin::business {

namespace {

// With no signed-in user the result is a default CollaborationUser, so callers need no null check.
CollaborationUser sessionUser(BusinessSession *session)
{
    const auto &user = session->store().user();
    return user ? CollaborationUser{user->id, user->name} : CollaborationUser{};
}

}  // namespace

// The state gets a callable rather than a user value, so a load after a change of user sees the
// new one. The session pointer is kept raw here and in the callable: it must not be null and must
// outlive this widget.
CollaborationCentre::CollaborationCentre(BusinessSession *session, QWidget *parent)
    : QWidget(parent), m_session(session), m_state([session] { return sessionUser(session); })
{
    setObjectName(QStringLiteral("desktop-business-collaboration-centre"));
    m_column = new QVBoxLayout(this);
    m_column->setContentsMargins(0, 0, 0, 0);
    connect(&m_state, &CollaborationCentreState::changed, this, &CollaborationCentre::rebuild);
    // Key changes before the first show are skipped because showEvent takes a fresh client then
    // anyway.
    connect(m_session, &BusinessSession::scopeKeyChanged, this, [this] {
        if (!m_started)
            return;
        m_state.setApiClient(m_session->newClient());
        m_state.load();
    });
    // Builds an overview from the still empty state, so the column has content before any load.
    rebuild();
}

void CollaborationCentre::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // Showing the tab again keeps the loaded data; the flag also lets the scope key handler act
    // from now on.
    if (m_started)
        return;
    m_started = true;
    m_state.setApiClient(m_session->newClient());
    m_state.load();
}

CollaborationCentreActions CollaborationCentre::actions()
{
    // The callbacks can outlive the centre, so each one holds a guarded pointer and does nothing
    // once the centre is gone.
    QPointer<CollaborationCentre> self = this;
    CollaborationCentreActions actions;
    // The returned task is dropped on purpose: a QCoro task starts at once and runs on without
    // being awaited.
    actions.selectScope = [self](BusinessCollaborationScope scope) {
        if (self)
            self->m_state.selectScope(scope);
    };
    actions.toggleKind = [self](BusinessCollaborationKind kind) {
        if (self)
            self->m_state.toggleKind(kind);
    };
    actions.openRecord = [self](BusinessCollaborationKind kind, const Json &record) {
        if (self)
            self->openRecord(kind, record);
    };
    actions.openRecordList = [self](BusinessCollaborationKind kind, const CollaborationQuery &query, const std::optional<QString> &label,
                                    BusinessCollaborationScope scope) {
        if (self)
            self->openRecordList(kind, query, label, scope);
    };
    actions.openBusinessDetail = [self](const Json &record) {
        if (self)
            self->openBusinessDetail(record);
    };
    actions.refresh = [self] {
        if (self)
            self->m_state.load();
    };
    return actions;
}

void CollaborationCentre::rebuild()
{
    // The old overview may be running the click that led here: it goes once the event is done.
    if (m_overview) {
        // Hidden and out of the layout at once, so the old overview does not show beside the new
        // one while its deletion is pending.
        m_overview->hide();
        m_column->removeWidget(m_overview);
        m_overview->setParent(nullptr);
        m_overview->deleteLater();
    }
    m_overview = collaborationOverviewView(buildCollaborationOverview(m_state, actions()));
    m_column->addWidget(m_overview);
}

// The record is taken by value because the coroutine still needs it after the caller's reference
// may have died.
QCoro::Task<> CollaborationCentre::openRecord(BusinessCollaborationKind kind, Json record)
{
    if (!m_state.apiClient())
        co_return;
    QPointer<CollaborationCentre> self = this;
    BusinessPageRequest request;
    request.session = m_session;
    request.desktop = true;
    request.apiClient = m_state.apiClient();
    if (kind == BusinessCollaborationKind::invoice) {
        request.page = BusinessPageId::invoiceIssue;
        request.payload = invoicePrefillFromRecord(record);
    } else if (kind == BusinessCollaborationKind::outbound) {
        request.page = BusinessPageId::salesOutboundTask;
        request.title = outboundActionLabel(record);
        request.payload = record;
    } else {
        // The other four kinds have no task page here; they open a record list narrowed to the
        // record's source, in scope all whatever the centre's own scope is.
        const CollaborationSourceRef source = collaborationSourceRef(kind, record);
        co_await openRecordList(kind, source.query, source.title, BusinessCollaborationScope::all);
        co_return;
    }
    const QVariant result = co_await openBusinessPage(this, std::move(request));
    // The centre may be destroyed while the page is open, hence the guard. The type is tested
    // before the value because QVariant would also convert a non-empty string such as "done" to
    // true.
    if (self && result.typeId() == QMetaType::Bool && result.toBool())
        co_await self->m_state.load();
}

QCoro::Task<> CollaborationCentre::openRecordList(BusinessCollaborationKind kind, CollaborationQuery query, std::optional<QString> label,
                                                  BusinessCollaborationScope scope)
{
    if (!m_state.apiClient())
        co_return;
    BusinessPageRequest request;
    request.page = BusinessPageId::collaborationRecordList;
    request.session = m_session;
    request.desktop = true;
    request.apiClient = m_state.apiClient();
    // The title must be copied before the next line moves label away.
    request.title = label.value_or(QString());
    request.payload = CollaborationListRequest{kind, std::move(query), std::move(label), scope, false};
    co_await openBusinessPage(this, std::move(request));
}

QCoro::Task<> CollaborationCentre::openBusinessDetail(Json record)
{
    // Called without a refusal pointer, so a record with no usable source ends silently.
    const std::optional<CollaborationDetailTarget> target = collaborationDetailTarget(record);
    if (!m_state.apiClient() || !target)
        co_return;
    BusinessPageRequest request;
    request.page = BusinessPageId::businessDetail;
    request.session = m_session;
    request.detailKind = target->kind;
    request.recordId = target->id;
    request.title = target->title;
    request.desktop = true;
    co_await openBusinessPage(this, std::move(request));
}

}  // namespace kestrin::business
