#pragma once
// Answers are read with a ceiling: an answer announcing more bytes (Content-Length), or sending
// more than the ceiling, is aborted as soon as that shows, so a huge or endless answer never fills
// memory or the disk. The bytes are counted as they arrive, and the reply buffers a bounded amount
// ahead of its reader, so a busy reader never lets the network layer take in more behind its back.

#include <QByteArray>
#include <QString>
#include <QtGlobal>

class QNetworkReply;

namespace kestrin::backend {

// Message images, their previews and the approval image preview.
inline constexpr qint64 kPictureDownloadCap = 20 * 1024 * 1024;
// Avatars: small pictures that are fetched by the hundred.
inline constexpr qint64 kAvatarDownloadCap = 2 * 1024 * 1024;
// The JSON answers of the backend and of the tax-service platform. The largest real answers (a
// page of records, a filing snapshot) stay far below it.
inline constexpr qint64 kApiReplyCap = 16 * 1024 * 1024;
// Chat files and approval attachments kept on disk: a chat takes files of up to 100 MB, so no
// file anyone could send is refused, and nothing larger is written.
inline constexpr qint64 kAttachmentFileDownloadCap = 100 * 1024 * 1024;
// An issued invoice's PDF shown in the delivery page: a real one is some hundred kilobytes; the
// cap is the one of a PDF that comes inline as a data: address.
inline constexpr qint64 kInvoicePdfDownloadCap = 20 * 1024 * 1024;

// "文件超过 100 MB，无法下载": what a download refused at its cap tells, subject being what it
// downloads ("文件", "附件", "PDF 票面") and the cap in whole megabytes.
QString downloadCapText(const QString &subject, qint64 capBytes);

// Aborts reply once its announced length or the bytes received pass capBytes. The abort is queued:
// the signal handlers of the reply's reader may still be running when the cap is passed. The reader
// takes the bytes through readWithinCap as they arrive (readyRead).
void capReplySize(QNetworkReply *reply, qint64 capBytes);
// What has arrived of a capped reply, counted against its cap; nothing once the count has passed
// it (the reply is then being aborted), so no more than the cap is ever kept.
QByteArray readWithinCap(QNetworkReply *reply);
// Whether the reply passed its cap and was aborted for it.
bool replyPassedSizeCap(const QNetworkReply *reply);

// For a reader that takes the body whole once the reply has finished: caps the reply and keeps
// what arrives, read as it comes.
void collectWithinCap(QNetworkReply *reply, qint64 capBytes);
// The body collected so far with what still waits in the reply; empty when it passed its cap.
QByteArray collectedBody(QNetworkReply *reply);

}  // namespace kestrin::backend
