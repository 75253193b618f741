// The application's one cache of network images (avatars and other small pictures): fetched only
// over http and https, decoded, scaled down to at most 256 px and kept in the pixmap cache, so the
// avatar views and the message centre's prefetch share what was loaded.
#pragma once

#include <QCoroTask>
#include <QPixmap>
#include <QString>

#include <optional>

class QNetworkReply;

namespace kestrin::backend {

std::optional<QPixmap> findCachedNetworkImage(const QString &url);
// Starts the download of an http(s) address; none for any other address. The caller owns the reply.
QNetworkReply *fetchNetworkImage(const QString &url);
// Decodes a finished reply and caches the image; a null pixmap when it failed or is no image.
QPixmap storeNetworkImage(const QString &url, QNetworkReply *reply);
// Loads the address into the cache unless it is there; false when it could not be loaded.
QCoro::Task<bool> prefetchNetworkImage(QString url);

}  // namespace kestrin::backend
