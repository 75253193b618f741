#include "app/backend/api_exception.h"

#include "app/backend/app_errors.h"

#include <QDebug>

namespace kestrin::backend {

namespace {

QString optionalText(std::optional<qint64> value)
{
    return value ? QString::number(*value) : QStringLiteral("null");
}

struct ExpirySlot
{
    AuthExpiredHandler handler;
    bool inProgress = false;
};

ExpirySlot &expirySlot()
{
    static ExpirySlot slot;
    return slot;
}

QCoro::Task<> runExpiryHandler(AuthExpiredHandler handler)
{
    try {
        co_await handler();
    } catch (...) {
        qWarning().noquote() << QStringLiteral("authentication expiration handler failed: ")
                                    + errorTextForm(std::current_exception());
    }
    expirySlot().inProgress = false;
}

} // namespace

ApiException::ApiException(QString message, std::optional<qint64> responseCode, std::optional<int> statusCode,
                           bool retryable)
    : m_message(std::move(message))
    , m_responseCode(responseCode)
    , m_statusCode(statusCode)
    , m_retryable(retryable)
    , m_what(textForm().toStdString())
{
}

QString ApiException::textForm() const
{
    return QStringLiteral("ApiException(statusCode: ") + optionalText(m_statusCode)
        + QStringLiteral(", responseCode: ") + optionalText(m_responseCode) + QStringLiteral(", message: ")
        + m_message + QLatin1Char(')');
}

bool isAuthExpiryCode(std::optional<int> statusCode, std::optional<qint64> responseCode)
{
    return statusCode == 401 || responseCode == 40001 || responseCode == 40002;
}

ApiException newApiException(const QString &message, std::optional<qint64> responseCode,
                             std::optional<int> statusCode, bool retryable)
{
    ApiException error(message, responseCode, statusCode, retryable);
    if (isAuthExpiryCode(statusCode, responseCode))
        notifyAuthExpired();
    return error;
}

void setAuthExpiredHandler(AuthExpiredHandler handler)
{
    expirySlot().handler = std::move(handler);
}

void clearAuthExpiredHandler()
{
    expirySlot().handler = nullptr;
}

void notifyAuthExpired()
{
    ExpirySlot &slot = expirySlot();
    if (!slot.handler || slot.inProgress)
        return;
    slot.inProgress = true;
    // Not awaited: the error that fired the rule goes on to its caller at once.
    runExpiryHandler(slot.handler);
}

TransportError::TransportError(TransportFailureKind kind, QString detail)
    : m_kind(kind)
    , m_detail(std::move(detail))
    , m_what(m_detail.toStdString())
{
}

ApiException mapTransportError(std::exception_ptr error)
{
    try {
        std::rethrow_exception(error);
    } catch (const ApiException &apiError) {
        return apiError;
    } catch (const TransportError &transport) {
        switch (transport.kind()) {
        case TransportFailureKind::Tls:
            return newApiException(QStringLiteral("安全连接失败，请检查系统时间或网络环境"));
        case TransportFailureKind::Socket:
            return newApiException(QStringLiteral("网络连接失败，请检查网络后重试"), std::nullopt, std::nullopt, true);
        case TransportFailureKind::Protocol:
            return newApiException(QStringLiteral("网络请求中断，请稍后重试"), std::nullopt, std::nullopt, true);
        case TransportFailureKind::FileSystem:
            return newApiException(QStringLiteral("文件读取失败，请重新选择文件"));
        case TransportFailureKind::HttpClient:
            return newApiException(QStringLiteral("网络连接失败，请检查后端服务或浏览器跨域配置"), std::nullopt,
                                   std::nullopt, true);
        case TransportFailureKind::Other:
            break;
        }
    } catch (...) {
    }
    return newApiException(QStringLiteral("请求失败，请稍后重试"));
}

ApiException sessionUnavailableError()
{
    return ApiException(QStringLiteral("当前登录状态不可用，请重新登录后再试"));
}

} // namespace kestrin::backend
