#include "app/backend/files/media_cache_pruner.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>


#include <gtest/gtest.h>

using kestrin::backend::trimMessageMediaCache;

namespace {

constexpr qint64 kMiB = 1024 * 1024;

class MediaCacheTrim : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_root.isValid());
        m_folder = m_root.filePath(QStringLiteral("oa_message_media_v1"));
        ASSERT_TRUE(QDir().mkpath(m_folder));
        m_now = QDateTime::currentDateTime();
        m_now.setTime(QTime(m_now.time().hour(), m_now.time().minute(), m_now.time().second(), 500));
    }

    // A sparse file: its size costs no disk space.
    void makeFile(const QString &name, qint64 size, const QDateTime &modified)
    {
        QFile file(QDir(m_folder).filePath(name));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        ASSERT_TRUE(file.resize(size));
        ASSERT_TRUE(file.setFileTime(modified, QFileDevice::FileModificationTime));
        file.close();
    }

    QStringList remaining() const
    {
        return QDir(m_folder).entryList(QDir::Files, QDir::Name);
    }

    qint64 remainingBytes() const
    {
        qint64 total = 0;
        for (const QFileInfo &info : QDir(m_folder).entryInfoList(QDir::Files))
            total += info.size();
        return total;
    }

    static QString name(int i) { return QStringLiteral("m%1.bin").arg(i, 4, 10, QLatin1Char('0')); }

    QTemporaryDir m_root;
    QString m_folder;
    QDateTime m_now;
};

TEST_F(MediaCacheTrim, CountCapDeletesTheOldestBeyond300)
{
    // 350 recent files, 100 MiB in all: file i is i minutes older than file i+1.
    for (int i = 0; i < 350; ++i)
        makeFile(name(i), 100 * kMiB / 350, m_now.addSecs(-3600 * 24 + i * 60));
    trimMessageMediaCache(m_folder, m_now);
    const QStringList left = remaining();
    ASSERT_EQ(left.size(), 300);
    EXPECT_EQ(left.first(), name(50));
    EXPECT_EQ(left.last(), name(349));
}

TEST_F(MediaCacheTrim, OversizedFolderShrinksToTheTarget)
{
    // 10 recent files of 30 MiB (300 MiB): 4 oldest go, leaving 180 MiB.
    for (int i = 0; i < 10; ++i)
        makeFile(name(i), 30 * kMiB, m_now.addSecs(-600 + i));
    trimMessageMediaCache(m_folder, m_now);
    EXPECT_EQ(remaining().size(), 6);
    EXPECT_EQ(remaining().first(), name(4));
    EXPECT_LE(remainingBytes(), 192 * kMiB);
}

TEST_F(MediaCacheTrim, BelowBothLimitsNothingIsDeleted)
{
    // 200 files, 250 MiB: not above the 256 MiB threshold and within the count cap.
    for (int i = 0; i < 200; ++i)
        makeFile(name(i), 250 * kMiB / 200, m_now.addSecs(-7200 + i));
    trimMessageMediaCache(m_folder, m_now);
    EXPECT_EQ(remaining().size(), 200);
}

TEST_F(MediaCacheTrim, AgeLimitKeepsAFileOfExactlyFourteenDays)
{
    const QDateTime cutoff = m_now.addMSecs(-14LL * 24 * 3600 * 1000);
    makeFile(QStringLiteral("exact.bin"), 10, cutoff);
    makeFile(QStringLiteral("older.bin"), 10, cutoff.addMSecs(-1));
    makeFile(QStringLiteral("ancient.bin"), 10, m_now.addDays(-40));
    makeFile(QStringLiteral("fresh.bin"), 10, m_now);
    trimMessageMediaCache(m_folder, m_now);
    EXPECT_EQ(remaining(), (QStringList{QStringLiteral("exact.bin"), QStringLiteral("fresh.bin")}));
}

TEST_F(MediaCacheTrim, EqualTimesGoInPathOrderAndFoldersAreLeftAlone)
{
    const QDateTime same = m_now.addSecs(-60);
    for (int i = 300; i >= 0; --i)  // created in reverse to show creation order does not matter
        makeFile(name(i), 1, same);
    ASSERT_TRUE(QDir(m_folder).mkdir(QStringLiteral("a-subfolder")));
    trimMessageMediaCache(m_folder, m_now);
    const QStringList left = remaining();
    ASSERT_EQ(left.size(), 300);
    EXPECT_FALSE(left.contains(name(0)));
    EXPECT_TRUE(QFileInfo(QDir(m_folder).filePath(QStringLiteral("a-subfolder"))).isDir());
}

TEST_F(MediaCacheTrim, OldFilesGoBeforeCountingAndMissingFolderIsQuiet)
{
    for (int i = 0; i < 290; ++i)
        makeFile(name(i), 1, m_now.addSecs(-100 + i % 50));
    for (int i = 290; i < 320; ++i)
        makeFile(name(i), 1, m_now.addDays(-20));
    trimMessageMediaCache(m_folder, m_now);
    EXPECT_EQ(remaining().size(), 290);  // the 30 old ones only; the rest is within the cap

    trimMessageMediaCache(m_root.filePath(QStringLiteral("missing")), m_now);
    trimMessageMediaCache(QString(), m_now);
}

TEST_F(MediaCacheTrim, BackgroundPruneWorksOnTheTemporaryFolder)
{
    const QByteArray savedTmp = qgetenv("TMPDIR");
    qputenv("TMPDIR", m_root.path().toLocal8Bit());
    EXPECT_EQ(kestrin::backend::messageMediaCacheFolder(), m_folder);
    makeFile(QStringLiteral("stale.bin"), 10, m_now.addDays(-15));
    makeFile(QStringLiteral("recent.bin"), 10, m_now.addDays(-1));

    QFuture<void> done = kestrin::backend::pruneMessageMediaCache();
    EXPECT_TRUE(kestrin::testing::waitFor([&] { return done.isFinished(); }));
    EXPECT_EQ(remaining(), QStringList{QStringLiteral("recent.bin")});

    if (savedTmp.isNull())
        qunsetenv("TMPDIR");
    else
        qputenv("TMPDIR", savedTmp);
}

}  // namespace
