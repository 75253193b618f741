/*
 * Turns a caught exception into text for a screen. The pointer form of userErrorText rethrows to
 * reach the object and hands it to the reference form, which tries the known types in turn and
 * leaves the rest to genericErrorText. Messages pass through shownOrFixed, which lets Chinese text
 * out and replaces other text with a fixed one, logging the masked original. apiMessageOr and
 * cleanErrorText stand apart: they return what they find without that language check.
 */
#include "app/backend/user_error_text.h"

#include "app/backend/api_exception.h"
#include "app/backend/api_client.h"
#include "app/backend/app_errors.h"
#include "app/ui/format/money.h"

#include <nlohmann/json.hpp>

#include <QDebug>
#include <QRegularExpression>

#include <new>

namespace kestrin::backend {

namespace {

const QString kGenericFailure = QStringLiteral("操作失败，请稍后重试");

// A text is shown to the user only when it is written in Chinese: it has a Han character.
bool readsAsChinese(const QString &text)
{
    for (const QChar c : text)
        if (c.script() == QChar::Script_Han)
            return true;
    return false;
}

// The detail of an error shown as a fixed text, for the log: cut short, with what looks like a
// credential (a long run of token characters, or a value after token=, password: ...) masked.
QString loggableDetail(const QString &detail)
{
    static const QRegularExpression named(
        QStringLiteral(R"((token|password|passwd|secret|key|authorization|cookie|bearer)(\s*[=:]\s*|\s+)\S+)"),
        QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression longRun(QStringLiteral(R"([A-Za-z0-9+/=_.-]{24,})"));
    // simplified() folds line breaks and runs of spaces into single spaces, so the detail stays on
    // one log line.
    QString text = detail.left(200).simplified();
    // Named values go first because the long-run class includes "=". The other way round, "token="
    // with a 20-character value is a run of 26 and would be masked together with its name.
    text.replace(named, QStringLiteral("\\1 ***"));
    text.replace(longRun, QStringLiteral("***"));
    return text;
}

QString shownOrFixed(const QString &message, const QString &fixed, const char *kind)
{
    const QString trimmed = message.trimmed();
    // Blank text gives kGenericFailure whatever fixed is, and nothing is logged. genericErrorText
    // relies on this for text it rejects.
    if (trimmed.isEmpty())
        return kGenericFailure;
    if (readsAsChinese(trimmed))
        return trimmed;
    qWarning().noquote() << "userErrorText: a" << kind << "error is shown as a fixed text:" << loggableDetail(trimmed);
    return fixed;
}

// Text of an error of no known type: shown only when it reads like a short Chinese sentence.
QString genericErrorText(const QString &description)
{
    QString text = description.trimmed();
    // Repeats until a pass cuts nothing, so stacked prefixes go in any order: "Bad state:
    // Exception: no session" loses one prefix in each of two passes and then matches "no session"
    // below.
    for (bool cut = true; cut;) {
        cut = false;
        for (const QString &prefix : {QStringLiteral("Exception: "), QStringLiteral("Bad state: ")}) {
            if (text.startsWith(prefix)) {
                text = text.mid(prefix.size()).trimmed();
                cut = true;
            }
        }
    }
    // The client's own English failures that reach a screen, in the words the screens use.
    if (text == QStringLiteral("no session") || text == QStringLiteral("no client"))
        return sessionUnavailableError().message();
    if (text.startsWith(QStringLiteral("FormatException")) || text == QStringLiteral("payload is not a JSON object"))
        return QString::fromUtf8(kBadFormatText);
    const bool oneShortLine = text.size() <= 160 && !text.contains(QLatin1Char('\n')) && !text.contains(QLatin1Char('\r'));
    // Text that is too long or has a line break is passed on as empty, so it becomes the general
    // failure even when it is Chinese.
    return shownOrFixed(oneShortLine ? text : QString(), kGenericFailure, "plain");
}

} // namespace

QString userErrorText(const std::exception &error)
{
    // A pointer cast gives null on a mismatch, so each miss falls through to the next type. The
    // error must arrive by reference, as a copy would lose its real type.
    if (const auto *apiError = dynamic_cast<const ApiException *>(&error)) {
        // Tested before the message is read, so an expired session asks for a new login whatever
        // the server wrote.
        if (isAuthExpiryCode(apiError->statusCode(), apiError->responseCode()))
            return QStringLiteral("登录已过期，请重新登录");
        const QString permission = QStringLiteral("当前账号在当前企业空间暂无此功能权限，请联系管理员检查角色权限");
        const QString message = apiError->message().trimmed();
        if (message.contains(QStringLiteral("无此权限")))
            return permission;
        // A server's English words say no more than its status does.
        const int status = apiError->statusCode().value_or(0);
        // 403 gives the permission text, 502 the service text, and 404 or a missing status (0) the
        // general one.
        const QString fixed = status == 403 ? permission : status >= 500 ? QString::fromUtf8(kServiceUnavailableText) : kGenericFailure;
        return shownOrFixed(message, fixed, "server");
    }
    if (const auto *stateError = dynamic_cast<const StateError *>(&error))
        return shownOrFixed(stateError->message(), kGenericFailure, "state");
    if (const auto *argumentError = dynamic_cast<const ArgumentError *>(&error))
        return shownOrFixed(argumentError->message(), kGenericFailure, "argument");
    // mapTransportError takes an exception pointer, so the error is copied into a new one as a
    // plain TransportError.
    if (const auto *transport = dynamic_cast<const TransportError *>(&error))
        return mapTransportError(std::make_exception_ptr(*transport)).message();
    if (dynamic_cast<const ui::MoneyOverflow *>(&error))
        return QStringLiteral("金额超出可处理的范围，请检查金额");
    if (dynamic_cast<const nlohmann::json::exception *>(&error))
        return QString::fromUtf8(kBadFormatText);
    if (dynamic_cast<const std::bad_alloc *>(&error))
        return kGenericFailure;
    return genericErrorText(QString::fromUtf8(error.what()));
}

// A null pointer or another type gives the fallback; an ApiException's message is returned as it
// stands, even when empty.
QString apiMessageOr(std::exception_ptr error, const QString &fallback)
{
    try {
        if (error)
            std::rethrow_exception(error);
    } catch (const ApiException &apiError) {
        return apiError.message();
    } catch (...) {
    }
    return fallback;
}

QString userErrorText(std::exception_ptr error)
{
    // Rethrowing a null exception_ptr is undefined behaviour, so null is answered first.
    if (!error)
        return kGenericFailure;
    try {
        std::rethrow_exception(error);
    } catch (const std::exception &known) {
        return userErrorText(known);
    } catch (...) {
        return kGenericFailure;
    }
}

QString cleanErrorText(std::exception_ptr error)
{
    const QString text = errorTextForm(error);
    // The capture runs to the first closing parenthesis, or to the end of the text when there is
    // none.
    static const QRegularExpression messagePattern(QStringLiteral(R"(message:\s*([^)]+))"));
    const QRegularExpressionMatch match = messagePattern.match(text);
    if (match.hasMatch())
        return match.captured(1).trimmed();
    static const QRegularExpression prefixPattern(
        QStringLiteral(R"(^(Bad state:|StateError:|Exception:|ApiException\([^)]*\))\s*)"));
    QString rest = text;
    // The pattern is anchored to the start, so only one prefix goes: "Bad state: Exception: x"
    // leaves "Exception: x".
    rest.remove(prefixPattern);
    return rest.trimmed();
}

} // namespace kestrin::backend
