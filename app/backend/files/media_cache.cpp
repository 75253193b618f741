#include "app/backend/files/media_cache.h"

#include "app/backend/api_url.h"
#include "app/backend/app_errors.h"
#include "app/backend/background_task.h"
#include "app/backend/files/media_cache_pruner.h"
#include "app/backend/reply_size_cap.h"

#include <QCoreApplication>
#include <QCoroNetworkReply>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPointer>
#include <QRegularExpression>
#include <QTimer>
#include <QUuid>

#include <algorithm>

namespace kestrin::backend {

QString mediaCacheFileName(const QString &scope, const QString &text)
{
    quint32 hash = 0x811C9DC5u;
    const QString joined = scope + QLatin1Char('\n') + text;
    for (const QChar unit : joined) {
        hash ^= unit.unicode();
        hash *= 16777619u;
    }
    return QStringLiteral("media-") + QStringLiteral("%1").arg(hash, 8, 16, QLatin1Char('0'));
}

namespace {

QString storedExtension(const QString &extension)
{
    static const QRegularExpression plain(QStringLiteral("^[a-z0-9]{1,10}$"));
    const QString lower = extension.trimmed().toLower();
    return plain.match(lower).hasMatch() ? lower : QString();
}

QStringList filesOfKey(const QString &folder, const QString &key)
{
    const QDir dir(folder);
    QStringList paths;
    for (const QString &name : dir.entryList({key, key + QStringLiteral(".*")}, QDir::Files)) {
        if (!name.contains(QLatin1String(".part")))
            paths.append(dir.filePath(name));
    }
    return paths;
}

constexpr qint64 kDownloadReadBufferBytes = 256 * 1024;

// Keeps the awaited reply alive for the whole download and gone afterwards.
struct ReplyHolder
{
    QPointer<QNetworkReply> reply;
    ~ReplyHolder()
    {
        if (reply) {
            reply->disconnect();
            if (reply->isRunning())
                reply->abort();
            reply->deleteLater();
        }
    }
};

}  // namespace

MediaCache &MediaCache::shared()
{
    // Never destroyed: downloads may still run when static objects go.
    static auto *cache = new MediaCache(messageMediaCacheFolder());
    return *cache;
}

MediaCache::MediaCache(QString folder)
    : m_folder(std::move(folder)), m_now([] { return QDateTime::currentDateTimeUtc(); })
{
}

MediaCache::~MediaCache()
{
    if (m_network && QCoreApplication::instance())
        m_network.release()->deleteLater();
    else
        (void)m_network.release();  // the application already took it down
}

std::optional<QString> MediaCache::lookup(const QString &key) const
{
    const QDateTime cutoff = m_now().addDays(-kStaleAfterDays);
    std::optional<QString> found;
    for (const QString &path : filesOfKey(m_folder, key)) {
        const QFileInfo info(path);
        if (info.lastModified().toUTC() < cutoff)
            QFile::remove(path);
        else if (!found)
            found = path;
    }
    return found;
}

void MediaCache::remove(const QString &key)
{
    for (const QString &path : filesOfKey(m_folder, key))
        QFile::remove(path);
}

QCoro::Task<QString> MediaCache::putBytes(QByteArray bytes, QString key, QString extension, int maxAgeDays)
{
    co_return co_await store(std::move(key), std::move(extension), maxAgeDays,
                             [bytes](QFile &part) { return part.write(bytes) == bytes.size(); });
}

QCoro::Task<QString> MediaCache::putFile(QString localPath, QString key, QString extension, int maxAgeDays)
{
    co_return co_await store(std::move(key), std::move(extension), maxAgeDays, [localPath](QFile &part) {
        QFile source(localPath);
        if (!source.open(QIODevice::ReadOnly))
            return false;
        while (!source.atEnd()) {
            const QByteArray chunk = source.read(1 << 20);
            if (chunk.isEmpty() || part.write(chunk) != chunk.size())
                return false;
        }
        return true;
    });
}

QCoro::Task<QString> MediaCache::store(QString key, QString extension, int maxAgeDays,
                                       std::function<bool(QFile &)> write)
{
    const QString folder = m_folder;
    const QDateTime now = m_now();
    const QString ext = storedExtension(extension);
    const int days = std::clamp(maxAgeDays, 0, kStaleAfterDays);
    co_return co_await runInBackground([folder, now, key, ext, days, write]() -> QString {
        if (!QDir().mkpath(folder))
            throw MediaDownloadError("media cache folder cannot be created");
        trimMessageMediaCache(folder, now);
        const QString target = QDir(folder).filePath(ext.isEmpty() ? key : key + QLatin1Char('.') + ext);
        const QString partPath = target + QStringLiteral(".part-") + QUuid::createUuid().toString(QUuid::Id128);
        QFile part(partPath);
        if (!part.open(QIODevice::WriteOnly) || !write(part)) {
            part.close();
            QFile::remove(partPath);
            throw MediaDownloadError("media cache file cannot be written");
        }
        part.close();
        for (const QString &old : filesOfKey(folder, key))
            QFile::remove(old);
        if (!QFile::rename(partPath, target)) {
            QFile::remove(partPath);
            throw MediaDownloadError("media cache file cannot be stored");
        }
        // Staleness counts from the modification time: dating the file back makes it go stale
        // after the shorter age, with the lookup and the start-up sweep alike.
        QFile stored(target);
        if (stored.open(QIODevice::ReadWrite))
            stored.setFileTime(now.addDays(days - kStaleAfterDays), QFileDevice::FileModificationTime);
        return target;
    });
}

QCoro::Task<QString> MediaCache::fetch(QString url, QString key, QString extension, qint64 byteCap)
{
    if (auto held = lookup(key))
        co_return *held;
    try {
        co_return co_await download(std::move(url), std::move(key), std::move(extension), {}, byteCap);
    } catch (const MediaDownloadTooLarge &) {
        throw StateError(downloadCapText(QStringLiteral("图片"), byteCap));
    }
}

QCoro::Task<QString> MediaCache::download(QString url, QString key, QString extension, MediaDownloadProgress progress,
                                          std::optional<qint64> byteCap)
{
    QUrl address(resolveResourceUrl(url), QUrl::StrictMode);
    const QString scheme = address.scheme().toLower();
    if (!address.isValid() || address.host().isEmpty() ||
        (scheme != QLatin1String("http") && scheme != QLatin1String("https")))
        throw StateError(QStringLiteral("附件地址无效"));

    if (!QDir().mkpath(m_folder))
        throw MediaDownloadError("media cache folder cannot be created");
    // Makes room before the download rather than after it: a trim afterwards could take the new
    // file itself (its size alone may pass the size target, or the cache's clock may run ahead).
    {
        const QString folder = m_folder;
        const QDateTime now = m_now();
        co_await runInBackground([folder, now] { trimMessageMediaCache(folder, now); });
    }
    const QString ext = storedExtension(extension);
    const QString target = QDir(m_folder).filePath(ext.isEmpty() ? key : key + QLatin1Char('.') + ext);
    const QString partPath = target + QStringLiteral(".part-") + QUuid::createUuid().toString(QUuid::Id128);

    QFile part(partPath);
    if (!part.open(QIODevice::WriteOnly))
        throw MediaDownloadError("media cache file cannot be written");

    if (!m_network)
        m_network = std::make_unique<QNetworkAccessManager>();
    QNetworkRequest request(address);
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::NoLessSafeRedirectPolicy);
    ReplyHolder holder{m_network->get(request)};
    QNetworkReply *reply = holder.reply;
    // Each piece read is written to the file on this thread: bounded pieces keep every write short,
    // however fast a nearby server answers.
    reply->setReadBufferSize(kDownloadReadBufferBytes);
    if (byteCap)
        capReplySize(reply, *byteCap);

    bool writeFailed = false;
    QTimer stall;
    stall.setSingleShot(true);
    stall.setInterval(kStallTimeoutMs);
    QObject::connect(&stall, &QTimer::timeout, reply, [reply] { reply->abort(); });
    QObject::connect(reply, &QNetworkReply::readyRead, reply, [&] {
        const QByteArray chunk = readWithinCap(reply);  // nothing once past the cap: aborting
        if (part.write(chunk) != chunk.size())
            writeFailed = true;
        stall.start();
    });
    QObject::connect(reply, &QNetworkReply::downloadProgress, reply, [&](qint64 received, qint64 total) {
        if (!progress)
            return;
        // Without an announced length Qt reports the received count as the total once the body
        // has ended; that is no total the server gave.
        const bool announced = total >= 0 && reply->hasRawHeader("Content-Length");
        progress(received, announced ? std::optional<qint64>(total) : std::nullopt);
    });
    stall.start();
    co_await qCoro(reply).waitForFinished();
    stall.stop();

    const QByteArray rest = readWithinCap(reply);
    if (!rest.isEmpty() && part.write(rest) != rest.size())
        writeFailed = true;
    part.close();
    if (replyPassedSizeCap(reply)) {
        QFile::remove(partPath);
        throw MediaDownloadTooLarge("media download passed its size cap");
    }
    const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    const bool ok = reply->error() == QNetworkReply::NoError && status >= 200 && status < 300 && !writeFailed;
    if (!ok) {
        QFile::remove(partPath);
        throw MediaDownloadError(QStringLiteral("media download failed: HTTP %1").arg(status).toStdString());
    }
    remove(key);
    if (!QFile::rename(partPath, target)) {
        QFile::remove(partPath);
        throw MediaDownloadError("media cache file cannot be stored");
    }
    co_return target;
}

}  // namespace kestrin::backend
