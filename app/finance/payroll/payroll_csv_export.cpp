// The month's payroll sheet as shown in the editor, unsaved edits included, as a CSV file for
// spreadsheet programs: UTF-8 with a byte-order mark, CR LF between lines, every field quoted.
#include "app/finance/payroll/payroll_page_state.h"

#include "app/backend/app_errors.h"
#include "app/backend/background_task.h"
#include "app/backend/user_error_text.h"
#include "app/ui/format/amount_format.h"

#include <QFileInfo>
#include <QSaveFile>

namespace kestrin::finance {

namespace {

// Doubles inner quotes and wraps the whole, so a"b becomes "a""b". Commas and line breaks inside a
// value then stay within its field.
QString payrollCsvQuote(const QString &value)
{
    QString doubled = value;
    doubled.replace(QLatin1Char('"'), QStringLiteral("\"\""));
    return QLatin1Char('"') + doubled + QLatin1Char('"');
}

// A text that a spreadsheet would run as a formula gets a leading "'"; a lone "-" stays.
QString payrollCsvText(const QString &value)
{
    static const QString kFormulaStarts = QStringLiteral("=+-@\t\r");
    // The empty test must come first, as front() needs a character. Only the first character
    // counts: =1+1 is written as '=1+1, while 1=1 stays as it is.
    if (!value.isEmpty() && kFormulaStarts.contains(value.front()) && value != QLatin1String("-"))
        return payrollCsvQuote(QLatin1Char('\'') + value);
    return payrollCsvQuote(value);
}

// Skips the formula guard on purpose: a negative amount starts with "-" and would get an
// apostrophe, turning the number into text.
QString payrollCsvAmount(Money amount)
{
    return payrollCsvQuote(kestrin::ui::formatAmount(amount));
}

void writePayrollCsvFile(const QString &path, const QByteArray &bytes)
{
    // QSaveFile writes to a temporary file and replaces the target only at commit, so a failed or
    // short write leaves an existing file as it was.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit())
        throw kestrin::backend::StateError(QStringLiteral("无法写入文件：") + QFileInfo(path).fileName());
}

}  // namespace

// Builds the whole file in memory, or returns none as soon as one record has an unreadable amount
// or a sum overflows; there is no partial file. The header and the rows are put together
// separately and must keep the same column order. With 2 gross and 3 deduction items, both have 3
// + 2 + 1 + 3 + 5 = 14 fields.
std::optional<QByteArray> PayrollPageState::payrollCsvBytes() const
{
    QList<PayrollItem> grossItems;
    QList<PayrollItem> deductionItemList;
    for (const PayrollItem &item : m_items)
        (item.itemType == PayrollItemType::gross ? grossItems : deductionItemList).append(item);

    QStringList header{payrollCsvQuote(QStringLiteral("姓名")), payrollCsvQuote(QStringLiteral("部门")),
                       payrollCsvQuote(QStringLiteral("发放月份"))};
    for (const PayrollItem &item : grossItems)
        header.append(payrollCsvText(item.name));
    header.append(payrollCsvQuote(QStringLiteral("应付工资合计")));
    for (const PayrollItem &item : deductionItemList)
        header.append(payrollCsvText(item.name));
    for (const char *title : {"扣除合计", "现金发放", "银行发放", "实发工资合计", "备注"})
        header.append(payrollCsvQuote(QString::fromUtf8(title)));
    QStringList lines{header.join(QLatin1Char(','))};

    try {
        for (const PayrollRecord &record : m_records) {
            const std::optional<PayrollAmountMap> gross = readEditedAmounts(record, PayrollItemType::gross);
            const std::optional<PayrollAmountMap> deductions = readEditedAmounts(record, PayrollItemType::deduction);
            // An empty cash cell reads as 0 and passes; text that the amount rule refuses stops
            // the export.
            const std::optional<Quantity> typedCash = parseAmountText(sheetCellText(cashCellKey(record.employeeId)));
            const std::optional<Money> cash = typedCash ? roundAmountToCents(*typedCash) : std::nullopt;
            if (!gross || !deductions || !cash)
                return std::nullopt;
            QStringList fields{payrollCsvText(record.employeeName), payrollCsvText(record.deptName),
                               payrollCsvText(m_selectedMonth)};
            for (const PayrollItem &item : grossItems)
                fields.append(payrollCsvAmount(gross->valueOr0(item.itemKey)));
            const Money grossTotal = gross->sum();
            fields.append(payrollCsvAmount(grossTotal));
            for (const PayrollItem &item : deductionItemList)
                fields.append(payrollCsvAmount(deductions->valueOr0(item.itemKey)));
            const Money deductionTotal = deductions->sum();
            fields.append(payrollCsvAmount(deductionTotal));
            fields.append(payrollCsvAmount(*cash));
            // The bank part is what remains of the net pay after cash: gross 9000, deductions 1000
            // and cash 500 give 7500 here and 8000 in the next field.
            fields.append(payrollCsvAmount(grossTotal - deductionTotal - *cash));
            fields.append(payrollCsvAmount(grossTotal - deductionTotal));
            // Trimming comes before the formula guard, so a remark typed as a space and "=1" is
            // still recognised by its "=".
            fields.append(payrollCsvText(sheetCellText(remarkCellKey(record.employeeId)).trimmed()));
            lines.append(fields.join(QLatin1Char(',')));
        }
    } catch (const kestrin::ui::MoneyOverflow &) {
        return std::nullopt;
    }
    // The mark is added as raw bytes in front of the encoded text, since toUtf8 writes none. No
    // line break follows the last row.
    return QByteArray("\xEF\xBB\xBF") + lines.join(QStringLiteral("\r\n")).toUtf8();
}

QCoro::Task<> PayrollPageState::exportPayrollCsv()
{
    if (m_exporting || m_records.isEmpty())
        co_return;
    // The state can be destroyed during a wait, so self is tested after each co_await before a
    // member is touched. While the state lives, each way out after this point clears m_exporting,
    // or later exports would be turned away.
    QPointer<PayrollPageState> self(this);
    setFlag(m_exporting, true);
    // An editable sheet's file carries the tax a save would send: computed from a year to date read
    // now, never a stored or copied figure. A submitted or approved sheet exports what it stores.
    if (sheetEditable()) {
        const bool computable = co_await readYearToDateFirst(QStringLiteral("个税数据未加载，未导出工资表"));
        if (!self)
            co_return;
        if (!computable) {
            setFlag(m_exporting, false);
            co_return;
        }
        // Must run before payrollCsvBytes, which reads the amounts the file will carry.
        recomputePersonalTaxOfSheet();
    }
    // Built before the path is asked for, so bad amounts are reported without a dialog, and edits
    // made while the dialog is open do not enter the file.
    const std::optional<QByteArray> bytes = payrollCsvBytes();
    if (!bytes) {
        showPayrollMessage(QStringLiteral("请先修正工资表中的金额格式"), true);
        setFlag(m_exporting, false);
        co_return;
    }
    // The local copy keeps the prompts alive during the dialog even if the page state goes away.
    const std::shared_ptr<PayrollPrompts> prompts = m_inputs.prompts;
    try {
        const std::optional<QString> path = co_await prompts->chooseSavePath(
            QStringLiteral("导出工资表"), QStringLiteral("工资表-") + m_selectedMonth + QStringLiteral(".csv"),
            QStringLiteral("csv"));
        if (!self)
            co_return;
        // No path means the dialog was cancelled: nothing is written, no message is shown, and the
        // flag is cleared below.
        if (path) {
            // The background work gets its own copies of path and bytes, so it touches no page
            // state.
            co_await kestrin::backend::runInBackground([target = *path, content = *bytes] {
                writePayrollCsvFile(target, content);
            });
            if (!self)
                co_return;
            showPayrollMessage(QStringLiteral("工资表已导出"));
        }
    } catch (const std::exception &error) {
        // The dialog or the write can also fail after the state has gone; then there is nowhere to
        // show the message.
        if (!self)
            co_return;
        showPayrollMessage(kestrin::backend::userErrorText(error), true);
    }
    setFlag(m_exporting, false);
}

}  // namespace kestrin::finance
