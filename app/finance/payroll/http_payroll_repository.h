// The payroll endpoints under "/financial/payroll" over one client, kept for the repository's life.
#pragma once

#include "app/backend/api_client.h"
#include "app/backend/change_ledger.h"
#include "app/finance/payroll/payroll_repository.h"

namespace kestrin::finance {

// Implements the payroll source that talks to the backend. Each call returns a task that runs on
// its own, and no payroll data is kept between calls, so a fresh read is the way to see the effect
// of a save. Writes are announced to the change ledger, which this class takes from the client.
class HttpPayrollRepository final : public PayrollRepository
{
public:
    explicit HttpPayrollRepository(kestrin::backend::ApiClientPtr client);

    QCoro::Task<QList<PayrollItem>> fetchAllItems() override;
    // Not a pure read: it may create the default items when the backend has none.
    QCoro::Task<QList<PayrollItem>> fetchSheetItems() override;
    QCoro::Task<> initDefaultItems() override;
    QCoro::Task<PayrollItem> createItem(PayrollItem item) override;
    QCoro::Task<PayrollItem> updateItem(PayrollItem item) override;
    QCoro::Task<> deleteItem(qint64 id) override;
    QCoro::Task<QList<PayrollEmployee>> fetchEmployees() override;
    QCoro::Task<QList<PayrollRecord>> fetchMyPayrollHistory() override;
    QCoro::Task<PayrollSheet> fetchSheet(QString month) override;
    QCoro::Task<> saveRecords(QString month, QList<PayrollRecordInput> rows) override;
    QCoro::Task<> saveTaxAdjustments(QString month, QList<TaxAdjustment> rows) override;
    QCoro::Task<PayrollSheetSummary> submitSheet(QString month) override;
    QCoro::Task<PayrollMonthBatch<PayrollRecord>> fetchRecordsForMonths(QStringList months) override;
    QCoro::Task<PayrollMonthBatch<TaxAdjustment>> fetchTaxAdjustmentsForMonths(QStringList months) override;

private:
    // Builds the ledger entry of a write from its key, the action's text in UTF-8 and the
    // inherited owner.
    kestrin::backend::ChangeRequest change(QString key, const char *action) const;

    kestrin::backend::ApiClientPtr m_client;
};

}  // namespace kestrin::finance
