#pragma once
// The brain of the message section: one state that loads conversations, notices, the address book,
// friends and friend requests as one snapshot, keeps it fresh every 5 seconds, keeps what the user
// just did across refreshes and publishes the badge counts. Every change of its data goes through
// applyCentreState, which tells the views which lists changed and republishes the counts.

#include "app/backend/session_store.h"
#include "app/message_centre/ai_assistant_operations.h"
#include "app/desktop/desktop_integration.h"
#include "app/message_centre/centre_view_records.h"
#include "app/message_centre/conversation_entry.h"
#include "app/messaging/groups/create/group_conversation_entry.h"
#include "app/messaging/im_repository.h"
#include "app/ui/app_enums.h"
#include "app/ui/controls/confirm_dialog.h"

#include <QCoroTask>
#include <QDateTime>
#include <QHash>
#include <QMenu>
#include <QObject>
#include <QPoint>
#include <QPointer>
#include <QSet>
#include <QTimer>
#include <QVariantMap>
#include <QWidget>

#include <functional>
#include <memory>
#include <optional>

namespace kestrin::messaging {
class ImConnectionService;
}

namespace kestrin::message_centre {

class CentreRealtimeUpdates;

// The session the state works for. A change of the session key or the user id starts a new
// generation: everything shown is dropped and loaded again.
struct CentreSession {
    backend::ServerConnection connection;
    backend::SignedInUser user;
    QString sessionKey;
    std::shared_ptr<backend::ChangeLedger> changes;  // the space's change ledger
};

inline FriendRequestCard withRequestStatus(FriendRequestCard card, const QString &status)
{
    card.status = status;
    return card;
}

struct AiQuickPrompt {
    QString label;
    QString tag;
    QString prompt;
};
const QList<AiQuickPrompt> &aiQuickPrompts();

struct MessageCentreData {
    int tabIndex = 0;  // 0 conversations, 1 notices, 2 contacts, 3 AI
    int contactsSubTab = 0;
    ConversationList conversations;
    QList<NoticeItem> notices;
    qint64 noticeUnreadCount = 0;
    std::optional<NoticeItem> selectedNotice;
    std::optional<FriendRequestCard> selectedNoticeRequest;
    bool noticeDetailLoading = false;
    qint64 noticeDetailGeneration = 0;
    QList<ContactGroupView> contactGroups;
    QList<FriendCard> friends;
    QList<FriendRequestCard> friendRequests;
    QSet<QString> expandedDepartments;
    std::optional<ContactCard> selectedContact;
    std::optional<messaging::ImUserProfile> selectedProfile;
    QString contactScope = QStringLiteral("ORGANIZATION");
    bool selectedIsFriend = false;
    bool profileLoading = false;
    std::optional<QString> profileError;
    qint64 profileRequestCounter = 0;
    std::optional<QString> selectedKey;
    std::optional<QString> lastSelectedKey;
    bool loading = false;
    std::optional<QString> errorText;
    // The search field's text as typed, shared by every tab.
    QString searchText;
};

// Which parts of the data an applyCentreState changed, so the views update only those.
enum class CentreChange {
    conversations = 0x1,
    notices = 0x2,
    contacts = 0x4,
    friends = 0x8,
    friendRequests = 0x10,
    status = 0x20,  // loading, error text, counts, tab and selections
};
Q_DECLARE_FLAGS(CentreChanges, CentreChange)

// One run of snapshot loads: refreshes asked for while it loads wait for its end, and it loads
// once more for them (however many asked) before it ends.
class CentreRefreshRun : public QObject {
    Q_OBJECT
public:
    bool followUp = false;
Q_SIGNALS:
    void ended();
};

inline const QString kNoSessionText = QStringLiteral("当前登录状态不可用，请重新登录");
inline const QString kSyncFailedText = QStringLiteral("消息同步失败，请稍后再试");

class MessageCentreState : public QObject {
    Q_OBJECT
public:
    // Creates the repository and starts the first load (showing loading) and the refresh timer.
    explicit MessageCentreState(CentreSession session, bool aiOnly = false, QObject *parent = nullptr);
    ~MessageCentreState() override;

    const MessageCentreData &data() const { return m_data; }
    std::shared_ptr<messaging::ImRepository> repository() const { return m_repository; }
    const CentreSession &session() const { return m_session; }
    qint64 loadGeneration() const { return m_loadGeneration; }

    // The one mutation path: runs the mutation, tells which lists changed and republishes the
    // unread sum and the badge total.
    void applyCentreState(const std::function<void(MessageCentreData &)> &mutation);

    qint64 sumUnreadCounts() const { return message_centre::sumUnreadCounts(m_data.conversations); }
    int countPendingFriendRequests() const;
    qint64 centreBadgeTotal() const;

    // Reloads the snapshot. A refresh showing loading is dropped while another one shows loading.
    // One set of requests runs at a time: a refresh asked for meanwhile starts none of its own; it
    // completes with the one more load the running refresh makes for all such callers. Results of an
    // older session or repository are dropped.
    QCoro::Task<> refreshAll(bool showLoading);
    // The same session (key and user id) changes nothing; another one drops everything at once and
    // loads the new one.
    void setSession(CentreSession session);

    // The avatars a snapshot shows first (conversations up to 18, then members up to 30, friends up
    // to 36, requests up to 40), loaded into the image cache one after another, errors ignored. One
    // chain at a time (a snapshot arriving meanwhile is not prefetched); an address that failed is
    // left alone for kAvatarRetryAfterSecs.
    static QStringList centreAvatarsToPrefetch(const messaging::MessageCentreSnapshot &snapshot);
    QCoro::Task<> prefetchCentreAvatars(messaging::MessageCentreSnapshot snapshot);
    static constexpr qint64 kAvatarRetryAfterSecs = 10 * 60;
    bool avatarPrefetchRunning() const { return m_prefetchingAvatars; }

    void startCentreRefreshTimer();
    void cancelCentreRefreshTimer();
    bool refreshTimerActive() const { return m_refreshTimer && m_refreshTimer->isActive(); }
    // 5 s unless a test shortens it; a running timer takes the new interval at once.
    void setRefreshIntervalMs(int ms)
    {
        m_refreshIntervalMs = ms;
        if (m_refreshTimer)
            m_refreshTimer->setInterval(ms);
    }

    // Switching tabs empties the search text.
    void selectMessageCentreTab(int index, bool desktopMode);
    bool isPersonalSpace() const;
    void setSearchText(const QString &text);
    void toggleDepartmentExpanded(const QString &label);
    // Clears the contact selection when the search hides the selected person.
    void dropHiddenSelection();
    // Selects a contact and loads its profile; only the newest answer for the still-selected person shows.
    QCoro::Task<> loadContactProfile(ContactCard contact, QString scope, bool isFriend = false);
    // The contacts tab's category; the friend-request category (1 in a personal space, 2 in an
    // enterprise one) refreshes quietly.
    void selectContactCategory(int index);
    void clearContactSelection(MessageCentreData &data) const;

    // Local list operations of the conversation page and the group flows.
    void selectConversation(const ConversationEntry &entry);
    void upsertConversationItem(const ConversationEntry &entry);
    void updateConversationPreview(const QString &channelId, int channelType, const QString &text);
    void markConversationReadLocally(const QString &channelId, int channelType);

    // The page that snack bars and dialogs of the state show over (none: they are not shown).
    void setHostPage(QWidget *page) { m_hostPage = page; }
    QWidget *hostPage() const { return m_hostPage; }
    // A change's failure: a lost answer says its outcome is unknown and reloads the centre (whose
    // read settles the change in the ledger); else the server's message or the fallback.
    void tellChangeFailure(std::exception_ptr failure, const QString &fallback);
    // Whether the split pane is shown (desktop mode at 820 px and wider); false when not set.
    void setWideLayoutQuery(std::function<bool()> query) { m_isWideLayout = std::move(query); }
    bool isWideCentreLayout() const { return m_isWideLayout && m_isWideLayout(); }
    // Pushes a conversation page over the whole window and completes when it is closed.
    using ConversationPusher = std::function<QCoro::Task<>(ConversationEntry)>;
    void setConversationPusher(ConversationPusher pusher) { m_pushConversation = std::move(pusher); }

    // The conversation open in the split pane; search does not hide it.
    std::optional<ConversationEntry> selectedConversationEntry() const;
    void removeConversationByKey(const QString &key);
    // The row actions: a menu at a window position, an optimistic pin put back on failure, and a
    // delete after confirmation that removes the row once the server agreed.
    // The menu (view key "desktop-conversation-menu") deletes itself when closed.
    QMenu *showConversationMenu(ConversationEntry entry, QPoint windowPos);
    QCoro::Task<> setConversationPinned(ConversationEntry entry, bool pinned);
    QCoro::Task<> deleteConversation(ConversationEntry entry);

    // The compose action: the chooser, then the add-friend dialog or the group creation flow.
    QCoro::Task<> startNewChatFlow();
    QCoro::Task<> openAddFriendDialog();
    // Group creation: the dialog over the address book and friends (a notice when there is nobody
    // to choose), then the new group listed at once and opened on the conversations tab.
    QCoro::Task<> createGroupFlow();
    // The dialog's submit: creates the group and returns the dialog's result map.
    QCoro::Task<QVariantMap> createGroupFromDialog(QString name, QString announcement, QList<qint64> memberIds);
    QCoro::Task<> insertCreatedGroupConversation(messaging::CreatedGroupRow created);

    // Opens a conversation in the split pane, or pushes its page in the narrow layout and refreshes
    // silently when it is closed.
    QCoro::Task<> openConversation(ConversationEntry entry);

    // Friend requests of the list: act only on a pending request of the right direction, show the
    // new status at once and refresh quietly after the call, whatever its outcome.
    QCoro::Task<> handleAcceptRequest(qint64 requestId);
    QCoro::Task<> handleRejectRequest(qint64 requestId);
    QCoro::Task<> handleWithdrawRequest(qint64 requestId);
    // Opens (or creates locally) the direct chat with a user in the given scope and shows it.
    QCoro::Task<> startDirectChat(qint64 userId, QString name, QString scopeType);
    // Asks "确认删除好友？" first; deletes and waits for the quiet refresh.
    QCoro::Task<> confirmAndDeleteFriend(QString name, qint64 userId);

    // Notices. openNotice selects the notice (desktop), loads its detail, marks it read once the
    // server agreed and finds its friend request; in the compact presentation the detail page is
    // pushed through the notice pusher. A result of an older selection is dropped.
    using NoticeDetailPusher = std::function<QCoro::Task<>(NoticeItem, std::optional<FriendRequestCard>)>;
    void setNoticeDetailPusher(NoticeDetailPusher pusher) { m_pushNoticeDetail = std::move(pusher); }
    QCoro::Task<> openNotice(NoticeItem notice, bool desktopMode);
    void applyNoticeRead(qint64 noticeId);
    QCoro::Task<std::optional<FriendRequestCard>> findFriendRequestForNotice(NoticeItem notice);
    std::optional<FriendRequestCard> findLocalFriendRequestForNotice(const NoticeItem &notice) const;
    void upsertFriendRequest(const FriendRequestCard &card);
    QCoro::Task<std::optional<FriendRequestCard>> reloadNoticeFriendRequest(NoticeItem notice);
    // Answers a pending incoming request from its notice; the card the detail shows from then on.
    QCoro::Task<FriendRequestCard> respondToFriendRequestNotice(NoticeItem notice, FriendRequestCard card, bool accept);

    // Notice links: an outside http(s) address in the browser, "/im" routes into this centre,
    // workflow routes into the approval centre, anything else explained in a dialog.
    // Both take the bucket, the task id and the instance id. The opener switches the frame to its
    // approval section; the compact pusher shows a compact approval page of its own over the window
    // and completes when that page is closed.
    using ApprovalOpener = std::function<QCoro::Task<>(ui::ApprovalBucket, std::optional<qint64>, std::optional<qint64>)>;
    void setApprovalOpener(ApprovalOpener opener) { m_openApproval = std::move(opener); }
    void setCompactApprovalPusher(ApprovalOpener pusher) { m_pushCompactApproval = std::move(pusher); }
    QCoro::Task<> openNoticeLink(NoticeItem notice, bool desktopMode);
    void openMessageTabFromNotice(const NoticeItem &notice, bool desktopMode);
    // The frame's opener in the wide layout; otherwise (or without one) the compact page.
    QCoro::Task<> openApprovalFromNotice(ui::ApprovalBucket bucket, std::optional<qint64> taskId,
                                         std::optional<qint64> instanceId);

    // The AI assistant behind the AI tab (none until the assistant's side sets it).
    void setAiAssistant(std::shared_ptr<AiAssistantOperations> assistant) { m_aiAssistant = std::move(assistant); }
    const std::shared_ptr<AiAssistantOperations> &aiAssistant() const { return m_aiAssistant; }
    bool isAiOnly() const { return m_aiOnly; }
    // The start of an AI-only page, run by the page once it starts (it waits for none of it) and at
    // most once: refresh, then a new or the given conversation, then the prompt into the input, sent
    // when told. The steps after an AI operation run whatever it reported.
    void setAiStartOptions(AiStartOptions options) { m_aiStart = std::move(options); }
    QCoro::Task<> applyAiStartOptions();
    // Pushes the AI-only message centre page with these start options and, once it is closed while
    // this page is still shown, reloads the AI conversation list.
    using MessagesPagePusher = std::function<QCoro::Task<>(AiStartOptions)>;
    void setMessagesPagePusher(MessagesPagePusher pusher) { m_pushMessagesPage = std::move(pusher); }
    QCoro::Task<> openMessagesPage(AiStartOptions options);

    // Realtime messaging events keep the conversation list current until the state goes.
    void subscribeCentreImEvents(messaging::ImConnectionService &service);
    CentreRealtimeUpdates *realtimeUpdates() const { return m_realtime; }

    // Clicked desktop notifications: each request (by serial) opens its conversation once, as soon
    // as a refresh lists it; a request arriving during an open is followed afterwards.
    using OpenRequestSource = std::function<std::optional<desktop::NotificationTapRequest>()>;
    void setOpenRequests(OpenRequestSource source);
    void handleOpenConversationRequest();
    QCoro::Task<> openPendingConversation(bool retryAfterRefresh = false);
    const std::optional<desktop::NotificationTapRequest> &pendingOpenRequest() const { return m_pendingOpenRequest; }
    qint64 handledRequestId() const { return m_handledRequestId; }

Q_SIGNALS:
    void centreChanged(kestrin::message_centre::CentreChanges changes);
    void conversationUnreadChanged(qint64 sum);
    void badgeTotalChanged(qint64 total);
    // A refresh applied its snapshot (pending notification taps are retried on it).
    void snapshotApplied();

private:
    enum class RequestAction { accept, reject, withdraw };
    QCoro::Task<> handleFriendRequest(qint64 requestId, RequestAction action);
    // One load of the snapshot, applied when the session and repository are still the same.
    QCoro::Task<> loadSnapshotOnce();
    void showCentreSnack(const QString &text) const;
    // Asks with the destructive confirmation, then runs the removal; a failure shows the server's
    // message or failureText. True once removed while the centre and its page still exist.
    QCoro::Task<bool> confirmRemoval(ui::ConfirmDialogTexts texts,
                                     std::function<QCoro::Task<>(messaging::ImRepository &)> remove, QString failureText);
    void createRepository();
    // The account and space whose conversation snapshots this centre keeps open.
    QString snapshotScope() const;
    void clearCentreData();
    void applyCentreSnapshot(MessageCentreData &data, const CentreViewSnapshot &view) const;
    void publishCounts();

    CentreRealtimeUpdates *m_realtime = nullptr;
    bool m_aiOnly = false;
    std::shared_ptr<AiAssistantOperations> m_aiAssistant;
    AiStartOptions m_aiStart;
    bool m_aiStartApplied = false;
    MessagesPagePusher m_pushMessagesPage;
    QPointer<QWidget> m_hostPage;
    std::function<bool()> m_isWideLayout;
    ConversationPusher m_pushConversation;
    NoticeDetailPusher m_pushNoticeDetail;
    ApprovalOpener m_openApproval;
    ApprovalOpener m_pushCompactApproval;
    OpenRequestSource m_openRequests;
    std::optional<desktop::NotificationTapRequest> m_pendingOpenRequest;
    qint64 m_handledRequestId = 0;
    bool m_openingPending = false;
    CentreSession m_session;
    MessageCentreData m_data;
    std::shared_ptr<messaging::ImRepository> m_repository;
    std::unique_ptr<QTimer> m_refreshTimer;
    int m_refreshIntervalMs = 5000;
    qint64 m_loadGeneration = 0;
    std::shared_ptr<CentreRefreshRun> m_refreshRun;  // the loading run of this generation, if any
    bool m_prefetchingAvatars = false;
    QHash<QString, QDateTime> m_avatarFailedAt;  // by resolved address
    QSet<qint64> m_directChatsStarting;          // by user id
    qint64 m_publishedUnread = -1;
    qint64 m_publishedBadge = -1;
};

}  // namespace kestrin::message_centre

Q_DECLARE_OPERATORS_FOR_FLAGS(kestrin::message_centre::CentreChanges)
