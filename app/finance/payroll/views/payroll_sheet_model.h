// The payroll sheet as a grid: name and department fixed; per gross item an input, 应付合计, per
// deduction item an input, 扣除合计, 现金发放 (input), 银行发放, 实发合计, 备注 (input) and the
// row actions; a totals row. Figures follow the typed cells at once.
#pragma once

#include "app/finance/payroll/views/payroll_grid.h"
#include "app/finance/payroll/views/payroll_view_rules.h"

namespace kestrin::finance {

class PayrollSheetModel : public PayrollGridModel
{
    Q_OBJECT
public:
    struct Actions
    {
        std::function<void(const PayrollRecord &)> openDetail;
        std::function<void(const PayrollRecord &)> remove;
    };

    PayrollSheetModel(PayrollPageState &state, Actions actions, QObject *parent = nullptr);

    // Takes the state's visible rows, items and editable flag: the same rows and columns update
    // the figures in place, others replace the layout.
    void refresh();

    QList<PayrollGridColumn> columns() const override { return m_columns; }
    QList<PayrollGridGroup> groups() const override { return m_groups; }
    int employeeRowCount() const override { return int(m_rows.size()); }
    bool hasTotals() const override { return true; }
    PayrollGridCell employeeCell(int row, int column) const override;
    PayrollGridCell totalsCell(int column) const override;
    void editCell(int row, int column, const QString &text) override;
    // The cash of the committed row is cut to its net pay.
    void commitCell(int row, int column) override;
    int headerRowHeight() const override;
    void runAction(int row, int action) override;
    bool actionEnabled(int row, int action) const override;

    const QList<PayrollRecord> &rows() const { return m_rows; }
    // The model column of a view key's cell ("desktop-payroll-amount-7-base"), -1 when none.
    QModelIndex indexOfKey(const QString &viewKey) const;
    QModelIndex indexOfCellKey(const QString &cellKey) const override;

private:
    enum class ColumnKind { name, dept, gross, grossTotal, deduction, deductionTotal, cash, bank, net, remark, actions };
    struct ColumnContent
    {
        ColumnKind kind;
        PayrollItem item;  // gross and deduction columns
    };
    struct RowFigures
    {
        PayrollAmountMap gross;
        PayrollAmountMap deductions;
        std::optional<Money> grossSum;
        std::optional<Money> deductionSum;
        Money cash;
    };

    void buildColumns();
    void computeFigures();
    QString cellKey(int row, const ColumnContent &content) const;

    PayrollPageState &m_state;
    Actions m_actions;
    QList<PayrollRecord> m_sourceRecords;  // the state's list the rows were taken from
    QString m_keyword;
    QList<PayrollRecord> m_rows;
    QList<PayrollItem> m_items;
    bool m_editable = true;
    QList<ColumnContent> m_contents;
    QList<PayrollGridColumn> m_columns;
    QList<PayrollGridGroup> m_groups;
    QList<RowFigures> m_figures;
    QHash<QString, int> m_itemTotalsIndex;
    QList<std::optional<Money>> m_columnTotals;  // by column
};

}  // namespace kestrin::finance
