/*
 * Works out what the payroll page shows and allows, from records, items and page state, without
 * touching widgets. Most functions only compute a result from their arguments; setCellText,
 * zeroNegativeCell and clampCashPayment rewrite a cell's text. For the sheet toolbar,
 * sheetToolbarInputs reduces the state to flags and sheetToolbarControls turns the flags into
 * enabled and shown controls. Months are sorted as text, which gives the right order only for
 * year-first strings of equal width.
 */
#include "app/finance/payroll/views/payroll_view_rules.h"

#include "app/finance/payroll/payroll_months.h"
#include "app/finance/payroll/views/payroll_style.h"

#include <QHash>

#include <algorithm>

namespace kestrin::finance {

namespace {

// The limit counts records, not distinct months: two records of one month take two places.
constexpr int kKeptMonths = 12;

QList<PayrollRecord> byMonthDescending(const QList<PayrollRecord> &history)
{
    QList<PayrollRecord> sorted = history;
    // Sorts a copy, so the caller's history keeps its order. Records of the same month stay in the
    // order they came, and the cut below drops the oldest.
    std::stable_sort(sorted.begin(), sorted.end(),
                     [](const PayrollRecord &a, const PayrollRecord &b) { return a.payrollMonth > b.payrollMonth; });
    if (sorted.size() > kKeptMonths)
        sorted.resize(kKeptMonths);
    return sorted;
}

// Item key to the name of the last item with that key.
QHash<QString, QString> itemNames(const QList<PayrollItem> &items)
{
    QHash<QString, QString> names;
    for (const PayrollItem &item : items)
        names.insert(item.itemKey, item.name);
    return names;
}

}  // namespace

// An error left from an earlier load stays hidden while a new one runs: loading with an error
// gives content if there are items, else the skeleton. Once loading has ended without an error the
// answer is content, even with no items.
PayrollBodyKind payrollBodyKind(bool loading, bool hasError, bool hasItems)
{
    if (hasError && !loading)
        return PayrollBodyKind::error;
    if (!loading || hasItems)
        return PayrollBodyKind::content;
    return PayrollBodyKind::skeleton;
}

bool payrollNextMonthAvailable(const QString &selectedMonth, QDate today)
{
    const QDate selected = parseYearMonth(selectedMonth).date();
    // Measured against the first day of today's month, so the day of today does not matter: on 20
    // May, 1 April is before 1 May and passes, while 1 May itself does not.
    return selected < QDate(today.year(), today.month(), 1);
}

// The first match wins if a month occurs twice. The record is returned as a copy.
std::optional<PayrollRecord> currentMonthRecord(const QList<PayrollRecord> &history, const QString &month)
{
    for (const PayrollRecord &record : history)
        if (record.payrollMonth == month)
            return record;
    return std::nullopt;
}

QList<PayrollTrendPoint> payrollTrendPoints(const QList<PayrollRecord> &history)
{
    QList<PayrollRecord> sorted = history;
    std::stable_sort(sorted.begin(), sorted.end(),
                     [](const PayrollRecord &a, const PayrollRecord &b) { return a.payrollMonth < b.payrollMonth; });
    QList<PayrollTrendPoint> points;
    // Takes the tail of the ascending list: 14 records start at index 2, and 5 records start at 0
    // because 5 - 12 is raised to 0. The signed index type keeps that subtraction from wrapping.
    for (qsizetype i = std::max<qsizetype>(0, sorted.size() - kKeptMonths); i < sorted.size(); ++i) {
        const PayrollRecord &record = sorted[i];
        points.append({record.payrollMonth, record.grossTotal, record.deductionTotal, record.netSalary});
    }
    return points;
}

QList<PayrollRecord> payrollHistoryRows(const QList<PayrollRecord> &history)
{
    return byMonthDescending(history);
}

QList<PayrollRecord> visiblePayrollRows(const QList<PayrollRecord> &records, const QString &keyword)
{
    // A keyword of blanks only folds to an empty one and lets each record through.
    const QString key = foldedSearchText(keyword);
    QList<PayrollRecord> visible;
    for (const PayrollRecord &record : records)
        if (key.isEmpty() || foldedSearchText(record.employeeName).contains(key) || foldedSearchText(record.deptName).contains(key))
            visible.append(record);
    // The order compares the names as stored, so case counts here although the search ignores it.
    // Rows equal in both keep their incoming order.
    std::stable_sort(visible.begin(), visible.end(), [](const PayrollRecord &a, const PayrollRecord &b) {
        if (a.deptName != b.deptName)
            return a.deptName < b.deptName;
        return a.employeeName < b.employeeName;
    });
    return visible;
}

// Tells a month without records from a search without matches. Only the first can offer to add
// employees, and only on an editable sheet.
PayrollEmptyTexts sheetEmptyTexts(bool recordsEmpty, bool sheetEditable)
{
    if (recordsEmpty)
        return {QStringLiteral("当前月份暂无工资记录"), QStringLiteral("可复制上月工资数据，或新增员工后填写本月工资。"),
                sheetEditable};
    return {QStringLiteral("没有符合条件的员工"), QStringLiteral("请调整员工姓名或部门关键词。"), false};
}

// For example, with listed items base and bonus and the values {bonus: 100, x: 5, a: 7}, the lines
// are base 0, bonus 100, a 7, x 5. Amounts without a listed item of this type are kept rather than
// dropped, so none goes missing from the view.
QList<PayrollCompositionLine> compositionLines(const QList<PayrollItem> &items, PayrollItemType type,
                                               const PayrollAmountMap &values)
{
    QList<PayrollCompositionLine> lines;
    QSet<QString> used;
    for (const PayrollItem &item : items) {
        if (item.itemType != type)
            continue;
        lines.append({item.name, values.valueOr0(item.itemKey)});
        used.insert(item.itemKey);
    }
    QList<std::pair<QString, Money>> extra;
    for (const auto &entry : values.entries())
        if (!used.contains(entry.first))
            extra.append(entry);
    std::stable_sort(extra.begin(), extra.end(), [](const auto &a, const auto &b) { return a.first < b.first; });
    // Names come from items of both types, so a key filed under the other type still gets a
    // readable label.
    const QHash<QString, QString> names = itemNames(items);
    for (const auto &[key, amount] : extra)
        lines.append({names.value(key, key), amount});
    return lines;
}

// Unlike compositionLines, this does not filter by type, sort, or add zero lines for items that
// have no entry.
QList<PayrollCompositionLine> detailLines(const QList<PayrollItem> &items, const PayrollAmountMap &values)
{
    const QHash<QString, QString> names = itemNames(items);
    QList<PayrollCompositionLine> lines;
    for (const auto &[key, amount] : values.entries())
        lines.append({names.value(key, key), amount});
    return lines;
}

PayrollDetailInputs payrollDetailInputs(const PayrollPageState &state, const PayrollRecord &record)
{
    // Starts from the stored values; the steps below replace only what can be read from the cells.
    // Each part falls back on its own, so unreadable gross cells do not hold back edited
    // deductions.
    PayrollDetailInputs inputs{record, state.items(), record.grossValues, record.deductionValues, record.cashPayment};
    if (!state.isPayrollManagementTab())
        return inputs;
    if (auto gross = state.readEditedAmounts(record, PayrollItemType::gross))
        inputs.grossValues = std::move(*gross);
    if (auto deductions = state.readEditedAmounts(record, PayrollItemType::deduction))
        inputs.deductionValues = std::move(*deductions);
    // The text must both parse and round to cents; if either fails, the stored cash stays.
    if (const std::optional<Quantity> typed = parseAmountText(state.sheetCellText(cashCellKey(record.employeeId))))
        if (const std::optional<Money> cash = roundAmountToCents(*typed))
            inputs.cash = *cash;
    return inputs;
}

// An empty list gives zero. On overflow the partial sum is discarded, so a caller must tell none
// from zero.
std::optional<Money> sumAmounts(const QList<Money> &amounts)
{
    Money total;
    try {
        for (const Money amount : amounts)
            total += amount;
    } catch (const kestrin::ui::MoneyOverflow &) {
        return std::nullopt;
    }
    return total;
}

PayrollSheetToolbarControls sheetToolbarControls(const PayrollSheetToolbarInputs &in)
{
    PayrollSheetToolbarControls controls;
    // A save or submission reloads the sheet when it ends: nothing may change the rows meanwhile.
    const bool writing = in.saving || in.submitting;
    // Copying, adding and configuring each block themselves but not one another; a running write
    // blocks all three.
    controls.copyEnabled = in.editable && !in.copying && !writing;
    controls.addEnabled = in.editable && !in.adding && !writing;
    controls.configureEnabled = in.editable && !in.configuring && !writing;
    // Export needs neither an editable sheet nor the end of a write, so a read-only month can
    // still be exported.
    controls.exportEnabled = in.hasRows && !in.exporting;
    // A save reloads the sheet over a copy that has not landed; a submission saves first.
    controls.saveEnabled = in.editable && in.hasRows && !in.saving && !in.copying;
    controls.submitEnabled =
        in.editable && in.hasRows && !in.submitting && !in.saving && !in.copying && !in.submissionHeld;
    controls.unsavedShown = in.unsaved;
    controls.approvalsShown = in.approvalsAvailable;
    return controls;
}

PayrollSheetToolbarInputs sheetToolbarInputs(const PayrollPageState &state)
{
    PayrollSheetToolbarInputs in;
    in.editable = state.sheetEditable();
    in.hasRows = !state.records().isEmpty();
    in.copying = state.copyingPreviousMonth();
    in.configuring = state.applyingItemConfig() || state.configuringItems();
    in.adding = state.addingEmployees();
    in.exporting = state.exporting();
    // A sheet save and a tax save count as one: either of them holds back the sheet's actions.
    in.saving = state.saving() || state.savingTax();
    in.submitting = state.submitting();
    in.unsaved = state.sheetDirty() || state.taxDirty();
    in.submissionHeld = !state.submissionHeldText().isEmpty();
    // Needs a sheet summary with an id of at least 1 and a handler to open the approvals. The
    // summary is tested first, before its id is read.
    in.approvalsAvailable =
        state.sheetSummary() && state.sheetSummary()->id >= 1 && bool(state.inputs().onOpenApprovals);
    return in;
}

PayrollTaxToolbarControls taxToolbarControls(bool editable, bool hasRows, bool taxReady, bool loadingTax, bool writing,
                                             bool unsaved)
{
    PayrollTaxToolbarControls controls;
    // Reloading does not depend on taxReady, rows or editability, so it stays available when the
    // tax data has not been read yet.
    controls.reloadEnabled = !loadingTax && !writing;
    controls.copyEnabled = editable && hasRows && taxReady && !writing;
    controls.initialValuesEnabled = editable && hasRows && taxReady && !writing;
    controls.saveEnabled = editable && hasRows && taxReady && !writing;
    controls.unsavedShown = unsaved;
    return controls;
}

// Case is ignored but spaces are not: a code with blanks around it gets the default slate.
PayrollChipColours payrollStatusColours(const QString &code)
{
    const QString upper = code.toUpper();
    if (upper == QLatin1String("APPROVED"))
        return {QColor(0x2E, 0x7D, 0x32), QColor(0xE8, 0xF5, 0xE9)};
    if (upper == QLatin1String("APPROVING"))
        return {QColor(0x1F, 0x4B, 0x8F), QColor(0xE8, 0xF0, 0xFE)};
    if (upper == QLatin1String("REJECTED"))
        return {QColor(0xB4, 0x23, 0x18), QColor(0xFF, 0xEB, 0xEE)};
    return {payroll_style::kSlate, QColor(0xF4, 0xF4, 0xF5)};
}

QString payrollStatusLineText(const PayrollSheetSummary &summary)
{
    // A missing name and one of blanks only are treated alike and fall through to the next choice.
    // The test trims, but the text is shown untrimmed.
    const QString assignee = summary.currentAssigneeName.value_or(QString());
    if (!assignee.trimmed().isEmpty())
        return QStringLiteral("当前处理人：") + assignee;
    const QString node = summary.currentNodeName.value_or(QString());
    if (!node.trimmed().isEmpty())
        return QStringLiteral("当前节点：") + node;
    return QStringLiteral("工资表状态：") + summary.approvalStatusLabel;
}

QString payrollLatestActionText(const PayrollSheetSummary &summary)
{
    const QString time = summary.latestActionTime.value_or(QString());
    return time.trimmed().isEmpty() ? QString() : QStringLiteral("最近处理：") + time;
}

// For 5 gross and 3 deduction items: 560 + 116 + 336 + 116 + 224 + 116 + 190 + 112 = 1770. The
// widths must match the table's columns, so a changed column has to be changed here too.
int payrollTableContentWidth(int grossItems, int deductionItems)
{
    using namespace payroll_style;
    return grossItems * kItemWidth + kGroupTotalWidth + deductionItems * kItemWidth + kGroupTotalWidth + 224
           + kGroupTotalWidth + kRemarkWidth + kItemWidth;
}

void setCellText(PayrollCell &cell, Money amount)
{
    cell.setText(formatCellAmount(amount));
}

bool zeroNegativeCell(PayrollCell &cell)
{
    const std::optional<Quantity> typed = parseAmountText(cell.text);
    // Text that does not parse is left as typed. The sign is tested before any rounding, so an
    // amount only a fraction of a cent below zero is reset as well.
    if (!typed || typed->compareTo(Quantity{}) >= 0)
        return false;
    setCellText(cell, Money());
    return true;
}

// With a net pay of 5000, cash of 6000 becomes 5000 and -20 becomes 0; if deductions exceed gross,
// the net counts as 0 and so does the cash. False covers both a cell that needs no change and a
// row that cannot be judged because an amount does not read.
bool clampCashPayment(PayrollPageState &state, const PayrollRecord &row)
{
    const std::optional<PayrollAmountMap> gross = state.readEditedAmounts(row, PayrollItemType::gross);
    const std::optional<PayrollAmountMap> deductions = state.readEditedAmounts(row, PayrollItemType::deduction);
    if (!gross || !deductions)
        return false;
    PayrollCell &cashCell = state.sheetCellFor(cashCellKey(row.employeeId));
    const std::optional<Quantity> cash = parseAmountText(cashCell.text);
    if (!cash)
        return false;
    try {
        const Money difference = gross->sum() - deductions->sum();
        const Money net = difference.isNegative() ? Money() : difference;
        const std::optional<Money> typed = roundAmountToCents(*cash);
        // The net stands as the limit when the cash is larger or cannot be rounded to cents.
        Money allowed = net;
        if (cash->compareTo(Quantity{}) < 0)
            allowed = Money();
        else if (typed && *typed < net)
            allowed = *typed;
        // The difference is checked in both directions against the tolerance, so 5000.00 is not
        // rewritten as 5000 when the amount is already allowed. This also keeps the caret where
        // the user left it.
        const Quantity gap = *cash + (-toQuantity(allowed));
        const Quantity tolerance{1, 4};
        if (gap.compareTo(tolerance) <= 0 && (-gap).compareTo(tolerance) <= 0)
            return false;
        setCellText(cashCell, allowed);
        return true;
    } catch (const kestrin::ui::MoneyOverflow &) {
        // Sums outside the range of Money leave the cell as it was.
        return false;
    }
}

// Keyword and searched text must both pass through here, or matches would depend on case. Spaces
// inside the text are kept.
QString foldedSearchText(const QString &text)
{
    return text.trimmed().toLower();
}

}  // namespace kestrin::finance
