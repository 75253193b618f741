// System notice operations of MessageCentreState: opening with its detail, reading, and answering
// a friend request from its notice.

#include "app/message_centre/message_centre_state.h"

#include "app/backend/api_exception.h"
#include "app/ui/controls/snack_bar.h"
#include "app/ui/format/clock.h"
#include "app/backend/user_error_text.h"

namespace kestrin::message_centre {

namespace {

// A result notice concerns a request this user sent, so callers use the answer as the outgoing
// flag when they look for the card.
bool isResultNotice(const NoticeItem &notice)
{
    return notice.bizType.value_or(QString()).trimmed().toUpper() == QLatin1String("IM_FRIEND_REQUEST_RESULT");
}

}  // namespace

// Marks the notice in the list and takes one off the unread count, not below 0. The count drops
// whether or not the notice was unread, so call this once per notice that has just been read, as
// openNotice does behind its check of working.read.
void MessageCentreState::applyNoticeRead(qint64 noticeId)
{
    const QDateTime now = ui::currentDateTime();
    applyCentreState([&](MessageCentreData &d) {
        d.notices = withNoticeRead(d.notices, noticeId, now);
        d.noticeUnreadCount = std::max<qint64>(0, d.noticeUnreadCount - 1);
    });
}

// Searches only what is already loaded, and matches the direction as well as the id.
std::optional<FriendRequestCard> MessageCentreState::findLocalFriendRequestForNotice(const NoticeItem &notice) const
{
    const std::optional<qint64> requestId = friendRequestIdOfNotice(notice);
    if (!requestId)
        return std::nullopt;
    const bool outgoing = isResultNotice(notice);
    for (const FriendRequestCard &card : m_data.friendRequests)
        if (card.id == *requestId && card.outgoing == outgoing)
            return card;
    return std::nullopt;
}

// Asks the server for just one list, outgoing or incoming, according to the kind of notice.
// Without a repository or a request id it uses the local lookup. A request missing from the reply
// gives nullopt with no local fallback, and a failed load throws, so callers need to be ready for
// both.
QCoro::Task<std::optional<FriendRequestCard>> MessageCentreState::findFriendRequestForNotice(NoticeItem notice)
{
    const std::optional<qint64> requestId = friendRequestIdOfNotice(notice);
    const std::shared_ptr<messaging::ImRepository> repository = m_repository;
    if (!repository || !requestId)
        co_return findLocalFriendRequestForNotice(notice);
    const bool outgoing = isResultNotice(notice);
    auto loading = outgoing ? repository->fetchOutgoingFriendRequests() : repository->fetchIncomingFriendRequests();
    const backend::Json reply = co_await std::move(loading);
    const backend::Json &list = backend::jsonAt(reply, "data");
    if (list.is_array())
        for (const backend::Json &element : list)
            if (const auto request = messaging::parseFriendRequest(element, outgoing); request && request->id == *requestId)
                co_return friendRequestCardFrom(*request);
    co_return std::nullopt;
}

// Replaces a card in its place, or puts an unknown one at the front.
void MessageCentreState::upsertFriendRequest(const FriendRequestCard &changed)
{
    // The argument may refer to an element of the very list changed below, so it is copied first.
    const FriendRequestCard card = changed;
    applyCentreState([&](MessageCentreData &d) {
        for (FriendRequestCard &existing : d.friendRequests)
            if (existing.id == card.id) {
                existing = card;
                return;
            }
        d.friendRequests.prepend(card);
    });
}

// Passes the found card back even if the centre has gone meanwhile; only the update of the list
// depends on self. Exceptions of the search reach the caller.
QCoro::Task<std::optional<FriendRequestCard>> MessageCentreState::reloadNoticeFriendRequest(NoticeItem notice)
{
    const QPointer<MessageCentreState> self(this);
    auto finding = findFriendRequestForNotice(notice);
    std::optional<FriendRequestCard> card = co_await std::move(finding);
    if (self && card)
        upsertFriendRequest(*card);
    co_return card;
}

// With desktopMode the summary is shown at once with a loading mark and replaced when the details
// are in. Otherwise nothing appears until all loading is over, and then the detail page is pushed.
// Failures on the way do not stop the opening: working starts as the summary and is improved step
// by step.
QCoro::Task<> MessageCentreState::openNotice(NoticeItem notice, bool desktopMode)
{
    qint64 generation = m_data.noticeDetailGeneration;
    if (desktopMode) {
        // A new number per opening makes older ones recognisable. If the counter is 4, opening
        // notice A takes 5 and opening B takes 6; when A's replies arrive late, 6 differs from 5
        // and they are dropped.
        generation = m_data.noticeDetailGeneration + 1;
        applyCentreState([&](MessageCentreData &d) {
            d.noticeDetailGeneration = generation;
            d.selectedNotice = notice;
            d.selectedNoticeRequest.reset();
            d.noticeDetailLoading = true;
        });
    }
    const QPointer<MessageCentreState> self(this);
    NoticeItem working = notice;
    std::optional<FriendRequestCard> request;
    const std::shared_ptr<messaging::ImRepository> repository = m_repository;
    if (repository) {
        try {
            auto loading = repository->fetchSystemNotice(notice.id);
            // A reply without a detail leaves working as the summary that was passed in.
            if (const std::optional<messaging::SystemNotice> detail = co_await std::move(loading))
                working = noticeItemFrom(*detail);
        } catch (...) {
            if (!self)
                co_return;
            showCentreSnack(backend::apiMessageOr(std::current_exception(), QStringLiteral("通知详情加载失败，已展示当前摘要")));
        }
        if (!self)
            co_return;
        // The read state tested is that of the loaded detail if there is one, which may be newer
        // than the list's.
        if (!working.read) {
            bool marked = false;
            try {
                auto reading = repository->markSystemNoticeRead(working.id);
                co_await std::move(reading);
                marked = true;
            } catch (...) {
                // The notice stays unread; the next open tries again.
            }
            if (!self)
                co_return;
            if (marked) {
                // The local marking waits for the server's success. working is a separate copy
                // that applyNoticeRead does not reach, so it goes through the same helper as a
                // list of one.
                applyNoticeRead(working.id);
                working = withNoticeRead({working}, working.id, ui::currentDateTime()).constFirst();
            }
        }
        if (isFriendRequestNotice(working)) {
            try {
                auto finding = findFriendRequestForNotice(working);
                request = co_await std::move(finding);
                if (!self)
                    co_return;
                if (request)
                    upsertFriendRequest(*request);
            } catch (...) {
                if (!self)
                    co_return;
                // The server could not be asked, so the card already in the list has to do; it may
                // be absent, and then the notice opens without a request.
                request = findLocalFriendRequestForNotice(working);
            }
        }
    }
    if (!self)
        co_return;
    if (!desktopMode) {
        if (m_pushNoticeDetail) {
            auto pushed = m_pushNoticeDetail(working, request);
            co_await std::move(pushed);
        }
        co_return;
    }
    // Both tests are needed. selectMessageCentreTab raises the generation when it leaves tab 1,
    // but selectConversation and openMessageTabFromNotice only change the tab index.
    if (m_data.noticeDetailGeneration != generation || m_data.tabIndex != 1)
        co_return;
    applyCentreState([&](MessageCentreData &d) {
        d.selectedNotice = working;
        d.selectedNoticeRequest = request;
        d.noticeDetailLoading = false;
    });
}

// Returns the card the caller should show next: the given one if it cannot be answered, the
// answered one on success, and after a failure the server's version or, failing that, the given
// one. Unlike handleFriendRequest, it changes no status before the server has replied.
QCoro::Task<FriendRequestCard> MessageCentreState::respondToFriendRequestNotice(NoticeItem notice, FriendRequestCard card,
                                                                              bool accept)
{
    const std::shared_ptr<messaging::ImRepository> repository = m_repository;
    if (!repository || card.status != QLatin1String("PENDING") || card.outgoing)
        co_return card;
    const QPointer<MessageCentreState> self(this);
    std::exception_ptr failure;
    try {
        auto answering = accept ? repository->acceptFriendRequest(card.id, this) : repository->rejectFriendRequest(card.id, this);
        co_await std::move(answering);
    } catch (...) {
        failure = std::current_exception();
    }
    if (!failure) {
        // Built before self is checked, so the caller gets the new status even when the centre has
        // gone.
        const FriendRequestCard answered =
            withRequestStatus(card, accept ? QStringLiteral("ACCEPTED") : QStringLiteral("REJECTED"));
        if (!self)
            co_return answered;
        upsertFriendRequest(answered);
        showCentreSnack(accept ? QStringLiteral("已同意好友申请") : QStringLiteral("已拒绝好友申请"));
        refreshAll(false);
        co_return answered;
    }
    // The request may have been settled elsewhere, or by this very call if its answer was lost, so
    // its present state is fetched before the failure is told.
    std::optional<FriendRequestCard> reloaded;
    if (self) {
        try {
            auto finding = findFriendRequestForNotice(notice);
            reloaded = co_await std::move(finding);
            if (self && reloaded)
                upsertFriendRequest(*reloaded);
        } catch (...) {
            // A failure of this second search is swallowed; the user is told of the first one.
            reloaded.reset();
        }
    }
    // A lost answer is no failure: said so, and the centre read again settles it.
    if (self)
        tellChangeFailure(failure, QStringLiteral("操作失败，请稍后重试"));
    co_return reloaded.value_or(card);
}

}  // namespace kestrin::message_centre
