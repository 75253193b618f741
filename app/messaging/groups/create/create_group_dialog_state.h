#pragma once
// What the create-group dialog holds while it is open: the typed name and announcement, the chosen
// people in the order they were ticked, the search text, and the one submission at a time.

#include "app/messaging/conversation_entry.h"
#include "app/messaging/groups/group_candidate_list.h"

#include <QCoroTask>
#include <QList>
#include <QObject>
#include <QVariantMap>

#include <functional>
#include <optional>

namespace kestrin::messaging {

// Creates the group (name trimmed, announcement as typed, ids in selection order); returns the
// dialog's result map or throws.
using CreateGroupSubmit = std::function<QCoro::Task<QVariantMap>(QString name, QString announcement, QList<qint64> memberIds)>;

struct CreateGroupDialogInputs {
    QString title;
    std::optional<QString> subtitle;
    QList<GroupMemberCandidate> candidates;
    QString initialName;
    QList<qint64> initiallySelected;
    CreateGroupSubmit submit;
};

class CreateGroupDialogState : public QObject {
    Q_OBJECT
public:
    explicit CreateGroupDialogState(CreateGroupDialogInputs inputs, QObject *parent = nullptr);

    const CreateGroupDialogInputs &inputs() const { return m_inputs; }
    const QString &groupName() const { return m_groupName; }
    void setGroupName(const QString &text) { m_groupName = text; }
    const QString &announcement() const { return m_announcement; }
    void setAnnouncement(const QString &text) { m_announcement = text; }
    const QString &searchText() const { return m_searchText; }
    void setSearchText(const QString &text);
    // The candidates with the ticks; the people list shows this model.
    GroupCandidateModel *candidates() const { return m_candidates; }
    const QList<qint64> &selectedIds() const { return m_candidates->selectedIds(); }
    bool isSelected(qint64 userId) const { return m_candidates->isSelected(userId); }
    void setSelected(qint64 userId, bool selected) { m_candidates->setSelected(userId, selected); }
    bool submitting() const { return m_submitting; }
    // The creation's answer was lost: the group may exist, so the dialog creates nothing more.
    bool outcomeUnknown() const { return m_outcomeUnknown; }
    const std::optional<QString> &errorText() const { return m_errorText; }

    // Checks the name and the selection, then creates the group once however often it is called
    // while running; success ends with finished(result), failure shows the error and stays.
    QCoro::Task<> submitCreateGroup();

Q_SIGNALS:
    void changed();
    void selectionChanged(qint64 userId);
    void searchChanged();
    void finished(const QVariantMap &result);

private:
    CreateGroupDialogInputs m_inputs;
    QString m_groupName;
    QString m_announcement;
    QString m_searchText;
    GroupCandidateModel *m_candidates;
    bool m_submitting = false;
    bool m_outcomeUnknown = false;
    std::optional<QString> m_errorText;
};

}  // namespace kestrin::messaging
