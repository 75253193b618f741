// The card "申报任务清单" and its table: the tasks grouped by kind, one row per task with its
// check box, figures, statuses and actions, under a header whose box selects all submittable
// tasks. The table is never laid out narrower than 920 and then scrolls sideways.
#pragma once

#include "app/finance/tax_filing/filing_records.h"
#include "app/finance/tax_filing/filing_rules.h"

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
    void updateScrolling();

    int m_pendingOffset = 0;
};

// The bordered card: the title bar with the job's chip (when given) and the task count, then the table.
QWidget *filingTaskListSection(TaskTableInputs inputs, const std::optional<FilingRefreshJob> &job, FilingTaskTable **table,
                               QWidget *parent = nullptr);

}  // namespace kestrin::finance::tax_filing
