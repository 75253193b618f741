/*
 * Downloads pictures along two routes that share fetchNetworkImage and networkImageBytes.
 * prefetchNetworkImage continues through cacheNetworkImage into the application-wide pixmap cache,
 * while loadNetworkPicture returns its image uncached. In both, the body is read only after the
 * reply has finished and before the coroutine waits again.
 */
#include "app/backend/views/network_image_cache.h"

#include "app/backend/reply_size_cap.h"
#include "app/backend/views/scaled_image_decoder.h"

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

QNetworkAccessManager *imageNetwork()
{
    // The manager belongs to the application object. QPointer turns null when it is destroyed, so
    // a later call makes a new one instead of using a dangling pointer.
    static QPointer<QNetworkAccessManager> network;
    if (!network) {
        network = new QNetworkAccessManager(QCoreApplication::instance());
        network->setTransferTimeout(kImageTransferTimeoutMs);
    }
    return network;
}

// The prefix keeps these entries apart from other keys in the shared QPixmapCache.
QString imageCacheKey(const QString &url) { return QStringLiteral("kestrin-avatar:") + url; }

}  // namespace

void limitPictureCache() { QPixmapCache::setCacheLimit(kPictureCacheLimitKb); }

std::optional<QPixmap> findCachedNetworkImage(const QString &url)
{
    QPixmap cached;
    if (QPixmapCache::find(imageCacheKey(url), &cached))
        return cached;
    return std::nullopt;
}

QNetworkReply *fetchNetworkImage(const QString &address, qint64 byteCap)
{
    const QUrl url(address, QUrl::StrictMode);
    const QString scheme = url.scheme().toLower();
    // QNetworkAccessManager also opens file: and qrc: addresses, so the scheme is tested before
    // the request is made.
    if (!url.isValid() || url.host().isEmpty() || (scheme != QLatin1String("http") && scheme != QLatin1String("https")))
        return nullptr;
    QNetworkReply *reply = imageNetwork()->get(QNetworkRequest(url));
    collectWithinCap(reply, byteCap);
    return reply;
}

QByteArray networkImageBytes(QNetworkReply *reply)
{
    // A reply that never got a status reads as 0 and so falls outside 200 to 299.
    const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    if (reply->error() != QNetworkReply::NoError || status < 200 || status >= 300 || replyPassedSizeCap(reply))
        return {};
    return collectedBody(reply);
}

QCoro::Task<QPixmap> cacheNetworkImage(QString url, QByteArray bytes)
{
    if (bytes.isEmpty())
        co_return QPixmap();
    const QSize box = devicePixelBox(QSizeF(kAvatarPictureEdge, kAvatarPictureEdge), highestDevicePixelRatio());
    QCoro::Task<QImage> decode = decodeScaledImage(std::move(bytes), box, PictureFit::cover);
    const QImage image = co_await std::move(decode);
    if (image.isNull())
        co_return QPixmap();
    // QPixmap belongs to the GUI thread, so the worker returns a QImage and the conversion waits
    // until the coroutine has resumed here.
    const QPixmap pixmap = QPixmap::fromImage(image);
    QPixmapCache::insert(imageCacheKey(url), pixmap);
    co_return pixmap;
}

QCoro::Task<bool> prefetchNetworkImage(QString url)
{
    if (findCachedNetworkImage(url))
        co_return true;
    QNetworkReply *reply = fetchNetworkImage(url);
    if (!reply)
        co_return false;
    // The reply can be destroyed during the wait, for instance along with its manager; the guard
    // shows this before the raw pointer is used again.
    QPointer<QNetworkReply> guard(reply);
    co_await qCoro(reply).waitForFinished();
    if (!guard)
        co_return false;
    // Deletion waits for the event loop, so the reply can still be read on the next line.
    reply->deleteLater();
    QCoro::Task<QPixmap> store = cacheNetworkImage(url, networkImageBytes(reply));
    const QPixmap pixmap = co_await std::move(store);
    co_return !pixmap.isNull();
}

QCoro::Task<QImage> loadNetworkPicture(QString url, QSize box, PictureFit fit)
{
    QNetworkReply *reply = fetchNetworkImage(url, kPictureDownloadCap);
    if (!reply)
        co_return QImage();
    QPointer<QNetworkReply> guard(reply);
    co_await qCoro(reply).waitForFinished();
    if (!guard)
        co_return QImage();
    reply->deleteLater();
    QByteArray bytes = networkImageBytes(reply);
    if (bytes.isEmpty())
        co_return QImage();
    QCoro::Task<QImage> decode = decodeScaledImage(std::move(bytes), box, fit);
    co_return co_await std::move(decode);
}

}  // namespace kestrin::backend
