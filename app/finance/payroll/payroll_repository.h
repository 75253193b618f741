// The payroll feature's one road to its data: items, employees, a month's sheet, the personal
// history, the batch saves, the submission and the year-to-date batch reads. Live over the
// backend, demonstration from built-in data, or unavailable; chosen once by createPayrollRepository.
#pragma once

#include "app/backend/api_url.h"
#include "app/finance/payroll/payroll_records.h"

#include <QCoroTask>
#include <QMap>
#include <QObject>
#include <QPointer>
#include <QStringList>

#include <memory>

namespace kestrin::backend {
class ChangeLedger;
}

namespace kestrin::backend {
class SessionStore;
}

namespace kestrin::finance {

// Month to its entries; holds every month asked for, in the order asked.
template <typename T>
using PayrollMonthBatch = QList<std::pair<QString, QList<T>>>;

// The keys under which the payroll changes are held in the space's change ledger.
//   "payroll-sheet:<month>"     the month's records (batch save)
//   "payroll-tax:<month>"       the month's tax adjustments (batch save)
//   "payroll-submit:<month>"    the month's submission for approval
//   "payroll-item:<id>"         one item (update, delete); "payroll-item:new:<itemKey>" a create
//   "payroll-items:defaults"    the default items
QString payrollSheetKey(const QString &month);
QString payrollTaxKey(const QString &month);
QString payrollSubmitKey(const QString &month);

class PayrollRepository
{
public:
    PayrollRepository();
    virtual ~PayrollRepository();

    // The ledger the changes are held in (the signed-in space's for the live repository), and the
    // object that waits for their outcomes; once it has gone, an outcome is told over the window.
    const std::shared_ptr<kestrin::backend::ChangeLedger> &changes() const { return m_changes; }
    void setChangeOwner(const QObject *owner) { m_changeOwner = owner; }

    virtual QCoro::Task<QList<PayrollItem>> fetchAllItems() = 0;
    // Enabled items without the two roots, by sort order (ties keep the server's order).
    virtual QCoro::Task<QList<PayrollItem>> fetchSheetItems() = 0;
    virtual QCoro::Task<> initDefaultItems() = 0;
    virtual QCoro::Task<PayrollItem> createItem(PayrollItem item) = 0;
    virtual QCoro::Task<PayrollItem> updateItem(PayrollItem item) = 0;
    virtual QCoro::Task<> deleteItem(qint64 id) = 0;
    virtual QCoro::Task<QList<PayrollEmployee>> fetchEmployees() = 0;
    // Newest month first.
    virtual QCoro::Task<QList<PayrollRecord>> fetchMyPayrollHistory() = 0;
    virtual QCoro::Task<PayrollSheet> fetchSheet(QString month) = 0;
    virtual QCoro::Task<> saveRecords(QString month, QList<PayrollRecordInput> rows) = 0;
    virtual QCoro::Task<> saveTaxAdjustments(QString month, QList<TaxAdjustment> rows) = 0;
    virtual QCoro::Task<PayrollSheetSummary> submitSheet(QString month) = 0;
    virtual QCoro::Task<PayrollMonthBatch<PayrollRecord>> fetchRecordsForMonths(QStringList months) = 0;
    virtual QCoro::Task<PayrollMonthBatch<TaxAdjustment>> fetchTaxAdjustmentsForMonths(QStringList months) = 0;

protected:
    std::shared_ptr<kestrin::backend::ChangeLedger> m_changes;
    QPointer<const QObject> m_changeOwner;
};

using PayrollRepositoryPtr = std::shared_ptr<PayrollRepository>;

// Live when the session has a base URL; without one, the demonstration source outside production
// and the unavailable one in production.
PayrollRepositoryPtr createPayrollRepository(const kestrin::backend::SessionStore &store,
                                             bool production = kestrin::backend::isProductionBuild());

// The sheet items of a full item list: enabled, no roots, stable by sort order.
QList<PayrollItem> sheetItemsOf(const QList<PayrollItem> &items);

}  // namespace kestrin::finance
