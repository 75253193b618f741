#pragma once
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
    bool waitForStatus(int status, int ms = 5000) const
    {
        return QTest::qWaitFor([&] { return !statuses.isEmpty() && statuses.last().status == status; }, ms);
    }
    int receivedCount() const
    {
        int n = 0;
        for (const auto &b : batches)
            n += int(b.size());
        return n;
    }
};

inline WkClientTimings fastTimings()
{
    WkClientTimings t;
    t.pingIntervalMs = 200;
    t.pongTimeoutMs = 300;
    t.connackTimeoutMs = 300;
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
