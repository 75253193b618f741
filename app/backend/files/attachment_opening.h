#pragma once
// What happens when the user opens an attachment: links go to the system browser, files are
// downloaded into the media cache, images are checked before they are shown, and every other file
// goes to the local preview. Programs and scripts are never opened.

#include "app/backend/files/media_cache.h"

#include <QCoroTask>
#include <QObject>
#include <QString>

#include <functional>
#include <optional>
#include <stdexcept>

class QUrl;
class QWidget;

namespace kestrin::backend {

// A failure whose message is shown as it is.
class AttachmentOpenError : public std::runtime_error
{
public:
    explicit AttachmentOpenError(QString message);
    const QString &message() const { return m_message; }

private:
    QString m_message;
};

// How a link is launched. This desktop has no in-app browser view: every mode ends in the default
// browser, and only http and https addresses are handed over.
enum class UrlLaunchMode { inAppBrowserView, externalApplication, platformDefault };

// Images and PDF files in the in-app view, everything else in an external application.
UrlLaunchMode attachmentLaunchMode(const QUrl &url, const QString &title = QString());
bool launchUrl(const QUrl &url, UrlLaunchMode mode);

// The press on a business entry row with a link. "附件地址无效" for an address that is not an
// http or https one; "当前设备暂时无法打开该附件" when neither mode takes it.
void launchAttachmentUrl(QWidget *context, const QString &url, const QString &title = QString());
// False when the address is not http or https or the launch fails.
bool openUrlExternally(const QString &url);

// Fails with AttachmentOpenError "附件下载失败", "附件内容为空，无法预览" or
// "服务器返回的不是有效图片，请重新打开或联系管理员".
void validateDownloadedImage(const QString &path, const QString &extension);

// The attachment of an approval's business document.
struct ApprovalAttachmentEntry
{
    QString name;
    QString url;
    std::optional<qint64> fileId;
};

// mediaCacheFileName("approval-attachment", "file-id:" + file id, else URL).
QString approvalAttachmentCacheKey(const ApprovalAttachmentEntry &entry);

// Shows a downloaded image; the approval centre passes its image preview dialog. Without one the
// image goes to the local preview.
using ImagePreviewHandler = std::function<QCoro::Task<>(QWidget *context, QString path)>;

// The open button of an approval attachment tile. view is the tile (its life is the "still shown"
// check); setOpening is called with true before the download and false at the end while the view
// exists. Nothing happens for a blank URL or while opening is already true.
QCoro::Task<> downloadAndOpenApprovalAttachment(QWidget *view, ApprovalAttachmentEntry entry, bool opening,
                                                std::function<void(bool)> setOpening,
                                                ImagePreviewHandler showImage = {},
                                                MediaCache *cache = nullptr);

// The state of a chat file bubble: owned by the bubble, which rebuilds on changed().
class ChatFileDownloadState : public QObject
{
    Q_OBJECT
public:
    explicit ChatFileDownloadState(QObject *parent = nullptr) : QObject(parent) {}

    bool downloading = false;
    bool downloaded = false;
    std::optional<double> progress;  // 0..1, none while the total is unknown
    std::optional<QString> errorText;

    void notifyChanged() { Q_EMIT changed(); }

Q_SIGNALS:
    void changed();
};

struct ChatFileMessage
{
    QString url;
    QString fileName;
    QString mimeType;
    QString cacheScope;  // the conversation's media cache scope
    bool asDialog = true;
};

// received ÷ total when the total is known and not below received; none otherwise.
std::optional<double> downloadFraction(qint64 received, std::optional<qint64> total);

// The press on a file message. bubble is the view (its life is the "still shown" check); state
// lives with it.
QCoro::Task<> downloadAndOpenChatFile(QWidget *bubble, ChatFileDownloadState *state, ChatFileMessage message,
                                      MediaCache *cache = nullptr);

}  // namespace kestrin::backend
