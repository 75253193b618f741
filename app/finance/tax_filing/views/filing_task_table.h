// The card "申报任务清单" and its table: the tasks grouped by kind, one row per task with its
// check box, figures, statuses and actions, under a header whose box selects all submittable
// tasks. The table is never laid out narrower than 920 and then scrolls sideways.
#pragma once

#include "app/finance/tax_filing/filing_records.h"
#include "app/finance/tax_filing/filing_rules.h"

#include <QHash>
#include <QScrollArea>
#include <QSet>

#include <functional>
#include <optional>

namespace kestrin::finance::tax_filing {

struct TaskGroup
{
    FilingTaskKind kind;
    QString label;
    QList<FilingTask> tasks;
};
// "企业税", "个人所得税", "社会保险费", "财务报表" in this order; groups without tasks are left out.
QList<TaskGroup> groupTasksByKind(const QList<FilingTask> &tasks);

struct TaskTableInputs
{
    QList<FilingTask> tasks;
    QSet<QString> selectedTaskIds;
    QSet<QString> payingTaskIds;
    // Sent on this page and not yet shown in their new state: no box, no payment.
    QSet<QString> sentTaskIds;
    std::function<void(const FilingTask &, bool)> select;
    std::function<void(bool)> selectAll;
    std::function<void(const FilingTask &)> open;
    std::function<void(const FilingTask &)> pay;
    // Sent tasks whose outcome is unknown (a lost answer): labelled so, not as started.
    QSet<QString> unknownTaskIds;
};

enum class SelectAllState { unchecked, partial, checked };
SelectAllState selectAllState(const QList<FilingTask> &tasks, const QSet<QString> &selectedTaskIds,
                              const QSet<QString> &sentTaskIds = {});

// Key "desktop-tax-filing-table". The header box is "desktop-tax-filing-select-all"; per task the
// keys "desktop-tax-filing-select-", "-open-" and "-pay-" + the task id.
class FilingTaskTable : public QScrollArea
{
    Q_OBJECT
public:
    explicit FilingTaskTable(TaskTableInputs inputs, QWidget *parent = nullptr);
    // Takes new inputs and draws again only the rows (and the header box) whose look changed; the
    // same tasks in the same groups keep every other row as it is, so the keyboard focus and the
    // sideways position stay. A control that had the focus has it again when its row is redrawn.
    void update(TaskTableInputs inputs);
    // True while the available width is under 920 and the table scrolls sideways.
    bool scrollsHorizontally() const;
    // The sideways position a rebuilt table takes over from the one it replaces.
    int scrollOffset() const;
    void restoreScrollOffset(int offset);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    struct RowLook
    {
        FilingTask task;
        bool selected = false;
        bool paying = false;
        bool sent = false;
        bool unknown = false;
        bool operator==(const RowLook &) const = default;
    };
    struct ShownRow
    {
        QWidget *row = nullptr;
        RowLook look;
    };

    void updateScrolling();
    void rebuild();
    QWidget *makeRow(const FilingTask &task);
    QWidget *makeHeader();
    RowLook lookOf(const FilingTask &task) const;
    QStringList structureOf() const;
    std::pair<int, bool> headerLook() const;
    // The task of that id in the latest inputs; none when it went.
    std::optional<FilingTask> currentTask(const QString &id) const;

    TaskTableInputs m_inputs;
    QWidget *m_content = nullptr;
    QWidget *m_header = nullptr;
    std::pair<int, bool> m_headerLook{-1, false};
    QStringList m_structure;
    QHash<QString, ShownRow> m_rows;
    int m_pendingOffset = 0;
};

// The title bar with the job's chip (when given) and the task count.
QWidget *filingTaskListTitle(qsizetype taskCount, const std::optional<FilingRefreshJob> &job, QWidget *parent = nullptr);
// The bordered card: the title bar in the slot "desktop-tax-filing-task-title-slot", then the table.
QWidget *filingTaskListSection(TaskTableInputs inputs, const std::optional<FilingRefreshJob> &job, FilingTaskTable **table,
                               QWidget *parent = nullptr);

}  // namespace kestrin::finance::tax_filing
