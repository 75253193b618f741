// The collaboration centre's data: the first records of the six kinds for one scope, loaded all
// at once. Loads carry a serial: only the latest started load writes, so a slow answer for the
// previous scope never shows under the current scope's chip.
#pragma once

#include "app/business/collaboration/collaboration_model.h"

#include <QMap>
#include <QObject>

#include <functional>
#include <optional>

namespace kestrin::business {

class CollaborationCentreState : public QObject
{
    Q_OBJECT
public:
    // user: the signed-in user, read whenever a load or a page needs it.
    explicit CollaborationCentreState(std::function<CollaborationUser()> user, QObject *parent = nullptr);

    void setApiClient(backend::ApiClientPtr client) { m_client = std::move(client); }
    const backend::ApiClientPtr &apiClient() const { return m_client; }
    CollaborationUser user() const { return m_user ? m_user() : CollaborationUser{}; }

    bool loading() const { return m_loading; }
    const std::optional<QString> &errorText() const { return m_errorText; }
    BusinessCollaborationScope scope() const { return m_scope; }
    std::optional<BusinessCollaborationKind> selectedKind() const { return m_selectedKind; }
    const QMap<BusinessCollaborationKind, CollaborationKindPage> &results() const { return m_results; }

    // Never fails; completes once the state is written or the answer dropped.
    QCoro::Task<> load();
    // The current scope does nothing; another clears the kind selection and reloads.
    QCoro::Task<> selectScope(BusinessCollaborationScope scope);
    void toggleKind(BusinessCollaborationKind kind);

Q_SIGNALS:
    void changed();

private:
    std::function<CollaborationUser()> m_user;
    backend::ApiClientPtr m_client;
    bool m_loading = false;
    std::optional<QString> m_errorText;
    BusinessCollaborationScope m_scope = BusinessCollaborationScope::todo;
    std::optional<BusinessCollaborationKind> m_selectedKind;
    QMap<BusinessCollaborationKind, CollaborationKindPage> m_results;
    int m_serial = 0;
};

// The first page of one kind for the scope, narrowed by the scope.
QCoro::Task<CollaborationKindPage> fetchCollaborationKindPage(backend::ApiClientPtr client, BusinessCollaborationKind kind,
                                                              BusinessCollaborationScope scope, CollaborationUser user);

}  // namespace kestrin::business
