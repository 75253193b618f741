// Cumulative income tax withholding of the payroll page: the year's months from January to the
// selected one are added up per employee, the tax on the cumulative taxable income is taken from
// the rate table and what was already withheld is subtracted. The selected month reads the cells.
#include "app/finance/payroll/payroll_page_state.h"

#include "app/backend/change_ledger.h"
#include "app/backend/user_error_text.h"
#include "app/finance/payroll/payroll_concurrent.h"
#include "app/finance/payroll/payroll_months.h"
#include "app/finance/payroll/payroll_pending_run.h"
#include "app/finance/payroll/payroll_tax_rates.h"

#include <QCoroSignal>

#include <algorithm>

namespace kestrin::finance {

using kestrin::ui::MoneyOverflow;

namespace {

constexpr qint64 kMonthlyLegalDeductionYuan = 5000;

// Rounds an exact quantity half up to cents by multiplying one yuan with it: 12.345 becomes 12.35.
// The running sums stay exact, and rounding happens where a figure is shown or withheld.
Money centsOf(const Quantity &amount)
{
    return Money::fromYuan(1).times(amount, kestrin::ui::Rounding::halfUp);
}

// Adds up the amounts of the listed items of one type. An item without an amount counts as 0, and
// an amount whose key is not in the list is ignored.
Quantity sumOverItems(const QList<PayrollItem> &items, PayrollItemType type, const PayrollAmountMap &amounts,
                      bool specialOnly)
{
    Quantity sum;
    for (const PayrollItem &item : items) {
        if (item.itemType != type)
            continue;
        // The personal tax item is left out even if it is marked as a special deduction, otherwise
        // the tax would lower its own base.
        if (specialOnly && (!item.specialDeduction || item.itemKey == QLatin1String(kPersonalTaxKey)))
            continue;
        sum += toQuantity(amounts.valueOr0(item.itemKey));
    }
    return sum;
}

// Stands in for an employee without stored adjustments: identity and month are filled in, the
// amounts keep the defaults of the type.
TaxAdjustment zeroTaxAdjustment(const PayrollRecord &record, const QString &month)
{
    TaxAdjustment adjustment;
    adjustment.employeeId = record.employeeId;
    adjustment.employeeName = record.employeeName;
    adjustment.deptName = record.deptName;
    adjustment.payrollMonth = month;
    return adjustment;
}

}  // namespace

// Looks the employee up through the month's index, whose positions must match the month's list.
// Without a stored adjustment it returns a zero one, named from the cached record or "-" when
// there is none either, so callers need no missing case.
TaxAdjustment PayrollPageState::taxAdjustmentFor(qint64 employeeId, const QString &month) const
{
    const auto adjustments = m_adjustmentsByMonthIndex.constFind(month);
    if (adjustments != m_adjustmentsByMonthIndex.cend()) {
        const auto found = adjustments->constFind(employeeId);
        if (found != adjustments->cend())
            return m_taxAdjustmentsByMonth.value(month).at(*found);
    }
    PayrollRecord named;
    named.employeeId = employeeId;
    named.employeeName = QStringLiteral("-");
    named.deptName = QStringLiteral("-");
    const auto records = m_recordsByMonthIndex.constFind(month);
    if (records != m_recordsByMonthIndex.cend()) {
        const auto found = records->constFind(employeeId);
        if (found != records->cend())
            named = m_recordsByMonth.value(month).at(*found);
    }
    return zeroTaxAdjustment(named, month);
}

// Walks the months in order and carries the running totals along, so each month's tax depends on
// the ones before. With 20,000 income and 2,000 special deductions a month, taxable grows by
// 13,000: January 390, February 780 − 390 = 390, March 39,000 × 10% − 2,520 − 780 = 600.
QList<MonthlyTaxLine> PayrollPageState::computeEmployeeTaxLines(qint64 employeeId) const
{
    QList<MonthlyTaxLine> lines;
    Quantity income, legal, special, additional, other, paid;
    const QStringList months = yearToDateMonths();
    const bool lockedStoredTax = !sheetEditable() && sheetHasPersonalTax();
    for (const QString &month : months) {
        const bool selected = month == m_selectedMonth;
        // The selected month is read from the sheet's own rows, the earlier ones from the year's
        // cache. The pointer refers into those lists, which nothing here changes.
        const PayrollRecord *record = nullptr;
        if (selected) {
            const auto found = m_recordIndex.constFind(employeeId);
            if (found != m_recordIndex.cend())
                record = &m_records.at(*found);
        } else {
            const auto index = m_recordsByMonthIndex.constFind(month);
            if (index != m_recordsByMonthIndex.cend()) {
                const auto found = index->constFind(employeeId);
                if (found != index->cend())
                    record = &m_recordsByMonth.find(month)->at(*found);
            }
        }
        // A month without a record adds nothing, neither the 5,000 legal deduction nor initial
        // values stored for it. Someone whose first record is in March has 5,000 deducted by then,
        // not 15,000.
        if (!record)
            continue;
        const TaxAdjustment adjustment = taxAdjustmentFor(employeeId, month);
        PayrollAmountMap gross = record->grossValues;
        PayrollAmountMap deductions = record->deductionValues;
        Quantity monthAdditional = toQuantity(adjustment.additionalDeduction);
        Quantity monthOther = toQuantity(adjustment.otherDeduction);
        // Unsaved input replaces the stored amounts of the selected month only. Where the cells
        // give no readable amount, the stored value stays in use.
        if (selected) {
            if (const auto edited = readEditedAmounts(*record, PayrollItemType::gross))
                gross = *edited;
            if (const auto edited = readEditedAmounts(*record, PayrollItemType::deduction))
                deductions = *edited;
            // Tax cells filled for another month do not speak for this one.
            if (m_taxCellsMonth == m_selectedMonth) {
                if (const auto typed = parseAmountText(taxCellText(taxCellKey(employeeId, QStringLiteral("additional")))))
                    monthAdditional = *typed;
                if (const auto typed = parseAmountText(taxCellText(taxCellKey(employeeId, QStringLiteral("other")))))
                    monthOther = *typed;
            }
        }
        // The new totals stay in locals until all conversions to cents have passed, so an overflow
        // on the way leaves the running totals as the last good month left them.
        try {
            const Quantity monthIncome = sumOverItems(m_items, PayrollItemType::gross, gross, false);
            const Quantity monthSpecial = sumOverItems(m_items, PayrollItemType::deduction, deductions, true);
            // Initial values enter in the month they are stored for and are carried on from there,
            // so they also count in the later months of the walk.
            Quantity nextIncome = income + toQuantity(adjustment.initialCumulativeIncome) + monthIncome;
            Quantity nextLegal = legal + toQuantity(adjustment.initialCumulativeLegalDeduction)
                                 + Quantity{kMonthlyLegalDeductionYuan, 0};
            Quantity nextSpecial = special + toQuantity(adjustment.initialCumulativeSpecialDeduction) + monthSpecial;
            Quantity nextAdditional =
                additional + toQuantity(adjustment.initialCumulativeAdditionalDeduction) + monthAdditional;
            Quantity nextOther = other + toQuantity(adjustment.initialCumulativeOtherDeduction) + monthOther;
            Quantity nextPaid = paid + toQuantity(adjustment.initialCumulativeTaxPaid);
            Quantity taxable = nextIncome + -nextLegal + -nextSpecial + -nextAdditional + -nextOther;
            // Only the taxable amount is cut at zero, the totals keep the excess deduction. Income
            // of 3,000 in January and 9,000 in February gives 0, then 12,000 − 10,000 = 2,000
            // taxable and a tax of 60.
            if (!taxable.isPositive())
                taxable = Quantity{};
            const Money payable = centsOf(cumulativeWithholdingTax(taxable));
            // Too much already paid gives no negative tax but stays in the paid total and lowers
            // later months. With 600 payable and 750 paid this month is 0; if 900 is payable next
            // month, 150 is withheld.
            Money monthTax = centsOf(toQuantity(payable) + -nextPaid);
            if (!(monthTax > Money()))
                monthTax = Money();
            // A submitted or approved month withholds the tax stored with it, as its sheet and
            // export show it, whatever the year to date gives now.
            if (selected && lockedStoredTax)
                if (const std::optional<Money> stored = record->deductionValues.find(QLatin1String(kPersonalTaxKey)))
                    monthTax = *stored;
            MonthlyTaxLine line;
            line.employeeId = employeeId;
            line.employeeName = record->employeeName;
            line.deptName = record->deptName;
            line.payrollMonth = month;
            line.monthIncome = centsOf(monthIncome);
            line.monthLegalDeduction = Money::fromYuan(kMonthlyLegalDeductionYuan);
            line.monthSpecialDeduction = centsOf(monthSpecial);
            line.cumulativeIncome = centsOf(nextIncome);
            line.cumulativeLegalDeduction = centsOf(nextLegal);
            line.cumulativeSpecialDeduction = centsOf(nextSpecial);
            line.cumulativeAdditionalDeduction = centsOf(nextAdditional);
            line.cumulativeOtherDeduction = centsOf(nextOther);
            line.taxableIncome = centsOf(taxable);
            line.cumulativeTaxPayable = payable;
            // What was paid before this month, initial values included; this month's own tax is
            // not in it.
            line.cumulativeTaxPaid = centsOf(nextPaid);
            line.monthTax = monthTax;
            lines.append(line);
            income = nextIncome;
            legal = nextLegal;
            special = nextSpecial;
            additional = nextAdditional;
            other = nextOther;
            // The tax just worked out counts as paid for the following months. Earlier months
            // therefore contribute their computed tax, not the amount in their stored personal tax
            // item.
            paid = nextPaid + toQuantity(monthTax);
        } catch (const MoneyOverflow &) {
            // Sums beyond the range give no line for the month; the employee's later months go on.
            continue;
        }
    }
    return lines;
}

// The whole year is computed for each employee because the selected month needs the totals before
// it; only that month's line is kept. An employee whose month overflowed has no line.
QList<MonthlyTaxLine> PayrollPageState::computeTaxLinesForMonth() const
{
    QList<MonthlyTaxLine> lines;
    for (const PayrollRecord &record : m_records) {
        const QList<MonthlyTaxLine> employeeLines = computeEmployeeTaxLines(record.employeeId);
        for (const MonthlyTaxLine &line : employeeLines)
            if (line.payrollMonth == m_selectedMonth)
                lines.append(line);
    }
    // A stable sort leaves employees with equal department and name in sheet order.
    std::stable_sort(lines.begin(), lines.end(), [](const MonthlyTaxLine &a, const MonthlyTaxLine &b) {
        if (a.deptName != b.deptName)
            return a.deptName < b.deptName;
        return a.employeeName < b.employeeName;
    });
    return lines;
}

// Each month of the year to date must have a key in both caches, where an empty list is enough,
// and the versions noted at the read must still be fresh. A single missing month would leave a gap
// in the cumulative sums.
bool PayrollPageState::isYearToDateCached() const
{
    const QStringList months = yearToDateMonths();
    return std::all_of(months.cbegin(), months.cend(),
                       [this](const QString &month) {
                           return m_recordsByMonth.contains(month) && m_taxAdjustmentsByMonth.contains(month);
                       })
           && m_monthVersions.cacheFreshFor(m_selectedMonth, months);
}

// Writes the computed tax into the sheet's cells, for one employee or all, and returns whether any
// text changed. It does not mark the sheet as unsaved; that is left to the caller.
bool PayrollPageState::applyComputedPersonalTax(std::optional<qint64> onlyEmployee)
{
    // A submitted or approved sheet shows, exports and keeps the tax stored with it: the figure
    // approved is itself an input, whatever the year to date says now.
    if (!sheetEditable() || !isYearToDateCached())
        return false;
    const QList<PayrollItem> deductions = deductionItems();
    const auto target = std::find_if(deductions.cbegin(), deductions.cend(), [](const PayrollItem &item) {
        return item.itemKey == QLatin1String(kPersonalTaxKey);
    });
    if (target == deductions.cend())
        return false;
    bool anyChanged = false;
    QList<MonthlyTaxLine> lines;
    if (onlyEmployee) {
        for (const MonthlyTaxLine &line : computeEmployeeTaxLines(*onlyEmployee))
            if (line.payrollMonth == m_selectedMonth)
                lines.append(line);
    } else {
        lines = computeTaxLinesForMonth();
    }
    for (const MonthlyTaxLine &line : std::as_const(lines)) {
        const auto cell = m_sheetCells.find(payrollAmountCellKey(line.employeeId, target->itemType, target->itemKey));
        if (cell == m_sheetCells.end())
            continue;
        const QString text = formatCellAmount(line.monthTax);
        // Comparing the formatted text keeps a recompute with the same result from counting as an
        // edit.
        if (cell->second.text == text)
            continue;
        cell->second.setText(text);
        anyChanged = true;
    }
    return anyChanged;
}

bool PayrollPageState::sheetHasPersonalTax() const
{
    const QList<PayrollItem> deductions = deductionItems();
    return std::any_of(deductions.cbegin(), deductions.cend(), [](const PayrollItem &item) {
        return item.itemKey == QLatin1String(kPersonalTaxKey);
    });
}

// A sheet without the personal tax item needs no year to date, so nothing can stand in its way.
// Otherwise the cache must be complete and no read may be running.
bool PayrollPageState::personalTaxComputable() const
{
    return !sheetHasPersonalTax() || (!m_loadingTaxData && isYearToDateCached());
}

void PayrollPageState::recomputePersonalTaxOfSheet()
{
    // What the cells show is what a save sends: a tax that differs from the stored one is unsaved.
    if (applyComputedPersonalTax() && sheetEditable())
        m_sheetDirty = true;
}

// Works on a copy of the month's list, so the zero rows added for employees without adjustments
// reach the cells but not the cache.
void PayrollPageState::refillTaxCellsFromCache()
{
    QList<TaxAdjustment> adjustments = m_taxAdjustmentsByMonth.value(m_selectedMonth);
    const QHash<qint64, int> index = m_adjustmentsByMonthIndex.value(m_selectedMonth);
    for (const PayrollRecord &row : m_records)
        if (!index.contains(row.employeeId))
            adjustments.append(zeroTaxAdjustment(row, m_selectedMonth));
    fillTaxAdjustmentCells(adjustments, m_selectedMonth);
}

// Brings the year to date and the sheet's tax up to date, from the cache when it is fresh or by a
// new read. With force set, a read is made even after waiting for another run to end.
QCoro::Task<> PayrollPageState::runPayrollRecomputeOnce(bool showLoading, bool force)
{
    QPointer<PayrollPageState> self(this);
    // After the wait the cache is checked again, so an unforced caller normally uses what the
    // other run has just read.
    if (QPointer<PayrollPendingRun> pending = m_pendingRecompute) {
        co_await qCoro(pending.data(), &PayrollPendingRun::finished);
        if (!self)
            co_return;
    }
    if (!force && isYearToDateCached()) {
        // Cells already filled for this month are left alone, since they may hold unsaved input.
        if (m_taxCellsMonth != m_selectedMonth)
            refillTaxCellsFromCache();
        recomputePersonalTaxOfSheet();
        Q_EMIT changed();
        co_return;
    }
    // Not a child of the page: a run that waits for this one hears its end even when the page
    // went meanwhile.
    auto *token = new PayrollPendingRun();
    m_pendingRecompute = token;
    std::exception_ptr failure;
    try {
        co_await loadYearToDateTaxData(showLoading);
    } catch (...) {
        // The failure is held back so that the token is finished on every path; a waiting run
        // would otherwise never resume.
        failure = std::current_exception();
    }
    token->finish();
    token->deleteLater();
    if (!self)
        co_return;
    // A waiter woken by finish() may already have put its own token here, and that one must stay.
    if (m_pendingRecompute == token)
        m_pendingRecompute.clear();
    if (failure)
        std::rethrow_exception(failure);
}

// Forces a fresh read with the loading state shown; ignored while a read is running or outside the
// management tab.
QCoro::Task<> PayrollPageState::retryYearToDateRead()
{
    if (m_loadingTaxData || !isPayrollManagementTab())
        co_return;
    co_await runPayrollRecomputeOnce(true, true);
}

// Returns true when a write may go on with a freshly computed tax. Otherwise it shows the given
// refusal, with the read error added if there is one, and returns false.
QCoro::Task<bool> PayrollPageState::readYearToDateFirst(const QString &refusal)
{
    QPointer<PayrollPageState> self(this);
    // The months before may have been saved by anyone since the cache was read: the tax written
    // comes from a read made now.
    if (sheetHasPersonalTax()) {
        // An error left from an earlier read would refuse the write even if this read succeeds.
        m_yearToDateError.reset();
        try {
            co_await runPayrollRecomputeOnce(false, true);
        } catch (...) {
            // Told below: the tax cannot be computed.
        }
        if (!self)
            co_return false;
    }
    if (!m_yearToDateError && personalTaxComputable())
        co_return true;
    QString text = refusal;
    if (m_yearToDateError)
        text += QStringLiteral("（个税数据读取失败：") + *m_yearToDateError + QStringLiteral("）");
    showPayrollMessage(text + QStringLiteral("。请点击“重新读取个税数据”，已填写的内容会保留"), true);
    co_return false;
}

// Reads the records and adjustments of the months, replaces both caches and refills the selected
// month's cells. Month and rows are copied first because the user may select another month during
// the wait.
QCoro::Task<> PayrollPageState::loadYearToDateTaxData(bool showLoading)
{
    QPointer<PayrollPageState> self(this);
    const QString month = m_selectedMonth;
    const QList<PayrollRecord> rows = m_records;
    const QStringList months = payrollMonthOptions(month);
    const PayrollRepositoryPtr repository = m_inputs.repository;
    // Both marks are taken before the requests start, so a change made while the answers are on
    // their way is not mistaken for one the read has seen.
    PayrollMonthVersions::Seen seen = m_monthVersions.seen(months);
    const std::shared_ptr<kestrin::backend::ChangeLedger> changes = repository->changes();
    const quint64 begunAt = changes->readBegins();
    m_loadingTaxData = true;
    if (showLoading)
        Q_EMIT changed();
    try {
        auto [recordBatch, adjustmentBatch] = co_await bothOfPayroll(repository->fetchRecordsForMonths(months),
                                                                     repository->fetchTaxAdjustmentsForMonths(months));
        // The month's adjustments as stored show whether a tax save whose answer was lost went through.
        changes->settle(payrollTaxKey(month), begunAt);
        if (!self)
            co_return;
        QMap<QString, QList<PayrollRecord>> recordCache;
        for (auto &[batchMonth, list] : recordBatch)
            recordCache.insert(batchMonth, std::move(list));
        QMap<QString, QList<TaxAdjustment>> adjustmentCache;
        for (auto &[batchMonth, list] : adjustmentBatch)
            adjustmentCache.insert(batchMonth, std::move(list));
        // The sheet's rows replace the records read for this month, so the cache agrees with what
        // the page shows.
        recordCache.insert(month, rows);
        // The subscript creates an empty list when nothing is stored for the month, which the
        // cache check needs as a key.
        QList<TaxAdjustment> &monthAdjustments = adjustmentCache[month];
        QSet<qint64> adjusted;
        for (const TaxAdjustment &adjustment : monthAdjustments)
            adjusted.insert(adjustment.employeeId);
        for (const PayrollRecord &row : rows)
            if (!adjusted.contains(row.employeeId)) {
                monthAdjustments.append(zeroTaxAdjustment(row, month));
                // Noting the employee here keeps a second row with the same id from adding another
                // zero adjustment.
                adjusted.insert(row.employeeId);
            }
        setCaches(std::move(recordCache), std::move(adjustmentCache));
        // Must come before the recompute below, which does nothing unless the cache counts as
        // fresh.
        m_monthVersions.cacheRead(std::move(seen));
        m_yearToDateError.reset();
        // If another month was selected meanwhile, the caches are still kept but its cells are not
        // touched.
        if (m_selectedMonth == month) {
            // What the user typed into the tax cells stays over the values read.
            PayrollCellMap typed;
            if (m_taxDirty)
                typed = m_taxCells;
            // Filling comes first and the typed cells go over it, then the tax is recomputed,
            // since it reads these cells.
            fillTaxAdjustmentCells(m_taxAdjustmentsByMonth.value(month), month);
            for (const auto &[key, cell] : typed)
                m_taxCells[key] = cell;
            recomputePersonalTaxOfSheet();
        }
    } catch (const std::exception &error) {
        if (!self)
            co_return;
        // The old caches stay as they were. The kept text is what readYearToDateFirst checks and
        // adds to its refusal, as the error does not travel on to the caller.
        m_yearToDateError = kestrin::backend::userErrorText(error);
        showPayrollMessage(*m_yearToDateError, true);
    }
    // Reached after success and failure alike; left set, the flag would block further retries and
    // keep the tax from counting as computable.
    m_loadingTaxData = false;
    Q_EMIT changed();
}

}  // namespace kestrin::finance
