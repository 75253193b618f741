#pragma once
// Daily upkeep of the local message database: health check, duplicate rows, old messages outside
// each channel's newest 500, a global ceiling, a size target for a large file, orphaned metadata,
// VACUUM when worthwhile and PRAGMA optimize. Any failure turns the persistent cache off for the
// session, so history comes from the backend instead.

#include <SQLiteCpp/Database.h>

#include <QCoroTask>
#include <QString>

#include <stdexcept>

namespace kestrin::messaging {

class ImConnectionService;

// The rules' numbers; tests shrink the size ones to run the size path on a small file.
struct CacheMaintenanceSettings {
    qint64 intervalMs = 86400000;
    int keptPerChannel = 500;
    qint64 ageLimitDays = 180;
    qint64 globalCeiling = 100000;
    qint64 sizeThresholdBytes = 268435456;  // 256 MiB
    qint64 sizeTargetBytes = 201326592;     // 192 MiB
    qint64 minTargetCount = 5000;
    qint64 maxTargetCount = 100000;
    double vacuumFreeRatio = 0.25;
};

struct CacheMaintenanceReport {
    bool ran = false;
    qint64 duplicates = 0;
    qint64 expired = 0;
    qint64 overflow = 0;
    qint64 metadata = 0;
    qint64 bytesBefore = 0;
    qint64 bytesAfter = 0;
};

class CacheHealthError : public std::runtime_error {
public:
    explicit CacheHealthError(const QString &detail)
        : std::runtime_error(("WuKong message cache is not healthy: " + detail).toStdString())
    {
    }
};

// "oa_wk_cache_maintenance_v1_" + the trimmed uid.
QString maintenancePreferenceKey(const QString &uid);
bool isMaintenanceDue(qint64 lastRunMs, qint64 nowMs, qint64 intervalMs = 86400000);

// The statements, on the thread that holds db. Throws on any database error or a failed check.
qint64 readPragmaInt(SQLite::Database &db, const char *name);
qint64 databaseSizeBytes(SQLite::Database &db);
qint64 countStoredMessages(SQLite::Database &db);
qint64 trimOldestMessages(SQLite::Database &db, qint64 count);
void checkCacheHealth(SQLite::Database &db);
CacheMaintenanceReport runCacheMaintenance(SQLite::Database &db, qint64 nowMs,
                                           const CacheMaintenanceSettings &settings = {});

// On the service's store worker, when due for the uid; throws like runCacheMaintenance.
QCoro::Task<CacheMaintenanceReport> runMaintenanceIfDue(ImConnectionService &service, QString uid);
// Never throws: the report line, or the cache turned off and the failure line.
QCoro::Task<void> maintainPersistentCache(ImConnectionService &service, QString uid);

}  // namespace kestrin::messaging
