// The client's message store on a real file: what storing reports, order sequences, the newest page
// and the conversation sync values.
#include "messaging_test_support.h"

#include <QFile>
#include <QFileInfo>

#include <sqlite3.h>

using namespace kestrin::messaging::im;
using namespace kestrin::messaging::testing;

namespace {

WkMessage row(const QString &channel, qint64 seq, const QString &client, int type = 1, const QString &text = "t")
{
    WkMessage m;
    m.channelId = channel;
    m.channelType = 1;
    m.messageSeq = seq;
    m.messageId = seq > 0 ? QString::number(5000 + seq) : QString();
    m.clientMsgNo = client;
    m.contentType = type;
    m.content = QStringLiteral(R"({"type":%1,"content":"%2"})").arg(type).arg(text);
    m.fromUid = QStringLiteral("u2");
    m.timestamp = 1700000000;
    return m;
}

class StoreTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        db = std::make_unique<SQLite::Database>(dir.filePath("s.db").toStdString(), SQLite::OPEN_READWRITE | SQLite::OPEN_CREATE);
        store_sql::createSchema(*db);
    }
    QTemporaryDir dir;
    std::unique_ptr<SQLite::Database> db;
};

}  // namespace

TEST_F(StoreTest, StoringReportsNewAndChangedRowsAndOrdersUnsequencedOnesLast)
{
    StoreOutcome first = store_sql::storeMessages(*db, {row("a", 4, "c4"), row("a", 5, "c5"), row("b", 9, "c9")});
    EXPECT_EQ(first.inserted.size(), 3);
    EXPECT_EQ(first.inserted[1].orderSeq, 5000);

    // A message without a sequence (being sent) sorts after the channel's last one.
    WkMessage sending = row("a", 0, "app-1");
    sending.status = message_status::sending;
    StoreOutcome local = store_sql::storeMessages(*db, {sending});
    ASSERT_EQ(local.inserted.size(), 1);
    EXPECT_EQ(local.inserted[0].orderSeq, 5001);

    // The same rows again change nothing; the server's copy of the sent one changes it.
    EXPECT_TRUE(store_sql::storeMessages(*db, {row("a", 4, "c4"), row("a", 5, "c5")}).inserted.isEmpty());
    WkMessage delivered = row("a", 6, "app-1");
    const StoreOutcome settled = store_sql::storeMessages(*db, {delivered, row("a", 5, "other-client-no", 1, "edited")});
    EXPECT_TRUE(settled.inserted.isEmpty());
    ASSERT_EQ(settled.changed.size(), 2);
    EXPECT_EQ(settled.changed[0].orderSeq, 6000);
    EXPECT_EQ(settled.changed[0].status, message_status::sent);
    EXPECT_EQ(settled.changed[1].clientMsgNo, QStringLiteral("c5"));  // found by its message id
    EXPECT_EQ(wkDisplayText(1, settled.changed[1].content), QStringLiteral("edited"));
}

TEST_F(StoreTest, TheNewestPageSkipsHiddenRowsAndHonoursItsBound)
{
    QList<WkMessage> rows;
    for (int seq = 1; seq <= 30; ++seq)
        rows.append(row("a", seq, QStringLiteral("c%1").arg(seq)));
    rows.append(row("a", 31, "cmd", 99));
    rows.append(row("a", 32, "zero", 0));
    store_sql::storeMessages(*db, rows);
    db->exec("UPDATE message SET is_deleted = 1 WHERE message_seq = 30");
    db->exec("INSERT INTO message_extra (message_id, is_mutual_deleted) VALUES ('5029', 1)");

    const QList<WkMessage> newest = store_sql::channelPage(*db, "a", 1, std::nullopt, false);
    ASSERT_EQ(newest.size(), kChannelPageRows);
    EXPECT_EQ(newest.first().messageSeq, 9);  // oldest first
    EXPECT_EQ(newest.last().messageSeq, 28);
    const QList<WkMessage> older = store_sql::channelPage(*db, "a", 1, 9000, false);
    EXPECT_EQ(older.size(), 8);
    EXPECT_EQ(older.last().messageSeq, 8);
    EXPECT_EQ(store_sql::channelPage(*db, "a", 1, 9000, true).last().messageSeq, 9);
    EXPECT_TRUE(store_sql::channelPage(*db, "a", 2, std::nullopt, false).isEmpty());
}

TEST_F(StoreTest, ConversationSyncValuesUseTheServersForm)
{
    EXPECT_EQ(store_sql::lastMessageSeqs(*db), QString());
    EXPECT_EQ(store_sql::largestConversationVersion(*db), 0);
    SyncConversation a{QStringLiteral("u2"), 1, 7, 200, 0, 3, {}, {}};
    SyncConversation g{QStringLiteral("g1"), 2, 40, 100, 2, 9, {}, {}};
    store_sql::storeConversations(*db, {a, g});
    a.lastMsgSeq = 8;
    store_sql::storeConversations(*db, {a});
    EXPECT_EQ(store_sql::lastMessageSeqs(*db), QStringLiteral("u2:1:8|g1:2:40"));
    EXPECT_EQ(store_sql::largestConversationVersion(*db), 9);
}

namespace {

// How much of the open store's connection sits in memory, read on its worker.
struct StoreMemory {
    qint64 pageCacheBytes = 0;
    qint64 databaseBytes = 0;
};

StoreMemory storeMemory(WkMessageStore &store)
{
    return kestrin::fakes::waitForTask(store.worker().run([](SQLite::Database &db) {
        int used = 0;
        int highest = 0;
        sqlite3_db_status(db.getHandle(), SQLITE_DBSTATUS_CACHE_USED, &used, &highest, 0);
        const qint64 pages = db.execAndGet("PRAGMA page_count").getInt64();
        return StoreMemory{used, pages * db.execAndGet("PRAGMA page_size").getInt64()};
    }));
}

// True when some mapping of this process is the file itself (its -shm and -wal companions aside).
bool fileIsMapped(const QString &path)
{
    QFile maps(QStringLiteral("/proc/self/maps"));
    if (!maps.open(QIODevice::ReadOnly))
        return false;
    const QByteArray wanted = QFileInfo(path).canonicalFilePath().toUtf8();
    for (const QByteArray &line : maps.readAll().split('\n'))
        if (line.endsWith(" " + wanted))
            return true;
    return false;
}

}  // namespace

// Hours of incoming messages must not settle in memory: the open store keeps a bounded page cache
// and maps none of its growing file, while every message stays stored, the newest page is right
// and a message delivered again long after (far out of any cache) is still recognised.
TEST(StoreMemoryTest, AFloodOfMessagesLeavesTheConnectionsMemoryBoundedAndEveryMessageStored)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(WkMessageStore::fileNameForUid(QStringLiteral("u1")));
    WkMessageStore store;
    kestrin::fakes::waitForTask(store.open(path));
    constexpr int kPeers = 50;
    constexpr int kBatch = 500;
    constexpr int kMessages = 30000;
    const QString text = QStringLiteral("下午三点的会议改到四楼会议室，请带上季度报表和上月的客户回访记录。").repeated(2);
    const auto flooded = [&](int n) {
        WkMessage m = row(QStringLiteral("p%1").arg(n % kPeers), n / kPeers + 1, QStringLiteral("c-%1").arg(n), 1, text);
        m.messageId = QString::number(700000 + n);
        return m;
    };
    for (int start = 0; start < kMessages; start += kBatch) {
        QList<WkMessage> batch;
        for (int n = start; n < start + kBatch; ++n)
            batch.append(flooded(n));
        ASSERT_EQ(kestrin::fakes::waitForTask(store.storeMessages(batch)).inserted.size(), kBatch);
    }

    const StoreMemory memory = storeMemory(store);
    EXPECT_GT(memory.databaseBytes, 4 * qint64(kPageCacheKiB) * 1024);  // far past the bound
    EXPECT_LE(memory.pageCacheBytes, qint64(kPageCacheKiB) * 1024 * 5 / 4);
    EXPECT_FALSE(fileIsMapped(path));

    const QList<WkMessage> newest = kestrin::fakes::waitForTask(store.channelPage(QStringLiteral("p7"), 1, std::nullopt, false));
    ASSERT_EQ(newest.size(), kChannelPageRows);
    EXPECT_EQ(newest.last().messageId, flooded(kMessages - kPeers + 7).messageId);
    const StoreOutcome again = kestrin::fakes::waitForTask(store.storeMessages({flooded(3)}));
    EXPECT_TRUE(again.inserted.isEmpty());
    EXPECT_TRUE(again.changed.isEmpty());
    const qint64 stored = kestrin::fakes::waitForTask(
        store.worker().run([](SQLite::Database &db) { return db.execAndGet("SELECT COUNT(*) FROM message").getInt64(); }));
    EXPECT_EQ(stored, kMessages);
}
