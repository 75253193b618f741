#pragma once
// The one error of the backend road, the process-wide session-expiry slot, and the mapping of
// transport failures onto the error.

#include <QCoroTask>
#include <QString>

#include <exception>
#include <functional>
#include <optional>
#include <string>

namespace kestrin::backend {

class ApiException : public std::exception
{
public:
    // Plain construction never fires the expiry rule; newApiException does.
    explicit ApiException(QString message, std::optional<qint64> responseCode = std::nullopt,
                          std::optional<int> statusCode = std::nullopt, bool retryable = false);

    const QString &message() const { return m_message; }
    std::optional<int> statusCode() const { return m_statusCode; }
    std::optional<qint64> responseCode() const { return m_responseCode; }
    bool retryable() const { return m_retryable; }

    // "ApiException(statusCode: 401, responseCode: null, message: ...)"
    QString textForm() const;
    const char *what() const noexcept override { return m_what.c_str(); }

private:
    QString m_message;
    std::optional<qint64> m_responseCode;
    std::optional<int> m_statusCode;
    bool m_retryable;
    std::string m_what;
};

// Makes the error and, for HTTP 401 or code 40001 / 40002, starts the session-expiry handling.
ApiException newApiException(const QString &message, std::optional<qint64> responseCode = std::nullopt,
                             std::optional<int> statusCode = std::nullopt, bool retryable = false);

// True for HTTP 401 or response code 40001 / 40002.
bool isAuthExpiryCode(std::optional<int> statusCode, std::optional<qint64> responseCode);

// The process-wide session-expiry handler (the root registers the session store's handleAuthExpired).
using AuthExpiredHandler = std::function<QCoro::Task<>()>;
void setAuthExpiredHandler(AuthExpiredHandler handler);
void clearAuthExpiredHandler();
// Runs the registered handler, one run at a time; a call while a run is in progress is dropped.
void notifyAuthExpired();

// Failure families of the transport, as mapTransportError tells them apart.
enum class TransportFailureKind { Tls, Socket, Protocol, FileSystem, HttpClient, Other };

// A transport failure raised inside the road before it is mapped.
class TransportError : public std::exception
{
public:
    TransportError(TransportFailureKind kind, QString detail);
    TransportFailureKind kind() const { return m_kind; }
    const QString &detail() const { return m_detail; }
    const char *what() const noexcept override { return m_what.c_str(); }

private:
    TransportFailureKind m_kind;
    QString m_detail;
    std::string m_what;
};

// The ApiException that stands for a failure: an ApiException passes unchanged; transport
// families get their fixed texts; anything else "请求失败，请稍后重试".
ApiException mapTransportError(std::exception_ptr error);

// "当前登录状态不可用，请重新登录后再试" (not retryable, no status).
ApiException sessionUnavailableError();

} // namespace kestrin::backend
