// The message store's cost: a 10,000-message sync batch stored through the store against raw
// sqlite3 inserts of the same rows in one transaction (the store should keep at least half the raw
// rate), and the newest-page query on a 100,000-message channel against a 100-message one (the
// index should make them cost the same).
#include "app/messaging/im/wk_message_store.h"

#include <SQLiteCpp/Database.h>
#include <sqlite3.h>

#include <benchmark/benchmark.h>

#include <QDir>
#include <QTemporaryDir>

#include <memory>

using namespace kestrin::messaging::im;

namespace {

QList<WkMessage> syncBatch(int count, const QString &channel = QStringLiteral("g1"), qint64 firstSeq = 1)
{
    QList<WkMessage> batch;
    batch.reserve(count);
    for (int i = 0; i < count; ++i) {
        WkMessage m;
        m.messageSeq = firstSeq + i;
        m.messageId = QString::number(900000000 + m.messageSeq);
        m.clientMsgNo = QStringLiteral("server-") + m.messageId;
        m.channelId = channel;
        m.channelType = 2;
        m.fromUid = QStringLiteral("u%1").arg(i % 50);
        m.contentType = 1;
        m.content = QStringLiteral(R"({"type":1,"content":"message number %1 of the batch"})").arg(i);
        m.timestamp = 1700000000 + i;
        m.orderSeq = m.messageSeq * 1000;
        batch.append(m);
    }
    return batch;
}

std::unique_ptr<SQLite::Database> freshDatabase(const QString &path)
{
    QFile::remove(path);
    QFile::remove(path + QStringLiteral("-wal"));
    QFile::remove(path + QStringLiteral("-shm"));
    auto db = std::make_unique<SQLite::Database>(path.toStdString(), SQLite::OPEN_READWRITE | SQLite::OPEN_CREATE);
    store_sql::configureConnection(*db);
    store_sql::createSchema(*db);
    return db;
}

void BM_StoreSyncBatchThroughTheStore(benchmark::State &state)
{
    QTemporaryDir dir;
    const QList<WkMessage> batch = syncBatch(int(state.range(0)));
    for (auto _ : state) {
        state.PauseTiming();
        auto db = freshDatabase(dir.filePath(QStringLiteral("store.db")));
        state.ResumeTiming();
        const StoreOutcome outcome = store_sql::storeMessages(*db, batch);
        benchmark::DoNotOptimize(outcome.inserted.size());
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

void BM_StoreSyncBatchRawInserts(benchmark::State &state)
{
    QTemporaryDir dir;
    const QList<WkMessage> batch = syncBatch(int(state.range(0)));
    for (auto _ : state) {
        state.PauseTiming();
        auto db = freshDatabase(dir.filePath(QStringLiteral("raw.db")));
        sqlite3 *handle = db->getHandle();
        state.ResumeTiming();
        sqlite3_exec(handle, "BEGIN", nullptr, nullptr, nullptr);
        sqlite3_stmt *insert = nullptr;
        sqlite3_prepare_v2(handle,
                           "INSERT INTO message (message_id, message_seq, client_msg_no, channel_id, channel_type, "
                           "from_uid, type, content, timestamp, setting, order_seq, status, is_deleted) "
                           "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, 0)",
                           -1, &insert, nullptr);
        for (const WkMessage &m : batch) {
            const std::string id = m.messageId.toStdString(), client = m.clientMsgNo.toStdString(),
                              channel = m.channelId.toStdString(), from = m.fromUid.toStdString(),
                              content = m.content.toStdString();
            sqlite3_bind_text(insert, 1, id.c_str(), -1, SQLITE_TRANSIENT);
            sqlite3_bind_int64(insert, 2, m.messageSeq);
            sqlite3_bind_text(insert, 3, client.c_str(), -1, SQLITE_TRANSIENT);
            sqlite3_bind_text(insert, 4, channel.c_str(), -1, SQLITE_TRANSIENT);
            sqlite3_bind_int(insert, 5, m.channelType);
            sqlite3_bind_text(insert, 6, from.c_str(), -1, SQLITE_TRANSIENT);
            sqlite3_bind_int(insert, 7, m.contentType);
            sqlite3_bind_text(insert, 8, content.c_str(), -1, SQLITE_TRANSIENT);
            sqlite3_bind_int64(insert, 9, m.timestamp);
            sqlite3_bind_int(insert, 10, m.setting);
            sqlite3_bind_int64(insert, 11, m.orderSeq);
            sqlite3_bind_int(insert, 12, m.status);
            sqlite3_step(insert);
            sqlite3_reset(insert);
        }
        sqlite3_finalize(insert);
        sqlite3_exec(handle, "COMMIT", nullptr, nullptr, nullptr);
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

void BM_NewestPageOfAChannel(benchmark::State &state)
{
    QTemporaryDir dir;
    auto db = freshDatabase(dir.filePath(QStringLiteral("page.db")));
    store_sql::storeMessages(*db, syncBatch(int(state.range(0)), QStringLiteral("measured")));
    // Other channels around it, so the table is never just the measured channel.
    store_sql::storeMessages(*db, syncBatch(20000, QStringLiteral("other"), 1));
    for (auto _ : state) {
        const QList<WkMessage> page = store_sql::channelPage(*db, QStringLiteral("measured"), 2, std::nullopt, false);
        benchmark::DoNotOptimize(page.size());
    }
}

}  // namespace

BENCHMARK(BM_StoreSyncBatchThroughTheStore)->Arg(10000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_StoreSyncBatchRawInserts)->Arg(10000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_NewestPageOfAChannel)->Arg(100)->Arg(100000)->Unit(benchmark::kMicrosecond);

BENCHMARK_MAIN();
