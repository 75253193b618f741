#pragma once
// Pictures are downloaded with a ceiling: an answer announcing more bytes (Content-Length), or
// sending more than it announced, is aborted as soon as that shows, so a huge or endless answer
// never fills memory or the disk.

#include <QtGlobal>

class QNetworkReply;

namespace kestrin::backend {

// Message images, their previews and the approval image preview.
inline constexpr qint64 kPictureDownloadCap = 20 * 1024 * 1024;
// Avatars: small pictures that are fetched by the hundred.
inline constexpr qint64 kAvatarDownloadCap = 2 * 1024 * 1024;

// Aborts reply once its announced length or the bytes received pass capBytes. The abort is queued:
// the signal handlers of the reply's reader may still be running when the cap is passed.
void capReplySize(QNetworkReply *reply, qint64 capBytes);
// Whether capReplySize aborted the reply.
bool replyPassedSizeCap(const QNetworkReply *reply);

}  // namespace kestrin::backend
