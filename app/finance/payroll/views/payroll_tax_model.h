// The income tax table as a grid: name and department fixed; this month's declaration (two input
// cells), the cumulative figures and the result; no totals row.
#pragma once

#include "app/finance/payroll/views/payroll_grid.h"
#include "app/finance/payroll/views/payroll_view_rules.h"

namespace kestrin::finance {


class PayrollTaxModel : public PayrollGridModel
{
    Q_OBJECT
public:
    explicit PayrollTaxModel(PayrollPageState &state, QObject *parent = nullptr);

    // The lines again; after a typed tax cell with the same rows, only that employee's line.
    void refresh();
    int lineCount() const { return int(m_lines.size()); }

    QList<PayrollGridColumn> columns() const override;
    QList<PayrollGridGroup> groups() const override;
    int employeeRowCount() const override { return int(m_lines.size()); }
    bool hasTotals() const override { return false; }
    PayrollGridCell employeeCell(int row, int column) const override;
    void editCell(int row, int column, const QString &text) override;
    QModelIndex indexOfCellKey(const QString &cellKey) const override;
    int headerRowHeight() const override;

private:
    PayrollPageState &m_state;
    QList<MonthlyTaxLine> m_lines;
    bool m_editable = true;
    // What the lines were computed from; the same again lets a typed cell recompute one employee.
    QList<PayrollRecord> m_sourceRecords;
    QList<PayrollItem> m_sourceItems;
    QString m_sourceMonth;
    std::optional<qint64> m_typedEmployee;
};

}  // namespace kestrin::finance
