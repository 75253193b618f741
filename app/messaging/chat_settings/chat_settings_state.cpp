/*
 * Holds what the chat settings page shows and runs its requests: loading the partner's profile,
 * pinning the chat and creating a group. Each request is a coroutine that may outlast the page, so
 * it keeps its own copy of the repository or inputs and checks a QPointer before it touches
 * members again. Profile and pin results are written to the members first and then announced
 * through changed. Failures end as the profile error text or as a snack over the host widget.
 */
#include "app/messaging/chat_settings/chat_settings_state.h"

#include "app/backend/answer_lost.h"
#include "app/backend/user_error_text.h"
#include "app/messaging/groups/create/create_chat_group.h"
#include "app/messaging/groups/create/create_group_dialog.h"
#include "app/ui/controls/snack_bar.h"

namespace kestrin::messaging {

namespace {

constexpr int kSettingsSnackMs = 4000;

const QString kPinAnswerLostText = QStringLiteral("置顶设置未收到答复，结果未知，可能已经生效。请在会话列表刷新后核对，避免重复操作");

}  // namespace

// The user comes first, then the chosen members in their given order, up to nine items in all:
// with 12 chosen, the user and the first 8 are taken. The user's initial is the first character of
// the trimmed name, or "我" when that is blank.
QList<AvatarMemberItem> groupAvatarEntries(const ChatSettingsInputs &inputs, const QList<GroupMemberCandidate> &chosen)
{
    const QString ownName = inputs.ownName.trimmed();
    QList<AvatarMemberItem> items{
        {ownName.isEmpty() ? QStringLiteral("我") : ownName.left(1), inputs.ownAvatarColor, inputs.ownAvatarUrl.value_or(QString())}};
    for (const GroupMemberCandidate &candidate : chosen) {
        if (items.size() == 9)
            break;
        items.append({candidate.initial, candidate.avatarColor, candidate.avatarUrl.value_or(QString())});
    }
    return items;
}

// m_pinned starts from the inputs and then goes its own way; toggling does not write back to
// m_inputs.pinned.
ChatSettingsPageState::ChatSettingsPageState(ChatSettingsInputs inputs, QObject *parent)
    : QObject(parent), m_inputs(std::move(inputs)), m_pinned(m_inputs.pinned)
{
}

// Loads the profile once per state object, so a failed load is not repeated by a later call.
void ChatSettingsPageState::start()
{
    if (m_started)
        return;
    m_started = true;
    loadChatPeerProfile();
}

// Result and error are collected in locals and stored together after the wait, so a listener of
// changed sees them along with the cleared loading flag.
QCoro::Task<> ChatSettingsPageState::loadChatPeerProfile()
{
    const QPointer<ChatSettingsPageState> self(this);
    // Held here: a request outlives a page closed while it runs.
    const std::shared_ptr<ImRepository> repository = m_inputs.repository;
    std::optional<ImUserProfile> profile;
    std::optional<QString> error;
    try {
        // Thrown inside the try so that a missing repository ends in the same error text path as a
        // failed request.
        if (!repository)
            throw std::runtime_error("no session");
        auto loading = repository->fetchImUserProfile(m_inputs.peerUserId);
        profile = co_await std::move(loading);
    } catch (...) {
        error = backend::apiMessageOr(std::current_exception(), QStringLiteral("资料加载失败"));
    }
    // The state may have been destroyed during the request; no member may be read or written
    // before this check.
    if (!self)
        co_return;
    m_profile = profile;
    m_profileError = error;
    m_profileLoading = false;
    Q_EMIT changed();
}

// Shows the new value at once and takes it back on failure: from unpinned, a tap shows pinned, and
// an error returns it to unpinned with a snack. Only one request runs at a time, and a call made
// meanwhile is dropped, so previous is the value from before the running request.
QCoro::Task<> ChatSettingsPageState::toggleChatPinned(bool value)
{
    if (m_pinBusy)
        co_return;
    const bool previous = m_pinned;
    m_pinned = value;
    m_pinBusy = true;
    // Lets the page show the new value and disable the switch before the request is sent.
    Q_EMIT changed();
    const QPointer<ChatSettingsPageState> self(this);
    const std::shared_ptr<ImRepository> repository = m_inputs.repository;
    try {
        if (!repository)
            throw std::runtime_error("no session");
        auto posting = repository->postConversationPinned(m_inputs.conversation.channelId, m_inputs.conversation.channelType,
                                                          value, this);
        co_await std::move(posting);
        if (self && m_inputs.onPinnedChanged) {
            auto reporting = m_inputs.onPinnedChanged(value);
            co_await std::move(reporting);
        }
    } catch (...) {
        if (self) {
            m_pinned = previous;
            // A lost answer stays held in the ledger until the conversation list is read again.
            ui::showSnackText(m_host,
                              backend::isAnswerLost(std::current_exception())
                                  ? kPinAnswerLostText
                                  : backend::apiMessageOr(std::current_exception(), QStringLiteral("操作失败，请稍后再试")),
                              kSettingsSnackMs);
        }
    }
    if (!self)
        co_return;
    // Reached after success and failure alike; otherwise the switch would stay disabled.
    m_pinBusy = false;
    Q_EMIT changed();
}

namespace {

// All parameters are taken by value, so they live in the coroutine's frame. The avatar items
// follow the order of the contacts, not of the ids: contacts 5, 8, 9 with ids 9, 5 give 5, then 9.
// An id without a contact is still passed to createChatGroup but gets no avatar item.
QCoro::Task<QVariantMap> createGroupWith(ChatSettingsInputs inputs, QString name, QString announcement,
                                         QList<qint64> ids, QPointer<const QObject> owner)
{
    if (!inputs.repository)
        throw std::runtime_error("no session");
    const QSet<qint64> chosenIds(ids.cbegin(), ids.cend());
    QList<GroupMemberCandidate> chosen;
    for (const GroupMemberCandidate &candidate : inputs.contacts)
        if (chosenIds.contains(candidate.userId))
            chosen.append(candidate);
    const ChatGroup group = co_await createChatGroup(*inputs.repository, announcement, ids, name, owner);
    co_return createdGroupResult(group, groupAvatarEntries(inputs, chosen));
}

}  // namespace

// Runs in three steps: the dialog collects name and members, its submit closure creates the group,
// and the result is then reported through onGroupCreated. Without contacts it shows a snack and
// opens no dialog.
QCoro::Task<> ChatSettingsPageState::createGroupFromSettings()
{
    if (m_inputs.contacts.isEmpty()) {
        ui::showSnackText(m_host, QStringLiteral("当前暂无可用于创建群聊的联系人"), kSettingsSnackMs);
        co_return;
    }
    const QPointer<ChatSettingsPageState> self(this);
    CreateGroupDialogInputs dialog;
    dialog.title = QStringLiteral("发起群聊");
    dialog.subtitle = QStringLiteral("已默认选中当前聊天对象，可继续添加其他成员。");
    dialog.initialName = m_inputs.conversation.title + QStringLiteral("发起的群聊");
    dialog.candidates = m_inputs.contacts;
    // The partner is preselected only when found among the contacts; otherwise the dialog opens
    // with nobody chosen.
    for (const GroupMemberCandidate &candidate : m_inputs.contacts)
        if (candidate.userId == m_inputs.peerUserId)
            dialog.initiallySelected.append(candidate.userId);
    const ChatSettingsInputs inputs = m_inputs;
    // The closure lives in the dialog, which may close while the group is created: the request
    // runs on copies in its own frame.
    dialog.submit = [inputs, self](QString name, QString announcement, QList<qint64> ids) {
        return createGroupWith(inputs, std::move(name), std::move(announcement), std::move(ids), self.data());
    };
    const std::optional<QVariantMap> result = co_await showCreateGroupDialog(m_host, std::move(dialog));
    // self is tested first because m_host is a member and can be read only while the state exists.
    // No result means there is no group to report.
    if (!self || !m_host || !result)
        co_return;
    const CreatedGroup created = readCreatedGroupResult(*result);
    // A result without a group id or name is not reported, nor is anything when no callback was
    // given.
    if (created.groupId.isEmpty() || created.name.isEmpty() || !m_inputs.onGroupCreated)
        co_return;
    try {
        auto reporting = m_inputs.onGroupCreated(created.groupId, created.name, created.avatarItems, created.avatar);
        co_await std::move(reporting);
    } catch (...) {
        // The callback is awaited too, so the state can be gone by the time it fails; then the
        // error is not shown.
        if (self)
            ui::showSnackText(m_host, backend::apiMessageOr(std::current_exception(), QStringLiteral("操作失败，请稍后再试")),
                              kSettingsSnackMs);
    }
}

// The first match wins: account, loading, error, then the general hint. An account of " a1 " gives
// "账号：a1" even while loading is set, and a profile that loaded with a blank account falls through
// to the hint.
QString chatSettingsSubtitle(const ChatSettingsPageState &state)
{
    const QString account = state.profile() ? state.profile()->account.value_or(QString()).trimmed() : QString();
    if (!account.isEmpty())
        return QStringLiteral("账号：") + account;
    if (state.profileLoading())
        return QStringLiteral("正在加载资料");
    if (state.profileError())
        return *state.profileError();
    return QStringLiteral("查看个人资料");
}

}  // namespace kestrin::messaging
