#pragma once
// The one cache of downloaded media and attachments ("oa_message_media_v1" under the temporary
// folder): entries found by key, stale after 14 days, at most 300 kept. A missing or stale entry is
// downloaded again; downloads report their progress.

#include "app/backend/reply_size_cap.h"

#include <QCoroTask>
#include <QDateTime>
#include <QString>

#include <functional>
#include <memory>
#include <optional>

class QFile;
class QNetworkAccessManager;

namespace kestrin::backend {

// "media-" + the FNV-1a hash (32 bit) of the UTF-16 code units of scope, "\n" and text, as 8
// lower-case hexadecimal digits.
QString mediaCacheFileName(const QString &scope, const QString &text);

// Received bytes and the total when the server announced one.
using MediaDownloadProgress = std::function<void(qint64 received, std::optional<qint64> total)>;

// A download failed (transport, HTTP status, disk). The message is for diagnostics only.
class MediaDownloadError : public std::runtime_error
{
public:
    using std::runtime_error::runtime_error;
};

// The answer passed the download's byte cap and was aborted.
class MediaDownloadTooLarge : public MediaDownloadError
{
public:
    using MediaDownloadError::MediaDownloadError;
};

class MediaCache
{
public:
    static constexpr int kStaleAfterDays = 14;
    static constexpr int kStallTimeoutMs = 60000;

    // The application's cache in messageMediaCacheFolder().
    static MediaCache &shared();

    explicit MediaCache(QString folder);
    ~MediaCache();
    MediaCache(const MediaCache &) = delete;
    MediaCache &operator=(const MediaCache &) = delete;

    const QString &folder() const { return m_folder; }
    // Tests move the cache's clock.
    void setClock(std::function<QDateTime()> now) { m_now = std::move(now); }

    // The file held under key; none when there is none or it is stale (a stale file is removed).
    std::optional<QString> lookup(const QString &key) const;
    // The held file, else a download of url into key that stops at byteCap as the answer arrives
    // (a picture's cap unless told): past it, StateError "图片超过 20 MB，无法下载" (the cap in
    // whole megabytes) and nothing is kept. Other failures as with download.
    QCoro::Task<QString> fetch(QString url, QString key, QString extension = QString(),
                               qint64 byteCap = kPictureDownloadCap);
    // Always downloads url into key, replacing what was held. extension (lower-case letters and
    // digits only, else dropped) ends the stored file's name so the desktop recognises its type.
    // Throws StateError "附件地址无效" for an address that is not http or https,
    // MediaDownloadTooLarge when byteCap is given and the answer announces or sends more (the
    // download stops there), MediaDownloadError for any other failure.
    QCoro::Task<QString> download(QString url, QString key, QString extension = QString(),
                                  MediaDownloadProgress progress = {}, std::optional<qint64> byteCap = std::nullopt);
    void remove(const QString &key);

    // Puts bytes, or a copy of a local file, into the cache under key (replacing what was held),
    // as a file ending in extension (same rule as download). The entry goes stale after maxAgeDays
    // (at most kStaleAfterDays). Throws MediaDownloadError when the file cannot be written or the
    // local file cannot be read. Sending puts an uploaded image in under the key of its new URL.
    QCoro::Task<QString> putBytes(QByteArray bytes, QString key, QString extension = QString(),
                                  int maxAgeDays = kStaleAfterDays);
    QCoro::Task<QString> putFile(QString localPath, QString key, QString extension = QString(),
                                 int maxAgeDays = kStaleAfterDays);

private:
    QCoro::Task<QString> store(QString key, QString extension, int maxAgeDays, std::function<bool(QFile &)> write);

    QString m_folder;
    std::function<QDateTime()> m_now;
    std::unique_ptr<QNetworkAccessManager> m_network;
};

}  // namespace kestrin::backend
