// How a conversation's messages arrive: the opening, the first page, newer and older pages, the
// read mark, and bringing one message into view.
#include "app/backend/api_exception.h"
#include "app/messaging/conversation/conversation_page_state.h"
#include "app/messaging/conversation/message_list_view.h"
#include "app/messaging/conversation_history.h"
#include "app/messaging/im_connection_service.h"
#include "app/messaging/messaging_changes.h"
#include "app/messaging/messaging_log.h"

#include <QSettings>

#include <qcoro/qcorotimer.h>

#include <algorithm>

namespace kestrin::messaging {

using namespace std::chrono_literals;

namespace {

// An absent sequence appears as 0 in the log lines.
QString optionalSeqText(const std::optional<qint64> &seq)
{
    return QString::number(seq.value_or(0));
}

// Starts fast and slows towards the end. The last point has to be (1, 1), where the animation is
// complete.
QEasingCurve revealCurve()
{
    QEasingCurve curve(QEasingCurve::BezierSpline);
    curve.addCubicBezierSegment(QPointF(0.215, 0.61), QPointF(0.355, 1.0), QPointF(1, 1));
    return curve;
}

}  // namespace

// Callers use direction 0 with start 0 for the newest page, direction 0 with a sequence for the
// page going back from it, and direction 1 for messages from a sequence onwards. A missing
// repository throws, so the calls sit inside try blocks.
QCoro::Task<MessagePage> ConversationPageState::loadPage(int direction, int limit, qint64 startSeq)
{
    auto repository = m_inputs.repository;
    if (!repository)
        throw backend::sessionUnavailableError();
    // The entry and the ledger are held in locals, so the code after the wait reads no field of
    // the page.
    const ConversationEntry entry = m_inputs.conversation;
    const std::shared_ptr<backend::ChangeLedger> changes = repository->apiClient().changes();
    // Taken before the request goes out, because settle is told when the read began and not when
    // its answer came.
    const quint64 begunAt = changes->readBegins();
    MessagePage page = co_await loadMessagePage(*m_service, *repository, m_inputs.desktop, entry.channelId,
                                                entry.channelType, direction, limit, startSeq);
    // A recall whose answer was lost ends with any later read that shows its message, whatever the
    // page: the conversation opened again, scrolled back to it, or a reload.
    for (const ChatMessage &message : std::as_const(page.messages))
        if (message.messageSeq > 0)
            changes->settle(recallChangeKey(entry.channelId, entry.channelType, message.messageSeq), begunAt);
    co_return page;
}

// With dropDeleted the rows the user deleted locally are left out here. Without it they stay in
// the result, and the receiver has to deal with them. No repository means an empty list.
QList<ChatMessage> ConversationPageState::toChatMessages(const QList<WuKongImMessage> &rows, bool dropDeleted) const
{
    QList<ChatMessage> messages;
    if (!m_inputs.repository)
        return messages;
    for (const WuKongImMessage &row : rows) {
        ChatMessage message = m_inputs.repository->chatMessageFromImMessage(row);
        if (!dropDeleted || !isLocallyDeleted(message, m_deletedKeys))
            messages.append(message);
    }
    return messages;
}

// The stored list is kept per user, channel type and channel. Keys are trimmed and blank ones
// skipped, so a damaged entry cannot match a message.
void ConversationPageState::loadLocallyDeletedKeys()
{
    const ConversationEntry &entry = m_inputs.conversation;
    const QStringList stored =
        QSettings().value(deletionKey(m_inputs.currentUserId, entry.channelType, entry.channelId)).toStringList();
    m_deletedKeys.clear();
    for (const QString &key : stored)
        if (!key.trimmed().isEmpty())
            m_deletedKeys.insert(key.trimmed());
}

void ConversationPageState::completeRestoreGate()
{
    m_restoreGatePending = false;
}

// Polls every 8 ms until the gate opens. It also returns when the page has gone away, so a caller
// must check that for itself before going on.
QCoro::Task<> ConversationPageState::waitForRestoreGate()
{
    QPointer<ConversationPageState> self(this);
    // The page is tested first, so the flag is not read from an object that was destroyed during
    // the sleep.
    while (alive(self) && m_restoreGatePending)
        co_await QCoro::sleepFor(8ms);
}

// Tries the cheapest source first: messages still held in the model, then the local store, then
// the first page from the server. The first two show something at once and catch up afterwards
// through syncAfterRestore, which is started without waiting for it.
QCoro::Task<> ConversationPageState::openOrRestoreConversation(std::optional<qint64> generation, bool restored)
{
    QPointer<ConversationPageState> self(this);
    loadLocallyDeletedKeys();
    if (restored && !m_model.isEmpty()) {
        // Messages deleted locally since the model was filled are taken out. The oldest sequence
        // must then be read again, because loadOlderMessages pages back from it.
        if (m_model.removeHidden(m_deletedKeys)) {
            m_oldestSequence = m_model.isEmpty() ? 0 : m_model.at(0).messageSeq;
            update();
        }
        completeRestoreGate();
        syncAfterRestore(generation.value_or(m_scrollGeneration));
        co_return;
    }
    if (usesLocalStore()) {
        const ConversationEntry entry = m_inputs.conversation;
        const QList<WuKongImMessage> rows = co_await readRecentLocalMessages(*m_service, entry.channelId, entry.channelType);
        if (!alive(self))
            co_return;
        const QList<ChatMessage> messages = toChatMessages(rows, true);
        if (!messages.isEmpty()) {
            m_model.replaceAll(messages, m_deletedKeys);
            const qint64 first = m_model.isEmpty() ? 0 : m_model.at(0).messageSeq;
            // Sequence 1 is the start of a conversation. A first row at 37 leaves older messages
            // to load, while 1 or 0 leaves none.
            m_model.setHasMore(first > 1);
            m_oldestSequence = first;
            m_loading = false;
            // The page stays hidden until its viewport is positioned. The restored flag makes it
            // wait behind a blank layer instead of the panel with the entering text.
            m_ready = false;
            m_restoredOnDesktop = true;
            update();
            m_restoreGeneration = nextScrollGeneration();
            syncAfterRestore(*m_restoreGeneration);
            co_return;
        }
    }
    // Reached without a local store, and also when the store holds no row that is still shown.
    co_await loadInitialMessages();
}

// Also serves as the retry action of the page's error panel and error banner, which is why it
// first clears the old error and both progress flags.
QCoro::Task<> ConversationPageState::loadInitialMessages()
{
    QPointer<ConversationPageState> self(this);
    m_loading = true;
    m_ready = false;
    m_loadError.reset();
    update();
    const ConversationEntry &entry = m_inputs.conversation;
    writeMessagingLine(QStringLiteral("initial load start: channel=%1 type=%2 snapshotLastSeq=%3 snapshotReadSeq=%4")
                           .arg(entry.channelId)
                           .arg(entry.channelType)
                           .arg(entry.lastMsgSeq)
                           .arg(entry.readToMsgSeq));
    try {
        const MessagePage page = co_await loadPage(0, m_inputs.desktop ? 10 : 20, 0);
        if (!alive(self))
            co_return;
        m_model.replaceAll(page.messages, m_deletedKeys);
        m_model.setHasMore(page.more);
        // The page's own lowest sequence is preferred to the first shown row, because replaceAll
        // is also given the deleted keys. If 81 to 100 arrive and 81 was deleted locally, paging
        // back must still go on from 81 and not from 82.
        m_oldestSequence = page.minSeq ? *page.minSeq : (m_model.isEmpty() ? 0 : m_model.at(0).messageSeq);
        m_loading = false;
        // An empty conversation has no viewport to position, so it is ready at once. Otherwise
        // ready stays false, and the page schedules the positioning when it refreshes.
        if (m_model.isEmpty())
            m_ready = true;
        update();
        writeMessagingLine(QStringLiteral("initial load fetched: count=%1 minSeq=%2 maxSeq=%3 hasMore=%4 currentLastSeq=%5")
                               .arg(page.messages.size())
                               .arg(optionalSeqText(page.minSeq), optionalSeqText(page.maxSeq))
                               .arg(page.more ? QStringLiteral("true") : QStringLiteral("false"))
                               .arg(m_model.isEmpty() ? 0 : m_model.messages().last().messageSeq));
        // Runs on its own, so the first page shows without waiting for it. The newer messages come
        // before the read mark, which then covers them as well.
        [](QPointer<ConversationPageState> page) -> QCoro::Task<> {
            co_await page->syncInitialNewer();
            if (page && !page->m_disposed)
                co_await page->afterConversationRead();
        }(self);
    } catch (...) {
        if (!alive(self))
            co_return;
        m_loading = false;
        // Ready is set on failure too. Otherwise messages that are already there would stay
        // hidden, and the error could not show above them.
        m_ready = true;
        m_loadError = sendFailureText(std::current_exception(), QStringLiteral("消息加载失败"));
        update();
    }
}

// Closes the gap between the first page and now: with 120 as the last shown sequence it asks for
// up to 50 messages from 121 on. A failure is swallowed, since the first page is already on
// screen.
QCoro::Task<> ConversationPageState::syncInitialNewer()
{
    QPointer<ConversationPageState> self(this);
    if (!alive(self) || m_model.isEmpty())
        co_return;
    try {
        const qint64 lastSeq = m_model.messages().last().messageSeq;
        writeMessagingLine(QStringLiteral("initial newer sync start: startSeq=%1 currentLastSeq=%2").arg(lastSeq + 1).arg(lastSeq));
        const MessagePage page = co_await loadPage(1, 50, lastSeq + 1);
        if (!alive(self))
            co_return;
        writeMessagingLine(QStringLiteral("initial newer sync fetched: count=%1 minSeq=%2 maxSeq=%3")
                               .arg(page.messages.size())
                               .arg(optionalSeqText(page.minSeq), optionalSeqText(page.maxSeq)));
        if (page.messages.isEmpty())
            co_return;
        if (m_model.merge(page.messages, m_deletedKeys).changed)
            update();
        writeMessagingLine(QStringLiteral("initial newer sync merged: currentLastSeq=%1")
                               .arg(m_model.isEmpty() ? 0 : m_model.messages().last().messageSeq));
    } catch (...) {
    }
}

// Returns true when the shown messages changed, whether through newer ones or through the reload
// of the newest page. Failures and skipped calls both return false.
QCoro::Task<bool> ConversationPageState::syncNewerMessages()
{
    QPointer<ConversationPageState> self(this);
    if (m_loading || m_model.isEmpty() || m_disposed)
        co_return false;
    try {
        // Decided before the load, while the scroll position still tells what the user was looking
        // at. After the merge the list is longer and the answer could differ.
        const bool follow = shouldFollowNewest();
        const qint64 latest = latestSequence(m_model.messages());
        const MessagePage page = co_await loadPage(1, 50, latest + 1);
        if (!alive(self))
            co_return false;
        if (page.messages.isEmpty()) {
            // Nothing newer does not mean nothing changed: a shown message may have been altered,
            // and a read past the last sequence cannot reveal that. Without a local store the
            // newest page is therefore read again.
            if (!usesLocalStore())
                co_return co_await reloadLatestMessages(follow);
            co_return false;
        }
        const MergeOutcome outcome = m_model.merge(page.messages, m_deletedKeys);
        if (!outcome.changed)
            co_return false;
        // Counted for the jump button when the user has scrolled away. When the list follows the
        // newest message, the arrivals come into view and need no count.
        if (!follow && outcome.fresh > 0)
            m_newMessageCount += outcome.fresh;
        update();
        if (follow && outcome.fresh > 0)
            followNewest();
        co_await afterConversationRead();
        co_return true;
    } catch (...) {
        co_return false;
    }
}

// Merges the newest 20 messages instead of replacing the model, so older pages the user has
// already loaded stay in place. An unchanged merge returns false and causes no refresh.
QCoro::Task<bool> ConversationPageState::reloadLatestMessages(bool follow, std::optional<qint64> generation)
{
    QPointer<ConversationPageState> self(this);
    try {
        const MessagePage page = co_await loadPage(0, 20, 0);
        if (!alive(self) || page.messages.isEmpty())
            co_return false;
        const MergeOutcome outcome = m_model.merge(page.messages, m_deletedKeys);
        if (!outcome.changed)
            co_return false;
        if (!follow && outcome.fresh > 0)
            m_newMessageCount += outcome.fresh;
        update();
        if (follow && outcome.fresh > 0)
            followNewest(generation);
        co_return true;
    } catch (...) {
        co_return false;
    }
}

// Brings restored messages up to date in two steps: the local store is read again, then the server
// is asked if the result may still be behind. Its last act is to open the restore gate and mark
// the conversation read.
QCoro::Task<> ConversationPageState::syncAfterRestore(qint64 generation)
{
    QPointer<ConversationPageState> self(this);
    try {
        if (alive(self) && !m_model.isEmpty()) {
            const ConversationEntry entry = m_inputs.conversation;
            if (usesLocalStore()) {
                const QList<WuKongImMessage> rows =
                    co_await readRecentLocalMessages(*m_service, entry.channelId, entry.channelType);
                if (!alive(self))
                    co_return;
                applyIncomingMessages(toChatMessages(rows, false), generation, false);
            }
            const int status = m_service->connectionStatus();
            const bool connected = status == 1 || status == 3 || status == 6;
            const qint64 latest = latestSequence(m_model.messages());
            // With a connected local store the server is skipped once the rows reach the
            // conversation's last sequence. If that is 120 and the rows end at 118, messages from
            // 119 on are requested; if they end at 120, nothing is.
            if (!usesLocalStore() || !connected || latest < entry.lastMsgSeq) {
                const MessagePage page = co_await loadPage(1, 50, latest + 1);
                if (!alive(self))
                    co_return;
                if (!page.messages.isEmpty())
                    applyIncomingMessages(page.messages, generation);
                else
                    co_await reloadLatestMessages(true, generation);
            }
        }
    } catch (...) {
    }
    // A disposed page may still have its gate opened, but a destroyed one must not be touched, so
    // the bare pointer is tested here.
    if (!self)
        co_return;
    // Opened after a failure as well, or waitForRestoreGate would go on polling for as long as the
    // page lives.
    completeRestoreGate();
    if (alive(self))
        co_await afterConversationRead();
}

// Returns whether messages were added in front. findMessageLoadingOlder stops its search on false,
// so a busy, failed or finished load ends it.
QCoro::Task<bool> ConversationPageState::loadOlderMessages()
{
    QPointer<ConversationPageState> self(this);
    if (m_disposed || m_model.loadingOlder() || !m_model.hasMore() || m_oldestSequence <= 1)
        co_return false;
    // Set before the first wait, so a second call made during this load is turned away by the
    // check above.
    m_model.setLoadingOlder(true);
    update();
    bool applied = false;
    int limit = 20;
    try {
        if (usesLocalStore()) {
            const ConversationEntry entry = m_inputs.conversation;
            const QList<WuKongImMessage> rows =
                co_await readOlderLocalMessages(*m_service, m_oldestSequence, entry.channelId, entry.channelType);
            if (!alive(self))
                co_return applied;
            const QList<ChatMessage> older = toChatMessages(rows, true);
            if (!older.isEmpty()) {
                qint64 newOldest = m_oldestSequence;
                // Rows without a positive sequence have no place in the server's order and must
                // not pull the oldest sequence down to 0.
                for (const ChatMessage &message : older)
                    if (message.messageSeq > 0)
                        newOldest = std::min(newOldest, message.messageSeq);
                const bool more = newOldest > 1;
                // A short local batch is topped up from the server. Twelve local rows with history
                // left keep the loading state on, and the limit below becomes 20 - 12 = 8.
                const bool keepLoading = more && older.size() < 20;
                applied = prependOlderMessages(older, more, keepLoading, newOldest) > 0;
                if (!keepLoading)
                    co_return applied;
                co_await nextFrame();
                if (!alive(self))
                    co_return applied;
                limit = 20 - int(older.size());
            }
        }
        const MessagePage page = co_await loadPage(0, limit, m_oldestSequence - 1);
        if (!alive(self))
            co_return applied;
        if (page.messages.isEmpty()) {
            // An empty page marks the start of the history, so later calls stop at the first
            // check. Local rows added before it still count as success.
            m_model.setHasMore(false);
            m_model.setLoadingOlder(false);
            update();
            co_return applied;
        }
        const int added = prependOlderMessages(page.messages, page.more, false, page.minSeq);
        co_return applied || added >= 1;
    } catch (...) {
        if (!alive(self))
            co_return applied;
        // Cleared on failure too, or no later attempt would get past the first check. hasMore
        // keeps its value, so scrolling up can try again.
        m_model.setLoadingOlder(false);
        // If local rows were already added, the user got something for the scroll and no error is
        // shown.
        if (!applied)
            m_loadError = sendFailureText(std::current_exception(), QStringLiteral("加载历史消息失败"));
        update();
        co_return applied;
    }
}

// Sends the highest sequence in the model, so everything shown up to it counts as read. A failure
// is ignored; the next call sends the then latest sequence again.
QCoro::Task<> ConversationPageState::markLatestRead()
{
    const qint64 latest = latestSequence(m_model.messages());
    auto repository = m_inputs.repository;
    if (m_model.isEmpty() || latest <= 0 || !repository)
        co_return;
    try {
        co_await repository->markConversationRead(m_inputs.conversation.channelId, m_inputs.conversation.channelType,
                                                  latest);
    } catch (...) {
    }
}

// The change callback runs even if marking failed, because markLatestRead keeps its errors to
// itself. The callback's own errors are dropped as well.
QCoro::Task<> ConversationPageState::afterConversationRead()
{
    QPointer<ConversationPageState> self(this);
    co_await markLatestRead();
    if (!alive(self))
        co_return;
    try {
        co_await runConversationChanged();
    } catch (...) {
    }
}

// A message without a positive sequence is found again by its client number after a sync, which
// may have brought the server's copy of it.
QCoro::Task<std::optional<ChatMessage>> ConversationPageState::resolveRecallTarget(ChatMessage message)
{
    QPointer<ConversationPageState> self(this);
    if (message.messageSeq > 0)
        co_return message;
    const QString client = message.clientMsgNo.trimmed();
    // A blank number would match any other message that has none, so the search is given up.
    if (client.isEmpty())
        co_return std::nullopt;
    co_await syncNewerMessages();
    if (!alive(self))
        co_return std::nullopt;
    for (const ChatMessage &shown : m_model.messages())
        if (shown.clientMsgNo.trimmed() == client)
            co_return shown;
    co_return std::nullopt;
}

// An exact scroll needs a measured row, and rows far away may not be measured yet. Up to five
// attempts, after waits of 60, 120, 180, 240 and 300 ms, scroll to estimated places so that the
// row gets measured on the way.
QCoro::Task<bool> ConversationPageState::revealMessage(QString identityKey)
{
    QPointer<ConversationPageState> self(this);
    const int index = m_model.indexOfIdentityKey(identityKey);
    for (int attempt = 0; attempt < 5; ++attempt) {
        co_await QCoro::sleepFor(std::chrono::milliseconds((attempt + 1) * 60));
        if (!alive(self))
            co_return false;
        // Looked up again on each attempt, because messages may have been added or removed during
        // the wait.
        const int current = m_model.indexOfIdentityKey(identityKey);
        if (m_list && current >= 0 && m_list->isRowMeasured(m_model.rowOfMessage(current))) {
            m_list->animateTo(m_list->offsetToReveal(m_model.rowOfMessage(current), 0.18), 280, revealCurve());
            // Rows measured on the way may have moved it: once there, it is put exactly in place.
            [](QPointer<ConversationPageState> page, QString key) -> QCoro::Task<> {
                // The scroll above takes 280 ms, so at 300 ms it has ended and the row's place can
                // be checked.
                co_await QCoro::sleepFor(300ms);
                if (!page || page->m_disposed || !page->m_list)
                    co_return;
                const int index = page->m_model.indexOfIdentityKey(key);
                if (index >= 0 && !page->m_list->isRowVisible(page->m_model.rowOfMessage(index)))
                    page->m_list->jumpTo(page->m_list->offsetToReveal(page->m_model.rowOfMessage(index), 0.18));
            }(self, identityKey);
            co_return true;
        }
        bool moved = false;
        if (m_list && m_list->hasPosition() && index >= 0 && m_list->maxExtent() > 0) {
            // Estimates the place from the message's share of the list. Index 30 of 61 messages
            // gives 0.5, which is 3000 in an extent of 6000. With a viewport of 800 the attempts
            // aim at 3000, 2280, 1560, 840 and 0.
            const double fraction = m_model.count() >= 2 ? double(index) / double(m_model.count() - 1) : 0.0;
            const double base = m_list->maxExtent() * fraction;
            const double viewport = m_list->viewportHeight();
            const double candidates[] = {base, base - 0.9 * viewport, base - 1.8 * viewport, base - 2.7 * viewport, 0};
            const double target = std::max(0.0, candidates[attempt]);
            // A target less than 8 px away would bring no new rows into view, so it does not count
            // as a move.
            if (std::abs(m_list->offset() - target) >= 8) {
                m_list->animateTo(target, 220, revealCurve());
                moved = true;
            }
        }
        if (!moved && attempt == 4 && m_list && m_list->hasPosition())
            m_list->animateTo(0, 220, revealCurve());
    }
    co_return false;
}

// Returns true once the server's present state of the recalled message has been read, or when
// there is nothing further back to read. False means that could not be established.
QCoro::Task<bool> ConversationPageState::refreshNewestAfterRecall(qint64 recalledSeq)
{
    QPointer<ConversationPageState> self(this);
    co_await QCoro::sleepFor(400ms);
    if (!alive(self))
        co_return false;
    try {
        const MessagePage page = co_await loadPage(0, 20, 0);
        if (!alive(self))
            co_return false;
        if (!page.messages.isEmpty() && m_model.merge(page.messages, m_deletedKeys).changed)
            update();
        // The newest page covers the recalled message if it reaches back to its sequence or
        // beyond. A page from 90 to 110 covers 95 but not 40, which is then read by itself.
        const auto reaches = [recalledSeq](const ChatMessage &message) {
            return message.messageSeq > 0 && message.messageSeq <= recalledSeq;
        };
        if (recalledSeq <= 0 || !page.more || std::any_of(page.messages.cbegin(), page.messages.cend(), reaches))
            co_return true;
        // Further back than the newest page: the message itself is read.
        const MessagePage recalled = co_await loadPage(1, 1, recalledSeq);
        if (!alive(self))
            co_return false;
        if (!recalled.messages.isEmpty() && m_model.merge(recalled.messages, m_deletedKeys).changed)
            update();
        // The read starts at the sequence and may return a later message if that one no longer
        // exists, so an exact match is required.
        co_return std::any_of(recalled.messages.cbegin(), recalled.messages.cend(),
                              [recalledSeq](const ChatMessage &message) { return message.messageSeq == recalledSeq; });
    } catch (...) {
        co_return false;
    }
}

}  // namespace kestrin::messaging
