/*
 * Turns the approval tasks of one list into rows for a view: a row per task, then a footer row
 * whose presence follows from m_hasMore and m_loadingMore. New data comes in through setTasks(),
 * which announces appended rows, a footer change or a full reset. Reads go through data(), which
 * builds the texts on request from the stored task and the current bucket, so no derived text can
 * go stale. Rows below m_tasks.size() are tasks and the row at m_tasks.size() is the footer, so
 * whatever changes the row count has to happen between the matching begin and end calls.
 */
#include "app/approval/views/compact/compact_task_list_model.h"

#include "app/approval/approval_task_figures.h"
#include "app/approval/views/approval_list_texts.h"
#include "app/approval/views/compact/compact_text_rules.h"
#include "app/ui/format/accessible_row_text.h"

namespace kestrin::approval {

using kestrin::ui::ApprovalBucket;

namespace {

// Compares ids only, in order; other fields of a task may differ. An empty shown list is a prefix
// of everything, so the first page of an empty list counts as an append.
bool samePrefix(const QList<ApprovalTask> &shown, const QList<ApprovalTask> &next)
{
    if (next.size() < shown.size())
        return false;
    for (qsizetype i = 0; i < shown.size(); ++i) {
        if (shown[i].id != next[i].id)
            return false;
    }
    return true;
}

}  // namespace

// For the initiated list the result has one entry or none: summary "差旅" and amount "300" give "差旅
// · 金额 300". For the other lists it has two entries, and a missing text stays as an empty string
// to keep the positions.
QStringList compactAmountLines(const ApprovalTask &task, ApprovalBucket bucket)
{
    const QString amount = task.amountText ? task.amountText->trimmed() : QString();
    const QString summary = task.summary ? task.summary->trimmed() : QString();
    if (bucket == ApprovalBucket::initiated) {
        QStringList parts;
        if (!summary.isEmpty())
            parts << summary;
        if (!amount.isEmpty())
            parts << QStringLiteral("金额 ") + amount;
        return parts.isEmpty() ? QStringList() : QStringList{parts.join(QStringLiteral(" · "))};
    }
    QStringList lines;
    lines << amount << summary;  // positions matter: line 0 is the amount, line 1 the summary
    return lines;
}

CompactTaskListModel::CompactTaskListModel(QObject *parent)
    : QAbstractListModel(parent)
{
}

void CompactTaskListModel::setTasks(ApprovalBucket bucket, const QList<ApprovalTask> &tasks, bool hasMore, bool loadingMore)
{
    // The strict size test keeps an unchanged list out of this branch, since beginInsertRows()
    // needs a range of at least one row.
    if (bucket == m_bucket && samePrefix(m_tasks, tasks) && tasks.size() > m_tasks.size()) {
        // A next page: only its rows are new.
        const int first = int(m_tasks.size());
        // The last row is inclusive: 20 shown tasks growing to 35 insert rows 20 to 34. A footer
        // at row 20 moves to row 35 by this insert, because its flags are still the old ones.
        beginInsertRows({}, first, int(tasks.size()) - 1);
        m_tasks = tasks;
        endInsertRows();
        // Runs after endInsertRows() because setFooter() may announce a row change of its own, and
        // it takes the footer's row from the new m_tasks.size().
        setFooter(hasMore, loadingMore);
        return;
    }
    // With equal tasks only the footer can have changed; skipping the reset lets views keep their
    // scroll position and selection.
    if (bucket == m_bucket && tasks == m_tasks) {
        setFooter(hasMore, loadingMore);
        return;
    }
    // The flags are set directly here, not through setFooter(), whose own row signals must not be
    // nested in a reset.
    beginResetModel();
    m_bucket = bucket;
    m_tasks = tasks;
    m_hasMore = hasMore;
    m_loadingMore = loadingMore;
    endResetModel();
}

// Compares the footer's presence before and after, then announces a removal, an insertion or a
// repaint. m_tasks must already hold the new list.
void CompactTaskListModel::setFooter(bool hasMore, bool loadingMore)
{
    const bool had = hasFooter();
    const int footerRow = int(m_tasks.size());
    // In this branch and the next the flags are assigned between begin and end, because rowCount()
    // derives the footer from them and would otherwise change too early or too late.
    if (had && !(hasMore || loadingMore)) {
        beginRemoveRows({}, footerRow, footerRow);
        m_hasMore = hasMore;
        m_loadingMore = loadingMore;
        endRemoveRows();
    } else if (!had && (hasMore || loadingMore)) {
        beginInsertRows({}, footerRow, footerRow);
        m_hasMore = hasMore;
        m_loadingMore = loadingMore;
        endInsertRows();
    } else {
        m_hasMore = hasMore;
        m_loadingMore = loadingMore;
        // The footer stays, but its text may switch, as when hasMore turns into loadingMore.
        // Without a footer before and after there is no row to repaint.
        if (had)
            Q_EMIT dataChanged(index(footerRow), index(footerRow));
    }
}

std::optional<ApprovalTask> CompactTaskListModel::taskAt(const QModelIndex &index) const
{
    if (!index.isValid() || index.row() >= m_tasks.size())
        return std::nullopt;
    return m_tasks[index.row()];
}

// Linear search that rebuilds each row's key in the same form as ViewKeyRole; both must change
// together. An unknown key gives an invalid index, and the footer is not searched.
QModelIndex CompactTaskListModel::indexOfViewKey(const QString &viewKey) const
{
    for (int row = 0; row < m_tasks.size(); ++row) {
        if (QStringLiteral("mobile-approval-task-") + QString::number(m_tasks[row].id) == viewKey)
            return index(row);
    }
    return {};
}

int CompactTaskListModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_tasks.size()) + (hasFooter() ? 1 : 0);
}

QVariant CompactTaskListModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid())
        return {};
    // The footer is answered before m_tasks is indexed, since its row lies one past the last task.
    if (index.row() >= m_tasks.size()) {
        switch (role) {
        case IsFooterRole:
            return true;
        case FooterLoadingRole:
            return m_loadingMore;
        case FooterTextRole:
        case Qt::DisplayRole:
            return m_loadingMore ? QStringLiteral("加载更多审批中") : QStringLiteral("继续上滑查看后续审批");
        default:
            return {};
        }
    }
    const ApprovalTask &task = m_tasks[index.row()];
    switch (role) {
    case ViewKeyRole:
        return QStringLiteral("mobile-approval-task-") + QString::number(task.id);
    case Qt::DisplayRole:
    case TitleRole:
        return taskListTitle(task);
    case DocumentNumberRole: {
        const TaskTitleParts parts = taskTitleParts(task);
        // The primary part counts as a document number only when a non-blank secondary part is
        // there to serve as title; otherwise the role is empty.
        const bool secondaryIsTitle = parts.secondary && !parts.secondary->trimmed().isEmpty();
        return secondaryIsTitle ? parts.primary.trimmed() : QString();
    }
    case FlowNameRole:
        return flowNameOf(task);
    case UrgencyRole:
        return kestrin::ui::enumIndex(approvalUrgencyOf(task));
    case TimeTextRole:
        return compactCardTimeText(task, m_bucket);
    case AmountLinesRole:
        return compactAmountLines(task, m_bucket);
    case MetaTextRole: {
        QStringList parts;
        for (const QString &line : compactMetaLines(task, m_bucket)) {
            if (!line.trimmed().isEmpty())
                parts << line;
        }
        return parts.join(QStringLiteral(" · "));
    }
    case StatusRole:
        return task.status;
    case HasActionRole:
        return m_bucket == ApprovalBucket::todo;
    case IsCcRole:
        return task.isCc;
    case IsFooterRole:
        return false;
    case Qt::AccessibleTextRole:
        // accessibleCardText() calls data() again for other roles; it must not ask for this one,
        // or the calls would never end.
        return accessibleCardText(index);
    case Qt::AccessibleDescriptionRole:
        return m_bucket == ApprovalBucket::todo ? kestrin::ui::accessibleActionsText({QStringLiteral("处理")}) : QString();
    default:
        return {};
    }
}

// Title, document number, meta line, time, the flow and urgency chips, status, then the amount lines:
// the texts the card paints, read from the same roles its delegate paints.
QString CompactTaskListModel::accessibleCardText(const QModelIndex &index) const
{
    const auto text = [&](int role) { return data(index, role).toString(); };
    const auto urgency = static_cast<kestrin::ui::ApprovalUrgency>(data(index, UrgencyRole).toInt());
    QStringList parts{text(TitleRole),    text(DocumentNumberRole), text(MetaTextRole),
                      text(TimeTextRole), text(FlowNameRole),       approvalUrgencyChipText(urgency),
                      text(StatusRole)};
    // This role holds a list, so it is read as one; the toString() used for the other roles would
    // lose the two-line case.
    parts << data(index, AmountLinesRole).toStringList();
    return kestrin::ui::accessibleRowText(parts);
}

QHash<int, QByteArray> CompactTaskListModel::roleNames() const
{
    // Roles missing here, such as UrgencyRole and AmountLinesRole, can still be read through
    // data() by their enum value. The base class names are replaced, not extended.
    return {{ViewKeyRole, "viewKey"},   {TitleRole, "title"},     {DocumentNumberRole, "documentNumber"},
            {FlowNameRole, "flowName"}, {TimeTextRole, "time"},   {MetaTextRole, "meta"},
            {StatusRole, "status"},     {IsFooterRole, "footer"}, {FooterTextRole, "footerText"}};
}

}  // namespace kestrin::approval
