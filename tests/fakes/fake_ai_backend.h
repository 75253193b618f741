#pragma once
// The AI conversation service on a FakeBackend: conversations and their messages kept in memory,
// the five calls answered from them (each call's answer replaceable by a failure or a delay), and
// the reply stream held open for the test to write: every stream request gets a HeldResponse the
// test drives (chunks when it wants, stall, end, cut, reset) and sees closed by the client.

#include "fakes/fake_http_server.h"

#include <QMap>

#include <deque>
#include <optional>

namespace kestrin::fakes {

class FakeAiBackend
{
public:
    using Json = nlohmann::ordered_json;

    explicit FakeAiBackend(FakeBackend &backend);

    // A conversation listed in this order; messages are given as the service sends them.
    void addConversation(qint64 id, const QString &title, Json extra = Json::object());
    void setMessages(qint64 conversationId, Json messages) { m_messages[conversationId] = std::move(messages); }
    // n messages with ids 1..n (questions on odd ids), a minute apart.
    static Json numberedMessages(qint64 conversationId, int count, qint64 firstId = 1);
    Json conversations() const { return m_conversations; }

    // The next answer of a call ("list", "create", "rename", "delete", "messages") is this one.
    void answerNext(const QString &call, FakeResponse response) { m_overrides[call].push_back(std::move(response)); }
    // Every answer of a call waits this long (a message load of one conversation only, when given).
    void delayCall(const QString &call, int ms, std::optional<qint64> conversationId = std::nullopt);

    // The held responses of the stream requests, in order of arrival.
    HeldResponse *stream(int index = -1) const;
    int streamCount() const { return int(m_streams.size()); }
    QList<FakeRequest> streamRequests() const;
    QList<FakeRequest> requestsOf(const QString &call) const;

    // One server-sent event as written on the wire.
    static QByteArray event(const QByteArray &name, const Json &data);

private:
    FakeResponse answer(const QString &call, const FakeRequest &request, const std::function<FakeResponse()> &normal,
                        std::optional<qint64> conversationId = std::nullopt);
    static std::optional<qint64> conversationIdOf(const FakeRequest &request);

    FakeBackend &m_backend;
    Json m_conversations = Json::array();
    QMap<qint64, Json> m_messages;
    qint64 m_nextId = 1000;
    QMap<QString, std::deque<FakeResponse>> m_overrides;
    QMap<QString, int> m_delays;
    QMap<QString, qint64> m_delayOnlyFor;
    std::vector<std::shared_ptr<HeldResponse>> m_streams;
};

}  // namespace kestrin::fakes
