/*
 * Answers the payroll interface without a backend. The demo class builds its answers anew from the
 * demo data functions at each call, so a save, a creation or a submission does not show in a later
 * read. The unavailable class throws inside coroutines, so its error travels in the returned task
 * and reaches the caller at the co_await, where a failed request would also show up.
 */
#include "app/finance/payroll/offline_payroll_repositories.h"

#include "app/backend/api_exception.h"
#include "app/finance/payroll/payroll_demo_data.h"

#include <QCoroTimer>
#include <QDateTime>

#include <chrono>

namespace kestrin::finance {

using namespace std::chrono_literals;
using kestrin::backend::sessionUnavailableError;

QCoro::Task<QList<PayrollItem>> DemoPayrollRepository::fetchAllItems()
{
    // Root items come first and are part of this full list only; fetchSheetItems returns the list
    // without them.
    co_return demoPayrollRootItems() + demoPayrollItems();
}

QCoro::Task<QList<PayrollItem>> DemoPayrollRepository::fetchSheetItems()
{
    co_return demoPayrollItems();
}

QCoro::Task<> DemoPayrollRepository::initDefaultItems()
{
    co_return;
}

QCoro::Task<PayrollItem> DemoPayrollRepository::createItem(PayrollItem item)
{
    // Milliseconds times 1000: 1700000000000 becomes 1700000000000000, far inside the range of
    // qint64. The item is not stored, so the returned copy is the only one with this id.
    item.id = QDateTime::currentMSecsSinceEpoch() * 1000;
    co_return item;
}

QCoro::Task<PayrollItem> DemoPayrollRepository::updateItem(PayrollItem item)
{
    co_return item;
}

QCoro::Task<> DemoPayrollRepository::deleteItem(qint64)
{
    co_return;
}

QCoro::Task<QList<PayrollEmployee>> DemoPayrollRepository::fetchEmployees()
{
    co_return demoPayrollEmployees();
}

QCoro::Task<QList<PayrollRecord>> DemoPayrollRepository::fetchMyPayrollHistory()
{
    // Caps the list at 24, the limit the HTTP source asks for; a shorter list comes back whole.
    // There is no sort here, so the order is that of the demo data.
    co_return demoPayrollRecords().mid(0, 24);
}

// Builds the summary from the month's own records, so the totals agree with the rows shown. A
// month without records has an employee count of 0 and totals left at their initial values. The
// status is a draft at each read, even after submitSheet.
QCoro::Task<PayrollSheet> DemoPayrollRepository::fetchSheet(QString month)
{
    PayrollSheet sheet;
    sheet.records = demoPayrollRecordsOf(month);
    PayrollSheetSummary &summary = sheet.summary;
    summary.id = 100;
    summary.payrollMonth = month;
    summary.employeeCount = sheet.records.size();
    for (const PayrollRecord &record : sheet.records) {
        summary.grossTotal += record.grossTotal;
        summary.deductionTotal += record.deductionTotal;
    }
    summary.netTotal = summary.grossTotal - summary.deductionTotal;
    summary.approvalStatus = QStringLiteral("DRAFT");
    summary.approvalStatusLabel = QStringLiteral("草稿");
    summary.latestActionTime = QStringLiteral("2026-05-10 09:20:00");
    co_return sheet;
}

QCoro::Task<> DemoPayrollRepository::saveRecords(QString, QList<PayrollRecordInput>)
{
    // The timer suspends the task, so the caller goes through its busy state before the save
    // completes.
    co_await QCoro::sleepFor(200ms);
}

QCoro::Task<> DemoPayrollRepository::saveTaxAdjustments(QString, QList<TaxAdjustment>)
{
    co_await QCoro::sleepFor(200ms);
}

// Returns fixed figures that do not depend on the month's records: 21000 less 2440 gives the net
// 18560. Only this returned summary carries the approving state and the locked sheet.
QCoro::Task<PayrollSheetSummary> DemoPayrollRepository::submitSheet(QString month)
{
    PayrollSheetSummary summary;
    summary.id = 100;
    summary.payrollMonth = month;
    summary.employeeCount = 2;
    summary.grossTotal = Money::fromYuan(21000);
    summary.deductionTotal = Money::fromYuan(2440);
    summary.netTotal = Money::fromYuan(18560);
    summary.approvalStatus = QStringLiteral("APPROVING");
    summary.approvalStatusLabel = QStringLiteral("审批中");
    summary.canEdit = false;
    summary.currentNodeName = QStringLiteral("总经理审批");
    summary.currentAssigneeName = QString::fromUtf8(kDemoPayrollApprover);
    summary.latestActionTime = QStringLiteral("2026-05-10 10:05:00");
    co_return summary;
}

QCoro::Task<PayrollMonthBatch<PayrollRecord>> DemoPayrollRepository::fetchRecordsForMonths(QStringList months)
{
    PayrollMonthBatch<PayrollRecord> batch;
    // A month without records still gets an entry, so the batch has one per month asked for, in
    // the same order, as from the HTTP source.
    for (const QString &month : months)
        batch.append({month, demoPayrollRecordsOf(month)});
    co_return batch;
}

QCoro::Task<PayrollMonthBatch<TaxAdjustment>> DemoPayrollRepository::fetchTaxAdjustmentsForMonths(QStringList months)
{
    PayrollMonthBatch<TaxAdjustment> batch;
    for (const QString &month : months) {
        QList<TaxAdjustment> adjustments;
        // One adjustment per record of the month, each with a deduction of 1000 yuan: two records
        // give two rows. Fields not set here keep their defaults.
        for (const PayrollRecord &record : demoPayrollRecordsOf(month)) {
            TaxAdjustment adjustment;
            adjustment.employeeId = record.employeeId;
            adjustment.employeeName = record.employeeName;
            adjustment.deptName = record.deptName;
            adjustment.payrollMonth = month;
            adjustment.additionalDeduction = Money::fromYuan(1000);
            adjustments.append(adjustment);
        }
        batch.append({month, adjustments});
    }
    co_return batch;
}

// The co_return is never reached, but it makes the body a coroutine. Without it the exception
// would leave the call itself instead of the awaited task. A signature with a comma outside its
// parentheses would be split into two macro arguments.
#define KESTRIN_PAYROLL_UNAVAILABLE(signature) \
    signature                                  \
    {                                          \
        throw sessionUnavailableError();       \
        co_return {};                          \
    }

KESTRIN_PAYROLL_UNAVAILABLE(QCoro::Task<QList<PayrollItem>> UnavailablePayrollRepository::fetchAllItems())
KESTRIN_PAYROLL_UNAVAILABLE(QCoro::Task<QList<PayrollItem>> UnavailablePayrollRepository::fetchSheetItems())
KESTRIN_PAYROLL_UNAVAILABLE(QCoro::Task<PayrollItem> UnavailablePayrollRepository::createItem(PayrollItem))
KESTRIN_PAYROLL_UNAVAILABLE(QCoro::Task<PayrollItem> UnavailablePayrollRepository::updateItem(PayrollItem))
KESTRIN_PAYROLL_UNAVAILABLE(QCoro::Task<QList<PayrollEmployee>> UnavailablePayrollRepository::fetchEmployees())
KESTRIN_PAYROLL_UNAVAILABLE(QCoro::Task<QList<PayrollRecord>> UnavailablePayrollRepository::fetchMyPayrollHistory())
KESTRIN_PAYROLL_UNAVAILABLE(QCoro::Task<PayrollSheet> UnavailablePayrollRepository::fetchSheet(QString))
KESTRIN_PAYROLL_UNAVAILABLE(QCoro::Task<PayrollSheetSummary> UnavailablePayrollRepository::submitSheet(QString))
KESTRIN_PAYROLL_UNAVAILABLE(
    QCoro::Task<PayrollMonthBatch<PayrollRecord>> UnavailablePayrollRepository::fetchRecordsForMonths(QStringList))
KESTRIN_PAYROLL_UNAVAILABLE(
    QCoro::Task<PayrollMonthBatch<TaxAdjustment>> UnavailablePayrollRepository::fetchTaxAdjustmentsForMonths(QStringList))
#undef KESTRIN_PAYROLL_UNAVAILABLE

QCoro::Task<> UnavailablePayrollRepository::initDefaultItems()
{
    // Written out because a task without a value cannot take the macro's "co_return {}"; the bare
    // co_return has the same purpose.
    throw sessionUnavailableError();
    co_return;
}

QCoro::Task<> UnavailablePayrollRepository::deleteItem(qint64)
{
    throw sessionUnavailableError();
    co_return;
}

QCoro::Task<> UnavailablePayrollRepository::saveRecords(QString, QList<PayrollRecordInput>)
{
    throw sessionUnavailableError();
    co_return;
}

QCoro::Task<> UnavailablePayrollRepository::saveTaxAdjustments(QString, QList<TaxAdjustment>)
{
    throw sessionUnavailableError();
    co_return;
}

}  // namespace kestrin::finance
