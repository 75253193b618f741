// The panel's actions on the group as a whole: the two profile editors, adding members (with the
// one-way conversion into an enterprise group when the server asks for it), quitting and
// dissolving.

#include "app/backend/api_exception.h"
#include "app/messaging/conversation/conversation_page.h"
#include "app/messaging/conversation/conversation_page_state.h"
#include "app/messaging/groups/group_text_limits.h"
#include "app/messaging/groups/panel/add_member_dialog.h"
#include "app/messaging/groups/panel/group_dialogs.h"
#include "app/messaging/groups/panel/group_info_panel.h"
#include "app/messaging/groups/panel/group_requests.h"
#include "app/ui/controls/page_stack.h"
#include "app/backend/user_error_text.h"

#include <QTimer>

namespace kestrin::messaging {

namespace group_profile_parts {

// A missing, empty or blank organisation name falls back to "当前企业", so the brackets in the
// sentence are never empty. A name of "  " gives 【当前企业】, while " 甲 " is trimmed to 【甲】.
QString conversionMessage(const std::optional<QString> &targetOrgName)
{
    QString name = targetOrgName.value_or(QString()).trimmed();
    if (name.isEmpty())
        name = QStringLiteral("当前企业");
    return QStringLiteral("加入该成员后，本群将永久转为“企业群”，只在【") + name +
           QStringLiteral("】空间显示。历史聊天和群文件会保留并归属该企业，转换后不能直接改回好友群。");
}

// A conversation page opened as a page of its own goes back to the list; one embedded in the
// desktop split pane stays, and the refreshed list decides what the pane shows.
void closeOwnConversationPage(ConversationPageState &state)
{
    if (state.inputs().embedded)
        return;
    // The state holds no direct link to its page here, so the page is found by climbing from the
    // list widget to the first ConversationPage above it. A null list, or one outside such a page,
    // leaves page null and nothing is closed.
    ConversationPage *page = nullptr;
    for (QWidget *widget = state.list(); widget && !page; widget = widget->parentWidget())
        page = qobject_cast<ConversationPage *>(widget);
    if (!page)
        return;
    if (ui::PageStack *stack = ui::PageStack::of(page)) {
        // The page may sit inside wrapper widgets, so this climbs to the ancestor that is a direct
        // child of the stack; that widget is what gets popped.
        QWidget *pushed = page;
        while (pushed->parentWidget() && pushed->parentWidget() != stack)
            pushed = pushed->parentWidget();
        // The stack's root page is not popped. That case, like a page without a stack, falls
        // through to closeRequested so that the page's owner decides.
        if (pushed->parentWidget() == stack && stack->rootPage() != pushed) {
            stack->pop(pushed);
            return;
        }
    }
    Q_EMIT page->closeRequested();
}

}  // namespace group_profile_parts


// Shared flow of the name and announcement editors: claim the dialog, ask for the text, then run
// save with the panel marked busy. The parameters are taken by value because they must outlive the
// caller while the coroutine is suspended.
QCoro::Task<> GroupInfoPanel::editGroupText(GroupTextEditorRequest editor, QString current, QString failureText,
                                            GroupTextSave save)
{
    // The group is tested before the claim, so a panel without a group returns with no dialog flag
    // left to clear.
    if (!m_group || !claimDialog())
        co_return;
    // The panel can be destroyed during any co_await below. Members may be touched only after
    // self, or shown(self), has been tested again.
    QPointer<GroupInfoPanel> self(this);
    const std::optional<QString> text = co_await showGroupTextEditor(this, std::move(editor));
    // The flag is cleared before the result is looked at, so a cancelled dialog also lets the next
    // one open.
    if (self)
        m_dialogOpen = false;
    // A cancelled dialog and an unchanged text both end here, without a request and without the
    // busy state.
    if (!text || *text == current || !shown(self))
        co_return;
    setBusy(true);
    // This copy keeps the repository alive for the whole save, even if the panel goes away
    // meanwhile.
    const std::shared_ptr<ImRepository> repository = m_repository;
    try {
        // Thrown inside the try so that a missing repository ends in m_error in the same way as a
        // failed request.
        if (!repository)
            throw backend::ApiException(failureText);
        // The save callbacks are lambda coroutines whose captures live in the closure, not in
        // their own frame. Holding save in this frame until the await ends keeps those captures
        // valid.
        co_await save(self, *repository, *text);
    } catch (...) {
        const QString failure = groupChangeFailureText(std::current_exception(), failureText);
        if (shown(self))
            m_error = failure;
    }
    // Reached after success and failure alike, since the catch swallows the exception; returning
    // early from the try would leave the panel busy.
    if (shown(self))
        setBusy(false);
}

QCoro::Task<> GroupInfoPanel::editGroupName()
{
    const QString current = m_group ? m_group->name : QString();
    // Group id and page are copied before the editor opens, so the save goes to the group that was
    // on screen then and does not need the panel to still exist.
    const QString groupId = m_groupId;
    const QPointer<ConversationPageState> page = m_page;
    return editGroupText({QStringLiteral("修改群名称"), current, QStringLiteral("请输入群名称"), kGroupNameMaxLength, 1}, current,
                         QStringLiteral("更新群名称失败"),
                         [groupId, page](QPointer<GroupInfoPanel> self, ImRepository &repository, QString text) -> QCoro::Task<> {
                             const ChatGroup group = co_await renameGroup(repository, groupId, text, self);
                             // The server's group replaces the panel's copy directly, so a rename
                             // needs no reload.
                             if (self)
                                 self->m_group = group;
                             // The page is updated independently of the panel: closing the panel
                             // during the request must not leave the old name in the conversation.
                             if (page && !page->isDisposed()) {
                                 page->setGroupProfile(group);
                                 page->updateConversationFromGroup(group);
                                 Q_EMIT page->snackRequested(QStringLiteral("群名称已更新"), kSnackMs);
                             }
                         });
}

QCoro::Task<> GroupInfoPanel::editGroupAnnouncement()
{
    const QString current = m_group ? m_group->announcement.value_or(QString()) : QString();
    const QString groupId = m_groupId;
    const QPointer<ConversationPageState> page = m_page;
    return editGroupText({QStringLiteral("编辑群公告"), current, QStringLiteral("请输入群公告"), kGroupAnnouncementMaxLength, 4}, current,
                         QStringLiteral("更新群公告失败"),
                         [groupId, page](QPointer<GroupInfoPanel> self, ImRepository &repository, QString text) -> QCoro::Task<> {
                             co_await updateGroupAnnouncement(repository, text, groupId, self);
                             // The announcement call returns no group, so the panel has to reload
                             // to show the new text. The page is tested only after this await
                             // because it may be disposed while the reload runs.
                             if (self)
                                 co_await self->reloadGroupPanel(true);
                             if (page && !page->isDisposed())
                                 Q_EMIT page->snackRequested(QStringLiteral("群公告已更新"), kSnackMs);
                         });
}

QCoro::Task<> GroupInfoPanel::addMembersToGroup()
{
    if (!m_group || m_busy || m_dialogOpen || !m_page)
        co_return;
    // Candidates are worked out before the dialog is claimed, so the return for an empty list has
    // no claim to undo.
    const QList<GroupMemberCandidate> candidates = addableGroupCandidates(m_page->inputs().contacts, *m_group);
    if (candidates.isEmpty()) {
        showPageSnack(QStringLiteral("暂无可添加成员"));
        co_return;
    }
    if (!claimDialog())
        co_return;
    QPointer<GroupInfoPanel> self(this);
    const std::optional<QList<qint64>> chosen = co_await showAddMemberDialog(this, candidates);
    if (self)
        m_dialogOpen = false;
    if (!chosen || chosen->isEmpty() || !shown(self))
        co_return;
    setBusy(true);
    const std::shared_ptr<ImRepository> repository = m_repository;
    const QString groupId = m_groupId;
    const QPointer<ConversationPageState> page = m_page;
    // Must be asked again after every co_await, since the page can be deleted or disposed during
    // each of them.
    const auto pageAlive = [page] { return page && !page->isDisposed(); };
    try {
        if (!repository)
            throw backend::ApiException(QStringLiteral("添加成员失败"));
        const GroupMemberPrecheck precheck = co_await precheckGroupMembers(*repository, groupId, *chosen);
        // No conversion needed: proceed is true, convert false. Needed and confirmed: both true.
        // Needed but declined, or the panel no longer shown: both false, so nothing is sent and
        // only the busy state is cleared at the end.
        bool convert = false;
        bool proceed = true;
        if (precheck.conversionRequired) {
            proceed = false;
            // The confirmation needs the panel as its parent, so without a shown panel the
            // question cannot be put and the one-way conversion does not happen.
            if (shown(self))
                proceed = co_await confirmGroupAction(self.data(), {QStringLiteral("转为企业群？"),
                                                                    group_profile_parts::conversionMessage(precheck.targetOrgName),
                                                                    kGroupPrimaryColor, QStringLiteral("转为企业群并添加")});
            proceed = proceed && shown(self);
            convert = proceed;
        }
        if (proceed) {
            // Without a conversion the add goes ahead even if the panel vanished during the
            // precheck; self then yields a null owner, which is also the call's default.
            co_await addGroupMembers(*repository, convert, groupId, *chosen, self);
            if (self)
                co_await self->reloadGroupPanel(true);
            if (pageAlive()) {
                // The callback is copied out of the page's inputs, so the callable stays alive
                // while its refresh is awaited.
                if (const auto refresh = page->inputs().conversationChangedCallback)
                    co_await refresh();
            }
            if (self) {
                // A second, later reload that nothing waits for. With the panel as the timer's
                // context the call is dropped if the panel is destroyed first, and shown(self)
                // covers a panel that still exists but is no longer shown.
                QTimer::singleShot(kSecondReloadMs, self.data(), [self] {
                    if (shown(self))
                        self->reloadGroupPanel();
                });
            }
            if (pageAlive())
                Q_EMIT page->snackRequested(convert ? QStringLiteral("已转为企业群并添加成员") : QStringLiteral("已添加群成员"),
                                            kSnackMs);
        }
    } catch (...) {
        const QString failure = groupChangeFailureText(std::current_exception(), QStringLiteral("添加成员失败"));
        if (shown(self))
            m_error = failure;
    }
    if (shown(self))
        setBusy(false);
}

QCoro::Task<> GroupInfoPanel::confirmAndQuitGroup()
{
    co_await leaveGroup(false);
}

QCoro::Task<> GroupInfoPanel::confirmAndDismissGroup()
{
    co_await leaveGroup(true);
}

// Common path for quitting and dissolving; dismiss chooses the wording, the request and the
// failure text. After success the order is: close the panel, show the message, refresh the
// conversations, then close the page.
QCoro::Task<> GroupInfoPanel::leaveGroup(bool dismiss)
{
    if (!claimDialog())
        co_return;
    QPointer<GroupInfoPanel> self(this);
    const bool owner = roles().isGroupOwner();
    GroupConfirmation confirmation;
    if (dismiss) {
        confirmation = {QStringLiteral("确认解散群聊？"), QStringLiteral("解散后所有成员都将无法继续访问该群聊，且不能恢复。"),
                        kGroupDangerColor, QStringLiteral("解散")};
    } else {
        // An owner gets an explanation instead of the usual warning, and the last field is false
        // for them, as they must hand over or dissolve the group first.
        confirmation = {QStringLiteral("确认退出群聊？"),
                        owner ? QStringLiteral("当前你是群主，不能直接退群，请先转让群主或解散群。")
                              : QStringLiteral("退出后将不再接收该群消息。"),
                        kGroupDangerColor, QStringLiteral("退出"), !owner};
    }
    const bool confirmed = co_await confirmGroupAction(this, confirmation);
    if (self)
        m_dialogOpen = false;
    if (!confirmed || !shown(self))
        co_return;
    setBusy(true);
    const std::shared_ptr<ImRepository> repository = m_repository;
    const QString groupId = m_groupId;
    const QPointer<ConversationPageState> page = m_page;
    const auto pageAlive = [page] { return page && !page->isDisposed(); };
    try {
        if (!repository)
            throw backend::ApiException(dismiss ? QStringLiteral("解散群聊失败") : QStringLiteral("退群失败"));
        if (dismiss)
            co_await dismissGroup(*repository, groupId, self);
        else
            co_await quitGroup(*repository, groupId, self);
        // The panel is marked closed before closeRequested is emitted, so handlers of the signal
        // already meet it in that state. They may also destroy it, which is why the code below
        // uses the page and tests self again.
        if (shown(self)) {
            self->markClosed();
            Q_EMIT self->closeRequested();
        }
        if (pageAlive())
            Q_EMIT page->snackRequested(dismiss ? QStringLiteral("群聊已解散") : QStringLiteral("已退出群聊"), kSnackMs);
        // The refresh is awaited before the page is closed because an embedded page is not closed
        // at all: the refreshed list decides what its pane shows. The page is tested once more
        // afterwards, as it may be gone by then.
        if (pageAlive()) {
            if (const auto refresh = page->inputs().conversationChangedCallback)
                co_await refresh();
        }
        if (pageAlive())
            group_profile_parts::closeOwnConversationPage(*page);
    } catch (...) {
        const QString failure = groupChangeFailureText(std::current_exception(),
                                                  dismiss ? QStringLiteral("解散群聊失败") : QStringLiteral("退群失败"));
        if (shown(self))
            self->m_error = failure;
    }
    if (shown(self))
        self->setBusy(false);
}

}  // namespace kestrin::messaging
