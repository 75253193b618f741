// The tax account page, the enterprise tax login dialog and the two account sheets against the
// fake platform, answered by recording prompts.
#include "app/backend/change_ledger.h"
#include "app/finance/tax_filing/enterprise_tax_login_state.h"
#include "app/finance/tax_filing/tax_account_forms.h"
#include "tax_filing_test_support.h"

#include <gtest/gtest.h>

#include <QSignalSpy>

namespace tax_account_test_scope {
using namespace tax_filing_testing;

namespace tax_account_test {

// Answers the sheets by recording only. The snack texts stay in order for a whole test, so
// comparing the full list at the end shows which check refused each save and that no other text
// came between.
class RecordingFormPrompts : public TaxAccountFormPrompts
{
public:
    QStringList snacks;
    int saved = 0;
    void showSnack(const QString &text) override { snacks.append(text); }
    void closeSaved() override { ++saved; }
};

// Stands in for the dialogs the page opens and answers at once. The answer decides what the page
// does next: true counts as something changed and leads to another access read, false leads to
// none.
class RecordingPagePrompts : public TaxAccountPagePrompts
{
public:
    QStringList asked;
    // Holds the inputs of the latest login dialog and is empty until one was opened, so a test may
    // only read through it after a login flow that got that far.
    std::optional<EnterpriseTaxLoginInputs> loginInputs;
    bool loginAnswer = false;
    // Runs inside openEnterpriseTaxLogin before it answers, so whatever a test does here happens
    // while the page's login flow is still waiting for the dialog.
    std::function<void()> whileLoginOpen;

    QCoro::Task<bool> openEnterpriseTaxLogin(EnterpriseTaxLoginInputs inputs) override
    {
        asked.append(QStringLiteral("login"));
        loginInputs = inputs;
        // Calling an empty std::function throws, and most tests leave this one unset.
        if (whileLoginOpen)
            whileLoginOpen();
        co_return loginAnswer;
    }
    // Answers as a sheet closed without saving. The subject name goes into the record, so a test
    // can see that the page passed the name of its session.
    QCoro::Task<bool> openIitAccountForm(FiscoraClientPtr, QString, QString subjectName) override
    {
        asked.append(QStringLiteral("iit:") + subjectName);
        co_return false;
    }
    // Answers as a saved sheet, the counterpart to the individual income tax sheet above, so one
    // test can compare what the page does after each.
    QCoro::Task<bool> openSocialSecurityAccountForm(FiscoraClientPtr, QString, QString) override
    {
        asked.append(QStringLiteral("social"));
        co_return true;
    }
};

class RecordingLoginPrompts : public EnterpriseTaxLoginPrompts
{
public:
    // Has three states: no value while the dialog has not closed itself, false when it closed
    // without a login, true after a login.
    std::optional<bool> result;
    void closeLogin(bool loggedIn) override { result = loggedIn; }
};

// The subject S1 is part of the account paths the tests register on the server, so changing it
// here means changing those paths too.
TaxAccountFormInputs formInputs(const FakeFiscoraServer &server)
{
    return TaxAccountFormInputs{sessionClientFor(server), QStringLiteral("S1"), QStringLiteral("测试企业")};
}

// Each save before the last is refused by the next check in line. The inputs are mended one at a
// time, so the order of the checks can be read from the snacks.
TEST(IitAccountForm, LoadsQueriesChecksInOrderAndSavesTheExactBody)
{
    FakeFiscoraServer server;
    server.envelope("GET", "/fiscora/individual-income-tax/accounts/S1",
                    jsonOf(R"({"loginMode":"1","registrationSequence":"R9","departmentCode":"001"})"));
    server.envelope("POST", "/fiscora/individual-income-tax/accounts/S1/registration-query",
                    jsonOf(R"({"items":[{"registrationSequence":"R1"},{"registrationSequence":"R2","departmentFiling":true}]})"));
    server.envelope("POST", "/fiscora/individual-income-tax/accounts/S1/verify", nullptr);
    RecordingFormPrompts prompts;
    IitAccountFormState form(formInputs(server), prompts);
    EVENTUALLY_TRUE(!form.loading(), 3000);
    // The account was stored with login mode "1", which this sheet turns into "0". The social
    // security sheet does the reverse and turns "0" into "1".
    EXPECT_EQ(form.loginMode(), "0");
    // The stored sequence is selected right after loading, before any query has shown that it
    // still exists.
    EXPECT_EQ(form.selectedSequence(), "R9");
    EXPECT_EQ(form.departmentCode, "001");

    waitForTask(form.saveIitAccount());  // nothing queried yet
    waitForTask(form.runIitRegistrationQuery());
    // The query does not send the selected R9: the field is there but null.
    EXPECT_EQ(server.requestsTo("/fiscora/individual-income-tax/accounts/S1/registration-query").constLast().body,
              R"({"registrationSequence":null})");
    EXPECT_EQ(form.selectedSequence(), "R1");  // R9 is not among them
    // The query is done and R1 selected, so the save gets past the first check and stops at the
    // empty declaration password of mode "0".
    waitForTask(form.saveIitAccount());
    form.setLoginMode(QStringLiteral("2"));
    // An account name of blanks counts as missing, so mode "2" is refused although a password is
    // present.
    form.realNameAccount = QStringLiteral("  ");
    form.realNamePassword = QStringLiteral("p");
    waitForTask(form.saveIitAccount());
    form.realNameAccount = QStringLiteral("wang");
    // R2 is the registration with departmentFiling set, which makes department code and name
    // required. The code "001" came with the account, so the blank name alone causes the refusal.
    form.selectRegistration(QStringLiteral("R2"));
    form.departmentName = QStringLiteral(" ");
    waitForTask(form.saveIitAccount());
    EXPECT_EQ(prompts.snacks, (QStringList{"请先查询并确认个税登记信息", "请输入个税申报密码", "请输入实名账号和密码",
                                           "请填写部门编号和部门名称"}));
    // All four refusals happen before anything is sent.
    EXPECT_TRUE(server.requestsTo("/fiscora/individual-income-tax/accounts/S1/verify").isEmpty());

    // Back to a mode and a registration that need neither real-name nor department data. Those
    // fields stay filled in on purpose, to show that they are left out of the body.
    form.setLoginMode(QStringLiteral("0"));
    form.selectRegistration(QStringLiteral("R1"));
    // A single blank is accepted as a password and sent untrimmed, unlike the account name above,
    // where blanks count as nothing.
    form.declarationPassword = QStringLiteral(" ");
    waitForTask(form.saveIitAccount());
    // The body is compared as text, so the order of the keys counts as well. Fields that do not
    // apply to mode "0" or to R1 are sent as null, not dropped, although "wang", "p" and "001" are
    // still in the form.
    EXPECT_EQ(server.requestsTo("/fiscora/individual-income-tax/accounts/S1/verify").constLast().body,
              R"({"registrationSequence":"R1","loginMode":"0","declarationPassword":" ","realNameAccount":null,"realNamePassword":null,"departmentCode":null,"departmentName":null})");
    EXPECT_EQ(prompts.saved, 1);
}

TEST(IitAccountForm, FailedVerifyKeepsTheSheetAndAnEmptyFirstSequenceSendsNull)
{
    FakeFiscoraServer server;
    server.envelope("GET", "/fiscora/individual-income-tax/accounts/S1", Json::object());
    // The first item has no sequence. It is still the one selected, as an empty string; the form
    // does not move on to R2.
    server.envelope("POST", "/fiscora/individual-income-tax/accounts/S1/registration-query",
                    jsonOf(R"({"items":[{"enterpriseName":"测试企业"},{"registrationSequence":"R2"}]})"));
    server.handle("POST", "/fiscora/individual-income-tax/accounts/S1/verify", [](const FakeRequest &) {
        return FakeResponse::json(jsonOf(R"({"code":500,"msg":"申报密码错误"})"), 500);
    });
    RecordingFormPrompts prompts;
    IitAccountFormState form(formInputs(server), prompts);
    EVENTUALLY_TRUE(!form.loading(), 3000);
    waitForTask(form.runIitRegistrationQuery());
    EXPECT_EQ(form.selectedSequence(), "");
    form.declarationPassword = QStringLiteral("pw");
    waitForTask(form.saveIitAccount());
    // Only one key matters here, so the body is parsed and not compared as text. The empty
    // selection must go out as null, not as "".
    EXPECT_EQ(jsonOf(server.requestsTo("/fiscora/individual-income-tax/accounts/S1/verify").constLast().body.constData())
                  ["registrationSequence"], nullptr);
    EXPECT_EQ(form.errorText(), "申报密码错误");
    EXPECT_EQ(prompts.saved, 0);
    // The typed password survives the refusal and saving is over, so the user can correct it and
    // save again in the same sheet.
    EXPECT_EQ(form.declarationPassword, "pw");
    EXPECT_FALSE(form.saving());
}

// A verify whose answer was lost is no failure: the account is read again, which lets the verify
// be sent again, and nothing typed is lost. When that read fails too the sheet says so, and a
// second verify sends nothing.
TEST(IitAccountForm, AVerifyWhoseAnswerWasLostReadsTheAccountAgain)
{
    for (const bool readFails : {false, true}) {
        SCOPED_TRACE(readFails ? "the read fails" : "the read answers");
        FakeFiscoraServer server;
        // Captured by reference, so the same route can answer the first load and fail later.
        bool failRead = false;
        server.handle("GET", "/fiscora/individual-income-tax/accounts/S1", [&failRead](const FakeRequest &) {
            return failRead ? FakeResponse::text("busy", 500) : FakeResponse::envelope(Json::object());
        });
        server.envelope("POST", "/fiscora/individual-income-tax/accounts/S1/registration-query",
                        jsonOf(R"({"items":[{"registrationSequence":"R1"}]})"));
        int verifies = 0;
        server.handle("POST", "/fiscora/individual-income-tax/accounts/S1/verify", [&verifies](const FakeRequest &) {
            // Only the first verify loses its answer. A second one succeeds, so the count and the
            // saved flag below tell whether it was sent at all.
            FakeResponse dropped;
            dropped.closeWithoutResponse = true;
            return ++verifies == 1 ? dropped : FakeResponse::envelope(nullptr);
        });
        RecordingFormPrompts prompts;
        IitAccountFormState form(formInputs(server), prompts);
        EVENTUALLY_TRUE(!form.loading(), 3000);
        waitForTask(form.runIitRegistrationQuery());
        form.declarationPassword = QStringLiteral("pw");
        // Set only after the sheet has loaded and the query has run, so the one read it can break
        // is the one that follows the lost verify.
        failRead = readFails;
        waitForTask(form.saveIitAccount());
        // The two texts differ: one says the account was read again, the other that the outcome is
        // still unknown. An error text that is not set compares as empty and fails the check.
        EXPECT_EQ(form.errorText().value_or(QString()),
                  QString::fromUtf8(readFails ? kAccountVerifyUnknownText : kAccountVerifyUnknownReadText));
        EXPECT_EQ(prompts.saved, 0);
        EXPECT_EQ(form.declarationPassword, "pw");
        EXPECT_FALSE(form.saving());
        // The same save again. After a good read the verify goes out a second time and closes the
        // sheet (2 sent, 1 saved); after a failed read it is held back (1 sent, 0 saved).
        waitForTask(form.saveIitAccount());
        EXPECT_EQ(verifies, readFails ? 1 : 2);
        EXPECT_EQ(prompts.saved, readFails ? 0 : 1);
    }
}

TEST(SocialSecurityAccountForm, StartsFromTheInitialValues)
{
    // Every field starts with something other than the expected start value, so a field the init
    // function leaves alone shows up as a failure.
    SocialSecurityFormFields fields{QStringLiteral("u"), QStringLiteral("p"), QStringLiteral("n"), QStringLiteral("q"),
                                    QStringLiteral("R1"), QStringLiteral("2"), false, true, true};
    initSocialSecurityAccountForm(fields);
    EXPECT_TRUE(fields.unitNo.isEmpty() && fields.declarationPassword.isEmpty() && fields.username.isEmpty()
                && fields.usernamePassword.isEmpty() && fields.selectedSequence.isEmpty());
    EXPECT_EQ(fields.loginMode, "1");
    EXPECT_TRUE(fields.loading);
    EXPECT_FALSE(fields.querying || fields.saving);
}

// The stored provider mode is in capitals, and the sheet must still recognise it.
TEST(SocialSecurityAccountForm, GuangdongInAnyCaseQueriesNothing)
{
    FakeFiscoraServer server;
    server.envelope("GET", "/fiscora/social-security/accounts/S1", jsonOf(R"({"providerMode":"GUANGDONG","loginMode":"0"})"));
    RecordingFormPrompts prompts;
    SocialSecurityAccountFormState form(formInputs(server), prompts);
    EVENTUALLY_TRUE(!form.fields().loading, 3000);
    EXPECT_EQ(form.fields().loginMode, "1");
    // Called directly, as a button would. The refusal has to sit in the query itself, since
    // nothing here depends on a button being hidden.
    waitForTask(form.runSocialSecurityRegistrationQuery());
    EXPECT_TRUE(server.requestsTo("/fiscora/social-security/accounts/S1/registration-query").isEmpty());
}

TEST(SocialSecurityAccountForm, QueryFillsABlankUnitNumberAndSaveChecksInOrder)
{
    FakeFiscoraServer server;
    server.envelope("GET", "/fiscora/social-security/accounts/S1", Json::object());
    // The list is empty but a unit number comes back. That is enough for the query to count as
    // done, as the later saves show by getting past the first check.
    server.envelope("POST", "/fiscora/social-security/accounts/S1/registration-query", jsonOf(R"({"unitNo":"U-9","items":[]})"));
    server.envelope("POST", "/fiscora/social-security/accounts/S1/verify", nullptr);
    RecordingFormPrompts prompts;
    SocialSecurityAccountFormState form(formInputs(server), prompts);
    EVENTUALLY_TRUE(!form.fields().loading, 3000);
    waitForTask(form.saveSocialSecurityAccount());
    // Blanks count as no number: the request carries null, and the answer may then fill the field
    // with U-9.
    form.fields().unitNo = QStringLiteral("  ");
    waitForTask(form.runSocialSecurityRegistrationQuery());
    EXPECT_EQ(server.requestsTo("/fiscora/social-security/accounts/S1/registration-query").constLast().body, R"({"unitNo":null})");
    EXPECT_EQ(form.fields().unitNo, "U-9");
    // A number the user typed wins over the answer. It is trimmed for the request only; the field
    // keeps its blanks, and U-9 does not replace it.
    form.fields().unitNo = QStringLiteral(" U-1 ");
    waitForTask(form.runSocialSecurityRegistrationQuery());
    EXPECT_EQ(server.requestsTo("/fiscora/social-security/accounts/S1/registration-query").constLast().body, R"({"unitNo":"U-1"})");
    EXPECT_EQ(form.fields().unitNo, " U-1 ");

    waitForTask(form.saveSocialSecurityAccount());
    form.setLoginMode(QStringLiteral("2"));
    // A user name without its password is still refused in mode "2", which gives the third snack.
    form.fields().username = QStringLiteral("user");
    waitForTask(form.saveSocialSecurityAccount());
    EXPECT_EQ(prompts.snacks, (QStringList{"请先查询并确认企业社保登记信息", "请输入社保申报密码", "请输入社保用户名和密码"}));
    form.fields().usernamePassword = QStringLiteral("pw");
    waitForTask(form.saveSocialSecurityAccount());
    // The unit number is trimmed here too. The sequence is null because the query listed no items,
    // and the declaration password is null because mode "2" does not use it.
    EXPECT_EQ(server.requestsTo("/fiscora/social-security/accounts/S1/verify").constLast().body,
              R"({"unitNo":"U-1","registrationSequence":null,"loginMode":"2","declarationPassword":null,"username":"user","usernamePassword":"pw"})");
    EXPECT_EQ(prompts.saved, 1);
}

// Sets up a page for subject S1 whose access answer the tests can change between reads.
// accessReads counts the requests as they reach the server, which may be well before the page has
// their answer.
class TaxAccountPage : public ::testing::Test
{
protected:
    FakeFiscoraServer server;
    // Built from server, so it must stay declared after it: members are initialised in the order
    // of their declaration.
    FiscoraClientPtr client = sessionClientFor(server);
    RecordingPagePrompts prompts;
    int accessReads = 0;
    Json access = jsonOf(R"({"enterpriseTaxAccess":{"ready":false}})");

    TaxAccountPage()
    {
        // The answer is built from access when the request arrives, so a change made by a test
        // shows in the next read without a new route.
        server.handle("GET", "/fiscora/filing/subjects/S1/business-access", [this](const FakeRequest &) {
            ++accessReads;
            return FakeResponse::envelope(access);
        });
        // One id is a number and the other a string. Both must be understood, since the tests
        // expect account 12 to be found in this list.
        server.envelope("GET", "/fiscora/tax-login/overview", jsonOf(R"({"accounts":[{"accountId":5},{"accountId":"12"}]})"));
    }

    // With initial access the page shows it at once and is not loading; without it the page loads
    // until the first read answers. The access is read from the server in both cases.
    std::unique_ptr<TaxAccountPageState> open(std::optional<FilingBusinessAccess> initial = std::nullopt)
    {
        auto page = std::make_unique<TaxAccountPageState>(
            TaxAccountPageInputs{client, FiscoraSession::fromJson(jsonOf(R"({"subjectId":"S1","subjectName":"测试企业"})")),
                                 QStringLiteral("2026-03"), initial},
            prompts);
        page->start();
        return page;
    }
};

// The three cases are a default that is in the overview, a default that is not (99), and no
// default. The last two fall back to the first account, 5.
TEST_F(TaxAccountPage, LoginTakesTheDefaultAccountElseTheFirst)
{
    const struct
    {
        const char *assignments;
        qint64 chosen;
    } cases[] = {
        {R"([{"serviceType":"TAX_FILING","defaultAssignment":true,"accountId":12}])", 12},
        {R"([{"serviceType":"TAX_FILING","defaultAssignment":true,"accountId":99}])", 5},
        {"[]", 5},
    };
    auto page = open(FilingBusinessAccess{});
    EXPECT_FALSE(page->loading());
    for (const auto &c : cases) {
        // Registering the path again replaces its answer, so one page can go through all the
        // cases.
        server.envelope("GET", "/fiscora/service-account-assignments", jsonOf(c.assignments));
        waitForTask(page->startEnterpriseTaxLogin());
        EXPECT_EQ(prompts.loginInputs->accountId, c.chosen) << c.assignments;
        EXPECT_EQ(prompts.loginInputs->subjectId, "S1");
        EXPECT_FALSE(page->loggingIn());
    }
    EXPECT_EQ(server.entryCount(), 1);  // a dialog closed without a login renews nothing

    // An account with id 0 does not count as usable, so the page reports that there are no
    // accounts. The prompts stay at the three dialogs opened by the loop.
    server.envelope("GET", "/fiscora/tax-login/overview", jsonOf(R"({"accounts":[{"accountId":0}]})"));
    waitForTask(page->startEnterpriseTaxLogin());
    EXPECT_EQ(page->errorText(), kNoTaxAccountsText);
    EXPECT_EQ(prompts.asked.size(), 3);
}

// The page runs one of its two flows at a time: a status check started while the login dialog is
// open must do nothing, and the same check must work once the login is over.
TEST_F(TaxAccountPage, ACompletedLoginRenewsTheSessionAndRereadsSilentlyWhileTheOtherFlowWaits)
{
    server.envelope("GET", "/fiscora/service-account-assignments", Json::array());
    server.envelope("POST", "/fiscora/filing/subjects/S1/login-status/check", Json::object());
    auto page = open();
    EXPECT_TRUE(page->loading());
    EVENTUALLY_TRUE(!page->loading(), 3000);
    prompts.loginAnswer = true;
    // A QCoro task starts running when it is called, so dropping the result still starts the
    // check, right in the middle of the login.
    prompts.whileLoginOpen = [&] { (void)page->checkEnterpriseLoginStatus(); };
    // Changed after the first load, so ready can only turn true on the page through a new read.
    access["enterpriseTaxAccess"]["ready"] = true;
    waitForTask(page->startEnterpriseTaxLogin());
    EXPECT_TRUE(server.requestsTo("/fiscora/filing/subjects/S1/login-status/check").isEmpty());
    // One entry from opening the client and one from the login. The page must also have taken over
    // the new token, which the next line compares with the last one issued.
    EXPECT_EQ(server.entryCount(), 2);
    EXPECT_EQ(page->session().sessionToken, server.lastIssuedToken());
    EXPECT_EQ(accessReads, 2);
    EXPECT_TRUE(page->access()->enterpriseTaxAccess.ready);
    EXPECT_FALSE(page->loggingIn());

    // The same call that did nothing before now goes through, renewing the session and reading the
    // access once more: 3 entries and 3 reads.
    waitForTask(page->checkEnterpriseLoginStatus());
    EXPECT_EQ(server.requestsTo("/fiscora/filing/subjects/S1/login-status/check").constLast().body, "{}");
    EXPECT_EQ(server.entryCount(), 3);
    EXPECT_EQ(accessReads, 3);
    EXPECT_FALSE(page->checkingStatus());
}

TEST_F(TaxAccountPage, APageLeftDuringItsStatusCheckOpensNoSessionAndReadsNothing)
{
    server.handle("POST", "/fiscora/filing/subjects/S1/login-status/check", [](const FakeRequest &) {
        FakeResponse response = FakeResponse::envelope(Json::object());
        // Long enough for the page to be destroyed while the answer is still on its way.
        response.delayMs = 300;
        return response;
    });
    auto page = open(FilingBusinessAccess{});
    // Waits for the page's own first read, so that any read after this point would have to come
    // from the status check.
    EVENTUALLY_EQ(accessReads, 1, 2000);
    auto checking = page->checkEnterpriseLoginStatus();
    // The request must have reached the server before the page goes, or the test would not cover
    // an answer that arrives for a page already gone.
    EVENTUALLY_EQ(server.requestsTo("/fiscora/filing/subjects/S1/login-status/check").size(), 1, 2000);
    page.reset();
    // The task outlives the page. It must still finish, and without renewing the session or
    // reading the access on the page's behalf.
    waitForTask(std::move(checking));
    ASSERT_TRUE(kestrin::testing::waitFor([&] { return (server.entryCount()) == (1); }));
    // Something that must not happen can only be shown by waiting: a late entry or read would have
    // time to arrive here and change the counts.
    kestrin::testing::waitToRuleOut(100);
    EXPECT_EQ(server.entryCount(), 1);
    EXPECT_EQ(accessReads, 1);
}

TEST_F(TaxAccountPage, AnAccessReadStartedBeforeALoginDoesNotLandOverIt)
{
    server.envelope("GET", "/fiscora/service-account-assignments", Json::array());
    server.handle("GET", "/fiscora/filing/subjects/S1/business-access", [this](const FakeRequest &) {
        FakeResponse response = FakeResponse::envelope(access);
        // Only the first read is slow. It is answered after 600 ms with the access as it was on
        // arrival, while the read after the login is answered at once.
        response.delayMs = ++accessReads == 1 ? 600 : 0;
        return response;
    });
    auto page = open(FilingBusinessAccess{});
    // The first read has to arrive before access changes below, so that its late answer really
    // carries ready as false.
    EVENTUALLY_EQ(accessReads, 1, 2000);
    prompts.loginAnswer = true;
    access["enterpriseTaxAccess"]["ready"] = true;
    waitForTask(page->startEnterpriseTaxLogin());
    EXPECT_TRUE(page->access()->enterpriseTaxAccess.ready);
    ASSERT_TRUE(kestrin::testing::waitFor([&] { return page->access() && page->access()->enterpriseTaxAccess.ready; }));
    // Longer than the 600 ms of the first read, so its old answer has come in by now. If the page
    // took it, ready would fall back to false.
    kestrin::testing::waitToRuleOut(900);
    EXPECT_TRUE(page->access()->enterpriseTaxAccess.ready);
}

TEST_F(TaxAccountPage, FailuresAreShownAsLoginTextsAndSharedSocialSecurityLogsIn)
{
    // The server's own wording must not reach the user as it is: the page turns it into a text
    // that says what to do next.
    server.handle("GET", "/fiscora/service-account-assignments", [](const FakeRequest &) {
        return FakeResponse::json(jsonOf(R"({"code":500,"msg":"该主体尚未指定报税默认账号"})"), 500);
    });
    FilingBusinessAccess shared;
    shared.socialSecurityAccess.shared = true;
    auto page = open(shared);
    // The first read replaces the initial access, so it has to say shared as well, or the action
    // below would open the social security sheet.
    access["socialSecurityAccess"] = {{"shared", true}};
    EVENTUALLY_EQ(accessReads, 1, 2000);
    // With shared access the social security action goes the way of the enterprise tax login. That
    // stops at the failed assignment read, so no dialog opens.
    waitForTask(page->runSocialSecurityAction());
    EXPECT_EQ(page->errorText(), "企业税尚未设置默认办税账号，请点击“登录”完成账号选择或配置");
    EXPECT_TRUE(prompts.asked.isEmpty());

    access["socialSecurityAccess"] = {{"shared", false}};
    // Brings the changed access to the page. Without sharing, the same action now opens the social
    // security sheet.
    waitForTask(page->refreshBusinessAccess(true));
    waitForTask(page->runSocialSecurityAction());
    waitForTask(page->openIitAccountForm());
    EXPECT_EQ(prompts.asked, (QStringList{"social", "iit:测试企业"}));
    EXPECT_EQ(accessReads, 3);  // only the saved social-security sheet reads again
}

// Sets up the login dialog for subject S1 and account 12, whose cached login is reported as
// invalid, so that the user has to log in by SMS or QR code.
class EnterpriseTaxLogin : public ::testing::Test
{
protected:
    FakeFiscoraServer server;
    RecordingLoginPrompts prompts;
    // Serves twice: as the overview the dialog is opened with and as the answer to later overview
    // reads. A change before open() is seen at once, a change after it only when the dialog reads
    // again.
    Json overview = jsonOf(R"({"enterpriseName":"测试企业","accounts":[{"accountId":12,"sessionStatus":"INVALID"},{"accountId":13}]})");

    EnterpriseTaxLogin()
    {
        server.handle("GET", "/fiscora/tax-login/overview", [this](const FakeRequest &) { return FakeResponse::envelope(overview); });
        server.envelope("POST", "/fiscora/tax-login/cache/check", jsonOf(R"({"valid":false,"message":"缓存已失效"})"));
        server.envelope("PUT", "/fiscora/service-account-assignments/default", nullptr);
    }

    std::unique_ptr<EnterpriseTaxLoginState> open()
    {
        // Each call makes its own client. Tests that look at the change ledger, or reopen the
        // dialog on the same one, keep a client themselves and do not use this helper.
        const FiscoraClientPtr client = sessionClientFor(server);
        auto dialog = std::make_unique<EnterpriseTaxLoginState>(
            EnterpriseTaxLoginInputs{client, QStringLiteral("S1"), TaxLoginOverview::fromJson(overview), 12}, prompts,
            shortSchedule());
        return dialog;
    }

    // Gives the body of the latest request that set the default account, or an empty array when
    // none was sent.
    QByteArray defaultBody() const
    {
        const QList<FakeRequest> puts = server.requestsTo("/fiscora/service-account-assignments/default");
        return puts.isEmpty() ? QByteArray() : puts.constLast().body;
    }
};

TEST_F(EnterpriseTaxLogin, ManagedAccountNeedsNoCall)
{
    // Set before the dialog opens, because the channel decides right at the start whether the
    // cache is checked at all.
    overview["accounts"][0]["loginChannel"] = "managed";
    auto dialog = open();
    EXPECT_FALSE(dialog->cacheChecking());
    EXPECT_EQ(dialog->message(), "当前账号由服务商托管登录，无需短信或扫码验证");
    kestrin::testing::waitToRuleOut(50);
    EXPECT_TRUE(server.requestsTo("/fiscora/tax-login/cache/check").isEmpty());
    // Finishing needs no login step here, but the account is still recorded as the subject's
    // default before the dialog closes as logged in.
    waitForTask(dialog->finishTaxLogin());
    EXPECT_EQ(defaultBody(), R"({"subjectId":"S1","serviceType":"TAX_FILING","accountId":12})");
    EXPECT_EQ(prompts.result, true);
}

TEST_F(EnterpriseTaxLogin, CacheCheckThenOverviewThenSmsLogin)
{
    auto dialog = open();
    // The dialog already holds its copy with INVALID, so PENDING can only appear if it reads the
    // overview again after the cache check.
    overview["accounts"][0]["sessionStatus"] = "PENDING";
    EVENTUALLY_TRUE(!dialog->cacheChecking(), 3000);
    EXPECT_EQ(server.requestsTo("/fiscora/tax-login/cache/check").constLast().body, R"({"subjectId":"S1","accountId":12})");
    EXPECT_EQ(dialog->selectedLoginAccount()->sessionStatus, "PENDING");
    // The message of the cache check must survive the overview read that follows it.
    EXPECT_EQ(dialog->message(), "缓存已失效");

    int submits = 0;
    server.handle("POST", "/fiscora/tax-login/sms/submit", [&submits](const FakeRequest &) {
        FakeResponse response = FakeResponse::envelope(jsonOf(++submits == 1 ? R"({"loggedIn":false,"message":"验证码错误"})"
                                                                            : R"({"loggedIn":true})"));
        response.delayMs = 100;
        return response;
    });
    // A blank inside, too few digits, too many, and full-width digits. The last are digits to
    // Unicode, so a check for any digit would let them through; only 0 to 9 count.
    for (const char *code : {"123 456", "123", "123456789", "１２３４５６"}) {
        dialog->smsCode = QString::fromUtf8(code);
        waitForTask(dialog->submitTaxLoginSms());
        EXPECT_EQ(dialog->errorText(), "请输入 4 到 8 位短信验证码") << code;
    }
    EXPECT_EQ(submits, 0);
    // Blanks around the code are trimmed, as the body below shows, while a blank inside was
    // refused above.
    dialog->smsCode = QStringLiteral(" 123456 ");
    auto submitting = dialog->submitTaxLoginSms();
    EXPECT_TRUE(dialog->busy());
    // The code is changed while the first submit is under way. The first request keeps the code it
    // was sent with, and the second call fails on the code's length.
    dialog->smsCode = QStringLiteral("12");
    waitForTask(dialog->submitTaxLoginSms());  // checked even while busy
    EXPECT_EQ(dialog->errorText(), "请输入 4 到 8 位短信验证码");
    waitForTask(std::move(submitting));
    EXPECT_EQ(dialog->message(), "验证码错误");
    // Tests whether there is a value at all: a dialog that had closed with false would fail here
    // too.
    EXPECT_FALSE(prompts.result);
    EXPECT_EQ(server.requestsTo("/fiscora/tax-login/sms/submit").constLast().body,
              R"({"subjectId":"S1","accountId":12,"smsCode":"123456"})");
    // The second submit logs in, which records the default account and closes the dialog without a
    // further call.
    dialog->smsCode = QStringLiteral("654321");
    waitForTask(dialog->submitTaxLoginSms());
    EXPECT_EQ(prompts.result, true);
    EXPECT_EQ(defaultBody(), R"({"subjectId":"S1","serviceType":"TAX_FILING","accountId":12})");
}

TEST_F(EnterpriseTaxLogin, SmsSendingThatLogsInFinishesAtOnceEvenIfTheDefaultFails)
{
    server.envelope("POST", "/fiscora/tax-login/sms/send", jsonOf(R"({"loggedIn":true,"message":"已登录"})"));
    // The login itself is done by then, so a failure to record the default must not keep the
    // dialog open or turn the result into false.
    server.handle("PUT", "/fiscora/service-account-assignments/default",
                  [](const FakeRequest &) { return FakeResponse::json(jsonOf(R"({"code":500,"msg":"x"})"), 500); });
    auto dialog = open();
    EVENTUALLY_TRUE(!dialog->cacheChecking(), 3000);
    waitForTask(dialog->sendTaxLoginSms());
    EXPECT_EQ(prompts.result, true);
    EXPECT_EQ(server.requestsTo("/fiscora/tax-login/sms/send").constLast().body, R"({"subjectId":"S1","accountId":12})");
}

// An SMS step whose answer never came may have sent a code or completed the login. The dialog says
// the outcome is unknown, sends neither step again while the ledger holds it (also from a dialog
// opened after this one closed), and 重新检测 reads the login state that settles it.
TEST_F(EnterpriseTaxLogin, AnSmsStepWhoseAnswerWasLostIsHeldUntilTheLoginStateIsReadAgain)
{
    FakeResponse dropped;
    dropped.closeWithoutResponse = true;
    FakeResponse cut = FakeResponse::envelope(jsonOf(R"({"loggedIn":false,"message":"已发送"})"));
    // The answer begins but breaks off inside the JSON, so the dialog knows no more than if
    // nothing had come.
    cut.cutAfterBodyBytes = 3;
    struct Case
    {
        const char *name;
        const char *path;
        FakeResponse lost;
        const char *unknownText;
    };
    const Case cases[] = {
        {"send, dropped", "/fiscora/tax-login/sms/send", dropped, "发送验证码未收到答复，结果未知，正在核对。请点击“重新检测”核对登录状态后再操作"},
        {"send, gateway time-out", "/fiscora/tax-login/sms/send", FakeResponse::text("Gateway Timeout", 504),
         "发送验证码未收到答复，结果未知，正在核对。请点击“重新检测”核对登录状态后再操作"},
        {"submit, cut short", "/fiscora/tax-login/sms/submit", cut, "提交验证码未收到答复，结果未知，正在核对。请点击“重新检测”核对登录状态后再操作"},
    };
    const FiscoraClientPtr client = sessionClientFor(server);
    // The ledger key names subject and account, so the hold belongs to account 12 of S1 and not to
    // one dialog.
    const auto held = [&] { return client->changes()->heldText(QStringLiteral("tax-login:S1/12")); };
    qsizetype stepsBefore = 0;
    const auto steps = [&] {
        return server.requestsTo("/fiscora/tax-login/sms/send").size() + server.requestsTo("/fiscora/tax-login/sms/submit").size()
            - stepsBefore;
    };
    const auto openWith = [&] {
        return std::make_unique<EnterpriseTaxLoginState>(
            EnterpriseTaxLoginInputs{client, QStringLiteral("S1"), TaxLoginOverview::fromJson(overview), 12}, prompts,
            shortSchedule());
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Must be zero before the next line, because steps() subtracts it. The first two cases
        // leave 2 requests each; without the reset the third case would start from 4 - 2 = 2, not
        // 4.
        stepsBefore = 0;
        stepsBefore = steps();
        // Both steps first get a plain answer, then the one under test is replaced. Without this,
        // the lost answer of the case before would stay in place.
        server.envelope("POST", "/fiscora/tax-login/sms/send", jsonOf(R"({"loggedIn":false,"message":"验证码已发送"})"));
        server.envelope("POST", "/fiscora/tax-login/sms/submit", jsonOf(R"({"loggedIn":false,"message":"验证码错误"})"));
        server.handle("POST", QString::fromUtf8(c.path), [&c](const FakeRequest &) { return c.lost; });
        auto dialog = openWith();
        EVENTUALLY_TRUE(!dialog->cacheChecking(), 3000);
        dialog->smsCode = QStringLiteral("123456");
        const bool sending = QByteArray(c.path).endsWith("send");
        waitForTask(sending ? dialog->sendTaxLoginSms() : dialog->submitTaxLoginSms());
        ASSERT_EQ(steps(), 1);
        EXPECT_EQ(dialog->errorText(), QString::fromUtf8(c.unknownText));
        EXPECT_FALSE(dialog->busy());
        EXPECT_EQ(held(), "结果未知，正在核对");

        // Neither step goes while it is held.
        waitForTask(dialog->sendTaxLoginSms());
        // The other step is held as well, whichever of the two lost its answer: both could act on
        // a login whose state is unknown.
        waitForTask(dialog->submitTaxLoginSms());
        EXPECT_EQ(steps(), 1);
        EXPECT_EQ(dialog->errorText(), "上一步的结果未知，正在核对，请点击“重新检测”核对登录状态后再操作");

        // Closed and opened again while the platform cannot tell: still held.
        dialog.reset();
        server.handle("POST", "/fiscora/tax-login/cache/check",
                      [](const FakeRequest &) { return FakeResponse::json(jsonOf(R"({"code":500,"msg":"平台繁忙"})"), 500); });
        // Opened with the same client and so the same ledger, which is how the new dialog learns
        // of the step sent by the old one.
        dialog = openWith();
        // Opening starts a cache check by itself. This one fails, and a failed check settles
        // nothing, so the hold stays.
        EVENTUALLY_TRUE(!dialog->cacheChecking(), 3000);
        EXPECT_EQ(held(), "结果未知，正在核对");
        waitForTask(dialog->sendTaxLoginSms());
        EXPECT_EQ(steps(), 1);

        // 重新检测 reads the login state: the step is settled and may go again.
        server.envelope("POST", "/fiscora/tax-login/cache/check", jsonOf(R"({"valid":false,"message":"缓存已失效"})"));
        waitForTask(dialog->checkLoginCache());
        EXPECT_EQ(held(), "");
        EXPECT_EQ(dialog->errorText(), "");
        // Sending may still be set to lose its answer from the start of this case, so it gets a
        // plain one before it is tried again.
        server.envelope("POST", "/fiscora/tax-login/sms/send", jsonOf(R"({"loggedIn":false,"message":"验证码已发送"})"));
        waitForTask(dialog->sendTaxLoginSms());
        EXPECT_EQ(steps(), 2);
        EXPECT_EQ(dialog->message(), "验证码已发送");
    }
}

// The login holds whatever becomes of the default account it sets, but a default not recorded is
// told: a refusal with its reason; a lost answer by what the account list read then shows, and
// while no read has shown it the change stays held.
TEST_F(EnterpriseTaxLogin, ADefaultAccountNotRecordedAfterTheLoginIsTold)
{
    FakeResponse lost;
    lost.closeWithoutResponse = true;
    const FakeResponse refused = FakeResponse::json(jsonOf(R"({"code":500,"msg":"账号已停用"})"), 500);
    const FakeResponse readFails = FakeResponse::json(jsonOf(R"({"code":500,"msg":"x"})"), 500);
    const FakeResponse listsIt = FakeResponse::envelope(jsonOf(R"([{"serviceType":"TAX_FILING","defaultAssignment":true,"accountId":12}])"));
    const FakeResponse listsAnother = FakeResponse::envelope(jsonOf(R"([{"serviceType":"TAX_FILING","defaultAssignment":true,"accountId":13}])"));
    // Each case pairs the answer to setting the default with the answer to the list read after it,
    // and gives the text the user must see and whether the change stays held.
    const struct
    {
        const char *name;
        FakeResponse put;
        FakeResponse listRead;
        QString told;  // empty: nothing
        bool stillHeld;
    } cases[] = {
        {"refused", refused, listsIt, QStringLiteral("登录已完成，但设置默认税局账号失败：账号已停用"), false},
        {"lost, the list shows it", lost, listsIt, QString(), false},
        {"lost, the list shows another", lost, listsAnother, QString::fromUtf8(kDefaultTaxAccountNotSetText), false},
        {"lost, the list read fails", lost, readFails, QString::fromUtf8(kDefaultTaxAccountUnknownText), true},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        server.handle("PUT", "/fiscora/service-account-assignments/default", [put = c.put](const FakeRequest &) { return put; });
        server.handle("GET", "/fiscora/service-account-assignments", [read = c.listRead](const FakeRequest &) { return read; });
        // A client and a spy for each case, so the signals collected belong to this case alone.
        const FiscoraClientPtr client = sessionClientFor(server);
        QSignalSpy told(client->changes().get(), &kestrin::backend::ChangeLedger::lateOutcome);
        prompts.result.reset();
        auto dialog = std::make_unique<EnterpriseTaxLoginState>(
            EnterpriseTaxLoginInputs{client, QStringLiteral("S1"), TaxLoginOverview::fromJson(overview), 12}, prompts, shortSchedule());
        EVENTUALLY_TRUE(!dialog->cacheChecking(), 3000);
        // The request list grows over the cases, so only the difference from this count says what
        // finishing has read.
        const int reads = server.requestsTo("/fiscora/service-account-assignments").size();
        waitForTask(dialog->finishTaxLogin());
        // True in all four cases: the login is reported as done whatever became of the default.
        EXPECT_EQ(prompts.result, true);
        QStringList texts;
        for (const QList<QVariant> &signal : told)
            texts.append(signal.first().toString());
        EXPECT_EQ(texts, c.told.isEmpty() ? QStringList() : QStringList{c.told});
        // Only a lost answer needs the list read to find out what happened. A refusal is already a
        // clear answer, so nothing is read after it.
        EXPECT_EQ(server.requestsTo("/fiscora/service-account-assignments").size(), reads + (c.put.closeWithoutResponse ? 1 : 0));
        // The key holds the subject alone, as a subject has one default account for tax filing,
        // whichever account it is.
        EXPECT_EQ(client->changes()->isHeld(kestrin::backend::changeKey(u"tax-account-default", QStringLiteral("S1"))), c.stillHeld);
    }
}

TEST_F(EnterpriseTaxLogin, AnSmsStepAnsweredAfterTheDialogClosedIsToldOverTheWindow)
{
    FakeResponse slow = FakeResponse::envelope(jsonOf(R"({"loggedIn":false,"message":"验证码已发送"})"));
    slow.delayMs = 300;
    server.handle("POST", "/fiscora/tax-login/sms/send", [slow](const FakeRequest &) { return slow; });
    const FiscoraClientPtr client = sessionClientFor(server);
    QSignalSpy told(client->changes().get(), &kestrin::backend::ChangeLedger::lateOutcome);
    auto dialog = std::make_unique<EnterpriseTaxLoginState>(
        EnterpriseTaxLoginInputs{client, QStringLiteral("S1"), TaxLoginOverview::fromJson(overview), 12}, prompts, shortSchedule());
    EVENTUALLY_TRUE(!dialog->cacheChecking(), 3000);
    auto sending = dialog->sendTaxLoginSms();
    // Waits until the step is at the server. Closed any earlier, the dialog might not have sent
    // it, and there would be no outcome to tell.
    EVENTUALLY_EQ(server.requestsTo("/fiscora/tax-login/sms/send").size(), 1, 3000);
    dialog.reset();
    waitForTask(std::move(sending));
    EVENTUALLY_EQ(told.count(), 1, 3000);
    // The dialog that would have shown the server's message is gone, so the ledger's signal
    // carries a text that names the step.
    EXPECT_EQ(told.first().first().toString(), "发送验证码已完成");
}

TEST_F(EnterpriseTaxLogin, QrCodeIsPolledWithoutOverlapUntilItExpires)
{
    server.envelope("POST", "/fiscora/tax-login/qrcode", jsonOf(R"({"qrCode":"QR-1","message":"请扫码"})"));
    int statusReads = 0;
    server.handle("POST", "/fiscora/tax-login/qrcode/status", [&statusReads](const FakeRequest &) {
        // Slower than the interval: ticks that come while a check runs send nothing.
        FakeResponse response = FakeResponse::envelope(
            jsonOf(++statusReads < 3 ? R"({"loggedIn":false,"message":"等待扫码"})" : R"({"loggedIn":false,"message":"二维码已过期，请重新获取"})"));
        response.delayMs = 150;
        return response;
    });
    auto dialog = open();
    EVENTUALLY_TRUE(!dialog->cacheChecking(), 3000);
    // Choosing the QR method requests a code by itself; the test never asks for one.
    dialog->selectLoginMethod(QString::fromLatin1(kLoginMethodQrCode));
    EVENTUALLY_EQ(dialog->qrCode(), "QR-1", 3000);
    EXPECT_EQ(server.requestsTo("/fiscora/tax-login/qrcode").constLast().body, R"({"subjectId":"S1","accountId":12,"scanType":0})");
    EXPECT_EQ(statusReads, 0);  // the first check comes one interval later
    // An expired code is removed from the dialog, so the user is not left with one that can no
    // longer be scanned.
    EVENTUALLY_TRUE(dialog->qrCode().isEmpty(), 3000);
    EXPECT_EQ(statusReads, 3);
    EXPECT_EQ(dialog->message(), "二维码已过期，请重新获取");
    EXPECT_FALSE(dialog->qrPolling());
    // Time for further checks to show up if the polling had not really stopped.
    kestrin::testing::waitToRuleOut(200);
    EXPECT_EQ(statusReads, 3);
    EXPECT_FALSE(prompts.result);
}

TEST_F(EnterpriseTaxLogin, FailedTickStopsSilentlyAndAScanCompletesTheLogin)
{
    server.envelope("POST", "/fiscora/tax-login/qrcode", jsonOf(R"({"qrCode":"QR-1"})"));
    server.handle("POST", "/fiscora/tax-login/qrcode/status",
                  [](const FakeRequest &) { return FakeResponse::json(jsonOf(R"({"code":500,"msg":"税局超时"})"), 500); });
    auto dialog = open();
    EVENTUALLY_TRUE(!dialog->cacheChecking(), 3000);
    dialog->selectLoginMethod(QString::fromLatin1(kLoginMethodQrCode));
    EVENTUALLY_EQ(server.requestsTo("/fiscora/tax-login/qrcode/status").size(), 1, 3000);
    // Both are needed: the polling may already be off while the answer of the last check is still
    // being handled.
    EVENTUALLY_TRUE(!dialog->qrPolling() && !dialog->statusCheckInFlight(), 3000);
    EXPECT_EQ(dialog->errorText(), "");
    // One failed check says nothing about the code itself, so it stays and can be used again.
    EXPECT_EQ(dialog->qrCode(), "QR-1");
    // The same failure is shown when the check is made with true, as for a user who asked for it,
    // while the polling kept quiet.
    waitForTask(dialog->checkQrStatus(true));
    EXPECT_EQ(dialog->errorText(), "税局超时");

    // Back to SMS and to QR again: the same code is polled, no new one requested.
    dialog->selectLoginMethod(QString::fromLatin1(kLoginMethodSms));
    // Replaced before the method changes back, so the first check of the resumed polling already
    // finds the login.
    server.envelope("POST", "/fiscora/tax-login/qrcode/status", jsonOf(R"({"loggedIn":true})"));
    dialog->selectLoginMethod(QString::fromLatin1(kLoginMethodQrCode));
    EVENTUALLY_EQ(prompts.result, std::optional<bool>(true), 3000);
    EXPECT_EQ(server.requestsTo("/fiscora/tax-login/qrcode").size(), 1);
    EXPECT_FALSE(dialog->qrPolling());
}

// A check answers for the account and the code it was sent with: after another account is chosen
// its login records nothing and closes nothing; after a new code its expiry leaves the new one.
TEST_F(EnterpriseTaxLogin, ACheckAnsweredAfterTheAccountOrCodeChangedLeavesTheNewOneAlone)
{
    int codes = 0;
    server.handle("POST", "/fiscora/tax-login/qrcode", [&codes](const FakeRequest &) {
        return FakeResponse::envelope(Json{{"qrCode", "QR-" + std::to_string(++codes)}});
    });
    // The route reads this through a reference when a request arrives, and the answer is fixed
    // then. Changing it during the 300 ms delay does not alter an answer already on its way.
    const char *reply = R"({"loggedIn":true})";
    server.handle("POST", "/fiscora/tax-login/qrcode/status", [&reply](const FakeRequest &) {
        FakeResponse response = FakeResponse::envelope(jsonOf(reply));
        response.delayMs = 300;
        return response;
    });
    auto dialog = open();
    EVENTUALLY_TRUE(!dialog->cacheChecking(), 3000);
    dialog->selectLoginMethod(QString::fromLatin1(kLoginMethodQrCode));
    EVENTUALLY_EQ(dialog->qrCode(), "QR-1", 3000);
    // Leaves only the check started by the test, so no poll can answer in its place.
    dialog->stopQrPolling();
    auto check = dialog->checkQrStatus(true);
    // Chosen while the check for account 12 is under way. Its answer says logged in, but must not
    // be taken as a login of account 13.
    dialog->selectLoginAccount(13);
    waitForTask(std::move(check));
    EVENTUALLY_TRUE(!dialog->cacheChecking(), 3000);
    EXPECT_EQ(prompts.result, std::nullopt);
    EXPECT_TRUE(server.requestsTo("/fiscora/service-account-assignments/default").isEmpty());
    EXPECT_EQ(dialog->accountId(), 13);
    // This is the text of the cache check for account 13, so the late answer has not written over
    // it either.
    EXPECT_EQ(dialog->message(), "缓存已失效");

    waitForTask(dialog->generateLoginQrCode());
    dialog->stopQrPolling();
    EXPECT_EQ(dialog->qrCode(), "QR-2");
    // Earlier checks are still in the request list, so the wait below looks for one more than this
    // count.
    const qsizetype checksSent = server.requestsTo("/fiscora/tax-login/qrcode/status").size();
    reply = R"({"loggedIn":false,"message":"二维码已过期，请重新获取"})";
    auto expiring = dialog->checkQrStatus(true);
    // The check must have picked up the expired answer before the next line changes the reply.
    // Otherwise it would say waiting and prove nothing.
    EVENTUALLY_EQ(server.requestsTo("/fiscora/tax-login/qrcode/status").size(), checksSent + 1, 2000);
    reply = R"({"loggedIn":false,"message":"等待扫码"})";
    // Puts QR-3 in place while the expiry of QR-2 is still on its way.
    waitForTask(dialog->generateLoginQrCode());
    waitForTask(std::move(expiring));
    EXPECT_EQ(dialog->qrCode(), "QR-3");
    // Had the old expiry been applied to the new code, it would have stopped the polling as well
    // as cleared the code.
    EXPECT_TRUE(dialog->qrPolling());
    EXPECT_EQ(prompts.result, std::nullopt);
}

TEST_F(EnterpriseTaxLogin, AnotherAccountClearsTheQrCodeAndChecksAgain)
{
    server.envelope("POST", "/fiscora/tax-login/qrcode", jsonOf(R"({"qrCode":"QR-1"})"));
    server.envelope("POST", "/fiscora/tax-login/qrcode/status", jsonOf(R"({"loggedIn":false})"));
    auto dialog = open();
    EVENTUALLY_TRUE(!dialog->cacheChecking(), 3000);
    dialog->selectLoginMethod(QString::fromLatin1(kLoginMethodQrCode));
    EVENTUALLY_EQ(dialog->qrCode(), "QR-1", 3000);
    dialog->smsCode = QStringLiteral("1234");
    dialog->selectLoginAccount(13);
    // Checked without waiting: code, SMS input and polling all belong to the old account, so they
    // must be gone as soon as the new one is chosen, and the new cache check must have begun.
    EXPECT_TRUE(dialog->qrCode().isEmpty());
    EXPECT_TRUE(dialog->smsCode.isEmpty());
    EXPECT_FALSE(dialog->qrPolling());
    EXPECT_TRUE(dialog->cacheChecking());
    EVENTUALLY_TRUE(!dialog->cacheChecking(), 3000);
    EXPECT_EQ(server.requestsTo("/fiscora/tax-login/cache/check").constLast().body, R"({"subjectId":"S1","accountId":13})");
    // The chosen method stays, but no new code is requested for account 13: the count below is
    // still the one request made for account 12.
    EXPECT_EQ(dialog->method(), kLoginMethodQrCode);
    EXPECT_EQ(server.requestsTo("/fiscora/tax-login/qrcode").size(), 1);
    // Closing by hand without a login reports false, which the page takes as nothing to renew.
    dialog->close();
    EXPECT_EQ(prompts.result, false);
}

}  // namespace tax_account_test

}  // namespace tax_account_test_scope
