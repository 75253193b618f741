#include "app/backend/user_error_text.h"

#include "app/backend/api_exception.h"
#include "app/backend/app_errors.h"

#include <QRegularExpression>

namespace kestrin::backend {

namespace {

const QString kGenericFailure = QStringLiteral("操作失败，请稍后重试");

QString messageOr(const QString &message)
{
    const QString trimmed = message.trimmed();
    return trimmed.isEmpty() ? kGenericFailure : trimmed;
}

// Text of an error of no known type: shown only when it reads like a short sentence.
QString genericErrorText(const QString &description)
{
    QString text = description.trimmed();
    for (const QString &prefix : {QStringLiteral("Exception: "), QStringLiteral("Bad state: ")}) {
        if (text.startsWith(prefix)) {
            text = text.mid(prefix.size()).trimmed();
            break;
        }
    }
    const bool shown = !text.isEmpty() && text.size() <= 160 && !text.contains(QLatin1Char('\n'))
        && !text.contains(QLatin1Char('\r')) && !text.startsWith(QStringLiteral("Instance of "))
        && !text.contains(QStringLiteral("SocketException")) && !text.contains(QStringLiteral("HttpException"))
        && !text.contains(QStringLiteral("HandshakeException"));
    return shown ? text : kGenericFailure;
}

} // namespace

QString userErrorText(const std::exception &error)
{
    if (const auto *apiError = dynamic_cast<const ApiException *>(&error)) {
        if (isAuthExpiryCode(apiError->statusCode(), apiError->responseCode()))
            return QStringLiteral("登录已过期，请重新登录");
        const QString message = apiError->message().trimmed();
        if (message.contains(QStringLiteral("无此权限")))
            return QStringLiteral("当前账号在当前企业空间暂无此功能权限，请联系管理员检查角色权限");
        return messageOr(message);
    }
    if (const auto *stateError = dynamic_cast<const StateError *>(&error))
        return messageOr(stateError->message());
    if (const auto *argumentError = dynamic_cast<const ArgumentError *>(&error))
        return messageOr(argumentError->message());
    return genericErrorText(QString::fromUtf8(error.what()));
}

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
    static const QRegularExpression messagePattern(QStringLiteral(R"(message:\s*([^)]+))"));
    const QRegularExpressionMatch match = messagePattern.match(text);
    if (match.hasMatch())
        return match.captured(1).trimmed();
    static const QRegularExpression prefixPattern(
        QStringLiteral(R"(^(Bad state:|StateError:|Exception:|ApiException\([^)]*\))\s*)"));
    QString rest = text;
    rest.remove(prefixPattern);
    return rest.trimmed();
}

} // namespace kestrin::backend
