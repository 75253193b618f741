#pragma once
// The chat settings of a direct chat: what the conversation page hands over, and the living state
// of the page (the partner's profile as it loads, the pin switch and its request).

#include "app/messaging/centre_records.h"
#include "app/messaging/chat_message.h"
#include "app/messaging/conversation_entry.h"
#include "app/messaging/im_repository.h"

#include <QCoroTask>
#include <QObject>
#include <QPointer>
#include <QSet>
#include <QWidget>

#include <functional>
#include <memory>
#include <optional>

namespace kestrin::messaging {

// Reports a group created here to the conversation page: id, name, avatar items, avatar.
using GroupCreatedHandler =
    std::function<QCoro::Task<>(QString groupId, QString name, QList<AvatarMemberItem> avatarItems, std::optional<QString> avatar)>;

struct ChatSettingsInputs {
    std::shared_ptr<ImRepository> repository;
    ConversationEntry conversation;
    bool pinned = false;
    QString avatarInitial;
    qint64 peerUserId = 0;
    QList<ChatMessage> loadedMessages;
    bool hasOlderHistory = false;
    qint64 oldestLoadedSeq = 0;
    QSet<QString> locallyDeletedKeys;
    QString ownName;
    QColor ownAvatarColor;
    std::optional<QString> ownAvatarUrl;
    QList<GroupMemberCandidate> contacts;
    // Called after the server took the pin change.
    std::function<QCoro::Task<>(bool pinned)> onPinnedChanged;
    GroupCreatedHandler onGroupCreated;
};

// The avatar grid of a group made here: the signed-in user (first character of the trimmed name,
// else "我") and then the chosen people, at most 9 in all.
QList<AvatarMemberItem> groupAvatarEntries(const ChatSettingsInputs &inputs, const QList<GroupMemberCandidate> &chosen);

class ChatSettingsPageState : public QObject {
    Q_OBJECT
public:
    explicit ChatSettingsPageState(ChatSettingsInputs inputs, QObject *parent = nullptr);

    const ChatSettingsInputs &inputs() const { return m_inputs; }
    const std::optional<ImUserProfile> &profile() const { return m_profile; }
    bool pinned() const { return m_pinned; }
    bool profileLoading() const { return m_profileLoading; }
    bool pinBusy() const { return m_pinBusy; }
    const std::optional<QString> &profileError() const { return m_profileError; }

    // Dialogs and snack bars show over this widget; without one they are not shown.
    void setHost(QWidget *host) { m_host = host; }

    // Loads the partner's profile once.
    void start();
    QCoro::Task<> loadChatPeerProfile();
    // Shows the new value at once; ignored while a change is running; put back on failure.
    QCoro::Task<> toggleChatPinned(bool value);
    // The create-group dialog with the partner ticked; a created group goes to the conversation page.
    QCoro::Task<> createGroupFromSettings();

Q_SIGNALS:
    void changed();

private:
    ChatSettingsInputs m_inputs;
    QPointer<QWidget> m_host;
    bool m_started = false;
    std::optional<ImUserProfile> m_profile;
    bool m_pinned = false;
    bool m_profileLoading = true;
    bool m_pinBusy = false;
    std::optional<QString> m_profileError;
};

// The profile card's second line: the account, "正在加载资料", the load error or "查看个人资料".
QString chatSettingsSubtitle(const ChatSettingsPageState &state);

}  // namespace kestrin::messaging
