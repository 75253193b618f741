#include "app/desktop/update/update_download.h"

#include "app/backend/background_task.h"
#include "app/desktop/update/update_errors.h"
#include "app/desktop/update/update_files.h"
#include "app/desktop/update/update_verification.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPointer>

#include <coroutine>
#include <memory>

namespace kestrin::desktop {

namespace {

constexpr int kMaxRequests = 6;
constexpr qint64 kChunkBytes = 64 * 1024;

// Resumes the awaiting coroutine on the reply's next sign of life: head received, data, or end.
class ReplyActivity {
public:
    explicit ReplyActivity(QNetworkReply *reply) : m_reply(reply) {}

    bool await_ready() const { return m_reply->isFinished() || m_reply->bytesAvailable() > 0; }
    void await_suspend(std::coroutine_handle<> handle)
    {
        auto connections = std::make_shared<std::array<QMetaObject::Connection, 3>>();
        auto resume = [connections, handle] {
            for (auto &connection : *connections)
                QObject::disconnect(connection);
            handle.resume();
        };
        (*connections)[0] = QObject::connect(m_reply, &QNetworkReply::metaDataChanged, m_reply, resume);
        (*connections)[1] = QObject::connect(m_reply, &QNetworkReply::readyRead, m_reply, resume);
        (*connections)[2] = QObject::connect(m_reply, &QNetworkReply::finished, m_reply, resume);
    }
    void await_resume() const {}

private:
    QNetworkReply *m_reply;
};

int statusOf(QNetworkReply *reply)
{
    return reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
}

bool hasHead(QNetworkReply *reply)
{
    return reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).isValid();
}

void throwIfBroken(QNetworkReply *reply)
{
    if (reply->error() != QNetworkReply::NoError)
        throwUpdateConnectionError(reply->errorString());
}

QCoro::Task<> waitForHead(QNetworkReply *reply)
{
    while (!hasHead(reply) && !reply->isFinished())
        co_await ReplyActivity(reply);
    if (!hasHead(reply)) {
        throwIfBroken(reply);
        throwUpdateConnectionError(QStringLiteral("no response"));
    }
}

QCoro::Task<> discardBody(QNetworkReply *reply)
{
    while (!reply->isFinished()) {
        reply->readAll();
        co_await ReplyActivity(reply);
    }
    reply->readAll();
}

bool isRedirect(int status)
{
    return status == 301 || status == 302 || status == 303 || status == 307 || status == 308;
}

// Ends every reply of the download and the connection pool with it, however the download ends.
struct DownloadConnection {
    DownloadConnection() : client(new QNetworkAccessManager) {}
    ~DownloadConnection()
    {
        if (reply) {
            reply->abort();
            reply->deleteLater();
        }
        client->deleteLater();
    }
    DownloadConnection(const DownloadConnection &) = delete;
    DownloadConnection &operator=(const DownloadConnection &) = delete;

    QNetworkAccessManager *client;
    QPointer<QNetworkReply> reply;
};

void report(const UpdateProgress &progress, qint64 received, qint64 total)
{
    if (progress)
        progress(received, total);
}

} // namespace

QCoro::Task<QNetworkReply *> followUpdateRedirects(UpdateVerifierConfig config, QNetworkAccessManager &client,
                                                   QUrl address, qint64 offset)
{
    for (int request = 1;; ++request) {
        isTrustedUpdateUrl(config, address.isValid() ? std::optional<QUrl>(address) : std::nullopt);

        QNetworkRequest get(address);
        get.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
        get.setAttribute(QNetworkRequest::CookieLoadControlAttribute, QNetworkRequest::Manual);
        get.setAttribute(QNetworkRequest::CookieSaveControlAttribute, QNetworkRequest::Manual);
        get.setAttribute(QNetworkRequest::AuthenticationReuseAttribute, QNetworkRequest::Manual);
        get.setAttribute(QNetworkRequest::CacheLoadControlAttribute, QNetworkRequest::AlwaysNetwork);
        get.setTransferTimeout(config.downloadIdleTimeoutMs);
        // The bytes on disk are the file itself, so ranges must count bytes of the file, not of a
        // compressed form of it.
        get.setRawHeader("Accept-Encoding", "identity");
        if (offset > 0)
            get.setRawHeader("range", "bytes=" + QByteArray::number(offset) + "-");

        QNetworkReply *reply = client.get(get);
        co_await waitForHead(reply);
        const int status = statusOf(reply);
        if (!isRedirect(status))
            co_return reply;

        const QString location = QString::fromUtf8(reply->rawHeader("Location")).trimmed();
        co_await discardBody(reply);
        reply->deleteLater();
        if (location.isEmpty())
            throwUpdateHttpError(QStringLiteral("更新包下载重定向无效"));
        if (request == kMaxRequests)
            throwUpdateHttpError(QStringLiteral("更新包下载重定向次数过多"));
        address = address.resolved(QUrl(location));
    }
}

QCoro::Task<PendingUpdateRecord> downloadInstallerFile(UpdateVerifierConfig config, UpdateRelease release,
                                                       UpdateProgress progress)
{
    verifyUpdateRelease(config, release);
    const QString partPath = updatePartFilePath(config, release);
    const QString installerPath = updateInstallerPath(config, release);
    if (!QDir().mkpath(QFileInfo(partPath).absolutePath()))
        throwUpdateFileError(QStringLiteral("无法创建更新目录"));

    const qint64 total = release.fileSize;
    qint64 offset = QFileInfo(partPath).isFile() ? QFileInfo(partPath).size() : 0;
    if (offset > total) {
        QFile::remove(partPath);
        offset = 0;
    }
    report(progress, offset, total);

    if (offset < total) {
        DownloadConnection connection;
        auto requesting = followUpdateRedirects(config, *connection.client, QUrl(release.downloadUrl, QUrl::StrictMode),
                                                offset);
        connection.reply = co_await requesting;
        QNetworkReply *reply = connection.reply;
        const int status = statusOf(reply);
        if (status != 200 && status != 206) {
            co_await discardBody(reply);
            throwUpdateHttpError(QStringLiteral("更新包下载失败（HTTP %1）").arg(status));
        }
        if (status == 200)
            offset = 0;

        QFile part(partPath);
        const auto mode = offset == 0 ? QIODevice::WriteOnly | QIODevice::Truncate : QIODevice::WriteOnly | QIODevice::Append;
        if (!part.open(mode))
            throwUpdateFileError(QStringLiteral("无法写入更新包"));
        for (;;) {
            if (reply->bytesAvailable() > 0) {
                const QByteArray chunk = reply->read(kChunkBytes);
                // Compared as room left, so that no sum can overflow.
                if (chunk.size() > total - offset)
                    throwUpdateFileError(QStringLiteral("下载的更新包大小超过发布记录"));
                offset += chunk.size();
                if (part.write(chunk) != chunk.size())
                    throwUpdateFileError(QStringLiteral("无法写入更新包"));
                report(progress, offset, total);
                continue;
            }
            if (reply->isFinished())
                break;
            co_await ReplyActivity(reply);
        }
        if (!part.flush())
            throwUpdateFileError(QStringLiteral("无法写入更新包"));
        part.close();
        throwIfBroken(reply);
    }

    const QFileInfo part(partPath);
    if (!part.isFile() || part.size() != total)
        throwUpdateFileError(QStringLiteral("更新包下载不完整，可点击重试继续下载"));
    auto hashing = backend::runInBackground([partPath] { return sha256OfFile(partPath); });
    const QString digest = co_await hashing;
    if (digest != release.sha256) {
        QFile::remove(partPath);
        throwUpdateFormatError(QStringLiteral("更新包 SHA-256 校验失败，文件已删除"));
    }
    if (QFileInfo::exists(installerPath) && !QFile::remove(installerPath))
        throwUpdateFileError(QStringLiteral("无法替换已下载的更新包"));
    if (!QFile::rename(partPath, installerPath))
        throwUpdateFileError(QStringLiteral("无法保存更新包"));

    PendingUpdateRecord record{release, installerPath, false};
    writePendingUpdateRecord(config, record);
    co_return record;
}

} // namespace kestrin::desktop
