// The entries of the calendar's selected day as a model/view list: one painted row per entry (the
// blue bar, the time, the title and the second line, a chevron), so a day of hundreds of entries
// costs only the rows in view, and a refresh that brings the same entries keeps the list and its
// scroll position. An entry whose change is held in the space's ledger says so under its title
// ("处理中" or "结果未知，正在核对"), redrawn by itself when the ledger changes. A click, or Enter
// on the current row, opens an entry; assistive tools read each row's time, title, held text and
// second line.
#pragma once

#include "app/backend/change_ledger.h"
#include "app/schedule/schedule_entry.h"

#include <QAbstractListModel>
#include <QListView>

#include <functional>

namespace kestrin::backend {
class HeldRows;
}

namespace kestrin::schedule {

class ScheduleDayEntryModel : public QAbstractListModel
{
    Q_OBJECT
public:
    static constexpr int kTimeRole = Qt::UserRole + 1;
    static constexpr int kSecondLineRole = Qt::UserRole + 2;
    static constexpr int kRowKeyRole = Qt::UserRole + 3;
    static constexpr int kHeldRole = Qt::UserRole + 4;

    explicit ScheduleDayEntryModel(QObject *parent = nullptr);

    // The space's ledger whose entries the rows show; none shows nothing held.
    void followChanges(std::shared_ptr<backend::ChangeLedger> ledger);

    // Replaces the entries; nothing changes when they are the same.
    void setEntries(const QList<ScheduleEntry> &entries);
    const QList<ScheduleEntry> &entries() const { return m_entries; }
    // The row of the entry with this row key (scheduleEntryRowKey), or -1.
    int rowOfKey(const QString &rowKey) const;

    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;

private:
    QList<ScheduleEntry> m_entries;
    backend::HeldRows *m_held;
};

// View key "desktop-schedule-item-list".
class ScheduleDayList : public QListView
{
    Q_OBJECT
public:
    ScheduleDayList(std::function<void(const ScheduleEntry &)> open, QWidget *parent = nullptr);
    ScheduleDayEntryModel *entries() const { return m_model; }
    // Where the entry of this row key is drawn in the viewport (scrolled into view first); empty
    // when the list does not hold it.
    QRect entryRect(const QString &rowKey);

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void open(const QModelIndex &index);

    ScheduleDayEntryModel *m_model;
    std::function<void(const ScheduleEntry &)> m_open;
};

}  // namespace kestrin::schedule
