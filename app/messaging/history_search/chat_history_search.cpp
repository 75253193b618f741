/*
 * Searches one conversation's messages on the server, a page at a time, and turns the answer into
 * hits with plain-text snippets. searchChatHistory sends the request and passes each list element
 * to parseChatSearchHit, which cleans its text with cleanSearchSnippet. Elements without a
 * readable message are skipped, not treated as errors.
 */
#include "app/messaging/history_search/chat_history_search.h"

#include "app/backend/api_client.h"
#include "app/messaging/im_repository.h"

#include <QRegularExpression>

namespace kestrin::messaging {

QCoro::Task<ChatSearchPage> searchChatHistory(std::shared_ptr<ImRepository> repository, QString channelId,
                                              int channelType, QString keyword, qint64 page)
{
    const QString trimmed = keyword.trimmed();
    // A blank keyword gives an empty page without any request, and the repository is not touched.
    if (trimmed.isEmpty())
        co_return ChatSearchPage{};
    backend::Json body = backend::Json::object();
    body["channelId"] = channelId.toStdString();
    body["channelType"] = channelType;
    body["keyword"] = trimmed.toStdString();
    body["page"] = page;
    body["size"] = kChatSearchPageSize;
    const backend::Json response =
        co_await backend::postRead(repository->apiClient(), QStringLiteral("/im/messages/search"), {}, body);
    const backend::Json data = backend::asStringKeyedMap(backend::jsonAt(response, "data"));

    ChatSearchPage answer;
    const backend::Json &list = backend::jsonAt(data, "list");
    if (list.is_array())
        for (const backend::Json &element : list)
            if (auto hit = parseChatSearchHit(*repository, element))
                answer.hits.append(std::move(*hit));
    // Without a readable total, the number of hits that parsed stands in, which can be below the
    // number of elements received. A missing page number falls back to the one requested.
    answer.total = backend::readIntValue(backend::jsonAt(data, "total")).value_or(answer.hits.size());
    answer.currentPage = backend::readIntValue(backend::jsonAt(data, "currentPage")).value_or(page);
    co_return answer;
}

std::optional<ChatSearchHit> parseChatSearchHit(const ImRepository &repository, const backend::Json &object)
{
    const backend::Json map = backend::asStringKeyedMap(object);
    std::optional<ChatMessage> message = repository.parseChatMessage(backend::jsonAt(map, "message"));
    if (!message)
        return std::nullopt;
    // The snippet source is content, then preContent, then the message's own text.
    const QString text = backend::textOrNull(backend::jsonAt(map, "content"))
                             .value_or(backend::textOrNull(backend::jsonAt(map, "preContent")).value_or(message->text));
    // Must be computed before the message is moved into the hit on the next line, since it may
    // fall back to the message's text.
    QString snippet = cleanSearchSnippet(text).value_or(message->text);
    return ChatSearchHit{std::move(*message), std::move(snippet)};
}

// Tags go first, then non-breaking space entities become spaces, so that the final collapse
// catches those too. Text made only of tags or spaces gives nullopt, which lets the caller use the
// message text.
std::optional<QString> cleanSearchSnippet(const QString &text)
{
    static const QRegularExpression tag(QStringLiteral("<[^>]*>"));
    QString cleaned = text.trimmed();
    cleaned.remove(tag);
    cleaned.replace(QStringLiteral("&nbsp;"), QStringLiteral(" "));
    // Collapses every run of white space into one space and trims.
    cleaned = cleaned.simplified();
    if (cleaned.isEmpty())
        return std::nullopt;
    return cleaned;
}

}  // namespace kestrin::messaging
