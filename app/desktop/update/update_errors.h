#pragma once
// Errors of the update client and the one mapping from any error to the banner's failure text.

#include <QString>

#include <exception>
#include <string>

namespace kestrin::desktop {

// Format: a release, record or answer that does not read or verify. File: the disk, the partial
// download or the updater program. Http: a download answered with an unusable status or redirect.
// Connection: the download's connection failed, timed out or broke off.
enum class UpdateErrorKind { Format, File, Http, Connection };

class UpdateError : public std::exception {
public:
    UpdateError(UpdateErrorKind kind, QString message);

    UpdateErrorKind kind() const { return m_kind; }
    const QString &message() const { return m_message; }
    const char *what() const noexcept override { return m_what.c_str(); }

private:
    UpdateErrorKind m_kind;
    QString m_message;
    std::string m_what;
};

[[noreturn]] void throwUpdateFormatError(const QString &message);
[[noreturn]] void throwUpdateFileError(const QString &message);
[[noreturn]] void throwUpdateHttpError(const QString &message);
[[noreturn]] void throwUpdateConnectionError(const QString &detail);

inline constexpr const char *kUpdateGenericFailureText = "更新失败，点击重试";

// Format and file errors show their own message; everything else (HTTP, connection, time-out,
// process start, backend errors) shows the general text.
QString updateFailureText(std::exception_ptr error);

} // namespace kestrin::desktop
