#include "app/messaging/im_address.h"

#include "app/messaging/trimmed_text.h"

#include <QUrl>

namespace kestrin::messaging {

std::optional<QString> normalizeImAddress(const std::optional<QString> &address)
{
    if (!address)
        return std::nullopt;
    const QString text = address->trimmed();
    if (text.isEmpty())
        return std::nullopt;
    if (!text.contains(QLatin1String("://")))
        return text;
    const QUrl url(text, QUrl::StrictMode);
    if (!url.isValid() || url.host().isEmpty())
        return std::nullopt;
    const QString scheme = url.scheme().toLower();
    const int defaultPort = scheme == QLatin1String("http") ? 80 : scheme == QLatin1String("https") ? 443 : -1;
    const int port = url.port(defaultPort);
    if (port <= 0)
        return std::nullopt;
    return url.host() + QLatin1Char(':') + QString::number(port);
}

std::optional<ChosenImAddress> chooseImAddress(const backend::Json &data)
{
    const QString wss = trimmedText(backend::jsonAt(data, "wssAddr"));
    if (auto endpoint = im::parseImEndpoint(wss, im::ImEndpoint::Kind::wss);
        endpoint && endpoint->kind == im::ImEndpoint::Kind::wss)
        return ChosenImAddress{*endpoint, wss};
    const QString tcp = trimmedText(backend::jsonAt(data, "tcpAddr"));
    if (auto endpoint = im::parseImEndpoint(tcp, im::ImEndpoint::Kind::tcp))
        return ChosenImAddress{*endpoint, tcp};
    const QString ws = trimmedText(backend::jsonAt(data, "wsAddr"));
    if (auto endpoint = im::parseImEndpoint(ws, im::ImEndpoint::Kind::ws))
        return ChosenImAddress{*endpoint, ws};
    return std::nullopt;
}

}  // namespace kestrin::messaging
