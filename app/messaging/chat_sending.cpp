#include "app/messaging/chat_sending.h"

#include "app/backend/api_exception.h"
#include "app/backend/change_ledger.h"
#include "app/backend/path_segment.h"

#include <QHash>
#include <QUrl>
#include <QUuid>

namespace kestrin::messaging {

ImConversation sendTargetOf(const ConversationEntry &entry)
{
    ImConversation target;
    target.channelId = entry.channelId;
    target.channelType = entry.channelType;
    target.scopeType = entry.scopeType;
    target.sourceOrgId = entry.sourceOrgId;
    target.peerUserId = entry.peerUserId;
    target.title = entry.title;
    target.preview = entry.preview;
    target.lastMsgSeq = entry.lastMsgSeq;
    target.readToMsgSeq = entry.readToMsgSeq;
    target.pinned = entry.pinned;
    return target;
}

using backend::Json;

namespace {

QString sendPathFor(const ImConversation &target)
{
    if (target.channelType == 2)
        return QStringLiteral("/im/groups/") + backend::pathSegment(target.channelId) + QStringLiteral("/messages/send");
    return QStringLiteral("/im/messages/send");
}

Json mediaContent(const UploadedChatAttachment &uploaded, bool file, const std::optional<MessageQuote> &reply)
{
    Json content = Json::object();
    if (file) {
        content["name"] = uploaded.name.toStdString();
        content["url"] = uploaded.url.toStdString();
        if (uploaded.size && *uploaded.size > 0)
            content["size"] = *uploaded.size;
        if (uploaded.type && !uploaded.type->trimmed().isEmpty())
            content["type"] = uploaded.type->toStdString();
    } else {
        content["url"] = uploaded.url.toStdString();
        if (uploaded.width && *uploaded.width > 0)
            content["width"] = *uploaded.width;
        if (uploaded.height && *uploaded.height > 0)
            content["height"] = *uploaded.height;
    }
    if (reply)
        content["reply"] = replyPayload(*reply);
    return content;
}

}  // namespace

Json replyPayload(const MessageQuote &quote)
{
    Json reply = Json::object();
    if (!quote.clientMsgNo.trimmed().isEmpty())
        reply["clientMsgNo"] = quote.clientMsgNo.trimmed().toStdString();
    if (quote.messageId && *quote.messageId > 0)
        reply["messageId"] = *quote.messageId;
    if (quote.messageSeq > 0)
        reply["messageSeq"] = quote.messageSeq;
    if (!quote.senderUid.trimmed().isEmpty())
        reply["senderUid"] = quote.senderUid.trimmed().toStdString();
    if (!quote.senderName.trimmed().isEmpty())
        reply["senderName"] = quote.senderName.trimmed().toStdString();
    reply["type"] = quote.type;
    reply["text"] = quote.text.toStdString();
    return reply;
}

QString attachmentMimeType(const QString &name, const QString &kind)
{
    const int dot = name.lastIndexOf(QLatin1Char('.'));
    const QString ext = (dot < 0 ? name : name.mid(dot + 1)).toLower();
    if (kind == QStringLiteral("image")) {
        static const QHash<QString, QString> images{
            {QStringLiteral("png"), QStringLiteral("image/png")},   {QStringLiteral("jpg"), QStringLiteral("image/jpeg")},
            {QStringLiteral("jpeg"), QStringLiteral("image/jpeg")}, {QStringLiteral("gif"), QStringLiteral("image/gif")},
            {QStringLiteral("webp"), QStringLiteral("image/webp")}, {QStringLiteral("bmp"), QStringLiteral("image/bmp")}};
        return images.value(ext, QStringLiteral("image/*"));
    }
    static const QHash<QString, QString> files{
        {QStringLiteral("pdf"), QStringLiteral("application/pdf")},
        {QStringLiteral("doc"), QStringLiteral("application/msword")},
        {QStringLiteral("docx"), QStringLiteral("application/vnd.openxmlformats-officedocument.wordprocessingml.document")},
        {QStringLiteral("xls"), QStringLiteral("application/vnd.ms-excel")},
        {QStringLiteral("xlsx"), QStringLiteral("application/vnd.openxmlformats-officedocument.spreadsheetml.sheet")},
        {QStringLiteral("ppt"), QStringLiteral("application/vnd.ms-powerpoint")},
        {QStringLiteral("pptx"), QStringLiteral("application/vnd.openxmlformats-officedocument.presentationml.presentation")},
        {QStringLiteral("zip"), QStringLiteral("application/zip")},
        {QStringLiteral("txt"), QStringLiteral("text/plain")}};
    return files.value(ext, QStringLiteral("application/octet-stream"));
}

QString messageSendKey(const QString &clientMsgNo)
{
    return backend::changeKey(u"message-send", clientMsgNo);
}

QCoro::Task<void> sendChatMessage(ImRepository &repository, std::optional<QString> clientMsgNo, Json content,
                                  ImConversation target, int type, const QObject *owner)
{
    Json body = Json::object();
    if (target.channelType != 2) {
        if (!target.peerUserId)
            throw backend::ApiException(QStringLiteral("当前会话缺少接收人信息"));
        body["toUserId"] = *target.peerUserId;
    }
    body["type"] = type;
    body["content"] = std::move(content);
    if (target.channelType != 2)
        body["scopeType"] = target.scopeType.toStdString();
    const QString client = clientMsgNo.value_or(QString()).trimmed();
    if (!client.isEmpty())
        body["clientMsgNo"] = client.toStdString();
    // The client's message number names the message; without one each send is its own change.
    const QString name = client.isEmpty() ? QUuid::createUuid().toString(QUuid::WithoutBraces) : client;
    backend::ChangeRequest change{{messageSendKey(name)}, QStringLiteral("发送消息"), owner};
    change.lateSuccessTold = false;
    co_await backend::postChange(repository.apiClient(), std::move(change), sendPathFor(target), {}, body);
}

QCoro::Task<void> sendTextMessage(ImRepository &repository, ImConversation target, QString text,
                                  std::optional<QString> clientMsgNo, std::optional<MessageQuote> reply,
                                  const QObject *owner)
{
    const QString trimmed = text.trimmed();
    if (trimmed.isEmpty())
        co_return;
    Json content = trimmed.toStdString();
    if (reply)
        content = Json{{"text", trimmed.toStdString()}, {"reply", replyPayload(*reply)}};
    co_await sendChatMessage(repository, clientMsgNo, std::move(content), std::move(target), 1, owner);
}

QCoro::Task<void> sendImageMessage(ImRepository &repository, UploadedChatAttachment uploaded, ImConversation target,
                                   std::optional<QString> clientMsgNo, std::optional<MessageQuote> reply,
                                   const QObject *owner)
{
    co_await sendChatMessage(repository, clientMsgNo, mediaContent(uploaded, false, reply), std::move(target), 2, owner);
}

QCoro::Task<void> sendFileMessage(ImRepository &repository, UploadedChatAttachment uploaded, ImConversation target,
                                  std::optional<QString> clientMsgNo, std::optional<MessageQuote> reply,
                                  const QObject *owner)
{
    co_await sendChatMessage(repository, clientMsgNo, mediaContent(uploaded, true, reply), std::move(target), 8, owner);
}

QCoro::Task<UploadedChatAttachment> uploadChatAttachment(ImRepository &repository, std::optional<QByteArray> bytes,
                                                         QString contentType, QString name,
                                                         std::optional<QString> path, qint64 size,
                                                         backend::UploadProgress onProgress, QString scene)
{
    backend::UploadFilePart part;
    part.fileName = name;
    part.contentType = contentType;
    if (path && !path->trimmed().isEmpty()) {
        part.path = *path;
        part.declaredLength = size;
    } else {
        part.bytes = bytes.value_or(QByteArray());
    }
    const Json reply = co_await backend::uploadMultipart(repository.apiClient(), QStringLiteral("/im/messages/upload"),
                                                         {{QStringLiteral("scene"), scene}}, {part}, std::move(onProgress));
    const Json data = backend::asStringKeyedMap(backend::jsonAt(reply, "data"));
    UploadedChatAttachment uploaded;
    uploaded.url = backend::textOrNull(backend::jsonAt(data, "url")).value_or(QString());
    if (uploaded.url.trimmed().isEmpty())
        throw backend::ApiException(QStringLiteral("上传成功但未返回附件地址"));
    uploaded.name = backend::textOrNull(backend::jsonAt(data, "name")).value_or(name);
    uploaded.size = backend::readIntValue(backend::jsonAt(data, "size"));
    uploaded.type = backend::textOrNull(backend::jsonAt(data, "type"));
    uploaded.width = backend::readIntValue(backend::jsonAt(data, "width"));
    uploaded.height = backend::readIntValue(backend::jsonAt(data, "height"));
    co_return uploaded;
}

}  // namespace kestrin::messaging
