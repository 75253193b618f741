// Saving the payroll sheet and its tax data, and submitting the sheet for approval.
#include "app/finance/payroll/payroll_page_state.h"

#include "app/backend/answer_lost.h"
#include "app/backend/change_ledger.h"
#include "app/backend/user_error_text.h"
#include "app/finance/shared/text_limits.h"
#include "app/ui/controls/text_length_limit.h"

#include <algorithm>

namespace kestrin::finance {

namespace {

// These texts are UTF-8 literals and must be turned into a QString with fromUtf8; read as Latin-1
// the Chinese would be garbled.
const char *const kSheetAmountsInvalid = "请检查工资金额；扣除项目和现金发放不能小于 0。";
const char *const kTaxDataNotRead = "个税数据未加载，无法保存";
const char *const kTaxDataNotReadForSubmission = "个税数据未加载，未提交审批";
const char *const kSaveDuringCopy = "正在复制上月工资，请在复制完成后再保存";
const char *const kSheetSaveUnansweredNotSaved
    = "保存工资表未收到答复，已核对：工资表未保存。填写的内容已保留，请重新保存";
const char *const kSheetSaveUnansweredUnchecked
    = "保存工资表未收到答复，结果未知，核对失败。填写的内容已保留，请点击“重新核对”核对后再操作";
const char *const kSheetRecheckWritten = "已核对：工资表已保存";
const char *const kSheetRecheckWrittenEditedSince = "已核对：上次保存的工资表已写入。之后填写的内容已保留，请点击“保存”";
const char *const kTaxRecheckWritten = "已核对：个税数据已保存。工资表尚未保存，填写的内容已保留，请点击“保存”";
const char *const kTaxSaveUnansweredNotSaved
    = "保存个税数据未收到答复，已核对：个税数据未保存。填写的内容已保留，请重新保存";
const char *const kTaxSaveUnansweredUnchecked
    = "保存个税数据未收到答复，结果未知，核对失败。填写的内容已保留，请点击“重新核对”核对后再操作";
const char *const kSubmissionHeld = "提交审批结果未知，正在核对，请点击“刷新”核对审批状态后再操作";

// Whether the stored rows are the rows sent, every field the sheet could change.
bool storedRowsShow(const QList<PayrollRecordInput> &sent, const QList<PayrollRecord> &stored)
{
    // The loop looks only from the sent side. Without the count test, a stored sheet of 12 rows
    // would pass for a save of 10 that had removed two of them.
    if (sent.size() != stored.size())
        return false;
    for (const PayrollRecordInput &row : sent) {
        const auto found = std::find_if(stored.cbegin(), stored.cend(),
                                        [&row](const PayrollRecord &record) { return record.employeeId == row.employeeId; });
        if (found == stored.cend())
            return false;
        // The stored record is put in the shape of an input so that both sides go through the same
        // JSON writer. A missing remark becomes empty text, which is what an empty remark cell
        // sends.
        const PayrollRecordInput read{found->employeeId, found->cashPayment, found->remark.value_or(QString()),
                                      found->grossValues, found->deductionValues};
        if (!kestrin::backend::recordShows(payrollRecordInputToJson(row), payrollRecordInputToJson(read)))
            return false;
    }
    return true;
}

// Looks only from the sent side: stored adjustments of employees who were not sent do not count
// against the save, unlike the row check, which also compares the sizes.
bool storedAdjustmentsShow(const QList<TaxAdjustment> &sent, const QList<TaxAdjustment> &stored)
{
    for (const TaxAdjustment &adjustment : sent) {
        const auto found = std::find_if(stored.cbegin(), stored.cend(), [&adjustment](const TaxAdjustment &read) {
            return read.employeeId == adjustment.employeeId;
        });
        if (found == stored.cend()
            || !kestrin::backend::recordShows(taxAdjustmentToJson(adjustment), taxAdjustmentToJson(*found)))
            return false;
    }
    return true;
}

const char *const kSubmissionDuringSave = "工资表正在保存，未提交审批，请在保存完成后再提交";
const char *const kSubmissionUnanswered
    = "提交审批未收到答复，工资表可能已经提交。已重新加载工资表，请核对审批状态后再操作，避免重复提交";
const char *const kSubmissionUnansweredReloadFailed = "提交审批未收到答复，工资表可能已经提交。重新加载工资表失败，"
                                                      "请稍后刷新核对审批状态后再操作，避免重复提交";

// An empty result means the text is accepted; the callers take anything else as the reason to show
// beside the cell.
QString payrollCellProblem(const QString &text, ui::NumberSign sign)
{
    return ui::readNumberField(text, ui::NumberKind::amount, sign).problem;
}

}  // namespace

// Walks the rows in sheet order and, within a row, gross items, deductions, cash and remark, and
// returns the first cell with a problem. The result carries the cell's key for the signal and a
// message made of employee, column and problem.
std::optional<PayrollPageState::RefusedCell> PayrollPageState::firstRefusedSheetCell() const
{
    for (const PayrollRecord &record : m_records) {
        const auto refused = [&record](const QString &key, const QString &column,
                                       const QString &problem) -> std::optional<RefusedCell> {
            if (problem.isEmpty())
                return std::nullopt;
            return RefusedCell{key, record.employeeName + QLatin1Char(' ') + column + QStringLiteral("：") + problem};
        };
        for (const PayrollItemType type : {PayrollItemType::gross, PayrollItemType::deduction}) {
            // Gross amounts may be negative, for instance to take back an earlier payment, while
            // deductions and cash may not.
            const ui::NumberSign sign = type == PayrollItemType::gross ? ui::NumberSign::any : ui::NumberSign::nonNegative;
            for (const PayrollItem &item : m_items) {
                if (item.itemType != type)
                    continue;
                const QString key = payrollAmountCellKey(record.employeeId, type, item.itemKey);
                if (auto cell = refused(key, item.name, payrollCellProblem(sheetCellText(key), sign)))
                    return cell;
            }
        }
        const QString cash = cashCellKey(record.employeeId);
        if (auto cell = refused(cash, QStringLiteral("现金发放"),
                                payrollCellProblem(sheetCellText(cash), ui::NumberSign::nonNegative)))
            return cell;
        const QString remark = remarkCellKey(record.employeeId);
        if (auto cell = refused(remark, QStringLiteral("备注"), ui::textLengthProblem(sheetCellText(remark), kFinanceNoteTextMax)))
            return cell;
    }
    return std::nullopt;
}

std::optional<PayrollPageState::RefusedCell> PayrollPageState::firstRefusedTaxCell() const
{
    // The sheet's rows first (the grid's order), then any stored adjustment of no row.
    QList<QPair<qint64, QString>> employees;
    // Keeps an employee from being listed twice: the adjustments below cover the sheet's rows as
    // well, so without it each row's employee would come up again.
    QSet<qint64> listed;
    for (const PayrollRecord &record : m_records)
        if (!listed.contains(record.employeeId)) {
            listed.insert(record.employeeId);
            employees.append({record.employeeId, record.employeeName});
        }
    for (const TaxAdjustment &adjustment : adjustmentsCoveringRows())
        if (!listed.contains(adjustment.employeeId)) {
            listed.insert(adjustment.employeeId);
            employees.append({adjustment.employeeId, adjustment.employeeName});
        }
    for (const auto &[employeeId, name] : employees)
        for (const auto &[kind, column] : {std::pair{"additional", "专项附加扣除"}, std::pair{"other", "其他扣除"}}) {
            const QString key = taxCellKey(employeeId, QString::fromLatin1(kind));
            const QString problem = payrollCellProblem(taxCellText(key), ui::NumberSign::nonNegative);
            if (!problem.isEmpty())
                return RefusedCell{key, name + QLatin1Char(' ') + QString::fromUtf8(column) + QStringLiteral("：") + problem};
        }
    return std::nullopt;
}

// Turns one row's cell texts into what the save sends, or gives nothing when a cell cannot be read
// or breaks a rule. It shows no message itself, so it can also serve the comparison in
// cellsReadAsSent.
std::optional<PayrollRecordInput> PayrollPageState::buildRecordInput(const PayrollRecord &record) const
{
    const std::optional<PayrollAmountMap> gross = readEditedAmounts(record, PayrollItemType::gross);
    const std::optional<PayrollAmountMap> deductions = readEditedAmounts(record, PayrollItemType::deduction);
    const std::optional<Quantity> cash = parseAmountText(sheetCellText(cashCellKey(record.employeeId)));
    if (!gross || !deductions || !cash || cash->compareTo(Quantity{}) < 0)
        return std::nullopt;
    const QString remark = sheetCellText(remarkCellKey(record.employeeId));
    if (!ui::textLengthProblem(remark, kFinanceNoteTextMax).isEmpty())
        return std::nullopt;  // refused at its cell, never cut
    try {
        // Cash is capped at the net salary. With gross 8000 and deductions 1500 the net is 6500: a
        // typed 7000 goes out as 6500, and 2000 goes out unchanged. When deductions exceed gross
        // the net counts as zero, so the cash sent is zero too.
        Money net = gross->sum() - deductions->sum();
        if (net.isNegative())
            net = Money();
        const Quantity paidInCash = cash->compareTo(toQuantity(net)) > 0 ? toQuantity(net) : *cash;
        const std::optional<Money> cashPayment = roundAmountToCents(paidInCash);
        if (!cashPayment)
            return std::nullopt;
        // The remark is trimmed only here, after the length test, so surrounding spaces count
        // towards the limit.
        return PayrollRecordInput{record.employeeId, *cashPayment, remark.trimmed(), *gross, *deductions};
    } catch (const kestrin::ui::MoneyOverflow &) {
        // Sums too large for Money refuse the row like a bad cell does. Each cell may read well on
        // its own, so the caller needs a message that names no cell.
        return std::nullopt;
    }
}

QList<TaxAdjustment> PayrollPageState::adjustmentsCoveringRows() const
{
    // Every row is covered: an employee added to the sheet has no stored adjustment yet.
    QList<TaxAdjustment> adjustments = m_taxAdjustmentsByMonth.value(m_selectedMonth);
    // The index of stored adjustments by employee gives the starting set, so a stored adjustment
    // is not overlaid by a blank one.
    const QHash<qint64, int> stored = m_adjustmentsByMonthIndex.value(m_selectedMonth);
    QSet<qint64> covered(stored.keyBegin(), stored.keyEnd());
    for (const PayrollRecord &row : m_records) {
        if (covered.contains(row.employeeId))
            continue;
        // Added at once, so a second row of the same employee does not bring a second adjustment.
        covered.insert(row.employeeId);
        TaxAdjustment added;
        added.employeeId = row.employeeId;
        added.employeeName = row.employeeName;
        added.deptName = row.deptName;
        added.payrollMonth = m_selectedMonth;
        adjustments.append(added);
    }
    return adjustments;
}

// Gives the month's adjustments with the two typed deductions read from their cells, or nothing if
// one of them is unreadable or negative. The initial cumulative figures are not typed here and go
// out as they were stored.
std::optional<QList<TaxAdjustment>> PayrollPageState::buildTaxAdjustmentInputs() const
{
    // Without the month's stored figures a row would go out with zeros over them.
    if (!taxDataReady())
        return std::nullopt;
    QList<TaxAdjustment> adjustments = adjustmentsCoveringRows();
    for (TaxAdjustment &adjustment : adjustments) {
        const auto read = [this, &adjustment](const char *kind) -> std::optional<Money> {
            const auto typed = parseAmountText(taxCellText(taxCellKey(adjustment.employeeId, QString::fromLatin1(kind))));
            if (!typed)
                return std::nullopt;
            // The sign is tested on the amount rounded to cents, which is the figure that is sent.
            const auto amount = roundAmountToCents(*typed);
            if (!amount || amount->isNegative())
                return std::nullopt;
            return amount;
        };
        const std::optional<Money> additional = read("additional");
        const std::optional<Money> other = read("other");
        if (!additional || !other)
            return std::nullopt;
        adjustment.additionalDeduction = *additional;
        adjustment.otherDeduction = *other;
    }
    return adjustments;
}

// The entry point for a save: it settles an earlier save of unknown outcome, then sends tax and
// sheet together or the sheet alone. True means nothing is left to save, which includes having had
// nothing to send; submitPayrollSheet relies on that.
QCoro::Task<bool> PayrollPageState::savePayrollChanges()
{
    // The save reloads the sheet, which would drop the copy when it lands.
    if (m_copyingPreviousMonth) {
        showPayrollMessage(QString::fromUtf8(kSaveDuringCopy), true);
        co_return false;
    }
    // The month's last save is held as unknown: it is checked first, else the send is refused.
    if (!m_recheckingSave && !uncheckedSaveMonth().isEmpty() && uncheckedSaveMonth() == m_selectedMonth) {
        QPointer<PayrollPageState> self(this);
        const bool known = co_await recheckLostSave();
        if (!self || !known)
            co_return false;
        // The recheck may have found the save stored and reloaded the sheet, in which case there
        // is nothing left to send.
        if (!m_sheetDirty && !m_taxDirty)
            co_return true;
    }
    // Tax is tested first because that path sends the sheet as well; the other way round, a page
    // with both changed would save only the sheet.
    if (m_taxDirty)
        co_return co_await savePayrollSheetAndTax();
    if (m_sheetDirty)
        co_return co_await savePayrollSheet();
    co_return true;
}

// All or nothing: the first row that cannot be read ends the build, so a partial sheet is not
// sent. The message names the cell and the signal carries its key.
std::optional<QList<PayrollRecordInput>> PayrollPageState::buildRecordInputs()
{
    QList<PayrollRecordInput> inputs;
    for (const PayrollRecord &record : m_records) {
        std::optional<PayrollRecordInput> input = buildRecordInput(record);
        if (!input) {
            if (const std::optional<RefusedCell> cell = firstRefusedSheetCell()) {
                showPayrollMessage(cell->message, true);
                Q_EMIT cellRefused(cell->cellKey);
            } else {
                // Reached when no single cell is at fault, for example when the row's amounts are
                // fine one by one but their sum overflows.
                showPayrollMessage(QString::fromUtf8(kSheetAmountsInvalid), true);
            }
            return std::nullopt;
        }
        inputs.append(std::move(*input));
    }
    return inputs;
}

QCoro::Task<bool> PayrollPageState::savePayrollSheet(bool showMessage)
{
    if (m_saving || m_records.isEmpty() || !sheetEditable())
        co_return false;
    QPointer<PayrollPageState> self(this);
    // Raised before the first wait, so a second press during the year-to-date read is turned away
    // by the test above.
    setFlag(m_saving, true);
    // The personal tax goes out as computed from the cells sent beside it and from a year to date
    // read after the last save of an earlier month, never as a stale text.
    const bool computable = co_await readYearToDateFirst(QString::fromUtf8(kTaxDataNotRead));
    if (!self)
        co_return false;
    std::optional<QList<PayrollRecordInput>> inputs;
    if (computable) {
        // The computed tax must be in the cells before the rows are built, because
        // buildRecordInputs reads the cell texts.
        applyComputedPersonalTax();
        inputs = buildRecordInputs();
    }
    if (!inputs) {
        setFlag(m_saving, false);
        co_return false;
    }
    // The saving flag is still up here; sendPayrollSheet lowers it when the save has ended.
    co_return co_await sendPayrollSheet(m_selectedMonth, std::move(*inputs), showMessage);
}

// Wraps a save so that the month is marked as written whether it succeeds or throws. A failed call
// may still have reached the backend, so figures read before it cannot be relied on. The exception
// goes on to the caller unchanged.
QCoro::Task<> PayrollPageState::savedMonth(QCoro::Task<> save, QString month)
{
    QPointer<PayrollPageState> self(this);
    try {
        co_await std::move(save);
    } catch (...) {
        if (self)
            m_monthVersions.written(month);
        throw;
    }
    if (self)
        m_monthVersions.written(month);
}

// Sends rows that are already built, so the cells may change meanwhile without altering what goes
// out. A lost answer is followed by a read of the stored sheet, and the result is then whatever
// that read shows.
QCoro::Task<bool> PayrollPageState::sendPayrollSheet(QString month, QList<PayrollRecordInput> inputs, bool showMessage)
{
    QPointer<PayrollPageState> self(this);
    setFlag(m_saving, true);
    const PayrollRepositoryPtr repository = m_inputs.repository;
    // The rows are moved into the request below; this copy is what the stored sheet is compared
    // with if the answer is lost.
    const QList<PayrollRecordInput> sent = inputs;
    bool saved = false;
    // Only a flag is set in the handler, because co_await is not allowed inside a catch block; the
    // check itself runs after it.
    bool answerLost = false;
    try {
        co_await savedMonth(repository->saveRecords(month, std::move(inputs)), month);
        saved = true;
    } catch (const std::exception &error) {
        if (!self)
            co_return false;
        answerLost = kestrin::backend::isAnswerLost(std::current_exception());
        if (!answerLost)
            showPayrollMessage(kestrin::backend::userErrorText(error), true);
    }
    if (!self)
        co_return false;
    if (answerLost) {
        saved = co_await checkLostSheetSave(month, sent);
        // After a lost answer, checkLostSheetSave has already reloaded the sheet when that was
        // due, so the plain reload belongs to the answered case alone.
        if (!self)
            co_return false;
    } else if (saved && m_selectedMonth == month) {
        co_await loadPayrollSheet(false);
        if (!self)
            co_return false;
    }
    if (saved && showMessage)
        showPayrollMessage(QStringLiteral("工资表已保存"));
    setFlag(m_saving, false);
    co_return saved;
}

// Reads the month back and compares it with the rows sent. There are three outcomes: the read
// fails and the save stays unknown, the rows differ and the save counts as not stored, or they
// match. The first two show their own message and return false.
QCoro::Task<bool> PayrollPageState::checkLostSheetSave(QString month, QList<PayrollRecordInput> sent, bool reloadWhenWritten)
{
    QPointer<PayrollPageState> self(this);
    const PayrollRepositoryPtr repository = m_inputs.repository;
    const std::shared_ptr<kestrin::backend::ChangeLedger> changes = repository->changes();
    // Taken before the fetch, because settle is told when the read began, not when it finished.
    const quint64 begunAt = changes->readBegins();
    std::optional<PayrollSheet> stored;
    try {
        stored = co_await repository->fetchSheet(month);
    } catch (...) {
        // Told below; the entry stays until a read shows the sheet.
    }
    if (!self)
        co_return false;
    if (!stored) {
        // Keeps the month and the rows sent so that recheckLostSave can repeat the comparison
        // later. Leaving the adjustments empty is what marks this as a sheet save.
        m_uncheckedSave = UncheckedSave{month, sent, std::nullopt};
        Q_EMIT changed();
        showPayrollMessage(QString::fromUtf8(kSheetSaveUnansweredUnchecked), true);
        co_return false;
    }
    changes->settle(payrollSheetKey(month), begunAt);
    // Clears the note only if it is about this month's sheet. One that holds adjustments belongs
    // to a tax save and waits for its own check.
    if (m_uncheckedSave && m_uncheckedSave->month == month && !m_uncheckedSave->adjustments)
        m_uncheckedSave.reset();
    Q_EMIT changed();
    if (!storedRowsShow(sent, stored->records)) {
        showPayrollMessage(QString::fromUtf8(kSheetSaveUnansweredNotSaved), true);
        co_return false;
    }
    // A reload replaces what is in the editor, so the caller switches it off when cells have been
    // edited since the save.
    if (m_selectedMonth == month && reloadWhenWritten)
        co_await loadPayrollSheet(false);
    // The page may have gone during the reload; the caller then gets false and must not touch it.
    co_return bool(self);
}

// The tax counterpart of checkLostSheetSave, with the same three outcomes. It does not reload
// anything, because the sheet that goes with these adjustments has yet to be sent.
QCoro::Task<bool> PayrollPageState::checkLostTaxSave(QString month, QList<TaxAdjustment> sent)
{
    QPointer<PayrollPageState> self(this);
    const PayrollRepositoryPtr repository = m_inputs.repository;
    const std::shared_ptr<kestrin::backend::ChangeLedger> changes = repository->changes();
    const quint64 begunAt = changes->readBegins();
    std::optional<QList<TaxAdjustment>> stored;
    try {
        const PayrollMonthBatch<TaxAdjustment> batch = co_await repository->fetchTaxAdjustmentsForMonths({month});
        // An empty batch is a successful read with nothing stored, and is compared as such. Only a
        // failed read leaves stored without a value and the outcome unknown.
        stored = batch.isEmpty() ? QList<TaxAdjustment>() : batch.first().second;
    } catch (...) {
        // Told below; the entry stays until a read shows the adjustments.
    }
    if (!self)
        co_return false;
    if (!stored) {
        m_uncheckedSave = UncheckedSave{month, {}, sent};
        Q_EMIT changed();
        showPayrollMessage(QString::fromUtf8(kTaxSaveUnansweredUnchecked), true);
        co_return false;
    }
    changes->settle(payrollTaxKey(month), begunAt);
    if (m_uncheckedSave && m_uncheckedSave->month == month && m_uncheckedSave->adjustments)
        m_uncheckedSave.reset();
    Q_EMIT changed();
    if (!storedAdjustmentsShow(sent, *stored)) {
        showPayrollMessage(QString::fromUtf8(kTaxSaveUnansweredNotSaved), true);
        co_return false;
    }
    co_return true;
}

// The month whose save still has an unknown outcome, or empty text. The page's note alone is not
// enough: the ledger must still hold the change as unknown, so a note whose entry has been settled
// elsewhere no longer blocks a save.
QString PayrollPageState::uncheckedSaveMonth() const
{
    if (!m_uncheckedSave || !m_inputs.repository)
        return QString();
    const QString key = m_uncheckedSave->adjustments ? payrollTaxKey(m_uncheckedSave->month)
                                                     : payrollSheetKey(m_uncheckedSave->month);
    const bool held = m_inputs.repository->changes()->statusOf(key) == kestrin::backend::ChangeStatus::outcomeUnknown;
    return held ? m_uncheckedSave->month : QString();
}

// Whether the cells would send the same rows again. Rows are compared by position, and a cell that
// cannot be read now counts as an edit.
bool PayrollPageState::cellsReadAsSent(const QString &month, const QList<PayrollRecordInput> &sent) const
{
    if (month != m_selectedMonth || sent.size() != m_records.size())
        return false;
    for (int i = 0; i < sent.size(); ++i) {
        const std::optional<PayrollRecordInput> now = buildRecordInput(m_records[i]);
        if (!now || !kestrin::backend::recordShows(payrollRecordInputToJson(sent[i]), payrollRecordInputToJson(*now)))
            return false;
    }
    return true;
}

// Repeats the check of a save whose outcome is unknown. The result says whether the outcome is now
// known, not whether the save was stored: a save found missing also gives true, and
// savePayrollChanges then goes on to send the cells again.
QCoro::Task<bool> PayrollPageState::recheckLostSave()
{
    if (m_recheckingSave || m_saving || m_savingTax || uncheckedSaveMonth().isEmpty())
        co_return false;
    QPointer<PayrollPageState> self(this);
    // A copy, because the check resets or replaces m_uncheckedSave while it is still working with
    // the rows.
    const UncheckedSave save = *m_uncheckedSave;
    setFlag(m_recheckingSave, true);
    bool written = false;
    bool reloaded = false;
    if (save.adjustments) {
        written = co_await checkLostTaxSave(save.month, *save.adjustments);
    } else {
        // Cells typed since the save stay: the sheet is read again only when they are what was sent.
        reloaded = cellsReadAsSent(save.month, save.rows);
        written = co_await checkLostSheetSave(save.month, save.rows, reloaded);
    }
    if (!self)
        co_return false;
    setFlag(m_recheckingSave, false);
    if (written) {
        // Stored tax data still leaves the sheet to be saved, since the sheet is sent second. A
        // stored sheet is called saved only if the cells still match it; otherwise the later edits
        // need a save of their own.
        const char *said = save.adjustments ? kTaxRecheckWritten
                           : reloaded      ? kSheetRecheckWritten
                                           : kSheetRecheckWrittenEditedSince;
        showPayrollMessage(QString::fromUtf8(said));
    }
    co_return uncheckedSaveMonth().isEmpty();
}

// Saves the tax adjustments first and the sheet second, because the sheet carries the tax computed
// from them. If the first step fails the sheet is not sent; if the second fails the tax data stays
// marked as changed, so the next save sends both again.
QCoro::Task<bool> PayrollPageState::savePayrollSheetAndTax()
{
    if (m_savingTax || m_saving || !sheetEditable() || m_records.isEmpty())
        co_return false;
    QPointer<PayrollPageState> self(this);
    // Fixed before the first wait, so both requests name the same month even if the user switches
    // to another one in between.
    const QString month = m_selectedMonth;
    setFlag(m_savingTax, true);
    const bool computable = co_await readYearToDateFirst(QString::fromUtf8(kTaxDataNotRead));
    if (!self)
        co_return false;
    if (computable && !taxDataReady())
        showPayrollMessage(QString::fromUtf8(kTaxDataNotRead), true);
    // Two conditions must hold: the year to date could be read, and the month's own stored
    // adjustments are there. Without them the tax cannot be computed from real figures.
    if (!computable || !taxDataReady()) {
        setFlag(m_savingTax, false);
        co_return false;
    }
    const std::optional<QList<TaxAdjustment>> inputs = buildTaxAdjustmentInputs();
    if (!inputs) {
        if (const std::optional<RefusedCell> cell = firstRefusedTaxCell()) {
            showPayrollMessage(cell->message, true);
            Q_EMIT cellRefused(cell->cellKey);
        } else {
            showPayrollMessage(QStringLiteral("请检查个税扣除金额格式"), true);
        }
        setFlag(m_savingTax, false);
        co_return false;
    }
    // The typed deductions go into the page's adjustments before the tax is computed, so that the
    // tax sent matches the adjustments sent with it.
    setMonthAdjustments(month, *inputs);
    applyComputedPersonalTax();
    // The rows are taken now, with the tax just computed: the sheet goes out for this month even
    // though it is sent after the tax data.
    std::optional<QList<PayrollRecordInput>> rows = buildRecordInputs();
    if (!rows) {
        setFlag(m_savingTax, false);
        co_return false;
    }
    const PayrollRepositoryPtr repository = m_inputs.repository;
    bool taxSaved = false;
    bool taxAnswerLost = false;
    try {
        co_await savedMonth(repository->saveTaxAdjustments(month, *inputs), month);
        taxSaved = true;
    } catch (const std::exception &error) {
        if (!self)
            co_return false;
        taxAnswerLost = kestrin::backend::isAnswerLost(std::current_exception());
        if (!taxAnswerLost)
            showPayrollMessage(kestrin::backend::userErrorText(error), true);
    }
    if (self && taxAnswerLost)
        taxSaved = co_await checkLostTaxSave(month, *inputs);
    // Covers a refused save, a lost answer that the check did not find stored, and a page that has
    // gone, in which case no flag is touched.
    if (!taxSaved) {
        if (self)
            setFlag(m_savingTax, false);
        co_return false;
    }
    try {
        if (!self) {
            // The sheet carries the tax computed from these adjustments: once they are stored it
            // goes out too, whatever became of the page.
            co_await repository->saveRecords(month, std::move(*rows));
            co_return false;
        }
        // The sheet's own success message is turned off, since one message for both parts follows
        // below.
        const bool saved = co_await sendPayrollSheet(month, std::move(*rows), false);
        if (!self)
            co_return false;
        if (!saved) {
            setFlag(m_savingTax, false);
            co_return false;
        }
        if (m_selectedMonth == month) {
            co_await runPayrollRecomputeOnce(false, true);
            if (!self)
                co_return false;
        }
        // Cleared only once both parts are stored; the failure paths above leave it set.
        m_taxDirty = false;
        Q_EMIT changed();
        showPayrollMessage(QStringLiteral("工资表及个税数据已保存"));
        setFlag(m_savingTax, false);
        co_return true;
    } catch (const std::exception &error) {
        if (!self)
            co_return false;
        showPayrollMessage(kestrin::backend::userErrorText(error), true);
    }
    setFlag(m_savingTax, false);
    co_return false;
}

// Asks for confirmation, saves whatever differs, and only then submits, so that what goes to
// approval is what the page shows. Each step can end the submission, and the month is compared
// again after the waits.
QCoro::Task<> PayrollPageState::submitPayrollSheet()
{
    if (m_submitting || m_records.isEmpty() || !sheetEditable())
        co_return;
    // An earlier submission of unknown outcome blocks a new one, as a second request could submit
    // the same sheet twice.
    if (!submissionHeldText().isEmpty()) {
        showPayrollMessage(QString::fromUtf8(kSubmissionHeld), true);
        co_return;
    }
    QPointer<PayrollPageState> self(this);
    const QString month = m_selectedMonth;
    const std::shared_ptr<PayrollPrompts> prompts = m_inputs.prompts;
    const bool confirmed = co_await prompts->confirm(
        {QStringLiteral("提交工资审批"),
         QStringLiteral("将先保存 ") + month + QStringLiteral(" 工资表，再提交审批。提交后将不能继续编辑。"),
         QStringLiteral("确认提交"), false});
    // The flag is tested again because it goes up only after the question: two questions may have
    // been open, and the first confirmed one wins.
    if (!self || !confirmed || m_submitting)
        co_return;
    if (m_selectedMonth != month) {
        showPayrollMessage(QStringLiteral("月份已切换，") + month + QStringLiteral(" 工资表未提交审批"), true);
        co_return;
    }
    if (monthLocked()) {
        showPayrollMessage(QString::fromUtf8(kSubmissionDuringSave), true);
        co_return;
    }
    setFlag(m_submitting, true);
    // The sheet submitted carries the tax computed from a year to date read now, after every save
    // before it; a stored figure that differs is saved first.
    const bool computable = co_await readYearToDateFirst(QString::fromUtf8(kTaxDataNotReadForSubmission));
    if (!self)
        co_return;
    if (!computable) {
        // A reason is added only when the read left an error text; it also tells the user which
        // button reads the data again.
        if (m_yearToDateError)
            showPayrollMessage(QString::fromUtf8(kTaxDataNotReadForSubmission) + QStringLiteral("（个税数据读取失败：")
                                   + *m_yearToDateError + QStringLiteral("）。请点击“重新读取个税数据”后再提交"),
                               true);
        setFlag(m_submitting, false);
        co_return;
    }
    // The recomputation comes before the save because savePayrollChanges sends only what is marked
    // as changed.
    recomputePersonalTaxOfSheet();
    const bool saved = co_await savePayrollChanges();
    if (!self)
        co_return;
    // A failed save has already told its reason, so this ends quietly. A switch to another month
    // during the save also stops the submission.
    if (!saved || m_selectedMonth != month) {
        setFlag(m_submitting, false);
        co_return;
    }
    const PayrollRepositoryPtr repository = m_inputs.repository;
    bool answerLost = false;
    try {
        PayrollSheetSummary summary = co_await repository->submitSheet(month);
        if (!self)
            co_return;
        // The returned summary belongs to the submitted month and is put on the page only while
        // that month is shown; the success message appears either way.
        if (m_selectedMonth == month) {
            m_sheetSummary = std::move(summary);
            Q_EMIT changed();
        }
        showPayrollMessage(QStringLiteral("工资表已提交审批"));
    } catch (const std::exception &error) {
        if (!self)
            co_return;
        answerLost = kestrin::backend::isAnswerLost(std::current_exception());
        if (!answerLost)
            showPayrollMessage(kestrin::backend::userErrorText(error), true);
    }
    if (answerLost) {
        // The sheet may have been submitted: the reloaded summary tells, before any second press.
        bool reloaded = true;
        // Only the month on display is read again. The result of the reload picks the message:
        // check the status now, or refresh later because the reload failed too.
        if (m_selectedMonth == month) {
            reloaded = co_await loadPayrollSheet(false);
            if (!self)
                co_return;
        }
        showPayrollMessage(QString::fromUtf8(reloaded ? kSubmissionUnanswered : kSubmissionUnansweredReloadFailed), true);
    }
    setFlag(m_submitting, false);
}

}  // namespace kestrin::finance
