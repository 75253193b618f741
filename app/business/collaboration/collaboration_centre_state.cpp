/*
 * Loads one page per collaboration kind and publishes the outcome as results or an error text. A
 * load clears the old results, announces the loading state, awaits the fetches together and
 * announces again when done. Changing the scope runs the same path, while toggling a kind changes
 * the selection without fetching.
 */
#include "app/business/collaboration/collaboration_centre_state.h"

#include "app/backend/when_all.h"

#include <QPointer>

namespace kestrin::business {

// Parameters are values so the coroutine frame owns them; the client stays alive through the await
// even if the state has been given another.
QCoro::Task<CollaborationKindPage> fetchCollaborationKindPage(backend::ApiClientPtr client, BusinessCollaborationKind kind,
                                                              BusinessCollaborationScope scope, CollaborationUser user)
{
    const Json reply = co_await backend::getJson(*client, collaborationKindInfo(kind).endpoint,
                                                 toRequestQuery(centrePageQuery(kind, scope, user.id)));
    co_return readCollaborationKindPage(kind, scope, reply, user);
}

CollaborationCentreState::CollaborationCentreState(std::function<CollaborationUser()> user, QObject *parent)
    : QObject(parent), m_user(std::move(user))
{
}

// Example: load 1 is waiting when selectScope starts load 2, so m_serial is 2. When load 1
// resumes, 2 is not 1 and its answer is dropped, errors included.
QCoro::Task<> CollaborationCentreState::load()
{
    const int serial = ++m_serial;
    QPointer<CollaborationCentreState> self = this;
    m_results.clear();
    if (!m_client) {
        m_loading = false;
        m_errorText = QStringLiteral("当前未配置可用接口地址，无法读取协同数据。");
        Q_EMIT changed();
        co_return;
    }
    m_loading = true;
    m_errorText.reset();
    Q_EMIT changed();
    const backend::ApiClientPtr client = m_client;
    const BusinessCollaborationScope scope = m_scope;
    const CollaborationUser user = this->user();
    // The object may be gone after the await, so self is tested before m_serial is read.
    auto current = [&] { return self && self->m_serial == serial; };
    std::optional<QString> failure;
    std::vector<CollaborationKindPage> pages;
    try {
        std::vector<QCoro::Task<CollaborationKindPage>> loads;
        for (BusinessCollaborationKind kind : collaborationDisplayOrder())
            loads.push_back(fetchCollaborationKindPage(client, kind, scope, user));
        // If this throws, pages stays empty and the results stay cleared: there is no partial
        // outcome.
        pages = co_await backend::whenAll(std::move(loads));
    } catch (const backend::ApiException &error) {
        failure = error.message();
    } catch (...) {
        failure = QStringLiteral("协同数据加载失败，请稍后重试。");
    }
    if (!current())
        co_return;
    m_loading = false;
    if (failure) {
        m_errorText = failure;
    } else {
        // Pages are matched to kinds by index, so loads must be started in
        // collaborationDisplayOrder() and answered in that same order.
        for (size_t i = 0; i < pages.size(); ++i)
            m_results.insert(collaborationDisplayOrder()[qsizetype(i)], std::move(pages[i]));
    }
    Q_EMIT changed();
}

QCoro::Task<> CollaborationCentreState::selectScope(BusinessCollaborationScope scope)
{
    if (scope == m_scope)
        co_return;
    m_scope = scope;
    // Cleared before load(), whose first changed signal already redraws with the new scope.
    m_selectedKind.reset();
    co_await load();
}

void CollaborationCentreState::toggleKind(BusinessCollaborationKind kind)
{
    if (m_selectedKind == kind)
        m_selectedKind.reset();
    else
        m_selectedKind = kind;
    Q_EMIT changed();
}

}  // namespace kestrin::business
