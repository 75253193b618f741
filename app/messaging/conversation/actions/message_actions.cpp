/*
 * Runs the action a user picks for a message: the sheet and the menu both lead to
 * runMessageAction, which starts the flow for the value. The page can close during any wait, so
 * the flows hold a guarded pointer to its state and test it before touching the page again.
 * Failures end as toasts. Deletion is local: the hidden keys live in the settings and in the page
 * state, and the settings are written first, so a failed save changes nothing on the page.
 */
#include "app/messaging/conversation/actions/message_actions.h"

#include "app/backend/answer_lost.h"
#include "app/backend/api_exception.h"
#include "app/backend/change_ledger.h"
#include "app/messaging/conversation/actions/message_action_menus.h"
#include "app/messaging/conversation/actions/message_action_rules.h"
#include "app/messaging/conversation/actions/forward_target_dialog.h"
#include "app/messaging/conversation/actions/message_forwarding.h"
#include "app/messaging/conversation/actions/message_locating.h"
#include "app/messaging/conversation/conversation_actions.h"
#include "app/messaging/conversation/conversation_page_state.h"
#include "app/messaging/conversation/message_list_rules.h"
#include "app/messaging/messaging_changes.h"
#include "app/ui/controls/snack_bar.h"
#include "app/ui/format/clock.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QSettings>

#include <algorithm>
#include <stdexcept>

namespace kestrin::messaging {

namespace {

constexpr int kActionSnackMs = 4000;

const QString kRecallAnswerLostText = QStringLiteral("撤回未收到答复，结果未知，正在刷新消息核对，请勿重复撤回");

// Both tests are needed: the pointer turns null only when the state is destroyed, and a state can
// be disposed while it still exists.
bool pageMounted(const QPointer<ConversationPageState> &state)
{
    return state && !state->isDisposed();
}

// The user id is part of the key, so what one account hides is stored apart from another account's
// deletions on the same device.
QString deletionStorageKey(const ConversationPageState &state)
{
    const ConversationEntry &entry = state.conversation();
    return deletionKey(state.inputs().currentUserId, entry.channelType, entry.channelId);
}

// The same rule by which offeredMessageActions adds "delete-local"; the two must change together.
bool isDeletableType(int type)
{
    return type != kLocalSystemTipType && type != 99;
}

// Reads the set back from the settings for an undo after the page state has gone. Blank entries
// are dropped.
QSet<QString> storedDeletions(const QString &storageKey)
{
    QSet<QString> keys;
    for (const QString &key : QSettings().value(storageKey).toStringList())
        if (!key.trimmed().isEmpty())
            keys.insert(key.trimmed());
    return keys;
}

// Drops a pending reply only when it quotes this very message; a reply to another one stays.
void clearReplyTargetOf(ConversationPageState &state, const ChatMessage &message)
{
    if (state.replyTarget() && messageMatchesQuote(message, *state.replyTarget()))
        state.setReplyTarget(std::nullopt);
}

qint64 nowMillis()
{
    return ui::currentDateTime().toMSecsSinceEpoch();
}

}  // namespace

// The message is a copy, since the list it came from may change while the sheet is open. The
// offers are worked out for the moment of opening, so recallMessage checks the time limit again.
QCoro::Task<> openMessageActionSheet(ConversationPageState &state, ChatMessage message)
{
    if (message.type == kLocalSystemTipType)
        co_return;
    QPointer<ConversationPageState> self(&state);
    const std::optional<QString> value =
        co_await showMessageActionSheet(state.list(), offeredMessageActions(message, nowMillis()));
    if (pageMounted(self) && value)
        co_await runMessageAction(*self, message, *value);
}

void openMessageContextMenu(ConversationPageState &state, const ChatMessage &message, QPoint globalPos)
{
    if (message.type == kLocalSystemTipType)
        return;
    QPointer<ConversationPageState> self(&state);
    // The menu may be answered long after this call, so the callback holds its own copy of the
    // message and a guarded pointer. The task is not awaited: a QCoro task starts at once and runs
    // on without its handle.
    showMessageContextMenu(state.list(), offeredMessageActions(message, nowMillis()), globalPos,
                           [self, message](const QString &value) {
                               if (pageMounted(self))
                                   runMessageAction(*self, message, value);
                           });
}

// No branch uses state after a wait; the awaited flows set up their own guard.
QCoro::Task<> runMessageAction(ConversationPageState &state, ChatMessage message, QString value)
{
    if (value == QStringLiteral("reply")) {
        state.setReplyTarget(quoteOfMessage(message, state.resolveSenderDisplay(message).name));
        Q_EMIT state.composerFocusRequested();
    } else if (value == QStringLiteral("copy")) {
        copyMessageText(state, message);
    } else if (value == QStringLiteral("forward")) {
        co_await forwardMessage(state, message);
    } else if (value == QStringLiteral("recall")) {
        co_await recallMessage(state, message);
    } else if (value == QStringLiteral("delete-local")) {
        co_await confirmDeleteMessage(state, message);
    }
}

void copyMessageText(ConversationPageState &state, const ChatMessage &message)
{
    const QString text = message.text.trimmed();
    // Only the text is tested here, not the type; the limit to text messages lies in
    // canCopyMessage, which governs the offer.
    if (text.isEmpty()) {
        state.showChatToast(QStringLiteral("当前消息不支持复制"));
        return;
    }
    QGuiApplication::clipboard()->setText(text);
    state.showChatToast(QStringLiteral("已复制"));
}

QCoro::Task<> forwardMessage(ConversationPageState &state, ChatMessage message)
{
    const QList<ConversationEntry> candidates = forwardCandidates(state.inputs().conversations);
    if (candidates.isEmpty()) {
        state.showChatToast(QStringLiteral("暂无可转发的会话"));
        co_return;
    }
    // From the first wait on, the page is reached through self, as the state reference may no
    // longer be valid.
    QPointer<ConversationPageState> self(&state);
    const std::optional<ConversationEntry> target = co_await pickForwardTarget(state.list(), candidates, state.isDesktop());
    if (!target || !pageMounted(self))
        co_return;
    // The shared pointer keeps the repository alive during the send, even if the page goes
    // meanwhile.
    const std::shared_ptr<ImRepository> repository = self->inputs().repository;
    // The failure text is kept until after the try, because the page must be tested again before
    // it can show a toast.
    std::optional<QString> failure;
    try {
        if (!repository)
            throw std::runtime_error("no session");
        co_await forwardMessageTo(*repository, *target, message, self);
    } catch (const backend::ApiException &error) {
        failure = error.message();
    } catch (...) {
        failure = QStringLiteral("转发失败，请稍后再试");
    }
    if (!pageMounted(self))
        co_return;
    if (failure) {
        self->showChatToast(*failure);
        co_return;
    }
    self->showChatToast(QStringLiteral("已转发到 ") + target->title);
    // The callback is copied into a local, so it outlives the page state if that goes during the
    // wait.
    if (const auto changed = self->inputs().conversationChangedCallback) {
        try {
            co_await changed();
        } catch (...) {
            // The list catches up on its next refresh; the copy is already sent.
        }
    }
}

QCoro::Task<> recallMessage(ConversationPageState &state, ChatMessage message)
{
    // Checked again here, because the ten minutes may have run out since the action was offered.
    if (!canRecallMessage(message)) {
        state.showChatToast(QStringLiteral("当前消息不能撤回"));
        co_return;
    }
    QPointer<ConversationPageState> self(&state);
    const std::optional<ChatMessage> target = co_await state.resolveRecallTarget(message);
    if (!pageMounted(self))
        co_return;
    // The recall names the message by its sequence, so one that still has 0 cannot be recalled
    // yet.
    if (!target || target->messageSeq < 1) {
        self->showChatToast(QStringLiteral("消息还在同步中，请稍后再试"));
        co_return;
    }
    const ConversationEntry entry = self->conversation();
    const std::shared_ptr<ImRepository> repository = self->inputs().repository;
    std::optional<QString> failure;
    bool answerLost = false;
    try {
        if (!repository)
            throw std::runtime_error("no session");
        co_await repository->recallChatMessage(entry.channelId, entry.channelType, target->messageSeq, self);
    } catch (const backend::ApiException &error) {
        // A lost answer is kept apart from a refusal: the server may have carried out the recall,
        // so plain failure text would be misleading.
        answerLost = backend::isAnswerLost(std::current_exception());
        failure = error.message();
    } catch (...) {
        failure = QStringLiteral("撤回失败，请稍后再试");
    }
    if (!pageMounted(self))
        co_return;
    if (answerLost) {
        // The recall may have been made: the newest messages are read again, which shows it and
        // ends its entry in the ledger; until then a second recall is refused.
        self->showChatToast(kRecallAnswerLostText);
        // The repository is not null here: answerLost is set only for an ApiException, while a
        // missing repository throws a runtime_error and ends in the general failure text.
        const std::shared_ptr<backend::ChangeLedger> changes = repository->apiClient().changes();
        // The mark is taken before the refresh starts, so settle receives the beginning of the
        // read and not its end.
        const quint64 begunAt = changes->readBegins();
        // The entry is settled only when the refresh reports success. After this wait only locals
        // are used, so the page needs no further test.
        if (co_await self->refreshNewestAfterRecall(target->messageSeq))
            changes->settle(recallChangeKey(entry.channelId, entry.channelType, target->messageSeq), begunAt);
        co_return;
    }
    if (failure) {
        self->showChatToast(*failure);
        co_return;
    }
    // The tip is shown at once from local data, without waiting for the refresh started below.
    self->model().merge({recallTipOf(*target)}, self->locallyDeletedKeys());
    clearReplyTargetOf(*self, message);
    Q_EMIT self->changed();
    self->refreshNewestAfterRecall(target->messageSeq);
    if (const auto &changed = self->inputs().conversationChangedCallback)
        changed();
}

QCoro::Task<> confirmDeleteMessage(ConversationPageState &state, ChatMessage message)
{
    if (!isDeletableType(message.type)) {
        state.showChatToast(QStringLiteral("当前消息不能删除"));
        co_return;
    }
    QPointer<ConversationPageState> self(&state);
    const std::optional<QString> result = co_await showDeleteMessageConfirmation(state.list());
    // "cancel" and a dismissed dialog both fail this comparison, so only an explicit confirmation
    // deletes.
    if (pageMounted(self) && result == QStringLiteral("confirm"))
        deleteMessageLocally(*self, message);
}

void deleteMessageLocally(ConversationPageState &state, ChatMessage message)
{
    if (!isDeletableType(message.type)) {
        state.showChatToast(QStringLiteral("当前消息不能删除"));
        return;
    }
    // Every key form is stored, so the message stays hidden after the server gives it a sequence.
    const QString key = messageIdentityKey(message);
    const QString storageKey = deletionStorageKey(state);
    QSet<QString> keys = state.locallyDeletedKeys();
    for (const QString &form : messageKeyForms(message))
        keys.insert(form);
    // Saving comes before any change to the page: if it throws, the message stays visible and the
    // set in memory still agrees with the settings.
    try {
        saveLocalDeletions(storageKey, keys);
    } catch (...) {
        state.showChatToast(QStringLiteral("删除失败，请稍后再试"));
        return;
    }
    state.setLocallyDeletedKeys(keys);
    state.model().removeHidden(keys);
    if (state.highlightedKey() == key)
        state.setHighlightedKey(std::nullopt);
    clearReplyTargetOf(state, message);
    Q_EMIT state.changed();
    // Called after the message has left the model, so the list passed along no longer holds it.
    state.publishConversationPreview(message, state.messages());

    // The undo can be pressed after the page has closed, so it carries the storage key and the
    // message itself and relies on the state only if that still exists.
    QPointer<ConversationPageState> self(&state);
    ui::showSnackAction(state.list(), QStringLiteral("已删除，仅自己可见"),
                        {QStringLiteral("撤销"),
                         [self, storageKey, message] { restoreDeletedMessage(self, storageKey, message); }},
                        kActionSnackMs);
}

void restoreDeletedMessage(QPointer<ConversationPageState> state, const QString &storageKey,
                           const ChatMessage &message)
{
    // While the state exists, its set is the current one; afterwards the stored set is the only
    // source.
    QSet<QString> keys = state ? state->locallyDeletedKeys() : storedDeletions(storageKey);
    bool removed = false;
    // remove() stands first so that it runs for every form; with the operands swapped, the first
    // hit would skip the remaining forms and the message would stay hidden.
    for (const QString &form : messageKeyForms(message))
        removed = keys.remove(form) || removed;
    // Nothing was removed, so the message is not hidden any more, as after an earlier undo; no
    // write is needed.
    if (!removed)
        return;
    try {
        saveLocalDeletions(storageKey, keys);
    } catch (...) {
        if (pageMounted(state))
            state->showChatToast(QStringLiteral("恢复失败，请稍后再试"));
        return;
    }
    if (!state)
        return;
    // A disposed state that still exists also gets the new set, to agree with the settings; the
    // model and the snack bar need a mounted page.
    state->setLocallyDeletedKeys(keys);
    if (!pageMounted(state))
        return;
    state->model().merge({message}, keys);
    Q_EMIT state->changed();
    state->publishConversationPreview(message, state->messages());
    ui::showSnackText(state->list(), QStringLiteral("已恢复"), kActionSnackMs);
}

void saveLocalDeletions(const QString &storageKey, const QSet<QString> &keys)
{
    QStringList list(keys.begin(), keys.end());
    // A QSet has no fixed order; sorting makes equal sets give equal stored lists.
    std::sort(list.begin(), list.end());
    QSettings settings;
    settings.setValue(storageKey, list);
    // setValue alone need not reach the disk, so status() is asked only after sync() has tried to
    // write.
    settings.sync();
    if (settings.status() != QSettings::NoError)
        throw std::runtime_error("the hidden messages could not be saved");
}

// The entry points are plain callbacks, so the sheet's task is started and not awaited; it keeps
// its own copy of the message.
void installMessageActions(ConversationActionEntryPoints &entryPoints)
{
    entryPoints.openMessageActionSheet = [](ConversationPageState &state, const ChatMessage &message) {
        openMessageActionSheet(state, message);
    };
    entryPoints.openMessageContextMenu = [](ConversationPageState &state, const ChatMessage &message, QPoint at) {
        openMessageContextMenu(state, message, at);
    };
    entryPoints.locateQuotedMessage = [](ConversationPageState &state, const MessageQuote &quote) {
        locateQuotedMessage(state, quote);
    };
}

}  // namespace kestrin::messaging
