#include "app/backend/api_url.h"

#include "app/backend/app_errors.h"

#include <QRegularExpression>
#include <QUrl>

namespace kestrin::backend {

namespace {

std::optional<QString> &currentBaseUrlSlot()
{
    static std::optional<QString> value;
    return value;
}

QString withTrailingSlash(QString text)
{
    if (!text.endsWith(QLatin1Char('/')))
        text += QLatin1Char('/');
    return text;
}

// The five parts of an address as written (the splitting expression of RFC 3986, appendix B).
// Working on the written text keeps every percent-encoding exactly as the backend sent it.
struct UrlParts
{
    std::optional<QString> scheme;
    std::optional<QString> authority;
    QString path;
    std::optional<QString> query;
    std::optional<QString> fragment;

    static UrlParts split(const QString &text)
    {
        static const QRegularExpression pattern(
            QStringLiteral(R"(^(?:([^:/?#]+):)?(?://([^/?#]*))?([^?#]*)(?:\?([^#]*))?(?:#(.*))?$)"),
            QRegularExpression::DotMatchesEverythingOption);
        const QRegularExpressionMatch m = pattern.match(text);
        auto part = [&m](int group) {
            return m.capturedStart(group) < 0 ? std::nullopt : std::optional<QString>(m.captured(group));
        };
        return UrlParts{part(1), part(2), m.captured(3), part(4), part(5)};
    }

    QString join() const
    {
        QString text;
        if (scheme)
            text += *scheme + QLatin1Char(':');
        if (authority)
            text += QStringLiteral("//") + *authority;
        text += path;
        if (query)
            text += QLatin1Char('?') + *query;
        if (fragment)
            text += QLatin1Char('#') + *fragment;
        return text;
    }
};

// RFC 3986, 5.2.4.
QString removeDotSegments(QString input)
{
    QString output;
    while (!input.isEmpty()) {
        if (input.startsWith(QLatin1String("../")))
            input.remove(0, 3);
        else if (input.startsWith(QLatin1String("./")))
            input.remove(0, 2);
        else if (input.startsWith(QLatin1String("/./")))
            input.remove(0, 2);
        else if (input == QLatin1String("/."))
            input = QStringLiteral("/");
        else if (input.startsWith(QLatin1String("/../")) || input == QLatin1String("/..")) {
            input = QLatin1Char('/') + input.mid(input == QLatin1String("/..") ? 3 : 4);
            output.truncate(qMax(0, int(output.lastIndexOf(QLatin1Char('/')))));
        } else if (input == QLatin1String(".") || input == QLatin1String(".."))
            input.clear();
        else {
            const int next = int(input.indexOf(QLatin1Char('/'), 1));
            const int length = next < 0 ? int(input.size()) : next;
            output += input.left(length);
            input.remove(0, length);
        }
    }
    return output;
}

// RFC 3986, 5.2.2 and 5.2.3, for a reference without a scheme.
QString resolveReference(const QString &baseText, const QString &referenceText)
{
    const UrlParts base = UrlParts::split(baseText);
    const UrlParts reference = UrlParts::split(referenceText);
    UrlParts target{base.scheme, base.authority, QString(), std::nullopt, reference.fragment};
    if (reference.authority) {
        target.authority = reference.authority;
        target.path = removeDotSegments(reference.path);
        target.query = reference.query;
    } else if (reference.path.isEmpty()) {
        target.path = base.path;
        target.query = reference.query ? reference.query : base.query;
    } else {
        if (reference.path.startsWith(QLatin1Char('/')))
            target.path = removeDotSegments(reference.path);
        else if (base.authority && base.path.isEmpty())
            target.path = removeDotSegments(QLatin1Char('/') + reference.path);
        else {
            const QString baseFolder = base.path.left(base.path.lastIndexOf(QLatin1Char('/')) + 1);
            target.path = removeDotSegments(baseFolder + reference.path);
        }
        target.query = reference.query;
    }
    return target.join();
}

} // namespace

bool isProductionBuild()
{
    return AppEnvironment::ofBuild().isProduction;
}

QString defaultServerUrl()
{
    return normalizeServerUrl(AppEnvironment::ofBuild().defaultBackendUrl);
}

QString normalizeServerUrl(const QString &text, const AppEnvironment &environment)
{
    QString trimmed = text.trimmed();
    if (trimmed.isEmpty()) {
        trimmed = environment.isProduction ? environment.defaultBackendUrl.trimmed()
                                           : QStringLiteral("http://127.0.0.1:8808/harbor");
    }
    if (!trimmed.isEmpty() && !QUrl(trimmed, QUrl::StrictMode).isValid())
        throw StateError(QStringLiteral("服务地址格式不正确，请检查后重试"));
    return trimmed;
}

void rememberCurrentBaseUrl(const QString &baseUrl)
{
    const QString trimmed = baseUrl.trimmed();
    currentBaseUrlSlot() = trimmed.isEmpty() ? std::nullopt : std::optional<QString>(trimmed);
}

std::optional<QString> currentBaseUrl()
{
    return currentBaseUrlSlot();
}

bool isLoopbackHost(const QString &host)
{
    const QString normalized = host.trimmed().toLower();
    return normalized == QLatin1String("127.0.0.1") || normalized == QLatin1String("localhost")
        || normalized == QLatin1String("10.0.2.2");
}

QString resolveResourceUrl(const QString &url)
{
    const QString trimmed = url.trimmed();
    if (trimmed.isEmpty())
        return trimmed;
    const QUrl address(trimmed, QUrl::StrictMode);
    if (!address.isValid())
        return trimmed;

    std::optional<QUrl> base;
    if (const auto current = currentBaseUrl()) {
        const QUrl parsed(current->trimmed(), QUrl::StrictMode);
        if (parsed.isValid())
            base = parsed;
    }

    if (address.scheme().isEmpty() && base) {
        QString relative = trimmed;
        if (relative.startsWith(QLatin1Char('/')))
            relative.remove(0, 1);
        return resolveReference(withTrailingSlash(currentBaseUrl()->trimmed()), relative);
    }
    if (!address.scheme().isEmpty() && base && !isLoopbackHost(base->host())
        && (isLoopbackHost(address.host()) || address.host().trimmed() == QLatin1String("0.0.0.0"))) {
        // Only the host and port change hands; the address keeps its user part, path, query and fragment.
        UrlParts moved = UrlParts::split(trimmed);
        const QString authority = moved.authority.value_or(QString());
        const QString baseAuthority = UrlParts::split(currentBaseUrl()->trimmed()).authority.value_or(QString());
        moved.scheme = base->scheme();
        moved.authority = authority.left(authority.lastIndexOf(QLatin1Char('@')) + 1)
            + baseAuthority.mid(baseAuthority.lastIndexOf(QLatin1Char('@')) + 1);
        return moved.join();
    }
    try {
        return normalizeServerUrl(trimmed);
    } catch (const StateError &) {
        return trimmed;
    }
}

} // namespace kestrin::backend
