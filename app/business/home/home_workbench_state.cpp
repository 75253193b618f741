#include "app/business/home/home_workbench_state.h"

#include "app/backend/session_api_client.h"
#include "app/backend/session_store.h"

#include <QPointer>

namespace kestrin::business {

backend::ApiClientPtr createSignedInApiClient(const backend::SessionStore &store)
{
    const backend::ServerConnection &connection = store.connection();
    if (connection.baseUrl.trimmed().isEmpty() || connection.token.trimmed().isEmpty())
        return nullptr;
    return backend::createSessionApiClient(store);
}

HomeWorkbenchState::HomeWorkbenchState(backend::SignedInUser user, bool productionBuild, QObject *parent)
    : QObject(parent), m_user(std::move(user)), m_productionBuild(productionBuild)
{
}

void HomeWorkbenchState::bumpScheduleRevision()
{
    ++m_scheduleRevision;
    Q_EMIT changed();
}

HomeDashboard HomeWorkbenchState::dashboardInForce() const
{
    return m_dashboard ? *m_dashboard : homeDashboardBase(m_user, m_productionBuild);
}

bool HomeWorkbenchState::applyView(const QString &scopeKey, const backend::SignedInUser &user, backend::ApiClientPtr client)
{
    // A renewed token of the same account and space is taken by the client itself: nothing reloads.
    const bool renewal = user.id == m_user.id && backend::isTokenRenewalKey(m_scopeKey, scopeKey);
    if (m_started && (scopeKey == m_scopeKey || renewal) && user.currentOrgId == m_user.currentOrgId) {
        m_user = user;
        return false;
    }
    m_started = true;
    m_scopeKey = scopeKey;
    m_user = user;
    m_client = std::move(client);
    load();
    return true;
}

QCoro::Task<> HomeWorkbenchState::load()
{
    const int serial = ++m_requestSerial;
    QPointer<HomeWorkbenchState> self = this;
    if (!m_client) {
        m_dashboard.reset();
        m_loading = false;
        m_errorText = QStringLiteral("当前未配置可用后端连接，工作台聚合数据暂不可用。");
        Q_EMIT changed();
        co_return;
    }
    backend::ApiClientPtr client = m_client;
    m_dashboard.reset();
    m_loading = true;
    m_errorText.reset();
    Q_EMIT changed();
    auto current = [&] { return self && self->m_requestSerial == serial; };
    try {
        const Json reply = co_await backend::getJson(*client, QStringLiteral("/app/workbench/overview"));
        if (!current())
            co_return;
        m_dashboard = mergeWorkbenchOverview(backend::asStringKeyedMap(backend::jsonAt(reply, "data")), m_user, m_productionBuild);
        m_loading = false;
    } catch (const backend::ApiException &error) {
        if (!current())
            co_return;
        m_loading = false;
        m_errorText = error.message();
    } catch (...) {
        if (!current())
            co_return;
        m_loading = false;
        m_errorText = QStringLiteral("工作台聚合数据加载失败，请稍后重试。");
    }
    Q_EMIT changed();
}

}  // namespace kestrin::business
