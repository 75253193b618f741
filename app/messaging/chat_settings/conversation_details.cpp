/*
 * Opens the chat settings for a conversation page and carries their outcome back to it. The page's
 * current state is copied into ChatSettingsInputs, which go either to a dialog with its own page
 * stack or to the stack around the page. Pin changes and created groups come back through
 * callbacks while the settings are open; a chosen chat message comes back as the result when they
 * close. The page can go away during any of these waits, so it is held through a QPointer and
 * checked again before it is used after one.
 */
#include "app/messaging/chat_settings/conversation_details.h"

#include "app/messaging/chat_settings/chat_settings_page.h"
#include "app/messaging/conversation/conversation_page.h"
#include "app/messaging/groups/create/group_conversation_entry.h"
#include "app/messaging/message_display.h"
#include "app/ui/controls/compact_page_header.h"
#include "app/ui/controls/page_stack.h"
#include "app/ui/controls/page_stack_dialog.h"
#include "app/ui/icons/material_icons.h"

#include <QToolButton>
#include <QVBoxLayout>

namespace kestrin::messaging {

namespace {

// Two checks are needed: the QPointer turns null once the object is destroyed, while isDisposed
// covers a page that still exists but has been shut down.
bool pageAlive(const QPointer<ConversationPageState> &page)
{
    return page && !page->isDisposed();
}

// The peer user id wins. Otherwise the trimmed channel id must be a number as a whole: " 42 "
// gives 42, while "g42" or an empty id gives no target.
std::optional<qint64> detailsTargetId(const ConversationEntry &entry)
{
    if (entry.peerUserId)
        return entry.peerUserId;
    bool ok = false;
    const qint64 id = entry.channelId.trimmed().toLongLong(&ok);
    return ok ? std::optional<qint64>(id) : std::nullopt;
}

// Takes a copy of the page's messages, history position and deleted keys as they are now; messages
// that reach the page later do not show up in it.
ChatSettingsInputs chatSettingsInputsOf(ConversationPageState &page, qint64 peerUserId)
{
    const ConversationPageInputs &source = page.inputs();
    ChatSettingsInputs inputs;
    inputs.repository = source.repository;
    inputs.conversation = page.conversation();
    // The page's own flag is written into the copied entry too, so inputs.conversation.pinned and
    // inputs.pinned cannot start out different.
    inputs.conversation.pinned = page.pinned();
    inputs.pinned = page.pinned();
    inputs.avatarInitial = avatarInitial(page.conversation().title);
    inputs.peerUserId = peerUserId;
    inputs.loadedMessages = page.messages();
    inputs.hasOlderHistory = page.hasMore();
    inputs.oldestLoadedSeq = page.oldestSequence();
    inputs.locallyDeletedKeys = page.locallyDeletedKeys();
    inputs.ownName = source.ownName;
    inputs.ownAvatarColor = source.ownAvatarColor.isValid() ? source.ownAvatarColor : avatarColorFor(source.ownName);
    inputs.ownAvatarUrl = source.ownAvatarUrl;
    inputs.contacts = source.contacts;
    // The callbacks are stored in the inputs and may be called after the page is gone, so they
    // hold a guarded pointer and then do nothing. A plain reference would dangle.
    const QPointer<ConversationPageState> guard(&page);
    inputs.onPinnedChanged = [guard](bool pinned) -> QCoro::Task<> {
        if (guard)
            co_await setChatSettingsPinned(*guard, pinned);
    };
    inputs.onGroupCreated = [guard](QString groupId, QString name, QList<AvatarMemberItem> items,
                                    std::optional<QString> avatar) -> QCoro::Task<> {
        if (guard)
            co_await upsertGroupConversation(*guard, groupId, name, items, avatar);
    };
    return inputs;
}

// Puts the settings on the stack and waits for them. The finished signal pops the page together
// with its value, which is how that value reaches the caller of push. The signal is connected
// before the push, so an early finish is not lost.
QCoro::Task<QVariant> pushSettingsPage(ui::PageStack *stack, ChatSettingsInputs inputs, SettingsPageLeading leading)
{
    auto *settings = new ChatSettingsPage(std::move(inputs), leading);
    const QPointer<ui::PageStack> guard(stack);
    QObject::connect(settings, &ChatSettingsPage::finished, stack, [guard, settings](const QVariant &value) {
        if (guard)
            guard->pop(settings, value);
    });
    co_return co_await stack->push(settings);
}

// The settings in a dialog over the page's window, with a stack the settings can push onto;
// completes with what the settings page finished with.
QCoro::Task<QVariant> showSettingsDialog(QWidget *anchor, ChatSettingsInputs inputs)
{
    return ui::showPageStackDialog(anchor, QStringLiteral("desktop-conversation-detail-dialog"), QSize(720, 720), 28,
                                   [inputs = std::move(inputs)](ui::PageStack *stack) mutable {
                                       // Moves the captured inputs out, which is why the lambda is
                                       // mutable. It can serve one push only; a second call would
                                       // get emptied inputs.
                                       return pushSettingsPage(stack, std::move(inputs), SettingsPageLeading::close);
                                   });
}

// The outermost page stack around the widget: the window's navigator.
ui::PageStack *rootNavigator(QWidget *widget)
{
    // Each round searches from the parent of the stack just found, so the walk goes outward and
    // the last hit is the outermost. The result is null when no stack surrounds the widget.
    ui::PageStack *root = nullptr;
    for (ui::PageStack *stack = ui::PageStack::of(widget); stack; stack = ui::PageStack::of(stack->parentWidget()))
        root = stack;
    return root;
}

// Wraps a conversation page in a holder with a header of its own. The back button and the page's
// closeRequested both pop the holder, not the inner page, so header and conversation leave
// together.
QWidget *pushedConversationPage(ConversationPageInputs inputs, ui::PageStack *stack)
{
    auto *holder = new QWidget;
    holder->setObjectName(QStringLiteral("pushed-group-conversation"));
    holder->setAttribute(Qt::WA_StyledBackground);
    // The id selector keeps this background to the holder; child widgets do not inherit it.
    holder->setStyleSheet(QStringLiteral("#pushed-group-conversation { background: #F7F9FC; }"));
    auto *column = new QVBoxLayout(holder);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    auto *back = new QToolButton;
    back->setObjectName(QStringLiteral("pushed-group-conversation-back"));
    back->setIcon(ui::materialIcon(QStringLiteral("arrow_back"), ui::IconStyle::outlined, QColor(0x1F, 0x29, 0x37), 22));
    back->setIconSize(QSize(22, 22));
    back->setAutoRaise(true);
    back->setToolTip(QStringLiteral("返回"));
    const QPointer<ui::PageStack> guard(stack);
    QObject::connect(back, &QToolButton::clicked, holder, [guard, holder] {
        if (guard)
            guard->pop(holder);
    });
    auto *header = new ui::CompactPageHeader(QString(), back, nullptr, holder);
    // The title has to be read before the inputs are moved into the page below.
    header->setTitle(inputs.conversation.title);
    column->addWidget(header);
    auto *page = new ConversationPage(std::move(inputs), holder);
    QObject::connect(page, &ConversationPage::closeRequested, holder, [guard, holder] {
        if (guard)
            guard->pop(holder);
    });
    column->addWidget(page, 1);
    return holder;
}

}  // namespace

QCoro::Task<> openConversationDetails(ConversationPageState &page)
{
    const std::optional<qint64> target = detailsTargetId(page.conversation());
    if (!target)
        co_return;
    // The settings can stay open for long, so after the wait only this pointer may be used, not
    // the page reference.
    const QPointer<ConversationPageState> self(&page);
    ChatSettingsInputs inputs = chatSettingsInputsOf(page, *target);
    // Stays invalid when the compact layout finds no stack, and the type check below then ends the
    // call.
    QVariant result;
    if (page.isDesktop()) {
        result = co_await showSettingsDialog(page.list(), std::move(inputs));
    } else if (ui::PageStack *stack = ui::PageStack::of(page.list())) {
        result = co_await pushSettingsPage(stack, std::move(inputs), SettingsPageLeading::back);
    }
    // Only a ChatMessage asks for a jump. Closing the settings without picking one gives another
    // type and ends here.
    if (!pageAlive(self) || result.metaType() != QMetaType::fromType<ChatMessage>())
        co_return;
    co_await self->locateMessage(messageIdentityKey(result.value<ChatMessage>()), QStringLiteral("未找到对应聊天记录"));
}

QCoro::Task<> setChatSettingsPinned(ConversationPageState &page, bool pinned)
{
    if (page.isDisposed())
        co_return;
    const QPointer<ConversationPageState> self(&page);
    // The page's flag is set first, then the list gets an updated copy of the entry, and the
    // change notice goes out last, when both already hold the new value.
    page.setPinned(pinned);
    ConversationEntry entry = page.conversation();
    entry.pinned = pinned;
    const ConversationPageInputs &inputs = page.inputs();
    if (inputs.upsertCallback)
        inputs.upsertCallback(entry);
    if (inputs.conversationChangedCallback) {
        auto changed = inputs.conversationChangedCallback();
        co_await std::move(changed);
    }
}

// The strings and lists are taken by value because the coroutine still needs groupId after its
// first wait, when the caller's arguments may be gone.
QCoro::Task<> upsertGroupConversation(ConversationPageState &page, QString groupId, QString name,
                                      QList<AvatarMemberItem> avatarItems, std::optional<QString> avatar)
{
    if (page.isDisposed())
        co_return;
    const QPointer<ConversationPageState> self(&page);
    // The row the list may already have for this group is looked up and handed in, so the new
    // entry can build on it.
    const ConversationEntry entry = createdGroupConversation({groupId, name, avatar, avatarItems, std::nullopt, std::nullopt},
                                                             findGroupConversation(page.inputs().conversations, groupId),
                                                             QStringLiteral("ORGANIZATION"));
    if (page.inputs().upsertCallback)
        page.inputs().upsertCallback(entry);
    if (page.inputs().conversationChangedCallback) {
        auto changed = page.inputs().conversationChangedCallback();
        co_await std::move(changed);
    }
    // The wait above may have outlived the page. The group is already listed by then; only opening
    // it is skipped, as it also is when no navigator is found.
    if (!pageAlive(self))
        co_return;
    ui::PageStack *navigator = rootNavigator(self->list());
    if (!navigator)
        co_return;
    // The new page reuses this page's repository, callbacks and other inputs; just the
    // conversation, the list and the embedded flag are replaced.
    ConversationPageInputs inputs = self->inputs();
    inputs.conversation = entry;
    // The new entry goes first and its old row is left out, so the group appears once: [A, group,
    // B] becomes [group, A, B]. The channel type is compared too, so an entry of another type with
    // the same id is kept.
    QList<ConversationEntry> conversations{entry};
    for (const ConversationEntry &other : self->inputs().conversations)
        if (!(other.channelType == 2 && other.channelId == groupId))
            conversations.append(other);
    inputs.conversations = conversations;
    inputs.embedded = false;
    co_await navigator->push(pushedConversationPage(std::move(inputs), navigator));
}

}  // namespace kestrin::messaging
