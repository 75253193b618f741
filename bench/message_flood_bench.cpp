// Resident memory under a message flood: a signed-in session with the message centre page open
// while the fake messaging server pushes text messages from 50 peers. The real messaging service,
// client, store and centre handle every message; the program waits until the service has published
// each batch before pushing the next, and prints the resident memory (after malloc_trim) after the
// first 1,000 messages and after 50,000. Flat means the second within 5% of the first.
//
// Usage: message_flood_bench [total messages, default 50000]

#include "app/backend/session_store.h"
#include "app/message_centre/message_centre_state.h"
#include "app/message_centre/views/message_centre_page.h"
#include "app/messaging/im_connection_service.h"
#include "app/messaging/im_event.h"
#include "fakes/fake_message_centre_backend.h"
#include "fakes/fake_wukong_server.h"
#include "fakes/memory_secure_storage.h"

#include <malloc.h>

#include <QApplication>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include <cstdio>

namespace {

using Json = nlohmann::ordered_json;
using namespace kestrin;

constexpr int kPeers = 50;
constexpr int kFirstMark = 1000;

// VmRSS and its parts from /proc/self/status, in kB, after giving freed heap back.
struct Resident {
    qint64 total = 0;
    qint64 anon = 0;
    qint64 file = 0;
    qint64 shmem = 0;
};

Resident residentNow()
{
    malloc_trim(0);
    Resident r;
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return r;
    for (const QByteArray &line : status.readAll().split('\n')) {
        const auto value = [&line] { return line.mid(line.indexOf(':') + 1).trimmed().split(' ').first().toLongLong(); };
        if (line.startsWith("VmRSS:"))
            r.total = value();
        else if (line.startsWith("RssAnon:"))
            r.anon = value();
        else if (line.startsWith("RssFile:"))
            r.file = value();
        else if (line.startsWith("RssShmem:"))
            r.shmem = value();
    }
    return r;
}

void print(const char *label, qint64 messages, const Resident &r)
{
    std::printf("%-8s after %6lld messages: RSS %.1f MB (anon %.1f, file %.1f, shmem %.1f)\n", label,
                static_cast<long long>(messages), r.total / 1024.0, r.anon / 1024.0, r.file / 1024.0,
                r.shmem / 1024.0);
    std::fflush(stdout);
}

QString peerId(int peer)
{
    return QStringLiteral("peer-%1").arg(peer);
}

// The diagnostic lines of each message would flood the terminal; warnings still show.
void quietDebugLines(QtMsgType type, const QMessageLogContext &, const QString &line)
{
    if (type != QtDebugMsg && type != QtInfoMsg)
        std::fprintf(stderr, "%s\n", qPrintable(line));
}

}  // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QStandardPaths::setTestModeEnabled(true);
    QApplication app(argc, argv);
    QCoreApplication::setOrganizationName(QStringLiteral("kestrin-bench"));
    QCoreApplication::setApplicationName(QStringLiteral("message-flood"));
    qInstallMessageHandler(quietDebugLines);
    const qint64 total = argc > 1 ? QByteArray(argv[1]).toLongLong() : 50000;

    QTemporaryDir folder;
    fakes::FakeWuKongServer imServer;
    fakes::FakeBackend backend;
    auto centreData = std::make_shared<fakes::FakeCentreData>();
    for (int peer = 0; peer < kPeers; ++peer)
        centreData->conversations.push_back(
            fakes::fakeConversation(peerId(peer), 1, 0, 0, 1700000000 + peer, QStringLiteral("同事%1").arg(peer)));
    fakes::routeMessageCentreSnapshot(backend, centreData, QString::fromLatin1(fakes::FakeBackend::kContextPath));
    backend.envelope("GET", QStringLiteral("/im/bootstrap"),
                     Json{{"uid", "im-me"}, {"token", "im-token"}, {"tcpAddr", imServer.listenTcp().toStdString()}});

    backend::SessionStore session(std::make_shared<fakes::MemorySecureStorage>());
    Json login = Json::parse(R"({"token": "token-bench", "currentOrgId": "100", "orgList": [{"id": "100", "name": "星河科技"}]})");
    login["userInfo"] = {{"id", "me"}, {"name", "张三"}, {"account", "zhangsan"}};
    session.applyLoginResult(login, QStringLiteral("zhangsan"), backend.baseUrl());

    messaging::ImConnectionService &service = messaging::ImConnectionService::instance();
    service.setDatabaseFolder(folder.path());
    qint64 published = 0;
    QObject::connect(&service, &messaging::ImConnectionService::imEvent, &app, [&](const messaging::WuKongImEvent &event) {
        if (event.kind == messaging::WuKongImEventKind::received)
            ++published;
    });
    service.syncSession(session);
    if (!QTest::qWaitFor([&] { return service.connectionStatus() == 6; }, 10000)) {
        std::fprintf(stderr, "the messaging session did not connect\n");
        return 1;
    }

    QWidget window;
    window.resize(1200, 800);
    message_centre::MessageCentreInputs inputs;
    inputs.session.connection = session.connection();
    inputs.session.user = *session.user();
    inputs.session.sessionKey = backend::sessionScopeKey(session.connection());
    auto *page = new message_centre::MessageCentrePage(std::move(inputs), &window);
    page->resize(window.size());
    window.show();
    if (!QTest::qWaitFor([&] { return page->state()->data().conversations.size() == kPeers; }, 10000)) {
        std::fprintf(stderr, "the message centre did not list the peers\n");
        return 1;
    }

    QElapsedTimer clock;
    clock.start();
    qint64 pushed = 0;
    quint64 seq = 0;
    Resident first;
    while (pushed < total) {
        ++seq;
        QList<fakes::FakeImPush> batch;
        for (int peer = 0; peer < kPeers && pushed + batch.size() < total; ++peer) {
            fakes::FakeImPush push;
            push.fromUid = peerId(peer);
            push.channelId = QStringLiteral("im-me");
            push.clientMsgNo = QStringLiteral("%1-%2").arg(push.fromUid).arg(seq);
            push.messageId = qint64(seq) * kPeers + peer + 1;
            push.messageSeq = seq;
            push.timestamp = qint32(1700000000 + seq);
            push.payload = QStringLiteral(R"({"type":1,"content":"第 %1 条消息：下午三点的会议改到四楼会议室，请带上季度报表。"})")
                               .arg(seq)
                               .toUtf8();
            batch.append(push);
        }
        imServer.push(batch);
        pushed += batch.size();
        if (!QTest::qWaitFor([&] { return published >= pushed; }, 30000)) {
            std::fprintf(stderr, "only %lld of %lld messages arrived\n", static_cast<long long>(published),
                         static_cast<long long>(pushed));
            return 1;
        }
        // What the fakes log about each message is theirs, not the client's.
        imServer.clearLogs();
        backend.clearRequests();
        if (pushed == kFirstMark || pushed == total) {
            QTest::qWait(1000);  // the centre's debounced refresh runs
            const Resident now = residentNow();
            print(pushed == kFirstMark ? "first" : "last", pushed, now);
            if (pushed == kFirstMark)
                first = now;
        }
    }
    const Resident last = residentNow();
    std::printf("growth %.1f%% over %lld messages in %.1f s (%.0f bytes a message)\n",
                first.total ? 100.0 * double(last.total - first.total) / double(first.total) : 0.0,
                static_cast<long long>(pushed), clock.elapsed() / 1000.0,
                pushed > kFirstMark ? 1024.0 * double(last.total - first.total) / double(pushed - kFirstMark) : 0.0);
    delete page;
    service.disconnectIm(true);
    return 0;
}
