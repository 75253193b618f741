/*
 * Runs the searches behind the history page and decides which answers count. Typing restarts a
 * timer whose timeout asks for page 1, a submit skips the wait, and a request for more asks for
 * the next page. Each request takes a new generation number and is checked against it after the
 * wait, so overlapping requests need no cancelling. Listeners get a single changed signal and read
 * the new values through the getters.
 */
#include "app/messaging/history_search/chat_history_search_state.h"

#include "app/backend/api_exception.h"
#include "app/messaging/im_repository.h"

#include <QPointer>
#include <QSet>

namespace kestrin::messaging {

ChatHistorySearchState::ChatHistorySearchState(std::shared_ptr<ImRepository> repository,
                                               ConversationEntry conversation, QObject *parent)
    : QObject(parent), m_repository(std::move(repository)), m_conversation(std::move(conversation))
{
    m_debounce.setSingleShot(true);
    m_debounce.setInterval(kDebounceMs);
    connect(&m_debounce, &QTimer::timeout, this, [this] { searchChatMessages(true); });
}

ChatHistorySearchState::~ChatHistorySearchState() { disposeChatHistorySearch(); }

void ChatHistorySearchState::onHistoryKeywordChanged(const QString &text)
{
    if (m_disposed)
        return;
    m_keyword = text;
    // Stopping first means each edit starts the pause afresh: edits at 0, 100 and 200 ms give one
    // search, at about 460 ms.
    m_debounce.stop();
    if (!trimmedKeyword().isEmpty()) {
        m_debounce.start();
    } else {
        clearResults();
    }
    Q_EMIT changed();
}

void ChatHistorySearchState::submitKeyword()
{
    // Without this the timer would search the same keyword a second time.
    m_debounce.stop();
    searchChatMessages(true);
}

void ChatHistorySearchState::clearResults()
{
    // A request still running is for a keyword no longer in the field: its answer is dropped.
    ++m_generation;
    m_hits.clear();
    // The dropped request returns before it resets this flag, so it has to be reset here.
    m_loading = false;
    m_searched = false;
    m_hasMore = false;
    m_page = 1;
    m_total = 0;
    m_errorText.reset();
}

bool ChatHistorySearchState::isCurrent(quint64 generation, const QString &keyword) const
{
    // The generation rises only when a request starts or the results are cleared. During the
    // typing pause it is still that of the old request, so the keyword is compared too: an answer
    // for "ab" is refused once the field reads "abc".
    return !m_disposed && generation == m_generation && keyword == trimmedKeyword();
}

QCoro::Task<> ChatHistorySearchState::searchChatMessages(bool reset)
{
    const QString keyword = trimmedKeyword();
    if (m_disposed || keyword.isEmpty())
        co_return;
    const qint64 requestedPage = reset ? 1 : m_page + 1;
    const quint64 generation = ++m_generation;
    m_loading = true;
    m_errorText.reset();
    if (reset)
        m_searched = false;
    Q_EMIT changed();

    // The state can be deleted while the request runs, so this guard is tested before any member
    // is touched again.
    QPointer<ChatHistorySearchState> self(this);
    std::optional<ChatSearchPage> answer;
    std::optional<QString> failure;
    try {
        if (!m_repository)
            throw std::runtime_error("no session");
        answer = co_await searchChatHistory(m_repository, m_conversation.channelId, m_conversation.channelType,
                                            keyword, requestedPage);
    } catch (const backend::ApiException &error) {
        failure = error.message();
    } catch (...) {
        failure = QStringLiteral("搜索聊天记录失败");
    }
    // A stale answer leaves m_loading alone, since the flag may by now belong to a newer request.
    if (!self || !self->isCurrent(generation, keyword))
        co_return;

    m_loading = false;
    m_searched = true;
    // A failed next page leaves m_page as it was, so another try asks for the same page.
    if (failure) {
        m_errorText = failure;
        Q_EMIT changed();
        co_return;
    }
    if (reset) {
        m_hits = std::move(answer->hits);
    } else {
        // Pages can overlap when messages arrive between two requests. If 20 hits are shown and
        // one of the next 20 is among them, 39 remain.
        QSet<QString> shown;
        for (const ChatSearchHit &hit : std::as_const(m_hits))
            shown.insert(messageIdentityKey(hit.message));
        for (ChatSearchHit &hit : answer->hits)
            if (!shown.contains(messageIdentityKey(hit.message)))
                m_hits.append(std::move(hit));
    }
    m_page = answer->currentPage;
    m_total = answer->total;
    m_hasMore = m_hits.size() < m_total;
    Q_EMIT changed();
}

void ChatHistorySearchState::disposeChatHistorySearch()
{
    m_disposed = true;
    m_debounce.stop();
}

QString ChatHistorySearchState::statusText() const
{
    if (trimmedKeyword().isEmpty())
        return QStringLiteral("输入关键词后搜索全量聊天记录");
    if (m_loading)
        return QStringLiteral("正在搜索全部聊天记录...");
    if (!m_searched)
        return QStringLiteral("输入关键词后开始搜索");
    return QStringLiteral("共找到 %1 条，当前展示 %2 条").arg(m_total).arg(m_hits.size());
}

ChatHistorySearchState::Body ChatHistorySearchState::body() const
{
    if (trimmedKeyword().isEmpty())
        return Body::prompt;
    // A running request counts as hits even when none are there yet, because the ring sits in the
    // list's footer.
    if (!m_hits.isEmpty() || m_loading)
        return Body::hits;
    return Body::noMatch;
}

QString ChatHistorySearchState::noMatchText() const
{
    return m_errorText.value_or(QStringLiteral("当前关键词在这段单聊的全量聊天记录中没有匹配结果。"));
}

}  // namespace kestrin::messaging
