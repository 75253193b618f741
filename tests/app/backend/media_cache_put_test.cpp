// Putting bytes or a local file into the media cache, as sending does with an uploaded image.
#include "app/backend/files/media_cache.h"
#include "fakes/wait_for_task.h"

#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using kestrin::backend::MediaCache;
using kestrin::backend::MediaDownloadError;
using kestrin::fakes::waitForTask;

TEST(MediaCachePutTest, BytesAndFilesLandUnderTheKeyAndReplaceWhatWasHeld)
{
    QTemporaryDir dir;
    MediaCache cache(dir.filePath(QStringLiteral("media")));
    const QString key = kestrin::backend::mediaCacheFileName(QStringLiteral("scope"), QStringLiteral("https://x/a.png"));
    const QString first = waitForTask(cache.putBytes("PNGDATA", key, QStringLiteral("PNG")));
    EXPECT_TRUE(first.endsWith(key + QStringLiteral(".png")));
    EXPECT_EQ(cache.lookup(key), first);

    const QString source = dir.filePath(QStringLiteral("local.bin"));
    QFile file(source);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(QByteArray(3 * 1024 * 1024, 'z'));
    file.close();
    const QString second = waitForTask(cache.putFile(source, key, QStringLiteral("bin")));
    EXPECT_EQ(cache.lookup(key), second);
    EXPECT_FALSE(QFile::exists(first));  // one entry per key
    EXPECT_EQ(QFileInfo(second).size(), 3 * 1024 * 1024);

    EXPECT_THROW(kestrin::fakes::finishTask(cache.putFile(dir.filePath(QStringLiteral("missing")), key)), MediaDownloadError);
    EXPECT_EQ(cache.lookup(key), second);  // a failed put leaves the entry alone
}

TEST(MediaCachePutTest, AShorterMaximumAgeMakesTheEntryStaleSooner)
{
    QTemporaryDir dir;
    MediaCache cache(dir.path());
    QDateTime now = QDateTime::currentDateTimeUtc();
    cache.setClock([&] { return now; });
    kestrin::fakes::finishTask(cache.putBytes("a", QStringLiteral("media-0000000a"), {}, 2));
    kestrin::fakes::finishTask(cache.putBytes("b", QStringLiteral("media-0000000b")));
    now = now.addDays(3);
    EXPECT_FALSE(cache.lookup(QStringLiteral("media-0000000a")).has_value());
    EXPECT_TRUE(cache.lookup(QStringLiteral("media-0000000b")).has_value());
}
