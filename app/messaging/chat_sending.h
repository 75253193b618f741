#pragma once
// Messages to the server: text, image and file messages of one conversation, and the upload of an
// attachment before its message is sent. Bodies keep their keys in a fixed order; a group's id is
// percent-encoded into its path.

#include "app/backend/multipart_upload.h"
#include "app/messaging/chat_message.h"
#include "app/messaging/conversation_entry.h"
#include "app/messaging/im_repository.h"

#include <QCoroTask>

namespace kestrin::messaging {

// Where a message goes; built anew for every send from the page's conversation.
struct ImConversation {
    QString channelId;
    int channelType = 1;
    QString scopeType = QStringLiteral("ORGANIZATION");
    std::optional<qint64> sourceOrgId;
    std::optional<qint64> peerUserId;
    QString title;
    QString preview;
    qint64 lastMsgSeq = 0;
    qint64 readToMsgSeq = 0;
    bool pinned = false;
};

// Where a message to the conversation of a list entry goes.
ImConversation sendTargetOf(const ConversationEntry &entry);

struct UploadedChatAttachment {
    QString url;  // never empty
    QString name;
    std::optional<qint64> size;
    std::optional<QString> type;
    std::optional<qint64> width;
    std::optional<qint64> height;
};

// The quote as the send body carries it; blank and non-positive optional keys are left out.
backend::Json replyPayload(const MessageQuote &quote);
// The content type of an upload part by the name's extension and the kind ("image" or "file").
QString attachmentMimeType(const QString &name, const QString &kind);

// Fails with ApiException "当前会话缺少接收人信息" before any request for a direct target without a peer.
// owner is the page that shows the message: a failure (or a lost answer) after it went is told over
// the window; a success is not, as the message shows as sent wherever it is opened again.
// "message-send:<client message number>": what a message's send is held under in the space's ledger.
QString messageSendKey(const QString &clientMsgNo);
QCoro::Task<void> sendChatMessage(ImRepository &repository, std::optional<QString> clientMsgNo, backend::Json content,
                                  ImConversation target, int type, const QObject *owner);
// Nothing at all for a blank text.
QCoro::Task<void> sendTextMessage(ImRepository &repository, ImConversation target, QString text,
                                  std::optional<QString> clientMsgNo = std::nullopt,
                                  std::optional<MessageQuote> reply = std::nullopt, const QObject *owner = nullptr);
QCoro::Task<void> sendImageMessage(ImRepository &repository, UploadedChatAttachment uploaded, ImConversation target,
                                   std::optional<QString> clientMsgNo = std::nullopt,
                                   std::optional<MessageQuote> reply = std::nullopt, const QObject *owner = nullptr);
QCoro::Task<void> sendFileMessage(ImRepository &repository, UploadedChatAttachment uploaded, ImConversation target,
                                  std::optional<QString> clientMsgNo = std::nullopt,
                                  std::optional<MessageQuote> reply = std::nullopt, const QObject *owner = nullptr);
// POST /im/messages/upload with the field "scene" and one file part, from the path when there is
// one, else from the bytes. Fails with ApiException "上传成功但未返回附件地址" for a blank url.
QCoro::Task<UploadedChatAttachment> uploadChatAttachment(ImRepository &repository, std::optional<QByteArray> bytes,
                                                         QString contentType, QString name,
                                                         std::optional<QString> path, qint64 size,
                                                         backend::UploadProgress onProgress, QString scene);

}  // namespace kestrin::messaging
