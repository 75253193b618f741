// The next-approver candidates as model and view, since a company's people run to thousands: one
// painted row per candidate (tick, name, account), a filter over name and account, and the ticks
// in the order they were made. Filtering never drops a tick. A click anywhere on a row, or Space on
// the current row, ticks or unticks it.
#pragma once

#include "app/approval/workflow/workflow_repository.h"

#include <QAbstractListModel>
#include <QListView>
#include <QSortFilterProxyModel>
#include <QStringList>
#include <QStyledItemDelegate>

namespace kestrin::approval {

class ApproverCandidateModel : public QAbstractListModel {
    Q_OBJECT
public:
    enum Role { idRole = Qt::UserRole + 1, subtitleRole };

    // Starts from a copy of chosen (ids the candidates do not list are kept as they stand).
    ApproverCandidateModel(QList<ApproverCandidate> candidates, QStringList chosen, QObject *parent = nullptr);

    // The ids in the order they entered the choice.
    const QStringList &chosenIds() const { return m_chosen; }
    void toggle(int row);
    // Whether the candidate of this row matches a search (trimmed, any case) by name or account.
    bool rowMatches(int row, const QString &query) const;

    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    bool setData(const QModelIndex &index, const QVariant &value, int role) override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;

private:
    QList<ApproverCandidate> m_candidates;
    QStringList m_chosen;
};

class ApproverCandidateList : public QListView {
    Q_OBJECT
public:
    explicit ApproverCandidateList(ApproverCandidateModel *candidates, QWidget *parent = nullptr);

    // Shows only the candidates whose name or account holds the query; blank shows all.
    void setQuery(const QString &query);

private:
    class Filter;
    Filter *m_filter;
};

}  // namespace kestrin::approval
