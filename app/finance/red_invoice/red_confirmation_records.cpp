/*
 * Interprets red-letter confirmation records and builds the requests that act on them. A record
 * carries its status twice, as a code in processState and as a word in confirmationStatus, and two
 * constant tables map these to labels and permitted actions. The code is looked at first
 * throughout, with the word as the fallback for records without one. The payload builder picks its
 * keys by the operation number and does not test whether the record's status permits that
 * operation, so callers use the permission checks for that. The serial numbers for new
 * applications are also made here.
 */
#include "app/finance/red_invoice/red_confirmation_records.h"

#include "app/backend/app_errors.h"
#include "app/finance/red_invoice/red_invoice_payloads.h"

#include <QDateTime>
#include <QRandomGenerator>

namespace kestrin::finance {

namespace {

const QColor kGreen(0x2E, 0x7D, 0x32);
const QColor kRed(0xE5, 0x39, 0x35);
const QColor kBlue(0x15, 0x65, 0xC0);
const QColor kGrey(0x66, 0x70, 0x85);

// One status code with its display and the actions it permits; the three flags are independent of
// each other.
struct CodeRow
{
    const char *code;
    const char *label;
    QColor color;
    bool review, withdraw, issue;
};

// The pointer refers to a static table and stays valid; null means an unknown code. The match is
// exact, so callers pass trimmed text.
const CodeRow *codeRow(const QString &code)
{
    static const CodeRow rows[] = {
        {"0", "审核中", kBlue, false, true, false},          {"4", "处理失败", kRed, false, false, false},
        {"5", "已冲红", kGreen, false, false, false},        {"6", "冲红中", kBlue, false, false, false},
        {"7", "冲红失败", kRed, false, false, false},        {"81", "无需确认", kGreen, false, true, true},
        {"82", "销方录入待购方确认", kBlue, true, true, false}, {"83", "购方录入待销方确认", kBlue, true, true, false},
        {"84", "购销双方已确认", kGreen, false, true, true},
    };
    for (const CodeRow &row : rows)
        if (code == QLatin1String(row.code))
            return &row;
    return nullptr;
}

// A row without a label still grants its actions, while the label then comes from the record's
// message or the status word itself.
struct TextRow
{
    const char *status;
    const char *label;  // none: the fallback
    bool review, withdraw;
};

const TextRow *textRow(const QString &status)
{
    static const TextRow rows[] = {
        {"CONFIRMED", "已确认", false, false}, {"WAIT_CONFIRM", "待确认", true, true}, {"WAIT_AUDIT", "待审核", true, true},
        {"APPLIED", "已申请", true, true},     {"PENDING", nullptr, true, true},     {"INITIALIZED", nullptr, false, true},
    };
    for (const TextRow &row : rows)
        if (status == QLatin1String(row.status))
            return &row;
    return nullptr;
}

QString statusCode(const RedConfirmationRecord &record) { return record.processState.trimmed(); }
// Upper case matches the table's spelling, so "confirmed" is recognised as well.
QString textualStatus(const RedConfirmationRecord &record) { return record.confirmationStatus.trimmed().toUpper(); }

}  // namespace

// Nothing is trimmed or validated here; the status lookups trim for themselves.
RedConfirmationRecord parseRedConfirmation(const Json &map)
{
    RedConfirmationRecord record;
    record.taxpayerNum = invoiceRecordText(map, "taxpayerNum");
    record.redBillNo = invoiceRecordText(map, "redBillNo");
    record.redApplySerialNo = invoiceRecordText(map, "redApplySerialNo");
    record.invoiceCode = invoiceRecordText(map, "invoiceCode");
    record.invoiceNo = invoiceRecordText(map, "invoiceNo");
    record.blueAllEleInvNo = invoiceRecordText(map, "blueAllEleInvNo");
    record.account = invoiceRecordText(map, "account");
    record.taskId = invoiceRecordText(map, "taskId");
    record.businessSerialNo = invoiceRecordText(map, "businessSerialNo");
    record.confirmationStatus = invoiceRecordText(map, "confirmationStatus");
    record.processState = invoiceRecordText(map, "processState");
    record.statusMsg = invoiceRecordText(map, "statusMsg");
    record.updateTime = invoiceRecordText(map, "updateTime");
    return record;
}

QString confirmationSubject(const RedConfirmationRecord &record)
{
    // The bill number is preferred and the application serial stands in for it; the result is
    // empty when both are blank.
    const QString bill = record.redBillNo.trimmed();
    return bill.isEmpty() ? record.redApplySerialNo.trimmed() : bill;
}

QString confirmationTaskNo(const RedConfirmationRecord &record)
{
    // The business serial wins over the task id. An empty result means the record has no task to
    // query.
    const QString serial = record.businessSerialNo.trimmed();
    return serial.isEmpty() ? record.taskId.trimmed() : serial;
}

QString blueInvoiceNumberText(const QString &allElectronicNo, const QString &code, const QString &number)
{
    if (!allElectronicNo.trimmed().isEmpty())
        return allElectronicNo.trimmed();
    // Either part may be missing: code "3100" and number "0042" give "3100/0042", the number alone
    // gives "0042", and nothing at all gives "-".
    QStringList parts;
    for (const QString &part : {code.trimmed(), number.trimmed()})
        if (!part.isEmpty())
            parts.append(part);
    return parts.isEmpty() ? QStringLiteral("-") : parts.join(QLatin1Char('/'));
}

QString confirmationBlueNumber(const RedConfirmationRecord &record)
{
    return blueInvoiceNumberText(record.blueAllEleInvNo, record.invoiceCode, record.invoiceNo);
}

QString confirmationStatusLabel(const RedConfirmationRecord &record)
{
    // The first source with a text wins: code label, word label, message, raw word, then "-".
    // PENDING has no label, so it shows the message if there is one and otherwise "PENDING". An
    // unknown code also falls through to the word.
    if (const CodeRow *row = codeRow(statusCode(record)))
        return QString::fromUtf8(row->label);
    const QString text = textualStatus(record);
    if (const TextRow *row = textRow(text); row && row->label)
        return QString::fromUtf8(row->label);
    const QString message = record.statusMsg.trimmed();
    if (!message.isEmpty())
        return message;
    return text.isEmpty() ? QStringLiteral("-") : text;
}

QColor confirmationStatusColor(const RedConfirmationRecord &record)
{
    const QString code = statusCode(record);
    if (const CodeRow *row = codeRow(code))
        return row->color;
    // The word colours the status only when there is no code. An unknown code stays grey even
    // beside CONFIRMED.
    if (code.isEmpty() && textualStatus(record) == QLatin1String("CONFIRMED"))
        return kGreen;
    return kGrey;
}

bool canReviewConfirmation(const RedConfirmationRecord &record)
{
    // Any code present decides alone, and an unknown one permits nothing. A record with code "81"
    // and the word WAIT_CONFIRM is therefore not open to review, although the word by itself would
    // allow it.
    const QString code = statusCode(record);
    if (!code.isEmpty())
        return codeRow(code) && codeRow(code)->review;
    const TextRow *row = textRow(textualStatus(record));
    return row && row->review;
}

bool canWithdrawConfirmation(const RedConfirmationRecord &record)
{
    // The same precedence as for reviewing, with a wider set: code "0" and the word INITIALIZED
    // permit withdrawal but not review.
    const QString code = statusCode(record);
    if (!code.isEmpty())
        return codeRow(code) && codeRow(code)->withdraw;
    const TextRow *row = textRow(textualStatus(record));
    return row && row->withdraw;
}

bool isConfirmationIssuable(const RedConfirmationRecord &record)
{
    // Codes "81" and "84" qualify; without a code only CONFIRMED does.
    const QString code = statusCode(record);
    if (!code.isEmpty())
        return codeRow(code) && codeRow(code)->issue;
    return textualStatus(record) == QLatin1String("CONFIRMED");
}

QList<RedConfirmationRecord> issuableConfirmations(const QList<RedConfirmationRecord> &records)
{
    QList<RedConfirmationRecord> issuable;
    for (const RedConfirmationRecord &record : records)
        if (isConfirmationIssuable(record))
            issuable.append(record);
    return issuable;
}

std::optional<RedConfirmationRecord> firstConfirmationWithTaskNo(const QList<RedConfirmationRecord> &records)
{
    // Takes the first match in list order; records without a task number are skipped because the
    // 2.33 query is built around that number.
    for (const RedConfirmationRecord &record : records)
        if (!confirmationTaskNo(record).isEmpty())
            return record;
    return std::nullopt;
}

QString confirmationActionKey(const QString &operation, const QString &subject)
{
    // Operation and subject together form the key, so different operations on one confirmation get
    // different keys.
    return operation + QStringLiteral("::") + subject;
}

QString compactDateText(const QDate &date) { return date.toString(QStringLiteral("yyyyMMdd")); }

// confirmType matters only to 2.31 and now only to 2.33. Passing the time in keeps the query's
// date range reproducible.
Json buildConfirmationPayload(const RedConfirmationRecord &record, const QString &operation, const QString &confirmType,
                              const QDateTime &now)
{
    Json payload = Json::object();
    payload["taxpayerNum"] = record.taxpayerNum.trimmed().toStdString();
    if (operation == QLatin1String("2.29")) {
        payload["redApplySerialNo"] = record.redApplySerialNo.trimmed().toStdString();
        putFilled(payload, "redBillNo", record.redBillNo);
    } else if (operation == QLatin1String("2.31")) {
        payload["redBillNo"] = record.redBillNo.trimmed().toStdString();
        payload["confirmType"] = confirmType.toStdString();
        putFilled(payload, "account", record.account);
    } else if (operation == QLatin1String("2.32")) {
        payload["redBillNo"] = record.redBillNo.trimmed().toStdString();
        putFilled(payload, "account", record.account);
    } else if (operation == QLatin1String("2.33")) {
        // Both ends of the range are local calendar dates: noon on 31 March gives 1 March to 31
        // March.
        const QDateTime local = now.toLocalTime();
        payload["businessSerialNo"] = confirmationTaskNo(record).toStdString();
        payload["queryType"] = "1";
        payload["applyDateStart"] = compactDateText(local.addSecs(-30LL * 24 * 3600).date()).toStdString();
        payload["applyDateEnd"] = compactDateText(local.date()).toStdString();
        payload["redBillRange"] = "0";
        putFilled(payload, "redBillNo", record.redBillNo);
    } else {
        // An unknown operation throws, so no half-filled payload is returned.
        throw backend::ArgumentError(QStringLiteral("未识别的确认单动作：") + operation);
    }
    return payload;
}

QString redApplySerialNoFrom(qint64 epochMs, quint64 randomDigits)
{
    // The random part is padded to ten digits, so the last sixteen characters are the final six
    // digits of the time plus all ten random ones. Time 1700000123456 with 42 gives
    // "KTRX1234560000000042", twenty characters in all. The time part repeats every 1000 seconds,
    // so within it the random digits keep serials apart.
    const QString joined = QString::number(epochMs) + QStringLiteral("%1").arg(randomDigits % 10'000'000'000ULL, 10, 10, QLatin1Char('0'));
    return QStringLiteral("KTRX") + joined.right(16);
}

QString generateRedApplySerialNo()
{
    // The upper bound is exclusive, so the number has at most ten digits and the remainder taken
    // in redApplySerialNoFrom does not change it.
    return redApplySerialNoFrom(QDateTime::currentMSecsSinceEpoch(), QRandomGenerator::global()->bounded(quint64(10'000'000'000ULL)));
}

bool isRedFlushCandidate(const IssuedInvoiceResult &result)
{
    // Any one of these rules the invoice out, whatever its result status is. Note that "2"
    // excludes it in redFlushStatus but is required in resultStatus below.
    if (result.invoiceType == 2 || !result.sourceInvoiceReqSerialNo.trimmed().isEmpty() ||
        result.redFlushStatus.trimmed() == QLatin1String("2"))
        return false;
    return result.resultStatus.trimmed() == QLatin1String("2");
}

}  // namespace kestrin::finance
