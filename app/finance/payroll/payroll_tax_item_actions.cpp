// The tax-data actions of the management view (copying last month's deductions, writing initial
// cumulative values), the payroll item configuration and the rate table.
#include "app/finance/payroll/payroll_page_state.h"

#include "app/backend/answer_lost.h"
#include "app/backend/change_ledger.h"
#include "app/backend/user_error_text.h"
#include "app/finance/payroll/payroll_months.h"

namespace kestrin::finance {

namespace {

const char *const kTaxDataNotLoaded = "个税数据未加载，请点击“重新读取个税数据”后再试";
const char *const kItemConfigDoneText = "工资项配置已更新";
// A write whose answer was lost stays held until 设置工资项 reads the stored items again.
const char *const kItemConfigAnswerLostText = "工资项配置未收到答复，结果未知，可能已经生效。请再次打开“设置工资项”核对后再操作";

bool isRootPayrollItem(const PayrollItem &item)
{
    return item.itemKey == QLatin1String(kGrossRootKey) || item.itemKey == QLatin1String(kDeductionRootKey);
}

bool isFixedPayrollDeduction(const PayrollItem &item)
{
    static const QStringList kFixedKeys{QStringLiteral("basic-pension"), QStringLiteral("basic-medical"),
                                        QStringLiteral("unemployment-insurance"), QStringLiteral("housing-fund"),
                                        QString::fromLatin1(kPersonalTaxKey)};
    return item.itemType == PayrollItemType::deduction && kFixedKeys.contains(item.itemKey);
}

}  // namespace

QCoro::Task<> PayrollPageState::copyPreviousMonthDeductions()
{
    QPointer<PayrollPageState> self(this);
    // A running save re-reads the tax data when it ends, over anything copied meanwhile.
    if (monthLocked())
        co_return;
    // Copied values land beside the month's stored ones, which must have been read.
    if (!taxDataReady()) {
        showPayrollMessage(QString::fromUtf8(kTaxDataNotLoaded), true);
        co_return;
    }
    const QString previous = shiftedPayrollMonth(m_selectedMonth, -1);
    const QList<TaxAdjustment> source = m_taxAdjustmentsByMonth.value(previous);
    if (source.isEmpty()) {
        showPayrollMessage(previous + QStringLiteral(" 没有可复制的专项附加扣除数据"));
        co_return;
    }
    const std::shared_ptr<PayrollPrompts> prompts = m_inputs.prompts;
    const bool confirmed = co_await prompts->confirm(
        {QStringLiteral("复制上月个税扣除"),
         QStringLiteral("将 ") + previous + QStringLiteral(" 的专项附加扣除和其他扣除复制到 ") + m_selectedMonth
             + QStringLiteral("，是否继续？"),
         QStringLiteral("确认复制"), false});
    if (!self || !confirmed)
        co_return;
    if (const QString refused = askedActionRefusal(shiftedPayrollMonth(previous, 1), QStringLiteral("未复制上月扣除数据"), true);
        !refused.isEmpty()) {
        showPayrollMessage(refused, true);
        co_return;
    }
    const QHash<qint64, int> sourceIndex = m_adjustmentsByMonthIndex.value(previous);
    QList<TaxAdjustment> adjustments = m_taxAdjustmentsByMonth.value(m_selectedMonth);
    QSet<qint64> copied;
    for (TaxAdjustment &adjustment : adjustments) {
        const auto found = sourceIndex.constFind(adjustment.employeeId);
        if (found == sourceIndex.cend())
            continue;
        adjustment.additionalDeduction = source.at(*found).additionalDeduction;
        adjustment.otherDeduction = source.at(*found).otherDeduction;
        copied.insert(adjustment.employeeId);
    }
    // Employees without last month's values keep what is typed in their cells.
    PayrollCellMap kept;
    for (const auto &[key, cell] : m_taxCells)
        if (!copied.contains(key.section(QLatin1Char(':'), 0, 0).toLongLong()))
            kept.emplace(key, cell);
    fillTaxAdjustmentCells(adjustments, m_selectedMonth);
    for (const auto &[key, cell] : kept)
        m_taxCells[key] = cell;
    setMonthAdjustments(m_selectedMonth, std::move(adjustments));
    m_taxDirty = true;
    recomputePersonalTaxOfSheet();
    Q_EMIT changed();
    showPayrollMessage(QStringLiteral("已复制上月扣除数据，请确认后保存"));
}

QCoro::Task<> PayrollPageState::writeInitialCumulativeValues()
{
    QPointer<PayrollPageState> self(this);
    if (monthLocked())
        co_return;
    // The dialog offers the stored values to change; unknown ones are not offered as zeros.
    if (!taxDataReady()) {
        showPayrollMessage(QString::fromUtf8(kTaxDataNotLoaded), true);
        co_return;
    }
    const QList<TaxAdjustment> offered = adjustmentsCoveringRows();
    if (offered.isEmpty()) {
        showPayrollMessage(QStringLiteral("当前月份暂无员工工资记录"));
        co_return;
    }
    const QString month = m_selectedMonth;
    const std::shared_ptr<PayrollPrompts> prompts = m_inputs.prompts;
    const std::optional<TaxAdjustment> answer = co_await prompts->editCumulativeValues(offered);
    if (!self || !answer)
        co_return;
    if (const QString refused = askedActionRefusal(month, QStringLiteral("初始化累计数未写入"), true); !refused.isEmpty()) {
        showPayrollMessage(refused, true);
        co_return;
    }
    // Only the answered employee's initial values change; every typed tax cell stays as typed.
    QList<TaxAdjustment> list = adjustmentsCoveringRows();
    for (TaxAdjustment &adjustment : list) {
        if (adjustment.employeeId != answer->employeeId)
            continue;
        adjustment.initialCumulativeIncome = answer->initialCumulativeIncome;
        adjustment.initialCumulativeLegalDeduction = answer->initialCumulativeLegalDeduction;
        adjustment.initialCumulativeSpecialDeduction = answer->initialCumulativeSpecialDeduction;
        adjustment.initialCumulativeAdditionalDeduction = answer->initialCumulativeAdditionalDeduction;
        adjustment.initialCumulativeOtherDeduction = answer->initialCumulativeOtherDeduction;
        adjustment.initialCumulativeTaxPaid = answer->initialCumulativeTaxPaid;
    }
    setMonthAdjustments(m_selectedMonth, std::move(list));
    m_taxDirty = true;
    recomputePersonalTaxOfSheet();
    Q_EMIT changed();
    showPayrollMessage(QStringLiteral("初始化累计数已写入，请点击保存生效"));
}

QCoro::Task<> PayrollPageState::configurePayrollItems()
{
    if (m_configuringItems || m_applyingItemConfig || !sheetEditable())
        co_return;
    QPointer<PayrollPageState> self(this);
    setFlag(m_configuringItems, true);
    const bool hadEdits = m_sheetDirty || m_taxDirty;
    const bool mayLeave = co_await confirmLeave();
    if (!self)
        co_return;
    if (!mayLeave) {
        setFlag(m_configuringItems, false);
        co_return;
    }
    const PayrollRepositoryPtr repository = m_inputs.repository;
    const std::shared_ptr<PayrollPrompts> prompts = m_inputs.prompts;
    bool applying = false;
    const std::shared_ptr<kestrin::backend::ChangeLedger> changes = repository->changes();
    const quint64 begunAt = changes->readBegins();
    try {
        QList<PayrollItem> stored = co_await repository->fetchAllItems();
        // The stored items show what an item write whose answer was lost did.
        for (const kestrin::backend::ChangeEntry &entry : changes->entriesWithPrefix(u"payroll-item"))
            for (const QString &key : entry.keys)
                changes->settle(key, begunAt);
        if (stored.isEmpty()) {
            co_await repository->initDefaultItems();
            stored = co_await repository->fetchAllItems();
        }
        if (!self)
            co_return;
        QList<PayrollItem> offered;
        for (const PayrollItem &item : stored)
            if (item.enabled && !isRootPayrollItem(item))
                offered.append(item);
        const std::optional<QList<PayrollItem>> answer = co_await prompts->configureItems(offered);
        if (!self)
            co_return;
        if (!answer) {
            // Edits given up for the dialog do not come back: the sheet shows what is stored.
            if (hadEdits)
                loadPayrollSheet(false);
            setFlag(m_configuringItems, false);
            co_return;
        }
        applying = true;
        setFlag(m_applyingItemConfig, true);
        // The answer is written whole even when the page goes meanwhile: half of it would match
        // neither the old configuration nor the new one.
        std::optional<qint64> grossRoot;
        std::optional<qint64> deductionRoot;
        for (const PayrollItem &item : stored) {
            if (!grossRoot && item.itemKey == QLatin1String(kGrossRootKey))
                grossRoot = item.id;
            if (!deductionRoot && item.itemKey == QLatin1String(kDeductionRootKey))
                deductionRoot = item.id;
        }
        QSet<QString> answeredKeys;
        for (const PayrollItem &item : *answer)
            answeredKeys.insert(item.itemKey);
        int position = 0;
        for (PayrollItem item : *answer) {
            ++position;
            if (isFixedPayrollDeduction(item))
                continue;
            const std::optional<qint64> root = item.itemType == PayrollItemType::gross ? grossRoot : deductionRoot;
            if (root)
                item.parentId = *root;
            item.enabled = true;
            item.sortOrder = position;
            if (item.id < 1)
                co_await repository->createItem(item);
            else
                co_await repository->updateItem(item);
        }
        // Only items the dialog offered can have been removed in it; a disabled item it never
        // showed stays stored.
        QList<PayrollItem> removed;
        for (const PayrollItem &item : offered) {
            if (item.id < 1 || !item.deletable || answeredKeys.contains(item.itemKey))
                continue;
            removed.removeIf([&item](const PayrollItem &earlier) { return earlier.itemKey == item.itemKey; });
            removed.append(item);
        }
        for (const PayrollItem &item : removed)
            co_await repository->deleteItem(item.id);
        if (!self) {
            // The page went while the configuration was written: the window is told how it ended.
            changes->tellLate(QString::fromUtf8(kItemConfigDoneText));
            co_return;
        }
        co_await loadPayrollSheet(false);
        if (!self)
            co_return;
        showPayrollMessage(QString::fromUtf8(kItemConfigDoneText));
    } catch (const std::exception &error) {
        const bool lost = kestrin::backend::isAnswerLost(std::current_exception());
        const QString text = lost ? QString::fromUtf8(kItemConfigAnswerLostText) : kestrin::backend::userErrorText(error);
        if (!self) {
            if (applying)
                changes->tellLate(lost ? text : QStringLiteral("工资项配置未完成：") + text);
            co_return;
        }
        showPayrollMessage(text, true);
    }
    if (applying)
        m_applyingItemConfig = false;
    setFlag(m_configuringItems, false);
}

QCoro::Task<> PayrollPageState::showTaxRateTable()
{
    const std::shared_ptr<PayrollPrompts> prompts = m_inputs.prompts;
    co_await prompts->showTaxRateTable();
}

}  // namespace kestrin::finance
