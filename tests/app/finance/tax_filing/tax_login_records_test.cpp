// The tax login records, the default account rule, the login texts and the access summary; the
// account forms' verify bodies.
#include "app/backend/api_exception.h"
#include "app/finance/tax_filing/tax_account_records.h"
#include "app/finance/tax_filing/tax_login_records.h"

#include <gtest/gtest.h>

namespace tax_login_records_test_scope {
using namespace kestrin::finance::tax_filing;
using kestrin::backend::Json;

namespace tax_login_records_test {

// Seven entries go in and two come out. Text "12" is read as a number and 7.9 is cut to 7, while
// "abc", 0, -3, an object without an id and a bare string are dropped without an error.
TEST(TaxLoginRecords, OverviewKeepsOnlyAccountsWithAnId)
{
    const TaxLoginOverview overview = TaxLoginOverview::fromJson(Json::parse(R"({"accounts":[
        {"accountId":"12","identityType":"fr","loginChannel":"managed","sessionStatus":"invalid"},
        {"accountId":"abc"},{"accountId":0},{},"x",{"accountId":7.9},{"accountId":-3}]})"));
    // The JSON has no enterprise name, and the reader fills in a display text instead of leaving
    // it empty. The masked login account below gets a placeholder the same way.
    EXPECT_EQ(overview.enterpriseName, "当前企业");
    ASSERT_EQ(overview.accounts.size(), 2);
    EXPECT_EQ(overview.accounts[0].accountId, 12);
    EXPECT_EQ(overview.accounts[0].loginAccountMasked, "未显示");
    EXPECT_EQ(overview.accounts[0].loginChannel, "MANAGED");
    EXPECT_TRUE(isManagedAccount(overview.accounts[0]));
    // The session status of this managed account is "invalid", yet it counts as logged in.
    EXPECT_TRUE(isAccountLoginValid(overview.accounts[0]));
    EXPECT_EQ(overview.accounts[1].accountId, 7);
    // A single object where the list belongs gives no accounts, even though its id would qualify.
    EXPECT_EQ(TaxLoginOverview::fromJson(Json::parse(R"({"accounts":{"accountId":1}})")).accounts.size(), 0);
}

TEST(TaxLoginRecords, DefaultAssignmentIsTheFirstQualifyingEntry)
{
    // Returns the optional id, so a missing default is compared with std::nullopt and not with 0.
    const auto idOf = [](const char *json) {
        QList<Json> entries;
        for (const Json &entry : Json::parse(json))
            entries.append(entry);
        return defaultTaxAccountIdOf(entries);
    };
    // The service type is compared without its surrounding spaces and without regard to case.
    EXPECT_EQ(idOf(R"([{"serviceType":" tax_filing ","defaultAssignment":true,"accountId":5}])"), 5);
    // The flag must be a JSON boolean; the text "true" does not mark a default.
    EXPECT_EQ(idOf(R"([{"serviceType":"TAX_FILING","defaultAssignment":"true","accountId":5}])"), std::nullopt);
    // A default with id 0 is passed over and does not end the search, and the invoice entry
    // belongs to another service. The third entry's text "9" is a usable id, so it wins over the
    // 10 behind it.
    EXPECT_EQ(idOf(R"([{"serviceType":"TAX_FILING","defaultAssignment":true,"accountId":0},
                       {"serviceType":"INVOICE","defaultAssignment":true,"accountId":8},
                       {"serviceType":"TAX_FILING","defaultAssignment":true,"accountId":"9"},
                       {"serviceType":"TAX_FILING","defaultAssignment":true,"accountId":10}])"), 9);
    EXPECT_EQ(idOf("[]"), std::nullopt);
}

// Short codes and English names lead to the same labels. An unknown type is shown trimmed with its
// case kept, and a blank one gets the general label.
TEST(TaxLoginRecords, IdentityLabels)
{
    const struct
    {
        const char *type;
        const char *label;
    } cases[] = {
        {"fr", "法定代表人"}, {"LEGAL_PERSON", "法定代表人"}, {"finance_manager", "财务负责人"}, {"CWFZR", "财务负责人"},
        {"bsy", "办税员"}, {"TAX_AGENT", "办税员"}, {" Director ", "Director"}, {"  ", "办税人员"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(identityTypeLabel(QString::fromUtf8(c.type)), QString::fromUtf8(c.label)) << c.type;
}

TEST(TaxLoginRecords, LoginErrorAndQrExpiryAndSmsCodeTexts)
{
    // This one backend message is replaced by a text that tells the user what to do; the next
    // check shows another message passing through unchanged.
    EXPECT_EQ(loginErrorText(std::make_exception_ptr(kestrin::backend::ApiException(QStringLiteral("该主体尚未指定报税默认账号")))),
              "企业税尚未设置默认办税账号，请点击“登录”完成账号选择或配置");
    EXPECT_EQ(loginErrorText(std::make_exception_ptr(kestrin::backend::ApiException(QStringLiteral("税局繁忙")))), "税局繁忙");

    for (const char *text : {"二维码已过期，请重新获取", "登录任务超时", "请重新获取登录二维码", "任务已失效"})
        EXPECT_TRUE(isQrExpiredMessage(QString::fromUtf8(text))) << text;
    // Asking for a new SMS code is not an expired QR code, although the wording is close to the
    // accepted text above. A line break between the two parts also prevents a match.
    for (const char *text : {"请重新获取验证码", "二维码\n已失效", "", "  ", "扫码成功"})
        EXPECT_FALSE(isQrExpiredMessage(QString::fromUtf8(text))) << text;

    // Outer spaces are ignored, and the lengths 4 and 8 are the accepted ends of the range.
    for (const char *code : {" 123456 ", "1234", "12345678"})
        EXPECT_TRUE(isValidSmsCode(QString::fromUtf8(code))) << code;
    // Lengths 3 and 9 fall just outside. Full-width and Arabic-Indic digits are refused, so a
    // check that accepts any Unicode digit would fail here.
    for (const char *code : {"123 456", "123", "123456789", "１２３４５６", "12a4", "٣٣٣٣"})
        EXPECT_FALSE(isValidSmsCode(QString::fromUtf8(code))) << code;
}

TEST(TaxLoginRecords, FallbackAccessBySessionLoginStatus)
{
    const struct
    {
        const char *status;
        int ready;
    } cases[] = {{"expired", 0}, {"unknown", 0}, {"", 0}, {"valid", 2}, {"logged-in", 2}, {"SUCCESS", 2}};
    for (const auto &c : cases) {
        const FiscoraSession session = FiscoraSession::fromJson(Json{{"loginStatus", c.status}});
        // Both predicates are asked, so a status counts as logged in when the first accepts it and
        // the second does not object.
        const bool loggedIn = isSessionLoggedIn(session) && !isSessionLoggedOut(session);
        const FilingBusinessAccess access = fallbackBusinessAccess(loggedIn);
        EXPECT_EQ(readyCheckCount(access), c.ready) << c.status;
        EXPECT_EQ(hasReadyCheck(access), c.ready > 0) << c.status;
        // These two hold for every status in the table: social security is marked shared, and
        // individual income tax is not ready, so it is not among the two ready checks of a
        // logged-in session.
        EXPECT_TRUE(access.socialSecurityAccess.shared);
        EXPECT_FALSE(access.individualIncomeTaxAccess.ready);
        EXPECT_EQ(access.enterpriseTaxAccess.statusLabel, loggedIn ? "有效" : "待检测");
    }
    // The failed status is matched with its exact case, unlike the service type of a default
    // assignment.
    FilingRefreshJob job;
    job.status = QStringLiteral("failed");
    EXPECT_FALSE(isRefreshJobFailed(job));
    job.status = QStringLiteral("FAILED");
    EXPECT_TRUE(isRefreshJobFailed(job));
}

TEST(TaxAccountRecords, ReadersFoldModeAndStatus)
{
    const SocialSecurityAccount social = SocialSecurityAccount::fromJson(
        Json::parse(R"({"providerMode":"GuangDong","status":"shared","configured":"true"})"));
    EXPECT_TRUE(isGuangdongProvider(social));
    EXPECT_EQ(social.status, "SHARED");
    // As with the default flag, the text "true" is not taken for a boolean. The login mode missing
    // from this JSON becomes "1".
    EXPECT_FALSE(social.configured);
    EXPECT_EQ(social.loginMode, "1");
    EXPECT_EQ(IitAccount::fromJson(Json::object()).status, "UNCONFIGURED");
    const IitRegistrationResult iit = IitRegistrationResult::fromJson(
        Json::parse(R"({"items":[{"registrationSequence":"R1","departmentFiling":true},{"departmentFiling":"true"}]})"));
    ASSERT_EQ(iit.items.size(), 2);
    EXPECT_TRUE(iit.items[0].departmentFiling);
    EXPECT_FALSE(iit.items[1].departmentFiling);
    // A sequence that is still among the results is kept; one that is gone, such as R9, gives way
    // to the first result.
    EXPECT_EQ(sequenceAfterQuery(iit.items, QStringLiteral("R1")), "R1");
    EXPECT_EQ(sequenceAfterQuery(iit.items, QStringLiteral("R9")), "R1");
    // The fallback takes the first entry as it is. That entry has no sequence here, so the result
    // is empty although R1 follows it.
    EXPECT_EQ(sequenceAfterQuery(QList<IitRegistration>{iit.items[1], iit.items[0]}, QString()), "");
}

// The bodies are compared as dumped text, so key order and the explicit nulls are part of what is
// checked.
TEST(TaxAccountRecords, VerifyBodiesSendNullForWhatDoesNotApply)
{
    IitVerifyValues iit;
    iit.registrationSequence = QStringLiteral("R1");
    iit.loginMode = QStringLiteral("0");
    // A password of one space is sent as typed; it is neither trimmed nor treated as missing.
    iit.declarationPassword = QStringLiteral(" ");
    iit.realNameAccount = QStringLiteral("typed before switching");
    // The code is set but department filing is not, so the body carries null for it.
    iit.departmentCode = QStringLiteral("001");
    EXPECT_EQ(iitVerifyBody(iit).dump(),
              R"({"registrationSequence":"R1","loginMode":"0","declarationPassword":" ","realNameAccount":null,"realNamePassword":null,"departmentCode":null,"departmentName":null})");
    // The same values are reused after a mode change: the declaration password is still filled in
    // but now goes out as null, and the real-name fields are sent. The account is trimmed, the
    // password keeps its spaces.
    iit.loginMode = QStringLiteral("2");
    iit.registrationSequence.clear();
    iit.realNameAccount = QStringLiteral(" 王五 ");
    iit.realNamePassword = QStringLiteral(" p ");
    iit.departmentFiling = true;
    iit.departmentCode = QStringLiteral(" 001 ");
    iit.departmentName = QStringLiteral(" 财务部 ");
    EXPECT_EQ(iitVerifyBody(iit).dump(),
              R"({"registrationSequence":null,"loginMode":"2","declarationPassword":null,"realNameAccount":"王五","realNamePassword":" p ","departmentCode":"001","departmentName":"财务部"})");

    SocialSecurityVerifyValues social;
    // A unit number of spaces alone goes out as null, just like the registration sequence that was
    // not set.
    social.unitNo = QStringLiteral("  ");
    social.loginMode = QStringLiteral("2");
    social.username = QStringLiteral(" u ");
    social.usernamePassword = QStringLiteral("pw ");
    // Mode "2" logs in with the user name, so this value must not reach the body.
    social.declarationPassword = QStringLiteral("left over");
    EXPECT_EQ(socialSecurityVerifyBody(social).dump(),
              R"({"unitNo":null,"registrationSequence":null,"loginMode":"2","declarationPassword":null,"username":"u","usernamePassword":"pw "})");
}

}  // namespace tax_login_records_test

}  // namespace tax_login_records_test_scope
