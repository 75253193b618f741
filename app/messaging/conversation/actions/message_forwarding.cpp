/*
 * Selects the conversations a message can be forwarded to, matches them against the search text
 * and sends the copy. The copy is an ordinary new message built from the fields of the old one;
 * images and files reuse the existing address, so nothing is uploaded again. What cannot be
 * forwarded is thrown as an ApiException, whose text forwardMessage shows to the user.
 */
#include "app/messaging/conversation/actions/message_forwarding.h"

#include "app/backend/api_exception.h"

namespace kestrin::messaging {

QList<ConversationEntry> forwardCandidates(const QList<ConversationEntry> &conversations)
{
    QList<ConversationEntry> candidates;
    for (const ConversationEntry &entry : conversations)
        if (!entry.channelId.trimmed().isEmpty() && entry.channelType > 0)
            candidates.append(entry);
    return candidates;
}

bool forwardCandidateMatches(const ConversationEntry &entry, const QString &searchText)
{
    // Case and outer spaces do not count: " AB " finds the title "Cable". A blank query matches
    // every entry.
    const QString query = searchText.trimmed().toLower();
    if (query.isEmpty())
        return true;
    return entry.title.trimmed().toLower().contains(query) || entry.subtitle.trimmed().toLower().contains(query);
}

// Entry and message are copies held through the waits, but the repository is a reference, so the
// caller must keep it alive until the task ends.
QCoro::Task<void> forwardMessageTo(ImRepository &repository, ConversationEntry entry, ChatMessage message,
                                   const QObject *owner)
{
    const ImConversation target = sendTargetOf(entry);
    const QString url = message.url.value_or(QString()).trimmed();
    switch (message.type) {
    case 1:
        co_await sendTextMessage(repository, target, message.text, std::nullopt, std::nullopt, owner);
        co_return;
    case 2: {
        // The address was trimmed above, so one of spaces only counts as missing too.
        if (url.isEmpty())
            throw backend::ApiException(QStringLiteral("当前图片消息缺少地址，无法转发"));
        UploadedChatAttachment image;
        image.url = url;
        image.name = message.name.value_or(QString()).trimmed();
        if (image.name.isEmpty())
            image.name = QStringLiteral("image");
        image.width = message.width;
        image.height = message.height;
        co_await sendImageMessage(repository, image, target, std::nullopt, std::nullopt, owner);
        co_return;
    }
    case 8: {
        if (url.isEmpty())
            throw backend::ApiException(QStringLiteral("当前文件消息缺少地址，无法转发"));
        UploadedChatAttachment file;
        file.url = url;
        file.name = message.name.value_or(QString()).trimmed();
        if (file.name.isEmpty())
            file.name = QStringLiteral("文件");
        file.size = message.size;
        file.type = message.mimeType;
        co_await sendFileMessage(repository, file, target, std::nullopt, std::nullopt, owner);
        co_return;
    }
    // Reached by the types isForwardableType refuses, should one be passed in without going
    // through the offer.
    default:
        throw backend::ApiException(QStringLiteral("当前消息暂不支持转发"));
    }
}

}  // namespace kestrin::messaging
