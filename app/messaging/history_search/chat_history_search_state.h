#pragma once
// The living state of the history search page: the keyword, the typing pause before a search, the
// hits shown so far and the status of the last request. Searches can overlap (a new keyword while
// the previous one is still answering, a submit, the next page); only the answer to the latest
// request, and only while its keyword is still the one in the field, is taken.

#include "app/messaging/conversation_entry.h"
#include "app/messaging/history_search/chat_history_search.h"

#include <QCoroTask>
#include <QObject>
#include <QTimer>

#include <memory>
#include <optional>

namespace kestrin::messaging {

class ImRepository;

class ChatHistorySearchState : public QObject {
    Q_OBJECT
public:
    static constexpr int kDebounceMs = 260;

    enum class Body { prompt, hits, noMatch };

    ChatHistorySearchState(std::shared_ptr<ImRepository> repository, ConversationEntry conversation,
                           QObject *parent = nullptr);
    ~ChatHistorySearchState() override;

    const ConversationEntry &conversation() const { return m_conversation; }
    const QString &keyword() const { return m_keyword; }
    QString trimmedKeyword() const { return m_keyword.trimmed(); }
    const QList<ChatSearchHit> &hits() const { return m_hits; }
    bool loading() const { return m_loading; }
    bool searched() const { return m_searched; }
    bool hasMore() const { return m_hasMore; }
    qint64 page() const { return m_page; }
    qint64 total() const { return m_total; }
    const std::optional<QString> &errorText() const { return m_errorText; }
    bool debouncePending() const { return m_debounce.isActive(); }

    // Every change of the field's text: a non-blank keyword is searched once it rests for 260 ms;
    // a blank one clears the page.
    void onHistoryKeywordChanged(const QString &text);
    // The search key of the keyboard: searches at once.
    void submitKeyword();
    // One request: page 1 when reset, else the page after the last answer.
    QCoro::Task<> searchChatMessages(bool reset);
    // Stops the pause timer; answers that arrive later are dropped.
    void disposeChatHistorySearch();

    QString statusText() const;
    bool moreResultsOffered() const { return !trimmedKeyword().isEmpty() && m_hasMore; }
    Body body() const;
    // The text of the empty panel after a search without hits.
    QString noMatchText() const;

Q_SIGNALS:
    void changed();

private:
    void clearResults();
    bool isCurrent(quint64 generation, const QString &keyword) const;

    std::shared_ptr<ImRepository> m_repository;
    ConversationEntry m_conversation;
    QString m_keyword;
    QTimer m_debounce;
    QList<ChatSearchHit> m_hits;
    bool m_loading = false;
    bool m_searched = false;
    bool m_hasMore = false;
    qint64 m_page = 1;
    qint64 m_total = 0;
    std::optional<QString> m_errorText;
    quint64 m_generation = 0;
    bool m_disposed = false;
};

}  // namespace kestrin::messaging
