/*
 * Builds the inputs and server pages from which conversation tests make a state or a whole page.
 * SetUp signs in user 42, creates the repository from that session and turns off the service's
 * persistent cache; inputs() then ties these together with callbacks that record into the fixture.
 * A test scripts the backend with pageJson(), hands the inputs to makeState() or to a page of its
 * own, and reads back previews, conversationChanges and sentBodies().
 */
#pragma once
// A conversation page state against the fake backend: a signed-in repository, a messaging service
// that is not connected (pages come from the backend), and a fixed clock for local identifiers.

#include "../messaging_test_support.h"

#include "app/messaging/conversation/conversation_page_state.h"
#include "fakes/fake_http_server.h"

#include <QSignalSpy>

namespace kestrin::messaging::testing {

inline constexpr qint64 kFixedMicros = 1700000000123456;

inline ConversationEntry directEntry()
{
    ConversationEntry entry;
    entry.channelId = QStringLiteral("u7");
    entry.channelType = 1;
    entry.title = QStringLiteral("李四");
    entry.peerUserId = 7;
    return entry;
}

inline ConversationEntry groupEntry()
{
    ConversationEntry entry;
    entry.channelId = QStringLiteral("g 1/x");
    entry.channelType = 2;
    entry.title = QStringLiteral("项目群");
    return entry;
}

// Sequence 3 gives clientMsgNo "c3" and timestamp 1700000003, in seconds. Each row comes from user
// 7 with channel type 1, whatever channel is passed, so a test that needs another sender or type
// edits the result.
inline Json pageJson(const QList<std::pair<qint64, QString>> &rows, bool more = false, const QString &channel = "u7")
{
    Json messages = Json::array();
    for (const auto &[seq, text] : rows)
        messages.push_back({{"channelId", channel.toStdString()},
                            {"channelType", 1},
                            {"messageSeq", seq},
                            {"clientMsgNo", QStringLiteral("c%1").arg(seq).toStdString()},
                            {"fromUid", "7"},
                            {"timestamp", 1700000000 + seq},
                            {"type", 1},
                            {"contentObject", text.toStdString()}});
    return Json{{"pageInfo", {{"more", more ? 1 : 0}}}, {"messages", messages}};
}

class ConversationStateTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        store = signedInStore(backend.baseUrl(), QStringLiteral("42"));
        repo = createImRepository(store->connection(), *store->user());
        service.disablePersistentCache(QStringLiteral("tests load from the backend"));
        // Snapshots live for the process: each test keeps its own scope.
        scope = QStringLiteral("42|") + QString::fromUtf8(::testing::UnitTest::GetInstance()->current_test_info()->name());
    }

    void TearDown() override { ConversationSnapshotCache::instance().evictSnapshotScope(scope); }

    ConversationPageInputs inputs(ConversationEntry entry = directEntry(), bool desktop = true)
    {
        ConversationPageInputs in;
        in.repository = repo;
        in.conversation = entry;
        in.ownName = QStringLiteral("张三");
        in.currentUserId = 42;
        in.mediaScopeKey = scope;
        in.desktop = desktop;
        in.service = &service;
        // Both callbacks hold the fixture's this pointer, so a state or page made from these
        // inputs must not outlive the test.
        in.previewCallback = [this](const QString &, int, const QString &text) { previews.append(text); };
        in.conversationChangedCallback = [this]() -> QCoro::Task<> {
            ++conversationChanges;
            co_return;
        };
        return in;
    }

    std::unique_ptr<ConversationPageState> makeState(ConversationPageInputs in)
    {
        auto state = std::make_unique<ConversationPageState>(std::move(in));
        // The post-increment gives kFixedMicros first, then one more on each call, so two readings
        // in a row differ while the sequence stays repeatable.
        state->setMicrosClock([this] { return micros++; });
        return state;
    }

    // The send requests' bodies, exactly as sent.
    QList<QByteArray> sentBodies(const QString &path = QStringLiteral("/im/messages/send")) const
    {
        QList<QByteArray> bodies;
        for (const auto &request : backend.requestsTo(path))
            bodies.append(request.body);
        return bodies;
    }

    IsolatedPreferences preferences;
    QTemporaryDir folder;
    fakes::FakeBackend backend;
    // Must stay below folder, whose path it takes at construction. Members are destroyed in
    // reverse order, so the folder is removed after the service is gone.
    ImConnectionService service{loopbackServiceSettings(folder.path())};
    std::unique_ptr<backend::SessionStore> store;
    std::shared_ptr<ImRepository> repo;
    QString scope;
    qint64 micros = kFixedMicros;
    QStringList previews;
    int conversationChanges = 0;
};

}  // namespace kestrin::messaging::testing
