/*
 * Runs the live side of one open conversation: it fills the message model, follows the messaging
 * service's events, and keeps the group profile and flags that the header, banner and composer
 * show. start() first restores a cached snapshot, then subscribes to events, opens the
 * conversation and starts the poll timer. Incoming events and poll ticks lead to a merge or a
 * sync, and update() announces changed state. Coroutines and delayed callbacks hold a QPointer and
 * check m_disposed or alive() when they resume, because the page can close while they wait.
 * disposeConversationPage() saves the snapshot and ends the flows, and the destructor runs it too.
 */
#include "app/messaging/conversation/conversation_page_state.h"

#include "app/desktop/desktop_integration.h"
#include "app/messaging/conversation/conversation_actions.h"
#include "app/messaging/conversation/message_list_view.h"
#include "app/messaging/conversation/own_send_tracker.h"
#include "app/messaging/im_connection_service.h"
#include "app/messaging/message_display.h"
#include "app/messaging/messaging_log.h"
#include "app/ui/format/clock.h"

#include <QDateTime>
#include <QPlainTextDocumentLayout>

#include <qcoro/qcorotimer.h>

namespace kestrin::messaging {

using namespace std::chrono_literals;

ConversationPageState::ConversationPageState(ConversationPageInputs inputs, QObject *parent)
    : QObject(parent), m_inputs(std::move(inputs)),
      m_service(m_inputs.service ? m_inputs.service : &ImConnectionService::instance())
{
    // QPlainTextEdit refuses a document with any other layout, so this must be set before an
    // editor takes the document.
    m_composerDocument.setDocumentLayout(new QPlainTextDocumentLayout(&m_composerDocument));
    m_pollTimer.setInterval(kPollIntervalMs);
    m_copiedBadgeTimer.setSingleShot(true);
    m_copiedBadgeTimer.setInterval(1000);
    connect(&m_copiedBadgeTimer, &QTimer::timeout, this, [this] {
        m_copiedBadgeVisible = false;
        update();
    });
    m_highlightTimer.setSingleShot(true);
    m_highlightTimer.setInterval(kLocatedHighlightMs);
    // The key is compared with the one the timer was started for, so a late timeout cannot clear a
    // highlight that has since moved to another message.
    connect(&m_highlightTimer, &QTimer::timeout, this, [this] {
        if (!m_disposed && m_highlightedKey == m_highlightTimerKey)
            setHighlightedKey(std::nullopt);
    });
}

ConversationPageState::~ConversationPageState()
{
    disposeConversationPage();
}

// Uses m_micros as the clock when it is set. The system clock gives milliseconds times 1000, so
// two calls within the same millisecond return the same number.
qint64 ConversationPageState::nowMicros() const
{
    return m_micros ? m_micros() : QDateTime::currentMSecsSinceEpoch() * 1000;
}

bool ConversationPageState::usesLocalStore() const
{
    return m_inputs.desktop && m_service->isPersistentCacheActive();
}

// Both scroll signals end in handleListScroll; its first argument tells a scroll made by the user
// from any other. A null list only clears the pointer.
void ConversationPageState::attachList(MessageListView *list)
{
    m_list = list;
    if (!list)
        return;
    list->setModel(&m_model);
    connect(list, &MessageListView::userScrolled, this,
            [this](bool towardOlder) { handleListScroll(true, towardOlder); });
    connect(list, &MessageListView::scrolled, this, [this] { handleListScroll(false, false); });
}

void ConversationPageState::start()
{
    // A second call would connect every signal again and handle each event twice.
    if (m_started)
        return;
    m_started = true;
    m_pinned = m_inputs.conversation.pinned;
    const ConversationEntry &entry = m_inputs.conversation;
    m_restoredSnapshot =
        ConversationSnapshotCache::instance().take(entry.channelId, entry.channelType, m_inputs.mediaScopeKey);
    // This is true even for a snapshot without messages. Such a snapshot skips the block below, so
    // the loading and ready flags keep their initial values, yet the opening call still learns
    // that a snapshot existed.
    const bool snapshotTaken = m_restoredSnapshot.has_value();
    if (m_restoredSnapshot && !m_restoredSnapshot->messages.isEmpty()) {
        m_model.replaceAll(OwnSendTracker::instance().withAbandonedSendsFailed(m_restoredSnapshot->messages), {});
        m_model.setHasMore(m_restoredSnapshot->hasMore);
        m_oldestSequence = m_restoredSnapshot->oldestSequence;
        m_loading = false;
        // On desktop the restored rows stay not ready while the restore gate is pending. The
        // compact page is ready at once and gets its scroll offset further down.
        if (m_inputs.desktop) {
            m_ready = false;
            m_restoredOnDesktop = true;
            m_restoreGatePending = true;
        } else {
            m_ready = true;
        }
    }
    // Runs on every edit but announces only the switch between empty and filled. Text of spaces
    // alone counts as empty, so typing "a" after two spaces gives one update and typing "b" after
    // that gives none.
    connect(&m_composerDocument, &QTextDocument::contentsChanged, this, [this] {
        const bool hasText = !m_composerDocument.toPlainText().trimmed().isEmpty();
        if (hasText != m_composerHasText) {
            m_composerHasText = hasText;
            update();
        }
    });
    if (m_restoredOnDesktop)
        m_restoreGeneration = nextScrollGeneration();
    // Read before subscribing, so the first connection event is compared with the real phase: a
    // page opened while connected does not sync again when an event repeats that phase.
    m_phase = m_service->connectionPhase();
    m_eventSubscription = connect(m_service, &ImConnectionService::imEvent, this,
                                  &ConversationPageState::handleConversationEvent);
    // A send of a page that went before it ended (its message came back with the snapshot).
    connect(&OwnSendTracker::instance(), &OwnSendTracker::sendEnded, this,
            [this](const QString &clientMsgNo, const ChatMessageChanges &outcome) {
                // The tracker is shared by all pages, so the number may belong to another
                // conversation and give a negative index. A row that is no longer sending already
                // has its result and keeps it.
                const int index = m_model.indexOfClientMsgNo(clientMsgNo);
                if (m_disposed || index < 0 || m_model.at(index).deliveryStatus != MessageDeliveryStatus::sending)
                    return;
                setMessageStatus(clientMsgNo, outcome);
                update();
            });
    if (m_inputs.desktop)
        registerCapture();
    openOrRestoreConversation(m_restoreGeneration, snapshotTaken);
    if (snapshotTaken && !m_inputs.desktop)
        restoreScrollOffset(*m_restoredSnapshot);
    // Until the profile arrives, senders in a group are shown under the conversation's own title
    // and avatar, and the badge has no member count.
    if (isGroup())
        loadGroupProfile();
    connect(&m_pollTimer, &QTimer::timeout, this, &ConversationPageState::pollNewerMessages);
    m_pollTimer.start();
}

void ConversationPageState::registerCapture()
{
    auto &desktop = desktop::DesktopIntegration::instance();
    setHotkeyLabel(desktop.captureHotkeyLabel());
    m_hotkeySubscription = connect(&desktop, &desktop::DesktopIntegration::captureHotkeyLabelChanged, this,
                                   &ConversationPageState::setHotkeyLabel);
    // The handler and the target's callbacks are held outside this object and may run after it is
    // gone, so each of them tests this pointer first.
    QPointer<ConversationPageState> self(this);
    desktop.registerCaptureHandler(this, [self]() -> QCoro::Task<bool> {
        if (!self || self->m_disposed)
            co_return false;
        desktop::ConversationCaptureTarget target;
        target.page = self.data();
        // Evaluated each time it is called, so a send or capture that began after the target was
        // built still blocks a new capture.
        target.canCapture = [self] { return self && !self->m_disposed && self->isDesktop() && !self->m_sending && !self->m_captureBusy; };
        target.setCapturing = [self](bool busy) {
            if (self)
                self->setCaptureBusy(busy);
        };
        target.addImage = [self](const desktop::CaptureAttachment &capture) {
            if (!self)
                return;
            self->addPendingAttachments({PickedFile{capture.name, capture.size(), QString(), capture.bytes}},
                                        QStringLiteral("image"));
            Q_EMIT self->composerFocusRequested();
        };
        target.showToast = [self](const QString &text) {
            if (self)
                self->showChatToast(text);
        };
        co_return co_await desktop::DesktopIntegration::instance().captureIntoConversation(target);
    });
}

void ConversationPageState::setHighlightedKey(std::optional<QString> key)
{
    if (key == m_highlightedKey)
        return;
    m_highlightedKey = std::move(key);
    // A scroll area's content is drawn on its viewport, so the repaint has to be requested there
    // rather than on the list itself.
    if (m_list)
        m_list->viewport()->update();
    update();
}

// A blank label is ignored and the last usable one stays.
void ConversationPageState::setHotkeyLabel(const QString &label)
{
    const QString trimmed = label.trimmed();
    if (trimmed.isEmpty() || trimmed == m_hotkeyLabel)
        return;
    m_hotkeyLabel = trimmed;
    update();
}

void ConversationPageState::setCaptureBusy(bool busy)
{
    if (busy == m_captureBusy)
        return;
    m_captureBusy = busy;
    update();
}

// Safe to repeat: a later call, including the destructor's, returns at the flag.
void ConversationPageState::disposeConversationPage()
{
    if (m_disposed)
        return;
    // Saved before the flag is set and the list is disconnected, while the page still counts as
    // live. A page that was never started has nothing loaded, so it saves nothing.
    if (m_started)
        saveConversationSnapshot();
    m_disposed = true;
    m_restoreGatePending = false;
    m_pollTimer.stop();
    m_copiedBadgeTimer.stop();
    m_copiedBadgeVisible = false;
    m_highlightTimer.stop();
    cancelSettleTimers();
    // Moving the counter on puts every scroll generation handed out earlier out of date.
    ++m_scrollGeneration;
    disconnect(m_eventSubscription);
    if (m_list)
        disconnect(m_list, nullptr, this, nullptr);
    // Same condition as the registration in start(), so only a page that registered a handler
    // removes one.
    if (m_started && m_inputs.desktop) {
        disconnect(m_hotkeySubscription);
        desktop::DesktopIntegration::instance().unregisterCaptureHandler(this);
    }
}

QString ConversationPageState::headerTitle() const
{
    if (m_group && !m_group->name.trimmed().isEmpty())
        return m_group->name;
    return m_inputs.conversation.title;
}

// Only members with status ACTIVE are counted: five members of whom three are active give "群聊 · 3
// 位成员". With no profile or no active member the number is left out.
QString ConversationPageState::headerBadge() const
{
    if (!isGroup())
        return QStringLiteral("单聊");
    int active = 0;
    if (m_group)
        for (const ChatGroupMember &member : m_group->members)
            if (member.status == QStringLiteral("ACTIVE"))
                ++active;
    return active > 0 ? QStringLiteral("群聊 · %1 位成员").arg(active) : QStringLiteral("群聊");
}

QList<AvatarMemberItem> ConversationPageState::memberAvatarItems() const
{
    QList<AvatarMemberItem> items;
    // A group with its own picture needs no member tiles. Returning here also keeps the
    // conversation's stored tiles from being used as a fallback below.
    if (m_group && !m_group->avatar.value_or(QString()).trimmed().isEmpty())
        return items;
    if (m_group) {
        for (const ChatGroupMember &member : m_group->members) {
            if (member.status != QStringLiteral("ACTIVE"))
                continue;
            items.append({avatarInitial(member.name), avatarColorFor(member.name), member.avatar.value_or(QString())});
            if (items.size() == 9)
                break;
        }
    }
    if (items.isEmpty() && m_inputs.conversation.avatarItems)
        items = *m_inputs.conversation.avatarItems;
    return items;
}

// Own messages use the signed-in user's details, and group messages look the sender up among the
// members. A direct chat's peer, a sender who is not in the list and an id that is not a number
// all fall back to the conversation's title and avatar.
SenderDisplay ConversationPageState::resolveSenderDisplay(const ChatMessage &message) const
{
    if (message.mine)
        return {m_inputs.ownName, avatarInitial(m_inputs.ownName, QStringLiteral("我")),
                m_inputs.ownAvatarColor.isValid() ? m_inputs.ownAvatarColor : avatarColorFor(m_inputs.ownName),
                m_inputs.ownAvatarUrl};
    if (isGroup() && m_group) {
        bool ok = false;
        const qint64 uid = message.fromUid.trimmed().toLongLong(&ok);
        if (ok)
            for (const ChatGroupMember &member : m_group->members)
                if (member.userId == uid)
                    return {member.name, avatarInitial(member.name), avatarColorFor(member.name), member.avatar};
    }
    const ConversationEntry &entry = m_inputs.conversation;
    return {entry.title, avatarInitial(entry.title),
            entry.avatarColor.isValid() ? entry.avatarColor : avatarColorFor(entry.title), entry.avatarUrl};
}

// Sends the message centre a changed copy of the entry; m_inputs.conversation itself stays as it
// was. The preview comes from the last visible message, and `message` supplies the time only when
// none is visible.
void ConversationPageState::publishConversationPreview(const ChatMessage &message, const QList<ChatMessage> &visible)
{
    ConversationEntry entry = m_inputs.conversation;
    const ChatMessage *last = visible.isEmpty() ? nullptr : &visible.last();
    entry.pinned = m_pinned;
    entry.preview = last ? conversationPreviewText(*last) : QStringLiteral("暂无消息");
    entry.subtitle = entry.preview;
    const qint64 time = last ? last->timestamp : message.timestamp;
    entry.timeLabel = conversationTimeLabel(time, ui::currentDateTime());
    // The sequence never moves back: with 120 stored, 118 from the message and 119 from the last
    // visible row, it stays 120.
    entry.lastMsgSeq = std::max({entry.lastMsgSeq, message.messageSeq, last ? last->messageSeq : 0});
    if (m_inputs.upsertCallback)
        m_inputs.upsertCallback(entry);
}

void ConversationPageState::handleConversationEvent(const WuKongImEvent &event)
{
    if (m_disposed)
        return;
    const ConversationEntry &entry = m_inputs.conversation;
    if (event.kind == WuKongImEventKind::connection) {
        const WuKongImConnectionPhase phase = m_service->connectionPhase();
        if (phase != m_phase) {
            m_phase = phase;
            update();
            // Messages may have passed while the connection was down, so reaching the connected
            // phase fetches the newer ones.
            if (phase == WuKongImConnectionPhase::connected)
                syncNewerMessages();
        }
        return;
    }
    if (!event.message)
        return;
    const WuKongImMessage &incoming = *event.message;
    if (incoming.contentType == 99) {
        const QString channel = entry.channelId.trimmed();
        // For channel type 1 the sender's id may match instead of the channel id: with this
        // channel "42", a notice on channel "7" sent by "42" still belongs here. For other types
        // only the channel id counts.
        const bool forThis = incoming.channelType == entry.channelType && !channel.isEmpty() &&
                             (incoming.channelId.trimmed() == channel ||
                              (entry.channelType == 1 && incoming.fromUid.trimmed() == channel));
        if (forThis) {
            refreshNewestAfterRecall();
            QPointer<ConversationPageState> self(this);
            // The second read picks up a change that the first one came too early to see.
            // Returning afterwards keeps the notice itself out of the message list.
            QTimer::singleShot(900, this, [self] {
                if (self && !self->m_disposed)
                    self->refreshNewestAfterRecall();
            });
            runConversationChanged();
            return;
        }
    }
    if (incoming.channelId != entry.channelId || incoming.channelType != entry.channelType)
        return;
    if (!m_inputs.repository)
        return;
    const ChatMessage message = m_inputs.repository->chatMessageFromImMessage(incoming);
    // Both questions must be asked before the merge: afterwards the message is already in the
    // model and would no longer count as fresh, and the new row could alter the follow decision.
    const bool fresh = m_model.countFresh({message}) > 0;
    const bool follow = shouldFollowNewest();
    const MergeOutcome outcome = m_model.merge({message}, m_deletedKeys);
    // A repeated delivery that alters nothing stops here, so it neither raises the counter nor
    // triggers another read.
    if (!outcome.changed)
        return;
    m_loadError.reset();
    m_loading = false;
    // Counts only messages the reader is not being scrolled to; jumpToNewest() sets the counter
    // back to zero.
    if (fresh && !follow)
        m_newMessageCount += 1;
    setOldestFromFirst();
    update();
    // A system tip can mean that the group itself changed, so its profile is fetched again without
    // announcing the loading state.
    if (isGroup() && message.type == kLocalSystemTipType)
        loadGroupProfile(true);
    afterConversationRead();
    if (follow && fresh)
        followNewest();
    // These types can arrive without a url; reading the newest messages again gives the row a
    // chance to get it.
    if ((message.type == 2 || message.type == 8) && message.messageSeq > 0 && !message.url)
        refreshNewestAfterRecall();
}

void ConversationPageState::pollNewerMessages()
{
    if (m_disposed)
        return;
    const int status = m_service->connectionStatus();
    // With the local store in use, ticks at these three statuses do nothing. Without it, every
    // tick syncs whatever the status.
    if (usesLocalStore() && (status == 1 || status == 3 || status == 6))
        return;
    syncNewerMessages();
}

// Callers may drop the returned task, since a QCoro task starts at once and runs on by itself. A
// call made during a running load returns without queuing another. `silent` leaves out only the
// first update; the result is still announced.
QCoro::Task<> ConversationPageState::loadGroupProfile(bool silent)
{
    if (!isGroup() || m_groupLoading || !m_inputs.repository)
        co_return;
    m_groupLoading = true;
    if (!silent)
        update();
    QPointer<ConversationPageState> self(this);
    // The shared pointer is copied into the coroutine so that the repository outlives the wait
    // even if the page does not.
    auto repository = m_inputs.repository;
    try {
        const ChatGroup group = co_await fetchGroupDetail(*repository, m_inputs.conversation.channelId);
        if (!alive(self))
            co_return;
        m_group = group;
        m_groupLoading = false;
        update();
        updateConversationFromGroup(group);
    } catch (...) {
        if (!alive(self))
            co_return;
        // A failed load keeps the profile loaded earlier and clears the flag, so a later call can
        // try again.
        m_groupLoading = false;
        update();
    }
}

QCoro::Task<> ConversationPageState::openGroupInfoPanel()
{
    QPointer<ConversationPageState> self(this);
    if (!m_group)
        co_await loadGroupProfile();
    // The wait may have outlived the page. A failed load does not stop the panel from opening, so
    // m_group can still be empty here.
    if (!alive(self))
        co_return;
    if (const auto &show = conversationActionEntryPoints().showGroupInfoPanel)
        show(*this);
}

// Changes this page only; unlike a load, it sends no updated entry to the message centre.
void ConversationPageState::setGroupProfile(const ChatGroup &group)
{
    m_group = group;
    update();
}

// Copies the loaded profile onto the conversation's entry for the message centre. A missing source
// organisation or blank avatar leaves the entry's former value in place.
void ConversationPageState::updateConversationFromGroup(const ChatGroup &group)
{
    ConversationEntry entry = m_inputs.conversation;
    entry.pinned = m_pinned;
    entry.scopeType = group.scopeType;
    if (group.sourceOrgId)
        entry.sourceOrgId = group.sourceOrgId;
    entry.title = group.name;
    const QString avatar = group.avatar.value_or(QString()).trimmed();
    if (!avatar.isEmpty())
        entry.avatarUrl = group.avatar;
    QList<AvatarMemberItem> items;
    if (avatar.isEmpty()) {
        for (const ChatGroupMember &member : group.members) {
            if (member.status != QStringLiteral("ACTIVE"))
                continue;
            items.append({avatarInitial(member.name), avatarColorFor(member.name), member.avatar.value_or(QString())});
            if (items.size() == 9)
                break;
        }
    }
    // Assigned even when empty, so a group that has gained its own picture loses its old member
    // tiles.
    entry.avatarItems = items;
    if (m_inputs.upsertCallback)
        m_inputs.upsertCallback(entry);
}

void ConversationPageState::reconnectFromBanner()
{
    if (!m_service->isSessionReady() || m_phase == WuKongImConnectionPhase::connecting)
        return;
    // Set before the service answers, so the page shows the attempt at once and a second press
    // returns above. A connection event with a different phase replaces it.
    m_phase = WuKongImConnectionPhase::connecting;
    update();
    m_service->connectIm();
}

void ConversationPageState::jumpToNewest()
{
    if (m_newMessageCount > 0) {
        m_newMessageCount = 0;
        update();
    }
    scrollToNewest();
}

QCoro::Task<> ConversationPageState::runConversationChanged()
{
    if (m_inputs.conversationChangedCallback)
        co_await m_inputs.conversationChangedCallback();
}

void ConversationPageState::setOldestFromFirst()
{
    // Row 0 is taken as the oldest message. An empty model keeps the previous sequence.
    if (!m_model.isEmpty())
        m_oldestSequence = m_model.at(0).messageSeq;
}

// Returns to the event loop for about one frame at 60 Hz, so pending layout and paint work can
// run. The page may be disposed during the wait, so callers must check again afterwards.
QCoro::Task<> ConversationPageState::nextFrame()
{
    co_await QCoro::sleepFor(16ms);
}

}  // namespace kestrin::messaging
