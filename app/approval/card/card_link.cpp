#include "app/approval/card/card_link.h"

#include <QUrl>

namespace kestrin::approval {

namespace {

int effectivePort(const QUrl &url)
{
    const QString scheme = url.scheme().toLower();
    return url.port(scheme == QLatin1String("https") ? 443 : (scheme == QLatin1String("http") ? 80 : -1));
}

}  // namespace

std::optional<QString> resolveCardLink(const QString &baseUrl, const std::optional<QString> &link)
{
    const QString trimmed = link.value_or(QString()).trimmed();
    if (trimmed.isEmpty())
        return std::nullopt;
    const QUrl parsed(trimmed, QUrl::TolerantMode);
    if (!parsed.isValid())
        return std::nullopt;
    QString base = baseUrl.trimmed();
    if (!base.endsWith(QLatin1Char('/')))
        base += QLatin1Char('/');
    const QUrl baseUri(base);

    if (parsed.scheme().isEmpty()) {
        const QString relative = trimmed.startsWith(QLatin1Char('/')) ? trimmed.mid(1) : trimmed;
        return baseUri.resolved(QUrl(relative)).toString(QUrl::FullyEncoded);
    }
    const bool sameServer = parsed.scheme().compare(baseUri.scheme(), Qt::CaseInsensitive) == 0
        && !parsed.host().isEmpty() && parsed.host() == baseUri.host()
        && effectivePort(parsed) == effectivePort(baseUri) && parsed.userInfo() == baseUri.userInfo();
    return sameServer ? std::optional<QString>(trimmed) : std::nullopt;
}

}  // namespace kestrin::approval
