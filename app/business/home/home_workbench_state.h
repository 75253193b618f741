// The home workbench's state: its client (base URL and token required), the serial-guarded load
// of the overview and the reload when the session scope or the organisation changes.
#pragma once

#include "app/backend/api_client.h"
#include "app/business/home/home_dashboard.h"

#include <QObject>

#include <optional>

namespace kestrin::business {

// None unless both the base URL and the token are non-blank.
backend::ApiClientPtr createSignedInApiClient(const backend::SessionStore &store);

class HomeWorkbenchState : public QObject
{
    Q_OBJECT
public:
    HomeWorkbenchState(backend::SignedInUser user, bool productionBuild, QObject *parent = nullptr);

    const backend::SignedInUser &user() const { return m_user; }
    const backend::ApiClientPtr &apiClient() const { return m_client; }
    // The key of the space the workbench shows (a renewed token of it does not change it).
    const QString &scopeKey() const { return m_scopeKey; }
    bool loading() const { return m_loading; }
    const std::optional<QString> &errorText() const { return m_errorText; }
    const std::optional<HomeDashboard> &dashboard() const { return m_dashboard; }
    int requestSerial() const { return m_requestSerial; }
    int scheduleRevision() const { return m_scheduleRevision; }
    void bumpScheduleRevision();
    bool showSkeleton() const { return m_loading && !m_dashboard; }
    // The dashboard in force: the last merged one, else the base of the user.
    HomeDashboard dashboardInForce() const;

    // Start-up and view changes: a new client and a load unless the scope key (or a renewed token
    // of it) and the user's organisation are the ones already in hand. Returns whether a load was started.
    bool applyView(const QString &scopeKey, const backend::SignedInUser &user, backend::ApiClientPtr client);
    QCoro::Task<> load();

Q_SIGNALS:
    void changed();

private:
    backend::SignedInUser m_user;
    bool m_productionBuild;
    bool m_started = false;
    QString m_scopeKey;
    backend::ApiClientPtr m_client;
    bool m_loading = false;
    std::optional<QString> m_errorText;
    std::optional<HomeDashboard> m_dashboard;
    int m_requestSerial = 0;
    int m_scheduleRevision = 0;
};

}  // namespace kestrin::business
