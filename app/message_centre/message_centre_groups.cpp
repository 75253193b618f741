// Group creation from the message centre: the dialog, the create call and the new group's row.

#include "app/message_centre/message_centre_state.h"

#include "app/backend/answer_lost.h"
#include "app/backend/api_exception.h"
#include "app/message_centre/group_records.h"
#include "app/messaging/groups/create/create_chat_group.h"
#include "app/messaging/groups/create/create_group_dialog.h"
#include "app/ui/controls/centered_dialog.h"

#include <QCoroTimer>

namespace kestrin::message_centre {

using namespace std::chrono_literals;

// The dialog itself triggers the creation: its submit callback runs createGroupFromDialog, and
// this method goes on only when the dialog has closed with a result. It then turns that result
// into a list row and opens it.
QCoro::Task<> MessageCentreState::createGroupFlow()
{
    if (!m_repository)
        co_return;
    const QList<GroupMemberCandidate> candidates =
        collectGroupMemberCandidates(m_data.contactGroups, m_data.friends, m_session.user.id);
    if (candidates.isEmpty()) {
        co_await ui::showNoticeTextDialog(m_hostPage, QStringLiteral("暂无可选成员"),
                                          QStringLiteral("当前没有可用于新建群聊的联系人。请先添加好友，或等待企业通讯录同步完成。"));
        co_return;
    }
    const QPointer<MessageCentreState> self(this);
    messaging::CreateGroupDialogInputs inputs;
    inputs.title = QStringLiteral("新建群聊");
    inputs.candidates = candidates;
    // The dialog may call this after the centre has gone, hence the QPointer. Throwing, instead of
    // returning an empty map, lets whoever awaits submit tell the failure from a created group.
    inputs.submit = [self](QString name, QString announcement, QList<qint64> ids) -> QCoro::Task<QVariantMap> {
        if (!self)
            throw backend::ApiException(kNoSessionText);
        co_return co_await self->createGroupFromDialog(name, announcement, ids);
    };
    const std::optional<QVariantMap> result = co_await messaging::showCreateGroupDialog(m_hostPage, std::move(inputs));
    if (!self || !m_hostPage || !result)
        co_return;
    const messaging::CreatedGroup created = messaging::readCreatedGroupResult(*result);
    // A result with another action, or one without a group id or a name, adds no row.
    if (created.action != QLatin1String("created") || created.groupId.isEmpty() || created.name.isEmpty())
        co_return;
    co_await insertCreatedGroupConversation(
        {created.groupId, created.name, created.avatar, created.avatarItems, created.scopeType, created.sourceOrgId});
}

// Creates the group and packs the answer into the map handed back to the dialog. Failures are
// passed on to the awaiting caller after the extra refresh for a lost answer.
QCoro::Task<QVariantMap> MessageCentreState::createGroupFromDialog(QString name, QString announcement, QList<qint64> memberIds)
{
    const std::shared_ptr<messaging::ImRepository> repository = m_repository;
    if (!repository)
        throw backend::ApiException(kNoSessionText);
    // Candidates and user are copied before the wait, because a refresh or a change of session can
    // replace the lists and m_session while the server works.
    const QList<GroupMemberCandidate> candidates =
        collectGroupMemberCandidates(m_data.contactGroups, m_data.friends, m_session.user.id);
    const backend::SignedInUser user = m_session.user;
    const QPointer<MessageCentreState> self(this);
    std::optional<messaging::ChatGroup> made;
    try {
        made = co_await messaging::createChatGroup(*repository, announcement, memberIds, name, this);
    } catch (...) {
        // The group may have been made: the list is read again, which shows it and ends the
        // creation's entry in the ledger.
        if (self && backend::isAnswerLost(std::current_exception()))
            self->refreshAll(false);
        throw;
    }
    // made holds a value here, since the await either assigned it or threw.
    const messaging::ChatGroup &group = *made;
    const QSet<qint64> chosenIds(memberIds.cbegin(), memberIds.cend());
    QList<GroupMemberCandidate> chosen;
    // Walking the candidates keeps their order and skips ids that are not among them: candidates
    // 7, 9, 12 with chosen ids 12, 7 give 7, 12.
    for (const GroupMemberCandidate &candidate : candidates)
        if (chosenIds.contains(candidate.userId))
            chosen.append(candidate);
    co_return messaging::createdGroupResult(group, groupAvatarItems(user, chosen));
}

// The row goes into the list first, then the conversation opens, and the tab is set last. In the
// narrow layout that last step runs once the conversation page is done.
QCoro::Task<> MessageCentreState::insertCreatedGroupConversation(messaging::CreatedGroupRow created)
{
    const QString fallbackScope = isPersonalSpace() ? QStringLiteral("GLOBAL_FRIEND") : QStringLiteral("ORGANIZATION");
    // A refresh may already have brought the group's row, so the row found under its id, if there
    // is one, is passed along.
    const ConversationEntry entry = messaging::createdGroupConversation(
        created, messaging::findGroupConversation(m_data.conversations, created.groupId), fallbackScope);
    upsertConversationItem(entry);
    const QPointer<MessageCentreState> self(this);
    // Let the list show the row before the conversation opens over it.
    for (const auto wait : {0ms, 16ms, 16ms}) {
        // The steps add up to at least 32 ms. Centre and host page are checked after each, as
        // either can go during a wait.
        co_await QCoro::sleepFor(wait);
        if (!self || !m_hostPage)
            co_return;
    }
    co_await openConversation(entry);
    if (!self || !m_hostPage)
        co_return;
    applyCentreState([](MessageCentreData &data) {
        data.searchText.clear();
        data.tabIndex = 0;
    });
}

}  // namespace kestrin::message_centre
