// The 协同 tab of the business section: the overview of the six kinds of collaboration record in
// the chosen scope. Pages it opens are pushed on the section's page stack and awaited; it reloads
// only when an invoice or sales-outbound task page closes with true. A new session scope key
// brings a new client and a reload, keeping scope and kind.
#pragma once

#include "app/business/collaboration/collaboration_centre_state.h"

#include <QWidget>

class QVBoxLayout;

namespace kestrin::business {

class BusinessSession;
struct CollaborationCentreActions;

class CollaborationCentre : public QWidget
{
    Q_OBJECT
public:
    explicit CollaborationCentre(BusinessSession *session, QWidget *parent = nullptr);

    CollaborationCentreState &state() { return m_state; }

    QCoro::Task<> openRecord(BusinessCollaborationKind kind, Json record);
    QCoro::Task<> openRecordList(BusinessCollaborationKind kind, CollaborationQuery query, std::optional<QString> label,
                                 BusinessCollaborationScope scope);
    // Sales orders and projects only; a source id that is not a whole number opens nothing.
    QCoro::Task<> openBusinessDetail(Json record);

protected:
    void showEvent(QShowEvent *event) override;

private:
    void rebuild();
    CollaborationCentreActions actions();

    BusinessSession *m_session;
    CollaborationCentreState m_state;
    QVBoxLayout *m_column;
    QWidget *m_overview = nullptr;
    bool m_started = false;
};

}  // namespace kestrin::business
