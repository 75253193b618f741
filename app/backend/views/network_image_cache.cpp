#include "app/backend/views/network_image_cache.h"

#include <QCoreApplication>
#include <QCoroNetworkReply>
#include <QImage>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPixmapCache>
#include <QPointer>
#include <QUrl>

namespace kestrin::backend {

namespace {

constexpr int kImageTransferTimeoutMs = 30000;
constexpr int kCachedImageEdge = 256;  // enough for the largest avatar at 2x

QNetworkAccessManager *imageNetwork()
{
    static QPointer<QNetworkAccessManager> network;
    if (!network) {
        network = new QNetworkAccessManager(QCoreApplication::instance());
        network->setTransferTimeout(kImageTransferTimeoutMs);
    }
    return network;
}

QString imageCacheKey(const QString &url) { return QStringLiteral("kestrin-avatar:") + url; }

}  // namespace

std::optional<QPixmap> findCachedNetworkImage(const QString &url)
{
    QPixmap cached;
    if (QPixmapCache::find(imageCacheKey(url), &cached))
        return cached;
    return std::nullopt;
}

QNetworkReply *fetchNetworkImage(const QString &address)
{
    const QUrl url(address, QUrl::StrictMode);
    const QString scheme = url.scheme().toLower();
    if (!url.isValid() || url.host().isEmpty() || (scheme != QLatin1String("http") && scheme != QLatin1String("https")))
        return nullptr;
    return imageNetwork()->get(QNetworkRequest(url));
}

QPixmap storeNetworkImage(const QString &url, QNetworkReply *reply)
{
    const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    QImage image;
    if (reply->error() == QNetworkReply::NoError && status >= 200 && status < 300)
        image.loadFromData(reply->readAll());
    if (image.isNull())
        return {};
    if (image.width() > kCachedImageEdge || image.height() > kCachedImageEdge)
        image = image.scaled(kCachedImageEdge, kCachedImageEdge, Qt::KeepAspectRatioByExpanding, Qt::SmoothTransformation);
    const QPixmap pixmap = QPixmap::fromImage(image);
    QPixmapCache::insert(imageCacheKey(url), pixmap);
    return pixmap;
}

QCoro::Task<bool> prefetchNetworkImage(QString url)
{
    if (findCachedNetworkImage(url))
        co_return true;
    QNetworkReply *reply = fetchNetworkImage(url);
    if (!reply)
        co_return false;
    QPointer<QNetworkReply> guard(reply);
    co_await qCoro(reply).waitForFinished();
    if (!guard)
        co_return false;
    reply->deleteLater();
    co_return !storeNetworkImage(url, reply).isNull();
}

}  // namespace kestrin::backend
