// The cached-file check of a chat file bubble against a real cache folder.
#include "app/backend/files/attachment_opening.h"
#include "app/backend/files/media_cache.h"
#include "app/backend/files/cached_chat_file.h"

#include <QDir>
#include <QFile>
#include <QSemaphore>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QThreadPool>
#include <QWidget>

#include <gtest/gtest.h>

#include <memory>

using kestrin::backend::ChatFileDownloadState;
using kestrin::backend::ChatFileMessage;
using kestrin::backend::MediaCache;
using kestrin::backend::checkCachedChatFile;

namespace {

QCoro::Task<> checkAndMark(QWidget *view, ChatFileDownloadState *state, ChatFileMessage message, MediaCache *cache,
                           bool *done)
{
    co_await checkCachedChatFile(view, state, std::move(message), cache);
    *done = true;
}

class CachedChatFileTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
        m_cache = std::make_unique<MediaCache>(m_dir.path());
        m_message.url = QStringLiteral("  http://files.example.test/a/report.pdf ");
        m_message.fileName = QStringLiteral("report.pdf");
        m_message.cacheScope = QStringLiteral("scope-1");
    }

    // The file an earlier download of the message's URL left in the cache.
    QString putInCache(const QDateTime &modified = QDateTime::currentDateTime())
    {
        const QString key =
            kestrin::backend::mediaCacheFileName(m_message.cacheScope, m_message.url.trimmed());
        QFile file(QDir(m_dir.path()).filePath(key + QStringLiteral(".pdf")));
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("%PDF");
        file.flush();
        file.setFileTime(modified, QFileDevice::FileModificationTime);
        file.close();
        return file.fileName();
    }

    bool check(QWidget *view)
    {
        bool done = false;
        checkAndMark(view, &m_state, m_message, m_cache.get(), &done);
        return kestrin::testing::waitFor([&] { return done; }, 3000);
    }

    QTemporaryDir m_dir;
    std::unique_ptr<MediaCache> m_cache;
    ChatFileMessage m_message;
    ChatFileDownloadState m_state;
};

TEST_F(CachedChatFileTest, CachedFileOnDiskSetsTheFlagAndADeletedOneClearsIt)
{
    QWidget bubble;
    QSignalSpy changed(&m_state, &ChatFileDownloadState::changed);
    ASSERT_TRUE(check(&bubble));
    EXPECT_FALSE(m_state.downloaded);  // nothing cached yet

    const QString path = putInCache();
    ASSERT_TRUE(check(&bubble));
    EXPECT_TRUE(m_state.downloaded);
    EXPECT_GE(changed.size(), 1);

    ASSERT_TRUE(QFile::remove(path));
    ASSERT_TRUE(check(&bubble));
    EXPECT_FALSE(m_state.downloaded);

    // Another scope is another cache entry.
    putInCache();
    m_message.cacheScope = QStringLiteral("scope-2");
    ASSERT_TRUE(check(&bubble));
    EXPECT_FALSE(m_state.downloaded);
}

TEST_F(CachedChatFileTest, StaleEntryAndBlankUrlCountAsNotCached)
{
    QWidget bubble;
    const QString stale = putInCache(QDateTime::currentDateTime().addDays(-15));
    m_state.downloaded = true;
    ASSERT_TRUE(check(&bubble));
    EXPECT_FALSE(m_state.downloaded);
    EXPECT_FALSE(QFile::exists(stale));

    putInCache();
    m_state.downloaded = true;
    m_message.url = QStringLiteral("   ");
    ASSERT_TRUE(check(&bubble));
    EXPECT_FALSE(m_state.downloaded);
}

TEST_F(CachedChatFileTest, BubbleGoneBeforeTheAnswerStoresNothing)
{
    putInCache();
    auto *bubble = new QWidget;
    bool done = false;
    // Every worker of the pool is held until the bubble is gone: a lookup that finished first would
    // be taken at once, while the bubble still stood.
    QThreadPool *pool = QThreadPool::globalInstance();
    const int workers = pool->maxThreadCount();
    auto started = std::make_shared<QSemaphore>();
    auto release = std::make_shared<QSemaphore>();
    for (int i = 0; i < workers; ++i)
        pool->start([started, release] {
            started->release();
            release->acquire();
        });
    if (!started->tryAcquire(workers, kestrin::testing::kWaitCeilingMs)) {
        release->release(workers);
        delete bubble;
        FAIL() << "the pool's workers stayed busy";
    }
    checkAndMark(bubble, &m_state, m_message, m_cache.get(), &done);
    QSignalSpy changed(&m_state, &ChatFileDownloadState::changed);
    delete bubble;
    release->release(workers);
    ASSERT_TRUE(kestrin::testing::waitFor([&] { return done; }, 3000));
    EXPECT_FALSE(m_state.downloaded);
    EXPECT_EQ(changed.size(), 0);
}

}  // namespace
