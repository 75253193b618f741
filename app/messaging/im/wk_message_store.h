#pragma once
// The client's local message database: one SQLite file per IM user, worked on by one worker
// thread. Messages are keyed by server message id, else by client message number; order_seq is the
// server sequence × 1000, and a message without a sequence sorts after the channel's last one.

#include "app/messaging/im/wk_database_worker.h"
#include "app/messaging/im/wk_message.h"

#include <QCoroTask>
#include <QDateTime>
#include <QList>
#include <QString>

#include <optional>

namespace kestrin::messaging::im {

// What storing a batch did: rows that were new, and stored rows whose content changed (both with
// their order sequence filled), in the order given.
struct StoreOutcome {
    QList<WkMessage> inserted;
    QList<WkMessage> changed;
};

// The newest rows of a channel that a page shows.
inline constexpr int kChannelPageRows = 20;

// The synchronous core; runs on whatever thread holds the database (the worker, or a benchmark).
// The connection's page cache, in KiB: enough for the indexes' upper levels, so that a flood of
// messages or a long history does not settle in memory (the file itself may grow to hundreds of MB).
inline constexpr int kPageCacheKiB = 2048;

namespace store_sql {
// WAL journal and a bounded page cache; the file is read, not memory-mapped (mapped pages of a
// growing file stay resident).
void configureConnection(SQLite::Database &db);
void createSchema(SQLite::Database &db);
// The first answer of "PRAGMA quick_check(1)": "ok" for a sound file, else what is wrong, or the
// empty text when it gave none.
QString quickCheck(SQLite::Database &db);
// Renames the file and its journal files to "<file>.broken-<UTC time>" (journals keep their
// suffix after it), so a fresh file can take its place. Answers the new name of the file.
QString moveAside(const QString &path, const QDateTime &now);
StoreOutcome storeMessages(SQLite::Database &db, const QList<WkMessage> &messages);
void storeConversations(SQLite::Database &db, const QList<SyncConversation> &conversations);
// Rows of the channel that are shown (not deleted, neither type 0 nor 99, not deleted for both
// sides), newest first up to 20 rows below (or up to) orderSeq, returned oldest first.
QList<WkMessage> channelPage(SQLite::Database &db, const QString &channelId, int channelType,
                             std::optional<qint64> orderSeq, bool inclusive);
// "channelId:channelType:lastMsgSeq" of every stored conversation, joined by "|".
QString lastMessageSeqs(SQLite::Database &db);
qint64 largestConversationVersion(SQLite::Database &db);
int markSendingAsFailed(SQLite::Database &db);
}  // namespace store_sql

class WkMessageStore {
public:
    // "wk-" + the first 32 hex digits of the uid's SHA-256 + ".db": the uid never names a file.
    static QString fileNameForUid(const QString &uid);

    // Opens (and sets up) the file. A file that is no database or fails its integrity check is
    // moved aside and a fresh one made in its place: the server holds the history. Throws for
    // other failures (busy, locked, unwritable) and when the fresh file fails too.
    QCoro::Task<> open(QString path);
    QCoro::Task<> close();
    bool isOpen() const { return m_worker.isOpen(); }
    const QString &path() const { return m_path; }

    QCoro::Task<StoreOutcome> storeMessages(QList<WkMessage> messages);
    QCoro::Task<StoreOutcome> storeConversations(QList<SyncConversation> conversations);
    QCoro::Task<QList<WkMessage>> channelPage(QString channelId, int channelType, std::optional<qint64> orderSeq,
                                              bool inclusive);
    QCoro::Task<QString> lastMessageSeqs();
    QCoro::Task<qint64> largestConversationVersion();
    QCoro::Task<int> markSendingAsFailed();

    // Raw access for maintenance, on the worker (nothing else runs there meanwhile).
    DatabaseWorker &worker() { return m_worker; }

private:
    QCoro::Task<> openChecked(QString path);

    DatabaseWorker m_worker;
    QString m_path;
};

}  // namespace kestrin::messaging::im
