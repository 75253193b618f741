// From any error to the text a screen shows, and the error texts the login pages use.
#include "app/backend/api_exception.h"
#include "app/backend/app_errors.h"
#include "app/backend/user_error_text.h"
#include "app/ui/format/money.h"

#include <nlohmann/json.hpp>

#include <QtGlobal>

#include <gtest/gtest.h>

#include <algorithm>
#include <new>
#include <stdexcept>

using namespace kestrin::backend;

namespace {

// E is deduced from the argument, so the stored exception keeps its exact type and the code under
// test can tell the kinds apart.
template<typename E>
std::exception_ptr errorPtr(E error)
{
    return std::make_exception_ptr(std::move(error));
}

// Has no std::exception base, so a handler for that type does not catch it and no message can be
// read from it.
struct NotAnException
{
};

// Asking a JSON string for an int makes the library throw its own type error, which is more
// faithful than building one by hand. If nothing were thrown, the null result would map to the
// generic text and fail the case.
std::exception_ptr jsonTypeError()
{
    try {
        (void)nlohmann::json("text").get<int>();
    } catch (...) {
        return std::current_exception();
    }
    return nullptr;
}

} // namespace

// Every text a screen shows for an error is Chinese: a Chinese message as it is, an English one as
// the fixed text of its kind, whose detail only the log keeps, without what looks like a secret.
TEST(UserErrorText, MapsEveryKindOfErrorToOneShownChineseText)
{
    const QString generic = QStringLiteral("操作失败，请稍后重试");
    const QString expired = QStringLiteral("登录已过期，请重新登录");
    const QString permission = QStringLiteral("当前账号在当前企业空间暂无此功能权限，请联系管理员检查角色权限");
    const QString badFormat = QStringLiteral("接口返回格式不正确");
    const QString noSession = QStringLiteral("当前登录状态不可用，请重新登录后再试");
    // Exactly 160 Han characters, the longest message the table expects to be shown as it is. One
    // more gives the generic text. Using Han characters means that length alone decides between
    // the two cases.
    const QString hundredSixty = QString(160, QChar(0x4E2D));
    struct Case
    {
        const char *name;
        std::exception_ptr error;
        QString text;
    };
    // ApiException takes the message, the response code and then the HTTP status. The first rows
    // show that an expired session wins over the message: status 401 replaces even a Chinese text,
    // and code 40002 does so although the status is 200. A Chinese refusal of permission is also
    // replaced by the fixed text. Prefixes are removed before the language is judged, so
    // "Exception: Bad state: x" leaves only "x" and becomes generic.
    const std::vector<Case> cases = {
        {"401 whatever message", errorPtr(ApiException("服务器内部错误", std::nullopt, 401)), expired},
        {"code 40002 on 200", errorPtr(ApiException("x", 40002, 200)), expired},
        {"code 40001", errorPtr(ApiException("", 40001)), expired},
        {"permission", errorPtr(ApiException("  您无此权限访问  ")), permission},
        {"blank message", errorPtr(ApiException("   ")), generic},
        {"trimmed message", errorPtr(ApiException("  余额不足 ")), QStringLiteral("余额不足")},
        {"server message in English", errorPtr(ApiException("Bad Request", std::nullopt, 400)), generic},
        {"refusal in English", errorPtr(ApiException("forbidden", 403, 403)), permission},
        {"server failure in English", errorPtr(ApiException("Internal Server Error", std::nullopt, 500)),
         QStringLiteral("服务暂时不可用，请稍后重试")},
        {"state error", errorPtr(StateError(" 当前未登录 ")), QStringLiteral("当前未登录")},
        {"state error in English", errorPtr(StateError("not signed in")), generic},
        {"blank state error", errorPtr(StateError("")), generic},
        {"argument error", errorPtr(ArgumentError(" 金额无效")), QStringLiteral("金额无效")},
        {"argument error in English", errorPtr(ArgumentError("negative decimals")), generic},
        {"transport failure", errorPtr(TransportError(TransportFailureKind::Socket, "connection refused")),
         QStringLiteral("网络连接失败，请检查网络后重试")},
        {"transport failure of no family", errorPtr(TransportError(TransportFailureKind::Other, "x")), QStringLiteral("请求失败，请稍后重试")},
        {"money overflow", errorPtr(kestrin::ui::MoneyOverflow()), QStringLiteral("金额超出可处理的范围，请检查金额")},
        {"JSON error", jsonTypeError(), badFormat},
        {"malformed text of a reply", errorPtr(std::runtime_error("FormatException: malformed UTF-8 in the response")), badFormat},
        {"no session", errorPtr(std::runtime_error("no session")), noSession},
        {"no client", errorPtr(std::runtime_error("no client")), noSession},
        {"out of memory", errorPtr(std::bad_alloc()), generic},
        {"division by zero", errorPtr(std::domain_error("quantity divided by zero")), generic},
        {"Exception prefix", errorPtr(std::runtime_error("Exception:  文件已损坏 ")), QStringLiteral("文件已损坏")},
        {"Bad state prefix", errorPtr(std::runtime_error("Bad state: 未选择文件")), QStringLiteral("未选择文件")},
        {"both prefixes", errorPtr(std::runtime_error("Exception: Bad state: 未选择文件")), QStringLiteral("未选择文件")},
        {"English after the prefixes", errorPtr(std::runtime_error("Exception: Bad state: x")), generic},
        {"160 characters", errorPtr(std::runtime_error(hundredSixty.toStdString())), hundredSixty},
        {"161 characters", errorPtr(std::runtime_error((hundredSixty + QChar(0x4E2D)).toStdString())), generic},
        {"two lines", errorPtr(std::runtime_error("第一行\n第二行")), generic},
        {"socket", errorPtr(std::runtime_error("SocketException: refused")), generic},
        {"instance of", errorPtr(std::runtime_error("Instance of 'Foo'")), generic},
        {"empty", errorPtr(std::runtime_error("  ")), generic},
        {"not an exception", errorPtr(NotAnException{}), generic},
        {"no error", nullptr, generic},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const QString shown = userErrorText(c.error);
        EXPECT_EQ(shown, c.text);
        // Checks the table as well as the mapping: an English text entered as the expected result
        // would pass the comparison above but fail here.
        EXPECT_TRUE(std::any_of(shown.begin(), shown.end(), [](QChar ch) { return ch.script() == QChar::Script_Han; })) << shown.toStdString();
    }
}

TEST(UserErrorText, TheLogKeepsTheDetailWithoutSecrets)
{
    // The message handler is a plain function pointer, so its lambda cannot capture, but it can
    // use a static. Clearing it keeps lines from an earlier run in the same process out of the
    // count.
    static QStringList logged;
    logged.clear();
    const QtMessageHandler previous = qInstallMessageHandler([](QtMsgType, const QMessageLogContext &, const QString &text) { logged << text; });
    const QString shown = userErrorText(errorPtr(std::runtime_error("refused for token=abc123 with eyJhbGciOiJIUzI1NiJ9.payload.signature")));
    // The previous handler returns before the first assertion, because ASSERT_EQ leaves the
    // function on failure and would otherwise keep the collecting handler installed.
    qInstallMessageHandler(previous);
    EXPECT_EQ(shown, QStringLiteral("操作失败，请稍后重试"));
    // Stops the test when nothing was logged, since the lines below index the first entry.
    ASSERT_EQ(logged.size(), 1);
    // The words around the secret must survive, so dropping the whole message would not pass. Only
    // the value after "token=" and the long encoded text have to go.
    EXPECT_TRUE(logged[0].contains(QStringLiteral("refused for token"))) << logged[0].toStdString();
    EXPECT_FALSE(logged[0].contains(QStringLiteral("abc123"))) << logged[0].toStdString();
    EXPECT_FALSE(logged[0].contains(QStringLiteral("eyJhbGciOiJIUzI1NiJ9"))) << logged[0].toStdString();
}

TEST(UserErrorText, TextFormsOfErrors)
{
    // The text form names the status first although the constructor takes the response code first.
    // The retry flag does not appear in it, and an absent number is written as null.
    EXPECT_EQ(ApiException("m", 40001, 200, true).textForm(),
              QStringLiteral("ApiException(statusCode: 200, responseCode: 40001, message: m)"));
    EXPECT_EQ(ApiException("网络").textForm(), QStringLiteral("ApiException(statusCode: null, responseCode: null, message: 网络)"));
    EXPECT_EQ(errorTextForm(errorPtr(StateError("当前未登录"))), QStringLiteral("Bad state: 当前未登录"));
    EXPECT_EQ(errorTextForm(errorPtr(ArgumentError("x"))), QStringLiteral("Invalid argument(s): x"));
    EXPECT_EQ(errorTextForm(errorPtr(std::runtime_error("plain"))), QStringLiteral("plain"));
}

TEST(UserErrorText, CleanErrorTextShowsTheMessageWithoutTypePrefixes)
{
    // Only the message is left of the longer ApiException(...) form, without its status and
    // response code.
    EXPECT_EQ(cleanErrorText(errorPtr(ApiException("网络连接失败，请检查网络后重试", std::nullopt, std::nullopt, true))),
              QStringLiteral("网络连接失败，请检查网络后重试"));
    EXPECT_EQ(cleanErrorText(errorPtr(StateError("统一身份认证服务地址未配置，请联系系统管理员"))),
              QStringLiteral("统一身份认证服务地址未配置，请联系系统管理员"));
    EXPECT_EQ(cleanErrorText(errorPtr(std::runtime_error("Exception:  坏了"))), QStringLiteral("坏了"));
    // The message stops at the first closing parenthesis, as the pattern says.
    EXPECT_EQ(cleanErrorText(errorPtr(ApiException("账号(测试)不存在"))), QStringLiteral("账号(测试"));
}

TEST(TransportErrors, MapToFixedTextsAndRetryFlags)
{
    struct Case
    {
        std::exception_ptr error;
        QString message;
        bool retryable;
    };
    // A retry is offered for socket, protocol and HTTP client failures, but not for TLS, file or
    // unclassified ones. An error that is no transport failure gets the same result as Other. An
    // ApiException is already in the target form, so it keeps its own text and flag, even in
    // English.
    const std::vector<Case> cases = {
        {errorPtr(TransportError(TransportFailureKind::Tls, "cert")), "安全连接失败，请检查系统时间或网络环境", false},
        {errorPtr(TransportError(TransportFailureKind::Socket, "refused")), "网络连接失败，请检查网络后重试", true},
        {errorPtr(TransportError(TransportFailureKind::Protocol, "closed")), "网络请求中断，请稍后重试", true},
        {errorPtr(TransportError(TransportFailureKind::FileSystem, "io")), "文件读取失败，请重新选择文件", false},
        {errorPtr(TransportError(TransportFailureKind::HttpClient, "x")), "网络连接失败，请检查后端服务或浏览器跨域配置", true},
        {errorPtr(TransportError(TransportFailureKind::Other, "x")), "请求失败，请稍后重试", false},
        {errorPtr(std::runtime_error("format")), "请求失败，请稍后重试", false},
        {errorPtr(ApiException("as it is", 3, 500, true)), "as it is", true},
    };
    for (const Case &c : cases) {
        const ApiException mapped = mapTransportError(c.error);
        EXPECT_EQ(mapped.message(), c.message);
        EXPECT_EQ(mapped.retryable(), c.retryable);
    }
    // The table compares only the message and the flag, so this confirms that the status also
    // passes through unchanged.
    EXPECT_EQ(mapTransportError(errorPtr(ApiException("as it is", 3, 500, true))).statusCode(), 500);
    // This is the same text that userErrorText gives for "no session" and "no client", so the user
    // reads one wording whichever way the missing session is reported.
    EXPECT_EQ(sessionUnavailableError().message(), QStringLiteral("当前登录状态不可用，请重新登录后再试"));
    EXPECT_FALSE(sessionUnavailableError().retryable());
}
