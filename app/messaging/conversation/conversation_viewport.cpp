// Where the message list stands: at its end when the conversation opens and while new messages
// arrive near the end, still when the reader is away from it, and in place when older rows are
// inserted above. A scroll generation cancels every automatic move that a newer one replaced.
#include "app/messaging/conversation/conversation_page_state.h"
#include "app/messaging/conversation/message_list_view.h"
#include "app/messaging/messaging_log.h"

#include <QDateTime>
#include <QScopeGuard>

#include <qcoro/qcorotimer.h>

#include <cmath>

namespace kestrin::messaging {

using namespace std::chrono_literals;

namespace {

// The first control point sits on the start and the second at full height, so a move begins fast
// and slows into the end.
QEasingCurve settleCurve()
{
    QEasingCurve curve(QEasingCurve::BezierSpline);
    curve.addCubicBezierSegment(QPointF(0, 0), QPointF(0.58, 1), QPointF(1, 1));
    return curve;
}

}  // namespace

// A deleted timer goes with the next return to the event loop, and clearing the list at once keeps
// later calls from touching its pointer. The generation check in the timer's handler covers a
// timeout that still gets through.
void ConversationPageState::cancelSettleTimers()
{
    for (QTimer *timer : std::as_const(m_settleTimers))
        timer->deleteLater();
    m_settleTimers.clear();
}

// Taking a number makes every move that holds an older one stop at its next check, and drops the
// timers that have not fired yet. A coroutine that should belong to the same move is handed this
// number instead of calling here again.
qint64 ConversationPageState::nextScrollGeneration()
{
    cancelSettleTimers();
    return ++m_scrollGeneration;
}

// A list that is not attached or has no position yet counts as being at the end, so a page that is
// still being laid out follows new messages.
bool ConversationPageState::isNearListEnd() const
{
    if (!m_list || !m_list->hasPosition())
        return true;
    return m_list->distanceFromEnd() <= kFollowDistance;
}

// The suppression window wins over the position: until it has passed, even a list standing exactly
// at its end is not followed.
bool ConversationPageState::shouldFollowNewest() const
{
    if (QDateTime::currentMSecsSinceEpoch() < m_followSuppressedUntil)
        return false;
    return isNearListEnd();
}

void ConversationPageState::suppressFollowNewest()
{
    m_followSuppressedUntil = QDateTime::currentMSecsSinceEpoch() + kFollowSuppressMs;
}

// The sequence numbers are those of the first and last message in display order, or 0 for an empty
// model. The arg calls apply to the literal before the tag is joined, so a percent sign in the tag
// stays as it is.
void ConversationPageState::logViewport(const QString &tag) const
{
    const auto one = [](double value) { return QString::number(value, 'f', 1); };
    if (!m_list || !m_list->hasPosition()) {
        writeMessagingLine(tag + QStringLiteral(": scroll unattached messages=%1").arg(m_model.count()));
        return;
    }
    writeMessagingLine(tag + QStringLiteral(": messages=%1 minSeq=%2 maxSeq=%3 offset=%4 maxExtent=%5 viewport=%6")
                                 .arg(m_model.count())
                                 .arg(m_model.isEmpty() ? 0 : m_model.at(0).messageSeq)
                                 .arg(m_model.isEmpty() ? 0 : m_model.messages().last().messageSeq)
                                 .arg(one(m_list->offset()), one(m_list->maxExtent()), one(m_list->viewportHeight())));
}

// Without a generation this starts a move of its own and cancels the running ones; with one it
// joins the caller's move. The number is taken before the first wait, so the order of calls
// decides which move wins.
QCoro::Task<> ConversationPageState::scrollToNewest(bool animate, int attempts, std::optional<qint64> generation)
{
    QPointer<ConversationPageState> self(this);
    ++m_runningSettles;
    // The guard runs on each way out of the coroutine, and goes through the QPointer because the
    // page may be deleted while the coroutine waits.
    const auto counted = qScopeGuard([self] {
        if (self)
            --self->m_runningSettles;
    });
    const qint64 g = generation ? *generation : nextScrollGeneration();
    co_await nextFrame();
    if (!alive(self) || g != m_scrollGeneration)
        co_return;
    co_await settleAtEnd(animate, g, attempts);
}

// Moves to the end again and again, because the extent can still change while rows are being laid
// out. It stops early once the end has held still for two rounds in a row, and otherwise after the
// given number of attempts. Without a generation, newer moves do not cancel it; only the end of
// the page does.
QCoro::Task<> ConversationPageState::settleAtEnd(bool animate, std::optional<qint64> generation, int attempts)
{
    QPointer<ConversationPageState> self(this);
    ++m_runningSettles;
    const auto counted = qScopeGuard([self] {
        if (self)
            --self->m_runningSettles;
    });
    const auto current = [&] { return alive(self) && (!generation || *generation == m_scrollGeneration); };
    int stableCount = 0;
    std::optional<double> previousEnd;
    for (int j = 0; j < attempts; ++j) {
        if (!current())
            co_return;
        co_await nextFrame();
        if (!current())
            co_return;
        // The waits grow by 60 ms a round: 40, 100, 160 and so on, which makes 2000 ms in all for
        // 8 full rounds. A round that finds no position uses up an attempt too.
        const auto pause = std::chrono::milliseconds(40 + 60 * j);
        if (!m_list || !m_list->hasPosition()) {
            co_await QCoro::sleepFor(pause);
            continue;
        }
        // The end is read afresh each round, since a value from before a wait may be out of date.
        const double end = m_list->maxExtent();
        if (std::abs(end - m_list->offset()) > 2) {
            if (animate) {
                const int duration = j == 0 ? 220 : 140;
                m_list->animateTo(end, duration, settleCurve());
                // The animation is given its full duration before the offset is measured, or the
                // round would compare a position on the way. The list can go away during this
                // wait, so it is checked again.
                co_await QCoro::sleepFor(std::chrono::milliseconds(duration));
                if (!current() || !m_list)
                    co_return;
            } else {
                m_list->jumpTo(end);
            }
        }
        const double nowEnd = m_list->maxExtent();
        // A round is stable when the list stands within 2 of the end and the end moved by at most
        // 1 since the round before. The first round has nothing to compare with, so stopping early
        // takes at least three rounds, and a call with 2 attempts runs through to the closing
        // move.
        const bool stable = std::abs(nowEnd - m_list->offset()) <= 2 && previousEnd && std::abs(nowEnd - *previousEnd) <= 1;
        stableCount = stable ? stableCount + 1 : 0;
        if (stableCount >= 2)
            co_return;
        previousEnd = nowEnd;
        co_await QCoro::sleepFor(pause);
    }
    // The last pause may have let the end move once more, so one closing move is made without
    // checking its result.
    if (current() && m_list && m_list->hasPosition()) {
        if (animate)
            m_list->animateTo(m_list->maxExtent(), 120, settleCurve());
        else
            m_list->jumpTo(m_list->maxExtent());
    }
}

// Desktop jumps after one frame and then settles for two rounds without animation; elsewhere the
// move is animated with up to 8 rounds. The nested calls raise m_runningSettles as well, so the
// counter can stand above one for a single move.
QCoro::Task<> ConversationPageState::followNewest(std::optional<qint64> generation)
{
    QPointer<ConversationPageState> self(this);
    ++m_runningSettles;
    const auto counted = qScopeGuard([self] {
        if (self)
            --self->m_runningSettles;
    });
    const qint64 g = generation ? *generation : nextScrollGeneration();
    if (!m_inputs.desktop) {
        // Passing g on matters: without it the nested call would take a new generation.
        co_await scrollToNewest(true, 8, g);
        co_return;
    }
    co_await nextFrame();
    if (!alive(self) || g != m_scrollGeneration || !m_list || !m_list->hasPosition())
        co_return;
    if (m_list->distanceFromEnd() > 0.5)
        m_list->jumpTo(m_list->maxExtent());
    co_await settleAtEnd(false, g, 2);
}

// Pins the list to its end over two frames without pauses or animation. It takes no generation and
// is not counted in m_runningSettles.
QCoro::Task<> ConversationPageState::holdAtEnd(std::optional<qint64> generation)
{
    QPointer<ConversationPageState> self(this);
    for (int i = 0; i < 2; ++i) {
        co_await nextFrame();
        if (!alive(self) || (generation && *generation != m_scrollGeneration) || !m_list || !m_list->hasPosition())
            co_return;
        if (m_list->distanceFromEnd() > 0.5)
            m_list->jumpTo(m_list->maxExtent());
    }
}

// Runs once the first messages are there, and m_positioning keeps a second call out while the
// first one waits. A restored page waits for its gate and is held at the end; a fresh one is
// settled and gets the later timer rounds too.
QCoro::Task<> ConversationPageState::positionInitialViewport()
{
    QPointer<ConversationPageState> self(this);
    if (!alive(self) || m_loading || m_ready || m_positioning || m_model.isEmpty())
        co_return;
    m_positioning = true;
    // Kept in a local, because the member can change during the waits and is cleared below before
    // the last test.
    const bool restored = m_restoredOnDesktop;
    // Switching chats deletes the page during any of the waits below.
    const auto stillShown = [&] {
        if (alive(self))
            return true;
        // The page object can still exist after it stopped being alive, and then the flag must not
        // stay set.
        if (self)
            m_positioning = false;
        return false;
    };
    if (restored) {
        co_await waitForRestoreGate();
        if (!stillShown())
            co_return;
    }
    logViewport(QStringLiteral("initial viewport before positioning"));
    if (restored) {
        co_await holdAtEnd(m_restoreGeneration);
    } else {
        co_await nextFrame();
        if (!stillShown())
            co_return;
        co_await settleAtEnd(false, std::nullopt, 2);
    }
    if (!self)
        co_return;
    m_positioning = false;
    if (m_disposed)
        co_return;
    logViewport(QStringLiteral("initial viewport after positioning"));
    // The timers started below do nothing unless m_ready is set, so it comes first.
    m_ready = true;
    m_restoredOnDesktop = false;
    m_restoreGeneration.reset();
    m_restoreGatePending = false;
    update();
    if (!restored)
        scheduleViewportSettle();
}

// The rounds catch rows that change height late. All four timers share one generation, so a single
// newer move or a scroll by the user ends them together.
void ConversationPageState::scheduleViewportSettle()
{
    const qint64 g = nextScrollGeneration();
    for (const int delay : {120, 320, 700, 1200}) {
        auto *timer = new QTimer(this);
        timer->setSingleShot(true);
        connect(timer, &QTimer::timeout, this, [this, g, delay, timer] {
            // The timer leaves the list before it is deleted, so cancelSettleTimers never meets a
            // dangling pointer.
            m_settleTimers.removeOne(timer);
            timer->deleteLater();
            if (m_disposed || g != m_scrollGeneration || !m_ready || m_model.isEmpty())
                return;
            QPointer<ConversationPageState> self(this);
            // The values are parameters, not captures: parameters are kept in the coroutine's
            // frame, while captures would go with the temporary lambda at the first wait.
            [](QPointer<ConversationPageState> page, qint64 generation, int delayMs) -> QCoro::Task<> {
                co_await page->settleAtEnd(false, generation, 8);
                if (page && !page->m_disposed)
                    page->logViewport(QStringLiteral("initial viewport settle+%1").arg(delayMs));
            }(self, g, delay);
        });
        m_settleTimers.append(timer);
        timer->start(delay);
    }
}

// Returns by how much the model grew, not the size of the page: 30 older messages of which 2 are
// already held give 28.
int ConversationPageState::prependOlderMessages(const QList<ChatMessage> &older, bool hasMore, bool loadingOlder,
                                                std::optional<qint64> oldest)
{
    const int before = m_model.count();
    // The first message in view and where it stands: it is put back there once the rows are in.
    std::optional<std::pair<QString, int>> anchor;
    if (m_list && m_list->hasPosition() && !m_model.isEmpty()) {
        // A negative index means the load-earlier row is on top, so the first message, one row
        // below, serves as the anchor.
        int row = m_list->firstVisibleRow();
        int index = m_model.messageIndexOfRow(row);
        if (index < 0) {
            ++row;
            index = 0;
        }
        // The message is remembered by its identity key, since its row number shifts when rows go
        // in above it.
        if (row < m_model.rowCount())
            anchor = std::make_pair(messageIdentityKey(m_model.at(index)), m_list->visualRect(row).top());
    }
    m_model.merge(older, m_deletedKeys);
    m_model.setHasMore(hasMore);
    m_model.setLoadingOlder(loadingOlder);
    if (oldest)
        m_oldestSequence = *oldest;
    else
        setOldestFromFirst();
    update();
    if (anchor && m_list) {
        // The row is looked up after both the merge and setHasMore, so added messages and a
        // vanished load-earlier row are already counted in.
        const int index = m_model.indexOfIdentityKey(anchor->first);
        if (index >= 0)
            m_list->placeRowAt(m_model.rowOfMessage(index), anchor->second);
    }
    return m_model.count() - before;
}

void ConversationPageState::applyIncomingMessages(const QList<ChatMessage> &batch, std::optional<qint64> generation,
                                                  bool includeUpdates)
{
    if (m_disposed || batch.isEmpty())
        return;
    const MergeOutcome outcome = m_model.merge(batch, m_deletedKeys, !includeUpdates);
    if (!outcome.changed)
        return;
    setOldestFromFirst();
    update();
    // A batch that only updates messages already held redraws the page but does not move the list.
    if (outcome.fresh > 0)
        followNewest(generation);
}

void ConversationPageState::handleListScroll(bool userScrolling, bool towardOlder)
{
    if (m_disposed || !m_list)
        return;
    // Only the user's scrolling ends the automatic moves. The jumps of those moves scroll the list
    // as well, and would cancel themselves if they counted.
    if (userScrolling && m_list->hasPosition()) {
        cancelSettleTimers();
        ++m_scrollGeneration;
    }
    if (userScrolling && towardOlder && m_ready && !m_loading && !m_model.loadingOlder() && m_model.hasMore() &&
        m_oldestSequence > 1 && m_list->hasPosition() && m_list->offset() <= kOlderLoadDistance)
        loadOlderMessages();
    // This applies to automatic scrolling too, so the counter is cleared however the list came
    // near its end.
    if (m_newMessageCount != 0 && isNearListEnd()) {
        m_newMessageCount = 0;
        update();
    }
}

// An empty model stores nothing, and a list without a position is stored as standing at the end.
// With an extent of 5000, an offset of 4920 leaves 80 and counts as at the end, while 4900 leaves
// 100 and does not.
void ConversationPageState::saveConversationSnapshot()
{
    if (m_model.isEmpty())
        return;
    double offset = 0;
    double distance = 0;
    bool atEnd = true;
    if (m_list && m_list->hasPosition()) {
        offset = m_list->offset();
        distance = std::max(0.0, m_list->maxExtent() - offset);
        atEnd = distance <= 96;
    }
    const ConversationEntry &entry = m_inputs.conversation;
    ConversationSnapshotCache::instance().put(entry.channelId, entry.channelType, m_inputs.mediaScopeKey,
                                              m_model.messages(), m_model.hasMore(), offset, distance, atEnd);
}

// Tries up to five times until the list has a position, and then moves once. The snapshot is taken
// by value, as the coroutine outlives the call.
QCoro::Task<> ConversationPageState::restoreScrollOffset(ConversationSnapshot snapshot)
{
    QPointer<ConversationPageState> self(this);
    for (int attempt = 0; attempt < 5; ++attempt) {
        co_await nextFrame();
        if (!alive(self))
            co_return;
        if (m_list && m_list->hasPosition()) {
            // The place is measured from the end, so it holds when the extent differs from the
            // saved one: a distance of 400 gives 2600 for an extent of 3000, and 0 for an extent
            // of 300.
            const double target = snapshot.atEnd ? m_list->maxExtent()
                                                 : std::clamp(m_list->maxExtent() - snapshot.distanceFromEnd, 0.0,
                                                              m_list->maxExtent());
            if (std::abs(m_list->offset() - target) > 0.5)
                m_list->jumpTo(target);
            co_return;
        }
        co_await QCoro::sleepFor(16ms);
    }
}

}  // namespace kestrin::messaging
