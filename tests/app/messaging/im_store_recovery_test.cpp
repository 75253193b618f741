// A local message store that cannot be used is moved aside and replaced by a fresh one, so the
// client still sets up; the history comes from the server again.
#include "messaging_test_support.h"

#include "support/eventually.h"

#include <SQLiteCpp/Statement.h>
#include <SQLiteCpp/Transaction.h>

#include <QFile>

using namespace kestrin::messaging::testing;
using kestrin::fakes::waitForTask;

namespace {

// A file that cannot be opened reads as empty, so a missing journal also counts as different from
// the stale one.
QByteArray readAllOf(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The fatal assertion only leaves this helper; the calling test carries on.
void writeFile(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(bytes);
}

// A sound store of many rows whose middle pages are then overwritten.
void writeDamagedStore(const QString &path)
{
    {
        // The database, transaction and statement live in an inner block so that the file is
        // closed before its bytes are overwritten directly.
        SQLite::Database db(path.toStdString(), SQLite::OPEN_READWRITE | SQLite::OPEN_CREATE);
        store_sql::createSchema(db);
        SQLite::Transaction transaction(db);
        SQLite::Statement insert(db, "INSERT INTO message (message_id, message_seq, channel_id, channel_type, type, "
                                     "content) VALUES (?, ?, 'u2', 1, 1, ?)");
        // 3000 rows with 200 bytes of content each make at least 600,000 bytes, well past the size
        // the damage below needs.
        for (int i = 1; i <= 3000; ++i) {
            // A prepared statement has to be reset before it can be bound and run again.
            insert.reset();
            insert.bind(1, std::to_string(i));
            insert.bind(2, i);
            insert.bind(3, std::string(200, 'm'));
            insert.exec();
        }
        transaction.commit();
    }
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadWrite));
    // The overwrite covers bytes 81,920 to 114,687. A file of more than 163,840 bytes extends
    // beyond that on both sides, so its header stays intact and only the inner pages are damaged.
    ASSERT_GT(file.size(), 40 * 4096);
    file.seek(20 * 4096);
    file.write(QByteArray(8 * 4096, char(0x5A)));
}

class ImStoreRecoveryTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(folder.isValid()); }

    // Must be the name the client itself derives for this uid, or the prepared file would never be
    // opened.
    QString storePath() const { return QDir(folder.path()).filePath(WkMessageStore::fileNameForUid(QStringLiteral("u1"))); }
    QStringList brokenFiles() const
    {
        return QDir(folder.path()).entryList({WkMessageStore::fileNameForUid(QStringLiteral("u1")) + ".broken-*"},
                                             QDir::Files, QDir::Name);
    }

    // Declared before the client, so the client is destroyed first and the folder is removed after
    // it.
    QTemporaryDir folder;
    WkClient client;
};

}  // namespace

TEST_F(ImStoreRecoveryTest, AFileThatIsNoDatabaseIsMovedAsideAndAFreshStoreServes)
{
    const QByteArray garbage = QByteArray("this is not a message database ").repeated(200);
    writeFile(storePath(), garbage);
    writeFile(storePath() + "-wal", QByteArray("stale journal"));
    DiagnosticCapture diagnostics;

    // No messaging server is needed: set-up covers the local store and must succeed even though
    // the old file was unusable.
    ASSERT_TRUE(waitForTask(client.setup(clientOptions(QStringLiteral("127.0.0.1:1"), folder.path()))));

    const QStringList moved = brokenFiles();
    // Not compared with 1, because the stale journal may have been moved aside under a matching
    // name as well.
    ASSERT_FALSE(moved.isEmpty());
    EXPECT_EQ(readAllOf(QDir(folder.path()).filePath(moved[0])), garbage);
    // The stale journal (moved along, or dropped by SQLite itself) is never played into the fresh file.
    EXPECT_NE(readAllOf(storePath() + "-wal"), QByteArray("stale journal"));
    EXPECT_TRUE(diagnostics.contains(QStringLiteral("message store unusable, moved aside as ") + moved[0]));

    WkMessage message;
    message.channelId = QStringLiteral("u2");
    message.channelType = 1;
    message.messageId = QStringLiteral("m1");
    message.messageSeq = 1;
    message.contentType = 1;
    message.content = QString::fromUtf8(textPayload(QStringLiteral("fresh")));
    // A write and a read through the client show that the replacement is a working store with its
    // schema, not just an empty file.
    EXPECT_EQ(waitForTask(client.store().storeMessages({message})).inserted.size(), 1);
    const QList<WkMessage> page = waitForTask(client.queryChannelMessages(QStringLiteral("u2"), 1, std::nullopt, false));
    ASSERT_EQ(page.size(), 1);
    EXPECT_EQ(page.first().messageId, QStringLiteral("m1"));
}

TEST_F(ImStoreRecoveryTest, AFileThatFailsItsIntegrityCheckIsReplacedByAnEmptyStore)
{
    writeDamagedStore(storePath());
    // Read before set-up, to prove afterwards that the file was moved with its bytes unchanged.
    const QByteArray damaged = readAllOf(storePath());

    ASSERT_TRUE(waitForTask(client.setup(clientOptions(QStringLiteral("127.0.0.1:1"), folder.path()))));

    const QStringList moved = brokenFiles();
    ASSERT_EQ(moved.size(), 1);
    EXPECT_EQ(readAllOf(QDir(folder.path()).filePath(moved[0])), damaged);
    // No rows are rescued from the damaged file, not even from its intact pages.
    EXPECT_TRUE(waitForTask(client.queryChannelMessages(QStringLiteral("u2"), 1, std::nullopt, false)).isEmpty());
}

TEST_F(ImStoreRecoveryTest, ASoundOrMerelyBusyStoreIsNeverMovedAside)
{
    const WkClientOptions options = clientOptions(QStringLiteral("127.0.0.1:1"), folder.path());
    ASSERT_TRUE(waitForTask(client.setup(options)));
    client.disconnectFromServer(true);
    // Opens the file that the first set-up created; a sound store has to pass the check and stay
    // in use.
    ASSERT_TRUE(waitForTask(client.setup(options)));
    EXPECT_TRUE(brokenFiles().isEmpty());
    client.disconnectFromServer(true);

    // Another process holding the file: set-up fails, the file stays where it is.
    SQLite::Database holder(storePath().toStdString(), SQLite::OPEN_READWRITE);
    holder.setBusyTimeout(5000);  // the client's own close may still be on its way
    holder.exec("PRAGMA locking_mode = EXCLUSIVE");
    // Takes the lock at once, without needing a write, and keeps it while the second client tries
    // to open the store.
    holder.exec("BEGIN EXCLUSIVE");
    WkClient second;
    // A locked file is not a damaged one: set-up reports failure instead of replacing history that
    // another process is using.
    EXPECT_FALSE(waitForTask(second.setup(options)));
    EXPECT_TRUE(brokenFiles().isEmpty());
    EXPECT_TRUE(QFile::exists(storePath()));
}
