/*
 * Holds the payroll page's records, editable cell texts and per-month caches, and emits a change
 * signal after edits and loads. A load fetches items and records, fills the cells and keeps an
 * untouched copy for discarding edits. Edits go into cells addressed by text keys, set the unsaved
 * flags and may recompute personal tax. Each record list has an index from employee to position,
 * so lists are replaced through the setters that rebuild it. Loads overlap safely only through a
 * generation counter, which lets the newest one alone update the page.
 */
#include "app/finance/payroll/payroll_page_state.h"

#include "app/backend/change_ledger.h"
#include "app/backend/user_error_text.h"
#include "app/finance/payroll/payroll_concurrent.h"
#include "app/finance/payroll/payroll_months.h"
#include "app/ui/format/clock.h"

namespace kestrin::finance {

QString payrollAmountCellKey(qint64 employeeId, PayrollItemType type, const QString &itemKey)
{
    return QString::number(employeeId) + QLatin1Char(':') + payrollItemTypeName(type) + QLatin1Char(':') + itemKey;
}

QString cashCellKey(qint64 employeeId)
{
    return QString::number(employeeId) + QStringLiteral(":cash");
}

QString remarkCellKey(qint64 employeeId)
{
    return QString::number(employeeId) + QStringLiteral(":remark");
}

// Reads the number before the first colon, so "7:cash" gives 7. A key without a colon would be
// parsed whole, which is why the colon is checked separately; "x:cash" gives none.
std::optional<qint64> employeeOfCellKey(const QString &key)
{
    bool ok = false;
    const qint64 id = QStringView(key).left(key.indexOf(QLatin1Char(':'))).toLongLong(&ok);
    return ok && key.contains(QLatin1Char(':')) ? std::optional(id) : std::nullopt;
}

QString taxCellKey(qint64 employeeId, const QString &kind)
{
    return QString::number(employeeId) + QStringLiteral(":tax:") + kind;
}

PayrollPageState::PayrollPageState(PayrollPageInputs inputs, QObject *parent)
    : QObject(parent), m_inputs(std::move(inputs))
{
    if (m_inputs.repository) {
        m_inputs.repository->setChangeOwner(this);
        // Ledger changes are passed on as the page's own change signal, so listeners to the page
        // also learn of them.
        connect(m_inputs.repository->changes().get(), &kestrin::backend::ChangeLedger::changed, this,
                &PayrollPageState::changed);
    }
}

QString PayrollPageState::submissionHeldText() const
{
    return m_inputs.repository ? m_inputs.repository->changes()->heldText(payrollSubmitKey(m_selectedMonth)) : QString();
}

PayrollPageState::~PayrollPageState() = default;

void PayrollPageState::start()
{
    m_selectedMonth = formatPayrollMonth(kestrin::ui::currentDateTime().date());
    m_viewTab = m_inputs.initialView.value_or(canManagePayroll() ? PayrollViewTab::management : PayrollViewTab::self);
    // Permission outranks the requested initial view: asking for management without the right
    // still opens the personal view.
    if (!canManagePayroll())
        m_viewTab = PayrollViewTab::self;
    loadPayrollSheet();
}

bool PayrollPageState::canManagePayroll() const
{
    return !m_inputs.personalOnly
           && kestrin::backend::hasPermission(m_inputs.user, QString::fromLatin1(kManagePayrollPermission));
}

QStringList PayrollPageState::yearToDateMonths() const
{
    return payrollMonthOptions(m_selectedMonth);
}

QList<PayrollItem> PayrollPageState::deductionItems() const
{
    QList<PayrollItem> found;
    for (const PayrollItem &item : m_items)
        if (item.itemType == PayrollItemType::deduction)
            found.append(item);
    return found;
}

QString PayrollPageState::sheetCellText(const QString &key) const
{
    // Looks up without inserting, so reading an unknown key gives empty text and leaves the map
    // unchanged.
    const auto it = m_sheetCells.find(key);
    return it == m_sheetCells.end() ? QString() : it->second.text;
}

QString PayrollPageState::taxCellText(const QString &key) const
{
    const auto it = m_taxCells.find(key);
    return it == m_taxCells.end() ? QString() : it->second.text;
}

void PayrollPageState::editSheetCell(const QString &key, const QString &text)
{
    m_sheetCells[key].setText(text);
    onSheetCellChanged(employeeOfCellKey(key));
}

void PayrollPageState::editTaxCell(qint64 employeeId, const QString &kind, const QString &text)
{
    taxCellFor(employeeId, kind).setText(text);
    onTaxCellChanged(employeeId);
}

void PayrollPageState::setKeyword(const QString &keyword)
{
    m_keyword = keyword;
    Q_EMIT changed();
}

void PayrollPageState::onSheetCellChanged(std::optional<qint64> employeeId)
{
    // The tax is recomputed only while the year-to-date figures are cached; otherwise the edit
    // just marks the sheet as unsaved.
    if (isYearToDateCached())
        applyComputedPersonalTax(employeeId);
    m_sheetDirty = true;
    Q_EMIT changed();
}

void PayrollPageState::onTaxCellChanged(qint64 employeeId)
{
    const bool taxCellsChanged = applyComputedPersonalTax(employeeId);
    m_taxDirty = true;
    // Recomputing writes into the sheet's tax cells, so one tax edit can leave both the tax data
    // and the sheet unsaved.
    if (taxCellsChanged)
        m_sheetDirty = true;
    Q_EMIT changed();
}

// An empty result means no objection. The first failing check supplies the text, so a running save
// is reported before a changed month, and that before a sheet that is no longer editable.
QString PayrollPageState::askedActionRefusal(const QString &month, const QString &notDone, bool needsTaxData) const
{
    if (monthLocked())
        return QStringLiteral("工资表正在保存，") + notDone + QStringLiteral("，请在保存完成后重新操作");
    if (month != m_selectedMonth)
        return QStringLiteral("月份已切换到 ") + m_selectedMonth + QStringLiteral("，") + notDone
               + QStringLiteral("，请重新操作");
    if (!sheetEditable())
        return QStringLiteral("工资表已不可编辑，") + notDone;
    if (needsTaxData && !taxDataReady())
        return (m_loadingTaxData ? QStringLiteral("个税数据正在读取，") : QStringLiteral("工资表已重新加载，")) + notDone
               + QStringLiteral("，请重新操作");
    return QString();
}

void PayrollPageState::showPayrollMessage(const QString &text, bool isError)
{
    Q_EMIT message(text, isError);
}

void PayrollPageState::setSelectedMonth(const QString &month)
{
    m_selectedMonth = month;
    // Tax cell keys carry no month, so texts left from the old month would be taken for the new
    // one's.
    m_taxCells.clear();
    m_taxCellsMonth.clear();
}

void PayrollPageState::discardEdits()
{
    // Records go back to the loaded copy first, because the cells are then refilled from them. The
    // month's cached adjustments and their index are dropped together so that neither refers to
    // the other's old contents.
    setRecords(m_loadedRecords);
    fillPayrollSheetCells(m_records, m_items);
    m_taxCells.clear();
    m_taxCellsMonth.clear();
    m_taxAdjustmentsByMonth.remove(m_selectedMonth);
    m_adjustmentsByMonthIndex.remove(m_selectedMonth);
    m_sheetDirty = false;
    m_taxDirty = false;
}

void PayrollPageState::setFlag(bool &flag, bool value)
{
    flag = value;
    Q_EMIT changed();
}

std::optional<PayrollAmountMap> PayrollPageState::readEditedAmounts(const PayrollRecord &record,
                                                                    PayrollItemType type) const
{
    PayrollAmountMap amounts;
    for (const PayrollItem &item : m_items) {
        if (item.itemType != type)
            continue;
        const std::optional<Quantity> typed =
            parseAmountText(sheetCellText(payrollAmountCellKey(record.employeeId, type, item.itemKey)));
        // One unreadable amount rejects the whole set, so the caller never gets a partial map.
        if (!typed)
            return std::nullopt;
        const std::optional<Money> amount = roundAmountToCents(*typed);
        // The sign is tested after rounding to cents. A negative deduction is refused, while a
        // negative gross amount is accepted.
        if (!amount || (type == PayrollItemType::deduction && amount->isNegative()))
            return std::nullopt;
        amounts.set(item.itemKey, *amount);
    }
    return amounts;
}

void PayrollPageState::setRecords(QList<PayrollRecord> records)
{
    m_records = std::move(records);
    m_recordIndex.clear();
    // If an employee appears twice, the first row wins, here and in the monthly indexes.
    for (int i = 0; i < m_records.size(); ++i)
        if (!m_recordIndex.contains(m_records[i].employeeId))
            m_recordIndex.insert(m_records[i].employeeId, i);
}

void PayrollPageState::setCaches(QMap<QString, QList<PayrollRecord>> records,
                                 QMap<QString, QList<TaxAdjustment>> adjustments)
{
    m_recordsByMonth = std::move(records);
    m_recordsByMonthIndex.clear();
    for (auto it = m_recordsByMonth.cbegin(); it != m_recordsByMonth.cend(); ++it) {
        QHash<qint64, int> &index = m_recordsByMonthIndex[it.key()];
        for (int i = 0; i < it.value().size(); ++i)
            if (!index.contains(it.value()[i].employeeId))
                index.insert(it.value()[i].employeeId, i);
    }
    m_taxAdjustmentsByMonth.clear();
    m_adjustmentsByMonthIndex.clear();
    for (auto it = adjustments.begin(); it != adjustments.end(); ++it)
        setMonthAdjustments(it.key(), std::move(it.value()));
}

void PayrollPageState::setMonthAdjustments(const QString &month, QList<TaxAdjustment> adjustments)
{
    // The index is built before the list is moved into the cache; after the move there would be
    // nothing to count.
    QHash<qint64, int> &index = m_adjustmentsByMonthIndex[month];
    index.clear();
    for (int i = 0; i < adjustments.size(); ++i)
        if (!index.contains(adjustments[i].employeeId))
            index.insert(adjustments[i].employeeId, i);
    m_taxAdjustmentsByMonth.insert(month, std::move(adjustments));
}

void PayrollPageState::fillPayrollSheetCells(const QList<PayrollRecord> &records, const QList<PayrollItem> &items)
{
    m_sheetCells.clear();
    for (const PayrollRecord &record : records) {
        for (const PayrollItem &item : items) {
            const PayrollAmountMap &values =
                item.itemType == PayrollItemType::gross ? record.grossValues : record.deductionValues;
            // An item the record has no value for still gets a cell, filled from zero.
            m_sheetCells[payrollAmountCellKey(record.employeeId, item.itemType, item.itemKey)].text =
                formatCellAmount(values.valueOr0(item.itemKey));
        }
        m_sheetCells[cashCellKey(record.employeeId)].text = formatCellAmount(record.cashPayment);
        m_sheetCells[remarkCellKey(record.employeeId)].text = record.remark.value_or(QString());
    }
}

void PayrollPageState::fillTaxAdjustmentCells(const QList<TaxAdjustment> &adjustments, const QString &month)
{
    m_taxCells.clear();
    m_taxCellsMonth = month;
    for (const TaxAdjustment &adjustment : adjustments) {
        m_taxCells[taxCellKey(adjustment.employeeId, QStringLiteral("additional"))].text =
            formatCellAmount(adjustment.additionalDeduction);
        m_taxCells[taxCellKey(adjustment.employeeId, QStringLiteral("other"))].text =
            formatCellAmount(adjustment.otherDeduction);
    }
}

void PayrollPageState::replaceRowsKeepingEdits(QList<PayrollRecord> rows)
{
    // Rows that stay keep their typed texts; new rows get cells from their values.
    PayrollCellMap kept;
    QSet<qint64> staying;
    for (const PayrollRecord &row : rows)
        staying.insert(row.employeeId);
    for (auto &[key, cell] : m_sheetCells) {
        const qint64 employeeId = key.section(QLatin1Char(':'), 0, 0).toLongLong();
        // A cell is kept only if its employee is in both the new rows and the current ones, so
        // leftover cells of someone not on the sheet are not revived.
        if (staying.contains(employeeId) && m_recordIndex.contains(employeeId))
            kept.emplace(key, cell);
    }
    fillPayrollSheetCells(rows, m_items);
    for (auto &[key, cell] : kept)
        m_sheetCells[key] = cell;
    // Must come last, since the loop above needs the index of the old rows.
    setRecords(std::move(rows));
}

QCoro::Task<bool> PayrollPageState::loadPayrollSheet(bool showLoading, bool recompute)
{
    QPointer<PayrollPageState> self(this);
    // Each load takes a new number. If load 2 starts while load 1 waits, load 1 finds 1 != 2 on
    // return and leaves the page untouched.
    const quint64 generation = ++m_loadGeneration;
    if (showLoading)
        m_loading = true;
    m_loadError.reset();
    Q_EMIT changed();
    // Repository, ledger and month are held locally because the page may be destroyed or change
    // month during the wait.
    const PayrollRepositoryPtr repository = m_inputs.repository;
    const bool management = m_viewTab == PayrollViewTab::management;
    const std::shared_ptr<kestrin::backend::ChangeLedger> changes = repository->changes();
    const QString month = m_selectedMonth;
    // Taken before the fetch starts, so the ledger can tell which changes came before this read.
    const quint64 begunAt = changes->readBegins();
    try {
        if (management) {
            auto [items, sheet] = co_await bothOfPayroll(repository->fetchSheetItems(), repository->fetchSheet(month));
            // The sheet as stored shows whether a submission or a save whose answer was lost went through.
            changes->settle(payrollSubmitKey(month), begunAt);
            // Settling uses only local values and precedes the staleness check, so a superseded
            // load, or one whose page is gone, still passes on what it learned.
            changes->settle(payrollSheetKey(month), begunAt);
            if (!self || generation != m_loadGeneration)
                co_return false;
            m_items = std::move(items);
            fillPayrollSheetCells(sheet.records, m_items);
            m_sheetSummary = sheet.summary;
            // Copied before the next line moves the records away; this copy is what discarding
            // edits restores.
            m_loadedRecords = sheet.records;
            setRecords(std::move(sheet.records));
            m_myHistory.clear();
        } else {
            auto [items, history] =
                co_await bothOfPayroll(repository->fetchSheetItems(), repository->fetchMyPayrollHistory());
            if (!self || generation != m_loadGeneration)
                co_return false;
            m_items = std::move(items);
            m_myHistory = std::move(history);
            m_sheetSummary.reset();
            m_loadedRecords.clear();
            setRecords({});
        }
        // Reached only on success, so a failed load keeps the unsaved flags along with the records
        // and cells.
        m_sheetDirty = false;
        m_taxDirty = false;
    } catch (const std::exception &error) {
        if (!self || generation != m_loadGeneration)
            co_return false;
        m_loadError = kestrin::backend::userErrorText(error);
    }
    // The latest load to start is the only one that still writes, so no other load is running.
    m_loading = false;
    const bool loaded = !m_loadError;
    Q_EMIT changed();
    // Not awaited: the load reports its result without waiting for the recomputation to finish.
    if (management && recompute && loaded)
        runPayrollRecomputeOnce();
    co_return loaded;
}

}  // namespace kestrin::finance
