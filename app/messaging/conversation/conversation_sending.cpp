// Sending what the user composed: local messages appear at once as "sending", attachments upload
// one after the other and are then sent, each message settles as sent or failed, and a failed own
// message can be sent again with the same client number.
#include "app/backend/api_exception.h"
#include "app/backend/change_ledger.h"
#include "app/messaging/chat_sending.h"
#include "app/messaging/conversation/conversation_page_state.h"
#include "app/messaging/conversation/message_list_view.h"
#include "app/messaging/conversation/own_send_tracker.h"
#include "app/messaging/messaging_log.h"

#include <qcoro/qcorotimer.h>

#include <algorithm>

namespace kestrin::messaging {

using namespace std::chrono_literals;

namespace {

// Stored as the message's failure text while the outcome is open, so the row is marked failed
// although the send may have gone through. The longer text below is the notice shown once, and the
// third replaces this one when the read finds no such message.
const QString kChatSendUnknownText = QStringLiteral("发送结果未知，正在核对");
const QString kChatSendUnknownNotice = QStringLiteral("消息未收到发送答复，结果未知，正在核对，核对前不会重复发送");
const QString kChatSendNotFoundText = QStringLiteral("核对后未发现该消息，可重新发送");

// Whether the space's ledger holds the message's send with its outcome unknown.
bool sendOutcomeUnknown(const std::shared_ptr<ImRepository> &repository, const QString &clientMsgNo)
{
    // A null repository or a blank client number gives false, so callers treat the error as an
    // ordinary failure. The number is trimmed here and in checkLostSend, so both build the same
    // ledger key.
    return repository && !clientMsgNo.trimmed().isEmpty()
           && repository->apiClient().changes()->statusOf(messageSendKey(clientMsgNo.trimmed()))
                  == backend::ChangeStatus::outcomeUnknown;
}

}  // namespace

// Builds the target from the conversation the page was opened with, then overlays the live pin
// state: setPinned changes m_pinned only, so the stored entry can be out of date.
ImConversation ConversationPageState::buildSendTarget() const
{
    ImConversation target = sendTargetOf(m_inputs.conversation);
    target.pinned = m_pinned;
    return target;
}

bool ConversationPageState::setMessageStatus(const QString &clientMsgNo, const ChatMessageChanges &changes)
{
    return m_model.updateByClientMsgNo(clientMsgNo, [&](const ChatMessage &m) { return m.copyWith(changes); });
}

void ConversationPageState::restoreComposerFocus(bool hadFocus)
{
    if (hadFocus)
        Q_EMIT composerFocusRequested();
}

// Entry point of the composer. Pending attachments take precedence and carry any typed text with
// them; otherwise the trimmed text is sent alone. While a send runs, or when there is nothing to
// send, it only hands back the focus and leaves the composer's content untouched.
QCoro::Task<> ConversationPageState::sendFromComposer(bool hadFocus)
{
    if (m_sending) {
        restoreComposerFocus(hadFocus);
        co_return;
    }
    if (!m_pending.isEmpty()) {
        co_await sendPendingAttachments(hadFocus);
        co_return;
    }
    const QString text = m_composerDocument.toPlainText().trimmed();
    if (text.isEmpty()) {
        restoreComposerFocus(hadFocus);
        co_return;
    }
    // Taken before the local message is merged, because the merge changes the list's length. Only
    // a desktop list that already has a position can count as being at its end.
    const bool atEnd = m_inputs.desktop && m_list && m_list->hasPosition() && isNearListEnd();
    if (atEnd)
        cancelPendingScrolls();
    // One clock reading serves both the identifier and the timestamp. The message takes
    // milliseconds, so 1700000000123456 µs becomes 1700000000123 ms.
    const qint64 micros = nowMicros();
    const LocalMessageBase base{m_inputs.conversation.channelId, m_inputs.conversation.channelType, m_inputs.currentUserId};
    const ChatMessage local =
        localTextMessage(base, localMessageBaseId(m_inputs.currentUserId, micros), text, m_replyTarget, micros / 1000);
    // Set before the first wait, so a second call finds the flag and returns. The quote can be
    // dropped here because the local message already holds it.
    m_sending = true;
    m_replyTarget.reset();
    m_loadError.reset();
    m_model.merge({local}, m_deletedKeys);
    update();
    m_composerDocument.clear();
    restoreComposerFocus(hadFocus);
    // Not awaited: the send below starts without waiting for the scroll to finish.
    if (!atEnd)
        scrollToNewest(false, 2);
    co_await sendLocalTextMessage(local);
}

// Sends a text message that is already in the model and settles its row. Callers set m_sending
// beforehand, and this clears it on success and on failure as long as the page is alive.
QCoro::Task<> ConversationPageState::sendLocalTextMessage(ChatMessage message)
{
    QPointer<ConversationPageState> self(this);
    auto repository = m_inputs.repository;
    TrackedSend tracked(message.clientMsgNo);
    // C++ does not allow co_await inside a catch handler, so the handler only records that a
    // lookup is needed and the wait happens after it.
    bool lookForIt = false;
    try {
        // Thrown inside the try so that a missing session ends like any other failed send, with
        // the row marked and m_sending cleared.
        if (!repository)
            throw backend::sessionUnavailableError();
        co_await sendTextMessage(*repository, buildSendTarget(), message.text, message.clientMsgNo, message.reply, this);
    } catch (...) {
        const std::exception_ptr error = std::current_exception();
        // No answer is no failure: the message may be in the conversation already.
        const bool lost = sendOutcomeUnknown(repository, message.clientMsgNo);
        const QString reason = lost ? kChatSendUnknownText : sendFailureText(error, QStringLiteral("发送失败，请稍后再试"));
        ChatMessageChanges failed;
        failed.failureText = reason;
        failed.deliveryStatus = MessageDeliveryStatus::failed;
        // The tracker is told before the page is checked, so the outcome is recorded even when the
        // page closed during the send.
        tracked.end(failed);
        if (!alive(self))
            co_return;
        m_sending = false;
        setMessageStatus(message.clientMsgNo, failed);
        update();
        if (lost) {
            Q_EMIT snackRequested(kChatSendUnknownNotice, 4000);
            lookForIt = true;
        } else {
            // A friendship error brings its own tip into the list, so the retry notice is shown
            // only for other errors.
            if (!handleFriendshipError(error))
                Q_EMIT snackRequested(reason + QStringLiteral("，可点击消息旁的红色图标重试"), 4000);
            co_return;
        }
    }
    if (lookForIt) {
        co_await checkLostSend(message.clientMsgNo);
        co_return;
    }
    ChatMessageChanges sent;
    sent.clearFailure = true;
    sent.deliveryStatus = MessageDeliveryStatus::sent;
    tracked.end(sent);
    if (!alive(self))
        co_return;
    m_sending = false;
    setMessageStatus(message.clientMsgNo, sent);
    update();
    co_await syncNewerMessages();
    if (!alive(self))
        co_return;
    // The message is already settled as sent, so an error from this follow-up is dropped and does
    // not change its status.
    try {
        co_await runConversationChanged();
    } catch (...) {
    }
}

// Sends a batch: every attachment in order, then the text as a separate last message. All rows
// enter the list together before the first upload, and m_sending stays set until the batch is
// through.
QCoro::Task<> ConversationPageState::sendPendingAttachments(bool hadFocus)
{
    QPointer<ConversationPageState> self(this);
    if (m_sending || m_pending.isEmpty()) {
        restoreComposerFocus(hadFocus);
        co_return;
    }
    // Copies are taken because m_pending and the reply target are cleared below, and the user can
    // fill them again while the uploads run.
    const QList<PendingAttachment> items = m_pending;
    const std::optional<MessageQuote> reply = m_replyTarget;
    const QString text = m_composerDocument.toPlainText().trimmed();
    const qint64 batchTime = nowMicros() / 1000;
    const QString baseId = localMessageBaseId(m_inputs.currentUserId, nowMicros());
    const LocalMessageBase base{m_inputs.conversation.channelId, m_inputs.conversation.channelType, m_inputs.currentUserId};
    QList<ChatMessage> attachments;
    QList<AttachmentRetryRecord> records;
    // Index-based suffixes and times keep the batch unique and in order. With three files and text
    // at time t, the files get -attachment-0 to -attachment-2 at t, t+1 and t+2, and the text gets
    // -text at t+3.
    for (int j = 0; j < items.size(); ++j) {
        // The quote goes to the first attachment alone; the text message below is built without
        // one, so the reply is not repeated.
        const std::optional<MessageQuote> quote = j == 0 ? reply : std::nullopt;
        attachments.append(localAttachmentMessage(base, baseId + QStringLiteral("-attachment-%1").arg(j), items[j], quote,
                                                  batchTime + j));
        records.append({items[j].file, items[j].kind, quote});
    }
    std::optional<ChatMessage> textMessage;
    if (!text.isEmpty())
        textMessage = localTextMessage(base, baseId + QStringLiteral("-text"), text, std::nullopt,
                                       batchTime + items.size());
    const bool atEnd = m_inputs.desktop && m_list && m_list->hasPosition() && isNearListEnd();
    if (atEnd)
        cancelPendingScrolls();
    m_sending = true;
    m_replyTarget.reset();
    m_pending.clear();
    // Stored before any upload starts, since retryAttachmentMessage needs the file, kind and quote
    // after a failure. A successful send removes its record.
    for (int j = 0; j < attachments.size(); ++j)
        m_retryRecords.insert(attachments[j].clientMsgNo, records[j]);
    QList<ChatMessage> locals = attachments;
    if (textMessage)
        locals.append(*textMessage);
    m_model.merge(locals, m_deletedKeys);
    update();
    // Text made only of whitespace produces no message and stays in the composer.
    if (textMessage)
        m_composerDocument.clear();
    restoreComposerFocus(hadFocus);
    if (!atEnd)
        scrollToNewest(false, 2);
    // The result is ignored on purpose of the loop: one failed attachment does not stop the next.
    // Passing true keeps m_sending set between items, so the composer cannot start another send
    // midway.
    for (int j = 0; j < attachments.size(); ++j) {
        co_await uploadAndSendAttachment(attachments[j], records[j], true);
        if (!alive(self))
            co_return;
    }
    // With no text message to follow, nothing else clears the flag. Otherwise sendLocalTextMessage
    // clears it and does the refresh.
    if (!textMessage) {
        m_sending = false;
        update();
        try {
            co_await refreshAfterSend();
            if (!alive(self))
                co_return;
            scrollToNewest();
            co_await runConversationChanged();
        } catch (const std::exception &error) {
            writeMessagingLine(QStringLiteral("attachment post-send refresh failed: ") + QString::fromUtf8(error.what()));
        }
    } else {
        co_await sendLocalTextMessage(*textMessage);
    }
    if (alive(self))
        restoreComposerFocus(hadFocus);
}

// Uploads the file, then sends a message that refers to the upload. Returns true only when the
// message was sent and the page is still alive. keepSending becomes the value of m_sending at the
// end: true within a batch, false for a single retry.
QCoro::Task<bool> ConversationPageState::uploadAndSendAttachment(ChatMessage message, AttachmentRetryRecord record,
                                                                 bool keepSending)
{
    QPointer<ConversationPageState> self(this);
    auto repository = m_inputs.repository;
    const PickedFile file = record.file;
    const QString contentType = attachmentMimeType(file.name, record.kind);
    const QString clientMsgNo = message.clientMsgNo;
    const QString scope = m_inputs.mediaScopeKey;
    TrackedSend tracked(clientMsgNo);
    try {
        if (!repository)
            throw backend::sessionUnavailableError();
        // Captures a guarded pointer, since progress may arrive after the page is gone. The row is
        // looked up by client number each time because its index can shift, and a row no longer in
        // the sending state is left alone, so late progress cannot alter a settled message.
        const auto onProgress = [self, clientMsgNo](qint64 sent, qint64 total) {
            if (!self || self->m_disposed)
                return;
            const int index = self->m_model.indexOfClientMsgNo(clientMsgNo);
            if (index < 0 || self->m_model.at(index).deliveryStatus != MessageDeliveryStatus::sending)
                return;
            const auto p = nextUploadProgress(self->m_model.at(index).uploadProgress.value_or(0.0), sent, total);
            if (!p)
                return;
            ChatMessageChanges progress;
            progress.uploadProgress = *p;
            self->setMessageStatus(clientMsgNo, progress);
        };
        const UploadedChatAttachment uploaded = co_await uploadChatAttachment(
            *repository, file.bytes, contentType, file.name, file.path.isEmpty() ? std::nullopt : std::optional(file.path),
            file.size, onProgress, record.kind);
        if (!alive(self))
            co_return false;
        if (record.kind == QStringLiteral("image"))
            co_await sendImageMessage(*repository, uploaded, buildSendTarget(), clientMsgNo, record.quote, this);
        else
            co_await sendFileMessage(*repository, uploaded, buildSendTarget(), clientMsgNo, record.quote, this);
        const QString url = repository->resolveImMediaUrl(uploaded.url).value_or(uploaded.url);
        if (record.kind == QStringLiteral("image"))
            cacheUploadedImage(message.localPreview ? message.localPreview : file.bytes, uploaded.name, file.path, scope,
                               url);
        // The row takes over what the upload reported. Type, width and height are set only when
        // present, so values known locally are kept, and the size falls back to that of the picked
        // file.
        ChatMessageChanges sent;
        sent.url = url;
        sent.name = uploaded.name;
        sent.size = uploaded.size ? uploaded.size : std::optional<qint64>(file.size);
        if (uploaded.type)
            sent.mimeType = uploaded.type;
        if (uploaded.width)
            sent.width = uploaded.width;
        if (uploaded.height)
            sent.height = uploaded.height;
        sent.uploadProgress = 1.0;
        sent.clearFailure = true;
        sent.deliveryStatus = MessageDeliveryStatus::sent;
        tracked.end(sent);
        if (!alive(self))
            co_return false;
        m_sending = keepSending;
        m_retryRecords.remove(clientMsgNo);
        setMessageStatus(clientMsgNo, sent);
        update();
        co_return true;
    } catch (...) {
        const std::exception_ptr error = std::current_exception();
        // Upload errors and send errors both end here. Only a send whose outcome the ledger holds
        // as unknown goes on to the lookup; the rest are plain failures that can be retried.
        const bool lost = sendOutcomeUnknown(repository, clientMsgNo);
        const QString reason = lost ? kChatSendUnknownText : sendFailureText(error, QStringLiteral("上传失败，请检查网络后重试"));
        ChatMessageChanges failed;
        failed.failureText = reason;
        failed.deliveryStatus = MessageDeliveryStatus::failed;
        tracked.end(failed);
        if (!alive(self))
            co_return false;
        m_sending = keepSending;
        setMessageStatus(clientMsgNo, failed);
        update();
        if (!lost) {
            if (!handleFriendshipError(error) && alive(self))
                showChatToast(reason);
            co_return false;
        }
        showChatToast(kChatSendUnknownNotice);
    }
    // Reached only after a lost answer: the message is looked for in the conversation.
    co_await checkLostSend(clientMsgNo);
    co_return false;
}

// Settles a lost send by reading the messages after the newest one held. If the ledger no longer
// lists the outcome as unknown, it returns at once, so repeated calls do no harm.
QCoro::Task<> ConversationPageState::checkLostSend(QString clientMsgNo)
{
    QPointer<ConversationPageState> self(this);
    const std::shared_ptr<ImRepository> repository = m_inputs.repository;
    const QString client = clientMsgNo.trimmed();
    if (!sendOutcomeUnknown(repository, client))
        co_return;
    const std::shared_ptr<backend::ChangeLedger> ledger = repository->apiClient().changes();
    // Must be taken before the read starts: settle receives this mark as the moment the deciding
    // read began.
    const quint64 begunAt = ledger->readBegins();
    MessagePage page;
    try {
        // Starts just past the latest sequence in the list and asks for up to 50 rows; with 120 as
        // the latest, the read starts at 121.
        page = co_await loadPage(1, 50, latestSequence(m_model.messages()) + 1);
    } catch (...) {
        co_return;  // still unknown: the red mark checks again
    }
    // A row counts as arrived only if it has the same client number and a positive sequence.
    const bool arrived = std::any_of(page.messages.cbegin(), page.messages.cend(), [&](const ChatMessage &shown) {
        return shown.clientMsgNo.trimmed() == client && shown.messageSeq > 0;
    });
    ledger->settle(messageSendKey(client), begunAt);
    ChatMessageChanges outcome;
    if (arrived) {
        outcome.clearFailure = true;
        outcome.deliveryStatus = MessageDeliveryStatus::sent;
    } else {
        outcome.failureText = kChatSendNotFoundText;
        outcome.deliveryStatus = MessageDeliveryStatus::failed;
    }
    // The snapshot kept of the conversation learns the outcome too.
    OwnSendTracker::instance().ended(clientMsgNo, outcome);
    if (!alive(self))
        co_return;
    // Merged before the status is set, so the outcome is applied to the row as the merge leaves
    // it.
    if (!page.messages.isEmpty())
        m_model.merge(page.messages, m_deletedKeys);
    setMessageStatus(clientMsgNo, outcome);
    update();
}

// Acts only on the user's own failed messages and only while nothing else is being sent. Type 1
// goes through the text path, types 2 and 8 through the attachment path, and other types are
// ignored.
QCoro::Task<> ConversationPageState::retryFailedMessage(ChatMessage message)
{
    if (m_sending || !message.mine || message.deliveryStatus != MessageDeliveryStatus::failed)
        co_return;
    // A send whose answer was lost is not sent again: it is looked for first.
    if (sendOutcomeUnknown(m_inputs.repository, message.clientMsgNo)) {
        co_await checkLostSend(message.clientMsgNo);
        co_return;
    }
    if (message.type == 1) {
        m_sending = true;
        ChatMessageChanges retry;
        retry.clearFailure = true;
        retry.deliveryStatus = MessageDeliveryStatus::sending;
        const ChatMessage copy = message.copyWith(retry);
        m_model.merge({copy}, m_deletedKeys);
        update();
        co_await sendLocalTextMessage(copy);
    } else if (message.type == 2 || message.type == 8) {
        co_await retryAttachmentMessage(message);
    }
}

QCoro::Task<> ConversationPageState::retryAttachmentMessage(ChatMessage message)
{
    QPointer<ConversationPageState> self(this);
    const auto record = m_retryRecords.constFind(message.clientMsgNo);
    if (record == m_retryRecords.cend()) {
        showChatToast(QStringLiteral("本地附件已不可用，请重新选择文件发送"));
        co_return;
    }
    // Copied out of the hash because a successful upload removes the entry, which would leave the
    // iterator dangling.
    const AttachmentRetryRecord kept = *record;
    m_sending = true;
    ChatMessageChanges retry;
    retry.clearFailure = true;
    retry.deliveryStatus = MessageDeliveryStatus::sending;
    retry.uploadProgress = 0.0;
    const ChatMessage copy = message.copyWith(retry);
    m_model.merge({copy}, m_deletedKeys);
    update();
    const bool ok = co_await uploadAndSendAttachment(copy, kept);
    if (!ok || !alive(self))
        co_return;
    try {
        co_await refreshAfterSend();
        if (!alive(self))
            co_return;
        scrollToNewest();
        co_await runConversationChanged();
    } catch (const std::exception &error) {
        writeMessagingLine(QStringLiteral("attachment retry refresh failed: ") + QString::fromUtf8(error.what()));
    }
}

// Waits 240 ms, then fetches what is new. The page can close during the wait, hence the check
// before the model is used. An empty list gets the full initial load instead of a sync.
QCoro::Task<> ConversationPageState::refreshAfterSend()
{
    QPointer<ConversationPageState> self(this);
    co_await QCoro::sleepFor(240ms);
    if (!alive(self))
        co_return;
    if (!m_model.isEmpty())
        co_await syncNewerMessages();
    else
        co_await loadInitialMessages();
}

// Returns true when the error was a friendship error and has been shown as a tip in the list,
// which tells the caller to skip its own notice. The same text goes to the preview callback, if
// one is set.
bool ConversationPageState::handleFriendshipError(std::exception_ptr error)
{
    const std::optional<QString> text = friendshipErrorText(error);
    if (!text)
        return false;
    appendFriendshipTip();
    if (m_inputs.previewCallback)
        m_inputs.previewCallback(m_inputs.conversation.channelId, m_inputs.conversation.channelType, *text);
    if (!m_disposed)
        scrollToNewest();
    return true;
}

// Clears the load error and the loading flag along with adding the tip, so the page is no longer
// in either state once there is a row to show. The oldest sequence is worked out again because the
// list's content changed.
void ConversationPageState::appendFriendshipTip()
{
    m_loadError.reset();
    m_loading = false;
    m_model.merge({friendshipTipMessage(m_inputs.conversation.channelId, m_inputs.conversation.channelType, nowMicros())},
                  m_deletedKeys);
    setOldestFromFirst();
    update();
}

}  // namespace kestrin::messaging
