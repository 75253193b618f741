/*
 * Builds the messages a send shows before the backend answers, turns send errors into text, thins
 * out upload progress and stores uploaded images in the media cache. Text and attachment messages
 * share one base that marks them as own and sending; the friendship tip is built separately, as a
 * message already settled. Apart from the caching coroutine, the functions only compute results
 * from their arguments.
 */
#include "app/messaging/conversation/send_rules.h"

#include "app/backend/api_exception.h"
#include "app/backend/files/media_cache.h"
#include "app/messaging/chat_sending.h"

#include <QFileInfo>
#include <QRegularExpression>
#include <QUrl>

namespace kestrin::messaging {

// Without a user id the id part is 0, as in "app-0-1700000000123456".
QString localMessageBaseId(const std::optional<qint64> &currentUserId, qint64 micros)
{
    return QStringLiteral("app-%1-%2").arg(currentUserId.value_or(0)).arg(micros);
}

namespace {

// Fields common to every own local message. Without a user id fromUid stays empty, so mine is what
// marks the message as own.
ChatMessage ownLocalMessage(const LocalMessageBase &base, const QString &clientMsgNo, qint64 timestamp)
{
    ChatMessage message;
    message.clientMsgNo = clientMsgNo;
    message.channelId = base.channelId;
    message.channelType = base.channelType;
    message.fromUid = base.currentUserId ? QString::number(*base.currentUserId) : QString();
    message.timestamp = timestamp;
    message.mine = true;
    message.deliveryStatus = MessageDeliveryStatus::sending;
    return message;
}

}  // namespace

ChatMessage localTextMessage(const LocalMessageBase &base, const QString &clientMsgNo, const QString &text,
                             const std::optional<MessageQuote> &quote, qint64 timestamp)
{
    ChatMessage message = ownLocalMessage(base, clientMsgNo, timestamp);
    message.type = 1;
    message.text = text;
    message.reply = quote;
    return message;
}

ChatMessage localAttachmentMessage(const LocalMessageBase &base, const QString &clientMsgNo,
                                   const PendingAttachment &attachment, const std::optional<MessageQuote> &quote,
                                   qint64 timestamp)
{
    ChatMessage message = ownLocalMessage(base, clientMsgNo, timestamp);
    // Any kind other than "image" is sent as a file, type 8. The text is a placeholder for places
    // that show only text; the file name is also kept in its own field.
    const bool image = attachment.kind == QStringLiteral("image");
    message.type = image ? 2 : 8;
    message.text = image ? QStringLiteral("[图片]") : QStringLiteral("[文件] ") + attachment.file.name;
    message.name = attachment.file.name;
    message.size = attachment.file.size;
    message.mimeType = attachmentMimeType(attachment.file.name, attachment.kind);
    if (image)
        message.localPreview = attachment.previewBytes;
    message.uploadProgress = 0.0;
    message.reply = quote;
    return message;
}

ChatMessage friendshipTipMessage(const QString &channelId, int channelType, qint64 micros)
{
    ChatMessage tip;
    tip.clientMsgNo = QStringLiteral("local-system-tip-%1-%2").arg(channelId).arg(micros);
    tip.channelId = channelId;
    tip.channelType = channelType;
    tip.type = kLocalSystemTipType;
    tip.text = kFriendshipTipText;
    // Microseconds become milliseconds: 1700000000123456 gives 1700000000123.
    tip.timestamp = micros / 1000;
    tip.mine = false;
    // Not own and already sent, so withAbandonedSendsFailed leaves the tip alone.
    tip.deliveryStatus = MessageDeliveryStatus::sent;
    return tip;
}

std::optional<QString> friendshipErrorText(std::exception_ptr error)
{
    // Rethrowing is how the type inside an exception_ptr is recovered; error must not be null,
    // which rethrow_exception does not allow.
    try {
        std::rethrow_exception(error);
    } catch (const backend::ApiException &api) {
        const QString message = api.message().trimmed();
        if (message.isEmpty())
            return std::nullopt;
        // Spaces are removed so that the phrases match however the backend spaces them. Either
        // full phrase is enough, while the two shorter words count only together.
        const QString compact = QString(message).remove(QLatin1Char(' '));
        if (compact.contains(QStringLiteral("跨企业私聊需先添加为好友")) || compact.contains(QStringLiteral("不是好友")) ||
            (compact.contains(QStringLiteral("好友")) && compact.contains(QStringLiteral("私聊"))))
            return kFriendshipTipText;
        return std::nullopt;
    } catch (...) {
        return std::nullopt;
    }
}

QString sendFailureText(std::exception_ptr error, const QString &fallback)
{
    try {
        std::rethrow_exception(error);
    } catch (const backend::ApiException &api) {
        return api.message();
    } catch (...) {
        return fallback;
    }
}

std::optional<double> nextUploadProgress(double shown, qint64 sent, qint64 total)
{
    if (total <= 0)
        return std::nullopt;
    const double p = std::clamp(double(sent) / double(total), 0.0, 1.0);
    // With 0.50 shown, 505 of 1000 bytes is a step of 0.005 and gives none, while 515 gives 0.515.
    // A value below the shown one gives none too, so the display does not run backwards.
    if (p < 1 && p - shown < 0.01)
        return std::nullopt;
    return p;
}

QString mediaCacheExtension(const QString &name, const QString &url)
{
    // The name is tried before the URL: "Photo.PNG" gives "png", while "scan" with a URL path
    // ending in "b.jpeg" gives "jpeg". Using only the path keeps a query string out of the
    // extension.
    QStringList candidates{name.trimmed()};
    const QUrl parsed(url);
    if (parsed.isValid()) {
        const QStringList segments = parsed.path().split(QLatin1Char('/'), Qt::SkipEmptyParts);
        if (!segments.isEmpty())
            candidates.append(segments.last());
    }
    static const QRegularExpression allowed(QStringLiteral("^[a-z0-9]{1,10}$"));
    for (const QString &candidate : candidates) {
        const int dot = candidate.lastIndexOf(QLatin1Char('.'));
        // Skips candidates without a dot or with nothing after the last one.
        if (dot < 0 || dot == candidate.size() - 1)
            continue;
        const QString extension = candidate.mid(dot + 1).toLower();
        if (allowed.match(extension).hasMatch())
            return extension;
    }
    return QStringLiteral("img");
}

// The parameters are taken by value because the coroutine can suspend, and references to the
// caller's objects might not outlive that.
QCoro::Task<bool> cacheUploadedImage(std::optional<QByteArray> bytes, QString name, QString path,
                                     QString scope, QString url)
{
    scope = scope.trimmed();
    url = url.trimmed();
    if (scope.isEmpty() || url.isEmpty())
        co_return false;
    const QString key = backend::mediaCacheFileName(scope, url);
    const QString extension = mediaCacheExtension(name, url);
    try {
        // Bytes in memory are preferred; null or empty bytes fall back to the file, which must
        // still exist.
        if (bytes && !bytes->isEmpty()) {
            co_await backend::MediaCache::shared().putBytes(*bytes, key, extension, backend::MediaCache::kStaleAfterDays);
            co_return true;
        }
        const QString localPath = path.trimmed();
        if (localPath.isEmpty() || !QFileInfo::exists(localPath))
            co_return false;
        co_await backend::MediaCache::shared().putFile(localPath, key, extension, backend::MediaCache::kStaleAfterDays);
        co_return true;
    } catch (...) {
        // Covers both awaited writes, so a cache failure becomes false and does not disturb the
        // send.
        co_return false;
    }
}

}  // namespace kestrin::messaging
