// The rows of the wide approval table: the current bucket's visible tasks with the texts each row
// paints, computed once when the rows arrive. A next page inserts its rows; anything else resets.
#pragma once

#include "app/approval/approval_page.h"

#include <QAbstractListModel>
#include <QColor>
#include <QList>
#include <QStringList>

namespace kestrin::approval {

// One data cell of a row.
struct ApprovalRowCell
{
    enum class Kind { text, time, handling, status };
    Kind kind = Kind::text;
    QString text;  // as shown ("—" for a blank text)
    int width = 0;
};

struct ApprovalRowTexts
{
    QString viewKey;  // "desktop-approval-task-" + id
    QString title;
    QString secondLine;
    ApprovalUrgency urgency = ApprovalUrgency::normal;
    QString urgencyChip;  // empty for a normal item
    QList<ApprovalRowCell> cells;
    QString actionText;  // "处理" or "查看"
};

// The data columns of a bucket: label and width in pixels.
struct ApprovalColumn
{
    QString label;
    int width = 0;
};
QList<ApprovalColumn> approvalTableColumns(ApprovalBucket bucket);
// now: the time urgency is judged against, read once for the whole list.
ApprovalRowTexts approvalRowTexts(const ApprovalTask &task, ApprovalBucket bucket, const QDateTime &now);
// What the row reads to an assistive tool: title, urgency chip, second line, then the cells left to right.
QString approvalRowAccessibleText(const ApprovalRowTexts &row);

class ApprovalTaskListModel : public QAbstractListModel
{
    Q_OBJECT

public:
    enum Role {
        ViewKeyRole = Qt::UserRole + 1,
        TaskIdRole,
        TitleRole,
        SecondLineRole,
        CellTextsRole,  // QStringList, one per data column
        StatusRole,
        UrgencyRole,    // the ApprovalUrgency as int
        ActionTextRole,
    };

    explicit ApprovalTaskListModel(QObject *parent = nullptr);

    // The bucket's visible tasks. Same bucket with the shown rows as the head of the new list
    // inserts the rest; same ids in the same order updates the rows; anything else resets.
    void setTasks(ApprovalBucket bucket, const QList<ApprovalTask> &tasks);

    ApprovalBucket bucket() const { return m_bucket; }
    const ApprovalTask &task(int row) const { return m_tasks.at(row); }
    const ApprovalRowTexts &rowTexts(int row) const { return m_rows.at(row); }
    // The row of a view key, -1 when none.
    int rowOfViewKey(const QString &viewKey) const;

    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

private:
    ApprovalBucket m_bucket = ApprovalBucket::todo;
    QList<ApprovalTask> m_tasks;
    QList<ApprovalRowTexts> m_rows;
};

}  // namespace kestrin::approval
