#include "app/messaging/chat_files/chat_files_state.h"

#include "app/backend/api_exception.h"
#include "app/messaging/conversation/message_list_rules.h"
#include "app/messaging/im_repository.h"

#include <QPointer>

#include <algorithm>

namespace kestrin::messaging {

namespace {

constexpr int kChatFileMessageType = 8;

qint64 chatFilesStartSeqBefore(qint64 sequence) { return sequence < 2 ? 0 : sequence - 1; }

}  // namespace

QList<ChatMessage> collectChatFileMessages(const QList<ChatMessage> &messages, const QSet<QString> &locallyDeletedKeys)
{
    QList<ChatMessage> files;
    QSet<QString> taken;
    for (const ChatMessage &message : messages) {
        if (message.type != kChatFileMessageType || isLocallyDeleted(message, locallyDeletedKeys))
            continue;
        if (message.name.value_or(QString()).trimmed().isEmpty() && message.url.value_or(QString()).trimmed().isEmpty())
            continue;
        const QString key = messageIdentityKey(message);
        if (taken.contains(key))
            continue;
        taken.insert(key);
        files.append(message);
    }
    std::stable_sort(files.begin(), files.end(),
                     [](const ChatMessage &a, const ChatMessage &b) { return a.timestamp > b.timestamp; });
    return files;
}

ChatFilesState::ChatFilesState(ChatFilesPageInputs inputs, QObject *parent)
    : QObject(parent), m_inputs(std::move(inputs))
{
    m_files = collectChatFileMessages(m_inputs.loadedMessages, m_inputs.locallyDeletedKeys);
    m_nextStartSeq = chatFilesStartSeqBefore(m_inputs.oldestLoadedSeq);
    // Without a sequence to start from there is nothing to look through, whatever the flag says.
    m_hasMore = m_inputs.hasOlderHistory && m_nextStartSeq > 0;
}

void ChatFilesState::start()
{
    if (m_files.isEmpty() && canLoadMore())
        loadChatFilesPage();
}

QCoro::Task<> ChatFilesState::loadChatFilesPage()
{
    if (!canLoadMore() || !m_inputs.repository)
        co_return;
    m_loading = true;
    m_errorText.reset();
    Q_EMIT changed();
    QPointer<ChatFilesState> self(this);
    const std::shared_ptr<ImRepository> repository = m_inputs.repository;
    const ConversationEntry &conversation = m_inputs.conversation;
    try {
        const MessagePage page = co_await repository->syncChannelMessages(conversation.channelId, conversation.channelType,
                                                                          0, kPageSize, m_nextStartSeq);
        if (!self)
            co_return;
        m_files = collectChatFileMessages(m_files + page.messages, m_inputs.locallyDeletedKeys);
        const qint64 next = page.minSeq ? *page.minSeq
                            : page.messages.isEmpty() ? m_nextStartSeq
                                                      : page.messages.first().messageSeq;
        m_hasMore = page.more && next > 1;
        m_nextStartSeq = chatFilesStartSeqBefore(next);
    } catch (const backend::ApiException &error) {
        if (!self)
            co_return;
        m_errorText = error.message().trimmed().isEmpty() ? QStringLiteral("加载文件记录失败") : error.message();
    } catch (...) {
        if (!self)
            co_return;
        m_errorText = QStringLiteral("加载文件记录失败");
    }
    m_loading = false;
    Q_EMIT changed();
}

}  // namespace kestrin::messaging
