#pragma once
// What the opener of a conversation page gives it: the conversation, who is signed in, the message
// centre's callbacks and the layout.

#include "app/messaging/conversation_entry.h"
#include "app/messaging/count_notifier.h"
#include "app/messaging/im_repository.h"

#include <QCoroTask>
#include <QPointer>

#include <functional>
#include <memory>

namespace kestrin::messaging {

class ImConnectionService;

struct ConversationPageInputs {
    std::shared_ptr<ImRepository> repository;  // none without a session
    ConversationEntry conversation;
    QList<ConversationEntry> conversations;  // the message centre's list (forward targets)
    QString ownName;
    QColor ownAvatarColor;
    std::optional<qint64> currentUserId;
    QString mediaScopeKey;  // account and space: scope of the snapshot and media caches
    QList<GroupMemberCandidate> contacts;
    std::optional<QString> ownAvatarUrl;
    QPointer<CountNotifier> unreadTotal;
    std::function<void(const QString &channelId, int channelType, const QString &preview)> previewCallback;
    std::function<void(const ConversationEntry &entry)> upsertCallback;
    std::function<QCoro::Task<>()> conversationChangedCallback;
    bool embedded = false;
    bool desktop = true;
    bool fileDrop = true;
    // The messaging service; the process-wide one when not set.
    ImConnectionService *service = nullptr;
};

}  // namespace kestrin::messaging
