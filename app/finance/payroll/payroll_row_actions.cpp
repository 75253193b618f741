// Which employees stand on the month's sheet: adding employees, removing one, and replacing the
// list with a copy of the previous month. Only the editor changes; a save sends it.
#include "app/finance/payroll/payroll_page_state.h"

#include "app/backend/user_error_text.h"
#include "app/finance/payroll/payroll_months.h"

namespace kestrin::finance {

// Fetches the employees, lets the user choose among them, and appends one zero-filled row per
// choice. Nothing is sent here; the rows wait in the editor with the sheet marked dirty.
QCoro::Task<> PayrollPageState::addPayrollEmployees()
{
    // A running save reloads the sheet when it ends, over any row added meanwhile.
    if (m_addingEmployees || !sheetEditable() || monthLocked())
        co_return;
    // The page can be destroyed during either wait, so self is tested after each one before a
    // member is touched. The repository and prompts are held by local pointers for the same
    // reason.
    QPointer<PayrollPageState> self(this);
    const PayrollRepositoryPtr repository = m_inputs.repository;
    const std::shared_ptr<PayrollPrompts> prompts = m_inputs.prompts;
    const QString month = m_selectedMonth;
    // Month and generation together identify the sheet the choice is made for; if either differs
    // after the prompt, the choice is dropped.
    const quint64 generation = m_loadGeneration;
    setFlag(m_addingEmployees, true);
    try {
        QList<PayrollEmployee> employees = co_await repository->fetchEmployees();
        if (!self)
            co_return;
        // Built after the fetch, so the prompt gets the employees who stand on the sheet when it
        // opens, not when the button was pressed.
        QSet<qint64> onSheet;
        for (const PayrollRecord &record : m_records)
            onSheet.insert(record.employeeId);
        const std::optional<QList<PayrollEmployee>> chosen =
            co_await prompts->chooseEmployees(std::move(employees), std::move(onSheet));
        if (!self)
            co_return;
        if (!chosen || chosen->isEmpty() || month != m_selectedMonth || generation != m_loadGeneration
            || monthLocked()) {
            // Cancelling or choosing nobody ends silently. Only a real choice that is being thrown
            // away is told to the user.
            if (chosen && !chosen->isEmpty())
                showPayrollMessage(QStringLiteral("工资表已重新加载，未添加员工，请重新选择"), true);
            setFlag(m_addingEmployees, false);
            co_return;
        }
        QList<PayrollRecord> rows = m_records;
        for (const PayrollEmployee &employee : *chosen) {
            PayrollRecord added;
            added.employeeId = employee.employeeId;
            added.employeeName = employee.employeeName;
            added.deptName = employee.deptName;
            added.payrollMonth = m_selectedMonth;
            // Each item gets an explicit zero in the map of its type, so with two gross items and
            // one deduction the row starts with two gross entries and one deduction entry.
            for (const PayrollItem &item : m_items)
                (item.itemType == PayrollItemType::gross ? added.grossValues : added.deductionValues)
                    .set(item.itemKey, Money());
            rows.append(added);
        }
        replaceRowsKeepingEdits(std::move(rows));
        m_sheetDirty = true;
        Q_EMIT changed();
        showPayrollMessage(QStringLiteral("已添加 %1 名员工，请填写工资后保存").arg(chosen->size()));
    } catch (const std::exception &error) {
        if (!self)
            co_return;
        showPayrollMessage(kestrin::backend::userErrorText(error), true);
    }
    setFlag(m_addingEmployees, false);
}

// The row is taken by value because it is still read after the prompt, when the caller's own row
// may no longer exist.
QCoro::Task<> PayrollPageState::removePayrollEmployee(PayrollRecord row)
{
    if (!sheetEditable())
        co_return;
    QPointer<PayrollPageState> self(this);
    const QString month = m_selectedMonth;
    const std::shared_ptr<PayrollPrompts> prompts = m_inputs.prompts;
    const bool confirmed = co_await prompts->confirm(
        {QStringLiteral("移除工资记录"),
         QStringLiteral("确认从 ") + m_selectedMonth + QStringLiteral(" 工资表中移除“") + row.employeeName
             + QStringLiteral("”吗？保存后生效。"),
         QStringLiteral("移除"), true});
    if (!self || !confirmed)
        co_return;
    // A save started while the question was open reloads the sheet when it ends, over the removal.
    if (const QString refused = askedActionRefusal(month, QStringLiteral("未移除“") + row.employeeName
                                                               + QStringLiteral("”"));
        !refused.isEmpty()) {
        showPayrollMessage(refused, true);
        co_return;
    }
    QList<PayrollRecord> rows = m_records;
    // Matched by employee, not by record id: rows added or copied in the editor all carry id 0
    // until they are saved and read back.
    rows.removeIf([&row](const PayrollRecord &record) { return record.employeeId == row.employeeId; });
    replaceRowsKeepingEdits(std::move(rows));
    m_sheetDirty = true;
    Q_EMIT changed();
}

// Asks first when rows would be replaced, then reads the previous month's sheet and puts altered
// copies of its rows in the editor. An empty sheet skips the question.
QCoro::Task<> PayrollPageState::copyPreviousMonthPayroll()
{
    if (m_copyingPreviousMonth || !sheetEditable() || monthLocked())
        co_return;
    QPointer<PayrollPageState> self(this);
    // The copy belongs to the sheet it was asked on: another month or a reload since drops it.
    const QString month = m_selectedMonth;
    // Taken before the question, so a reload while it is open also counts as a change in the test
    // after the fetch.
    const quint64 generation = m_loadGeneration;
    const QString previous = shiftedPayrollMonth(month, -1);
    const std::shared_ptr<PayrollPrompts> prompts = m_inputs.prompts;
    if (!m_records.isEmpty()) {
        const bool confirmed = co_await prompts->confirm(
            {QStringLiteral("复制上月工资"),
             QStringLiteral("当前月份已有工资记录。继续后将使用 ") + previous
                 + QStringLiteral(" 的数据替换当前列表，保存前仍可取消。"),
             QStringLiteral("继续复制"), false});
        if (!self || !confirmed)
            co_return;
        // The copying flag goes up only after the question, so two questions can be open at once.
        // Whichever is confirmed second is turned away here while the first copy runs.
        if (const QString refused = m_copyingPreviousMonth ? QStringLiteral("正在复制上月工资，请稍候")
                                                           : askedActionRefusal(month, QStringLiteral("未复制上月数据"));
            !refused.isEmpty()) {
            showPayrollMessage(refused, true);
            co_return;
        }
    }
    setFlag(m_copyingPreviousMonth, true);
    const PayrollRepositoryPtr repository = m_inputs.repository;
    try {
        const PayrollSheet source = co_await repository->fetchSheet(previous);
        if (!self)
            co_return;
        const bool stillShown = month == m_selectedMonth && generation == m_loadGeneration && !monthLocked();
        if (!stillShown) {
            showPayrollMessage(QStringLiteral("工资表已重新加载，未复制上月数据，请重新复制"), true);
        } else if (source.records.isEmpty()) {
            showPayrollMessage(previous + QStringLiteral(" 没有可复制的工资记录"));
        } else if (stillShown) {
            QList<PayrollRecord> rows;
            for (PayrollRecord copied : source.records) {
                // The copy is a new row of this month, not the stored one: id and month are reset,
                // and the old remark gives way to a note of where the row came from.
                copied.id = 0;
                copied.payrollMonth = month;
                copied.remark = QStringLiteral("复制自 ") + previous;
                rows.append(std::move(copied));
            }
            // The source rows follow the previous month's items, so they are passed through with
            // this month's items before they become the sheet's rows.
            fillPayrollSheetCells(rows, m_items);
            setRecords(std::move(rows));
            m_sheetDirty = true;
            // The copied rows carry the previous month's tax; they show this month's at once.
            recomputePersonalTaxOfSheet();
            Q_EMIT changed();
            showPayrollMessage(QStringLiteral("已复制 ") + previous + QStringLiteral(" 数据，请确认后保存"));
        }
    } catch (const std::exception &error) {
        if (!self)
            co_return;
        showPayrollMessage(kestrin::backend::userErrorText(error), true);
    }
    // Reached after a copy, an empty source, a dropped copy and a reported error alike, so the
    // button does not stay blocked.
    setFlag(m_copyingPreviousMonth, false);
}

}  // namespace kestrin::finance
