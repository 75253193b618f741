/*
 * Holds the message centre's data for one account and space, loads it from the server and tells
 * listeners what changed. Methods alter m_data through applyCentreState, which compares before and
 * after, emits centreChanged and publishes the counts. refreshAll keeps one load run going at a
 * time and lets later callers join it, while loadSnapshotOnce fetches, maps in the background and
 * merges. setSession swaps the account or space and makes loads still under way recognisable as
 * outdated. Coroutines that touch the centre after a wait check a QPointer first, because it can
 * be deleted meanwhile.
 */
#include "app/message_centre/message_centre_state.h"

#include "app/message_centre/centre_realtime_updates.h"

#include "app/messaging/conversation_snapshot_cache.h"
#include "app/messaging/message_display.h"

#include "app/backend/api_exception.h"
#include "app/backend/api_url.h"
#include "app/backend/background_task.h"
#include "app/backend/views/network_image_cache.h"
#include "app/messaging/message_display.h"
#include "app/messaging/messaging_log.h"
#include "app/ui/format/clock.h"

#include <QCoroSignal>
#include <QScopeGuard>

namespace kestrin::message_centre {

// The list is built on the first call and kept, so the returned reference stays good for later
// use.
const QList<AiQuickPrompt> &aiQuickPrompts()
{
    static const QList<AiQuickPrompt> prompts{
        {QStringLiteral("查待审批"), QStringLiteral("AI 查询"), QStringLiteral("帮我查看今天的待审批情况。")},
        {QStringLiteral("查项目风险"), QStringLiteral("项目风险"), QStringLiteral("帮我看一下当前项目风险。")},
        {QStringLiteral("查合同回款"), QStringLiteral("合同回款"), QStringLiteral("帮我汇总一下当前合同回款情况。")},
        {QStringLiteral("查预算执行"), QStringLiteral("预算执行"), QStringLiteral("帮我看一下当前预算执行情况。")},
        {QStringLiteral("查发票进度"), QStringLiteral("发票进度"), QStringLiteral("帮我看一下当前开票申请和发票处理进度。")},
        {QStringLiteral("查付款风险"), QStringLiteral("付款风险"), QStringLiteral("帮我总结当前付款申请中的风险项和待关注事项。")},
    };
    return prompts;
}

// The order counts: without the repository, refreshAll would report a missing session and the
// timer would not start. The snapshot scope is activated before the first load begins. Tab 3 is
// the AI tab, 0 the conversations.
MessageCentreState::MessageCentreState(CentreSession session, bool aiOnly, QObject *parent)
    : QObject(parent), m_aiOnly(aiOnly), m_session(std::move(session))
{
    messaging::ConversationSnapshotCache::instance().activateSnapshotScope(snapshotScope());
    m_data.tabIndex = aiOnly ? 3 : 0;
    createRepository();
    refreshAll(true);
    startCentreRefreshTimer();
}

// Conversation pages closed after the centre went store nothing for its account and space.
MessageCentreState::~MessageCentreState()
{
    messaging::ConversationSnapshotCache::instance().evictSnapshotScope(snapshotScope());
    cancelCentreRefreshTimer();
    // Done in the destructor's body, while the members that the updates object can reach through
    // its reference to the centre still exist.
    if (m_realtime)
        m_realtime->dispose();
}

void MessageCentreState::subscribeCentreImEvents(messaging::ImConnectionService &service)
{
    // The old subscription ends before the new one begins, so the two never handle events side by
    // side. Deleting a null pointer on the first call does nothing.
    delete m_realtime;
    m_realtime = new CentreRealtimeUpdates(*this, service);
}

// Computed from the current m_session. Whoever changes the session must therefore evict the old
// scope before the assignment and activate the new one after it, as setSession does.
QString MessageCentreState::snapshotScope() const
{
    return messaging::messageCacheScopeKey(m_session.user.id, m_session.sessionKey);
}

void MessageCentreState::createRepository()
{
    m_repository = messaging::createImRepository(m_session.connection, m_session.user, m_session.changes);
}

// Counts only requests waiting for this user's answer; those the user sent are left out.
int MessageCentreState::countPendingFriendRequests() const
{
    int pending = 0;
    for (const FriendRequestCard &request : m_data.friendRequests)
        if (!request.outgoing && request.status == QLatin1String("PENDING"))
            ++pending;
    return pending;
}

// For example, 3 unread notices, 5 unread messages and 2 pending requests give 10.
qint64 MessageCentreState::centreBadgeTotal() const
{
    return m_data.noticeUnreadCount + sumUnreadCounts() + countPendingFriendRequests();
}

// Runs the mutation at once, then works out which lists changed. The copy shares its data with
// m_data until the mutation writes to a list, so an untouched list costs only a pointer
// comparison, and a list replaced by equal content raises no flag. Mutations must finish
// synchronously, as the reference they get is meant for this call only.
void MessageCentreState::applyCentreState(const std::function<void(MessageCentreData &)> &mutation)
{
    const MessageCentreData before = m_data;  // the lists are shared, so this copy is cheap
    mutation(m_data);
    CentreChanges changes;
    // Untouched lists still share their data with the copy; only replaced ones are compared.
    const auto changed = [](const auto &a, const auto &b) { return !a.isSharedWith(b) && a != b; };
    if (changed(before.conversations, m_data.conversations))
        changes |= CentreChange::conversations;
    if (changed(before.notices, m_data.notices))
        changes |= CentreChange::notices;
    if (changed(before.contactGroups, m_data.contactGroups))
        changes |= CentreChange::contacts;
    if (changed(before.friends, m_data.friends))
        changes |= CentreChange::friends;
    if (changed(before.friendRequests, m_data.friendRequests))
        changes |= CentreChange::friendRequests;
    // Set every time, because plain fields such as loading, selectedKey or tabIndex are not
    // compared; listeners learn of them through this flag.
    changes |= CentreChange::status;
    Q_EMIT centreChanged(changes);
    publishCounts();
}

// Sends each total only when it differs from the value last sent.
void MessageCentreState::publishCounts()
{
    const qint64 unread = sumUnreadCounts();
    const qint64 badge = centreBadgeTotal();
    if (unread != m_publishedUnread) {
        // Stored before the signal, so a listener that changes the centre from its slot does not
        // cause the same number to be sent again.
        m_publishedUnread = unread;
        Q_EMIT conversationUnreadChanged(unread);
    }
    if (badge != m_publishedBadge) {
        m_publishedBadge = badge;
        Q_EMIT badgeTotalChanged(badge);
    }
}

// Without a repository no timer is made; setSession tries again with the next session.
void MessageCentreState::startCentreRefreshTimer()
{
    if (!m_repository)
        return;
    m_refreshTimer = std::make_unique<QTimer>();
    m_refreshTimer->setInterval(m_refreshIntervalMs);
    // A tick while a refresh still loads is skipped: the next one comes in a few seconds anyway.
    connect(m_refreshTimer.get(), &QTimer::timeout, this, [this] {
        if (!m_refreshRun)
            refreshAll(false);
    });
    m_refreshTimer->start();
}

// Destroying the timer also ends its connection. Calling this with no timer is harmless.
void MessageCentreState::cancelCentreRefreshTimer() { m_refreshTimer.reset(); }

// Ends when the data has been loaded, or when there is nothing to do. A call during a running load
// does not start a second one beside it: it asks for one more pass and waits for the run to end.
// Three calls during the first pass therefore share a single second pass.
QCoro::Task<> MessageCentreState::refreshAll(bool showLoading)
{
    if (!m_repository) {
        applyCentreState([](MessageCentreData &d) {
            d.loading = false;
            d.errorText = kNoSessionText;
            d.conversations.clear();
            d.notices.clear();
            d.contactGroups.clear();
            d.friends.clear();
            d.friendRequests.clear();
        });
        co_return;
    }
    // A second call with showLoading while loading is set returns at once and, unlike a quiet
    // refresh, asks for no further pass.
    if (showLoading && m_data.loading)
        co_return;
    if (showLoading)
        applyCentreState([](MessageCentreData &d) { d.loading = true; });
    if (const std::shared_ptr<CentreRefreshRun> running = m_refreshRun) {
        // What it loads now may predate what this caller changed: it loads once more before it ends.
        running->followUp = true;
        // The local shared pointer keeps the run alive for this wait even after m_refreshRun has
        // let go of it.
        co_await qCoro(running.get(), &CentreRefreshRun::ended);
        co_return;
    }
    const auto run = std::make_shared<CentreRefreshRun>();
    m_refreshRun = run;
    const QPointer<MessageCentreState> self(this);
    do {
        // Cleared before the load, not after it, so that a request arriving during the load is
        // still seen by the loop condition.
        run->followUp = false;
        auto loading = loadSnapshotOnce();
        co_await std::move(loading);
    } while (self && m_refreshRun == run && run->followUp);
    // Cleared before ended is emitted: a waiter that wakes and refreshes again then starts a new
    // run and does not join a finished one. If setSession has put another run in place, that one
    // is left alone.
    if (self && m_refreshRun == run)
        m_refreshRun.reset();
    // Emitted even when the centre has gone or the session changed, since waiters would otherwise
    // never resume. The run is held locally, so this does not touch the centre.
    Q_EMIT run->ended();
}

// One pass: fetch, map in the background, merge. Failures end here as an error text in the data
// and do not reach refreshAll, and the lists shown before stay as they are.
QCoro::Task<> MessageCentreState::loadSnapshotOnce()
{
    // Generation and repository are noted before the first wait. If the generation was 3 and
    // setSession makes it 4, current() turns false and the reply is dropped. Holding the old
    // repository also keeps its address from being reused, so the pointer comparison can be relied
    // on.
    const qint64 generation = m_loadGeneration;
    const std::shared_ptr<messaging::ImRepository> repository = m_repository;
    const QPointer<MessageCentreState> self(this);
    const auto current = [&] {
        return self && m_loadGeneration == generation && m_repository == repository;
    };
    try {
        auto loading = repository->loadMessageCentreSnapshot(m_session.user.currentOrgName);
        messaging::MessageCentreSnapshot loaded = co_await std::move(loading);
        // The view records are made off the UI thread too; only the merge runs here.
        auto mapping = backend::runInBackground([loaded = std::move(loaded)]() mutable {
            return mapCentreSnapshot(std::move(loaded));
        });
        const CentreViewSnapshot view = co_await std::move(mapping);
        const messaging::MessageCentreSnapshot &snapshot = view.snapshot;
        if (!current())
            co_return;
        qint64 unread = 0;
        for (const messaging::ConversationSummary &c : snapshot.conversations)
            unread += c.unreadCount;
        messaging::writeMessagingLine(QStringLiteral("refreshAll success: conversations=%1 unread=%2 notices=%3")
                                          .arg(snapshot.conversations.size())
                                          .arg(unread)
                                          .arg(snapshot.notices.size()));
        applyCentreState([&](MessageCentreData &d) {
            // The merge and the end of loading share one mutation, so listeners do not see fresh
            // data that is still marked as loading.
            applyCentreSnapshot(d, view);
            d.loading = false;
            d.errorText.reset();
        });
        Q_EMIT snapshotApplied();
        openPendingConversation(false);
        // Runs on by itself after this method ends, which is why it takes the snapshot by value.
        prefetchCentreAvatars(snapshot);
    } catch (const backend::ApiException &error) {
        messaging::writeMessagingLine(QStringLiteral("refreshAll failed: ") + error.textForm());
        // The log line above needs no centre; the data may be touched only if this load is still
        // the current one.
        if (!current())
            co_return;
        applyCentreState([&](MessageCentreData &d) {
            d.loading = false;
            d.errorText = error.message();
        });
    } catch (const std::exception &error) {
        messaging::writeMessagingLine(QStringLiteral("refreshAll failed: ") + QString::fromUtf8(error.what()));
        if (!current())
            co_return;
        // Errors other than ApiException get a fixed text for the user, and their own wording goes
        // only to the log.
        applyCentreState([](MessageCentreData &d) {
            d.loading = false;
            d.errorText = kSyncFailedText;
        });
    }
}

// The limits are running totals, not shares. Conversations may fill 18 places, members then raise
// the total to 30, friends to 36 and requests to 40; with only 4 conversation avatars, up to 26
// members fit. Blank and repeated addresses take no place.
QStringList MessageCentreState::centreAvatarsToPrefetch(const messaging::MessageCentreSnapshot &snapshot)
{
    QStringList avatars;
    const auto collect = [&](const std::optional<QString> &avatar, int limit) {
        const QString text = avatar.value_or(QString()).trimmed();
        if (avatars.size() < limit && !text.isEmpty() && !avatars.contains(text))
            avatars.append(text);
    };
    for (const messaging::ConversationSummary &c : snapshot.conversations)
        collect(c.avatarUrl, 18);
    for (const messaging::ContactGroup &group : snapshot.contactGroups)
        for (const messaging::ContactEntry &member : group.members)
            collect(member.avatarUrl, 30);
    for (const messaging::ContactEntry &friendEntry : snapshot.friends)
        collect(friendEntry.avatarUrl, 36);
    for (const messaging::FriendRequest &request : snapshot.friendRequests)
        collect(request.avatarUrl, 40);
    return avatars;
}

QCoro::Task<> MessageCentreState::prefetchCentreAvatars(messaging::MessageCentreSnapshot snapshot)
{
    // One chain at a time. A snapshot that arrives meanwhile is not queued; a later refresh starts
    // the next chain.
    if (m_prefetchingAvatars)
        co_return;
    const QStringList avatars = centreAvatarsToPrefetch(snapshot);
    const QPointer<MessageCentreState> self(this);
    m_prefetchingAvatars = true;
    // Lowers the flag on every way out, early returns included, and does nothing if the centre has
    // gone.
    const auto chainEnded = qScopeGuard([self] {
        if (self)
            self->m_prefetchingAvatars = false;
    });
    for (const QString &avatar : avatars) {
        const QString url = backend::resolveResourceUrl(avatar);
        const QUrl parsed(url, QUrl::StrictMode);
        const QString scheme = parsed.scheme().toLower();
        if (!parsed.isValid() || parsed.host().isEmpty() || (scheme != QLatin1String("http") && scheme != QLatin1String("https")))
            continue;
        // An address that failed recently is skipped until kAvatarRetryAfterSecs have passed, so
        // that the periodic refresh does not ask for it each time.
        const auto failed = m_avatarFailedAt.constFind(url);
        if (failed != m_avatarFailedAt.cend() && failed->secsTo(ui::currentDateTime()) < kAvatarRetryAfterSecs)
            continue;
        auto loading = backend::prefetchNetworkImage(url);
        const bool loaded = co_await std::move(loading);  // failures are ignored one by one
        if (!self)
            co_return;
        if (loaded)
            m_avatarFailedAt.remove(url);
        else
            m_avatarFailedAt.insert(url, ui::currentDateTime());
    }
}

// Conversations are merged with the rows already shown, while the other lists are replaced
// outright. A request status set ahead of the server's answer is thus overwritten by what the
// server reports.
void MessageCentreState::applyCentreSnapshot(MessageCentreData &d, const CentreViewSnapshot &view) const
{
    d.conversations = mergeConversations(view.snapshot.conversations, d.conversations, d.selectedKey);
    d.noticeUnreadCount = view.snapshot.noticeUnreadCount;
    d.contactGroups = view.contactGroups;
    d.friends = view.friends;
    d.friendRequests = view.friendRequests;
    d.notices = view.notices;
    QSet<QString> labels;
    for (const ContactGroupView &group : d.contactGroups)
        labels.insert(group.label);
    // Departments stay expanded only while they are listed: A and B expanded with B and C present
    // leaves B.
    d.expandedDepartments.intersect(labels);
    // The selected contact follows its fresh card, or is deselected when no longer listed.
    if (d.selectedContact) {
        std::optional<ContactCard> fresh;
        // contactScope tells which list the selected contact came from, and only that list is
        // searched. A user present in the other one alone counts as no longer listed.
        if (d.contactScope == QLatin1String("GLOBAL_FRIEND")) {
            for (const FriendCard &card : d.friends)
                if (card.userId == d.selectedContact->userId) {
                    fresh = contactCardFromFriend(card);
                    break;
                }
        } else {
            for (const ContactGroupView &group : d.contactGroups) {
                for (const ContactCard &card : group.members)
                    if (card.userId == d.selectedContact->userId) {
                        fresh = card;
                        break;
                    }
                if (fresh)
                    break;
            }
        }
        if (fresh)
            d.selectedContact = fresh;
        else
            clearContactSelection(d);
    }
}

// Works on the data handed to a mutation, so call it inside applyCentreState. The raised counter
// sets requests numbered earlier apart from the present state, and the scope goes back to
// ORGANIZATION, which also decides where applyCentreSnapshot looks next.
void MessageCentreState::clearContactSelection(MessageCentreData &d) const
{
    ++d.profileRequestCounter;
    d.selectedContact.reset();
    d.selectedProfile.reset();
    d.profileError.reset();
    d.contactScope = QStringLiteral("ORGANIZATION");
    d.selectedIsFriend = false;
    d.profileLoading = false;
}

void MessageCentreState::clearCentreData()
{
    applyCentreState([this](MessageCentreData &d) {
        d.selectedKey.reset();
        d.lastSelectedKey.reset();
        // Needed before the reload in setSession: with loading left true by a dropped load,
        // refreshAll(true) would return at once. The tab index is deliberately not reset here, as
        // setSession reads it afterwards.
        d.loading = false;
        d.errorText.reset();
        d.conversations.clear();
        d.notices.clear();
        d.contactGroups.clear();
        d.friends.clear();
        d.friendRequests.clear();
        d.noticeUnreadCount = 0;
        d.expandedDepartments.clear();
        clearContactSelection(d);
    });
}

// Three cases: a renewed token keeps repository, data and cache scope; an unchanged key and user
// only take over the new session fields; anything else drops the old state and loads anew.
void MessageCentreState::setSession(CentreSession session)
{
    if (session.user.id == m_session.user.id && session.sessionKey != m_session.sessionKey
        && backend::isTokenRenewalKey(m_session.sessionKey, session.sessionKey)) {
        // A renewed token of the same account and space: the repository's client takes it, and
        // the shown data and its cache scope stay those of the space.
        if (m_repository)
            m_repository->apiClient().renewToken(session.connection.token);
        // Keeping the old key makes the next test succeed and leaves snapshotScope unchanged.
        session.sessionKey = m_session.sessionKey;
    }
    if (session.sessionKey == m_session.sessionKey && session.user.id == m_session.user.id) {
        m_session = std::move(session);
        return;
    }
    messaging::ConversationSnapshotCache &snapshots = messaging::ConversationSnapshotCache::instance();
    // Evicted while m_session still names the old scope; the activation follows the assignment for
    // the same reason.
    snapshots.evictSnapshotScope(snapshotScope());
    m_session = std::move(session);
    snapshots.activateSnapshotScope(snapshotScope());
    cancelCentreRefreshTimer();
    ++m_loadGeneration;
    // With the old run still in place, refreshAll(true) below would join it and wait for a load
    // that belongs to the former session.
    m_refreshRun.reset();  // its results are dropped; the new session loads at once
    clearCentreData();
    createRepository();
    // The assistant always forgets the old session, but loads again only if its tab is showing;
    // otherwise choosing the tab does it.
    if (const std::shared_ptr<AiAssistantOperations> assistant = m_aiAssistant) {
        assistant->resetAiState();
        if (m_data.tabIndex == 3)
            assistant->refreshAiAssistant(true);
    }
    refreshAll(true);
    startCentreRefreshTimer();
}

void MessageCentreState::selectMessageCentreTab(int index, bool desktopMode)
{
    // Compared before the mutation overwrites the old index.
    const bool tabChanged = index != m_data.tabIndex;
    applyCentreState([&](MessageCentreData &d) {
        d.tabIndex = index;
        d.searchText.clear();
        if (index != 1) {
            // Leaving the notices tab makes any opening still loading outdated, so openNotice will
            // not fill in a detail that was just cleared.
            ++d.noticeDetailGeneration;
            d.selectedNotice.reset();
            d.selectedNoticeRequest.reset();
            d.noticeDetailLoading = false;
        }
        if (index != 2)
            clearContactSelection(d);
        // On the desktop, going from conversation X to the contacts and back clears the key and
        // then restores X from lastSelectedKey.
        if (desktopMode)
            d.selectedKey = index == 0 ? d.lastSelectedKey : std::nullopt;
    });
    // Choosing the AI tab loads its conversations the first time; the tab already shown asks nothing.
    if (index == 3 && tabChanged)
        if (const std::shared_ptr<AiAssistantOperations> assistant = m_aiAssistant)
            assistant->refreshAiAssistant(false);
}

void MessageCentreState::selectContactCategory(int index)
{
    applyCentreState([&](MessageCentreData &d) {
        d.searchText.clear();
        d.contactsSubTab = index;
        clearContactSelection(d);
    });
    // Opening the friend requests category, index 1 for personal accounts and 2 otherwise, also
    // fetches fresh data.
    const int requestsCategory = backend::identityModeOf(m_session.user) == ui::AppIdentityMode::personal ? 1 : 2;
    if (index == requestsCategory)
        refreshAll(false);
}

// Puts the entry in the list if needed, so that the selected key names a row that exists, and
// switches to the conversation tab. lastSelectedKey is set as well, since that is what a return to
// this tab restores.
void MessageCentreState::selectConversation(const ConversationEntry &shownEntry)
{
    const ConversationEntry entry = shownEntry;  // the argument may be an element of the list replaced below
    applyCentreState([&](MessageCentreData &d) {
        // A search typed in the conversation list survives a selection there; one typed in another
        // tab does not carry over.
        if (d.tabIndex != 0)
            d.searchText.clear();
        d.conversations = upsertConversation(d.conversations, entry);
        d.tabIndex = 0;
        d.selectedKey = entry.key();
        d.lastSelectedKey = entry.key();
    });
    markConversationReadLocally(entry.channelId, entry.channelType);
}

void MessageCentreState::upsertConversationItem(const ConversationEntry &changed)
{
    // Copied because the argument may be an element of the list that the mutation replaces.
    const ConversationEntry entry = changed;
    applyCentreState([&](MessageCentreData &d) { d.conversations = upsertConversation(d.conversations, entry); });
}

void MessageCentreState::updateConversationPreview(const QString &id, int channelType, const QString &text)
{
    // The id may belong to a row of the list being replaced, so it gets its own handle. The time
    // is in milliseconds since the epoch.
    const QString channelId = id;
    const qint64 now = ui::currentDateTime().toMSecsSinceEpoch();
    applyCentreState([&](MessageCentreData &d) {
        d.conversations = withConversationPreview(d.conversations, channelId, channelType, text, now);
    });
}

// Changes only the rows held here and sends nothing to the server. The unread total and the badge
// follow through applyCentreState.
void MessageCentreState::markConversationReadLocally(const QString &id, int channelType)
{
    const QString channelId = id;
    applyCentreState([&](MessageCentreData &d) {
        d.conversations = withConversationReadLocally(d.conversations, channelId, channelType);
    });
}

}  // namespace kestrin::message_centre
