#include "app/backend/app_errors.h"

#include "app/backend/api_exception.h"

namespace kestrin::backend {

StateError::StateError(QString message)
    : m_message(std::move(message))
    , m_what(m_message.toStdString())
{
}

ArgumentError::ArgumentError(QString message)
    : m_message(std::move(message))
    , m_what(m_message.toStdString())
{
}

QString errorTextForm(const std::exception &error)
{
    if (const auto *apiError = dynamic_cast<const ApiException *>(&error))
        return apiError->textForm();
    if (const auto *stateError = dynamic_cast<const StateError *>(&error))
        return QStringLiteral("Bad state: ") + stateError->message();
    if (const auto *argumentError = dynamic_cast<const ArgumentError *>(&error))
        return QStringLiteral("Invalid argument(s): ") + argumentError->message();
    return QString::fromUtf8(error.what());
}

QString errorTextForm(std::exception_ptr error)
{
    if (!error)
        return QStringLiteral("null");
    try {
        std::rethrow_exception(error);
    } catch (const std::exception &known) {
        return errorTextForm(known);
    } catch (...) {
        return QStringLiteral("Instance of 'unknown error'");
    }
}

} // namespace kestrin::backend
