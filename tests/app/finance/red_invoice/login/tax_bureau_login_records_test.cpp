// The login records read from replies, the merge of polled codes and the QR image bytes.
#include "app/finance/red_invoice/login/tax_bureau_login_records.h"

#include <gtest/gtest.h>

namespace tax_bureau_login_records_test_scope {
using namespace kestrin::finance;

// Small JSON replies go through the parsers of login statuses and QR codes, a polled reply is
// merged into the code already shown, and the text of a QR picture is decoded to bytes. Neither
// server nor timer takes part: inputs are built inline and the returned records compared field by
// field. The cases sit on the fallbacks: missing keys, blank strings, and a number or a string
// where a boolean is expected.
Json loginJson(const char *text) { return Json::parse(text); }

TEST(TaxBureauLoginRecords, StatusFallbacks)
{
    const TaxBureauLoginStatus bare = parseTaxBureauLoginStatus(loginJson("{}"), QString());
    EXPECT_EQ(bare.authStatusCode, "-");
    EXPECT_EQ(bare.authStatusText, "待确认认证状态");
    EXPECT_EQ(bare.actionHint, "请先刷新状态");
    EXPECT_EQ(bare.sellerName, "-");
    // A blank authStatus counts as missing, so status gives the code. The msg key fills both text
    // and hint, and being present it wins over the fallback argument.
    const TaxBureauLoginStatus full = parseTaxBureauLoginStatus(
        loginJson(R"({"authStatus":" ","status":"EXPIRED","msg":"已过期","needAction":1,"switchable":"true","riskAuthStatusCode":" 0 "})"),
        QStringLiteral("回复"));
    EXPECT_EQ(full.authStatusCode, "EXPIRED");
    EXPECT_EQ(full.authStatusText, "已过期");
    EXPECT_EQ(full.actionHint, "已过期");
    EXPECT_TRUE(full.needAction);
    EXPECT_TRUE(full.switchable);
    EXPECT_EQ(full.riskAuthStatusCode, "0");
}

TEST(TaxBureauLoginRecords, QrCodesAndMerges)
{
    // The blank qrcode gives way to qrcodeImg, the missing taskId to the last argument, and -4
    // seconds to the default of 300. loggedIn alone counts as scanned, with no scanStatus.
    const LoginQrCode login = parseLoginQrCode(loginJson(R"({"qrcode":" ","qrcodeImg":"data:x","expireSeconds":-4,"loggedIn":true})"),
                                               QStringLiteral("请扫码"), QStringLiteral("T1"));
    EXPECT_EQ(login.qrcode, "data:x");
    EXPECT_EQ(login.taskId, "T1");
    EXPECT_EQ(login.expireSeconds, 300);
    EXPECT_TRUE(isLoginQrScanned(login));
    EXPECT_EQ(login.message, "请扫码");
    EXPECT_TRUE(isLoginQrScanned(parseLoginQrCode(loginJson(R"({"scanStatus":" 2"})"), QString())));

    LoginQrCode shown{QStringLiteral("link"), QStringLiteral("T1"), 120, QString(), QStringLiteral("旧")};
    // The empty link of the poll keeps the shown one, and 120 stays although the poll carries 300,
    // so polling does not renew the validity. Scan status and message come from the poll.
    const LoginQrCode merged = mergeLoginQrCode(shown, LoginQrCode{QString(), QString(), 300, QStringLiteral("1"), QStringLiteral("已扫码")},
                                                QStringLiteral("T1"));
    EXPECT_EQ(merged, (LoginQrCode{QStringLiteral("link"), QStringLiteral("T1"), 120, QStringLiteral("1"), QStringLiteral("已扫码")}));

    const AuthQrCode auth = parseAuthQrCode(loginJson(R"({"authId":"A","resultMsg":" "})"), QStringLiteral("成功"));
    EXPECT_EQ(auth.resultMsg, "成功");
    EXPECT_EQ(auth.scanStatusMsg, "成功");
    const AuthQrCode polled = mergeAuthQrCode(AuthQrCode{QStringLiteral("IMG"), QStringLiteral("A")},
                                              parseAuthQrCode(loginJson(R"({"scanStatus":"2"})"), QStringLiteral("ok")),
                                              QStringLiteral("A"), QStringLiteral("acc"));
    EXPECT_EQ(polled.qrcodeImg, "IMG");
    EXPECT_EQ(polled.authId, "A");
    EXPECT_EQ(polled.account, "acc");
    EXPECT_EQ(polled.scanStatus, "2");
}

TEST(TaxBureauLoginRecords, QrImageBytes)
{
    EXPECT_EQ(decodeQrImageBytes(QStringLiteral("data:image/png;base64,aGVsbG8=")), QByteArray("hello"));
    EXPECT_EQ(decodeQrImageBytes(QStringLiteral(" aGVsbG8= ")), QByteArray("hello"));
    // A data prefix with nothing after it gives no value, not an empty byte array.
    EXPECT_FALSE(decodeQrImageBytes(QStringLiteral("data:image/png;base64,")).has_value());
    EXPECT_FALSE(decodeQrImageBytes(QStringLiteral("weixin://not base64!")).has_value());
    EXPECT_FALSE(decodeQrImageBytes(QStringLiteral("  ")).has_value());
}

}  // namespace tax_bureau_login_records_test_scope
