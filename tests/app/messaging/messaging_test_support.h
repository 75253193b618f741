#pragma once

#include "support/isolated_preferences.h"
// Shared pieces of the messaging tests: a client wired to a recorder, short heartbeat intervals,
// and a temporary databases folder.

#include "app/messaging/im/wk_client.h"
#include "fakes/fake_wukong_server.h"
#include "fakes/wait_for_task.h"

#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

namespace kestrin::messaging::testing {

using namespace kestrin::messaging::im;

struct StatusEvent {
    int status = 0;
    std::optional<int> reason;
    std::optional<quint64> nodeId;
};

// Records everything a client reports.
struct ClientRecorder {
    QList<StatusEvent> statuses;
    QList<QList<WkMessage>> batches;
    QList<WkMessage> refreshed;
    QList<QString> syncRequests;  // lastMsgSeqs of every conversation sync
    std::optional<ConversationSyncResult> conversationAnswer;

    void attach(WkClient &client)
    {
        client.addConnectionStatusListener(QStringLiteral("test"),
                                           [this](int status, std::optional<int> reason, std::optional<WkConnectionInfo> info) {
                                               statuses.append({status, reason, info ? std::optional(info->nodeId) : std::nullopt});
                                           });
        client.addNewMessageListener(QStringLiteral("test"), [this](const QList<WkMessage> &m) { batches.append(m); });
        client.addRefreshedMessageListener(QStringLiteral("test"), [this](const WkMessage &m) { refreshed.append(m); });
        client.setConversationSyncCallback(
            [this](QString lastMsgSeqs, int, qint64) -> QCoro::Task<std::optional<ConversationSyncResult>> {
                syncRequests.append(lastMsgSeqs);
                co_return conversationAnswer;
            });
    }
    QList<int> statusCodes() const
    {
        QList<int> codes;
        for (const StatusEvent &e : statuses)
            codes.append(e.status);
        return codes;
    }
    [[nodiscard]] bool waitForStatus(int status, int ms = 5000) const
    {
        return kestrin::testing::waitFor([&] { return !statuses.isEmpty() && statuses.last().status == status; }, ms);
    }
    int receivedCount() const
    {
        int n = 0;
        for (const auto &b : batches)
            n += int(b.size());
        return n;
    }
};

// The client's timings against the fake server on this machine: a ping every 200 ms (a pace, so a
// test sees several), and every limit the tests' one wait ceiling, since a loopback answer is never
// really late; a test of a limit sets its own short one.
inline WkClientTimings loopbackTimings()
{
    WkClientTimings t;
    t.pingIntervalMs = 200;
    t.pongTimeoutMs = kestrin::testing::kWaitCeilingMs;
    t.carrierConnectTimeoutMs = kestrin::testing::kWaitCeilingMs;
    t.connackTimeoutMs = kestrin::testing::kWaitCeilingMs;
    return t;
}

inline WkClientOptions clientOptions(const QString &address, const QString &folder,
                                     ImEndpoint::Kind kind = ImEndpoint::Kind::tcp)
{
    WkClientOptions o;
    o.uid = QStringLiteral("u1");
    o.token = QStringLiteral("secret-token");
    o.endpoint = *parseImEndpoint(address, kind);
    o.deviceId = QStringLiteral("device-1");
    o.databaseFolder = folder;
    return o;
}

inline QByteArray textPayload(const QString &text)
{
    return QStringLiteral(R"({"type":1,"content":"%1"})").arg(text).toUtf8();
}

inline fakes::FakeImPush pushFrom(const QString &from, quint64 seq, const QByteArray &payload)
{
    fakes::FakeImPush p;
    p.fromUid = from;
    p.channelId = from;
    p.channelType = 1;
    p.clientMsgNo = QStringLiteral("c-%1-%2").arg(from).arg(seq);
    p.messageId = qint64(1000 + seq);
    p.messageSeq = seq;
    p.timestamp = 1700000000 + qint32(seq);
    p.payload = payload;
    return p;
}

}  // namespace kestrin::messaging::testing

#include "app/backend/session_store.h"
#include "app/messaging/im_connection_service.h"
#include "fakes/fake_http_server.h"
#include "fakes/memory_secure_storage.h"

#include <QSettings>
#include <QStandardPaths>

namespace kestrin::messaging::testing {

using Json = nlohmann::ordered_json;

using kestrin::test_support::IsolatedPreferences;

// A signed-in session store against the fake backend; tenant picks the space.
inline std::unique_ptr<backend::SessionStore> signedInStore(const QString &baseUrl, const QString &userId = "u1",
                                                            const QString &tenant = "100",
                                                            const QString &token = "token-enterprise")
{
    auto store = std::make_unique<backend::SessionStore>(std::make_shared<fakes::MemorySecureStorage>());
    Json data = Json::parse(R"({"orgList": [{"id": "100", "name": "星河科技"}, {"id": "200", "name": "个人空间"}]})");
    data["token"] = token.toStdString();
    data["currentOrgId"] = tenant.toStdString();
    data["userInfo"] = {{"id", userId.toStdString()}, {"name", "张三"}, {"account", "zhangsan"}};
    store->applyLoginResult(data, QStringLiteral("zhangsan"), baseUrl);
    return store;
}

inline Json bootstrapData(const QString &tcpAddr, const QString &uid = "im-u1", const QString &token = "im-token-9")
{
    return Json{{"uid", uid.toStdString()}, {"token", token.toStdString()}, {"tcpAddr", tcpAddr.toStdString()}};
}

// Short reconnect waits (a pace) and the limits of loopbackTimings; syncLimitMs is the channel sync's
// limit, short only in a test of that limit.
inline ImServiceSettings loopbackServiceSettings(const QString &folder, int syncLimitMs = kestrin::testing::kWaitCeilingMs)
{
    ImServiceSettings settings;
    settings.databaseFolder = folder;
    settings.reconnectIntervalMs = 300;
    settings.reconnectBackoffMaxMs = 1200;
    settings.channelSyncTimeoutMs = syncLimitMs;
    settings.clientTimings = loopbackTimings();
    return settings;
}

// A service with its own databases folder, the fake backend answering the bootstrap with the fake
// messaging server's address, and an empty conversation sync.
class ImServiceFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(folder.isValid());
        address = imServer.listenTcp();
        backend.envelope("GET", QStringLiteral("/im/bootstrap"), bootstrapData(address));
        backend.envelope("POST", QStringLiteral("/im/conversations/sync"), Json{{"conversations", Json::array()}});
    }

    IsolatedPreferences preferences;
    QTemporaryDir folder;
    fakes::FakeBackend backend;
    fakes::FakeWuKongServer imServer;
    QString address;
    ImConnectionService service{loopbackServiceSettings(folder.path())};
};

// Every event a service publishes.
struct EventRecorder {
    QList<WuKongImEvent> events;
    QObject receiver;  // ends the connection with this recorder, which may die before the service
    explicit EventRecorder(ImConnectionService &service)
    {
        QObject::connect(&service, &ImConnectionService::imEvent, &receiver,
                         [this](const WuKongImEvent &event) { events.append(event); });
    }
    QList<int> statuses() const
    {
        QList<int> out;
        for (const auto &e : events)
            if (e.kind == WuKongImEventKind::connection)
                out.append(e.status.value_or(-1));
        return out;
    }
    QList<WuKongImMessage> messages(WuKongImEventKind kind) const
    {
        QList<WuKongImMessage> out;
        for (const auto &e : events)
            if (e.kind == kind && e.message)
                out.append(*e.message);
        return out;
    }
};

// Collects the debug lines written meanwhile.
class DiagnosticCapture {
public:
    DiagnosticCapture()
    {
        s_lines = &m_lines;
        m_previous = qInstallMessageHandler([](QtMsgType, const QMessageLogContext &, const QString &line) {
            if (s_lines)
                s_lines->append(line);
        });
    }
    ~DiagnosticCapture()
    {
        qInstallMessageHandler(m_previous);
        s_lines = nullptr;
    }
    const QStringList &lines() const { return m_lines; }
    bool contains(const QString &part) const
    {
        for (const QString &line : m_lines)
            if (line.contains(part))
                return true;
        return false;
    }

private:
    static inline QStringList *s_lines = nullptr;
    QStringList m_lines;
    QtMessageHandler m_previous = nullptr;
};

}  // namespace kestrin::messaging::testing
