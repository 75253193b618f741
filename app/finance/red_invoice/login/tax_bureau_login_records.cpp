/*
 * Turns the JSON maps of status and QR replies into plain value records, and merges a polled QR
 * reply into the code already on show. The parsers take the first filled key of a list or a
 * fallback, so a sparse map still gives texts to display. The merge functions exist because an
 * answer to a poll may lack the picture or the id that the panel and the next poll still need. The
 * functions share no state, so the order of calls is up to the caller: parse first, then merge
 * into what is shown.
 */
#include "app/finance/red_invoice/login/tax_bureau_login_records.h"

namespace kestrin::finance {

using backend::jsonAt;
using backend::readJsonBool;
using backend::readJsonInt;

namespace {

// The order of the keys is their priority: {"qrcode", "qrcodeImg"} looks at qrcodeImg only when
// qrcode gives an empty text.
QString firstOf(const Json &map, std::initializer_list<const char *> keys, const QString &fallback = QString())
{
    for (const char *key : keys) {
        const QString text = invoiceRecordText(map, key);
        if (!text.isEmpty())
            return text;
    }
    return fallback;
}

// Blank counts as missing, so a text of spaces gives the fallback, but a filled text comes back
// untrimmed.
QString filledOr(const QString &text, const QString &fallback) { return text.trimmed().isEmpty() ? fallback : text; }

}  // namespace

TaxBureauLoginStatus parseTaxBureauLoginStatus(const Json &map, const QString &replyMessage)
{
    const QString message = replyMessage.trimmed();
    TaxBureauLoginStatus status;
    status.authStatusCode = firstOf(map, {"authStatusCode", "authStatus", "status"}, QStringLiteral("-"));
    // Status text and hint share message and msg as later choices, so a map holding only msg shows
    // the same sentence in both. The fixed wording is reached only when the reply message is blank
    // too.
    status.authStatusText = firstOf(map, {"authStatusText", "message", "msg"}, filledOr(message, QStringLiteral("待确认认证状态")));
    status.actionHint = firstOf(map, {"actionHint", "message", "msg"}, filledOr(message, QStringLiteral("请先刷新状态")));
    status.sellerName = firstOf(map, {"sellerName", "subjectName"}, QStringLiteral("-"));
    status.needAction = readJsonBool(jsonAt(map, "needAction"));
    status.operationProposedCode = invoiceRecordText(map, "operationProposedCode");
    status.switchable = readJsonBool(jsonAt(map, "switchable"));
    status.loginAuthStatusCode = invoiceRecordText(map, "loginAuthStatusCode");
    status.loginAuthStatusText = invoiceRecordText(map, "loginAuthStatusText");
    status.riskAuthStatusCode = invoiceRecordText(map, "riskAuthStatusCode");
    return status;
}

// Only the success flag decides. The risk, login and proposed codes stay empty, so
// loginMethodFromStatus finds no method for a failed result even though needAction is set.
TaxBureauLoginStatus loginStatusFromResult(const ProviderInvokeResult &result)
{
    TaxBureauLoginStatus status;
    status.authStatusCode = result.success ? QStringLiteral("SUCCESS") : QStringLiteral("PENDING");
    status.authStatusText = result.success ? QStringLiteral("已更新") : QStringLiteral("待确认");
    status.actionHint = result.message;
    status.needAction = !result.success;
    return status;
}

AuthQrCode parseAuthQrCode(const Json &map, const QString &replyMessage)
{
    AuthQrCode code;
    code.qrcodeImg = invoiceRecordText(map, "qrcodeImg");
    code.authId = invoiceRecordText(map, "authId");
    code.account = invoiceRecordText(map, "account");
    code.genTime = invoiceRecordText(map, "genTime");
    code.resultMsg = invoiceRecordText(map, "resultMsg", replyMessage.trimmed());
    code.scanStatus = invoiceRecordText(map, "scanStatus");
    // resultMsg has to be read before this, as it is the fallback here.
    code.scanStatusMsg = invoiceRecordText(map, "scanStatusMsg", code.resultMsg);
    return code;
}

AuthQrCode mergeAuthQrCode(const std::optional<AuthQrCode> &shown, const AuthQrCode &reply, const QString &polledAuthId,
                           const QString &accountNo)
{
    AuthQrCode merged = reply;
    merged.qrcodeImg = filledOr(reply.qrcodeImg, shown ? shown->qrcodeImg : QString());
    merged.authId = filledOr(reply.authId, polledAuthId);
    // The account of the shown code is not consulted: a reply without one gets accountNo.
    merged.account = filledOr(reply.account, accountNo);
    return merged;
}

LoginQrCode parseLoginQrCode(const Json &map, const QString &replyMessage, const QString &defaultTaskId)
{
    LoginQrCode code;
    code.qrcode = firstOf(map, {"qrcode", "qrcodeImg"});
    code.taskId = invoiceRecordText(map, "taskId", defaultTaskId.trimmed());
    const qint64 seconds = readJsonInt(jsonAt(map, "expireSeconds"));
    // The range is tested on the 64-bit value before narrowing, so a huge number cannot wrap into
    // a plausible one. 0 and 90000 both become 300, while 86400 is kept.
    code.expireSeconds = seconds < 1 || seconds > 24 * 3600 ? kDefaultLoginQrSeconds : int(seconds);
    // A map without scanStatus but with loggedIn true counts as "2", the value isLoginQrScanned
    // tests for, so either form of answer ends the login.
    code.scanStatus = invoiceRecordText(map, "scanStatus",
                                        readJsonBool(jsonAt(map, "loggedIn")) ? QStringLiteral("2") : QString());
    code.message = firstOf(map, {"scanStatusMsg", "resultMsg", "message"}, replyMessage.trimmed());
    return code;
}

LoginQrCode mergeLoginQrCode(const std::optional<LoginQrCode> &shown, const LoginQrCode &reply, const QString &sentTaskId)
{
    LoginQrCode merged = reply;
    merged.qrcode = filledOr(reply.qrcode, shown ? shown->qrcode : QString());
    merged.taskId = filledOr(reply.taskId, sentTaskId);
    // The validity belongs to the code on show. A reply without a usable expireSeconds was parsed
    // as 300, which would otherwise look like a fresh lifetime.
    merged.expireSeconds = shown ? shown->expireSeconds : reply.expireSeconds;
    return merged;
}

bool isLoginQrScanned(const LoginQrCode &code) { return code.scanStatus.trimmed() == QLatin1String("2"); }

std::optional<QByteArray> decodeQrImageBytes(const QString &text)
{
    QString payload = text.trimmed();
    if (const qsizetype comma = payload.lastIndexOf(QLatin1Char(',')); comma >= 0)
        payload = payload.mid(comma + 1).trimmed();
    if (payload.isEmpty())
        return std::nullopt;
    // Strict decoding fails on the first character outside the Base64 alphabet, so a payload
    // holding ":" gives none instead of the garbage bytes of a lenient decode.
    const auto decoded = QByteArray::fromBase64Encoding(payload.toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
    if (!decoded || decoded.decoded.isEmpty())
        return std::nullopt;
    return decoded.decoded;
}

}  // namespace kestrin::finance
