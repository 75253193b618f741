// "待协同开票": the collaborative invoice requests that wait for finance (first page of 20 "todo"
// tasks), each opening the blue-invoice form; the list reloads when the form reports an issue. A
// task whose issue runs or has an unknown outcome (held in the space's ledger) shows so and opens
// nothing until a read of the list settles it.
#pragma once

#include "app/finance/invoice/invoice_repository.h"

#include <QCoroTask>
#include <QWidget>

class QVBoxLayout;

namespace kestrin::finance {

inline constexpr int kPendingTasksPageSize = 20;

class PendingApplyTasksPage : public QWidget
{
    Q_OBJECT
public:
    // View key "desktop-invoice-pending-page". Starts its load at once.
    PendingApplyTasksPage(InvoiceRepositoryPtr repository, QList<InvoiceApplyTask> tasks, qint64 total, QWidget *parent = nullptr);

    bool isLoading() const { return m_loading; }
    const std::optional<QString> &errorText() const { return m_error; }
    qint64 total() const { return m_total; }
    const QList<InvoiceApplyTask> &tasks() const { return m_tasks; }

    // Only the latest read started writes the list.
    QCoro::Task<> loadPendingApplyTasks();
    QCoro::Task<> openApplyTaskForm(InvoiceApplyTask task);

private:
    void showState();

    QCoro::Task<> settleHeldIssues(quint64 begunAt);

    InvoiceRepositoryPtr m_repository;
    quint64 m_loadGeneration = 0;
    QList<InvoiceApplyTask> m_tasks;
    qint64 m_total = 0;
    bool m_wholeListShown = false;  // m_tasks holds every waiting task, not just the first page
    bool m_loading = false;
    std::optional<QString> m_error;
    QVBoxLayout *m_slot;
    QWidget *m_content = nullptr;
};

// The page under its title bar "待协同开票", as the workbench pushes it.
QWidget *newPendingApplyTasksSubPage(InvoiceRepositoryPtr repository, QList<InvoiceApplyTask> tasks, qint64 total);

}  // namespace kestrin::finance
