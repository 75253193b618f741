// What the tax-bureau login reads back: an issuing account's login status, the authentication QR
// code and the login QR code, with the rules that merge a polled code into the shown one.
#pragma once

#include "app/finance/invoice/invoice_issue_records.h"

#include <QByteArray>

namespace kestrin::finance {

struct TaxBureauLoginStatus
{
    QString authStatusCode = QStringLiteral("-");
    QString authStatusText;
    QString actionHint;
    QString sellerName = QStringLiteral("-");
    bool needAction = false;
    QString operationProposedCode;
    bool switchable = false;
    QString loginAuthStatusCode;
    QString loginAuthStatusText;
    QString riskAuthStatusCode;

    bool operator==(const TaxBureauLoginStatus &) const = default;
};

// From the status reply's data map, the reply message as the texts' fallback.
TaxBureauLoginStatus parseTaxBureauLoginStatus(const Json &map, const QString &replyMessage);
// The status a reply without data stands for: "SUCCESS"/"已更新" or "PENDING"/"待确认".
TaxBureauLoginStatus loginStatusFromResult(const ProviderInvokeResult &result);

struct AuthQrCode
{
    QString qrcodeImg;  // Base64, also as a data URL
    QString authId;
    QString account;
    QString genTime;
    QString resultMsg;
    QString scanStatus;  // "2": scanned and confirmed
    QString scanStatusMsg;

    bool operator==(const AuthQrCode &) const = default;
};

AuthQrCode parseAuthQrCode(const Json &map, const QString &replyMessage);
// The polled code over the shown one: image and id kept when the reply has none, the account's
// number when neither has one; the scan texts are the reply's.
AuthQrCode mergeAuthQrCode(const std::optional<AuthQrCode> &shown, const AuthQrCode &reply, const QString &polledAuthId,
                           const QString &accountNo);

inline constexpr int kDefaultLoginQrSeconds = 300;

struct LoginQrCode
{
    QString qrcode;  // an address, an image (data URL or Base64) or the text to draw
    QString taskId;
    int expireSeconds = kDefaultLoginQrSeconds;
    QString scanStatus;  // "2": logged in
    QString message;

    bool operator==(const LoginQrCode &) const = default;
};

LoginQrCode parseLoginQrCode(const Json &map, const QString &replyMessage, const QString &defaultTaskId = QString());
// The checked code over the shown one: the picture kept when the reply has none, the validity of the
// shown code; scan status and message from the reply.
LoginQrCode mergeLoginQrCode(const std::optional<LoginQrCode> &shown, const LoginQrCode &reply, const QString &sentTaskId);
bool isLoginQrScanned(const LoginQrCode &code);

// The image bytes of a Base64 text (only the part after its last ",", so a data URL works); none
// when blank or not Base64.
std::optional<QByteArray> decodeQrImageBytes(const QString &text);

}  // namespace kestrin::finance
