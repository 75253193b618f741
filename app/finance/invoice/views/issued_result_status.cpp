/*
 * Turns the raw fields of a result into the labels, colours and dates to display. Label and colour
 * of a status come from one table through the same normalised code, so the two cannot disagree.
 * The functions only read the result and keep nothing between calls.
 */
#include "app/finance/invoice/views/issued_result_status.h"

#include "app/backend/json_readers.h"
#include "app/finance/invoice/results/issued_results_rules.h"
#include "app/finance/invoice/views/invoice_building_blocks.h"

namespace kestrin::finance {

namespace {

// One displayed status with the codes that lead to it. The label is UTF-8 and is converted when it
// is asked for.
struct StatusRow
{
    QStringList codes;
    const char *label;
    QRgb color;
};

constexpr QRgb kGrey = 0x667085;

const StatusRow *statusRowOf(const QString &code)
{
    // Static, so the returned row pointer stays valid after the call. The first row containing the
    // code wins, so a code belongs in one row only. Codes must be written in upper case, since the
    // lookup text has been upper-cased.
    static const StatusRow rows[] = {
        {{"1", "PROCESSING"}, "处理中", 0x1565C0},
        {{"2", "SUCCESS"}, "成功", 0x2E7D32},
        {{"3", "FAIL", "FAILED", "ERROR"}, "失败", 0xE53935},
        {{"4", "PENDING_AUTH", "WAIT_AUTH", "AUTH_PENDING"}, "待认证", 0xF57C00},
        {{"0"}, "失败", 0xE53935},
    };
    for (const StatusRow &row : rows)
        if (row.codes.contains(code))
            return &row;
    return nullptr;
}

// Both the label and the colour go through here: " success " becomes "SUCCESS" and finds the
// second row.
QString statusCode(const IssuedInvoiceResult &result) { return result.resultStatus.trimmed().toUpper(); }

bool isRedFlushed(const IssuedInvoiceResult &result) { return result.redFlushStatus == QLatin1String("2"); }

}  // namespace

QString resultStatusLabel(const IssuedInvoiceResult &result)
{
    const QString code = statusCode(result);
    if (const StatusRow *row = statusRowOf(code))
        return QString::fromUtf8(row->label);
    // An unlisted code such as "void" shows as "VOID", in its trimmed upper-case form.
    return code.isEmpty() ? QStringLiteral("-") : code;
}

QColor resultStatusColor(const IssuedInvoiceResult &result)
{
    const StatusRow *row = statusRowOf(statusCode(result));
    // QColor ignores the alpha byte of a QRgb, so the six-digit values in the table come out
    // opaque.
    return QColor(row ? row->color : kGrey);
}

QString redFlushStatusLabel(const IssuedInvoiceResult &result)
{
    return isRedFlushed(result) ? QStringLiteral("已红冲") : QStringLiteral("未红冲");
}

QColor redFlushStatusColor(const IssuedInvoiceResult &result)
{
    return QColor(isRedFlushed(result) ? 0xD47A10 : 0x16845B);
}

bool hasIssueDate(const IssuedInvoiceResult &result)
{
    const QString date = result.issueDate.trimmed();
    // A lone "-" counts as no date, the same as blank text.
    return !date.isEmpty() && date != QLatin1String("-");
}

QString resultDisplayDate(const IssuedInvoiceResult &result)
{
    if (isResultSuccess(result) && hasIssueDate(result))
        return formatInvoiceDate(result.issueDate);
    // The "-" is the last resort when neither time is filled.
    return formatInvoiceDate(backend::firstFilledText({result.createTime, result.issueDate}, QStringLiteral("-")));
}

QString resultDateCaption(const IssuedInvoiceResult &result)
{
    return isResultSuccess(result) ? QStringLiteral("开票日期") : QStringLiteral("提交日期");
}

QString resultFailureReason(const IssuedInvoiceResult &result)
{
    const QString message = result.message.trimmed();
    return message.isEmpty() ? QStringLiteral("暂未返回明确失败原因，请到 PC 端或后端日志进一步排查。") : message;
}

int resultsPageCount(qint64 total) { return backend::pageCountFor(total, kIssuedResultsPageSize); }

}  // namespace kestrin::finance
