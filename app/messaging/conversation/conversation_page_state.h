#pragma once
// The living state of one conversation page: its messages, how they load and sync, where the list
// stands, what the composer holds and how messages are sent and retried. Every flow checks after
// each wait that the page is still there and stops quietly when it is not.

#include "app/messaging/chat_group.h"
#include "app/messaging/chat_sending.h"
#include "app/messaging/conversation/composer_rules.h"
#include "app/messaging/conversation/conversation_page_inputs.h"
#include "app/messaging/conversation/message_list_model.h"
#include "app/messaging/conversation/message_list_view.h"
#include "app/messaging/conversation/send_rules.h"
#include "app/messaging/conversation_snapshot_cache.h"
#include "app/messaging/im_event.h"
#include "app/messaging/views/im_avatar_painter.h"

#include <QCoroTask>
#include <QObject>
#include <QPointer>
#include <QSet>
#include <QTextDocument>
#include <QTimer>

#include <optional>

namespace kestrin::messaging {

class ImConnectionService;

struct SenderDisplay {
    QString name;
    QString initial;
    QColor color;
    std::optional<QString> avatarUrl;
};

class ConversationPageState : public QObject {
    Q_OBJECT
public:
    static constexpr int kPollIntervalMs = 4000;
    static constexpr double kFollowDistance = 72;
    static constexpr double kOlderLoadDistance = 96;
    static constexpr qint64 kFollowSuppressMs = 6000;
    static constexpr int kLocatedHighlightMs = 2000;

    explicit ConversationPageState(ConversationPageInputs inputs, QObject *parent = nullptr);
    ~ConversationPageState() override;

    const ConversationPageInputs &inputs() const { return m_inputs; }
    const ConversationEntry &conversation() const { return m_inputs.conversation; }
    ImConnectionService &service() const { return *m_service; }
    bool isDesktop() const { return m_inputs.desktop; }
    bool isGroup() const { return m_inputs.conversation.channelType == 2; }
    bool isDisposed() const { return m_disposed; }

    // Opening: snapshot, subscription, capture registration, the first load, the poll.
    void start();
    // Saves the snapshot and lets go of everything; flows still running stop at their next step.
    void disposeConversationPage();

    void attachList(MessageListView *list);
    MessageListView *list() const { return m_list; }
    MessageListModel &model() { return m_model; }
    const QList<ChatMessage> &messages() const { return m_model.messages(); }
    QTextDocument &composerDocument() { return m_composerDocument; }

    // Read-only state for the views.
    bool loading() const { return m_loading; }
    bool ready() const { return m_ready; }
    bool restoredOnDesktop() const { return m_restoredOnDesktop; }
    bool loadingOlder() const { return m_model.loadingOlder(); }
    bool hasMore() const { return m_model.hasMore(); }
    qint64 oldestSequence() const { return m_oldestSequence; }
    const std::optional<QString> &loadError() const { return m_loadError; }
    int newMessageCount() const { return m_newMessageCount; }
    WuKongImConnectionPhase connectionPhase() const { return m_phase; }
    const std::optional<ChatGroup> &groupProfile() const { return m_group; }
    bool groupLoading() const { return m_groupLoading; }
    bool pinned() const { return m_pinned; }
    void setPinned(bool pinned)
    {
        m_pinned = pinned;
        update();
    }
    const QSet<QString> &locallyDeletedKeys() const { return m_deletedKeys; }
    // The message actions change the hidden set and save it themselves.
    void setLocallyDeletedKeys(QSet<QString> keys) { m_deletedKeys = std::move(keys); }
    qint64 scrollGeneration() const { return m_scrollGeneration; }
    // Whether an automatic move to the list's end is still to come: a delayed settle queued, or a
    // settle or follow under way.
    bool viewportSettling() const { return !m_settleTimers.isEmpty() || m_runningSettles > 0; }
    const std::optional<ConversationSnapshot> &restoredSnapshot() const { return m_restoredSnapshot; }
    bool usesLocalStore() const;
    std::optional<QString> highlightedKey() const { return m_highlightedKey; }
    // The message drawn highlighted (a located one); none clears it.
    void setHighlightedKey(std::optional<QString> key);

    // Composer state.
    bool sending() const { return m_sending; }
    bool composerHasText() const { return m_composerHasText; }
    bool composerCanSend() const { return m_composerHasText || !m_pending.isEmpty(); }
    const std::optional<MessageQuote> &replyTarget() const { return m_replyTarget; }
    void setReplyTarget(std::optional<MessageQuote> quote);
    const QList<PendingAttachment> &pendingAttachments() const { return m_pending; }
    const QHash<QString, AttachmentRetryRecord> &retryRecords() const { return m_retryRecords; }
    double composerHeight() const { return m_composerHeight; }
    double effectiveComposerHeight() const;
    bool dragOver() const { return m_dragOver; }
    bool captureBusy() const { return m_captureBusy; }
    const QString &hotkeyLabel() const { return m_hotkeyLabel; }
    bool copiedBadgeVisible() const { return m_copiedBadgeVisible; }

    // Header texts.
    QString headerTitle() const;
    QString headerBadge() const;
    QList<AvatarMemberItem> memberAvatarItems() const;
    SenderDisplay resolveSenderDisplay(const ChatMessage &message) const;
    // After a local hide or undo: the conversation's row shows the last visible message.
    void publishConversationPreview(const ChatMessage &message, const QList<ChatMessage> &visible);

    // Loading (flows of the history).
    QCoro::Task<> openOrRestoreConversation(std::optional<qint64> generation, bool restored);
    QCoro::Task<> loadInitialMessages();
    QCoro::Task<bool> syncNewerMessages();
    QCoro::Task<bool> reloadLatestMessages(bool follow, std::optional<qint64> generation = std::nullopt);
    QCoro::Task<bool> loadOlderMessages();
    QCoro::Task<> syncAfterRestore(qint64 generation);
    QCoro::Task<> markLatestRead();
    QCoro::Task<> afterConversationRead();
    void loadLocallyDeletedKeys();
    QCoro::Task<std::optional<ChatMessage>> resolveRecallTarget(ChatMessage message);
    QCoro::Task<bool> revealMessage(QString identityKey);
    // True when a read (merged) reached the recalled message: the newest page, or else the message
    // itself. Without one (another's recall), the newest page alone.
    QCoro::Task<bool> refreshNewestAfterRecall(qint64 recalledSeq = 0);

    // Locating (a quoted message, or one picked in the settings or the history search).
    // The first message that matches, loading older pages until one does or the history ends.
    QCoro::Task<std::optional<ChatMessage>> findMessageLoadingOlder(std::function<bool(const ChatMessage &)> matches);
    // Highlights the message for 2 s and scrolls to it; new messages do not pull the list down for
    // 6 s. Without a target the message is looked for by key, loading older pages as needed.
    QCoro::Task<> locateMessage(QString key, QString notFoundText, std::optional<ChatMessage> target = std::nullopt,
                                QString locatedText = QStringLiteral("消息已定位，请向上查看"));
    // Set while a quoted message is looked for: one search at a time.
    bool locatingQuotedMessage() const { return m_locatingQuote; }
    void setLocatingQuotedMessage(bool busy) { m_locatingQuote = busy; }

    // Realtime and timers.
    void handleConversationEvent(const WuKongImEvent &event);
    void pollNewerMessages();
    QCoro::Task<> loadGroupProfile(bool silent = false);
    QCoro::Task<> openGroupInfoPanel();
    // The group panel's reloads and renames replace the page's group.
    void setGroupProfile(const ChatGroup &group);
    void updateConversationFromGroup(const ChatGroup &group);
    void reconnectFromBanner();
    void jumpToNewest();

    // Viewport.
    qint64 nextScrollGeneration();
    void cancelPendingScrolls() { nextScrollGeneration(); }
    QCoro::Task<> scrollToNewest(bool animate = true, int attempts = 8, std::optional<qint64> generation = std::nullopt);
    QCoro::Task<> settleAtEnd(bool animate, std::optional<qint64> generation, int attempts = 8);
    QCoro::Task<> followNewest(std::optional<qint64> generation = std::nullopt);
    bool isNearListEnd() const;
    bool shouldFollowNewest() const;
    void suppressFollowNewest();
    QCoro::Task<> positionInitialViewport();
    QCoro::Task<> holdAtEnd(std::optional<qint64> generation);
    void scheduleViewportSettle();
    int prependOlderMessages(const QList<ChatMessage> &older, bool hasMore, bool loadingOlder,
                             std::optional<qint64> oldest);
    void applyIncomingMessages(const QList<ChatMessage> &batch, std::optional<qint64> generation,
                               bool includeUpdates = true);
    void handleListScroll(bool userScrolling, bool towardOlder);
    void saveConversationSnapshot();
    QCoro::Task<> restoreScrollOffset(ConversationSnapshot snapshot);

    // Composer.
    void addPendingAttachments(const QList<PickedFile> &files, std::optional<QString> forcedKind = std::nullopt);
    void removePendingAttachment(const QString &id);
    QCoro::Task<> handleDroppedFiles(QStringList paths);
    void setDragOver(bool over);
    void setComposerHeight(double height);
    void showChatToast(const QString &text);
    void setCaptureBusy(bool busy);
    void setHotkeyLabel(const QString &label);

    // Sending.
    QCoro::Task<> sendFromComposer(bool hadFocus = false);
    QCoro::Task<> sendPendingAttachments(bool hadFocus);
    QCoro::Task<> sendLocalTextMessage(ChatMessage message);
    QCoro::Task<bool> uploadAndSendAttachment(ChatMessage message, AttachmentRetryRecord record, bool keepSending = false);
    QCoro::Task<> retryFailedMessage(ChatMessage message);
    // Whether an own message whose send answer was lost reached the conversation: a read begun now
    // decides it (the server's copy shows it sent; none lets it be sent again). A read that fails
    // leaves it unknown, and its red mark asks again.
    QCoro::Task<> checkLostSend(QString clientMsgNo);
    QCoro::Task<> retryAttachmentMessage(ChatMessage message);
    QCoro::Task<> refreshAfterSend();
    bool handleFriendshipError(std::exception_ptr error);
    void appendFriendshipTip();
    ImConversation buildSendTarget() const;

    // Tests and the bench replace the clock of local identifiers and timestamps (microseconds).
    void setMicrosClock(std::function<qint64()> clock) { m_micros = std::move(clock); }

Q_SIGNALS:
    // Something the page shows changed (the list itself updates through its model).
    void changed();
    // The composer should take keyboard focus (after a send or a capture).
    void composerFocusRequested();
    // A short notice for the snack bar (4 s), shown by the page.
    void snackRequested(const QString &text, int ms);

private:
    bool alive(const QPointer<ConversationPageState> &self) const { return self && !self->m_disposed; }
    void update() { if (!m_disposed) Q_EMIT changed(); }
    qint64 nowMicros() const;
    QString logPrefix() const;
    void logViewport(const QString &tag) const;
    QCoro::Task<> nextFrame();
    QCoro::Task<> waitForRestoreGate();
    void completeRestoreGate();
    QCoro::Task<> syncInitialNewer();
    QCoro::Task<MessagePage> loadPage(int direction, int limit, qint64 startSeq);
    QList<ChatMessage> toChatMessages(const QList<WuKongImMessage> &rows, bool dropDeleted) const;
    void setOldestFromFirst();
    bool setMessageStatus(const QString &clientMsgNo, const ChatMessageChanges &changes);
    void restoreComposerFocus(bool hadFocus);
    void cancelSettleTimers();
    void registerCapture();
    QCoro::Task<> runConversationChanged();

    ConversationPageInputs m_inputs;
    ImConnectionService *m_service = nullptr;
    QPointer<MessageListView> m_list;
    MessageListModel m_model;
    QTextDocument m_composerDocument;
    QSet<QString> m_deletedKeys;
    bool m_started = false;
    bool m_disposed = false;
    bool m_loading = true;
    bool m_ready = false;
    bool m_positioning = false;
    bool m_restoredOnDesktop = false;
    std::optional<qint64> m_restoreGeneration;
    bool m_restoreGatePending = false;
    qint64 m_oldestSequence = 0;
    std::optional<QString> m_loadError;
    int m_newMessageCount = 0;
    qint64 m_followSuppressedUntil = 0;
    qint64 m_scrollGeneration = 0;
    QList<QTimer *> m_settleTimers;
    int m_runningSettles = 0;
    std::optional<ConversationSnapshot> m_restoredSnapshot;
    WuKongImConnectionPhase m_phase = WuKongImConnectionPhase::idle;
    std::optional<ChatGroup> m_group;
    bool m_groupLoading = false;
    bool m_pinned = false;
    std::optional<QString> m_highlightedKey;
    QTimer m_highlightTimer;
    QString m_highlightTimerKey;
    bool m_locatingQuote = false;
    QTimer m_pollTimer;
    QMetaObject::Connection m_eventSubscription;
    QMetaObject::Connection m_hotkeySubscription;

    bool m_sending = false;
    bool m_composerHasText = false;
    std::optional<MessageQuote> m_replyTarget;
    QList<PendingAttachment> m_pending;
    QHash<QString, AttachmentRetryRecord> m_retryRecords;
    double m_composerHeight = kComposerDefaultHeight;
    bool m_dragOver = false;
    bool m_captureBusy = false;
    QString m_hotkeyLabel = QStringLiteral("Alt+A");
    bool m_copiedBadgeVisible = false;
    QTimer m_copiedBadgeTimer;
    std::function<qint64()> m_micros;
};

}  // namespace kestrin::messaging
