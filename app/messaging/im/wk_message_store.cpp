#include "app/messaging/im/wk_message_store.h"

#include <SQLiteCpp/Exception.h>
#include <SQLiteCpp/Statement.h>
#include <SQLiteCpp/Transaction.h>
#include <sqlite3.h>

#include "app/messaging/messaging_log.h"

#include <QCryptographicHash>
#include <QFile>
#include <QFileInfo>
#include <QSet>
#include <QStringList>

#include <algorithm>

namespace kestrin::messaging::im {

namespace {

// The file opened but its own check found damage.
class StoreDamagedError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Damage in the file itself, which a fresh file cures; a busy, locked or unwritable file is not.
bool isDamagedFile(const std::exception &error)
{
    if (dynamic_cast<const StoreDamagedError *>(&error))
        return true;
    const auto *sql = dynamic_cast<const SQLite::Exception *>(&error);
    return sql && (sql->getErrorCode() == SQLITE_CORRUPT || sql->getErrorCode() == SQLITE_NOTADB);
}

const char *kSchema[] = {
    "CREATE TABLE IF NOT EXISTS message (\n"
    "  client_seq INTEGER PRIMARY KEY AUTOINCREMENT,\n"
    "  message_id TEXT NOT NULL DEFAULT '',\n"
    "  message_seq INTEGER NOT NULL DEFAULT 0,\n"
    "  client_msg_no TEXT NOT NULL DEFAULT '',\n"
    "  channel_id TEXT NOT NULL DEFAULT '',\n"
    "  channel_type INTEGER NOT NULL DEFAULT 0,\n"
    "  from_uid TEXT NOT NULL DEFAULT '',\n"
    "  type INTEGER NOT NULL DEFAULT 0,\n"
    "  content TEXT NOT NULL DEFAULT '',\n"
    "  timestamp INTEGER NOT NULL DEFAULT 0,\n"
    "  setting INTEGER NOT NULL DEFAULT 0,\n"
    "  order_seq INTEGER NOT NULL DEFAULT 0,\n"
    "  status INTEGER NOT NULL DEFAULT 0,\n"
    "  is_deleted INTEGER NOT NULL DEFAULT 0\n"
    ")",
    "CREATE INDEX IF NOT EXISTS message_channel_order ON message (channel_id, channel_type, order_seq)",
    "CREATE INDEX IF NOT EXISTS message_message_id ON message (message_id)",
    "CREATE INDEX IF NOT EXISTS message_client_msg_no ON message (client_msg_no)",
    "CREATE TABLE IF NOT EXISTS message_extra (\n"
    "  id INTEGER PRIMARY KEY AUTOINCREMENT,\n"
    "  message_id TEXT NOT NULL DEFAULT '',\n"
    "  channel_id TEXT NOT NULL DEFAULT '',\n"
    "  channel_type INTEGER NOT NULL DEFAULT 0,\n"
    "  revoke INTEGER NOT NULL DEFAULT 0,\n"
    "  revoker TEXT NOT NULL DEFAULT '',\n"
    "  is_mutual_deleted INTEGER NOT NULL DEFAULT 0,\n"
    "  extra_version INTEGER NOT NULL DEFAULT 0\n"
    ")",
    "CREATE INDEX IF NOT EXISTS message_extra_message_id ON message_extra (message_id)",
    "CREATE TABLE IF NOT EXISTS message_reaction (\n"
    "  id INTEGER PRIMARY KEY AUTOINCREMENT,\n"
    "  message_id TEXT NOT NULL DEFAULT '',\n"
    "  channel_id TEXT NOT NULL DEFAULT '',\n"
    "  channel_type INTEGER NOT NULL DEFAULT 0,\n"
    "  uid TEXT NOT NULL DEFAULT '',\n"
    "  emoji TEXT NOT NULL DEFAULT '',\n"
    "  seq INTEGER NOT NULL DEFAULT 0,\n"
    "  is_deleted INTEGER NOT NULL DEFAULT 0\n"
    ")",
    "CREATE INDEX IF NOT EXISTS message_reaction_message_id ON message_reaction (message_id)",
    "CREATE TABLE IF NOT EXISTS conversation (\n"
    "  channel_id TEXT NOT NULL,\n"
    "  channel_type INTEGER NOT NULL,\n"
    "  last_client_msg_no TEXT NOT NULL DEFAULT '',\n"
    "  last_msg_seq INTEGER NOT NULL DEFAULT 0,\n"
    "  last_msg_timestamp INTEGER NOT NULL DEFAULT 0,\n"
    "  unread_count INTEGER NOT NULL DEFAULT 0,\n"
    "  version INTEGER NOT NULL DEFAULT 0,\n"
    "  PRIMARY KEY (channel_id, channel_type)\n"
    ")",
};

const char *kMessageColumns =
    "m.client_seq, m.message_id, m.message_seq, m.client_msg_no, m.channel_id, m.channel_type, m.from_uid, "
    "m.type, m.content, m.timestamp, m.setting, m.order_seq, m.status, m.is_deleted";

QString text(SQLite::Statement &statement, int column)
{
    return QString::fromStdString(statement.getColumn(column).getString());
}

WkMessage readMessage(SQLite::Statement &s)
{
    WkMessage m;
    m.messageId = text(s, 1);
    m.messageSeq = s.getColumn(2).getInt64();
    m.clientMsgNo = text(s, 3);
    m.channelId = text(s, 4);
    m.channelType = s.getColumn(5).getInt();
    m.fromUid = text(s, 6);
    m.contentType = s.getColumn(7).getInt();
    m.content = text(s, 8);
    m.timestamp = s.getColumn(9).getInt64();
    m.setting = s.getColumn(10).getInt();
    m.orderSeq = s.getColumn(11).getInt64();
    m.status = s.getColumn(12).getInt();
    m.isDeleted = s.getColumn(13).getInt() != 0;
    return m;
}

// A stored row takes over what the incoming copy knows; fields it does not know stay.
WkMessage mergedInto(const WkMessage &stored, const WkMessage &incoming)
{
    WkMessage merged = stored;
    if (!incoming.messageId.isEmpty())
        merged.messageId = incoming.messageId;
    if (incoming.messageSeq > 0) {
        merged.messageSeq = incoming.messageSeq;
        merged.orderSeq = incoming.messageSeq * 1000;
    }
    if (!incoming.clientMsgNo.isEmpty() && merged.clientMsgNo.isEmpty())
        merged.clientMsgNo = incoming.clientMsgNo;
    if (!incoming.content.isEmpty()) {
        merged.content = incoming.content;
        merged.contentType = incoming.contentType;
    }
    if (!incoming.fromUid.isEmpty())
        merged.fromUid = incoming.fromUid;
    if (incoming.timestamp > 0)
        merged.timestamp = incoming.timestamp;
    merged.setting = incoming.setting;
    merged.status = incoming.status;
    return merged;
}

class MessageWriter {
public:
    explicit MessageWriter(SQLite::Database &db)
        : m_find(db, std::string("SELECT ") + kMessageColumns +
                         " FROM message AS m WHERE (m.message_id = ?1 AND ?1 <> '') OR "
                         "(m.client_msg_no = ?2 AND ?2 <> '') ORDER BY m.is_deleted ASC, m.client_seq ASC LIMIT 1"),
          m_maxOrder(db, "SELECT IFNULL(MAX(order_seq), 0) FROM message WHERE channel_id = ? AND channel_type = ?"),
          m_insert(db, "INSERT INTO message (message_id, message_seq, client_msg_no, channel_id, channel_type, "
                       "from_uid, type, content, timestamp, setting, order_seq, status, is_deleted) "
                       "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, 0)"),
          m_update(db, "UPDATE message SET message_id = ?, message_seq = ?, client_msg_no = ?, from_uid = ?, "
                       "type = ?, content = ?, timestamp = ?, setting = ?, order_seq = ?, status = ? "
                       "WHERE client_seq = ?")
    {
    }

    // Learns which keys of the batch are already stored, a few hundred per query, so that new rows
    // (nearly all of a sync batch) go straight to the insert.
    void prefetchKnownKeys(SQLite::Database &db, const QList<WkMessage> &messages)
    {
        QStringList ids;
        QStringList clients;
        for (const WkMessage &m : messages) {
            if (!m.messageId.isEmpty())
                ids.append(m.messageId);
            if (!m.clientMsgNo.isEmpty())
                clients.append(m.clientMsgNo);
        }
        collectKnown(db, "message_id", ids, m_knownIds);
        collectKnown(db, "client_msg_no", clients, m_knownClients);
    }

    void store(const WkMessage &incoming, StoreOutcome &outcome)
    {
        const bool maybeStored = (!incoming.messageId.isEmpty() && m_knownIds.contains(incoming.messageId)) ||
                                 (!incoming.clientMsgNo.isEmpty() && m_knownClients.contains(incoming.clientMsgNo));
        if (!maybeStored) {
            insert(incoming, outcome);
            return;
        }
        m_find.reset();
        m_find.bind(1, incoming.messageId.toStdString());
        m_find.bind(2, incoming.clientMsgNo.toStdString());
        if (m_find.executeStep()) {
            const qint64 rowId = m_find.getColumn(0).getInt64();
            const WkMessage stored = readMessage(m_find);
            m_find.reset();
            const WkMessage merged = mergedInto(stored, incoming);
            if (merged == stored)
                return;
            m_update.reset();
            m_update.bind(1, merged.messageId.toStdString());
            m_update.bind(2, int64_t(merged.messageSeq));
            m_update.bind(3, merged.clientMsgNo.toStdString());
            m_update.bind(4, merged.fromUid.toStdString());
            m_update.bind(5, int64_t(merged.contentType));
            m_update.bind(6, merged.content.toStdString());
            m_update.bind(7, int64_t(merged.timestamp));
            m_update.bind(8, int64_t(merged.setting));
            m_update.bind(9, int64_t(merged.orderSeq));
            m_update.bind(10, int64_t(merged.status));
            m_update.bind(11, int64_t(rowId));
            m_update.exec();
            outcome.changed.append(merged);
            return;
        }
        m_find.reset();
        insert(incoming, outcome);
    }

private:
    static void collectKnown(SQLite::Database &db, const char *column, const QStringList &keys, QSet<QString> &known)
    {
        constexpr int kChunk = 400;
        for (qsizetype start = 0; start < keys.size(); start += kChunk) {
            const qsizetype count = std::min<qsizetype>(kChunk, keys.size() - start);
            std::string sql = std::string("SELECT ") + column + " FROM message WHERE " + column + " IN (";
            for (qsizetype i = 0; i < count; ++i)
                sql += i == 0 ? "?" : ",?";
            sql += ")";
            SQLite::Statement query(db, sql);
            for (qsizetype i = 0; i < count; ++i)
                query.bind(int(i + 1), keys[start + i].toStdString());
            while (query.executeStep())
                known.insert(QString::fromStdString(query.getColumn(0).getString()));
        }
    }

    void insert(const WkMessage &incoming, StoreOutcome &outcome)
    {
        WkMessage row = incoming;
        if (row.messageSeq > 0) {
            row.orderSeq = row.messageSeq * 1000;
        } else {
            m_maxOrder.reset();
            m_maxOrder.bind(1, row.channelId.toStdString());
            m_maxOrder.bind(2, int64_t(row.channelType));
            m_maxOrder.executeStep();
            row.orderSeq = m_maxOrder.getColumn(0).getInt64() + 1;
            m_maxOrder.reset();
        }
        m_insert.reset();
        m_insert.bind(1, row.messageId.toStdString());
        m_insert.bind(2, int64_t(row.messageSeq));
        m_insert.bind(3, row.clientMsgNo.toStdString());
        m_insert.bind(4, row.channelId.toStdString());
        m_insert.bind(5, int64_t(row.channelType));
        m_insert.bind(6, row.fromUid.toStdString());
        m_insert.bind(7, int64_t(row.contentType));
        m_insert.bind(8, row.content.toStdString());
        m_insert.bind(9, int64_t(row.timestamp));
        m_insert.bind(10, int64_t(row.setting));
        m_insert.bind(11, int64_t(row.orderSeq));
        m_insert.bind(12, int64_t(row.status));
        m_insert.exec();
        if (!row.messageId.isEmpty())
            m_knownIds.insert(row.messageId);
        if (!row.clientMsgNo.isEmpty())
            m_knownClients.insert(row.clientMsgNo);
        outcome.inserted.append(std::move(row));
    }

    QSet<QString> m_knownIds;
    QSet<QString> m_knownClients;
    SQLite::Statement m_find;
    SQLite::Statement m_maxOrder;
    SQLite::Statement m_insert;
    SQLite::Statement m_update;
};

}  // namespace

namespace store_sql {

void configureConnection(SQLite::Database &db)
{
    db.exec("PRAGMA journal_mode = WAL");
    db.exec("PRAGMA synchronous = NORMAL");
    db.exec("PRAGMA mmap_size = 0");
    db.exec("PRAGMA cache_size = -" + std::to_string(kPageCacheKiB));
}

void createSchema(SQLite::Database &db)
{
    for (const char *statement : kSchema)
        db.exec(statement);
}

QString quickCheck(SQLite::Database &db)
{
    SQLite::Statement check(db, "PRAGMA quick_check(1)");
    return check.executeStep() ? QString::fromStdString(check.getColumn(0).getString()) : QString();
}

QString moveAside(const QString &path, const QDateTime &now)
{
    const QString target = path + QStringLiteral(".broken-") + now.toUTC().toString(QStringLiteral("yyyyMMdd-HHmmsszzz"));
    for (const QString &suffix : {QString(), QStringLiteral("-wal"), QStringLiteral("-shm"), QStringLiteral("-journal")}) {
        const QString from = path + suffix;
        if (!QFile::exists(from))
            continue;
        // A journal left beside a fresh file would be played into it.
        if (!QFile::rename(from, target + suffix) && !QFile::remove(from))
            throw std::runtime_error("cannot move " + from.toStdString() + " aside");
    }
    return target;
}

StoreOutcome storeMessages(SQLite::Database &db, const QList<WkMessage> &messages)
{
    StoreOutcome outcome;
    SQLite::Transaction transaction(db);
    MessageWriter writer(db);
    writer.prefetchKnownKeys(db, messages);
    for (const WkMessage &message : messages)
        writer.store(message, outcome);
    transaction.commit();
    return outcome;
}

void storeConversations(SQLite::Database &db, const QList<SyncConversation> &conversations)
{
    SQLite::Transaction transaction(db);
    SQLite::Statement upsert(
        db, "INSERT INTO conversation (channel_id, channel_type, last_client_msg_no, last_msg_seq, "
            "last_msg_timestamp, unread_count, version) VALUES (?, ?, ?, ?, ?, ?, ?) "
            "ON CONFLICT (channel_id, channel_type) DO UPDATE SET last_client_msg_no = excluded.last_client_msg_no, "
            "last_msg_seq = excluded.last_msg_seq, last_msg_timestamp = excluded.last_msg_timestamp, "
            "unread_count = excluded.unread_count, version = excluded.version");
    for (const SyncConversation &c : conversations) {
        upsert.reset();
        upsert.bind(1, c.channelId.toStdString());
        upsert.bind(2, int64_t(c.channelType));
        upsert.bind(3, c.lastClientMsgNo.toStdString());
        upsert.bind(4, int64_t(c.lastMsgSeq));
        upsert.bind(5, int64_t(c.timestamp));
        upsert.bind(6, int64_t(c.unread));
        upsert.bind(7, int64_t(c.version));
        upsert.exec();
    }
    transaction.commit();
}

QList<WkMessage> channelPage(SQLite::Database &db, const QString &channelId, int channelType,
                             std::optional<qint64> orderSeq, bool inclusive)
{
    std::string sql = std::string("SELECT ") + kMessageColumns +
                      " FROM message AS m LEFT JOIN message_extra AS e"
                      " ON e.message_id = m.message_id AND m.message_id <> ''"
                      " WHERE m.channel_id = ? AND m.channel_type = ? AND m.type <> 0 AND m.type <> 99"
                      " AND m.is_deleted = 0 AND IFNULL(e.is_mutual_deleted, 0) = 0";
    if (orderSeq)
        sql += inclusive ? " AND m.order_seq <= ?" : " AND m.order_seq < ?";
    sql += " ORDER BY m.order_seq DESC LIMIT " + std::to_string(kChannelPageRows);
    SQLite::Statement query(db, sql);
    query.bind(1, channelId.toStdString());
    query.bind(2, int64_t(channelType));
    if (orderSeq)
        query.bind(3, int64_t(*orderSeq));
    QList<WkMessage> rows;
    while (query.executeStep())
        rows.append(readMessage(query));
    std::reverse(rows.begin(), rows.end());
    return rows;
}

QString lastMessageSeqs(SQLite::Database &db)
{
    SQLite::Statement query(db, "SELECT channel_id, channel_type, last_msg_seq FROM conversation "
                                "ORDER BY last_msg_timestamp DESC, channel_id ASC");
    QStringList parts;
    while (query.executeStep())
        parts.append(text(query, 0) + QLatin1Char(':') + QString::number(query.getColumn(1).getInt()) +
                     QLatin1Char(':') + QString::number(query.getColumn(2).getInt64()));
    return parts.join(QLatin1Char('|'));
}

qint64 largestConversationVersion(SQLite::Database &db)
{
    return db.execAndGet("SELECT IFNULL(MAX(version), 0) FROM conversation").getInt64();
}

int markSendingAsFailed(SQLite::Database &db)
{
    return db.exec("UPDATE message SET status = 2 WHERE status = 0");
}

}  // namespace store_sql

QString WkMessageStore::fileNameForUid(const QString &uid)
{
    const QByteArray digest = QCryptographicHash::hash(uid.toUtf8(), QCryptographicHash::Sha256).toHex();
    return QStringLiteral("wk-") + QString::fromLatin1(digest.left(32)) + QStringLiteral(".db");
}

QCoro::Task<> WkMessageStore::openChecked(QString path)
{
    co_await m_worker.open(path);
    co_await m_worker.run([](SQLite::Database &db) {
        const QString health = store_sql::quickCheck(db);
        if (health.compare(QLatin1String("ok"), Qt::CaseInsensitive) != 0)
            throw StoreDamagedError("integrity check failed: " +
                                     (health.isEmpty() ? std::string("no result") : health.toStdString()));
        store_sql::configureConnection(db);
        store_sql::createSchema(db);
    });
}

QCoro::Task<> WkMessageStore::open(QString path)
{
    m_path = path;
    bool opened = false;
    QString broken;
    try {
        co_await openChecked(path);
        opened = true;
    } catch (const std::exception &error) {
        if (!isDamagedFile(error))
            throw;
        broken = QString::fromUtf8(error.what());
    }
    if (opened)
        co_return;
    co_await m_worker.close();
    QString movedTo;
    co_await m_worker.runUnbound([path, &movedTo] { movedTo = store_sql::moveAside(path, QDateTime::currentDateTimeUtc()); });
    writeMessagingLine(QStringLiteral("message store unusable, moved aside as ") + QFileInfo(movedTo).fileName() +
                       QStringLiteral(": ") + broken);
    co_await openChecked(path);
}

QCoro::Task<> WkMessageStore::close()
{
    m_path.clear();
    co_await m_worker.close();
}

QCoro::Task<StoreOutcome> WkMessageStore::storeMessages(QList<WkMessage> messages)
{
    co_return co_await m_worker.run(
        [messages](SQLite::Database &db) { return store_sql::storeMessages(db, messages); });
}

QCoro::Task<StoreOutcome> WkMessageStore::storeConversations(QList<SyncConversation> conversations)
{
    co_return co_await m_worker.run([conversations](SQLite::Database &db) {
        QList<WkMessage> recents;
        for (const SyncConversation &c : conversations)
            for (const SyncMessage &m : c.recents)
                recents.append(wkMessageFromSync(m));
        StoreOutcome outcome = store_sql::storeMessages(db, recents);
        store_sql::storeConversations(db, conversations);
        return outcome;
    });
}

QCoro::Task<QList<WkMessage>> WkMessageStore::channelPage(QString channelId, int channelType,
                                                          std::optional<qint64> orderSeq, bool inclusive)
{
    co_return co_await m_worker.run([=](SQLite::Database &db) {
        return store_sql::channelPage(db, channelId, channelType, orderSeq, inclusive);
    });
}

QCoro::Task<QString> WkMessageStore::lastMessageSeqs()
{
    co_return co_await m_worker.run([](SQLite::Database &db) { return store_sql::lastMessageSeqs(db); });
}

QCoro::Task<qint64> WkMessageStore::largestConversationVersion()
{
    co_return co_await m_worker.run(
        [](SQLite::Database &db) { return store_sql::largestConversationVersion(db); });
}

QCoro::Task<int> WkMessageStore::markSendingAsFailed()
{
    co_return co_await m_worker.run([](SQLite::Database &db) { return store_sql::markSendingAsFailed(db); });
}

}  // namespace kestrin::messaging::im
