/*
 * Turns JSON maps about invoicing into typed records, and reads statuses, source types and names
 * out of their varying forms. Each parser looks its keys up one by one with a fallback, often "-"
 * for texts that would otherwise be blank, so a missing key gives a default and not an error. An
 * apply task goes from its parser, which already normalizes the source type and cleans the buyer
 * name, into the prefill for issuing. The status helpers work on the parsed records and not on the
 * JSON, and have an answer for values they do not recognize.
 */
#include "app/finance/invoice/invoice_records.h"

#include <QRegularExpression>

namespace kestrin::finance {

using backend::asStringKeyedMap;
using backend::firstFilledText;
using backend::jsonAt;
using backend::readJsonBool;
using backend::readJsonCode;
using backend::readJsonInt;
using backend::readJsonOptionalInt;
using backend::readJsonValueLabel;
using backend::textOrFallback;

namespace {

// The text of the first key, else of the second.
QString textOfEither(const Json &map, const char *key, const char *otherKey, const QString &fallback = QString())
{
    // The second key's text is itself the fallback of the first, so the caller's fallback counts
    // only when neither key gives a text.
    return invoiceRecordText(map, key, invoiceRecordText(map, otherKey, fallback));
}

// The value under key, or under otherKey when key is missing or null.
const Json &valueOrOther(const Json &map, const char *key, const char *otherKey)
{
    // Only null moves on to the other key; an empty text or a 0 under the first key is kept. The
    // result is a reference, so use it while the map is alive.
    const Json &value = jsonAt(map, key);
    return value.is_null() ? jsonAt(map, otherKey) : value;
}

// Words in `equals` must match the whole text, those in `contains` may stand anywhere in it. The
// comparison is case-sensitive, so callers pass the text in upper case. The `contains` words are
// decoded as UTF-8 because they are Chinese.
bool statusMatches(const QString &text, std::initializer_list<const char *> equals, std::initializer_list<const char *> contains)
{
    for (const char *word : equals)
        if (text == QLatin1String(word))
            return true;
    for (const char *word : contains)
        if (text.contains(QString::fromUtf8(word)))
            return true;
    return false;
}

}  // namespace

QString invoiceRecordText(const Json &map, const char *key, const QString &fallback)
{
    return textOrFallback(jsonAt(map, key), fallback);
}

IssuingStats parseIssuingStats(const Json &map)
{
    // The values are matched to the fields by position, and since they are all texts, a swapped
    // pair would still compile. Three of the figures are accepted under either of two key names.
    return {invoiceRecordText(map, "usableCreditLine"), textOfEither(map, "totalInvoiceCount", "blueInvCount"),
            textOfEither(map, "blueInvoiceAmount", "blueInvAmount"), textOfEither(map, "redInvoiceAmount", "redInvAmount")};
}

TaxpayerSubject parseTaxpayerSubject(const Json &map)
{
    // Filled by position, so the order here must follow the fields of the struct. Only the tax
    // number and the name show "-" when missing; the contact and bank texts stay empty.
    return {invoiceRecordText(map, "taxpayerNum", QStringLiteral("-")),
            invoiceRecordText(map, "subjectName", QStringLiteral("-")),
            invoiceRecordText(map, "address"),
            invoiceRecordText(map, "phone"),
            invoiceRecordText(map, "bankName"),
            invoiceRecordText(map, "bankAccount"),
            readJsonBool(jsonAt(map, "defaultSubject")),
            invoiceRecordText(map, "taxpayerType")};
}

SellerTaxAccount parseSellerTaxAccount(const Json &map)
{
    SellerTaxAccount account;
    account.sellerName = textOfEither(map, "sellerName", "subjectName", QStringLiteral("-"));
    account.taxpayerNum = invoiceRecordText(map, "taxpayerNum", QStringLiteral("-"));
    account.accountNo = invoiceRecordText(map, "accountNo");
    account.accountName = invoiceRecordText(map, "accountName");
    account.mobile = invoiceRecordText(map, "mobile");
    account.authStatus = invoiceRecordText(map, "authStatus");
    account.authNeedAction = readJsonBool(jsonAt(map, "authNeedAction"));
    account.bindStatus = invoiceRecordText(map, "bindStatus");
    const qint64 fiscoraId = readJsonInt(jsonAt(map, "fiscoraAccountId"));
    // An id below 1 means no account: the field then stays unset instead of holding 0.
    if (fiscoraId >= 1)
        account.fiscoraAccountId = fiscoraId;
    account.authActionHint = invoiceRecordText(map, "authActionHint");
    account.loginAuthStatus = invoiceRecordText(map, "loginAuthStatus");
    account.taxFilingDefaultAccount = readJsonBool(jsonAt(map, "taxFilingDefaultAccount"));
    account.sharedServiceAccount = readJsonBool(jsonAt(map, "sharedServiceAccount"));
    return account;
}

InvoiceApplyTask parseInvoiceApplyTask(const Json &map)
{
    InvoiceApplyTask task;
    task.id = readJsonInt(jsonAt(map, "id"));
    task.invoiceApplyId = readJsonOptionalInt(valueOrOther(map, "invoiceApplyId", "applicationId"));
    task.tradeId = readJsonOptionalInt(jsonAt(map, "tradeId"));
    task.sourceType = normalizeApplySourceType(valueOrOther(map, "sourceType", "sourceTypeCode"));
    task.sourceTypeLabel = readJsonValueLabel(jsonAt(map, "sourceType"),
                                              textOfEither(map, "sourceTypeLabel", "_sourceTypeEnum", QStringLiteral("-")));
    task.sourceId = invoiceRecordText(map, "sourceId");
    // The number shown falls back to the source id and then to "-", while sourceId itself stays
    // empty when missing.
    task.sourceNo = textOfEither(map, "sourceNo", "sourceId", QStringLiteral("-"));
    task.partyName = invoiceRecordText(map, "partyName", QStringLiteral("-"));
    // A missing amount becomes zero here, which prefillFromApplyTask then treats as no amount at
    // all.
    task.applyAmount = Quantity::fromJsonOrZero(jsonAt(map, "applyAmount"));
    task.status = invoiceRecordText(map, "status");
    const Json taskStatus = asStringKeyedMap(jsonAt(map, "taskStatus"));
    task.taskStatusCode = readJsonCode(taskStatus);
    task.taskStatusLabel = readJsonValueLabel(taskStatus);
    // The bracket note is stripped before the choice, so a buyer name made up of nothing but a
    // note counts as blank and the party name is used. partyName itself keeps its brackets.
    task.buyerName = firstFilledText({stripTrailingBracketNote(invoiceRecordText(map, "buyerName")),
                                      stripTrailingBracketNote(invoiceRecordText(map, "partyName"))},
                                     QStringLiteral("-"));
    task.buyerTaxNo = invoiceRecordText(map, "buyerTaxNo");
    task.email = invoiceRecordText(map, "email");
    task.phone = invoiceRecordText(map, "phone");
    task.goodsName = invoiceRecordText(map, "goodsName");
    task.taxClassificationCode = invoiceRecordText(map, "taxClassificationCode");
    task.remark = invoiceRecordText(map, "remark");
    task.currentOwnerName = invoiceRecordText(map, "currentOwnerName", QStringLiteral("-"));
    task.currentHandlerName = invoiceRecordText(map, "currentHandlerName", QStringLiteral("-"));
    task.applicationTime = invoiceRecordText(map, "applicationTime", QStringLiteral("-"));
    return task;
}

IssuedInvoiceResult parseIssuedInvoiceResult(const Json &map)
{
    IssuedInvoiceResult result;
    result.invoiceReqSerialNo = invoiceRecordText(map, "invoiceReqSerialNo", QStringLiteral("-"));
    result.buyerName = invoiceRecordText(map, "buyerName", QStringLiteral("-"));
    result.sellerName = invoiceRecordText(map, "sellerName", QStringLiteral("-"));
    result.noTaxAmount = Quantity::fromJsonOrZero(jsonAt(map, "noTaxAmount"));
    result.taxAmount = Quantity::fromJsonOrZero(jsonAt(map, "taxAmount"));
    result.totalAmount = Quantity::fromJsonOrZero(jsonAt(map, "totalAmount"));
    // The status may come as a coded value or as plain text; the plain text is the fallback.
    // isResultSuccess and isResultFailed compare this code, whereas platformStatus below keeps the
    // label.
    result.resultStatus = readJsonCode(jsonAt(map, "resultStatus"), invoiceRecordText(map, "resultStatus"));
    result.platformStatus = readJsonValueLabel(jsonAt(map, "platformStatus"), invoiceRecordText(map, "platformStatus"));
    result.redFlushStatus = readJsonCode(jsonAt(map, "redFlushStatus"), invoiceRecordText(map, "redFlushStatus"));
    // The first filled key wins, so the order of the three is their priority.
    result.issueDate = firstFilledText({invoiceRecordText(map, "issueTime"), invoiceRecordText(map, "invoiceDate"), invoiceRecordText(map, "kprq")},
                                       QStringLiteral("-"));
    result.createTime = invoiceRecordText(map, "createTime", QStringLiteral("-"));
    result.invoiceType = readJsonInt(jsonAt(map, "invoiceType"));
    result.invoiceKind = readJsonInt(jsonAt(map, "invoiceKind"));
    result.sourceInvoiceReqSerialNo = invoiceRecordText(map, "sourceInvoiceReqSerialNo");
    result.account = invoiceRecordText(map, "account");
    result.taxpayerNum = invoiceRecordText(map, "taxpayerNum");
    result.buyerTaxpayerNum = invoiceRecordText(map, "buyerTaxpayerNum");
    result.invoiceCode = invoiceRecordText(map, "invoiceCode");
    result.invoiceNo = invoiceRecordText(map, "invoiceNo");
    result.electronicInvoiceNo = invoiceRecordText(map, "electronicInvoiceNo");
    result.pdfUrl = invoiceRecordText(map, "pdfUrl");
    result.xmlUrl = invoiceRecordText(map, "xmlUrl");
    result.ofdUrl = invoiceRecordText(map, "ofdUrl");
    result.qrCodePath = invoiceRecordText(map, "qrCodePath");
    QStringList messages;
    // The order is the priority: displayMessage wins over the platform's and provider's raw texts,
    // and the message stays empty when all are blank.
    for (const char *key : {"displayMessage", "resultMsg", "platformErrorMessage", "rawProviderMsg", "rawProviderHint", "reason", "msg"})
        messages.append(invoiceRecordText(map, key));
    result.message = firstFilledText(messages, QString());
    return result;
}

QString normalizeApplyTaskStatus(const InvoiceApplyTask &task)
{
    for (const QString &raw : {task.taskStatusCode, task.taskStatusLabel, task.status}) {
        const QString text = raw.trimmed().toUpper();
        if (text.isEmpty())
            continue;
        if (statusMatches(text, {"TODO", "DRAFT", "CREATED", "INIT", "PENDING", "PROCESSING", "READY"}, {"待开票", "待补齐"}))
            return QStringLiteral("todo");
        // Failure is tested before success, so a text naming both, such as "部分成功，部分失败", gives
        // "failed".
        if (statusMatches(text, {"REJECTED", "FAILED", "ERROR"}, {"失败", "驳回", "异常"}))
            return QStringLiteral("failed");
        if (statusMatches(text, {"ISSUED", "SUCCESS", "COMPLETED"}, {"成功", "完成", "已开票"}))
            return QStringLiteral("success");
    }
    return QStringLiteral("todo");
}

std::optional<QString> normalizeApplySourceType(const Json &value)
{
    // A code of "2" or "3" settles it. Otherwise the label is searched, with the value's own text
    // as its fallback, and 销售 is tested before 项目, so a label holding both gives "2". Anything
    // else gives none, not a default type.
    const QString code = readJsonCode(value).trimmed();
    if (code == QLatin1String("2") || code == QLatin1String("3"))
        return code;
    const QString label = readJsonValueLabel(value, textOrFallback(value)).trimmed();
    if (label == QLatin1String("2") || label.contains(QStringLiteral("销售")))
        return QStringLiteral("2");
    if (label == QLatin1String("3") || label.contains(QStringLiteral("项目")))
        return QStringLiteral("3");
    return std::nullopt;
}

QString stripTrailingBracketNote(const QString &name)
{
    // Matches one note at the very end, in half-width or full-width brackets, with at least one
    // character and no bracket inside. "甲公司（一）（二）" loses only "（二）", and "甲公司（乙(丙)）" is left
    // whole.
    static const QRegularExpression note(QStringLiteral("\\s*[（(][^（）()]+[）)]\\s*$"));
    QString text = name.trimmed();
    if (text.isEmpty())
        return text;
    const auto match = note.match(text);
    if (match.hasMatch())
        text.remove(match.capturedStart(), match.capturedLength());
    return text.trimmed();
}

bool isResultSuccess(const IssuedInvoiceResult &result)
{
    const QString status = result.resultStatus.trimmed();
    // "2" or "SUCCESS" in any letter case.
    return status == QLatin1String("2") || status.toUpper() == QLatin1String("SUCCESS");
}

bool isResultFailed(const IssuedInvoiceResult &result)
{
    // Not the opposite of isResultSuccess: an empty status or a "1" is neither success nor
    // failure, so callers must allow for a third state.
    const QString status = result.resultStatus.trimmed().toUpper();
    return statusMatches(status, {"3", "0", "FAIL", "FAILED", "ERROR"}, {});
}

InvoiceIssuePrefill prefillFromApplyTask(const InvoiceApplyTask &task)
{
    InvoiceIssuePrefill prefill;
    prefill.invoiceApplyId = task.invoiceApplyId;
    prefill.tradeId = task.tradeId;
    prefill.sourceType = task.sourceType;
    prefill.sourceId = task.sourceId;
    prefill.sourceNo = task.sourceNo;
    prefill.partyName = task.partyName;
    // "-" is what parseInvoiceApplyTask stores for a blank buyer, so it is read here as no name
    // and the party name stands in.
    prefill.buyerName = task.buyerName == QLatin1String("-") ? task.partyName : task.buyerName;
    prefill.buyerTaxNo = task.buyerTaxNo;
    prefill.email = task.email;
    prefill.phone = task.phone;
    // Zero and negative amounts leave applyAmount unset, so the form can tell no amount from a
    // real one.
    if (task.applyAmount.isPositive())
        prefill.applyAmount = task.applyAmount;
    prefill.goodsName = task.goodsName;
    prefill.taxClassificationCode = task.taxClassificationCode;
    prefill.remark = task.remark;
    // Only a real id, 1 or more, ties the prefill to its task.
    if (task.id >= 1)
        prefill.taskId = task.id;
    return prefill;
}

std::optional<TaxpayerSubject> preferredSubject(const QList<TaxpayerSubject> &subjects)
{
    // With several defaults the first in list order wins; with none, the first subject of the list
    // is taken.
    for (const TaxpayerSubject &subject : subjects)
        if (subject.defaultSubject)
            return subject;
    // Must come before first(), which needs a non-empty list.
    if (subjects.isEmpty())
        return std::nullopt;
    return subjects.first();
}

}  // namespace kestrin::finance
