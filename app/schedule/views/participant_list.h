// The members of the participant picker as a model/view list: one painted row per member, so an
// organisation of thousands costs only the rows in view. A row is chosen by a click, or by Enter
// on the current row; assistive tools read each row's name.
#pragma once

#include "app/ui/controls/select_option.h"

#include <QAbstractListModel>
#include <QListView>

namespace kestrin::schedule {

class ParticipantListModel : public QAbstractListModel
{
    Q_OBJECT
public:
    static constexpr int kIdRole = Qt::UserRole + 1;

    using QAbstractListModel::QAbstractListModel;

    // Replaces the members; nothing changes when they are the same.
    void setOptions(const QList<ui::SelectOption> &options);
    const QList<ui::SelectOption> &options() const { return m_options; }
    // The row of the member with this id, or -1.
    int rowOf(qint64 id) const;

    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;

private:
    QList<ui::SelectOption> m_options;
};

// The list (view key "desktop-participant-picker-list"); chosen() on a click or Enter.
class ParticipantListView : public QListView
{
    Q_OBJECT
public:
    static constexpr int kRowHeight = 44;

    explicit ParticipantListView(ParticipantListModel *model, QWidget *parent = nullptr);
    ParticipantListModel *participants() const { return m_model; }

Q_SIGNALS:
    void chosen(const kestrin::ui::SelectOption &option);

protected:
    void keyPressEvent(QKeyEvent *event) override;

private:
    void choose(const QModelIndex &index);

    ParticipantListModel *m_model;
};

}  // namespace kestrin::schedule
