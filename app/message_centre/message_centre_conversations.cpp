// The conversation rows' actions of MessageCentreState: the actions menu, pin and delete.

#include "app/message_centre/message_centre_state.h"

#include "app/backend/user_error_text.h"
#include "app/ui/controls/coloured_menu_row.h"
#include "app/ui/controls/confirm_dialog.h"
#include "app/ui/icons/material_icons.h"

#include <QMenu>

namespace kestrin::message_centre {

namespace {

constexpr int kConversationMenuRowHeight = 48;

}  // namespace

// Gives a copy, or nothing both when no key was selected and when the selected key is no longer in
// the list.
std::optional<ConversationEntry> MessageCentreState::selectedConversationEntry() const
{
    if (!m_data.lastSelectedKey)
        return std::nullopt;
    for (const ConversationEntry &entry : m_data.conversations)
        if (entry.key() == *m_data.lastSelectedKey)
            return entry;
    return std::nullopt;
}

void MessageCentreState::removeConversationByKey(const QString &key)
{
    // The row and the selection pointing at it go in a single update, so no state is published in
    // which the selected key has lost its entry. Removing a different conversation leaves the
    // selection as it is.
    applyCentreState([&](MessageCentreData &d) {
        d.conversations.removeIf([&](const ConversationEntry &entry) { return entry.key() == key; });
        if (d.lastSelectedKey == key) {
            d.lastSelectedKey.reset();
            d.selectedKey.reset();
        }
    });
}

// Returns while the menu is still open. The menu deletes itself on closing, so a caller must not
// keep the plain pointer beyond that.
QMenu *MessageCentreState::showConversationMenu(ConversationEntry entry, QPoint windowPos)
{
    // Without a host page the menu has no parent, and the position is then used as a screen
    // position with no mapping.
    QWidget *window = m_hostPage ? m_hostPage->window() : nullptr;
    auto *menu = new QMenu(window);
    menu->setObjectName(QStringLiteral("desktop-conversation-menu"));
    menu->setAttribute(Qt::WA_DeleteOnClose);
    menu->setMinimumWidth(160);
    menu->setStyleSheet(QStringLiteral("QMenu { background: white; padding: 4px 0; }"
                                       "QMenu::separator { height: 1px; background: #E3E8EF; margin: 7px 0 8px 0; }"));
    const QColor ink(0x1F, 0x29, 0x37);
    const QColor red(0xC8, 0x3B, 0x36);
    // Icon and text show what a click will do: a pinned entry gets the outlined pin and the unpin
    // text, matching the negated flag sent below.
    QAction *pin = ui::addColouredMenuRow(
        menu, ui::materialIcon(QStringLiteral("push_pin"), entry.pinned ? ui::IconStyle::outlined : ui::IconStyle::filled, ink, 18),
        entry.pinned ? QStringLiteral("取消置顶") : QStringLiteral("置顶会话"), ink, kConversationMenuRowHeight);
    pin->setObjectName(QStringLiteral("desktop-conversation-pin-action"));
    pin->setData(QStringLiteral("pin"));
    menu->addSeparator();
    QAction *remove = ui::addColouredMenuRow(menu, ui::materialIcon(QStringLiteral("delete"), ui::IconStyle::outlined, red, 18),
                                             QStringLiteral("删除会话"), red, kConversationMenuRowHeight);
    remove->setObjectName(QStringLiteral("desktop-conversation-delete-action"));
    remove->setData(QStringLiteral("delete"));
    const QPointer<MessageCentreState> self(this);
    // The entry is captured by value because the click comes later, when the list may already have
    // been replaced. The pin state is therefore the one the menu displayed.
    QObject::connect(pin, &QAction::triggered, this, [self, entry] {
        if (self && self->m_hostPage)
            self->setConversationPinned(entry, !entry.pinned);
    });
    QObject::connect(remove, &QAction::triggered, this, [self, entry] {
        if (self && self->m_hostPage)
            self->deleteConversation(entry);
    });
    menu->popup(window ? window->mapToGlobal(windowPos) : windowPos);
    return menu;
}

// Shows the new pin state before the server answers, then either confirms it with a notice and a
// refresh or puts the old entry back.
QCoro::Task<> MessageCentreState::setConversationPinned(ConversationEntry entry, bool pinned)
{
    const std::shared_ptr<messaging::ImRepository> repository = m_repository;
    if (!repository)
        co_return;
    // The change is made on a copy; the untouched entry is what the failure path restores,
    // including its original local-only mark.
    ConversationEntry changed = entry;
    changed.pinned = pinned;
    changed.localOnly = false;
    upsertConversationItem(changed);
    const QPointer<MessageCentreState> self(this);
    try {
        auto posting = repository->postConversationPinned(entry.channelId, entry.channelType, pinned, this);
        co_await std::move(posting);
    } catch (...) {
        // The state may have been destroyed or its page closed during the wait, so this check
        // precedes the rollback and the message.
        if (!self || !m_hostPage)
            co_return;
        upsertConversationItem(entry);
        // The exception has to be fetched here, while its handler is still running.
        tellChangeFailure(std::current_exception(), QStringLiteral("会话置顶操作失败，请稍后重试"));
        co_return;
    }
    if (!self || !m_hostPage)
        co_return;
    showCentreSnack(pinned ? QStringLiteral("已置顶会话") : QStringLiteral("已取消置顶"));
    refreshAll(false);
}

QCoro::Task<> MessageCentreState::deleteConversation(ConversationEntry entry)
{
    // Hands over the dialog texts, the request to run and the failure text. The request is a
    // callable that receives the repository, so nothing is sent by building it. A false result
    // ends the coroutine with the list untouched.
    auto removing = confirmRemoval(
        {QStringLiteral("delete-conversation-dialog"), QStringLiteral("删除会话"),
         QStringLiteral("确定删除与“") + entry.title + QStringLiteral("”的会话吗？聊天记录不会删除。"), QStringLiteral("删除")},
        [entry, self = QPointer<MessageCentreState>(this)](messaging::ImRepository &repository) {
            return repository.deleteImConversation(entry.channelId, entry.channelType, self);
        },
        QStringLiteral("删除会话失败，请稍后重试"));
    if (!co_await std::move(removing))
        co_return;
    // Drops the row locally first, so it disappears without waiting for the refresh that follows.
    removeConversationByKey(entry.key());
    showCentreSnack(QStringLiteral("会话已删除"));
    refreshAll(false);
}

}  // namespace kestrin::message_centre
