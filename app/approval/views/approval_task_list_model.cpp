/*
 * Turns the tasks of one bucket into ready-made row texts and serves them to a view as a flat list
 * model. approvalTableColumns fixes the data columns of a bucket, and approvalRowTexts builds the
 * cells in that same order, so the two must change together. setTasks is the way in: it compares
 * the new list with the shown one and then updates and appends rows, or resets. m_tasks and m_rows
 * run in parallel, one entry per row, and data() reads both with the same index.
 */
#include "app/approval/views/approval_task_list_model.h"

#include "app/approval/approval_task_figures.h"
#include "app/approval/views/approval_list_texts.h"
#include "app/ui/format/accessible_row_text.h"
#include "app/ui/format/clock.h"
#include "app/ui/format/date_format.h"

#include <array>
#include <charconv>
#include <iterator>

namespace kestrin::approval {

// Lists only the data columns; the item column and the action column are added by the geometry and
// header code. The order must match the cells built in approvalRowTexts, since labels, widths and
// cells are paired by position.
QList<ApprovalColumn> approvalTableColumns(ApprovalBucket bucket)
{
    switch (bucket) {
    case ApprovalBucket::todo:
        return {{QStringLiteral("申请人"), 104}, {QStringLiteral("当前节点"), 118}, {QStringLiteral("到达时间"), 138},
                {QStringLiteral("状态"), 88}};
    case ApprovalBucket::done:
        return {{QStringLiteral("申请人"), 100}, {QStringLiteral("我的处理"), 92}, {QStringLiteral("处理时间"), 138},
                {QStringLiteral("流程状态"), 96}};
    case ApprovalBucket::initiated:
        return {{QStringLiteral("当前节点"), 140}, {QStringLiteral("发起时间"), 138}, {QStringLiteral("流程状态"), 96}};
    case ApprovalBucket::cc:
        return {{QStringLiteral("发起人"), 104}, {QStringLiteral("抄送节点"), 118}, {QStringLiteral("抄送时间"), 138},
                {QStringLiteral("阅读状态"), 88}};
    }
    // Reached only for a value outside the enumerators. Leaving out a default label lets the
    // compiler warn when a new bucket has no case.
    return {};
}

namespace {

// Also strips the space around a text that is kept, so " 张 " becomes "张", while a text of blanks
// alone becomes the dash.
QString cellText(const QString &text)
{
    const QString trimmed = text.trimmed();
    return trimmed.isEmpty() ? QStringLiteral("—") : trimmed;
}

// A missing time and a present but invalid one both show the dash.
QString timeText(const std::optional<QDateTime> &time)
{
    return time && time->isValid() ? kestrin::ui::formatDateTimeMinutes(*time) : QStringLiteral("—");
}

// The columns of each bucket, made once: every row reads their widths.
const QList<ApprovalColumn> &bucketColumns(ApprovalBucket bucket)
{
    // The entries stand in the enum's numeric order, because the bucket's index picks the entry.
    // The static is filled at the first call.
    static const std::array<QList<ApprovalColumn>, 4> columns{
        approvalTableColumns(ApprovalBucket::todo), approvalTableColumns(ApprovalBucket::done),
        approvalTableColumns(ApprovalBucket::initiated), approvalTableColumns(ApprovalBucket::cc)};
    // Ties the enum's ends to indexes 0 and 3 of the array; a fifth bucket needs a fifth entry
    // above.
    static_assert(kestrin::ui::enumIndex(ApprovalBucket::todo) == 0 && kestrin::ui::enumIndex(ApprovalBucket::cc) == 3);
    return columns[std::size_t(kestrin::ui::enumIndex(bucket))];
}

QString taskViewKey(qint64 id)
{
    QString key = QStringLiteral("desktop-approval-task-");
    // The longest qint64, -9223372036854775808, takes 20 characters, so to_chars cannot run out of
    // room.
    char digits[24];
    const auto written = std::to_chars(std::begin(digits), std::end(digits), id);
    key.reserve(key.size() + (written.ptr - digits));
    // to_chars writes no terminating zero, so the end of the digits comes from written.ptr. Id 42
    // gives "desktop-approval-task-42".
    key.append(QLatin1String(digits, written.ptr));
    return key;
}

}  // namespace

ApprovalRowTexts approvalRowTexts(const ApprovalTask &task, ApprovalBucket bucket, const QDateTime &now)
{
    using Kind = ApprovalRowCell::Kind;
    ApprovalRowTexts row;
    row.viewKey = taskViewKey(task.id);
    row.title = taskListTitle(task);
    // Takes the title made on the line before, so the title has to be set first.
    row.secondLine = taskListSecondLine(task, row.title);
    row.urgency = approvalUrgencyOf(task, now);
    row.urgencyChip = approvalUrgencyChipText(row.urgency);
    row.actionText = bucket == ApprovalBucket::todo ? QStringLiteral("处理") : QStringLiteral("查看");
    const QList<ApprovalColumn> &columns = bucketColumns(bucket);
    QList<ApprovalRowCell> cells;
    switch (bucket) {
    case ApprovalBucket::todo:
    case ApprovalBucket::cc:
        cells = {{Kind::text, cellText(task.initiatorName)},
                 {Kind::text, cellText(task.nodeName)},
                 {Kind::time, timeText(task.createTime)},
                 {Kind::status, task.status}};
        break;
    case ApprovalBucket::done:
        // The fallback "已处理" replaces only an absent result, not an empty one. Without a
        // completeTime the cell shows createTime; a completeTime that is present but invalid shows
        // the dash.
        cells = {{Kind::text, cellText(task.initiatorName)},
                 {Kind::handling, task.handlingResult.value_or(QStringLiteral("已处理"))},
                 {Kind::time, timeText(task.completeTime ? task.completeTime : std::optional<QDateTime>(task.createTime))},
                 {Kind::status, task.status}};
        break;
    case ApprovalBucket::initiated:
        // Three cells, as this bucket has no applicant column.
        cells = {{Kind::text, cellText(currentNodeText(task))},
                 {Kind::time, timeText(task.createTime)},
                 {Kind::status, task.status}};
        break;
    }
    // Pairs widths with cells by position and stops at the shorter list. For the initiated bucket
    // the cells get 140, 138 and 96.
    for (int i = 0; i < cells.size() && i < columns.size(); ++i)
        cells[i].width = columns[i].width;
    row.cells = cells;
    return row;
}

QString approvalRowAccessibleText(const ApprovalRowTexts &row)
{
    QStringList parts{row.title, row.urgencyChip, row.secondLine};
    for (const ApprovalRowCell &cell : row.cells)
        parts << cell.text;
    return kestrin::ui::accessibleRowText(parts);
}

ApprovalTaskListModel::ApprovalTaskListModel(QObject *parent)
    : QAbstractListModel(parent)
{
}

void ApprovalTaskListModel::setTasks(ApprovalBucket bucket, const QList<ApprovalTask> &tasks)
{
    // Reads tasks[i] without a bounds check, so the caller must first know that the new list holds
    // at least count tasks.
    const auto sameIdsAt = [&](int count) {
        for (int i = 0; i < count; ++i) {
            if (m_tasks[i].id != tasks[i].id)
                return false;
        }
        return true;
    };
    // In UTC: a local "now" would look the local zone up again in every comparison.
    const QDateTime now = kestrin::ui::currentDateTime().toUTC();
    const int shown = int(m_tasks.size());
    const bool sameBucket = bucket == m_bucket;
    // The size test has to come before sameIdsAt, which relies on it. With ids 1, 2, 3 shown, a
    // new list 1, 2, 3, 4, 5 takes this branch, while 1, 3 or 2, 1, 3 falls through to the reset.
    if (sameBucket && shown > 0 && tasks.size() >= shown && sameIdsAt(shown)) {
        for (int i = 0; i < shown; ++i) {
            // A task that compares equal keeps its row texts, urgency included, and causes no
            // repaint.
            if (!(m_tasks[i] == tasks[i])) {
                m_tasks[i] = tasks[i];
                m_rows[i] = approvalRowTexts(tasks[i], bucket, now);
                Q_EMIT dataChanged(index(i), index(i));
            }
        }
        if (tasks.size() > shown) {
            // The last row is inclusive: with 20 rows shown and 30 tasks given, rows 20 to 29 are
            // inserted. Both lists must grow between the begin and end calls so that rowCount
            // agrees with what the view was told.
            beginInsertRows({}, shown, int(tasks.size()) - 1);
            for (qsizetype i = shown; i < tasks.size(); ++i) {
                m_tasks.append(tasks[i]);
                m_rows.append(approvalRowTexts(tasks[i], bucket, now));
            }
            endInsertRows();
        }
        return;
    }
    // Nothing to show before or after, so the view is spared a reset. A change of bucket still
    // resets, even with no tasks, because m_bucket has to follow.
    if (sameBucket && shown == 0 && tasks.isEmpty())
        return;
    // The bucket changes inside the reset because column geometry is worked out from it; the view
    // must not paint old rows with new columns.
    beginResetModel();
    m_bucket = bucket;
    m_tasks = tasks;
    m_rows.clear();
    m_rows.reserve(tasks.size());
    for (const ApprovalTask &task : tasks)
        m_rows.append(approvalRowTexts(task, bucket, now));
    endResetModel();
}

int ApprovalTaskListModel::rowOfViewKey(const QString &viewKey) const
{
    for (int i = 0; i < m_rows.size(); ++i) {
        if (m_rows[i].viewKey == viewKey)
            return i;
    }
    return -1;
}

int ApprovalTaskListModel::rowCount(const QModelIndex &parent) const
{
    // A flat list: a valid parent is a row, and rows have no children.
    return parent.isValid() ? 0 : int(m_rows.size());
}

QVariant ApprovalTaskListModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= m_rows.size())
        return {};
    const ApprovalRowTexts &row = m_rows[index.row()];
    switch (role) {
    case Qt::DisplayRole:
    case TitleRole:
        return row.title;
    case Qt::AccessibleTextRole:
        return approvalRowAccessibleText(row);
    case Qt::AccessibleDescriptionRole:
        return kestrin::ui::accessibleActionsText({row.actionText});
    case ViewKeyRole:
        return row.viewKey;
    case TaskIdRole:
        return m_tasks[index.row()].id;
    case SecondLineRole:
        return row.secondLine;
    case CellTextsRole: {
        QStringList texts;
        for (const ApprovalRowCell &cell : row.cells)
            texts << cell.text;
        return texts;
    }
    case StatusRole:
        return m_tasks[index.row()].status;
    case UrgencyRole:
        return int(row.urgency);
    case ActionTextRole:
        return row.actionText;
    default:
        return {};
    }
}

QHash<int, QByteArray> ApprovalTaskListModel::roleNames() const
{
    // Starts from the base names so that the standard roles keep theirs.
    QHash<int, QByteArray> names = QAbstractListModel::roleNames();
    names.insert(ViewKeyRole, "viewKey");
    names.insert(TaskIdRole, "taskId");
    names.insert(TitleRole, "title");
    names.insert(SecondLineRole, "secondLine");
    names.insert(CellTextsRole, "cellTexts");
    names.insert(StatusRole, "status");
    names.insert(UrgencyRole, "urgency");
    names.insert(ActionTextRole, "actionText");
    return names;
}

}  // namespace kestrin::approval
