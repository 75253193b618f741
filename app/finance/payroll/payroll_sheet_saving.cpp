// Saving the payroll sheet and its tax data, and submitting the sheet for approval.
#include "app/finance/payroll/payroll_page_state.h"

#include "app/backend/answer_lost.h"
#include "app/backend/user_error_text.h"

namespace kestrin::finance {

namespace {

const char *const kSheetAmountsInvalid = "请检查工资金额；扣除项目和现金发放不能小于 0。";
const char *const kTaxDataNotRead = "个税数据未加载，无法保存";
const char *const kSubmissionUnanswered
    = "提交审批未收到答复，工资表可能已经提交。已重新加载工资表，请核对审批状态后再操作，避免重复提交";
const char *const kSubmissionUnansweredReloadFailed = "提交审批未收到答复，工资表可能已经提交。重新加载工资表失败，"
                                                      "请稍后刷新核对审批状态后再操作，避免重复提交";

}  // namespace

std::optional<PayrollRecordInput> PayrollPageState::buildRecordInput(const PayrollRecord &record) const
{
    const std::optional<PayrollAmountMap> gross = readEditedAmounts(record, PayrollItemType::gross);
    const std::optional<PayrollAmountMap> deductions = readEditedAmounts(record, PayrollItemType::deduction);
    const std::optional<Quantity> cash = parseAmountText(sheetCellText(cashCellKey(record.employeeId)));
    if (!gross || !deductions || !cash || cash->compareTo(Quantity{}) < 0)
        return std::nullopt;
    try {
        Money net = gross->sum() - deductions->sum();
        if (net.isNegative())
            net = Money();
        const Quantity paidInCash = cash->compareTo(toQuantity(net)) > 0 ? toQuantity(net) : *cash;
        const std::optional<Money> cashPayment = roundAmountToCents(paidInCash);
        if (!cashPayment)
            return std::nullopt;
        return PayrollRecordInput{record.employeeId, *cashPayment,
                                  sheetCellText(remarkCellKey(record.employeeId)).trimmed(), *gross, *deductions};
    } catch (const kestrin::ui::MoneyOverflow &) {
        return std::nullopt;
    }
}

std::optional<QList<TaxAdjustment>> PayrollPageState::buildTaxAdjustmentInputs() const
{
    // Without the month's stored figures a row would go out with zeros over them.
    if (!taxDataReady())
        return std::nullopt;
    // Every row is covered: an employee added to the sheet has no stored adjustment yet.
    QList<TaxAdjustment> adjustments = m_taxAdjustmentsByMonth.value(m_selectedMonth);
    const QHash<qint64, int> stored = m_adjustmentsByMonthIndex.value(m_selectedMonth);
    QSet<qint64> covered(stored.keyBegin(), stored.keyEnd());
    for (const PayrollRecord &row : m_records) {
        if (covered.contains(row.employeeId))
            continue;
        covered.insert(row.employeeId);
        TaxAdjustment added;
        added.employeeId = row.employeeId;
        added.employeeName = row.employeeName;
        added.deptName = row.deptName;
        added.payrollMonth = m_selectedMonth;
        adjustments.append(added);
    }
    for (TaxAdjustment &adjustment : adjustments) {
        const auto read = [this, &adjustment](const char *kind) -> std::optional<Money> {
            const auto typed = parseAmountText(taxCellText(taxCellKey(adjustment.employeeId, QString::fromLatin1(kind))));
            if (!typed)
                return std::nullopt;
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

QCoro::Task<bool> PayrollPageState::savePayrollChanges()
{
    if (m_taxDirty)
        co_return co_await savePayrollSheetAndTax();
    if (m_sheetDirty)
        co_return co_await savePayrollSheet();
    co_return true;
}

std::optional<QList<PayrollRecordInput>> PayrollPageState::buildRecordInputs()
{
    QList<PayrollRecordInput> inputs;
    for (const PayrollRecord &record : m_records) {
        std::optional<PayrollRecordInput> input = buildRecordInput(record);
        if (!input) {
            showPayrollMessage(firstCellAmountProblem(m_sheetCells).value_or(QString::fromUtf8(kSheetAmountsInvalid)), true);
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
    // The personal tax goes out as computed from the cells sent beside it, never as a stale text.
    if (!personalTaxComputable()) {
        showPayrollMessage(QString::fromUtf8(kTaxDataNotRead), true);
        co_return false;
    }
    if (applyComputedPersonalTax())
        Q_EMIT changed();
    std::optional<QList<PayrollRecordInput>> inputs = buildRecordInputs();
    if (!inputs)
        co_return false;
    co_return co_await sendPayrollSheet(m_selectedMonth, std::move(*inputs), showMessage);
}

QCoro::Task<bool> PayrollPageState::sendPayrollSheet(QString month, QList<PayrollRecordInput> inputs, bool showMessage)
{
    QPointer<PayrollPageState> self(this);
    setFlag(m_saving, true);
    const PayrollRepositoryPtr repository = m_inputs.repository;
    try {
        co_await repository->saveRecords(month, std::move(inputs));
        if (!self)
            co_return false;
        if (m_selectedMonth == month) {
            co_await loadPayrollSheet(false);
            if (!self)
                co_return false;
        }
        if (showMessage)
            showPayrollMessage(QStringLiteral("工资表已保存"));
        setFlag(m_saving, false);
        co_return true;
    } catch (const std::exception &error) {
        if (!self)
            co_return false;
        showPayrollMessage(kestrin::backend::userErrorText(error), true);
    }
    setFlag(m_saving, false);
    co_return false;
}

QCoro::Task<bool> PayrollPageState::savePayrollSheetAndTax()
{
    if (m_savingTax || m_saving || !sheetEditable() || m_records.isEmpty())
        co_return false;
    if (!taxDataReady() || !personalTaxComputable()) {
        showPayrollMessage(QString::fromUtf8(kTaxDataNotRead), true);
        co_return false;
    }
    const std::optional<QList<TaxAdjustment>> inputs = buildTaxAdjustmentInputs();
    if (!inputs) {
        showPayrollMessage(firstCellAmountProblem(m_taxCells).value_or(QStringLiteral("请检查个税扣除金额格式")), true);
        co_return false;
    }
    QPointer<PayrollPageState> self(this);
    const QString month = m_selectedMonth;
    setMonthAdjustments(month, *inputs);
    applyComputedPersonalTax();
    // The rows are taken now, with the tax just computed: the sheet goes out for this month even
    // though it is sent after the tax data.
    std::optional<QList<PayrollRecordInput>> rows = buildRecordInputs();
    if (!rows) {
        Q_EMIT changed();
        co_return false;
    }
    m_savingTax = true;
    Q_EMIT changed();
    const PayrollRepositoryPtr repository = m_inputs.repository;
    try {
        co_await repository->saveTaxAdjustments(month, *inputs);
        if (!self) {
            // The sheet carries the tax computed from these adjustments: once they are stored it
            // goes out too, whatever became of the page.
            co_await repository->saveRecords(month, std::move(*rows));
            co_return false;
        }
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

QCoro::Task<> PayrollPageState::submitPayrollSheet()
{
    if (m_submitting || m_records.isEmpty() || !sheetEditable())
        co_return;
    QPointer<PayrollPageState> self(this);
    const QString month = m_selectedMonth;
    const std::shared_ptr<PayrollPrompts> prompts = m_inputs.prompts;
    const bool confirmed = co_await prompts->confirm(
        {QStringLiteral("提交工资审批"),
         QStringLiteral("将先保存 ") + month + QStringLiteral(" 工资表，再提交审批。提交后将不能继续编辑。"),
         QStringLiteral("确认提交"), false});
    if (!self || !confirmed || m_submitting || m_selectedMonth != month)
        co_return;
    // The sheet submitted carries the tax computed now: a stored figure that differs is saved first.
    if (!personalTaxComputable()) {
        showPayrollMessage(QString::fromUtf8(kTaxDataNotRead), true);
        co_return;
    }
    recomputePersonalTaxOfSheet();
    setFlag(m_submitting, true);
    const bool saved = co_await savePayrollChanges();
    if (!self)
        co_return;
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
