/*
 * Keeps the stored message database within its limits by deleting rows and giving free space back
 * to the disk. maintainPersistentCache is the outer step: it awaits runMaintenanceIfDue, logs the
 * result, and turns the persistent cache off on failure. runMaintenanceIfDue compares the
 * account's last run with the interval and sends runCacheMaintenance to the store's worker. That
 * checks the database first, cleans rows in one transaction, trims further if the file is still
 * too large, and then vacuums if that pays. The run time is saved after success, so a failed run
 * stays due.
 */
#include "app/messaging/cache_maintenance.h"

#include "app/messaging/messaging_log.h"
#include "app/backend/app_errors.h"
#include "app/messaging/im_connection_service.h"

#include <SQLiteCpp/Statement.h>
#include <SQLiteCpp/Transaction.h>

#include <QDateTime>
#include <QDebug>
#include <QPointer>
#include <QSettings>

#include <algorithm>

namespace kestrin::messaging {

namespace {

// A deleted row goes only when an active row has the same message_id; a deleted row with no active
// twin stays, and so does one with a blank id.
const char *kDeleteDuplicates =
    "DELETE FROM message\nWHERE is_deleted = 1\n  AND message_id <> ''\n  AND EXISTS (\n    SELECT 1\n"
    "    FROM message AS active_message\n    WHERE active_message.message_id = message.message_id\n"
    "      AND active_message.is_deleted = 0\n  )\n";
// The same filter on is_deleted and type appears in the channel, boundary, expiry, count and trim
// statements. Change it in all of them together, or the counts will no longer match the rows that
// can be deleted.
const char *kSelectChannels =
    "SELECT DISTINCT channel_id, channel_type\nFROM message\nWHERE is_deleted = 0\n  AND type <> 0\n  AND type <> 99\n";
const char *kSelectKeptBoundary =
    "SELECT order_seq\nFROM message\nWHERE channel_id = ?\n  AND channel_type = ?\n  AND is_deleted = 0\n"
    "  AND type <> 0\n  AND type <> 99\nORDER BY order_seq DESC\nLIMIT 1 OFFSET ?\n";
// A row must be both below the kept boundary and older than the cutoff. Timestamps above
// 1000000000000 are taken as milliseconds, so 1700000000000 becomes 1700000000 before it is
// compared with the cutoff in seconds.
const char *kDeleteExpired =
    "DELETE FROM message\nWHERE channel_id = ?\n  AND channel_type = ?\n  AND is_deleted = 0\n  AND type <> 0\n"
    "  AND type <> 99\n  AND order_seq < ?\n  AND (\n    CASE\n      WHEN timestamp > 1000000000000 THEN timestamp / 1000\n"
    "      ELSE timestamp\n    END\n  ) < ?\n";
const char *kCountMessages =
    "SELECT COUNT(*) AS count\nFROM message\nWHERE is_deleted = 0\n  AND type <> 0\n  AND type <> 99\n";
const char *kDeleteOrphanExtras =
    "DELETE FROM message_extra\nWHERE message_id <> ''\n  AND NOT EXISTS (\n    SELECT 1\n    FROM message\n"
    "    WHERE message.message_id = message_extra.message_id\n  )\n";
const char *kDeleteOrphanReactions =
    "DELETE FROM message_reaction\nWHERE message_id <> ''\n  AND NOT EXISTS (\n    SELECT 1\n    FROM message\n"
    "    WHERE message.message_id = message_reaction.message_id\n  )\n";
// order_seq and client_seq settle the order of equal timestamps, so the same rows are chosen each
// time.
const char *kTrimOldest =
    "DELETE FROM message\nWHERE client_seq IN (\n  SELECT client_seq\n  FROM message\n  WHERE is_deleted = 0\n"
    "    AND type <> 0\n    AND type <> 99\n  ORDER BY timestamp ASC, order_seq ASC, client_seq ASC\n  LIMIT ?\n)\n";

}  // namespace

QString maintenancePreferenceKey(const QString &uid)
{
    // The uid is trimmed so that padded forms share one key. Changing the digit would make
    // maintenance due again for all accounts, since no run is stored under the new key.
    return QStringLiteral("oa_wk_cache_maintenance_v") + QStringLiteral("1") + QLatin1Char('_') + uid.trimmed();
}

bool isMaintenanceDue(qint64 lastRunMs, qint64 nowMs, qint64 intervalMs)
{
    // A missing time reads as 0 and counts as due. So does a last run in the future, as after the
    // clock was set back; otherwise maintenance would wait until the clock caught up.
    return lastRunMs < 1 || nowMs < lastRunMs || nowMs - lastRunMs >= intervalMs;
}

qint64 readPragmaInt(SQLite::Database &db, const char *name)
{
    SQLite::Statement query(db, std::string("PRAGMA ") + name);
    return query.executeStep() ? query.getColumn(0).getInt64() : 0;
}

qint64 databaseSizeBytes(SQLite::Database &db)
{
    return readPragmaInt(db, "page_count") * readPragmaInt(db, "page_size");
}

qint64 countStoredMessages(SQLite::Database &db)
{
    SQLite::Statement query(db, kCountMessages);
    return query.executeStep() ? query.getColumn("count").getInt64() : 0;
}

qint64 trimOldestMessages(SQLite::Database &db, qint64 count)
{
    SQLite::Statement trim(db, kTrimOldest);
    // SQLite reads a negative LIMIT as no limit, which would delete every row the filter lets
    // through. Both callers in runCacheMaintenance check that the count is above zero.
    trim.bind(1, int64_t(count));
    return trim.exec();
}

void checkCacheHealth(SQLite::Database &db)
{
    const QString answer = im::store_sql::quickCheck(db);
    if (answer.compare(QLatin1String("ok"), Qt::CaseInsensitive) == 0)
        return;
    throw CacheHealthError(answer.isEmpty() ? QStringLiteral("quick_check returned no result") : answer);
}

CacheMaintenanceReport runCacheMaintenance(SQLite::Database &db, qint64 nowMs, const CacheMaintenanceSettings &settings)
{
    CacheMaintenanceReport report;
    // This throws before anything is deleted, so a damaged database is left as it was found.
    checkCacheHealth(db);
    report.bytesBefore = databaseSizeBytes(db);
    // Milliseconds become seconds here to match the expiry statement. The LL factor makes the
    // product 64-bit: 30 days are 2592000000 ms, too many for a signed 32-bit integer.
    const qint64 cutoff = (nowMs - settings.ageLimitDays * 86400000LL) / 1000;

    {
        // If anything throws before commit, the transaction's destructor rolls back all the
        // deletes in this block.
        SQLite::Transaction cleaning(db);
        report.duplicates = db.exec(kDeleteDuplicates);
        struct Channel {
            std::string id;
            qint64 type;
        };
        // The channels are collected first, so the deletes do not alter the table while the query
        // is still reading it.
        std::vector<Channel> channels;
        SQLite::Statement list(db, kSelectChannels);
        while (list.executeStep()) {
            const SQLite::Column typeColumn = list.getColumn(1);
            // A type that is not stored as an integer becomes 0, and the loop below skips it.
            const qint64 type = typeColumn.isInteger() ? typeColumn.getInt64() : 0;
            channels.push_back({list.getColumn(0).getString(), type});
        }
        SQLite::Statement boundary(db, kSelectKeptBoundary);
        SQLite::Statement expire(db, kDeleteExpired);
        for (const Channel &channel : channels) {
            if (channel.id.empty() || channel.type <= 0)
                continue;
            boundary.reset();
            boundary.bind(1, channel.id);
            boundary.bind(2, int64_t(channel.type));
            // With 100 messages kept, the offset is 99 and the query returns the order_seq of the
            // hundredth newest.
            boundary.bind(3, settings.keptPerChannel - 1);
            // No row means the channel holds fewer messages than are to be kept, so none of them
            // expires, however old.
            if (!boundary.executeStep())
                continue;
            const qint64 keptFrom = boundary.getColumn(0).getInt64();
            // The value has been read, so the query is reset to end its read before rows are
            // deleted from the same table.
            boundary.reset();
            expire.reset();
            expire.bind(1, channel.id);
            expire.bind(2, int64_t(channel.type));
            expire.bind(3, int64_t(keptFrom));
            expire.bind(4, int64_t(cutoff));
            report.expired += expire.exec();
        }
        const qint64 count = countStoredMessages(db);
        if (count > settings.globalCeiling)
            report.overflow += trimOldestMessages(db, count - settings.globalCeiling);
        // This comes after the deletes above so that extras and reactions of messages just removed
        // go in the same transaction.
        report.metadata = db.exec(kDeleteOrphanExtras) + db.exec(kDeleteOrphanReactions);
        cleaning.commit();
    }

    // The file's size decides whether to trim; the bytes that hold data (free pages left out)
    // decide how far, so free pages are never counted as messages.
    const qint64 size = databaseSizeBytes(db);
    if (size > settings.sizeThresholdBytes) {
        const qint64 count = countStoredMessages(db);
        const qint64 usedBytes = (readPragmaInt(db, "page_count") - readPragmaInt(db, "freelist_count")) *
                                 readPragmaInt(db, "page_size");
        // The target assumes messages of average size: 200000 messages in 400 MB with a target of
        // 200 MB leave 100000. No messages or no used bytes give 0, which also avoids a division
        // by zero.
        qint64 target = count > 0 && usedBytes > 0 ? qint64(double(count) * settings.sizeTargetBytes / usedBytes) : 0;
        // The lower bound protects a small cache: with fewer messages than minTargetCount the
        // excess is negative and nothing is trimmed.
        target = std::clamp(target, settings.minTargetCount, settings.maxTargetCount);
        const qint64 excess = count - target;
        if (excess > 0) {
            SQLite::Transaction sizeTrim(db);
            report.overflow += trimOldestMessages(db, excess);
            sizeTrim.commit();
        }
    }

    if (report.duplicates + report.expired + report.overflow > 0) {
        const qint64 pages = readPragmaInt(db, "page_count");
        const qint64 freePages = readPragmaInt(db, "freelist_count");
        // Deleted rows leave free pages and the file keeps its size until VACUUM rewrites it. It
        // runs for a file that was over the threshold before the size trim, or when enough pages
        // are free: 300 of 1000 is a ratio of 0.3. SQLite refuses VACUUM inside a transaction, so
        // both must have ended.
        if (size > settings.sizeThresholdBytes || (pages > 0 && double(freePages) / double(pages) >= settings.vacuumFreeRatio))
            db.exec("VACUUM");
    }
    db.exec("PRAGMA optimize");
    report.bytesAfter = databaseSizeBytes(db);
    // A skipped run returns a default report, and the caller tells the two apart by this flag.
    report.ran = true;
    return report;
}

// The uid is taken by value because the coroutine can suspend, and a reference might outlive the
// caller's string.
QCoro::Task<CacheMaintenanceReport> runMaintenanceIfDue(ImConnectionService &service, QString uid)
{
    uid = uid.trimmed();
    im::WkMessageStore &store = service.client().store();
    if (uid.isEmpty() || !store.isOpen())
        co_return CacheMaintenanceReport{};
    const qint64 now = QDateTime::currentMSecsSinceEpoch();
    const QString key = maintenancePreferenceKey(uid);
    const qint64 last = QSettings().value(key, 0).toLongLong();
    const CacheMaintenanceSettings settings = service.settings().maintenance;
    if (!isMaintenanceDue(last, now, settings.intervalMs))
        co_return CacheMaintenanceReport{};
    // The job captures copies of the time and settings, and after this await the service is not
    // touched again, as it may be gone by then.
    const CacheMaintenanceReport report =
        co_await store.worker().run([now, settings](SQLite::Database &db) { return runCacheMaintenance(db, now, settings); });
    QSettings preferences;
    preferences.setValue(key, now);
    // setValue alone may leave the change in memory; sync writes it, so that status can report a
    // failure. The throw then counts as failed maintenance.
    preferences.sync();
    if (preferences.status() != QSettings::NoError)
        throw std::runtime_error("preferences could not be written");
    co_return report;
}

QCoro::Task<void> maintainPersistentCache(ImConnectionService &service, QString uid)
{
    // The service can be destroyed while the maintenance is awaited, so the failure path checks
    // this pointer and not the reference.
    QPointer<ImConnectionService> guard = &service;
    try {
        const CacheMaintenanceReport report = co_await runMaintenanceIfDue(service, uid);
        if (report.ran)
            writeMessagingLine(QStringLiteral("persistent cache maintenance: duplicates=%1 expired=%2 overflow=%3 metadata=%4 bytes=%5->%6")
                          .arg(report.duplicates)
                          .arg(report.expired)
                          .arg(report.overflow)
                          .arg(report.metadata)
                          .arg(report.bytesBefore)
                          .arg(report.bytesAfter));
    } catch (...) {
        const QString error = backend::errorTextForm(std::current_exception());
        // The persistent cache is given up after any failure, a failed health check or unsaved run
        // time included. The error is logged even when the service is gone, and the awaiting
        // caller does not receive the exception.
        if (guard)
            guard->disablePersistentCache(QStringLiteral("maintenance failed: ") + error);
        writeMessagingLine(QStringLiteral("persistent cache maintenance failed: ") + error);
    }
}

}  // namespace kestrin::messaging
