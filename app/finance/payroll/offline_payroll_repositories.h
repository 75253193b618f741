// The payroll sources without a backend: built-in data outside production (saves wait 200 ms and
// keep nothing), and the unavailable source of a production build, which refuses every call at
// once and sends nothing.
#pragma once

#include "app/finance/payroll/payroll_repository.h"

namespace kestrin::finance {

// Supplies two payroll sources that hold no fields of their own and override the same methods as
// the HTTP source, so a caller can use either through PayrollRepository without a special case.
// The demo class computes its answers per call, which makes the order of calls irrelevant. The
// unavailable class hands back tasks that have already failed.
class DemoPayrollRepository final : public PayrollRepository
{
public:
    QCoro::Task<QList<PayrollItem>> fetchAllItems() override;
    // The demo items without the root items that fetchAllItems puts in front.
    QCoro::Task<QList<PayrollItem>> fetchSheetItems() override;
    QCoro::Task<> initDefaultItems() override;
    // The returned item has a new id made from the clock, replacing whatever id was passed in.
    QCoro::Task<PayrollItem> createItem(PayrollItem item) override;
    // Hands the item back unchanged, without checking that it exists.
    QCoro::Task<PayrollItem> updateItem(PayrollItem item) override;
    QCoro::Task<> deleteItem(qint64 id) override;
    QCoro::Task<QList<PayrollEmployee>> fetchEmployees() override;
    QCoro::Task<QList<PayrollRecord>> fetchMyPayrollHistory() override;
    QCoro::Task<PayrollSheet> fetchSheet(QString month) override;
    QCoro::Task<> saveRecords(QString month, QList<PayrollRecordInput> rows) override;
    QCoro::Task<> saveTaxAdjustments(QString month, QList<TaxAdjustment> rows) override;
    // The approving state lives in the returned summary alone; fetchSheet goes on reporting a
    // draft.
    QCoro::Task<PayrollSheetSummary> submitSheet(QString month) override;
    QCoro::Task<PayrollMonthBatch<PayrollRecord>> fetchRecordsForMonths(QStringList months) override;
    QCoro::Task<PayrollMonthBatch<TaxAdjustment>> fetchTaxAdjustmentsForMonths(QStringList months) override;
};

// Every call fails with sessionUnavailableError.
class UnavailablePayrollRepository final : public PayrollRepository
{
public:
    // Calling this does not throw; the error comes out when the task is awaited, so a caller needs
    // its error handling around the co_await.
    QCoro::Task<QList<PayrollItem>> fetchAllItems() override;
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
};

}  // namespace kestrin::finance
