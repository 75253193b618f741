#pragma once
// Errors raised by the application's own checks, with the text forms that screens and logs use.

#include <QString>

#include <exception>
#include <string>

namespace kestrin::backend {

// A check of the application failed, e.g. "当前未登录". Text form: "Bad state: " + message.
class StateError : public std::exception
{
public:
    explicit StateError(QString message);
    const QString &message() const { return m_message; }
    const char *what() const noexcept override { return m_what.c_str(); }

private:
    QString m_message;
    std::string m_what;
};

// An argument was refused. Text form: "Invalid argument(s): " + message.
class ArgumentError : public std::exception
{
public:
    explicit ArgumentError(QString message);
    const QString &message() const { return m_message; }
    const char *what() const noexcept override { return m_what.c_str(); }

private:
    QString m_message;
    std::string m_what;
};

// The text form of any error, as joined to diagnostic lines and to "空间切换失败：".
QString errorTextForm(std::exception_ptr error);
QString errorTextForm(const std::exception &error);

} // namespace kestrin::backend
