#include "app/desktop/update/update_errors.h"

namespace kestrin::desktop {

UpdateError::UpdateError(UpdateErrorKind kind, QString message)
    : m_kind(kind), m_message(std::move(message)), m_what(m_message.toStdString())
{
}

void throwUpdateFormatError(const QString &message)
{
    throw UpdateError(UpdateErrorKind::Format, message);
}

void throwUpdateFileError(const QString &message)
{
    throw UpdateError(UpdateErrorKind::File, message);
}

void throwUpdateHttpError(const QString &message)
{
    throw UpdateError(UpdateErrorKind::Http, message);
}

void throwUpdateConnectionError(const QString &detail)
{
    throw UpdateError(UpdateErrorKind::Connection, detail);
}

QString updateFailureText(std::exception_ptr error)
{
    const QString generic = QString::fromUtf8(kUpdateGenericFailureText);
    try {
        if (error)
            std::rethrow_exception(error);
    } catch (const UpdateError &e) {
        if (e.kind() != UpdateErrorKind::Format && e.kind() != UpdateErrorKind::File)
            return generic;
        const QString text = e.message().trimmed();
        return text.isEmpty() ? generic : text;
    } catch (...) {
    }
    return generic;
}

} // namespace kestrin::desktop
