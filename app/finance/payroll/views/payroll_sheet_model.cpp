/*
 * Turns the payroll page's state into a grid with one row per visible employee, a totals row and
 * grouped columns that depend on the configured pay items. refresh() pulls from the state and
 * picks the cheapest update that fits: new figures only, new row data, or a whole new layout.
 * Typed text is kept in the state's sheet cells and not here; editCell and commitCell write it
 * there, and computeFigures reads it back to work out sums, net and bank pay. m_contents,
 * m_columns and m_columnTotals run in step by column index, as m_rows and m_figures do by row, so
 * each pair has to be rebuilt together.
 */
#include "app/finance/payroll/views/payroll_sheet_model.h"

#include "app/finance/payroll/views/payroll_style.h"
#include "app/ui/format/amount_format.h"

namespace kestrin::finance {

namespace ps = payroll_style;

namespace {

// Builds a read-only figure. An amount without a value, meaning one that left the range of Money,
// becomes "-" instead of a misleading number.
PayrollGridCell amountCell(std::optional<Money> amount, const QColor &colour, bool bold, bool totals)
{
    PayrollGridCell cell;
    cell.kind = PayrollGridCell::Kind::amount;
    cell.text = amount ? kestrin::ui::formatAmount(*amount) : QStringLiteral("-");
    cell.colour = colour;
    cell.bold = bold;
    cell.alignment = Qt::AlignRight | Qt::AlignVCenter;
    cell.background = totals ? ps::kTotalsBackground : ps::kWhite;
    return cell;
}

// A missing operand or an overflow gives no value, so calls can be nested and one bad figure
// carries through to the end. Bank pay is minus(minus(gross, deductions), cash): 9000, 1200 and
// 800 give 7800 and then 7000.
std::optional<Money> minus(std::optional<Money> a, std::optional<Money> b)
{
    if (!a || !b)
        return std::nullopt;
    try {
        return *a - *b;
    } catch (const kestrin::ui::MoneyOverflow &) {
        return std::nullopt;
    }
}

}  // namespace

// Builds nothing yet: the columns stay empty until the first refresh(), which is why refresh()
// tests for empty columns before taking a shortcut.
PayrollSheetModel::PayrollSheetModel(PayrollPageState &state, Actions actions, QObject *parent)
    : PayrollGridModel(parent), m_state(state), m_actions(std::move(actions))
{
}

// Lays the columns out from m_items, which must be set first. Two gross items and one deduction
// give 12 columns: name and department at 0 and 1, gross items at 2 and 3 with their total at 4,
// the deduction at 5 with its total at 6, cash, bank and net at 7 to 9, remark and actions at 10
// and 11.
void PayrollSheetModel::buildColumns()
{
    m_contents.clear();
    m_columns.clear();
    m_groups.clear();
    // The only place that appends to either list, which keeps the content and the header of a
    // column at the same index.
    const auto add = [this](ColumnKind kind, const QString &header, int width, const PayrollItem &item = {}) {
        m_contents.append({kind, item});
        m_columns.append({header, width});
    };
    add(ColumnKind::name, QStringLiteral("姓名"), ps::kNameWidth);
    add(ColumnKind::dept, QStringLiteral("部门"), ps::kDeptWidth);
    m_groups.append({QStringLiteral("员工信息"), 0, 2, ps::kDark, ps::kHeaderBackground});
    // Adds the items of one type in their configured order, then the total. A type without items
    // still gets its total column, so its group is never empty.
    const auto addGroup = [&](PayrollItemType type, ColumnKind itemKind, ColumnKind totalKind, const QString &label,
                              const QString &totalLabel, const QColor &colour, const QColor &background) {
        const int first = int(m_columns.size());
        for (const PayrollItem &item : m_items)
            if (item.itemType == type)
                add(itemKind, item.name, ps::kItemWidth, item);
        add(totalKind, totalLabel, ps::kGroupTotalWidth);
        // A group stores its first column and its column count. In the example above gross starts
        // at 2 and ends before 5, so it is stored as 2 and 3.
        m_groups.append({label, first, int(m_columns.size()) - first, colour, background});
    };
    addGroup(PayrollItemType::gross, ColumnKind::gross, ColumnKind::grossTotal, QStringLiteral("应付工资"),
             QStringLiteral("应付合计"), ps::kGross, ps::kGrossBackground);
    addGroup(PayrollItemType::deduction, ColumnKind::deduction, ColumnKind::deductionTotal, QStringLiteral("扣除事项"),
             QStringLiteral("扣除合计"), ps::kDeduction, ps::kDeductionBackground);
    int first = int(m_columns.size());
    add(ColumnKind::cash, QStringLiteral("现金发放"), ps::kItemWidth);
    add(ColumnKind::bank, QStringLiteral("银行发放"), ps::kItemWidth);
    add(ColumnKind::net, QStringLiteral("实发合计"), ps::kGroupTotalWidth);
    m_groups.append({QStringLiteral("实发工资"), first, 3, ps::kNet, ps::kNetBackground});
    first = int(m_columns.size());
    add(ColumnKind::remark, QStringLiteral("备注"), ps::kRemarkWidth);
    add(ColumnKind::actions, QStringLiteral("操作"), ps::kItemWidth);
    m_groups.append({QStringLiteral("补充信息"), first, 2, ps::kSecondary, ps::kHeaderBackground});
}

// Works out each row first and the column totals after, from m_rows, m_contents and the state's
// cells. It has to run again after every edit, since nothing is updated piecemeal.
void PayrollSheetModel::computeFigures()
{
    m_figures.clear();
    m_figures.reserve(m_rows.size());
    for (const PayrollRecord &row : m_rows) {
        RowFigures figures;
        // Edited amounts win over the saved ones. If the state returns none for the row, the
        // record's own values are used for that whole type, not cell by cell.
        figures.gross = m_state.readEditedAmounts(row, PayrollItemType::gross).value_or(row.grossValues);
        figures.deductions = m_state.readEditedAmounts(row, PayrollItemType::deduction).value_or(row.deductionValues);
        QList<Money> values;
        for (const auto &entry : figures.gross.entries())
            values.append(entry.second);
        figures.grossSum = sumAmounts(values);
        values.clear();
        for (const auto &entry : figures.deductions.entries())
            values.append(entry.second);
        figures.deductionSum = sumAmounts(values);
        // Cash comes from the cell's text, rounded to cents. Text that can't be read as a number,
        // or can't be rounded within range, counts as zero, so an empty cell doesn't spoil the
        // row.
        const std::optional<Quantity> cash = parseAmountText(m_state.sheetCellText(cashCellKey(row.employeeId)));
        figures.cash = cash ? roundAmountToCents(*cash).value_or(Money()) : Money();
        m_figures.append(std::move(figures));
    }
    // Column totals in one pass; a sum that leaves the range shows "-".
    QList<Money> sums(m_contents.size());
    QList<bool> inRange(m_contents.size(), true);
    Money grossTotal;
    Money deductionTotal;
    Money cashTotal;
    // One flag covers the gross, deduction and cash totals. Once a row's sum or a running total
    // leaves the range, all three show "-", and so do bank and net, which are derived from them.
    bool figuresInRange = true;
    for (const RowFigures &figures : m_figures) {
        try {
            if (!figures.grossSum || !figures.deductionSum) {
                figuresInRange = false;
            } else {
                grossTotal += *figures.grossSum;
                deductionTotal += *figures.deductionSum;
            }
            cashTotal += figures.cash;
        } catch (const kestrin::ui::MoneyOverflow &) {
            figuresInRange = false;
        }
        // Item columns have a flag each, so an overflow in one leaves the others readable. They
        // are summed even when the grand totals have already failed.
        for (int column = 0; column < m_contents.size(); ++column) {
            const ColumnContent &content = m_contents[column];
            if (content.kind != ColumnKind::gross && content.kind != ColumnKind::deduction)
                continue;
            const PayrollAmountMap &values = content.kind == ColumnKind::gross ? figures.gross : figures.deductions;
            try {
                sums[column] += values.valueOr0(content.item.itemKey);
            } catch (const kestrin::ui::MoneyOverflow &) {
                inRange[column] = false;
            }
        }
    }
    const std::optional<Money> gross = figuresInRange ? std::optional<Money>(grossTotal) : std::nullopt;
    const std::optional<Money> deductions = figuresInRange ? std::optional<Money>(deductionTotal) : std::nullopt;
    const std::optional<Money> cash = figuresInRange ? std::optional<Money>(cashTotal) : std::nullopt;
    // Exactly one entry is appended per column, including an empty one for name, department,
    // remark and actions, so totalsCell can look a total up by column index.
    m_columnTotals.clear();
    for (int column = 0; column < m_contents.size(); ++column) {
        switch (m_contents[column].kind) {
        case ColumnKind::gross:
        case ColumnKind::deduction:
            m_columnTotals.append(inRange[column] ? std::optional<Money>(sums[column]) : std::nullopt);
            break;
        case ColumnKind::grossTotal:
            m_columnTotals.append(gross);
            break;
        case ColumnKind::deductionTotal:
            m_columnTotals.append(deductions);
            break;
        case ColumnKind::cash:
            m_columnTotals.append(cash);
            break;
        case ColumnKind::bank:
            // Derived from the column totals with the same formula as a single row, not by adding
            // up the rows' bank figures.
            m_columnTotals.append(minus(minus(gross, deductions), cash));
            break;
        case ColumnKind::net:
            m_columnTotals.append(minus(gross, deductions));
            break;
        default:
            m_columnTotals.append(std::nullopt);
        }
    }
}

// Call it after any change in the state. It tries three updates from cheapest to dearest: same
// records, so only figures are recomputed; same employees in the same order, so row data is
// swapped in place; otherwise rows, columns and editability are replaced together.
void PayrollSheetModel::refresh()
{
    // Nothing is typed while a save runs: its reload would take the typing back.
    const bool editable = m_state.sheetEditable() && !m_state.monthLocked();
    // The records list is shared with the copy kept here until the state replaces or changes it.
    const bool sameSource = m_sourceRecords.constData() == m_state.records().constData()
                            && m_sourceRecords.size() == m_state.records().size() && m_keyword == m_state.keyword()
                            && m_items == m_state.items() && editable == m_editable && !m_columns.isEmpty();
    // Typing changes the state's cells but not its records, so sums and totals still have to be
    // worked out again here.
    if (sameSource) {
        computeFigures();
        figuresChanged();
        return;
    }
    QList<PayrollRecord> rows = visiblePayrollRows(m_state.records(), m_state.keyword());
    m_sourceRecords = m_state.records();
    m_keyword = m_state.keyword();
    // The size test must come before std::equal, which is given no end for the second range and
    // would read past m_rows if the new list were longer.
    const bool sameLayout = rows.size() == m_rows.size() && m_items == m_state.items() && editable == m_editable
                            && std::equal(rows.cbegin(), rows.cend(), m_rows.cbegin(),
                                          [](const PayrollRecord &a, const PayrollRecord &b) {
                                              return a.employeeId == b.employeeId;
                                          });
    // A first refresh without rows or items can look the same as the initial members; the columns
    // still have to be built then.
    if (sameLayout && !m_columns.isEmpty()) {
        m_rows = std::move(rows);
        computeFigures();
        figuresChanged();
        return;
    }
    // The order inside matters: buildColumns reads m_items, and computeFigures needs both the new
    // rows and the new columns.
    layoutReplaced([&] {
        m_rows = std::move(rows);
        m_items = m_state.items();
        m_editable = editable;
        buildColumns();
        computeFigures();
    });
}

// Names the state's cell behind a grid cell. Computed and fixed columns return an empty key, which
// editCell takes to mean that there is nothing to write. The row isn't checked here, so callers
// have to pass a valid one.
QString PayrollSheetModel::cellKey(int row, const ColumnContent &content) const
{
    const qint64 id = m_rows[row].employeeId;
    switch (content.kind) {
    case ColumnKind::gross:
        return payrollAmountCellKey(id, PayrollItemType::gross, content.item.itemKey);
    case ColumnKind::deduction:
        return payrollAmountCellKey(id, PayrollItemType::deduction, content.item.itemKey);
    case ColumnKind::cash:
        return cashCellKey(id);
    case ColumnKind::remark:
        return remarkCellKey(id);
    default:
        return {};
    }
}

// Rows count from the first employee, without the header rows. A position outside the grid gives a
// default cell.
PayrollGridCell PayrollSheetModel::employeeCell(int row, int column) const
{
    if (row < 0 || row >= m_rows.size() || column < 0 || column >= m_contents.size())
        return {};
    const PayrollRecord &record = m_rows[row];
    const ColumnContent &content = m_contents[column];
    const RowFigures &figures = m_figures[row];
    const QString id = QString::number(record.employeeId);
    PayrollGridCell cell;
    switch (content.kind) {
    case ColumnKind::name:
        cell.text = record.employeeName;
        cell.bold = true;
        cell.colour = ps::kDark;
        return cell;
    case ColumnKind::dept:
        cell.text = record.deptName;
        return cell;
    case ColumnKind::gross:
    case ColumnKind::deduction:
    case ColumnKind::cash:
    case ColumnKind::remark:
        cell.kind = PayrollGridCell::Kind::input;
        // Input cells show the state's text, not the record's value, so unfinished typing survives
        // a refresh.
        cell.text = m_state.sheetCellText(cellKey(row, content));
        cell.alignment = (content.kind == ColumnKind::remark ? Qt::AlignLeft : Qt::AlignRight) | Qt::AlignVCenter;
        // Items marked as computed stay read-only even while the rest of the sheet can be edited.
        cell.editable = m_editable && !content.item.autoComputed;
        cell.figure = content.kind != ColumnKind::remark;
        // Gross items may be negative, such as a correction of minus 200; the other inputs are
        // marked as non-negative. For the remark this has no numeric meaning, as it is not flagged
        // as a figure.
        cell.sign = content.kind == ColumnKind::gross ? ui::NumberSign::any : ui::NumberSign::nonNegative;
        if (content.kind == ColumnKind::cash)
            cell.viewKey = QStringLiteral("desktop-payroll-cash-") + id;
        else if (content.kind == ColumnKind::remark)
            cell.viewKey = QStringLiteral("desktop-payroll-remark-") + id;
        else
            cell.viewKey = QStringLiteral("desktop-payroll-amount-") + id + QLatin1Char('-') + content.item.itemKey;
        return cell;
    case ColumnKind::grossTotal:
        return amountCell(figures.grossSum, ps::kGross, true, false);
    case ColumnKind::deductionTotal:
        return amountCell(figures.deductionSum, ps::kDeduction, true, false);
    case ColumnKind::bank:
        return amountCell(minus(minus(figures.grossSum, figures.deductionSum), figures.cash), ps::kGross, false, false);
    case ColumnKind::net:
        return amountCell(minus(figures.grossSum, figures.deductionSum), ps::kNet, true, false);
    case ColumnKind::actions:
        cell.kind = PayrollGridCell::Kind::actions;
        return cell;
    }
    return cell;
}

// The name column carries the head count, which covers the rows now shown: with 12 of 30 employees
// left by the keyword it reads 12, and the sums cover the same 12.
PayrollGridCell PayrollSheetModel::totalsCell(int column) const
{
    if (column < 0 || column >= m_contents.size())
        return {};
    const ColumnKind kind = m_contents[column].kind;
    PayrollGridCell cell;
    cell.background = ps::kTotalsBackground;
    switch (kind) {
    case ColumnKind::name:
        cell.text = QStringLiteral("合计 · ") + QString::number(m_rows.size()) + QStringLiteral(" 人");
        cell.bold = true;
        cell.colour = ps::kDark;
        return cell;
    case ColumnKind::dept:
        return cell;
    case ColumnKind::remark:
    case ColumnKind::actions:
        cell.text = QStringLiteral("-");
        return cell;
    case ColumnKind::grossTotal:
    case ColumnKind::bank:
        // value() returns an empty optional for an index without a total, which amountCell prints
        // as "-".
        return amountCell(m_columnTotals.value(column), ps::kGross, true, true);
    case ColumnKind::deductionTotal:
        return amountCell(m_columnTotals.value(column), ps::kDeduction, true, true);
    case ColumnKind::net:
        return amountCell(m_columnTotals.value(column), ps::kNet, true, true);
    default:
        return amountCell(m_columnTotals.value(column), ps::kDark, true, true);
    }
}

int PayrollSheetModel::headerRowHeight() const
{
    return ps::kSheetHeaderRowHeight;
}

// Writes the text into the state's cell and then reports the edit. The model's own figures don't
// change here; they follow with the next refresh().
void PayrollSheetModel::editCell(int row, int column, const QString &text)
{
    if (!m_editable || row < 0 || row >= m_rows.size() || column < 0 || column >= m_contents.size())
        return;
    // A copy, so it stays valid even if the columns are rebuilt while the edit is handled.
    const ColumnContent content = m_contents[column];
    const QString key = cellKey(row, content);
    if (key.isEmpty())
        return;
    PayrollCell &cell = m_state.sheetCellFor(key);
    cell.setText(text);
    if (content.kind == ColumnKind::deduction)
        zeroNegativeCell(cell);
    // The text is read back from the state instead of reusing the parameter, because the deduction
    // step above may have changed what the cell holds.
    m_state.editSheetCell(key, m_state.sheetCellText(key));
}

// Called when a cell's entry is finished. Gross and deduction edits count as well as cash, since
// they move the net pay that the cash amount is held against; a remark can't affect it.
void PayrollSheetModel::commitCell(int row, int column)
{
    // Not on every keystroke: a figure being typed passes through values far below the final one.
    if (!m_editable || row < 0 || row >= m_rows.size() || column < 0 || column >= m_contents.size())
        return;
    const ColumnKind kind = m_contents[column].kind;
    if (kind != ColumnKind::gross && kind != ColumnKind::deduction && kind != ColumnKind::cash)
        return;
    const PayrollRecord record = m_rows[row];
    // Only when the clamp changed something is the cash cell reported as edited, by the same route
    // as typing, so the state hears of the new amount too.
    if (clampCashPayment(m_state, record))
        m_state.editSheetCell(cashCellKey(record.employeeId), m_state.sheetCellText(cashCellKey(record.employeeId)));
}

// Action 0 opens the detail and any other number removes the row; actionEnabled uses the same
// numbering. The record is copied first, as removing it can replace the rows while the function is
// still running.
void PayrollSheetModel::runAction(int row, int action)
{
    if (row < 0 || row >= m_rows.size())
        return;
    const PayrollRecord record = m_rows[row];
    const auto &run = action == 0 ? m_actions.openDetail : m_actions.remove;
    if (run)
        run(record);
}

// The detail can be opened on a read-only sheet too, while removal needs an editable one. The
// answer is the same for every row.
bool PayrollSheetModel::actionEnabled(int, int action) const
{
    return action == 0 || m_editable;
}

// Finds a cell by the state's key and returns its index in the whole grid: employee row 0 sits at
// model row kHeaderRows. An employee who isn't among the rows now shown gives an invalid index, so
// callers must test it.
QModelIndex PayrollSheetModel::indexOfCellKey(const QString &key) const
{
    for (int row = 0; row < m_rows.size(); ++row)
        for (int column = 0; column < m_contents.size(); ++column)
            if (cellKey(row, m_contents[column]) == key)
                return index(row + kHeaderRows, column);
    return {};
}

// The same search by the view's key, which is a different string from the state's. It builds each
// cell in turn to read that key, so it suits single lookups and not painting.
QModelIndex PayrollSheetModel::indexOfKey(const QString &viewKey) const
{
    for (int row = 0; row < m_rows.size(); ++row)
        for (int column = 0; column < m_contents.size(); ++column)
            if (employeeCell(row, column).viewKey == viewKey)
                return index(row + kHeaderRows, column);
    return {};
}

}  // namespace kestrin::finance
