/*
 * Shows the selected month's income tax lines as a grid in which two deduction columns take typing
 * and the rest are computed. The model keeps its own copy of the lines, while the typed text lives
 * in the page state. An edit goes to the state and leaves the employee's id behind; the next
 * refresh uses that id to recompute one row where it can, and otherwise takes the month's lines
 * afresh, updating figures in place or replacing the layout.
 */
#include "app/finance/payroll/views/payroll_tax_model.h"

#include "app/finance/payroll/views/payroll_style.h"
#include "app/ui/format/amount_format.h"

#include <algorithm>
#include <utility>

namespace kestrin::finance {

namespace ps = payroll_style;

namespace {

// These two are positions in the list columns() returns; inserting a column before them means
// moving both, along with the group spans and the cases in employeeCell().
constexpr int kAdditionalColumn = 5;
constexpr int kOtherColumn = 6;

// Every column other than kAdditionalColumn yields "other", so callers check the column first.
QString taxKind(int column)
{
    return column == kAdditionalColumn ? QStringLiteral("additional") : QStringLiteral("other");
}

}  // namespace

// Keeps a reference to the state, which must outlive the model.
PayrollTaxModel::PayrollTaxModel(PayrollPageState &state, QObject *parent) : PayrollGridModel(parent), m_state(state) {}

void PayrollTaxModel::refresh()
{
    // Cells stand for stored figures only once those were read, and take no typing while a save runs.
    const bool editable = m_state.sheetEditable() && m_state.taxDataReady() && !m_state.monthLocked();
    // Taken and cleared in one step, so a typed cell speeds up one refresh at most and cannot
    // affect a later one.
    const std::optional<qint64> typed = std::exchange(m_typedEmployee, std::nullopt);
    // Compares the lists' buffers rather than their records. The copy held here keeps its buffer
    // alive, so a changed list, which detaches from it, cannot turn up at the same address.
    const bool sameSource = m_sourceRecords.constData() == m_state.records().constData()
                            && m_sourceRecords.size() == m_state.records().size() && m_sourceItems == m_state.items()
                            && m_sourceMonth == m_state.selectedMonth() && editable == m_editable;
    if (typed && sameSource) {
        // A typed tax cell changes that employee's year only.
        const auto line = std::find_if(m_lines.begin(), m_lines.end(),
                                       [&typed](const MonthlyTaxLine &l) { return l.employeeId == *typed; });
        if (line != m_lines.end()) {
            const QList<MonthlyTaxLine> employeeLines = m_state.computeEmployeeTaxLines(*typed);
            const auto month = std::find_if(employeeLines.cbegin(), employeeLines.cend(), [this](const MonthlyTaxLine &l) {
                return l.payrollMonth == m_state.selectedMonth();
            });
            if (month != employeeLines.cend()) {
                *line = *month;
                // Grid rows start with kHeaderRows header rows, so employee 0 sits at row
                // kHeaderRows.
                const int row = int(line - m_lines.begin()) + kHeaderRows;
                // The whole row is announced, since one deduction can move the cumulative figures
                // and the tax as well.
                Q_EMIT dataChanged(index(row, 0), index(row, columnCount() - 1));
                return;
            }
        }
    }
    // Also reached when the typed employee has no line here or no line for the selected month.
    QList<MonthlyTaxLine> lines = m_state.computeTaxLinesForMonth();
    m_sourceRecords = m_state.records();
    m_sourceItems = m_state.items();
    m_sourceMonth = m_state.selectedMonth();
    // Sizes are compared first because std::equal reads as many entries from m_lines as the new
    // list has. Order counts: the same employees in another order replace the layout.
    const bool sameRows = editable == m_editable && lines.size() == m_lines.size()
                          && std::equal(lines.cbegin(), lines.cend(), m_lines.cbegin(),
                                        [](const MonthlyTaxLine &a, const MonthlyTaxLine &b) {
                                            return a.employeeId == b.employeeId;
                                        });
    if (sameRows) {
        m_lines = std::move(lines);
        figuresChanged();
        return;
    }
    // Both members change inside the callback, so the rows and the editable flag switch together
    // as part of the layout change.
    layoutReplaced([&] {
        m_lines = std::move(lines);
        m_editable = editable;
    });
}

QList<PayrollGridColumn> PayrollTaxModel::columns() const
{
    return {{QStringLiteral("姓名"), ps::kNameWidth},         {QStringLiteral("部门"), ps::kDeptWidth},
            {QStringLiteral("本月收入"), 118},                {QStringLiteral("法定减除"), 118},
            {QStringLiteral("专项扣除"), 126},                {QStringLiteral("专项附加扣除"), 148},
            {QStringLiteral("其他扣除"), 118},                {QStringLiteral("累计收入"), 126},
            {QStringLiteral("累计法定减除"), 132},            {QStringLiteral("累计专项扣除"), 132},
            {QStringLiteral("累计专项附加扣除"), 158},        {QStringLiteral("累计其他扣除"), 132},
            {QStringLiteral("应纳税所得额"), 138},            {QStringLiteral("累计应纳税额"), 138},
            {QStringLiteral("累计已缴税额"), 138},            {QStringLiteral("本月应缴个税"), 148}};
}

// Each group gives its first column and its span; 2 + 5 + 5 + 4 covers the 16 columns without a
// gap.
QList<PayrollGridGroup> PayrollTaxModel::groups() const
{
    return {{QStringLiteral("员工信息"), 0, 2, ps::kDark, ps::kHeaderBackground},
            {QStringLiteral("本次申报"), 2, 5, ps::kGross, ps::kGrossBackground},
            {QStringLiteral("累计情况"), 7, 5, ps::kDeduction, ps::kDeductionBackground},
            {QStringLiteral("计算结果"), 12, 4, ps::kNet, ps::kNetBackground}};
}

int PayrollTaxModel::headerRowHeight() const
{
    return ps::kTaxHeaderRowHeight;
}

// Here row counts employees from 0, without the header rows; a row out of range gives a default
// cell.
PayrollGridCell PayrollTaxModel::employeeCell(int row, int column) const
{
    if (row < 0 || row >= m_lines.size())
        return {};
    const MonthlyTaxLine &line = m_lines[row];
    PayrollGridCell cell;
    if (column == 0) {
        cell.text = line.employeeName;
        cell.bold = true;
        cell.colour = ps::kDark;
        return cell;
    }
    if (column == 1) {
        cell.text = line.deptName;
        return cell;
    }
    if (column == kAdditionalColumn || column == kOtherColumn) {
        cell.kind = PayrollGridCell::Kind::input;
        // The text comes from the state's cell, not from the computed line, so the input shows
        // what was typed.
        cell.text = m_state.taxCellText(taxCellKey(line.employeeId, taxKind(column)));
        cell.alignment = Qt::AlignRight | Qt::AlignVCenter;
        cell.editable = m_editable;
        cell.figure = true;
        cell.sign = ui::NumberSign::nonNegative;
        cell.viewKey = QStringLiteral("desktop-payroll-tax-") + taxKind(column) + QLatin1Char('-')
                       + QString::number(line.employeeId);
        return cell;
    }
    Money amount;
    switch (column) {
    case 2: amount = line.monthIncome; break;
    // The month's figure is a fixed 5000 yuan for each employee; the cumulative one in column 8
    // comes from the computed line.
    case 3: amount = Money::fromYuan(5000); break;
    case 4: amount = line.monthSpecialDeduction; break;
    case 7: amount = line.cumulativeIncome; break;
    case 8: amount = line.cumulativeLegalDeduction; break;
    case 9: amount = line.cumulativeSpecialDeduction; break;
    case 10: amount = line.cumulativeAdditionalDeduction; break;
    case 11: amount = line.cumulativeOtherDeduction; break;
    case 12: amount = line.taxableIncome; break;
    case 13: amount = line.cumulativeTaxPayable; break;
    case 14: amount = line.cumulativeTaxPaid; break;
    case 15: amount = line.monthTax; break;
    default: return cell;
    }
    cell.kind = PayrollGridCell::Kind::amount;
    cell.text = kestrin::ui::formatAmount(amount);
    cell.alignment = Qt::AlignRight | Qt::AlignVCenter;
    cell.colour = column == 15 ? ps::kDanger : ps::kDark;
    cell.bold = column == 15;
    return cell;
}

// Adds the header rows back, because the result is a grid index and not an employee row; an
// unknown key gives an invalid index.
QModelIndex PayrollTaxModel::indexOfCellKey(const QString &cellKey) const
{
    for (int row = 0; row < m_lines.size(); ++row)
        for (const int column : {kAdditionalColumn, kOtherColumn})
            if (taxCellKey(m_lines[row].employeeId, taxKind(column)) == cellKey)
                return index(row + kHeaderRows, column);
    return {};
}

void PayrollTaxModel::editCell(int row, int column, const QString &text)
{
    if (!m_editable || row < 0 || row >= m_lines.size() || (column != kAdditionalColumn && column != kOtherColumn))
        return;
    const qint64 employeeId = m_lines[row].employeeId;
    PayrollCell &cell = m_state.taxCellFor(employeeId, taxKind(column));
    cell.setText(text);
    // Runs before the text is passed on, so editTaxCell() receives the cell's text as it stands
    // after this step.
    zeroNegativeCell(cell);
    // Set before the state is told, so that a refresh started from within that call already finds
    // the employee.
    m_typedEmployee = employeeId;
    m_state.editTaxCell(employeeId, taxKind(column), cell.text);
}

}  // namespace kestrin::finance
