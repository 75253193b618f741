// Friend operations and opening conversations of MessageCentreState.

#include "app/message_centre/message_centre_state.h"

#include "app/backend/answer_lost.h"
#include "app/backend/user_error_text.h"
#include "app/messaging/message_display.h"
#include "app/ui/controls/confirm_dialog.h"
#include "app/ui/controls/snack_bar.h"

#include <QCoroTimer>
#include <QScopeGuard>

namespace kestrin::message_centre {

namespace {

// Suspends the caller for at least ms milliseconds while the event loop keeps running. The timer
// lives in the coroutine frame, so it lasts until the await resumes, and it is started first
// because awaiting an inactive timer does not wait. With 0 the caller still goes through the event
// loop once.
QCoro::Task<> centreSleep(int ms)
{
    QTimer timer;
    timer.setSingleShot(true);
    timer.start(ms);
    co_await timer;
}

}  // namespace

void MessageCentreState::showCentreSnack(const QString &text) const
{
    ui::showSnackText(m_hostPage, text, ui::kSnackBarDefaultMs);
}

// Splits failures in two. If the answer was lost, the server may still have made the change, so
// the user gets a neutral notice and the centre is read again. With any other failure the user
// gets the server's message or the fallback, and no refresh is started here; callers that need one
// must start it themselves.
void MessageCentreState::tellChangeFailure(std::exception_ptr failure, const QString &fallback)
{
    if (!backend::isAnswerLost(failure)) {
        showCentreSnack(backend::apiMessageOr(failure, fallback));
        return;
    }
    showCentreSnack(backend::kAnswerLostNotice);
    // The task is dropped on purpose of not waiting: a QCoro task starts running when it is
    // called, so the refresh goes on without an owner.
    refreshAll(false);
}

// Asks first, then runs remove on the repository. The result is true only if the user confirmed,
// the removal ended without an exception and both the centre and its host page still exist. False
// covers a refusal as well as a failure that has already been told, so callers just stop on it.
QCoro::Task<bool> MessageCentreState::confirmRemoval(ui::ConfirmDialogTexts texts,
                                                     std::function<QCoro::Task<>(messaging::ImRepository &)> remove,
                                                     QString failureText)
{
    const QPointer<MessageCentreState> self(this);
    auto asking = ui::confirmDestructive(m_hostPage, std::move(texts));
    const bool confirmed = co_await std::move(asking);
    // The dialog can stay open for long, and the centre, the page or the repository may have gone
    // by then, so all of them are checked again. The self test comes first because the members may
    // only be read while the centre exists.
    if (!self || !m_hostPage || !confirmed || !m_repository)
        co_return false;
    // The local shared pointer keeps this repository alive during the removal even if setSession
    // replaces m_repository meanwhile.
    const std::shared_ptr<messaging::ImRepository> repository = m_repository;
    try {
        auto removing = remove(*repository);
        co_await std::move(removing);
    } catch (...) {
        if (self && m_hostPage)
            tellChangeFailure(std::current_exception(), failureText);
        co_return false;
    }
    co_return self && m_hostPage;
}

// Wide layout: the conversation is selected in place and the task ends at once. Narrow layout: a
// page is pushed and the task lasts until the push callback's task ends, so code placed after an
// await of this method runs at quite different moments in the two layouts.
QCoro::Task<> MessageCentreState::openConversation(ConversationEntry entry)
{
    if (!m_repository)
        co_return;
    if (isWideCentreLayout()) {
        selectConversation(entry);
        co_return;
    }
    const QString key = entry.key();
    // The key stays set while the push task runs, because applyCentreSnapshot hands it to
    // mergeConversations for each snapshot that arrives meanwhile. Unlike selectConversation, this
    // leaves lastSelectedKey alone.
    applyCentreState([&](MessageCentreData &d) { d.selectedKey = key; });
    markConversationReadLocally(entry.channelId, entry.channelType);
    const QPointer<MessageCentreState> self(this);
    if (m_pushConversation) {
        auto pushed = m_pushConversation(entry);
        co_await std::move(pushed);
    }
    if (!self)
        co_return;
    // Nothing is selected any more once the page's task has ended; the refresh then picks up what
    // changed while it was open.
    applyCentreState([](MessageCentreData &d) { d.selectedKey.reset(); });
    refreshAll(false);
}

QCoro::Task<> MessageCentreState::handleAcceptRequest(qint64 requestId)
{
    return handleFriendRequest(requestId, RequestAction::accept);
}

QCoro::Task<> MessageCentreState::handleRejectRequest(qint64 requestId)
{
    return handleFriendRequest(requestId, RequestAction::reject);
}

QCoro::Task<> MessageCentreState::handleWithdrawRequest(qint64 requestId)
{
    return handleFriendRequest(requestId, RequestAction::withdraw);
}

// Shared path of accept, reject and withdraw. The card gets its new status before the server is
// asked, and a refresh afterwards replaces that guess with the server's state, which also undoes
// it after a refusal.
QCoro::Task<> MessageCentreState::handleFriendRequest(qint64 requestId, RequestAction action)
{
    const std::shared_ptr<messaging::ImRepository> repository = m_repository;
    if (!repository)
        co_return;
    const auto found = std::find_if(m_data.friendRequests.cbegin(), m_data.friendRequests.cend(),
                                    [&](const FriendRequestCard &r) { return r.id == requestId; });
    // Since the status changes before the first wait, a second press on the same card finds it no
    // longer PENDING and stops here.
    if (found == m_data.friendRequests.cend() || found->status != QLatin1String("PENDING"))
        co_return;
    // Only the sender may withdraw and only the receiver may accept or reject. Accepting an
    // outgoing request gives true != false and stops; so does withdrawing an incoming one, with
    // false != true.
    if (found->outgoing != (action == RequestAction::withdraw))
        co_return;
    const QString status = action == RequestAction::accept   ? QStringLiteral("ACCEPTED")
                           : action == RequestAction::reject ? QStringLiteral("REJECTED")
                                                             : QStringLiteral("CANCELED");
    // Writing through the list detaches it from the copy taken by applyCentreState, which is how
    // the change is noticed. The iterator found may point into the old data from here on and is
    // not used again.
    applyCentreState([&](MessageCentreData &d) {
        for (FriendRequestCard &request : d.friendRequests)
            if (request.id == requestId) {
                request.status = status;
                break;
            }
    });
    const QPointer<MessageCentreState> self(this);
    std::exception_ptr failure;
    try {
        if (action == RequestAction::accept) {
            auto call = repository->acceptFriendRequest(requestId, this);
            co_await std::move(call);
        } else if (action == RequestAction::reject) {
            auto call = repository->rejectFriendRequest(requestId, this);
            co_await std::move(call);
        } else {
            auto call = repository->withdrawFriendRequest(requestId, this);
            co_await std::move(call);
        }
    } catch (...) {
        // The exception is kept so that the check of self comes before either outcome touches the
        // centre.
        failure = std::current_exception();
    }
    if (!self)
        co_return;
    if (!failure && action == RequestAction::withdraw)
        showCentreSnack(QStringLiteral("已撤销好友申请"));
    if (failure)
        tellChangeFailure(failure, QStringLiteral("操作失败，请稍后重试"));
    // Exactly one refresh follows: tellChangeFailure has already started it for a lost answer, and
    // this line starts it for success and for other failures.
    if (!failure || !backend::isAnswerLost(failure))
        refreshAll(false);
}

// Opens the direct conversation on the server first, then shows it from the existing row or from a
// row made up here. In the narrow layout the rest of the method runs after the conversation page
// is done.
QCoro::Task<> MessageCentreState::startDirectChat(qint64 userId, QString name, QString scopeType)
{
    const std::shared_ptr<messaging::ImRepository> repository = m_repository;
    if (!repository || m_directChatsStarting.contains(userId))
        co_return;
    // Further presses of "发消息" for this person send nothing until this chat is open (or failed).
    m_directChatsStarting.insert(userId);
    // The guard is created after the insert, so a repeated press that returned above does not
    // remove the mark of the running call. It fires on every way out of the coroutine, and in the
    // narrow layout that is only after the await of openConversation.
    const QPointer<MessageCentreState> self(this);
    const auto started = qScopeGuard([self, userId] {
        if (self)
            self->m_directChatsStarting.remove(userId);
    });
    try {
        auto opening = repository->openDirectConversation(scopeType, userId, self);
        co_await std::move(opening);
    } catch (...) {
        if (self)
            self->tellChangeFailure(std::current_exception(), QStringLiteral("会话初始化失败"));
        co_return;
    }
    if (!self)
        co_return;
    ConversationEntry entry;
    // A direct chat is recognised by channelType 1 together with the peer's user id.
    const auto existing = std::find_if(m_data.conversations.cbegin(), m_data.conversations.cend(),
                                       [&](const ConversationEntry &e) { return e.channelType == 1 && e.peerUserId == userId; });
    if (existing != m_data.conversations.cend()) {
        entry = *existing;
        // The known row keeps its title and preview, but the scope is the one just asked for. A
        // GLOBAL_FRIEND chat carries no source organisation, so an id left from an organisation
        // chat is dropped.
        entry.scopeType = scopeType;
        if (scopeType == QLatin1String("GLOBAL_FRIEND"))
            entry.sourceOrgId.reset();
    } else {
        // No row exists yet, so one is built from the arguments. The channel id is the user id as
        // text, for example 42 becomes "42", and localOnly marks the row as made by the client.
        entry.channelId = QString::number(userId);
        entry.channelType = 1;
        entry.scopeType = scopeType;
        entry.title = name;
        entry.preview = QStringLiteral("开始聊天");
        entry.subtitle = QStringLiteral("开始聊天");
        entry.avatarColor = messaging::avatarColorFor(name);
        entry.peerUserId = userId;
        entry.localOnly = true;
    }
    if (isWideCentreLayout()) {
        selectConversation(entry);
        co_return;
    }
    // Let the tapped dialog or card finish closing before the page is pushed over it.
    co_await centreSleep(0);
    // Each wait returns to the event loop, where the centre can be deleted, hence a check after
    // every one.
    if (!self)
        co_return;
    co_await centreSleep(16);  // the end of the current frame
    if (!self)
        co_return;
    co_await centreSleep(16);
    if (!self)
        co_return;
    auto opening = openConversation(entry);
    co_await std::move(opening);
    if (!self)
        co_return;
    // When the narrow layout's page is done, the user lands on the conversation list. The contact
    // selection is cleared only when another tab is being left.
    applyCentreState([this](MessageCentreData &d) {
        d.searchText.clear();
        if (d.tabIndex != 0) {
            d.tabIndex = 0;
            clearContactSelection(d);
        }
    });
}

QCoro::Task<> MessageCentreState::confirmAndDeleteFriend(QString name, qint64 userId)
{
    if (!m_repository)
        co_return;
    // The lambda runs after the dialog has been answered, so it holds a QPointer instead of this
    // and uses the repository confirmRemoval passes in, which is the one current at that time.
    auto removing = confirmRemoval({QStringLiteral("delete-friend-dialog"), QStringLiteral("确认删除好友？"),
                                    QStringLiteral("删除后将解除双向好友关系：") + name, QStringLiteral("删除")},
                                   [userId, self = QPointer<MessageCentreState>(this)](messaging::ImRepository &repository) {
                                       return repository.deleteFriend(userId, self);
                                   },
                                   QStringLiteral("删除好友失败"));
    if (!co_await std::move(removing))
        co_return;
    showCentreSnack(QStringLiteral("已删除好友"));
    // Awaited, so the caller's task ends only after the reload that follows the deletion.
    auto refreshing = refreshAll(false);
    co_await std::move(refreshing);
}

}  // namespace kestrin::message_centre
