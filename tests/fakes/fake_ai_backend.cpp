/*
 * Answers conversation requests arriving at a FakeBackend from data held in memory. The
 * constructor registers the routes, and their handlers pass through answer(), which takes a queued
 * override or runs the normal lambda and then applies the configured delay. Stream requests bypass
 * it and get a held response that the test drives through stream(). The request queries keep no
 * record of their own: they sort the backend's log by path and method. The handlers capture this,
 * so the object must outlive any request routed to it.
 */
#include "fakes/fake_ai_backend.h"

#include <QDateTime>

namespace kestrin::fakes {

namespace {

// Routes are registered without "/harbor", but request.path carries it, so ids are cut from behind
// this longer prefix.
const QString kPrefix = QStringLiteral("/harbor/ai/conversations/");

}  // namespace

FakeAiBackend::FakeAiBackend(FakeBackend &backend) : m_backend(backend)
{
    // The latest route wins: the exact paths are routed after the catch-all below them.
    backend.handle("*", QStringLiteral("/ai/conversations/*"), [this](const FakeRequest &request) {
        // Empty when the path segment is not a number. The handlers below then look for
        // conversation 0.
        const auto id = conversationIdOf(request);
        if (request.path.endsWith(QLatin1String("/messages/stream"))) {
            // Shared by the response and m_streams, so the test can keep driving it after this
            // handler returns. Neither answerNext nor delayCall affects a stream.
            auto held = std::make_shared<HeldResponse>();
            m_streams.push_back(held);
            FakeResponse response;
            response.held = held;
            return response;
        }
        if (request.path.endsWith(QLatin1String("/messages")))
            return answer(QStringLiteral("messages"), request, [this, id] {
                return FakeResponse::envelope(m_messages.value(id.value_or(0), Json::array()));
            }, id);
        if (request.method == "PATCH")
            return answer(QStringLiteral("rename"), request, [this, id, request] {
                for (Json &conversation : m_conversations)
                    if (conversation["id"] == id.value_or(0)) {
                        // A body without a title sets an empty one.
                        conversation["title"] = request.json().value("title", "");
                        return FakeResponse::envelope(conversation);
                    }
                return FakeResponse::envelope(nullptr, 404, QStringLiteral("会话不存在"));
            });
        if (request.method == "DELETE")
            return answer(QStringLiteral("delete"), request, [this, id] {
                // Deleting an unknown id changes nothing and is still answered with true.
                Json kept = Json::array();
                for (const Json &conversation : m_conversations)
                    if (conversation["id"] != id.value_or(0))
                        kept.push_back(conversation);
                m_conversations = kept;
                return FakeResponse::envelope(true);
            });
        return FakeResponse::text("not found", 404);
    });
    backend.handle("GET", QStringLiteral("/ai/conversations/page"), [this](const FakeRequest &request) {
        return answer(QStringLiteral("list"), request, [this] { return FakeResponse::envelope(m_conversations); });
    });
    backend.handle("POST", QStringLiteral("/ai/conversations"), [this](const FakeRequest &request) {
        return answer(QStringLiteral("create"), request, [this] {
            // m_nextId starts at 1000, so the first created conversation is 1001. addConversation
            // does not advance it, so ids given there should stay clear of that range.
            const qint64 id = ++m_nextId;
            Json created{{"id", id}, {"title", "新会话"}, {"messageCount", 0}};
            // New conversations go to the front, while addConversation appends.
            m_conversations.insert(m_conversations.begin(), created);
            return FakeResponse::envelope(created);
        });
    });
}

void FakeAiBackend::addConversation(qint64 id, const QString &title, Json extra)
{
    Json conversation{{"id", id}, {"title", title.toStdString()}};
    // Copied last, so an extra "id" or "title" replaces the one given as an argument.
    for (auto it = extra.begin(); it != extra.end(); ++it)
        conversation[it.key()] = it.value();
    m_conversations.push_back(conversation);
}

FakeAiBackend::Json FakeAiBackend::numberedMessages(qint64 conversationId, int count, qint64 firstId)
{
    Json messages = Json::array();
    // A fixed start keeps the times independent of the clock. The role follows the id, not the
    // position: with firstId 2 the first message is from the assistant.
    const QDateTime start(QDate(2026, 3, 2), QTime(9, 0));
    for (int i = 0; i < count; ++i) {
        const qint64 id = firstId + i;
        messages.push_back(Json{{"id", id},
                                {"conversationId", conversationId},
                                {"role", id % 2 == 1 ? "USER" : "ASSISTANT"},
                                {"content", ("消息 " + QString::number(id)).toStdString()},
                                {"createTime", start.addSecs(60 * i).toString(Qt::ISODate).toStdString()}});
    }
    return messages;
}

void FakeAiBackend::delayCall(const QString &call, int ms, std::optional<qint64> conversationId)
{
    // A new call replaces the earlier delay. Without a conversation it must also drop an earlier
    // restriction, or the delay would still apply to that conversation alone.
    m_delays[call] = ms;
    if (conversationId)
        m_delayOnlyFor[call] = *conversationId;
    else
        m_delayOnlyFor.remove(call);
}

FakeResponse FakeAiBackend::answer(const QString &call, const FakeRequest &, const std::function<FakeResponse()> &normal,
                                   std::optional<qint64> conversationId)
{
    FakeResponse response;
    // Overrides are used up one per request, oldest first. normal() is not run for them, so an
    // overridden create, rename or delete leaves the stored conversations as they were.
    auto &queued = m_overrides[call];
    if (!queued.empty()) {
        response = queued.front();
        queued.pop_front();
    } else {
        response = normal();
    }
    // Only the "messages" route passes an id. Other calls compare as 0, so a delay restricted to
    // conversation 5 does not touch them. The longer delay wins: 300 on a queued response and 100
    // here gives 300.
    const bool delayed = !m_delayOnlyFor.contains(call) || m_delayOnlyFor.value(call) == conversationId.value_or(0);
    if (delayed)
        response.delayMs = std::max(response.delayMs, m_delays.value(call));
    return response;
}

std::optional<qint64> FakeAiBackend::conversationIdOf(const FakeRequest &request)
{
    if (!request.path.startsWith(kPrefix))
        return std::nullopt;
    bool ok = false;
    // Takes the segment right after the prefix: "12/messages" gives 12, while "page" fails to
    // convert and gives no id.
    const qint64 id = request.path.mid(kPrefix.size()).section(u'/', 0, 0).toLongLong(&ok);
    return ok ? std::optional(id) : std::nullopt;
}

HeldResponse *FakeAiBackend::stream(int index) const
{
    if (m_streams.empty())
        return nullptr;
    // Negative indexes count from the end: with three streams, -1 is the last, -3 the first, and
    // -4 gives null.
    const int at = index < 0 ? int(m_streams.size()) + index : index;
    return at >= 0 && at < int(m_streams.size()) ? m_streams[size_t(at)].get() : nullptr;
}

QList<FakeRequest> FakeAiBackend::streamRequests() const
{
    QList<FakeRequest> found;
    for (const FakeRequest &request : m_backend.requests())
        if (request.path.endsWith(QLatin1String("/messages/stream")))
            found.append(request);
    return found;
}

QList<FakeRequest> FakeAiBackend::requestsOf(const QString &call) const
{
    QList<FakeRequest> found;
    for (const FakeRequest &request : m_backend.requests()) {
        const bool under = request.path.startsWith(QLatin1String("/harbor/ai/conversations"));
        if (!under)
            continue;
        // Path endings are tried before the method, so a POST ending in "/messages/stream" counts
        // as a stream and not as a create.
        QString kind;
        if (request.path.endsWith(QLatin1String("/page")))
            kind = QStringLiteral("list");
        else if (request.path.endsWith(QLatin1String("/messages/stream")))
            kind = QStringLiteral("stream");
        else if (request.path.endsWith(QLatin1String("/messages")))
            kind = QStringLiteral("messages");
        else if (request.method == "POST")
            kind = QStringLiteral("create");
        else if (request.method == "PATCH")
            kind = QStringLiteral("rename");
        else if (request.method == "DELETE")
            kind = QStringLiteral("delete");
        if (kind == call)
            found.append(request);
    }
    return found;
}

QByteArray FakeAiBackend::event(const QByteArray &name, const Json &data)
{
    // dump() without indentation stays on one line and escapes line breaks inside strings, so a
    // single data line is enough. The blank line ends the event.
    return "event: " + name + "\ndata: " + QByteArray::fromStdString(data.dump()) + "\n\n";
}

}  // namespace kestrin::fakes
