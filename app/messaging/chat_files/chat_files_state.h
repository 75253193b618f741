// The file messages of one direct chat, newest first: collected from the messages the conversation
// page already holds, then from older server history, 50 messages a request, on request.
#pragma once

#include "app/messaging/chat_message.h"
#include "app/messaging/conversation_entry.h"

#include <QCoroTask>
#include <QList>
#include <QObject>
#include <QSet>

#include <memory>
#include <optional>

namespace kestrin::messaging {

class ImRepository;

struct ChatFilesPageInputs {
    std::shared_ptr<ImRepository> repository;
    ConversationEntry conversation;
    QList<ChatMessage> loadedMessages;
    bool hasOlderHistory = false;
    qint64 oldestLoadedSeq = 0;
    // Messages the user hid on this device, under every key form they were hidden with.
    QSet<QString> locallyDeletedKeys;
};

// The file messages (type 8 with a name or an address) not hidden, each identity once (the first
// one met wins), newest first.
QList<ChatMessage> collectChatFileMessages(const QList<ChatMessage> &messages, const QSet<QString> &locallyDeletedKeys);

class ChatFilesState : public QObject {
    Q_OBJECT
public:
    static constexpr int kPageSize = 50;

    explicit ChatFilesState(ChatFilesPageInputs inputs, QObject *parent = nullptr);

    const ChatFilesPageInputs &inputs() const { return m_inputs; }
    const QList<ChatMessage> &files() const { return m_files; }
    bool hasMore() const { return m_hasMore; }
    // The sequence the next backward page starts from; 0 for none.
    qint64 nextStartSeq() const { return m_nextStartSeq; }
    bool loading() const { return m_loading; }
    const std::optional<QString> &errorText() const { return m_errorText; }
    bool canLoadMore() const { return !m_loading && m_hasMore && m_nextStartSeq > 0; }

    // The page opens looking further back at once when nothing loaded so far is a file.
    void start();
    // One older page; does nothing while loading or when nothing is left to look at. Failures end
    // in errorText; an answer after the state is gone is dropped.
    QCoro::Task<> loadChatFilesPage();

Q_SIGNALS:
    void changed();

private:
    ChatFilesPageInputs m_inputs;
    QList<ChatMessage> m_files;
    bool m_hasMore = false;
    qint64 m_nextStartSeq = 0;
    bool m_loading = false;
    std::optional<QString> m_errorText;
};

}  // namespace kestrin::messaging
