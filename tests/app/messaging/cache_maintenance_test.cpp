// The store upkeep on real database files: the per-channel age rule, the global ceiling, the size
// target, duplicates, orphaned metadata, VACUUM and the daily schedule.
#include "messaging_test_support.h"

#include "app/messaging/cache_maintenance.h"

#include <SQLiteCpp/Statement.h>
#include <SQLiteCpp/Transaction.h>

#include <QDateTime>
#include <QFile>

using namespace kestrin::messaging;
using namespace kestrin::messaging::testing;
using kestrin::fakes::waitForTask;

namespace {

// Runs the cache upkeep on SQLite files in a temporary folder and checks which messages go, what
// the report counts and when the file is compacted. The fixture creates the schema and inserts
// numbered messages with a chosen age; the tests pass a fixed "now", so the age limits do not
// depend on the day they run. The last test drives the same upkeep through the connection service,
// where the stored start time decides whether a run is due and a failed run switches the cache
// off.
constexpr qint64 kNowMs = 1780000000000;             // the run's "now"
constexpr qint64 kOldSeconds = kNowMs / 1000 - 200 * 86400;  // older than 180 days
// One day before the run, so the age rule leaves these messages alone and only the other rules can
// remove them.
constexpr qint64 kRecentSeconds = kNowMs / 1000 - 86400;

class MaintenanceTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        db = std::make_unique<SQLite::Database>(dir.filePath("m.db").toStdString(), SQLite::OPEN_READWRITE | SQLite::OPEN_CREATE);
        store_sql::createSchema(*db);
    }

    // count visible messages of one channel, oldest first, sequences from firstSeq on.
    void insert(const std::string &channel, int count, qint64 timestamp, qint64 firstSeq = 1, int isDeleted = 0,
                const std::string &idPrefix = "m")
    {
        // One transaction around the loop spares a commit per row, which matters for the 100001
        // rows of the ceiling test. Without commit() the destructor would roll everything back.
        SQLite::Transaction transaction(*db);
        SQLite::Statement insert(*db, "INSERT INTO message (message_id, message_seq, client_msg_no, channel_id, channel_type, "
                                      "type, content, timestamp, order_seq, is_deleted) VALUES (?, ?, ?, ?, 1, 1, '', ?, ?, ?)");
        for (int i = 0; i < count; ++i) {
            const qint64 seq = firstSeq + i;
            // SQLite refuses new bindings on a statement that has been stepped and not reset.
            insert.reset();
            // Prefix, channel and sequence form the id: sequence 1 of channel a becomes "ma1", the
            // id the metadata test refers to.
            insert.bind(1, idPrefix + channel + std::to_string(seq));
            insert.bind(2, int64_t(seq));
            // A deleted copy has the same message id and sequence as the live row but its own
            // client number, "ca1d" beside "ca1".
            insert.bind(3, "c" + channel + std::to_string(seq) + (isDeleted ? "d" : ""));
            insert.bind(4, channel);
            insert.bind(5, int64_t(timestamp));
            insert.bind(6, int64_t(seq * 1000));
            insert.bind(7, isDeleted);
            insert.exec();
        }
        transaction.commit();
    }

    qint64 visible() { return countStoredMessages(*db); }
    qint64 smallestSeq(const std::string &channel)
    {
        // MIN over no rows is NULL, which reads as 0 here, so 0 means that the channel has no
        // messages left.
        return db->execAndGet("SELECT MIN(message_seq) FROM message WHERE channel_id = '" + channel + "'").getInt64();
    }

    QTemporaryDir dir;
    // Declared after the folder and therefore destroyed before it, so the file is closed by the
    // time the folder is deleted.
    std::unique_ptr<SQLite::Database> db;
};

}  // namespace

TEST(MaintenanceScheduleTest, DueRules)
{
    // A stored 0 stands for no earlier run.
    EXPECT_TRUE(isMaintenanceDue(0, kNowMs));
    EXPECT_TRUE(isMaintenanceDue(kNowMs + 1, kNowMs));  // the clock went back
    // One millisecond short of a full day is too early; exactly 86400000 ms, as below, is due.
    EXPECT_FALSE(isMaintenanceDue(kNowMs - 86399999, kNowMs));
    EXPECT_TRUE(isMaintenanceDue(kNowMs - 86400000, kNowMs));
    // The user id is trimmed before it is appended, so " u1 " and "u1" share one schedule.
    EXPECT_EQ(maintenancePreferenceKey(QStringLiteral(" u1 ")), QStringLiteral("oa_wk_cache_maintenance_v1_u1"));
}

TEST_F(MaintenanceTest, AChannelKeepsItsNewest500WhateverTheirAge)
{
    insert("a", 500, kOldSeconds);
    // Read as seconds, these values would lie far in the future and nothing in the channel would
    // expire.
    insert("b", 501, kOldSeconds * 1000);  // milliseconds are compared after division by 1000
    insert("c", 501, kRecentSeconds);
    const CacheMaintenanceReport report = runCacheMaintenance(*db, kNowMs);
    EXPECT_TRUE(report.ran);
    // Channel a is old but holds no more than 500, and c has 501 that are recent, so the single
    // removal is sequence 1 of channel b.
    EXPECT_EQ(report.expired, 1);
    EXPECT_EQ(smallestSeq("a"), 1);
    EXPECT_EQ(smallestSeq("b"), 2);
    EXPECT_EQ(smallestSeq("c"), 1);
}

TEST_F(MaintenanceTest, TheGlobalCeilingRemovesExactlyTheOldest)
{
    insert("a", 100001, kRecentSeconds);
    // Makes sequence 777 ten seconds older than the rest. The one row above the ceiling of 100000
    // must be this one and not sequence 1, which shows that age decides before sequence.
    db->exec("UPDATE message SET timestamp = timestamp - 10 WHERE message_seq = 777");
    const CacheMaintenanceReport report = runCacheMaintenance(*db, kNowMs);
    EXPECT_EQ(report.overflow, 1);
    EXPECT_EQ(visible(), 100000);
    EXPECT_EQ(db->execAndGet("SELECT COUNT(*) FROM message WHERE message_seq = 777").getInt(), 0);
}

TEST_F(MaintenanceTest, DuplicatesAndOrphansGoAndOnlyRemovedMessagesLeadToVacuum)
{
    insert("a", 10, kRecentSeconds);
    insert("a", 3, kRecentSeconds, 1, 1);  // deleted copies of live messages
    // "ma1" belongs to a stored message and has to stay; "gone" and, in the next statement,
    // "gone2" have none and make up the metadata count of 2.
    db->exec("INSERT INTO message_extra (message_id) VALUES ('ma1'), ('gone'), ('')");
    db->exec("INSERT INTO message_reaction (message_id) VALUES ('gone2')");
    // Free pages without any message removal: no VACUUM for metadata alone.
    db->exec("CREATE TABLE filler (x BLOB)");
    db->exec("INSERT INTO filler SELECT zeroblob(4000) FROM message");
    // Dropping the table puts its pages on the free list and leaves the file as large as before,
    // which gives VACUUM something to reclaim.
    db->exec("DROP TABLE filler");
    const qint64 freeBefore = readPragmaInt(*db, "freelist_count");
    // If no page were free at this point, the later check for an empty free list would prove
    // nothing.
    ASSERT_GT(freeBefore, 0);
    db->exec("DELETE FROM message WHERE is_deleted = 1");
    insert("a", 3, kRecentSeconds, 1, 1);

    CacheMaintenanceReport report = runCacheMaintenance(*db, kNowMs);
    EXPECT_EQ(report.duplicates, 3);
    EXPECT_EQ(report.metadata, 2);
    EXPECT_EQ(readPragmaInt(*db, "freelist_count"), 0);  // rows went and a quarter was free: vacuumed
    EXPECT_LT(report.bytesAfter, report.bytesBefore);

    db->exec("CREATE TABLE filler (x BLOB)");
    // The three duplicates are gone by now, so this writes ten blobs, one for each message left.
    db->exec("INSERT INTO filler SELECT zeroblob(4000) FROM message");
    db->exec("DROP TABLE filler");
    db->exec("INSERT INTO message_extra (message_id) VALUES ('gone3')");
    report = runCacheMaintenance(*db, kNowMs);
    EXPECT_EQ(report.metadata, 1);
    EXPECT_GT(readPragmaInt(*db, "freelist_count"), 0);  // metadata alone: no VACUUM
}

TEST_F(MaintenanceTest, TheSizeTargetCountsOnlyPagesInUse)
{
    insert("a", 3000, kRecentSeconds);
    // Half the file free: a target from the file size would take free pages for messages.
    db->exec("CREATE TABLE filler (x BLOB)");
    db->exec("INSERT INTO filler SELECT zeroblob(2000) FROM message");
    db->exec("DROP TABLE filler");
    const qint64 pageSize = readPragmaInt(*db, "page_size");
    const qint64 used = (readPragmaInt(*db, "page_count") - readPragmaInt(*db, "freelist_count")) * pageSize;
    CacheMaintenanceSettings settings;
    // One byte below the current size, so the file is just over the threshold and the size rule
    // applies.
    settings.sizeThresholdBytes = databaseSizeBytes(*db) - 1;
    settings.sizeTargetBytes = used / 2;
    settings.minTargetCount = 10;
    // The share of messages kept equals the target divided by the bytes in use. Half of an even
    // byte count gives 3000 * 0.5 = 1500, so sequences 1 to 1500 go and 1501 is the smallest left.
    const qint64 expectedTarget = qint64(3000.0 * settings.sizeTargetBytes / used);
    const CacheMaintenanceReport report = runCacheMaintenance(*db, kNowMs, settings);
    EXPECT_EQ(report.overflow, 3000 - expectedTarget);
    EXPECT_EQ(visible(), expectedTarget);
    EXPECT_EQ(smallestSeq("a"), 3000 - expectedTarget + 1);  // the oldest went
    EXPECT_EQ(readPragmaInt(*db, "freelist_count"), 0);      // a file over the threshold is vacuumed

    // The lower bound holds.
    settings.sizeThresholdBytes = 0;
    // One byte would scale to a target of 0 messages, so the minimum of 1000 takes over and 500 of
    // the 1500 are removed.
    settings.sizeTargetBytes = 1;
    settings.minTargetCount = 1000;
    runCacheMaintenance(*db, kNowMs, settings);
    EXPECT_EQ(visible(), 1000);
}

TEST_F(MaintenanceTest, ADamagedFileFailsTheHealthCheck)
{
    insert("a", 2000, kRecentSeconds);
    // The connection is closed before the file is overwritten, so the new one has to read the
    // damaged pages from disk.
    db.reset();
    QFile file(dir.filePath("m.db"));
    ASSERT_TRUE(file.open(QIODevice::ReadWrite));
    // Skips the first 12288 bytes, which leaves the SQLite header intact. The damage then covers
    // the following 16384 bytes, well inside a file with 2000 messages.
    file.seek(4096 * 3);
    file.write(QByteArray(4096 * 4, '\x5a'));
    file.close();
    db = std::make_unique<SQLite::Database>(dir.filePath("m.db").toStdString(), SQLite::OPEN_READWRITE);
    try {
        runCacheMaintenance(*db, kNowMs);
        ADD_FAILURE() << "a damaged file passed";
    } catch (const CacheHealthError &error) {
        EXPECT_TRUE(QString::fromUtf8(error.what()).startsWith(QStringLiteral("WuKong message cache is not healthy: ")));
    } catch (const SQLite::Exception &) {
        // SQLite itself refused the damaged file; the run fails all the same.
    }
}

TEST(MaintenanceServiceTest, RunsOncePerDayAndStoresTheStartTime)
{
    // Created first, because the service and the checks below read and write the schedule through
    // QSettings.
    IsolatedPreferences preferences;
    QTemporaryDir folder;
    kestrin::fakes::FakeBackend backend;
    kestrin::fakes::FakeWuKongServer imServer;
    backend.envelope("GET", QStringLiteral("/im/bootstrap"), bootstrapData(imServer.listenTcp()));
    backend.envelope("POST", QStringLiteral("/im/conversations/sync"), Json{{"conversations", Json::array()}});
    ImConnectionService service(loopbackServiceSettings(folder.path()));
    // Has to exist before the session is synced, since the test waits for a line that this first
    // run logs.
    DiagnosticCapture diagnostics;
    auto store = signedInStore(backend.baseUrl());
    waitForTask(service.syncSession(*store));
    // The set-up started a run; it leaves its start time behind.
    ASSERT_TRUE(kestrin::testing::waitFor([&] { return diagnostics.contains(QStringLiteral("persistent cache maintenance: duplicates=0")); }, 5000));
    const qint64 stored = QSettings().value(maintenancePreferenceKey(QStringLiteral("im-u1"))).toLongLong();
    EXPECT_GT(stored, 0);
    // The start time stored a moment ago is less than a day old, so the call returns a report with
    // ran left false.
    const CacheMaintenanceReport again = waitForTask(runMaintenanceIfDue(service, QStringLiteral("im-u1")));
    EXPECT_FALSE(again.ran);
    // A user id of spaces only does not start a run either.
    EXPECT_FALSE(waitForTask(runMaintenanceIfDue(service, QStringLiteral("  "))).ran);
    EXPECT_TRUE(service.isPersistentCacheActive());

    // A failing run turns the cache off for the session and leaves the schedule alone.
    QSettings().setValue(maintenancePreferenceKey(QStringLiteral("im-u1")), 0);
    // The upkeep also cleans this table, so dropping it makes the next run fail. The change goes
    // through the store's own worker, which hands over the open database.
    waitForTask(service.client().store().worker().run([](SQLite::Database &db) { db.exec("DROP TABLE message_reaction"); }));
    // Unlike a direct run, this call handles the failure itself: it logs it and disables the cache
    // instead of throwing.
    waitForTask(maintainPersistentCache(service, QStringLiteral("im-u1")));
    EXPECT_FALSE(service.isPersistentCacheActive());
    // The value is still the 0 set above, so the failed run does not use up the day and the next
    // attempt is due at once.
    EXPECT_EQ(QSettings().value(maintenancePreferenceKey(QStringLiteral("im-u1"))).toLongLong(), 0);
    EXPECT_TRUE(diagnostics.contains(QStringLiteral(
        "persistent cache disabled for current session; remote fallback enabled: maintenance failed: ")));
    EXPECT_TRUE(diagnostics.contains(QStringLiteral("persistent cache maintenance failed: ")));
}
