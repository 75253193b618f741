#include "app/backend/api_url.h"

#include "app/backend/app_errors.h"

#include "build_config.h"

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

} // namespace

bool isProductionBuild()
{
    return QString::fromUtf8(build::kEnvironmentName).trimmed().toLower() == QLatin1String("prod");
}

QString defaultServerUrl()
{
    return normalizeServerUrl(QString::fromUtf8(build::kDefaultBackendBaseUrl));
}

QString normalizeServerUrl(const QString &text)
{
    QString trimmed = text.trimmed();
    if (trimmed.isEmpty()) {
        trimmed = isProductionBuild() ? QString::fromUtf8(build::kDefaultBackendBaseUrl).trimmed()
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
        return QUrl(withTrailingSlash(currentBaseUrl()->trimmed())).resolved(QUrl(relative)).toString();
    }
    if (!address.scheme().isEmpty() && base && !isLoopbackHost(base->host())
        && (isLoopbackHost(address.host()) || address.host().trimmed() == QLatin1String("0.0.0.0"))) {
        QUrl moved = address;
        moved.setScheme(base->scheme());
        moved.setHost(base->host());
        moved.setPort(base->port());
        return moved.toString();
    }
    try {
        return normalizeServerUrl(trimmed);
    } catch (const StateError &) {
        return trimmed;
    }
}

} // namespace kestrin::backend
