// The application's network images, fetched only over http and https and decoded off the UI
// thread. Avatars (at most kAvatarDownloadCap bytes) are decoded to cover the largest avatar shown
// and kept in the pixmap cache, so the avatar views and the message centre's prefetch share what was
// loaded. Pictures (photos of camera size, at most kPictureDownloadCap bytes) are decoded at the
// size they are shown.
#pragma once

#include "app/backend/reply_size_cap.h"
#include "app/backend/views/scaled_image_decoder.h"

#include <QByteArray>
#include <QCoroTask>
#include <QPixmap>
#include <QString>

#include <optional>

class QNetworkReply;

namespace kestrin::backend {

// Cached pictures cover a square this many logical pixels wide (the largest avatar shown is 62)
// at the screens' highest device pixel ratio.
inline constexpr int kAvatarPictureEdge = 64;

// The pixmap cache's limit, set once at start by limitPictureCache (KiB).
//   Avatars: 128 × 128 device pixels at 2× scale, 4 bytes each = 64 KiB; a busy message centre
//   shows about 800 of them (conversations, contacts, group grids of up to nine members):
//   800 × 64 KiB = 50 MiB.
//   Message images: 340 × 220 at 2× = 680 × 440 × 4 bytes ≈ 1.2 MiB; a conversation page shows
//   up to ten: 12 MiB.
//   Together about 62 MiB: 64 MiB.
inline constexpr int kPictureCacheLimitKb = 64 * 1024;
void limitPictureCache();

std::optional<QPixmap> findCachedNetworkImage(const QString &url);
// Starts the download of an http(s) address (aborted past byteCap); none for any other address.
// The caller owns the reply.
QNetworkReply *fetchNetworkImage(const QString &url, qint64 byteCap = kAvatarDownloadCap);
// A finished reply's body when it succeeded and stayed under the cap; empty otherwise.
QByteArray networkImageBytes(QNetworkReply *reply);
// Decodes the bytes off the UI thread and caches the picture; a null pixmap when they are no image.
QCoro::Task<QPixmap> cacheNetworkImage(QString url, QByteArray bytes);
// Loads the address into the cache unless it is there; false when it could not be loaded.
QCoro::Task<bool> prefetchNetworkImage(QString url);

// Downloads a picture of up to kPictureDownloadCap bytes and decodes it off the UI thread at box
// (device pixels) as fit says; a null image when the address is not http(s), the download fails or
// passes the cap, or the bytes are no image.
QCoro::Task<QImage> loadNetworkPicture(QString url, QSize box, PictureFit fit);

}  // namespace kestrin::backend
