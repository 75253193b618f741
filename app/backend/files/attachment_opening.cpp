#include "app/backend/files/attachment_opening.h"

#include "app/backend/app_errors.h"
#include "app/backend/files/file_kinds.h"
#include "app/backend/files/local_file_preview.h"
#include "app/backend/reply_size_cap.h"
#include "app/ui/controls/external_link_label.h"
#include "app/ui/controls/snack_bar.h"

#include <QFile>
#include <QFileInfo>
#include <QPointer>
#include <QUrl>

#include <algorithm>

namespace kestrin::backend {

AttachmentOpenError::AttachmentOpenError(QString message)
    : std::runtime_error(message.toStdString()), m_message(std::move(message))
{
}

UrlLaunchMode attachmentLaunchMode(const QUrl &url, const QString &title)
{
    const QString ext = linkExtensionOf(url.toString(), title);
    return (isImageExtension(ext) || ext == QLatin1String("pdf")) ? UrlLaunchMode::inAppBrowserView
                                                                  : UrlLaunchMode::externalApplication;
}

bool launchUrl(const QUrl &url, UrlLaunchMode mode)
{
    Q_UNUSED(mode);
    return ui::openExternalLink(url.toString());
}

namespace {

bool isWebAddress(const QUrl &url)
{
    const QString scheme = url.scheme().toLower();
    return url.isValid() && !url.host().isEmpty() &&
           (scheme == QLatin1String("http") || scheme == QLatin1String("https"));
}

}  // namespace

void launchAttachmentUrl(QWidget *context, const QString &url, const QString &title)
{
    const QString trimmed = url.trimmed();
    if (trimmed.isEmpty())
        return;
    const QUrl parsed(trimmed, QUrl::StrictMode);
    if (!isWebAddress(parsed)) {
        ui::showSnackText(context, QStringLiteral("附件地址无效"));
        return;
    }
    const UrlLaunchMode first = attachmentLaunchMode(parsed, title);
    if (launchUrl(parsed, first))
        return;
    const UrlLaunchMode second = first == UrlLaunchMode::externalApplication ? UrlLaunchMode::platformDefault
                                                                             : UrlLaunchMode::externalApplication;
    if (launchUrl(parsed, second))
        return;
    ui::showSnackText(context, QStringLiteral("当前设备暂时无法打开该附件"));
}

bool openUrlExternally(const QString &url)
{
    const QUrl parsed(url.trimmed(), QUrl::StrictMode);
    if (!isWebAddress(parsed))
        return false;
    return launchUrl(parsed, UrlLaunchMode::externalApplication);
}

void validateDownloadedImage(const QString &path, const QString &extension)
{
    QFile file(path);
    if (!QFileInfo(path).isFile())
        throw AttachmentOpenError(QStringLiteral("附件下载失败"));
    if (file.size() < 1)
        throw AttachmentOpenError(QStringLiteral("附件内容为空，无法预览"));
    if (!file.open(QIODevice::ReadOnly))
        throw AttachmentOpenError(QStringLiteral("附件下载失败"));
    const QByteArray head = file.read(std::clamp<qint64>(file.size(), 0, 16));
    if (!imageBytesMatchExtension(head, extension))
        throw AttachmentOpenError(QStringLiteral("服务器返回的不是有效图片，请重新打开或联系管理员"));
}

QString approvalAttachmentCacheKey(const ApprovalAttachmentEntry &entry)
{
    const QString ref = entry.fileId ? QString::number(*entry.fileId) : entry.url.trimmed();
    return mediaCacheFileName(QStringLiteral("approval-attachment"), QStringLiteral("file-id:") + ref);
}

namespace {

MediaCache &cacheOr(MediaCache *cache)
{
    return cache ? *cache : MediaCache::shared();
}

QString failureMessage(std::exception_ptr error, const QString &fallback)
{
    try {
        std::rethrow_exception(error);
    } catch (const AttachmentOpenError &open) {
        return open.message();
    } catch (const StateError &state) {
        return state.message();
    } catch (...) {
        return fallback;
    }
}

bool isAttachmentOpenError(std::exception_ptr error)
{
    try {
        std::rethrow_exception(error);
    } catch (const AttachmentOpenError &) {
        return true;
    } catch (...) {
        return false;
    }
}

// Steps of the approval attachment that may fail.
QCoro::Task<> fetchAndShowApprovalAttachment(QPointer<QWidget> view, ApprovalAttachmentEntry entry, QString url,
                                             QString extension, ImagePreviewHandler showImage, MediaCache &cache)
{
    const QString key = approvalAttachmentCacheKey(entry);
    const std::optional<QString> held = cache.lookup(key);
    const bool fromCache = held.has_value();
    const bool image = isImageExtension(extension);
    // An image is for the preview: past the picture cap the download stops and the preview shows
    // its failure view. Any other file stops at the attachment cap and says so.
    const qint64 cap = image ? kPictureDownloadCap : kAttachmentFileDownloadCap;
    QString path;
    bool tooLarge = false;
    try {
        path = fromCache ? *held : co_await cache.download(url, key, extension, {}, cap);
    } catch (const MediaDownloadTooLarge &) {
        tooLarge = true;
    }
    if (tooLarge && showImage) {
        if (view)
            co_await showImage(view, QString());
        co_return;
    }
    if (tooLarge)
        throw AttachmentOpenError(image ? QStringLiteral("附件下载失败") : downloadCapText(QStringLiteral("附件"), cap));
    if (!QFileInfo(path).isFile())
        throw StateError(QStringLiteral("附件下载失败"));
    if (!view)
        co_return;
    if (image) {
        bool valid = true;
        try {
            validateDownloadedImage(path, extension);
        } catch (const AttachmentOpenError &) {
            cache.remove(key);
            if (!fromCache)
                throw;
            valid = false;
        }
        if (!valid) {
            // A cached copy may be an old error page: fetch once more and check again.
            path = co_await cache.download(url, key, extension, {}, cap);
            try {
                validateDownloadedImage(path, extension);
            } catch (const AttachmentOpenError &) {
                cache.remove(key);
                throw;
            }
        }
        if (!view)
            co_return;
        if (showImage)
            co_await showImage(view, path);
        else
            co_await openLocalFilePreview(view, true, entry.name, path, mimeTypeForExtension(extension));
        co_return;
    }
    co_await openLocalFilePreview(view, true, entry.name, path, mimeTypeForExtension(extension));
}

}  // namespace

QCoro::Task<> downloadAndOpenApprovalAttachment(QWidget *view, ApprovalAttachmentEntry entry, bool opening,
                                                std::function<void(bool)> setOpening, ImagePreviewHandler showImage,
                                                MediaCache *cache)
{
    const QString url = entry.url.trimmed();
    if (url.isEmpty() || opening)
        co_return;
    const QString extension = fileExtensionOf(entry.name);
    if (isBlockedExtension(extension)) {
        ui::showSnackText(view, blockedExtensionText(extension));
        co_return;
    }
    QPointer<QWidget> guard = view;
    if (setOpening)
        setOpening(true);
    std::exception_ptr failure;
    try {
        co_await fetchAndShowApprovalAttachment(guard, entry, url, extension, showImage, cacheOr(cache));
    } catch (...) {
        failure = std::current_exception();
    }
    if (failure) {
        const bool browserTookIt = !isAttachmentOpenError(failure) && openUrlExternally(url);
        if (!browserTookIt && guard)
            ui::showSnackFailure(guard, failureMessage(failure, QStringLiteral("附件下载失败，请稍后重试")));
    }
    if (guard && setOpening)
        setOpening(false);
}

std::optional<double> downloadFraction(qint64 received, std::optional<qint64> total)
{
    if (!total || *total <= 0 || *total < received)
        return std::nullopt;
    return double(received) / double(*total);
}

QCoro::Task<> downloadAndOpenChatFile(QWidget *bubble, ChatFileDownloadState *state, ChatFileMessage message,
                                      MediaCache *cache)
{
    const QString url = message.url.trimmed();
    if (url.isEmpty())
        co_return;
    const QString extension = fileExtensionOf(message.fileName);
    if (isBlockedExtension(extension)) {
        ui::showSnackText(bubble, blockedExtensionText(extension));
        co_return;
    }
    QPointer<QWidget> guard = bubble;
    QPointer<ChatFileDownloadState> shown = state;
    MediaCache &media = cacheOr(cache);
    const QString key = mediaCacheFileName(message.cacheScope, url);
    shown->downloading = true;
    shown->progress.reset();
    shown->errorText.reset();
    shown->notifyChanged();

    std::exception_ptr failure;
    try {
        std::optional<QString> path = media.lookup(key);
        if (!path) {
            auto progress = [shown, guard](qint64 received, std::optional<qint64> total) {
                if (!guard || !shown)
                    return;
                shown->progress = downloadFraction(received, total);
                shown->notifyChanged();
            };
            try {
                path = co_await media.download(url, key, extension, progress, kAttachmentFileDownloadCap);
            } catch (const MediaDownloadTooLarge &) {
                throw StateError(downloadCapText(QStringLiteral("文件"), kAttachmentFileDownloadCap));
            }
        }
        if (!guard || !shown)
            co_return;
        if (!path || !QFileInfo(*path).isFile())
            throw StateError(QStringLiteral("文件下载失败"));
        shown->downloaded = true;
        shown->notifyChanged();
        const QString mime = message.mimeType.trimmed();
        const QString name = message.fileName.trimmed();
        co_await openLocalFilePreview(guard, message.asDialog, name.isEmpty() ? QStringLiteral("附件") : name, *path,
                                      mime.contains(QLatin1Char('/')) ? std::optional<QString>(mime) : std::nullopt);
    } catch (...) {
        failure = std::current_exception();
    }
    if (!guard || !shown)
        co_return;
    if (failure) {
        const QString text = failureMessage(failure, QStringLiteral("文件下载失败，请稍后重试"));
        shown->errorText = text;
        ui::showSnackFailure(guard, text);
    }
    shown->downloading = false;
    shown->progress.reset();
    shown->notifyChanged();
}

}  // namespace kestrin::backend
