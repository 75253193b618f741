#pragma once
// The two sync callbacks of the messaging client: they fetch the conversation list and channel
// pages from the backend's IM API and translate its JSON into the client's sync records.

#include "app/backend/api_client.h"
#include "app/messaging/im/wk_message.h"

#include <QCoroTask>

#include <optional>

namespace kestrin::messaging {

using backend::Json;

// Lenient integer: integers as they are, other numbers truncated, texts trimmed and parsed; else 0,
// a number or text that does not fit the type included.
qint64 readSyncInt(const Json &value);
int readSyncInt32(const Json &value);
// Milliseconds above 10^12 become seconds; seconds stay.
qint64 toSyncTimestamp(const Json &value);
Json normalizeSyncContent(const Json &message);
std::optional<im::SyncMessage> parseSyncMessage(const Json &message, const QString &defaultChannelId,
                                                int defaultChannelType);
im::ChannelSyncPage parseChannelSyncPage(const Json &response, const QString &channelId, int channelType);
std::optional<im::SyncConversation> parseSyncConversation(const Json &conversation);
im::ConversationSyncResult parseConversationSync(const Json &response);

// The callbacks; client none (no session) answers nothing / an empty result. Never throw.
QCoro::Task<std::optional<im::ChannelSyncPage>> syncChannelFromServer(backend::ApiClientPtr client, QString channelId,
                                                                      int channelType, qint64 startSeq, qint64 endSeq,
                                                                      int limit, int direction);
QCoro::Task<im::ConversationSyncResult> syncConversationsFromServer(backend::ApiClientPtr client, QString uid,
                                                                    QString lastMsgSeqs, qint64 version);

}  // namespace kestrin::messaging
