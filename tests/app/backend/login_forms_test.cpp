// The registration and password-reset pages: their checks in order, the registration request,
// and the reset refusal that keeps the page open.
#include "app/backend/change_ledger.h"
#include "app/backend/login/login_page.h"
#include "app/backend/login/register_page.h"
#include "app/backend/login/reset_password_page.h"

#include "login_test_support.h"

#include <QAction>
#include <QLineEdit>
#include <QPushButton>

using namespace kestrin::backend;
using namespace kestrin::backend::testing;
using kestrin::fakes::FakeBackend;
using kestrin::fakes::FakeResponse;

namespace {

// Searches the whole widget tree by object name and returns null when nothing matches. The callers
// use the result without a check, so a renamed field crashes the test instead of failing an
// expectation.
QLineEdit *fieldOf(const QWidget &page, const QString &key)
{
    return page.findChild<QLineEdit *>(key);
}

// One row for either form. The registration texts are nickname, phone, password and confirmation;
// the reset texts are phone, code, new password and confirmation.
struct FormCase {
    const char *name;
    QStringList texts;  // in field order
    QString expected;
};

TEST(RegistrationChecksTest, FirstFailureInOrder)
{
    // Several rows break more than one rule, which is what proves the order: with all four texts
    // empty only the nickname is reported, and with both passwords empty the password is reported
    // before the confirmation.
    const FormCase cases[] = {
        {"all empty", {"", "", "", ""}, "请输入昵称"},
        {"one-character nickname", {"张", "138", "123456", "123456"}, "昵称长度为2~12位"},
        {"13-character nickname", {"一二三四五六七八九十一二三", "138", "123456", "123456"}, "昵称长度为2~12位"},
        {"blank phone", {"张三", "  ", "123456", "123456"}, "请输入手机号"},
        {"empty password", {"张三", "138", "", ""}, "请输入密码"},
        {"five-character password", {"张三", "138", "12345", "12345"}, "密码长度不能少于6位"},
        {"empty confirmation", {"张三", "138", "123456", ""}, "请确认密码"},
        {"different confirmation", {"张三", "138", "123456", "1234567"}, "两次输入的密码不一致"},
    };
    for (const FormCase &c : cases) {
        // The check is handed trimmed texts, as the page does it, so the phone of two spaces
        // arrives empty and is reported as missing.
        const auto failure = registrationCheckFailure(c.texts[0].trimmed(), c.texts[1].trimmed(),
                                                      c.texts[2].trimmed(), c.texts[3].trimmed());
        // A form that passes gives an empty string here, which no row expects, so a lost check
        // shows up as a failure of its row.
        EXPECT_EQ(failure.value_or(QString()), c.expected) << c.name;
    }
    EXPECT_FALSE(registrationCheckFailure(QStringLiteral("张三"), QStringLiteral("138"), QStringLiteral("123456"),
                                          QStringLiteral("123456")));
    // Twelve characters is the longest nickname accepted; the row above with thirteen is refused,
    // so the two pin the upper limit.
    EXPECT_FALSE(registrationCheckFailure(QStringLiteral("一二三四五六七八九十一二"), QStringLiteral("138"),
                                          QStringLiteral("123456"), QStringLiteral("123456")));
}

class RegisterPageTest : public ::testing::Test
{
protected:
    static void SetUpTestSuite() { applyAppTheme(); }

    void SetUp() override
    {
        // The registration page posts to the base URL the store holds.
        store->applyLoginResult(loginData(), QStringLiteral("x"), backend.baseUrl());
        login = std::make_unique<LoginPage>(store, true, PrivacyConsentHandler{}, AppEnvironment{});
        login->resize(1100, 900);
        login->show();
        // The registration page is opened through the login page, which stacks it on top, so the
        // tests can watch it close by asking for the top page.
        login->openRegistration();
        page = qobject_cast<RegisterPage *>(login->topPage());
        // A fatal failure in SetUp keeps the test body from running, so the tests may use the page
        // without checking it.
        ASSERT_NE(page, nullptr);
    }

    // Needs four texts in the order of the keys below; setText replaces what an earlier call left
    // in the fields.
    void fill(const QStringList &texts)
    {
        const char *keys[] = {"nickname", "phone", "password", "confirmation"};
        for (int i = 0; i < 4; ++i)
            fieldOf(*page, QStringLiteral("desktop-register-page-") + QLatin1String(keys[i]))->setText(texts[i]);
    }

    void submit()
    {
        QTest::mouseClick(page->findChild<QPushButton *>(QStringLiteral("desktop-register-page-submit")), Qt::LeftButton);
    }

    // Members are destroyed in reverse order: the login page goes first, then the store and the
    // backend it uses, and the preferences last.
    IsolatedPreferences preferences;
    FakeBackend backend;
    std::shared_ptr<SessionStore> store = newStore();
    std::unique_ptr<LoginPage> login;
    // A guarded pointer, because the login page may delete the registration page when it closes.
    // It then reads as null, which still differs from the page on top, so the waits for closing
    // work either way.
    QPointer<RegisterPage> page;
};

TEST_F(RegisterPageTest, RefusedFormSendsNothing)
{
    fill({QStringLiteral("张"), QStringLiteral("13800000000"), QStringLiteral("123456"), QStringLiteral("123456")});
    submit();
    // The message is awaited before the requests are counted, so the press has been handled by the
    // time the list is expected to be empty.
    EVENTUALLY_EQ(snackText(page), "昵称长度为2~12位", 3000);
    EXPECT_TRUE(backend.requestsTo(QStringLiteral("/auth/register")).isEmpty());
    EXPECT_EQ(login->topPage(), page.data());
}

TEST_F(RegisterPageTest, RegistersTrimmedTextsAndClosesOnSuccess)
{
    backend.envelope("POST", QStringLiteral("/auth/register"), Json::object());
    // The password and its confirmation differ only in the spaces around them, so passing the
    // check proves that both are trimmed before they are compared. The login page, in contrast,
    // sends its password as typed.
    fill({QStringLiteral(" 张三 "), QStringLiteral(" 13800000000 "), QStringLiteral("  secret1  "),
          QStringLiteral("secret1")});
    submit();
    // Leaving the top is the sign of success. The assertion stops the test on a timeout, before
    // the request list is indexed.
    ASSERT_TRUE(kestrin::testing::waitFor([this] { return login->topPage() != page.data(); }, 8000));
    const auto calls = backend.requestsTo(QStringLiteral("/auth/register"));
    ASSERT_EQ(calls.size(), 1);
    EXPECT_EQ(calls[0].json(),
              Json::parse(R"({"mode":"PERSONAL","name":"张三","phone":"13800000000","password":"secret1"})"));
    // The message is looked for on the login page, since the registration page that started the
    // request is closed by now.
    EXPECT_EQ(snackText(login.get()), "注册成功");
    EXPECT_EQ(login->topPage()->objectName(), "desktop-login-home");
}

TEST_F(RegisterPageTest, BackendRefusalIsShownAndThePageStays)
{
    backend.respond("POST", QStringLiteral("/auth/register"),
                    FakeResponse::envelope(nullptr, 400, QStringLiteral("手机号已注册")));
    fill({QStringLiteral("张三"), QStringLiteral("13800000000"), QStringLiteral("secret1"), QStringLiteral("secret1")});
    submit();
    // Waits for both conditions: an idle page alone could be one whose refusal is not shown yet.
    ASSERT_TRUE(kestrin::testing::waitFor([this] { return !page->busy() && !snackText(page).isEmpty(); }, 8000));
    EVENTUALLY_EQ(snackText(page), "手机号已注册", 3000);
    EXPECT_EQ(login->topPage(), page.data());
}

// A registration whose answer was lost may have made the account. The page asks a sign-in with the
// phone and the password that were sent: only the account it made answers that pair, so a sign-in
// the backend refuses means none was made and the next press registers again (a phone taken
// meanwhile is refused by the backend); one that cannot be reached leaves the outcome unknown and
// the next press asks again; one accepted closes the page as registered.
TEST_F(RegisterPageTest, ARegistrationWhoseAnswerWasLostIsDecidedByASignIn)
{
    // The answer breaks off after five bytes, so the backend has received the request while the
    // page cannot read the result. Giving the sign-in the same cut answer keeps the outcome
    // unknown after the first press.
    FakeResponse cut = FakeResponse::envelope(Json::object());
    cut.cutAfterBodyBytes = 5;
    backend.respond("POST", QStringLiteral("/auth/register"), cut);
    backend.respond("POST", QStringLiteral("/auth/login"), cut);
    fill({QStringLiteral("张三"), QStringLiteral("13800000000"), QStringLiteral("secret1"), QStringLiteral("secret1")});
    submit();
    // The change is recorded under the phone number, so the entry belongs to this account and not
    // to the page.
    const QString key = QStringLiteral("register:13800000000");
    EVENTUALLY_EQ(snackText(page), "暂时无法核对注册结果，请稍后再点击“注册”核对", 8000);
    EXPECT_EQ(store->changes()->statusOf(key), ChangeStatus::outcomeUnknown);
    ASSERT_EQ(backend.requestsTo(QStringLiteral("/auth/login")).size(), 1);
    EXPECT_EQ(backend.requestsTo(QStringLiteral("/auth/login"))[0].json(),
              Json::parse(R"({"account":"13800000000","password":"secret1"})"));

    // A changed password field does not change what is asked: the pair that was sent.
    fieldOf(*page, QStringLiteral("desktop-register-page-password"))->setText(QStringLiteral("other12"));
    fieldOf(*page, QStringLiteral("desktop-register-page-confirmation"))->setText(QStringLiteral("other12"));
    // Replaces the cut answer with a readable refusal. From here the sign-in gives a definite
    // result: no account exists for the pair.
    backend.respond("POST", QStringLiteral("/auth/login"), FakeResponse::envelope(nullptr, 400, QStringLiteral("账号或密码错误")));
    submit();
    EVENTUALLY_EQ(snackText(page), "核对完成：账号未注册成功，可重新注册", 8000);
    EXPECT_FALSE(store->changes()->isHeld(key));
    // The requests add up over the presses, so index 1 is the sign-in of the second press. It
    // carries secret1 although the field now holds other12.
    EXPECT_EQ(backend.requestsTo(QStringLiteral("/auth/login"))[1].json()["password"], "secret1");
    // The second press only asked for the outcome; still one registration has been sent.
    EXPECT_EQ(backend.requestsTo(QStringLiteral("/auth/register")).size(), 1);

    backend.envelope("POST", QStringLiteral("/auth/register"), Json::object());
    // With the entry released, the third press registers again, which brings the count to two.
    submit();
    ASSERT_TRUE(kestrin::testing::waitFor([this] { return login->topPage() != page.data(); }, 8000));
    EXPECT_EQ(backend.requestsTo(QStringLiteral("/auth/register")).size(), 2);
}

TEST_F(RegisterPageTest, ALostRegistrationThatMadeTheAccountClosesAsRegistered)
{
    FakeResponse cut = FakeResponse::envelope(Json::object());
    cut.cutAfterBodyBytes = 5;
    backend.respond("POST", QStringLiteral("/auth/register"), cut);
    // The registration answer is lost again, but the sign-in succeeds, which proves that the
    // account was made.
    backend.envelope("POST", QStringLiteral("/auth/login"), loginData());
    fill({QStringLiteral("张三"), QStringLiteral("13800000000"), QStringLiteral("secret1"), QStringLiteral("secret1")});
    submit();
    ASSERT_TRUE(kestrin::testing::waitFor([this] { return login->topPage() != page.data(); }, 8000));
    EXPECT_EQ(snackText(login.get()), "注册成功");
    // One request in total: the page closes on the strength of the sign-in and does not send the
    // registration twice.
    EXPECT_EQ(backend.requestsTo(QStringLiteral("/auth/register")).size(), 1);
    EXPECT_FALSE(store->changes()->isHeld(QStringLiteral("register:13800000000")));
}

TEST_F(RegisterPageTest, BackArrowReturnsToTheLoginForm)
{
    EXPECT_TRUE(page->passwordObscured());
    // Each eye acts on its own field: uncovering the password must leave the confirmation masked.
    page->findChild<QAction *>(QStringLiteral("desktop-register-page-password-eye"))->trigger();
    EXPECT_FALSE(page->passwordObscured());
    EXPECT_TRUE(page->confirmationObscured());
    QTest::mouseClick(page->findChild<QWidget *>(QStringLiteral("desktop-register-page-back")), Qt::LeftButton);
    EXPECT_EQ(login->topPage()->objectName(), "desktop-login-home");
}

TEST(PasswordResetChecksTest, FirstFailureInOrder)
{
    // As in the registration table, the rows with several gaps prove the order. The padded
    // password counts as five characters once trimmed, and the confirmation of one space counts as
    // empty.
    const FormCase cases[] = {
        {"all empty", {"", "", "", ""}, "请输入手机号"},
        {"no code", {"138", "", "123456", "123456"}, "请输入验证码"},
        {"no new password", {"138", "1234", "", ""}, "请输入新密码"},
        {"five characters", {"138", "1234", " 12345 ", "12345"}, "密码长度不能少于6位"},
        {"no confirmation", {"138", "1234", "123456", " "}, "请确认密码"},
        {"different", {"138", "1234", "123456", "654321"}, "两次输入的密码不一致"},
    };
    for (const FormCase &c : cases) {
        const auto failure = passwordResetCheckFailure(c.texts[0].trimmed(), c.texts[1].trimmed(),
                                                       c.texts[2].trimmed(), c.texts[3].trimmed());
        EXPECT_EQ(failure.value_or(QString()), c.expected) << c.name;
    }
}

TEST(PasswordResetPageTest, CompleteFormIsAnsweredWithTheRefusalAndThePageStays)
{
    applyAppTheme();
    IsolatedPreferences preferences;
    FakeBackend backend;
    auto store = newStore();
    LoginPage login(store, true, PrivacyConsentHandler{}, AppEnvironment{});
    login.resize(1100, 900);
    login.show();
    QTest::mouseClick(login.findChild<QPushButton *>(QStringLiteral("desktop-login-forgot-password")), Qt::LeftButton);
    auto *page = qobject_cast<ResetPasswordPage *>(login.topPage());
    ASSERT_NE(page, nullptr);
    EXPECT_TRUE(page->hideNewPassword());
    EXPECT_TRUE(page->hideConfirmPassword());

    auto *submit = page->findChild<QPushButton *>(QStringLiteral("desktop-reset-password-page-submit"));
    // The first press is made on the untouched form and shows that the button reaches the checks
    // at all.
    QTest::mouseClick(submit, Qt::LeftButton);
    EVENTUALLY_EQ(snackText(page), "请输入手机号", 3000);

    fieldOf(*page, QStringLiteral("desktop-reset-password-page-phone"))->setText(QStringLiteral("13800000000"));
    auto *code = fieldOf(*page, QStringLiteral("desktop-reset-password-page-code"));
    // Typed key by key, because QLineEdit applies a validator to what a user types but not to
    // setText. The two letters are dropped and 1234 remains.
    QTest::keyClicks(code, QStringLiteral("12ab34"));
    EXPECT_EQ(code->text(), "1234");  // digits only
    // The spaces around the new password must not count as a difference from the confirmation.
    fieldOf(*page, QStringLiteral("desktop-reset-password-page-new-password"))->setText(QStringLiteral(" secret1 "));
    fieldOf(*page, QStringLiteral("desktop-reset-password-page-confirmation"))->setText(QStringLiteral("secret1"));
    QTest::mouseClick(submit, Qt::LeftButton);
    EVENTUALLY_EQ(snackText(page), "暂不支持在线重置密码，请联系管理员", 3000);
    // The expectations below are about things that must not happen, so the page gets 700 ms in
    // which a late request or a late closing would show.
    kestrin::testing::waitToRuleOut(700);
    EXPECT_EQ(login.topPage(), page);
    EXPECT_EQ(backend.requestCount(), 0);

    auto *eye = page->findChild<QAction *>(QStringLiteral("desktop-reset-password-page-new-password-eye"));
    // Two presses bring the mask back, and the confirmation field is not touched by either.
    eye->trigger();
    eye->trigger();
    EXPECT_TRUE(page->hideNewPassword());
    EXPECT_TRUE(page->hideConfirmPassword());

    QTest::mouseClick(page->findChild<QPushButton *>(QStringLiteral("desktop-reset-password-page-back-to-login")),
                      Qt::LeftButton);
    EXPECT_EQ(login.topPage()->objectName(), "desktop-login-home");
}

}  // namespace
