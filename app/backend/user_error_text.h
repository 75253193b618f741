#pragma once
// The one mapping from any error to the Chinese text a screen shows.

#include <QString>

#include <exception>

namespace kestrin::backend {

// Never fails, never empty.
QString userErrorText(std::exception_ptr error);
QString userErrorText(const std::exception &error);

// The server's own message of an ApiException; for any other error the caller's fallback.
QString apiMessageOr(std::exception_ptr error, const QString &fallback);

// The text the login and registration pages show for a failure: the message inside an
// ApiException's text form, else the text form without a leading error-type prefix.
QString cleanErrorText(std::exception_ptr error);

} // namespace kestrin::backend
